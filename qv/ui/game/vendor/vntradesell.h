// The trader sell page of the merchant window (service
// CHAR_TRANSACTION_TRADE_SELL): the player's items that the trader takes,
// sold at quoted prices.
//
// The page shows the player's inventory through the trader's filter, asks
// the trader for the prices of everything it shows (game message 83 with
// the price-list flag, at most 16 items at a time; the answer is the price
// list 0x100000B7), asks for a quote of the selected item, shows it and
// sells one batch at exactly that price (game message 81).  The quote
// state machine is the trader buy page's (vntradebuy.h).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Page children.
    VN_TSELL_CHILD_BACKGROUND = 0,      // "QuoteBackground"
    VN_TSELL_CHILD_EXIT = 1,            // "BtnExit", text 967
    VN_TSELL_CHILD_REQUEST = 2,         // "BtnRequestQuote", text 1057
    VN_TSELL_CHILD_SELL = 3,            // "BtnSell", text 1045
    VN_TSELL_CHILD_ERROR = 4,
    VN_TSELL_CHILD_DETAIL = 5,          // "ItemDetail"
    VN_TSELL_CHILD_INVENTORY = 6,       // "PlayerInventory"
    VN_TSELL_CHILD_HELP = 7,            // "TxtHelp", text 1058
    VN_TSELL_CHILD_HELP_QUOTE = 8,      // "TxtHelpQuote", text 1059

    // States.
    VN_TSELL_STATE_HAVE_QUOTE = 0,
    VN_TSELL_STATE_IDLE = 1,
    VN_TSELL_STATE_REQUESTING_QUOTE = 2,
    VN_TSELL_STATE_TRANSACTING = 3,
    VN_TSELL_STATE_INITIAL = 4,

    // Entry children besides those of the trader entries (vntradebuy.h).
    VN_TSELL_ITEM_CHILD_QUANTITY = 7,   // rows: "TxtQuantity", the batches held
    VN_TSELL_ITEM_MSG_BATCH = 78,       // param1 batch size

    // Items of one price request.
    VN_TSELL_PRICE_REQUEST_ITEMS = 16,
};

// The sell filter (the inventory view's): true hides the item.  userData
// carries the trader type.
bool VnTradeSellFilter(uint32_t itemId, void* userData);

int VnTradeSellPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The entry of an item: an inventory row, or with VN_ITEM_STYLE_DETAIL the
// detail.
int VnTradeSellItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The current state of a trader sell page (tests).
unsigned VnTradeSellGetState(unsigned page);
