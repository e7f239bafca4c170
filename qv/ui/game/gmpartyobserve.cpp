// The observe panel.  Not built yet: the panel logs "not built" and shows
// nothing.
#include "qv/ui/game/gmpartyobserve.h"

#include "base/rtl/log.h"

int PtObserveProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Party: the observe panel is not built");
    return FrameDefProc(hdr, param1, param2);
}
