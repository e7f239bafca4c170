// The skill list control: a set of skills (with their copies) grouped
// under collapsible headings by one of eight strategies, drawn as large
// icons, small icons or detail rows, with the selected skill's card below
// and menu buttons to change the grouping and the view.  The deck builder,
// the skill capture and tome dialogs and the merchants' skill pages fill
// it with entries and react to its notifications.
//
// Callers install GmCtlSkillListProc with FrameCreate.  The sort method
// and the view mode are account preferences (values 17 and 18), restored
// at creation and followed whenever they change; the open groups are the
// skill list context's (gmskilllistctx.h).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    SKILL_LIST_SORT_METHODS = 8,             // 8: none
    SKILL_LIST_VIEW_MODES = 3,               // 3: none
    SKILL_LIST_VIEW_LARGE = 0,
    SKILL_LIST_VIEW_SMALL = 1,
    SKILL_LIST_VIEW_DETAIL = 2,
    SKILL_LIST_SORT_ATTRIBUTE = 0,
    SKILL_LIST_SORT_CHAPTER = 1,
    SKILL_LIST_SORT_COST = 2,
    SKILL_LIST_SORT_ELITE = 3,
    SKILL_LIST_SORT_PROFESSION = 4,
    SKILL_LIST_SORT_RECHARGE = 5,
    SKILL_LIST_SORT_TYPE = 6,
    SKILL_LIST_SORT_ACTIVATION = 7,
};

// Styles of the list's frame.
enum : unsigned {
    GM_CTL_SKILL_LIST_STYLE_NO_CARD = 0x1000,   // no card, no selection marks
};

// Control messages (param1, param2).
enum : unsigned {
    GM_CTL_SKILL_LIST_MSG_CLEAR = 70,            // -
    GM_CTL_SKILL_LIST_MSG_ADD = 71,              // const GmSkillListEntry*
    GM_CTL_SKILL_LIST_MSG_REMOVE = 72,           // skill id: one copy
    GM_CTL_SKILL_LIST_MSG_IS_EMPTY = 73,         // -, bool* out
    GM_CTL_SKILL_LIST_MSG_GET_SELECTION = 74,    // -, GmSkillListEntry* out (zeroed when none)
    GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT = 75,   // skill id, uint32_t* out
    GM_CTL_SKILL_LIST_MSG_SELECT = 76,           // skill id
    GM_CTL_SKILL_LIST_MSG_SET_AGENT = 77,        // agent id
    GM_CTL_SKILL_LIST_MSG_SET_FLAGS = 78,        // GM_CTL_SKILL_LIST_FLAG_*
    GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE = 79,    // GM_CTL_SKILL_LIST_PREF_TYPE_* (gmskilllistctx.h)
    GM_CTL_SKILL_LIST_MSG_SET_CAPTION = 80,      // coded string
};

// The list's flags (message 78; all bits set at creation): which changes
// rebuild the list.
enum : uint32_t {
    GM_CTL_SKILL_LIST_FLAG_PREF_53 = 0x1,        // preference flag 53 changed
    GM_CTL_SKILL_LIST_FLAG_RARITY = 0x2,         // "SkillListFilterRarity" changed
};

// Notifications to the parent.
enum : unsigned {
    GM_CTL_SKILL_LIST_NOTIFY_DRAG_SIZE = 6,      // param2 FrameSizeF* (56 x 56)
    GM_CTL_SKILL_LIST_NOTIFY_DRAG_ALLOW = 7,     // param2 bool* (false: set it to allow)
    GM_CTL_SKILL_LIST_NOTIFY_SELECTION = 8,      // param1 const GmSkillListEntry* (zeroed: none)
};

// Children of the list.
enum : unsigned {
    GM_CTL_SKILL_LIST_CHILD_GROUPS = 0,          // a view around a frame list of groups
    GM_CTL_SKILL_LIST_CHILD_SEALED = 1,          // sealed-deck menu (sealed-deck maps only)
    GM_CTL_SKILL_LIST_CHILD_SORT = 2,
    GM_CTL_SKILL_LIST_CHILD_VIEW = 3,
    GM_CTL_SKILL_LIST_CHILD_CARD = 4,
    GM_CTL_SKILL_LIST_CHILD_CAPTION = 5,
};

