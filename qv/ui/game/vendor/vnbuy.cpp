// The buy page of the merchant window (service CHAR_TRANSACTION_BUY): the
// merchant's goods, bought in a chosen quantity.
// Interim until the page is built.
#include "qv/ui/game/vendor/vnbuy.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnBuyPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnBuyPageProc", hdr, param1, param2);
}
