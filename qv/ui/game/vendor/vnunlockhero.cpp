// The hero unlock page of the merchant window (service
// CHAR_MERCHANT_HERO_UNLOCK).
// Interim until the page is built.
#include "qv/ui/game/vendor/vnunlockhero.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnUnlockHeroProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnUnlockHeroProc", hdr, param1, param2);
}
