// Credits categories: interim until the character windows are built.  The
// item stays empty; the credits roll still scrolls and ends.
#include "qv/ui/game/credits/creditscategory.h"

#include "base/rtl/log.h"

int CreditsCategoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "CreditsCategoryProc: not built");
    return FrameDefProc(hdr, param1, param2);
}
