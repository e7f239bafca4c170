// The sell page of the merchant window (service CHAR_TRANSACTION_SELL):
// the player's own items, sold in a chosen quantity for their value.
//
// The page shows the player inventory view (vnplayerinventory.h) and the
// selected item in its detail entry with a quantity edit (the whole stack
// at first) and the price of that quantity; "BtnSell" sells it: game
// message 81 for a whole stack, 84 with the count for part of one.  Items
// the player may not mean to sell (customised, worn, in an equipment set,
// flagged by the server) are asked about first.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Page children.
    VN_SELL_CHILD_EXIT = 0,             // "BtnExit", text 967
    VN_SELL_CHILD_SELL = 1,             // "BtnSell", text 1045
    VN_SELL_CHILD_DETAIL = 2,           // "ItemDetail": VnSellItemProc in the detail form
    VN_SELL_CHILD_INVENTORY = 3,        // "PlayerInventory"
    VN_SELL_CHILD_HELP = 4,             // "TxtHelp", text 1046
    VN_SELL_CHILD_ERROR = 5,            // the error text of a refused sale
    VN_SELL_CHILD_CONFIRM = 6,          // the confirmation, while open

    // Entry children besides those of VnItemEntry.
    VN_SELL_ITEM_CHILD_GOLD = 4,        // "Gold": the price of the quantity
    VN_SELL_ITEM_CHILD_COUNT = 5,       // "TxtQuantity": rows, the stack's size
    VN_SELL_ITEM_CHILD_QUANTITY = 6,    // "QuantityEdit": detail form only

    // Entry class message: param2 uint32_t* the quantity chosen.
    VN_SELL_ITEM_MSG_QUANTITY = 77,

    VN_SELL_SOUND_DONE = 144761,
    VN_SELL_TEXT_CONFIRM = 36303,       // "{1}" the item's name
    // Data flags of items that are asked about before they are sold.
    VN_SELL_ITEM_FLAGS_CONFIRM = 0x20010,
    // The most of a stack that part of it can be sold in: the count
    // travels in one byte.
    VN_SELL_MAX_PART = 255,
};

// Whether selling the item asks first: customised, worn, in a player
// equipment set, or flagged 0x20010; false for an item the client does
// not hold.
bool VnSellNeedsConfirmation(uint32_t itemId);

// Page frame procedure (create parameter: the service record).
int VnSellPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The entry of an item: a row of the inventory view, or with
// VN_ITEM_STYLE_DETAIL the detail.
int VnSellItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
