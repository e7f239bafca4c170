// Account edit wizard (its first page only: Cancel).
#include "qv/ui/account/actedit.h"

#include "qv/ui/uictlskin.h"

int ActEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlCancelOnlyScreen(hdr, param1, param2, "ActEdit", 6);
}
