// The PvP item list: a header and a scrolling list of PvP items (item mode)
// or of PvP upgrades of one kind (upgrade mode) that apply to a subject
// (agent, category, item type, profession, equipment slot).  Each entry
// shows an icon, a name and a description, greyed when the account lacks
// the chapter or the upgrade's unlock.  The list keeps one selection and
// raises notification 6 with the new code when it changes; entry code 0 is
// the equipped item (item lists) or no upgrade (upgrade lists).
//
// The list decides which records apply: the chapter's bit in the chapter
// mask, a real record, (upgrades) not flagged hidden, kind bits shared
// with the list's mask, the profession any or the subject's; items further
// by the category's types and slot, upgrades by the applicability table.
// A subject with a slot of 9 or more, or a profession of 11 or more, comes
// from the server's equipment record through the window: it is refused
// with a log line and leaves the list as it was.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PVP_ITEM_LIST_MODE_ITEMS = 0,
    PVP_ITEM_LIST_MODE_UPGRADES = 1,

    PVP_ITEM_LIST_CHILD_HEADER = 0,
    PVP_ITEM_LIST_CHILD_VIEW = 1,

    PVP_ITEM_LIST_MSG_GET_SELECTED = 70,    // param2 int* (-1 none)
    PVP_ITEM_LIST_MSG_HAS_ENTRIES = 71,     // param2 uint32_t*
    PVP_ITEM_LIST_MSG_SELECT = 72,          // param1 code: select without notifying
    PVP_ITEM_LIST_MSG_SET_SUBJECT = 73,     // param1 const PvpItemListSubject*
    PVP_ITEM_LIST_MSG_REFRESH = 74,
    PVP_ITEM_LIST_NOTIFY_SELECTED = 6,      // param1 the code

    PVP_ITEM_ENTRY_CHILD_ICON = 0,
    PVP_ITEM_ENTRY_CHILD_NAME = 1,
    PVP_ITEM_ENTRY_CHILD_DESC = 2,
    PVP_ITEM_ENTRY_MSG_GET_INDEX = 70,
    PVP_ITEM_ENTRY_MSG_SET_SELECTED = 71,
    PVP_ITEM_ENTRY_MSG_REFRESH = 72,
    PVP_ITEM_ENTRY_MSG_STATE = 0x7F01,      // param2 PvpItemEntryState* (read by tests)

    PVP_ITEM_KIND_ALL = 0xFFFFFFFFu,
    PVP_ITEM_UPGRADE_KIND_A = 0x10000,
    PVP_ITEM_UPGRADE_KIND_B = 0x100000,
    PVP_ITEM_UPGRADE_KIND_C = 0x4000000,
    PVP_ITEM_CLICK_SOUND = 175330,
};

// Create parameter of a list.
struct PvpItemListCreate {
    uint32_t agent;
    uint32_t kindMask;
    uint32_t mode;
};

// Message 73.
struct PvpItemListSubject {
    uint32_t agent;
    uint32_t category;
    uint32_t itemType;
    uint32_t profession;
    uint32_t slot;
};

// Create parameter of an entry.
struct PvpItemEntryCreate {
    uint32_t agent;
    uint32_t index;
    uint32_t itemId;
    uint32_t slot;
};

struct PvpItemEntryState {
    bool available;
    bool selected;
    bool requirementNotMet;
    uint32_t iconFlags;
};

int PvpItemListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PvpItemListEntryItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PvpItemListEntryUpgradeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Whether the account lacks an unlock (its bit clear or past the bit set);
// an index outside the table asserts and counts as locked.
bool PvpItemUnlockIsLocked(unsigned unlockIndex);
// Whether an upgrade of one item type applies to an item of another.
bool PvpItemUpgradeApplies(unsigned itemType, unsigned upgradeType);
// Whether a record passes the list's filters for a subject (the chapter
// mask given), without the agent rules.
bool PvpItemListAccepts(unsigned mode, unsigned index, uint32_t kindMask, const PvpItemListSubject& subject,
                        uint32_t chapterMask);
// The frame list inside a list.
unsigned PvpItemListFrameList(unsigned list);
