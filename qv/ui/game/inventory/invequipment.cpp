// Equipment panel (invequipment.h): interim.  The frame exists so that
// the window's layout and notifications have their child; it creates
// nothing and takes no input.
#include "qv/ui/game/inventory/invequipment.h"

#include "base/rtl/log.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"

int GmInvEquipmentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GmInvEquipmentProc: the equipment panel is not built");
        FrameSetMouseFlags(hdr->frameId, 0, ~0u);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (q->result)
                *q->result = FrameSizeF{0, 0};
            return 0;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
