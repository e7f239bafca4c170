// The offer of concise skill descriptions, child 7 of the Game frame after
// a login while preference flag 37 is set.  It shows one skill's
// description in its full and in its concise form; either button records
// the choice in preference flag 50 (1 concise, 0 full), clears flag 37 so
// the offer is not made again, tells the owner (6 concise, 7 full) and
// closes the dialog.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    ACT_OFFER_CHILD_BTN_CONCISE = 0,
    ACT_OFFER_CHILD_BTN_FULL = 1,
    ACT_OFFER_CHILD_TEXT = 2,
    ACT_OFFER_CHILD_CONCISE = 3,
    ACT_OFFER_CHILD_FULL = 4,

    ACT_OFFER_NOTIFY_CONCISE = 6,
    ACT_OFFER_NOTIFY_FULL = 7,

    ACT_OFFER_PREF_FLAG_OFFER = 37,
    ACT_OFFER_PREF_FLAG_CONCISE = 50,
    ACT_OFFER_SKILL = 345,              // the example skill
    ACT_OFFER_MIN_WIDTH = 400,
};

int ActDlgSkillTextOfferProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
