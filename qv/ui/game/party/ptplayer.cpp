// The roster row of one player of a party, with the rows of its heroes.
// Not built yet: the procedure logs "not built" and shows nothing, and the
// roster asks PtPlayerRowIsBuilt before it makes a row.
#include "qv/ui/game/party/ptplayer.h"

#include "base/rtl/log.h"

int PtPlayerRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Party: PtPlayerRowProc is not built");
    return FrameDefProc(hdr, param1, param2);
}

bool PtPlayerRowIsBuilt() {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Party: PtPlayerRowProc is not built");
    return false;
}
