// The guild service purchase page of the merchant window (service
// CHAR_TRANSACTION_GUILD_ADD_SERVICE).
// Interim until the page is built.
#include "qv/ui/game/vendor/vnguildaddservice.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnGuildAddServiceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnGuildAddServiceProc", hdr, param1, param2);
}
