// The roster row of one henchman of a party.
// Not built yet: the procedure logs "not built" and shows nothing, and the
// roster asks PtHenchmanRowIsBuilt before it makes a row.
#include "qv/ui/game/party/pthenchman.h"

#include "base/rtl/log.h"

int PtHenchmanRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Party: PtHenchmanRowProc is not built");
    return FrameDefProc(hdr, param1, param2);
}

bool PtHenchmanRowIsBuilt() {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Party: PtHenchmanRowProc is not built");
    return false;
}
