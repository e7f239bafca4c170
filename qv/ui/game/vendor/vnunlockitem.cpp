// The item unlock page of the merchant window (service
// CHAR_TRANSACTION_UNLOCK_ITEM).
// Interim until the page is built.
#include "qv/ui/game/vendor/vnunlockitem.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnUnlockItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnUnlockItemProc", hdr, param1, param2);
}
