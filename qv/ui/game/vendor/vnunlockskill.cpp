// The skill unlock page of the merchant window (service
// CHAR_TRANSACTION_UNLOCK_SKILL).
// Interim until the page is built.
#include "qv/ui/game/vendor/vnunlockskill.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnUnlockSkillProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnUnlockSkillProc", hdr, param1, param2);
}
