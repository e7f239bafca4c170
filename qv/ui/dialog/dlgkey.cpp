// Interim: the page's controls are being built.
#include "qv/ui/dialog/dlgkey.h"

#include "base/rtl/log.h"

int UiOptKeysProc(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "UiOptKeysProc: not built");
    return 0;
}

int UiKeyCaptureProc(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "UiKeyCaptureProc: not built");
    return 0;
}
