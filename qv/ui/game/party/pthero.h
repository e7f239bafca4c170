// The row of one hero inside its player's roster row: the hero's status
// bar and, for the local player's own heroes, the commander button that
// opens and closes the hero's commander window.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PT_HERO_CHILD_STATUS = 0,
    PT_HERO_CHILD_COMMANDER = 1,
    PT_HERO_MSG_SLOT = 72,                  // param1 slot index
    PT_HERO_MSG_GET_SLOT = 73,              // param2 int*: slot index (-1 until set)
    PT_HERO_COMMANDER_OPEN = 0x10000198,    // {hero id, 0}: open its commander window
    PT_HERO_COMMANDER_CLOSE = 0x10000197,   // {hero id, 0}: close it
    PT_HERO_COMMANDER_CLOSED = 0x10000181,  // hero agent id: the window closed
    PT_HERO_COMMANDER_IS_OPEN = 0x10000182, // {hero agent id, int* out}
    PT_HERO_COMMANDER_OPENED = 0x10000183,  // hero agent id: the window opened
};

// Create parameter: {party id, const PartyHero*} (pointer-sized words).
int PtHeroRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
