// The trader sell page of the merchant window (service
// CHAR_TRANSACTION_TRADE_SELL): the player's items at quoted prices.
// Interim until the page is built.
#include "qv/ui/game/vendor/vntradesell.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnTradeSellPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnTradeSellPageProc", hdr, param1, param2);
}
