// The roster row of one minion of a party.
// Not built yet: the procedure logs "not built" and shows nothing, and the
// roster asks PtTeamAgentRowIsBuilt before it makes a row.
#include "qv/ui/game/party/ptteamagent.h"

#include "base/rtl/log.h"

int PtTeamAgentRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Party: PtTeamAgentRowProc is not built");
    return FrameDefProc(hdr, param1, param2);
}

bool PtTeamAgentRowIsBuilt() {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Party: PtTeamAgentRowProc is not built");
    return false;
}
