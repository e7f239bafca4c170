// Skill list control (being built): the frame procedure exists so that
// windows can create the list; it shows nothing yet.
#include "qv/ui/game/controls/gmctlskilllist.h"

#include "base/rtl/log.h"

int GmCtlSkillListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "GmCtlSkillListProc: not built");
    return FrameDefProc(hdr, param1, param2);
}

int GmCtlSkillListMenuProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}

int GmCtlSkillListMenuIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}

bool GmCtlSkillListMenuGetEntry(unsigned, unsigned, GmSkillListMenuEntry*) {
    LogMsg(LOG_SEVERITY_WARNING, "GmCtlSkillListMenuGetEntry: not built");
    return false;
}

unsigned GmCtlSkillListMenuGetOrder(unsigned, const uint32_t** values) {
    *values = nullptr;
    return 0;
}

bool GmCtlSkillListGetGroup(unsigned, unsigned, uint32_t, GmSkillListGroupInfo*) {
    LogMsg(LOG_SEVERITY_WARNING, "GmCtlSkillListGetGroup: not built");
    return false;
}
