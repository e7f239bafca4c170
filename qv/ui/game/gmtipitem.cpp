// Item tool tips (interim: built with the item windows).  Until then every
// tip procedure logs that it is not built and refuses its frame.
#include "qv/ui/game/gmtipitem.h"

#include "base/rtl/log.h"

static int GmTipItemInterim(const char* name, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "%s: not built", name);
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmTipItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return GmTipItemInterim("GmTipItemProc", hdr, param1, param2);
}
int GmTipItemPvpProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return GmTipItemInterim("GmTipItemPvpProc", hdr, param1, param2);
}
int GmTipItemUnlockProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return GmTipItemInterim("GmTipItemUnlockProc", hdr, param1, param2);
}
int GmTipItemQuantityProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return GmTipItemInterim("GmTipItemQuantityProc", hdr, param1, param2);
}
