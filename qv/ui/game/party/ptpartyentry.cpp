// The roster row of one invitation, naming the other party by its leader.
// Not built yet: the procedure logs "not built" and shows nothing, and the
// roster asks PtInviteRowIsBuilt before it makes a row.
#include "qv/ui/game/party/ptpartyentry.h"

#include "base/rtl/log.h"

int PtInviteRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Party: PtInviteRowProc is not built");
    return FrameDefProc(hdr, param1, param2);
}

bool PtInviteRowIsBuilt() {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Party: PtInviteRowProc is not built");
    return false;
}
