// The skill place dialog: after the character has been given a skill, the
// skill's card and the eight slots of the character's skill bar; the
// player picks the slot to equip it in, or puts it off.  The game view
// opens it (window DLG_SKILL_PLACE) on the character client's 0x100000A3,
// whose record is the create parameter.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_SKILL_PLACE_CHILD_TITLE = 0,         // "TxtTitle"
    GM_SKILL_PLACE_CHILD_LEARNED = 1,       // "TxtLearned"
    GM_SKILL_PLACE_CHILD_CARD = 2,          // "SkillInfo"
    GM_SKILL_PLACE_CHILD_NO_ROOM = 3,       // "TxtNoRoom"
    GM_SKILL_PLACE_CHILD_LATER = 4,         // "TxtLater" (owned skills only)
    GM_SKILL_PLACE_CHILD_EQUIP = 5,         // "BtnEquip"
    GM_SKILL_PLACE_CHILD_CANCEL = 6,        // "BtnCancel"
    GM_SKILL_PLACE_CHILD_BORDER = 7,        // "IconBorder"
    GM_SKILL_PLACE_CHILD_NEW_SKILL = 8,     // the new skill over the chosen slot
    GM_SKILL_PLACE_CHILD_SLOT_FIRST = 9,    // "SkillIcon1": hot key 0
    GM_SKILL_PLACE_CHILD_SLOT_LAST = 16,    // "SkillIcon8": hot key 7

    GM_SKILL_PLACE_UI_OPEN = 0x100000A3,    // CharUiBitQuery {skill, agent, owned}
    GM_SKILL_PLACE_NONE = 0xFFFFFFFFu,      // the answer that equips nothing now
};

// The create parameter: {skill, a word for the game view, owned flag}
// (the character client's CharUiBitQuery).
int GmDlgSkillPlaceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// A slot icon: a skill icon that grows under the mouse and offers the
// skill tool tip of the skill it shows.
int GmSkillPlaceSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
