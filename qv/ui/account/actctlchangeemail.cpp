// Interim: the dialog comes with the login sequence's screens.
#include "qv/ui/account/actctlchangeemail.h"

#include "base/rtl/log.h"

int ActCtlChangeEmailProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "ActCtlChangeEmailProc: not built");
    return FrameDefProc(hdr, param1, param2);
}
