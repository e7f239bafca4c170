// The chat log, the tab bar's class and the state button.  Not built yet:
// the log logs "not built" and shows nothing; the tab bar and the state
// button are the game's page control and check button without their own
// drawing.
#include "qv/ui/game/gmchatlog.h"

#include "base/rtl/log.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"

int GmChatLogProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Chat: the chat log is not built");
    return FrameDefProc(hdr, param1, param2);
}

int GmChatStateButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, UiCtlBtnProc);
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Chat: the state button is not built");
    return FrameDefProc(hdr, param1, param2);
}

int GmChatPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, UiCtlPageProc);
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Chat: the tab bar's class is not built");
    return FrameDefProc(hdr, param1, param2);
}
