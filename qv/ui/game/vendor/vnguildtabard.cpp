// The guild tabard page of the merchant window (service
// CHAR_TRANSACTION_GUILD_TABARD).
// Interim until the page is built.
#include "qv/ui/game/vendor/vnguildtabard.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnGuildTabardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnGuildTabardProc", hdr, param1, param2);
}
