// Character stat display: one named character stat with its value and a
// tool tip, following the character client's stat broadcasts.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_CHAR_STAT_CHILD_STAT = 0,
    GM_CHAR_STAT_TEXT_UNNAMED = 3,
};

// The label and tip strings of a stat: 9 → 768 / 769, 13 → 772 / 773; any
// other stat has no name (3 / 3, false).
bool GmCharStatGetLabel(unsigned stat, unsigned* label, unsigned* tip);
// The coded tip text of a stat (773 carries stat 14 - stat 13 and stat 14).
const wchar_t* GmCharStatGetTipText(unsigned stat);

// Create parameter: the stat number.
int GmCharStatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
