// Interim: the appearance group is not built yet; its frame logs so and refuses creation.
#include "qv/ui/game/charcreate/crappearance.h"

#include "base/rtl/log.h"

int CrAppearanceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        LogMsg(LOG_SEVERITY_WARNING, "CrAppearanceProc: not built");
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}
