// Skill capture burst (interim): the burst is built with the skill card
// controls; until then the frame draws nothing and says so once.
#include "qv/ui/game/controls/gmctlskillcapture.h"

#include "base/rtl/log.h"

int GmCtlSkillCaptureProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GmCtlSkillCaptureProc: the capture burst is not built");
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}
