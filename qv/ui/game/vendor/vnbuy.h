// The buy page of the merchant window (service CHAR_TRANSACTION_BUY): the
// merchant's goods, bought in a chosen quantity.
//
// The page lists the goods of the service record, shows the selected good
// in its detail entry with a quantity edit and the price of that quantity,
// and buys it with "BtnBuy": game message 84 {1, price, no items given,
// {good}, {quantity}}.  A good costs round(2 x factor x value) gold apiece,
// the factor being the merchant's (0xCB), the value the item's own.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Page children.
    VN_BUY_CHILD_BUY = 0,               // "BtnBuy", text 964
    VN_BUY_CHILD_EXIT = 1,              // "BtnExit", text 967
    VN_BUY_CHILD_LIST = 2,              // "ListItems": one VnBuyItemProc row per good
    VN_BUY_CHILD_GOLD = 3,              // "GoldInv": the gold carried
    VN_BUY_CHILD_DETAIL = 4,            // "Detail": VnBuyItemProc in the detail form
    VN_BUY_CHILD_HELP = 5,              // "TxtHelp", text 965
    VN_BUY_CHILD_GOLD_LABEL = 6,        // "TxtGold", text 1043
    VN_BUY_CHILD_ERROR = 7,             // the error text of a refused purchase

    // Entry children besides those of VnItemEntry.
    VN_BUY_ITEM_CHILD_GOLD = 4,         // "Gold": the price of the quantity
    VN_BUY_ITEM_CHILD_QUANTITY = 5,     // "QuantityEdit": detail form only

    // Entry class message: param2 uint32_t* the quantity chosen.
    VN_BUY_ITEM_MSG_QUANTITY = 77,
    // Entry notifications to its parent.
    VN_BUY_ITEM_NOTIFY_AFFORDABLE = 9,  // param1 bool (detail form only)
    VN_BUY_ITEM_NOTIFY_FACTOR = 10,     // param2 float*: holds 1.0, the page writes its factor

    VN_BUY_SOUND_DONE = 144759,
    // Quantity caps: goods that stack (data flag 0x80000) and the others.
    VN_BUY_ITEM_FLAG_STACKS = 0x80000,
    VN_BUY_MAX_STACKED = 250,
    VN_BUY_MAX_SINGLE = 10,
    // The largest unit price the rounding takes.
    VN_BUY_MAX_UNIT_PRICE = 0x3FFFFF,
};

// The unit price of a good of a value at a factor: round(2 x factor x
// value) in single precision.  False (logged) when the product is not a
// number or lies outside 0 .. VN_BUY_MAX_UNIT_PRICE: no price then.
bool VnBuyUnitPrice(float factor, uint32_t value, uint32_t* unitPrice);
// unit x quantity; false (logged) when it does not fit 32 bits.
bool VnPriceTotal(uint32_t unitPrice, uint32_t quantity, uint32_t* total);
// The most of a good the gold pays for: gold / unit price, at least 1
// (any number for a free good), capped at 250 for goods that stack, else
// at 10.
uint32_t VnBuyQuantityLimit(uint32_t gold, uint32_t unitPrice, uint32_t itemFlags);

// Page frame procedure (create parameter: the service record of 0xCB).
int VnBuyPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The entry of a good: a list row, or with VN_ITEM_STYLE_DETAIL the detail.
int VnBuyItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
