// The posse roster: the player's character and the player's heroes in the
// own party as a row of up to eight agent dolls, one of them selected.
// Every roster shows the same selection: a pick in one is broadcast
// (0x100001B0) and followed by the others; the first roster made starts at
// the controlled character and the last one destroyed forgets the pick.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    POSSE_CELLS = 8,
    CHILD_DOLL_AGENT_FIRST = 0x1000000,     // a doll's child id: this + agent id
    CHILD_DOLL_AGENT_TERM = 0x2000000,      // empty cells have child ids 0-7
    POSSE_MSG_GET_SELECTED = 70,            // param1 uint32_t* out
    POSSE_MSG_SELECT = 71,                  // param1 agent id
    POSSE_NOTIFY_SELECTED = 6,              // param1 the newly selected agent
    POSSE_UI_SELECTION = 0x100001B0,        // the shared selection changed
    POSSE_COLOR_CHARACTER = 0xFF100060,
    POSSE_COLOR_SELECTED = 0xFFF0D050,
    POSSE_COLOR_EMPTY = 0xFF000000,
};

int GmPosseRosterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The selection shared by all rosters (0 while none is open).
uint32_t GmPosseRosterGetSharedSelection();
