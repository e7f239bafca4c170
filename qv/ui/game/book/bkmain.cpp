// Book window: interim until the book window is built.
#include "qv/ui/game/book/bkmain.h"

#include "base/rtl/log.h"

int BookMainProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "BookMainProc: not built");
    return FrameDefProc(hdr, param1, param2);
}
