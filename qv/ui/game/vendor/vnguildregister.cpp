// The guild registration page of the merchant window (service
// CHAR_TRANSACTION_GUILD_REGISTER).
// Interim until the page is built.
#include "qv/ui/game/vendor/vnguildregister.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnGuildRegisterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnGuildRegisterProc", hdr, param1, param2);
}
