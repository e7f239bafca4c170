// The item unlock page of the merchant window (service
// CHAR_TRANSACTION_UNLOCK_ITEM): components unlocked for the account.
//
// The player picks an item type with a row of twelve picture buttons; the
// page asks the server for the components of that type (game message 66
// with 0x0F000000 | type), shows them grouped by profession and unlocks
// the selected locked one for its price (a free account unlock or unlock
// points): game message 84 {15, no gold, no items, {component}, {1}}.  The
// server replaces the unlocked component by its unlocked form (0xCF).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Page children.
    VN_UITEM_CHILD_SUMMARY = 0,         // "Summary": the account's free unlocks
    VN_UITEM_CHILD_UNLOCK = 1,          // "BtnUnlock", text 1072
    VN_UITEM_CHILD_CLOSE = 2,           // "BtnClose", text 967
    VN_UITEM_CHILD_ERROR = 3,
    VN_UITEM_CHILD_DETAIL = 4,          // "Detail": the selected component
    VN_UITEM_CHILD_LIST = 5,            // "ListGroups": the groups
    VN_UITEM_CHILD_POINTS = 6,          // "Points": the unlock points held
    VN_UITEM_CHILD_PRICE = 7,           // "Price": the selected component's price
    VN_UITEM_CHILD_TEXT = 8,            // "TxtHelp", text 1073
    VN_UITEM_CHILD_TYPE_FIRST = 9,      // type buttons 9 (type 0) .. 20 (type 40)
    VN_UITEM_CHILD_TYPE_LAST = 20,
    VN_UITEM_TYPE_BUTTONS = 12,

    // Groups: children, messages, notifications.
    VN_UITEM_GROUP_CHILD_HEADER = 0,
    VN_UITEM_GROUP_CHILD_LIST = 1,
    VN_UITEM_GROUP_NONE = 11,           // the group parameter of no header
    VN_UITEM_GROUP_MSG_CLEAR = 70,
    VN_UITEM_GROUP_MSG_ADD = 72,        // param1 const VnItemInfo*
    VN_UITEM_GROUP_MSG_SELECTED = 74,   // param2 uint32_t* item id, 0 none
    VN_UITEM_GROUP_NOTIFY_SELECT = 7,
    VN_UITEM_GROUP_NOTIFY_DOUBLE = 8,
    VN_UITEM_GROUP_NOTIFY_CLEARED = 9,
    VN_UITEM_GROUP_NOTIFY_ITEM = 10,    // param1 item id

    // Entries.
    VN_UITEM_ENTRY_CHILD_TAG = 4,       // "TxtTag", text 1076: unlocked

    VN_UITEM_LIST_REQUEST = 0x0F000000, // | item type: game message 66
    VN_UITEM_SOUND_DONE = 144759,
    VN_UITEM_TYPE_ART = 152635,
    VN_UITEM_TYPE_ART_HIGHLIGHT = 152636,
    VN_UITEM_TYPE_PICTURES = 24,
};

// The item type of type button i (0-11) and the picture of an item type
// (false for a type without one).
unsigned VnUnlockItemButtonType(unsigned button);
bool VnUnlockItemTypePicture(unsigned itemType, unsigned* picture);
// The price kind of a component by its 603 modifier (the target item type):
// 0 for 0; 1 for 2, 5, 12, 15, 22, 24, 26, 27, 32 and 35-41; any other
// value (logged) and items that are no components: nothing to pay (4).
unsigned VnUnlockItemPriceKind(uint32_t item);

int VnUnlockItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int VnUnlockItemTypeButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int VnUnlockItemGroupProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int VnUnlockItemEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
