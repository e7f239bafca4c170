// Score summary: interim until the score windows are built.
#include "qv/ui/game/score/scoresummary.h"

#include "base/rtl/log.h"

int ScoreSummaryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "ScoreSummaryProc: not built");
    return FrameDefProc(hdr, param1, param2);
}
