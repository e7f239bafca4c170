// Character select: not built yet.  Its frame logs so and refuses its
// creation; the scene shows its stage without it.
#include "qv/ui/char/uicharselect.h"

#include "base/rtl/log.h"

int UiCharSelectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        LogMsg(LOG_SEVERITY_WARNING, "UiCharSelect: character select is not built");
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}
