// The trader buy page of the merchant window (service
// CHAR_TRANSACTION_TRADE_BUY): the trader's goods at quoted prices.
//
// A trader names no fixed prices: the page shows the trader's price list
// (0x100000B7, from game message 0x86) in its rows, asks for a quote of the
// selected good (game message 83), shows the quote (0x100000BB, from 0xF8)
// in the detail and buys at exactly that price (game message 81).  Giving
// the quote up (another selection, a page switch, closing) tells the
// server (game message 82).  One batch (the service record's batch size)
// is what one quote and one purchase cover.  A trader of type 257 has a
// row of profession buttons that filter the goods by profession.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Page children.
    VN_TBUY_CHILD_BACKGROUND = 0,       // "QuoteBackground"
    VN_TBUY_CHILD_BUY = 1,              // "BtnBuy", text 964
    VN_TBUY_CHILD_EXIT = 2,             // "BtnExit", text 967
    VN_TBUY_CHILD_PROF_FIRST = 3,       // "profBtn0" (profession 1) .. 13 "profBtn10" (profession 0)
    VN_TBUY_CHILD_PROF_LAST = 13,
    VN_TBUY_CHILD_REQUEST = 14,         // "BtnRequestQuote", text 1050
    VN_TBUY_CHILD_ERROR = 15,
    VN_TBUY_CHILD_GOLD = 16,            // "GoldInv"
    VN_TBUY_CHILD_DETAIL = 17,          // "ItemDetail"
    VN_TBUY_CHILD_LIST = 18,            // "ListItems"
    VN_TBUY_CHILD_GOLD_LABEL = 19,      // "TxtGoldLabel", text 1043
    VN_TBUY_CHILD_HELP = 20,            // "TxtHelp", text 1051 (99907 for trader type 14)
    VN_TBUY_CHILD_HELP_QUOTE = 21,      // "TxtHelpQuote", text 1052

    // States.
    VN_TBUY_STATE_HAVE_QUOTE = 0,
    VN_TBUY_STATE_IDLE = 1,
    VN_TBUY_STATE_TRANSACTING = 2,
    VN_TBUY_STATE_REQUESTING_QUOTE = 3,
    VN_TBUY_STATE_INITIAL = 4,

    // Trader types.
    VN_TRADER_TYPE_PROFESSIONS = 257,
    VN_TRADER_TYPE_HELP_ALT = 14,

    // Children of the trader entries (both pages) besides those of
    // VnItemEntry.
    VN_TRADE_ITEM_CHILD_GOLD = 4,           // "Gold": the price
    VN_TRADE_ITEM_CHILD_GOLD_LABEL = 5,     // rows: "TxtGoldLabel"
    VN_TRADE_ITEM_CHILD_GOLD_UNKNOWN = 6,   // rows: "TxtGoldUnknown" (price 0)
    VN_TRADE_ITEM_MSG_PRICE = 77,           // param1 price, 0 = not known

    // An error code of the trader: the good is no longer sold.
    VN_TRADE_ERROR_GONE = 10,
    VN_TRADE_SOUND_DONE = 144759,
};

// Page frame procedure (create parameter: the service record of 0xCE).
int VnTradeBuyPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The entry of a good: a row, or with VN_ITEM_STYLE_DETAIL the detail.
int VnTradeBuyItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The current state of a trader buy page (tests).
unsigned VnTradeBuyGetState(unsigned page);

// Shared by the trader entries: shows a price (rows show the unknown-price
// text for 0).
void VnTradeShowPrice(unsigned entry, bool detail, uint32_t price);
// An item's subtype byte (element of a material, profession of a
// profession item); 11 (none) for an item the client holds no detail of.
unsigned VnItemSubtype(uint32_t itemId);
