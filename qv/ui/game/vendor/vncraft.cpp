// The crafter page of the merchant window (service CHAR_TRANSACTION_CRAFT):
// items made from the player's materials, gold and skill points.
// Interim until the page is built.
#include "qv/ui/game/vendor/vncraft.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnCraftPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnCraftPageProc", hdr, param1, param2);
}
