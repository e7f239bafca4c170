// The skill card: a skill's icon, name, optional tag, its cost and timing
// stats and its description, used by the skill lists and the skill place
// dialog.  The description follows the card's agent (the rank at which
// that agent uses the skill), the concise-description preference and the
// agent's attribute and title changes.  A card is also where a skill can
// be dragged from, when its parent allows it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_CTL_SKILL_CARD_MSG_SET_AGENT = 70,        // param1: agent id, 0 = none
    GM_CTL_SKILL_CARD_MSG_SET_FLAGS = 71,        // param1: GM_CTL_SKILL_CARD_FLAG_*
    GM_CTL_SKILL_CARD_MSG_SET_SKILL = 72,        // param1: skill id, 0 = none

    GM_CTL_SKILL_CARD_FLAG_DESATURATE = 0x1,
    GM_CTL_SKILL_CARD_FLAG_TAG_A = 0x2,          // tag string 903
    GM_CTL_SKILL_CARD_FLAG_TAG_B = 0x4,          // tag string 904 (without 0x2)

    GM_CTL_SKILL_CARD_CHILD_ICON = 0,
    GM_CTL_SKILL_CARD_CHILD_STAT_COST = 1,       // "SkillStat2": energy or adrenaline
    GM_CTL_SKILL_CARD_CHILD_STAT_ACTIVATION = 2, // "SkillStat3"
    GM_CTL_SKILL_CARD_CHILD_STAT_RECHARGE = 3,   // "SkillStat4"
    GM_CTL_SKILL_CARD_CHILD_STAT_OTHER = 4,      // "SkillStat1": upkeep, sacrifice or second cost
    GM_CTL_SKILL_CARD_CHILD_DESC = 5,            // "TxtDesc": a scrolling view of a mark-up text
    GM_CTL_SKILL_CARD_CHILD_TAG = 6,             // "TxtTag"
    GM_CTL_SKILL_CARD_CHILD_NAME = 7,            // "TxtName"

    // The drag: notification 7 asks the parent (param2: bool*, false), 6
    // lets it size the drag image (param2: FrameSizeF*, 56 x 56).
    GM_CTL_SKILL_CARD_NOTIFY_DRAG_SIZE = 6,
    GM_CTL_SKILL_CARD_NOTIFY_DRAG_ALLOW = 7,
    MOUSE_OP_DRAG_SKILL = 8,
    GM_CTL_SKILL_DRAG_HOTKEY_NONE = 8,           // the drag's hot key from anywhere but a bar
};

// The 12-byte data of a skill drag.
struct GmSkillDragData {
    uint32_t skillId;
    uint32_t agentId;
    uint32_t hotKey;
};
static_assert(sizeof(GmSkillDragData) == 12, "skill drag data: three words");

int GmCtlSkillCardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The stat kind of each stat child of a card for a skill; false when the
// card shows no such child.
bool GmCtlSkillCardGetStatKind(unsigned skill, unsigned child, unsigned* kind);
