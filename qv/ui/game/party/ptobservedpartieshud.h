// The observer's strip of the observed teams: the heads-up element
// "ObservedPartiesHud" (game view child 88) holds a strip of party rosters,
// one per observed team in the character client's order (0x1000010C), at
// most one per 220 units of width.  While the mouse rests on the strip the
// teams are not re-ordered under it; the next list after it left applies.
#pragma once
#include <stdint.h>

#include <vector>

#include "engine/frame/frame.h"

enum : unsigned {
    PT_OBSERVED_HUD_CHILD_STRIP = 0,
    PT_OBSERVED_ROSTER_CHILD_BASE = 0x1000000,  // + party id
    PT_OBSERVED_ROSTER_MIN_WIDTH = 220,
    PT_OBSERVED_ROSTER_MAX_WIDTH = 280,
    PT_OBSERVED_ROSTER_GAP = 4,
    PT_UI_OBSERVED_MARKED = 0x10000129,
    PT_OBSERVED_STRIP_MSG_PARTIES = 0x7F01,     // param2 std::vector<uint32_t>* (read by tests)
};

// The number of rosters a strip of a width shows for n parties.
unsigned PtObservedRosterCount(unsigned parties, float width);

int GmObservedPartiesHudProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int PtObservedPartiesStripProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
