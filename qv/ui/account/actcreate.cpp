// Account creation wizard (its first page only: Cancel).
#include "qv/ui/account/actcreate.h"

#include "qv/ui/uictlskin.h"

int ActCreateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlCancelOnlyScreen(hdr, param1, param2, "ActCreate", 6);
}
