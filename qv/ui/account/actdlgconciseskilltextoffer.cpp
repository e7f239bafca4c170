// Offer of concise skill descriptions (its close button only).
#include "qv/ui/account/actdlgconciseskilltextoffer.h"

#include "qv/ui/uictlskin.h"

int ActDlgSkillTextOfferProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlCancelOnlyScreen(hdr, param1, param2, "ActDlgConciseSkillTextOffer", 0);
}
