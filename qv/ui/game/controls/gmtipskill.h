// The skill tool tip: the tip window over any skill icon, with the skill's
// name, a row of its costs and timings, its description at the rank that
// matters to the caller and, for a hero's skill, a hint on switching the
// hero's use of it.  Windows attach it with FrameSetTip(frame, 0,
// GmTipSkillProc, &record, sizeof(record)).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// The 20-byte create record.
struct TipSkillMsgCreate {
    enum : uint32_t {
        FLAG_SHOW_DISABLE_AI_HINT = 0x1,
        FLAG_SHOW_ENABLE_AI_HINT = 0x2,
    };
    enum : uint32_t {
        POWER_AGENT_RANK = 0,        // the description at the agent's own rank
        POWER_GENERAL = 1,           // the general description
        POWER_GIVEN_RANK = 2,        // the description at `rank`
    };
    uint32_t skillId;
    uint32_t m_tipSkillFlags;
    uint32_t m_powerType;
    uint32_t agentId;
    uint32_t rank;
};
static_assert(sizeof(TipSkillMsgCreate) == 20, "skill tip create record: five words");

enum : unsigned {
    GM_TIP_SKILL_CHILD_STAT_TERM = 10,   // stat children: child code = stat kind
    GM_TIP_SKILL_CHILD_DESCRIPTION = 11,
    GM_TIP_SKILL_CHILD_NAME = 12,
    GM_TIP_SKILL_NAME_COLOR = 0xFFFFEAB8,
    GM_TIP_SKILL_TEXT_COLOR = 0xFFF0F0F0,
    GM_TIP_SKILL_HINT_KEY = 208,         // the control whose key the hints name
};

int GmTipSkillProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The tip's description text for a create record (the hint included).
const wchar_t* GmTipSkillGetText(const TipSkillMsgCreate* record);