// Entry flags.
enum : uint32_t {
    GM_SKILL_LIST_ENTRY_DESATURATE = 0x1,
    GM_SKILL_LIST_ENTRY_TAG_A = 0x2,             // tag string 903
    GM_SKILL_LIST_ENTRY_TAG_B = 0x4,             // tag string 904
};

// One entry: a copy of a skill (id non-zero, below 65536).
struct GmSkillListEntry {
    uint32_t skillId;
    uint32_t flags;
};
static_assert(sizeof(GmSkillListEntry) == 8, "skill list entry: two words");

// The sealed-deck choice (UI message 0x1000018F).
enum : unsigned { GM_SKILL_LIST_UI_SEALED_DECK = 0x1000018F };
struct GmSkillListSealedDeckMsg {
    uint32_t seed;           // preference value 34
    uint32_t count;          // preference value 35
    uint32_t colors[5];      // preference flags 73-77
    uint32_t value;          // the value chosen
};

int GmCtlSkillListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- menu buttons (children 1-3) ----
enum : unsigned {
    GM_CTL_SKILL_LIST_MENU_MSG_RARITY = 70,      // value
    GM_CTL_SKILL_LIST_MENU_MSG_TOGGLE = 71,      // value
    GM_CTL_SKILL_LIST_MENU_MSG_SORT = 72,        // value
    GM_CTL_SKILL_LIST_MENU_MSG_VIEW = 73,        // value
    GM_CTL_SKILL_LIST_MENU_MSG_SEALED = 74,      // -
    GM_CTL_SKILL_LIST_MENU_NONE = 0,             // menu modes
    GM_CTL_SKILL_LIST_MENU_RARITY = 1,
    GM_CTL_SKILL_LIST_MENU_TOGGLE = 2,
    GM_CTL_SKILL_LIST_MENU_SORT = 3,
    GM_CTL_SKILL_LIST_MENU_VIEW = 4,
    GM_CTL_SKILL_LIST_MENU_SEALED = 5,
    GM_CTL_SKILL_LIST_MENU_MODES = 6,
    // Raised with the chosen value as param1.
    GM_CTL_SKILL_LIST_MENU_NOTIFY_RARITY = 6,
    GM_CTL_SKILL_LIST_MENU_NOTIFY_TOGGLE = 7,
    GM_CTL_SKILL_LIST_MENU_NOTIFY_SORT = 8,
    GM_CTL_SKILL_LIST_MENU_NOTIFY_VIEW = 9,      // also the sealed-deck choice
    GM_CTL_SKILL_LIST_MENU_CHILD_DROP = 0,
};

// One value of a menu mode: the face's icon index and the label and tip
// string ids.
struct GmSkillListMenuEntry {
    uint32_t iconIndex;
    uint32_t labelId;
    uint32_t tipId;
};

int GmCtlSkillListMenuProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The menu button's face: background, highlight and the value's icon.
int GmCtlSkillListMenuIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The entry of a value in a mode (false for a value the mode has no entry
// for), and the mode's values in menu order.
bool GmCtlSkillListMenuGetEntry(unsigned mode, unsigned value, GmSkillListMenuEntry* entry);
unsigned GmCtlSkillListMenuGetOrder(unsigned mode, const uint32_t** values);

// ---- grouping ----
// A strategy's answer for one skill: its group code, the group's sort code
// and title (a coded string valid until the next call).
struct GmSkillListGroupInfo {
    uint32_t groupCode;
    uint32_t sortCode;
    const wchar_t* title;
};
// The group of a skill under a sort method for the list's agent (0: none);
// false for a method or skill the list cannot group.
bool GmCtlSkillListGetGroup(unsigned sortMethod, unsigned skill, uint32_t agent, GmSkillListGroupInfo* info);
// The group code of the type grouping: (c << 28) + (d << 16) + (t << 8) + b
// in 32 bits; t the type (16 counts as 10), b 11, c 4 and d 0 except for
// stances (d: flag bit 23), attacks (c the combo, d the weapon mask's low
// 16 bits) and type 22 (b the profession).
uint32_t GmCtlSkillListTypeGroupCode(unsigned type, unsigned combo, uint32_t weaponMask, uint32_t flags,
                                     unsigned profession);
