// The collector page of the merchant window (service
// CHAR_TRANSACTION_COLLECT): one reward item for a number of trophies.
// Interim until the page is built.
#include "qv/ui/game/vendor/vncollect.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnCollectPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnCollectPageProc", hdr, param1, param2);
}
