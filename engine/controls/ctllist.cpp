// List control: rows of items with decoded texts, a scroll bar and one
// selected row.
#include "engine/controls/ctllist.h"

#include "base/rtl/log.h"
#include "engine/controls/ctl.h"

static uint32_t s_decodeId;

uint32_t CtlListNextDecodeId() {
    return ++s_decodeId;
}

int CtlListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "CtlListProc: not built");
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlDefProc;
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}
