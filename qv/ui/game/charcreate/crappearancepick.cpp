// The appearance picker: not built yet.  Its frame logs so and refuses its
// creation.
#include "qv/ui/game/charcreate/crappearancepick.h"

#include "base/rtl/log.h"

int CrAppearancePickProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        LogMsg(LOG_SEVERITY_WARNING, "CrAppearancePick: the appearance picker is not built");
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}
