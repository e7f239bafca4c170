// The trader buy page of the merchant window (service
// CHAR_TRANSACTION_TRADE_BUY): the trader's goods at quoted prices.
// Interim until the page is built.
#include "qv/ui/game/vendor/vntradebuy.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnTradeBuyPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnTradeBuyPageProc", hdr, param1, param2);
}
