// The trade client: the open trade between the player and another player,
// the two offers (gold and items) and the one request at a time that the
// trade window has sent to the game server.
//
// The state lives per property context (slot 22).  The trade window calls
// the request functions below and follows the global UI messages
// (TRADE_UI_*); the receive handlers (tradeclimsg.cpp) apply what the server
// says.  A request function sends nothing and answers 0 while another
// request waits for its result (game message 1 from the server), while the
// trade's state does not allow it, or while there is no game connection.
#pragma once
#include <stdint.h>

// The flags word.
enum : uint32_t {
    TRADE_FLAG_OPEN = 0x1,      // a trade is open
    TRADE_FLAG_GOLD = 0x2,      // a gold offer was sent and not yet accepted or submitted
    TRADE_FLAG_CANCEL = 0x4,    // message 7 was sent (the offer is being changed)
};

// The pending request.
enum : uint32_t {
    TRADE_REQUEST_NONE = 0,
    TRADE_REQUEST_LEAVE = 1,
    TRADE_REQUEST_CANCEL = 2,
    TRADE_REQUEST_ADD_ITEM = 3,
    TRADE_REQUEST_SUBMIT = 4,
    TRADE_REQUEST_REMOVE_ITEM = 5,
    TRADE_REQUEST_ACCEPT = 6,
    TRADE_REQUEST_GOLD = 7,
};

enum : unsigned {
    TRADE_QUANTITY_MAX = 255,     // the messages carry a quantity in one byte
    // The most items an offer holds: the trade window shows each side in a
    // cart of seven slots and takes no eighth, so the player never offers
    // more.  The partner's items past it are dropped at arrival (logged):
    // the window could not show them, and its acceptance check and chat
    // lines never walk more than it shows.
    TRADE_OFFER_ITEMS_MAX = 7,
    TRADE_STATUS_OFFER_COUNT = 0,
};

// Global UI messages of the trade client.  Those with a record pass a
// pointer to its 32-bit words as the first parameter, the second being 0.
enum : unsigned {
    TRADE_UI_ITEM_ADDED = 0x10000102,        // {item id}: joined the own offer
    TRADE_UI_ITEM_REMOVED = 0x10000103,      // {item id}: left the own offer
    TRADE_UI_TRADE_OVER = 0x1000015D,        // the server ended the trade (result 2)
    TRADE_UI_PARTNER_SUBMITTED = 0x1000015E, // the partner submitted its offer (with its gold)
    TRADE_UI_ENDED = 0x1000015F,             // the trade ended (message 9)
    TRADE_UI_OPENED = 0x10000160,            // {1 (message 0) or 0 (message 5), value}
    TRADE_UI_MSG6 = 0x10000161,
    TRADE_UI_PARTNER_CLEARED = 0x10000162,   // the partner's offer was emptied
    TRADE_UI_RESULT3 = 0x10000163,           // result code 3
    TRADE_UI_OFFER_COUNT = 0x10000164,       // {count}
    TRADE_UI_REFUSED = 0x10000165,           // the pending request was refused
    TRADE_UI_DONE = 0x10000166,              // the pending request was done
};

// One item of an offer.
struct TradeOfferItem {
    uint32_t itemId;
    uint32_t quantity;
};

// Requests.  Each answers 1 when it sent its message, else 0.
// With a trade open, asks to leave it; without one answers 1 at once.
int TradeCliLeave();
// Message 7: the player changes the offer (sets TRADE_FLAG_CANCEL).
bool TradeCliCancel();
// Adds an item (quantity 1-255) to the own offer once the server agrees.
bool TradeCliSetItemOffer(unsigned itemId, unsigned quantity);
// Needs TRADE_FLAG_CANCEL.
bool TradeCliSubmitOffer();
// Needs the item in the own offer.
bool TradeCliRemoveItemOffer(unsigned itemId);
// Needs TRADE_FLAG_GOLD.
bool TradeCliAccept();
// Needs TRADE_FLAG_GOLD clear; sets it.
bool TradeCliSetGoldOffer(unsigned gold);

bool TradeCliIsRequestPending();
// The own offer: its gold, item count and items (valid until the offer
// changes).  Any out pointer may be null.
void TradeCliGetOffer(uint32_t* gold, unsigned* count, const TradeOfferItem** items);
// The partner's offer, the same way.
void TradeCliGetOffer2(uint32_t* gold, unsigned* count, const TradeOfferItem** items);

// The partner's name as the trade window knows it (a copy; null frees it).
void TradeCliSetText(const wchar_t* text);
// Both the text and the partner's name exist and are equal.
bool TradeCliIsPartnerName(const wchar_t* text);

// On leaving a game server: empties both offers and clears the flags and the
// pending request.  The partner's name stays.
void TradeCliReset();

