// Interim: the dialog comes with the login sequence's screens.
#include "qv/ui/account/actmatrixcard.h"

#include "base/rtl/log.h"

int ActMatrixCardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "ActMatrixCardProc: not built");
    return FrameDefProc(hdr, param1, param2);
}

int ActMatrixCardGridProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "ActMatrixCardGridProc: not built");
    return FrameDefProc(hdr, param1, param2);
}

int ActMatrixCardCellProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "ActMatrixCardCellProc: not built");
    return FrameDefProc(hdr, param1, param2);
}

int ActMatrixCardPadProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "ActMatrixCardPadProc: not built");
    return FrameDefProc(hdr, param1, param2);
}
