// The customize page of the merchant window (service
// CHAR_TRANSACTION_CUSTOMIZE): an item made the player's own.
// Interim until the page is built.
#include "qv/ui/game/vendor/vncustomize.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnCustomizeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnCustomizeProc", hdr, param1, param2);
}
