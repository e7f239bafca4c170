#include "engine/controls/ctlprogress.h"

#include "base/rtl/log.h"
#include "engine/controls/ctl.h"

int CtlProgressProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(1, "CtlProgressProc: not built");
    return FrameDefProc(hdr, param1, param2);
}

void CtlProgressSetCurr(unsigned frameId, unsigned curr) {
    FrameSendMessage(frameId, CTL_PROGRESS_MSG_SET_CURR, curr, 0);
}

bool CtlProgressRectIsVertical(const FrameRectF& rect) {
    return rect.y1 - rect.y0 > rect.x1 - rect.x0;
}

void CtlProgressRectFlip(FrameRectF* rect) {
    *rect = {rect->y0, -rect->x1, rect->y1, -rect->x0};
}

void CtlProgressRotateModels(unsigned, const HGrModel*) {
    LogMsg(1, "CtlProgressRotateModels: not built");
}
