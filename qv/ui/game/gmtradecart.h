// Trade cart: the row of seven item slots in which one side of a trade
// shows its items, with a caption naming them.  The player's cart takes
// items dragged from the player's bags (a stack asks for a count first)
// and gives them back when they are dragged out or double-clicked; a
// read-only cart (style 0x1000) only shows.  The trade window drives the
// cart with class messages and hears the player's additions (6) and
// removals (7) as notifications {item id, quantity}.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_TRADE_CART_STYLE_READ_ONLY = 0x1000,
    GM_TRADE_CART_SLOTS = 7,

    // Children.
    GM_TRADE_CART_CHILD_CAPTION = 0,
    GM_TRADE_CART_CHILD_LIST = 1,
    GM_TRADE_CART_CHILD_SPLIT = 2,      // the stack split dialog

    // Class messages.
    GM_TRADE_CART_MSG_ADD = 70,         // param1 item id, param2 quantity (not the player's)
    GM_TRADE_CART_MSG_CONFIRM = 71,     // the owner kept the player's addition
    GM_TRADE_CART_MSG_CLEAR = 72,       // empty every slot (each with notification 7)
    GM_TRADE_CART_MSG_REFUSE = 73,      // take the last item out, without notification
    GM_TRADE_CART_MSG_DISABLE = 74,     // param1 1 disabled, 0 usable
    GM_TRADE_CART_MSG_FREEZE = 75,      // param1 1 frozen, 0 not
    GM_TRADE_CART_MSG_SLOT_REQUEST = 76,// param1 GmTradeCartRequest* (from a slot)
    GM_TRADE_CART_MSG_GET_ITEM = 77,    // param1 slot, param2 uint32_t[2] out {item, quantity}

    // Notifications to the owner: param1 item id, param2 quantity.
    GM_TRADE_CART_NOTIFY_ADDED = 6,
    GM_TRADE_CART_NOTIFY_REMOVED = 7,

    // Slot requests.
    GM_TRADE_CART_REQUEST_DISABLED = 6,
    GM_TRADE_CART_REQUEST_MAY_ADD = 7,
    GM_TRADE_CART_REQUEST_PUT = 8,      // value: item dropped on the slot, 0 take it out

    GM_TRADE_CART_DRAG_ITEM = 5,
    GM_TRADE_CART_DRAG_BAG_ITEM = 6,
    GM_TRADE_CART_DRAG_SLOT = 7,
    GM_TRADE_CART_DROP_ANSWER = 3,

    GM_TRADE_CART_TEXT_SINGLE = 75295,  // "%str1%": one item
    GM_TRADE_CART_TEXT_SEPARATOR = 8,   // ". " between items
    GM_TRADE_CART_TEXT_SPLIT_BUTTON = 1097,
    GM_TRADE_CART_TEXT_SPLIT_PROMPT = 1098,
};

struct GmTradeCartRequest {
    unsigned slot;
    unsigned request;
    uint32_t value;
    uint32_t answer;
};

constexpr float GM_TRADE_CART_SLOT_W = 52.0f;
constexpr float GM_TRADE_CART_SLOT_H = 64.0f;

int GmTradeCartProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmTradeCartSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
