// Game view: the frame exists so that the UI state machine can hold it; the
// world's drawing and its overlays come with the game view itself.
#include "qv/ui/game/gmview.h"

#include "base/rtl/log.h"

int GmViewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "GmView: the world view is not built");
    return FrameDefProc(hdr, param1, param2);
}
