// Gold editor: the player types or spins a platinum and a gold part of an
// amount kept within a minimum and a maximum; with a deposit, withdraw or
// spend style the maximum follows the player's gold.  Form "GmGoldEdit"
// places the children.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Editor styles: what the maximum follows.
enum : unsigned {
    GM_GOLD_EDIT_STYLE_DEPOSIT = 0x1000,    // GmGoldGetMaxDeposit
    GM_GOLD_EDIT_STYLE_WITHDRAW = 0x2000,   // GmGoldGetMaxWithdraw
    GM_GOLD_EDIT_STYLE_SPEND = 0x4000,      // the carried gold
    GM_GOLD_EDIT_STYLE_FOLLOW = 0x7000,
};

// Class messages.
enum : unsigned {
    GM_GOLD_EDIT_MSG_FOLLOW = 70,        // param1 1 follow the gold, 0 stop
    GM_GOLD_EDIT_MSG_GET_VALUE = 71,     // param1 uint32_t* out
    GM_GOLD_EDIT_MSG_GET_MAX = 72,       // param1 uint32_t* out
    GM_GOLD_EDIT_MSG_SET_VALUE = 73,     // param1 amount (clamped)
    GM_GOLD_EDIT_MSG_SET_VALUE_MAX = 74, // the maximum (or the minimum when larger)
    GM_GOLD_EDIT_MSG_SET_MAX = 75,       // param1 amount
    GM_GOLD_EDIT_MSG_SET_MIN = 76,       // param1 amount
};

// Children and notifications.
enum : unsigned {
    GM_GOLD_EDIT_CHILD_GOLD = 0,
    GM_GOLD_EDIT_CHILD_PLATINUM = 1,
    GM_GOLD_EDIT_CHILD_GOLD_ICON = 2,
    GM_GOLD_EDIT_CHILD_PLATINUM_ICON = 3,
    GM_GOLD_EDIT_CHILD_GOLD_SPIN = 4,
    GM_GOLD_EDIT_CHILD_PLATINUM_SPIN = 5,
    GM_GOLD_EDIT_NOTIFY_VALUE = 6,       // param1 the new value
    GM_GOLD_EDIT_NOTIFY_MAX = 7,         // param1 the new maximum
    GM_GOLD_EDIT_NOTIFY_BELOW_MIN = 8,   // the new maximum is below the minimum
};

int GmGoldEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
