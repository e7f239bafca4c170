// Character creation (its first page only: Cancel).
#include "qv/ui/game/charcreate/charcreate.h"

#include "qv/ui/uictlskin.h"

int CrCreateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlCancelOnlyScreen(hdr, param1, param2, "CrCreate", 7);
}
