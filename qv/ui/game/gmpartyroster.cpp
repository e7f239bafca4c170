// The party roster.  Not built yet: the page logs "not built" and shows
// nothing.
#include "qv/ui/game/gmpartyroster.h"

#include "base/rtl/log.h"

int PtRosterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Party: the roster is not built");
    return FrameDefProc(hdr, param1, param2);
}
