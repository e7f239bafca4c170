// The guild faction adjustment page of the merchant window (service
// CHAR_TRANSACTION_GUILD_ADJUST_FACTION).
// Interim until the page is built.
#include "qv/ui/game/vendor/vnguildadjustfaction.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnGuildAdjustFactionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnGuildAdjustFactionProc", hdr, param1, param2);
}
