// Interim: the dialog comes with the login sequence's screens.
#include "qv/ui/account/actdlgchooseacct.h"

#include "base/rtl/log.h"

int ActDlgChooseAcctProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "ActDlgChooseAcctProc: not built");
    return FrameDefProc(hdr, param1, param2);
}

int ActDlgChooseAcctRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "ActDlgChooseAcctRowProc: not built");
    return FrameDefProc(hdr, param1, param2);
}

int ActDlgSecondaryAuthProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "ActDlgSecondaryAuthProc: not built");
    return FrameDefProc(hdr, param1, param2);
}
