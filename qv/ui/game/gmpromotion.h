// The promotion window: a hint balloon (the game view's child 270) that
// announces an account promotion with the feature it concerns, a live
// countdown for time-limited offers and a link to the offer.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_PROMOTION_CHILD_TEXT = 0,
    GM_PROMOTION_TIMER = 0,
    GM_PROMOTION_TYPES = 3,                 // message types 0-2
    GM_PROMOTION_FEATURE_FIRST = 78,
    GM_PROMOTION_FEATURE_LAST = 97,
    GM_PROMOTION_NO_FEATURE = 132,
    GM_PROMOTION_FEATURE_OFFSET = 11,       // feature code - 11 = account feature
    GM_PROMOTION_NOTICE = 0x1000017E,       // broadcast {1} by the link of a plain offer
};

// The window's create parameter: the message type and its data (type 0
// {promotion}; type 1 {promotion, seconds remaining, -, expiry in seconds
// since 2001}; type 2 {promotion, seconds remaining, short-form flag}).
struct GmPromotionParam {
    uintptr_t type;
    const uint32_t* data;
};

// The feature code the account's promotion concerns: the first of 78 to 97
// whose account feature (code - 11) the account has; GM_PROMOTION_NO_FEATURE
// when it has none.
unsigned GmPromotionFeature();
// The promotion index a message names (type 2 with the short form takes
// the account client's running promotion when there is one).
unsigned GmPromotionIndex(const GmPromotionParam* param);
// Whether a message makes a window: a known type, a promotion below
// ACCOUNT_PROMOTIONS and a feature; what does not is logged.
bool GmPromotionCanShow(const GmPromotionParam* param);

int GmPromotionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
