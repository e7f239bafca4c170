// The layout-customization page.  Its placement frames come with the
// window placement controls; until those land the page only announces the
// end of customization when it goes.
#include "qv/ui/dialog/dlgcustomize.h"

#include "base/rtl/log.h"

int UiOptCustomizeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            LogMsg(LOG_SEVERITY_WARNING, "UiOptCustomizeProc: the customize page is not built");
            break;
        case FRAME_MSG_DESTROY:
            FrameBroadcastMessage(UI_MSG_CUSTOMIZE_ENDED, 0, 0);
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
