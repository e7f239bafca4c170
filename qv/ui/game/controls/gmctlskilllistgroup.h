// Groups and entries of the skill list.  A group is an item of the list's
// group frame list: a header that opens and closes it (only with a title)
// and a frame list of entries, one entry frame per copy of a skill (item
// code skill + copy x 65536).  An entry shows its skill as a large icon, a
// small icon or a detail row with name, tag and stats, highlights on hover
// and selection, offers the skill tool tip and can be dragged when the
// list's parent allows it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

template <class T>
class TArray;
struct GmSkillListEntry;

// Group messages (param1, param2).
enum : unsigned {
    GM_CTL_SKILL_GROUP_MSG_CLEAR_SELECTION = 70,
    GM_CTL_SKILL_GROUP_MSG_SELECT_FIRST = 71,
    GM_CTL_SKILL_GROUP_MSG_ADD = 72,             // const GmSkillListEntry*
    GM_CTL_SKILL_GROUP_MSG_REMOVE = 73,          // skill id: its last copy
    GM_CTL_SKILL_GROUP_MSG_IS_EMPTY = 74,        // -, bool*
    GM_CTL_SKILL_GROUP_MSG_GET_TITLE = 75,       // -, TArray<wchar_t>* (display text)
    GM_CTL_SKILL_GROUP_MSG_GET_SELECTION = 76,   // -, GmSkillListEntry* (zeroed when none)
    GM_CTL_SKILL_GROUP_MSG_GET_COPY_COUNT = 77,  // skill id, uint32_t*
    GM_CTL_SKILL_GROUP_MSG_GET_ENTRIES = 78,     // -, TArray<GmSkillListEntry>* (appended)
    GM_CTL_SKILL_GROUP_MSG_GET_SORT_CODE = 79,   // -, uint32_t*
    GM_CTL_SKILL_GROUP_MSG_SELECT = 80,          // skill id: copy 0
    GM_CTL_SKILL_GROUP_MSG_SET_AGENT = 81,       // agent
    GM_CTL_SKILL_GROUP_MSG_SET_VIEW = 82,        // view mode
    GM_CTL_SKILL_GROUP_MSG_SET_STATE = 83,       // 1 open, 0 closed
};

// Group notifications (reaching the list as its group list's
// notification 6).
enum : unsigned {
    GM_CTL_SKILL_GROUP_NOTIFY_BEFORE_SELECT = 7,
    GM_CTL_SKILL_GROUP_NOTIFY_CLEARED = 8,
    GM_CTL_SKILL_GROUP_NOTIFY_DRAG_SIZE = 9,     // param2 FrameSizeF*
    GM_CTL_SKILL_GROUP_NOTIFY_DRAG_ALLOW = 10,   // param2 bool*
    GM_CTL_SKILL_GROUP_NOTIFY_TOGGLE = 11,       // param1 the header's new open state
    GM_CTL_SKILL_GROUP_NOTIFY_TITLE = 12,        // the title was decoded anew
    GM_CTL_SKILL_GROUP_NOTIFY_SELECTION = 13,    // param1 const GmSkillListEntry*
    GM_CTL_SKILL_GROUP_CHILD_HEADER = 0,
    GM_CTL_SKILL_GROUP_CHILD_ENTRIES = 1,
    GM_CTL_SKILL_GROUP_INDENT = 10,
};

// Entry messages.
enum : unsigned {
    GM_CTL_SKILL_ENTRY_MSG_DESELECTED = 70,
    GM_CTL_SKILL_ENTRY_MSG_SELECTED = 71,
    GM_CTL_SKILL_ENTRY_MSG_GET_NAME = 72,        // -, TArray<wchar_t>*
    GM_CTL_SKILL_ENTRY_MSG_GET_ENTRY = 73,       // -, GmSkillListEntry*
    GM_CTL_SKILL_ENTRY_MSG_SET_AGENT = 74,       // agent
    GM_CTL_SKILL_ENTRY_MSG_SET_VIEW = 75,        // view mode 0-2
    GM_CTL_SKILL_ENTRY_NOTIFY_PRESS = 7,
    GM_CTL_SKILL_ENTRY_NOTIFY_DRAG_SIZE = 8,     // param2 FrameSizeF*
    GM_CTL_SKILL_ENTRY_NOTIFY_DRAG_ALLOW = 9,    // param2 bool*
    GM_CTL_SKILL_ENTRY_NOTIFY_NAMED = 10,
    GM_CTL_SKILL_ENTRY_CHILD_SELECTION = 0,
    GM_CTL_SKILL_ENTRY_CHILD_ICON = 1,
    GM_CTL_SKILL_ENTRY_CHILD_COST = 2,
    GM_CTL_SKILL_ENTRY_CHILD_ACTIVATION = 3,
    GM_CTL_SKILL_ENTRY_CHILD_RECHARGE = 4,
    GM_CTL_SKILL_ENTRY_CHILD_OTHER = 5,
    GM_CTL_SKILL_ENTRY_CHILD_NAME = 6,
    GM_CTL_SKILL_ENTRY_CHILD_TAG = 7,
    GM_CTL_SKILL_ENTRY_LARGE = 84,               // sizes of views 0, 1 and 2's height
    GM_CTL_SKILL_ENTRY_SMALL = 44,
    GM_CTL_SKILL_ENTRY_ROW = 26,
};

// An entry compare function: non-zero when the entry frame a comes after b.
typedef int (*GmSkillListCompareFunc)(unsigned itemA, unsigned itemB);

// Create parameter of a group.
struct GmCtlSkillGroupCreate {
    uint32_t sortCode;
    const wchar_t* title;                // coded; null or empty: no header
    GmSkillListCompareFunc compare;      // null: entry names
};

int GmCtlSkillListGroupProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmCtlSkillListEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The entries' name order.
int GmCtlSkillListEntryCompare(unsigned itemA, unsigned itemB);
