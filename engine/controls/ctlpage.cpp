#include "engine/controls/ctlpage.h"

#include "base/rtl/log.h"
#include "engine/controls/ctl.h"

int CtlPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlDefProc;
        return 0;
    }
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(1, "CtlPageProc: not built");
    return FrameDefProc(hdr, param1, param2);
}

unsigned CtlPageAdd(unsigned frameId, const CtlPageItem* item) {
    unsigned page = 0;
    FrameSendMessage(frameId, CTL_PAGE_MSG_ADD, reinterpret_cast<uintptr_t>(item), reinterpret_cast<uintptr_t>(&page));
    return page;
}

void CtlPageEnable(unsigned frameId, int pageCode) {
    FrameSendMessage(frameId, CTL_PAGE_MSG_ENABLE, (uintptr_t)(intptr_t)pageCode, 0);
}
