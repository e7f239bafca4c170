// The play-style page, child 2 of the pre-game scene (form
// "CharCreate-PvpPvm"): before a new character is made the player picks
// one of two cards, a character of the world and missions (card 0) or one
// for player-versus-player play only (card 1).  A card the account does not
// allow is greyed, and hovering it shows why.
//
// Notifications to the parent: 6 Back; 7 a card was chosen (param1 = the
// selected card index, -1 when none is selected).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CH_PLAYSTYLE_CHILD_TITLE = 1,
    CH_PLAYSTYLE_CHILD_CAROUSEL = 2,
    CH_PLAYSTYLE_CHILD_BACK = 3,
    CH_PLAYSTYLE_CHILD_NEXT = 4,
    CH_PLAYSTYLE_CHILD_PVM_RESTRICT = 5,    // made on demand
    CH_PLAYSTYLE_CHILD_PVP_RESTRICT = 6,    // made on demand
    CH_PLAYSTYLE_NOTIFY_BACK = 6,
    CH_PLAYSTYLE_NOTIFY_CHOSEN = 7,
    CH_PLAYSTYLE_CARD_PVM = 0,
    CH_PLAYSTYLE_CARD_PVP = 1,
    CH_PLAYSTYLE_PVM_ART = 164471,
    CH_PLAYSTYLE_PVP_ART = 164473,
    CH_PLAYSTYLE_SOUND_CLICK = 175328,
    CH_PLAYSTYLE_STR_TITLE = 379,
    CH_PLAYSTYLE_STR_PVM = 380,
    CH_PLAYSTYLE_STR_PVP = 382,
    CH_PLAYSTYLE_STR_PVM_RESTRICT = 384,
    CH_PLAYSTYLE_STR_PVP_RESTRICT = 85988,
    CH_PLAYSTYLE_STR_BACK = 27,
    CH_PLAYSTYLE_STR_NEXT = 28,
};

int ChPlayStyleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
