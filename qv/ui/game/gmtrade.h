// Player trade window: the in-game window "DlgTrade" in which the player
// trades items and gold with another player.  Opened by the game view on
// the trade client's 0x10000160 {invited, partner}: an invitation shows a
// prompt (View or Decline), otherwise the trading view with both offers.
// The window turns the player's actions into trade-client requests, one at
// a time, and follows the trade client's global UI messages.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// States of the trade as the window sees it.
enum : unsigned {
    TRADE_STATE_NONE = 0,           // the invitation prompt
    TRADE_STATE_OFFERING = 1,
    TRADE_STATE_SUBMITTED = 2,
    TRADE_STATE_ACCEPTED = 3,
    TRADE_STATE_EXCHANGING = 4,
    TRADE_STATE_CLOSING = 5,
};

// The one request awaiting the server's answer.
enum : unsigned {
    TRADE_TRANSACT_NONE = 0,
    TRADE_TRANSACT_LEAVE = 1,
    TRADE_TRANSACT_ACCEPT = 2,
    TRADE_TRANSACT_UNACCEPT = 3,
    TRADE_TRANSACT_ADD_ITEM = 4,
    TRADE_TRANSACT_REMOVE_ITEM = 5,
    TRADE_TRANSACT_SUBMIT = 6,
    TRADE_TRANSACT_UNSUBMIT = 7,
};

enum : unsigned {
    // Children of the trading view.
    GM_TRADE_CHILD_MODIFY = 0,              // "BtnModify"
    GM_TRADE_CHILD_CANCEL = 1,              // "BtnCancel"
    GM_TRADE_CHILD_ACCEPT = 2,              // "BtnAccept"
    GM_TRADE_CHILD_PARTNER_OFFER = 3,       // "TxtPartnerOffer"
    GM_TRADE_CHILD_PARTNER_MODIFYING = 4,   // "TxtPartnerModifying"
    GM_TRADE_CHILD_WARN_MODIFIED = 5,       // "TxtWarnModified"
    GM_TRADE_CHILD_PLAYER_OFFER = 6,        // "TxtPlayerOffer"
    GM_TRADE_CHILD_CART_PARTNER = 7,        // "CartPartner"
    GM_TRADE_CHILD_CART_PLAYER = 8,         // "CartPlayer"
    GM_TRADE_CHILD_GOLD_PARTNER = 9,        // "GoldPartner"
    GM_TRADE_CHILD_GOLD_PLAYER = 10,        // "GoldEditPlayer"
    GM_TRADE_CHILD_CONFIRM = 11,            // the acceptance question
    // Children of the prompt.
    GM_TRADE_CHILD_PROMPT = 12,             // "TxtPrompt"
    GM_TRADE_CHILD_DECLINE = 13,            // "BtnDecline"
    GM_TRADE_CHILD_VIEW = 14,               // "BtnView"

    // Class messages.
    GM_TRADE_MSG_VIEW = 70,                 // accept the invitation (click "BtnView")
    GM_TRADE_MSG_BUSY = 71,                 // answers 1 (and writes it to param2) past the prompt
    GM_TRADE_MSG_PARTNER = 72,              // param2 uint32_t* the partner's player id
    GM_TRADE_MSG_GET_STATE = 73,            // param2 uint32_t[2] {state, request} (tests and tools)

    // Notifications to the game view.
    GM_TRADE_NOTIFY_ENDED = 6,              // a trade past the prompt ended
    GM_TRADE_NOTIFY_VIEW = 7,               // the trading view started after the prompt

    GM_TRADE_CHAT_TYPE = 10,
    GM_TRADE_SOUND_CLOSED = 134907,
    GM_TRADE_SOUND_DONE = 134909,
};

// Create parameter: a pointer to {invited flag, partner player id}.
struct GmTradeCreate {
    uint32_t invited;
    uint32_t partner;
};

int GmDlgTradeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
