// The party roster: the rows of one party's players, heroes and henchmen,
// the page of the party window's scrolling view in a game map.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Create parameter: the party id (0 = the own party).
int PtRosterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
