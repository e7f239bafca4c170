// Upkeep tool tip: the tip of a maintained-effect icon, three lines naming
// the skill, the agent it is maintained on and a fixed hint.  The upkeep
// icon attaches it with FrameSetTip(icon, 0, GmUpkeepInfoProc, &record,
// sizeof(record)).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct GmUpkeepInfoCreate {
    uint32_t buffId;
    uint32_t skillId;
    uint32_t targetAgent;
};
static_assert(sizeof(GmUpkeepInfoCreate) == 12, "upkeep tip create record: three words");

enum : unsigned {
    GM_UPKEEP_INFO_CHILD_SKILL = 0,
    GM_UPKEEP_INFO_CHILD_TARGET = 1,
    GM_UPKEEP_INFO_CHILD_HINT = 2,
    GM_UPKEEP_INFO_SKILL_COLOR = 0xFFFFFF80,
    GM_UPKEEP_INFO_TEXT_COLOR = 0xFFFFFFFF,
    GM_UPKEEP_INFO_TEXT_NOT_CHARACTER = 704,  // the target is no character
    GM_UPKEEP_INFO_TEXT_HINT = 1114,
};

int GmUpkeepInfoProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
