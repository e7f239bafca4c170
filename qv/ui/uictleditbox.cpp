// The game's edit-box look.
//
// Not built yet: the class only passes every message on, so an edit with
// it pushed keeps the engine edit's own look.  Its registration says so
// once in the log.
#include "qv/ui/uictleditbox.h"

#include "base/rtl/log.h"

int UiCtlEditBoxProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_REGISTERED)
        LogMsg(LOG_SEVERITY_WARNING, "UiCtlEditBoxProc: the game's edit-box look is not built");
    return FrameDefProc(hdr, param1, param2);
}
