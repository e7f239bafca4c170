// The skill bar: the eight hot-key slots of one character's skill bar (the
// player's own or a hero's) as eight skill icons.  The bar frame owns one
// slot frame per hot key; each slot owns a skill icon control as its child
// 2 and mirrors what the character client says about its hot key: the
// skill and copy, recharge, adrenaline, the hot key's flag, the pending
// and active marks and the key bound to it.  A click uses the skill (in a
// game map), opens the deck builder (deck-builder slots) or starts a drag;
// drops rearrange the bar or place a skill from a list.  The slots never
// change their own skill on a drop: they wait for the character client's
// bar-changed message.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Bar styles; bits 0x1000, 0x2000 and 0x4000 pass on to the slots.
    SKILL_SLOT_STYLE_ALWAYS_TIP = 0x1000,           // tip whatever preference flag 52 says
    SKILL_SLOT_STYLE_DECK_BUILDER_BUTTON = 0x2000,  // a click opens the deck builder
    SKILL_SLOT_STYLE_USE = 0x4000,                  // a click in a game map uses the skill
    SKILL_BAR_STYLE_BACKGROUND = 0x8000,            // the mode art behind the slots
    SKILL_BAR_STYLE_SINGLE_ROW = 0x10000,           // always one row of eight
    SKILL_BAR_SLOT_STYLES = SKILL_SLOT_STYLE_ALWAYS_TIP | SKILL_SLOT_STYLE_DECK_BUILDER_BUTTON |
                            SKILL_SLOT_STYLE_USE,

    // The game view's heads-up bar: its child code and styles by map kind.
    GM_SKILL_BAR_HUD_CHILD = 101,
    GM_SKILL_BAR_HUD_STYLES_OUTPOST = 0xE000,       // map kind 0
    GM_SKILL_BAR_HUD_STYLES_GAME = 0xC000,          // other map kinds

    // Bar messages.
    GM_SKILL_BAR_MSG_GET_ICON_SIZE = 70,            // -, float[2]* out: slot 0's size
    GM_SKILL_BAR_MSG_SET_AGENT = 71,                // agent id, 0 = none

    // Slot messages.
    GM_SKILL_SLOT_MSG_SET_AGENT = 70,               // agent id
    GM_SKILL_SLOT_MSG_SET_MODE = 71,                // const GmSkillBarMode*

    GM_SKILL_SLOT_CHILD_DARKEN = 0,
    GM_SKILL_SLOT_CHILD_ICON = 2,

    // Modes: the screen edge the bar lies along and whether skills may be
    // changed here.
    SKILL_BAR_MODE_EDGE_BOTTOM = 0,
    SKILL_BAR_MODE_EDGE_LEFT = 1,
    SKILL_BAR_MODE_EDGE_RIGHT = 2,
    SKILL_BAR_MODE_EDGE_TOP = 3,
    SKILL_BAR_MODE_EDGES = 4,                       // also "not yet set"
    SKILL_BAR_MODE_TYPE_LOCKED = 0,
    SKILL_BAR_MODE_TYPE_UNLOCKED = 1,
    SKILL_BAR_MODE_TYPES = 2,                       // also "not yet set"

    // UI messages the slots broadcast or follow.
    GM_SKILL_BAR_UI_DARKEN = 0x1000018B,            // the deck builder's agent, 0 = none: darken
    GM_SKILL_BAR_UI_DARKEN_QUERY = 0x1000018C,      // -, uint32_t* answer (set to 0 first)
    GM_SKILL_BAR_UI_OPEN_DECK_BUILDER = 0x1000018D, // agent id
    GM_SKILL_BAR_UI_HINT = 0x1000019A,              // hint kind: 6 + hot key asks for the burst
    GM_SKILL_BAR_UI_ORDER_MODIFIER_QUERY = 0x1000019B, // -, uint32_t* answer (set to 0 first)
};

// Slot message 71.
struct GmSkillBarMode {
    uint32_t edge;
    uint32_t type;
};

// The slots' grid for a proposed bar size.
struct GmSkillBarGrid {
    unsigned columns;
    unsigned rows;
    float size;
};

int GmSkillBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmSkillSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

GmSkillBarGrid GmSkillBarGetGrid(float w, float h, bool singleRow);
// The edge a bar placed as given (frame message 48's record) lies along.
struct FramePlacedRecord;
unsigned GmSkillBarChooseEdge(const FramePlacedRecord* placement);
