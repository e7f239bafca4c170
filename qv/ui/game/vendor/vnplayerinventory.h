// The player inventory view: the player's own items, as the merchant pages
// that take an item from the player show them (the sell page, the trader
// sell page, the customize page).
//
// The view lists the equipped items and the items of the five carried bags
// in six groups (display order: equipped, bags 0-4), each under a header,
// follows the item client's changes live, lets its page hide items the page
// cannot use (the filter of the create record) and keeps one selected item.
// Above the list, the bag selection row (vnbag.h) chooses which groups are
// shown.  The page hears clicks, double clicks and the selection as
// notifications.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// The filter: true when the item is to be hidden (listed, never shown or
// selected until its details change and the filter lets it through).
typedef bool (*VnPlayerInventoryFilter)(uint32_t itemId, void* userData);

// Create record (the create parameter points to it).
struct VnPlayerInventoryCreate {
    uint32_t bagSelectStyle;            // styles of the bag row; VN_BAG_SELECT_STYLE_EQUIPPED checks the equipped group
    VnPlayerInventoryFilter filter;     // null: every item is shown
    void* userData;                     // handed to the filter
    FRAMEPROC itemProc;                 // procedure of the item frames (VnItemProc or derived)
};

enum : unsigned {
    // Children.
    VN_INV_CHILD_BAG_SELECT = 0,        // "BagSelect": the bag selection row
    VN_INV_CHILD_GOLD = 1,              // "GoldInv": the gold carried
    VN_INV_CHILD_LIST = 2,              // "ListItems": the scrolling list of groups
    VN_INV_CHILD_GOLD_LABEL = 3,        // "TxtGold": text id 1043

    // Codes of the list's items: the header of bag index b and its group
    // list (equipped items: 0 and 7; bags 0-4: b + 1 and b + 8).
    VN_INV_HEADER_EQUIPPED = 0,
    VN_INV_GROUP_EQUIPPED = 7,
    VN_INV_GROUP_BAG0 = 8,

    // Class messages.
    VN_INV_MSG_GET_ITEM_FRAME = 70,     // param1 item id, param2 unsigned* the item frame in bags 0-4, else 0
    VN_INV_MSG_IS_ITEM_SHOWN = 71,      // param1 item id, param2 bool* listed in bags 0-4 and not hidden

    // Notifications to the parent.
    VN_INV_NOTIFY_DOUBLE_CLICKED = 6,   // param1 item id
    VN_INV_NOTIFY_ITEM_ADDED = 7,       // param1 item id
    VN_INV_NOTIFY_SELECTED = 8,         // param1 const VnItemInfo* of the new selection, 0 none

    // Text ids.
    VN_INV_TEXT_EMPTY_GROUP = 1041,     // "{1}" of a group without a shown item
    VN_INV_TEXT_EQUIPPED = 1042,        // name of the equipped group
    VN_INV_TEXT_GOLD = 1043,
};

int VnPlayerInventoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Senders of the class messages (0 and false when the view is missing).
unsigned VnPlayerInventoryGetItemFrame(unsigned view, uint32_t itemId);
bool VnPlayerInventoryIsItemShown(unsigned view, uint32_t itemId);
