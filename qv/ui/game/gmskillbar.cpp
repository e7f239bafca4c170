// The skill bar and its slots.
#include "qv/ui/game/gmskillbar.h"

#include "base/rtl/log.h"
#include "engine/frame/framerect.h"

GmSkillBarGrid GmSkillBarGetGrid(float, float, bool) {
    LogMsg(LOG_SEVERITY_WARNING, "GmSkillBarGetGrid: not built");
    return GmSkillBarGrid{8, 1, 0.0f};
}

unsigned GmSkillBarChooseEdge(const FramePlacedRecord*) {
    LogMsg(LOG_SEVERITY_WARNING, "GmSkillBarChooseEdge: not built");
    return SKILL_BAR_MODE_EDGES;
}

int GmSkillBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == FRAME_MSG_CREATE) {
        LogMsg(LOG_SEVERITY_WARNING, "GmSkillBarProc: not built");
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmSkillSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == FRAME_MSG_CREATE) {
        LogMsg(LOG_SEVERITY_WARNING, "GmSkillSlotProc: not built");
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}
