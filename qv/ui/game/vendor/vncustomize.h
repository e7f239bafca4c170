// The customize page of the merchant window (service
// CHAR_TRANSACTION_CUSTOMIZE): an item made the player's own.  The player
// inventory view offers the items with data flag 0x2000000 that are single
// units or already customized (these greyed, with text 979); the selected
// one shows in the detail entry with the service's fixed price (the
// record's word 2), and "BtnCustomize" (enabled while the gold carried
// pays it and the item is a single unit) sends 81 {4, price, {item}}.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    VN_CUSTOMIZE_CHILD_EXIT = 0,        // "BtnExit", text 967
    VN_CUSTOMIZE_CHILD_CUSTOMIZE = 1,   // "BtnCustomize", text 977
    VN_CUSTOMIZE_CHILD_DETAIL = 2,      // "ItemDetail"
    VN_CUSTOMIZE_CHILD_INVENTORY = 3,   // "PlayerInventory"
    VN_CUSTOMIZE_CHILD_HELP = 4,        // "TxtHelp", text 978
    VN_CUSTOMIZE_CHILD_ERROR = 5,

    VN_CUSTOMIZE_ITEM_CHILD_GOLD = 4,       // "Gold": detail form
    VN_CUSTOMIZE_ITEM_CHILD_CUSTOMIZED = 5, // "TxtCustomized": list form, text 979
    VN_CUSTOMIZE_ITEM_MSG_PRICE = 77,       // param1 price
    VN_CUSTOMIZE_ITEM_NOTIFY_AFFORDABLE = 9,// param1 affordable (detail form)

    VN_CUSTOMIZE_ITEM_FLAG = 0x2000000,     // item data flag of items that may be customized
    VN_CUSTOMIZE_SOUND_DONE = 144762,
    VN_CUSTOMIZE_TEXT_CUSTOMIZED = 979,
    VN_CUSTOMIZE_COLOR_CUSTOMIZED = 0xFFA0A0A0,
};

int VnCustomizeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int VnCustomizeItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The inventory filter: true hides the item.
bool VnCustomizeFilter(uint32_t itemId, void* userData);
