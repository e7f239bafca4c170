// The skill trainer page of the merchant window (service
// CHAR_TRANSACTION_LEARN_SKILL).
// Interim until the page is built.
#include "qv/ui/game/vendor/vnlearnskill.h"

#include "qv/ui/game/vendor/vnframe.h"

int VnLearnSkillProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return VnPageInterim("VnLearnSkillProc", hdr, param1, param2);
}
