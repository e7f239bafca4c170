// Map information window (being built).
#include "qv/ui/game/map/gmmapinfo.h"

#include "base/rtl/log.h"

unsigned GmMapInfoPointerTriangles(const FrameRectF&, const FramePointF&, FramePointF*) {
    LogMsg(LOG_SEVERITY_WARNING, "GmMapInfoPointerTriangles: not built");
    return 0;
}

int GmMapInfoProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "GmMapInfoProc: not built");
    return FrameDefProc(hdr, param1, param2);
}

int GmMapInfoTabardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}
