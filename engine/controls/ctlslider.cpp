#include "engine/controls/ctlslider.h"

#include "base/rtl/log.h"
#include "engine/controls/ctl.h"

int CtlSliderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(1, "CtlSliderProc: not built");
    return FrameDefProc(hdr, param1, param2);
}

void CtlSliderSetRange(unsigned frameId, const CtlSliderRange* range) {
    FrameSendMessage(frameId, CTL_SLIDER_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(range), 0);
}

int32_t CtlSliderGetValue(unsigned frameId) {
    int32_t value = 0;
    FrameSendMessage(frameId, CTL_SLIDER_MSG_GET_VALUE, reinterpret_cast<uintptr_t>(&value), 0);
    return value;
}
