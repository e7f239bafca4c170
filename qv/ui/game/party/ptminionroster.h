// The minion roster window "PartyMinions": the own party's minions in two
// collapsible groups, each minion shown with the minion row (status bar
// and, for a pet, its commander button).  The window fits itself as the
// party window does, never smaller than 200 x 50.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    PT_MINIONS_CHILD_VIEW = 0,
    PT_MINION_LIST_CHILD_MINIONS = 1,       // display flag 0x100, not 0x4000
    PT_MINION_LIST_CHILD_SPIRITS = 2,       // display flag 0x4000
    PT_MINION_LIST_CHILD_MINIONS_HEADER = 4,
    PT_MINION_LIST_CHILD_SPIRITS_HEADER = 5,
    PT_MINION_LIST_STYLE_EMPTY = 0x8000,    // no children at all
    PT_MINION_LIST_STYLE_MARKED = 0x1000,   // only minions with display flag 0x400
    PT_MINION_TEXT_MINIONS = 88052,
    PT_MINION_TEXT_SPIRITS = 94075,
};

// The window (row "PartyMinions" of the game view's window table).
int GmPartyMinionsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The list; create parameter: pointer to the party id (0 = the own party).
int PtMinionListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
