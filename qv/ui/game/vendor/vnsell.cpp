// The sell page of the merchant window (service CHAR_TRANSACTION_SELL):
// the player's own items, sold in a chosen quantity for their value.
// Interim until the page is built.
#include "qv/ui/game/vendor/vnsell.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnSellPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnSellPageProc", hdr, param1, param2);
}
