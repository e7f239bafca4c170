// The unlock price displays of the item and skill unlock pages.
//
// An unlock is paid with one free unlock of the matching account unlock
// type, or, when the account has none of that type left, with unlock
// points (character stat 11).  The reward points display shows either the
// points available (style 0x2000) or the price of the selected unlock and
// answers whether it can be paid; the account features summary
// (vnaccountfeaturessummary.h) lists the free unlocks left.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Price kinds: what the selected unlock is.
enum VnUnlockPriceKind : unsigned {
    VN_PRICE_ITEM_FIRST = 0,        // an item unlock of the first class
    VN_PRICE_ITEM_SECOND = 1,       // an item unlock of the second class
    VN_PRICE_SKILL = 2,
    VN_PRICE_SKILL_ELITE = 3,
    VN_PRICE_NONE = 4,              // nothing to pay
    VN_PRICE_KINDS = 5,
};

enum : unsigned {
    VN_UNLOCK_STAT_POINTS = 11,
    VN_UNLOCK_TYPE_NONE = 5,

    REWARD_POINTS_STYLE_SHOW_AFFORDABLE = 0x1000,
    REWARD_POINTS_STYLE_SHOW_POINTS_AVAIL = 0x2000,
    VN_REWARD_POINTS_CHILD_TEXT = 0,
    VN_REWARD_POINTS_MSG_AFFORDABLE = 70,   // param2 bool*
    VN_REWARD_POINTS_MSG_PRICE = 71,        // param1 price in points
    VN_REWARD_POINTS_MSG_KIND = 72,         // param1 price kind
    VN_REWARD_POINTS_COLOR_SHORT = 0xFFFC423B,
    VN_REWARD_POINTS_COLOR = 0xFFFFEAB8,
};

// The account unlock type that pays a price kind now (type 0 or 1 for
// kind 0, 2 or 1 for kind 1, by the free unlocks left; 3; 4; none for 4).
unsigned VnUnlockTypeOfPriceKind(unsigned priceKind);
// Whether a price of a kind can be paid; *freeUnlock tells whether a free
// unlock pays it.
bool VnUnlockAffordable(unsigned priceKind, uint32_t price, bool* freeUnlock);

int VnRewardPointsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
