// The chat window's input line.  Not built yet: the class passes every
// message on and the operations log "not built" and change nothing.
#include "qv/ui/game/gmchatinput.h"

#include "base/rtl/log.h"
#include "qv/ui/game/gmchatint.h"

int GmChatInputProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Chat: the input line is not built");
    return FrameDefProc(hdr, param1, param2);
}

void GmChatUpdateTextCheck(GmChat*, int) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Chat: the input text check is not built");
}

void GmChatInsertText(GmChat*, const wchar_t*) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Chat: inserting a text is not built");
}

bool GmChatInputOnNotify(GmChat*, const FrameNotifyRecord*) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Chat: the input line's notifications are not built");
    return false;
}
