// The chat edit line.  Not built yet: every call logs "not built".
#include "qv/chat/ctedit.h"

#include "base/rtl/log.h"

void ChatEditResetState(bool shutdown) {
    LogMsg(LOG_SEVERITY_WARNING, "ChatEditResetState(%d): not built", shutdown ? 1 : 0);
}

void ChatEditSetEventHandler(bool set) {
    LogMsg(LOG_SEVERITY_WARNING, "ChatEditSetEventHandler(%d): not built", set ? 1 : 0);
}

void ChatEditAddWhisperName(const wchar_t*) {
    LogMsg(LOG_SEVERITY_WARNING, "ChatEditAddWhisperName: not built");
}
