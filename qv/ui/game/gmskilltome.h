// The skill tome dialog: the skills a tome can teach (the account's
// unlocked skills of the tome's profession, elite or not as the tome is),
// those the character already has marked and not to be chosen, and the
// tome used with the chosen skill.  The game view opens it (window
// DLG_SKILL_TOME) on the item client's 0x10000101 and titles it with the
// item's name.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_SKILL_TOME_CHILD_USE = 0,        // button, string 58763
    GM_SKILL_TOME_CHILD_CLOSE = 1,      // button, string 24
    GM_SKILL_TOME_CHILD_LIST = 2,       // skill list
    GM_SKILL_TOME_CHILD_TEXT = 3,       // string 58764

    GM_SKILL_TOME_UI_OPEN = 0x10000101, // {tome item, profession, elite flag}
};

// The create parameter: a pointer to three words {tome item, profession,
// elite flag}.
struct GmSkillTomeParam {
    uint32_t item;
    uint32_t profession;
    uint32_t elite;
};
static_assert(sizeof(GmSkillTomeParam) == 12, "tome record: three words");

int GmSkillTomeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
