// Credits roll: the game's credits rising slowly over the game view.
//
// The game view creates the roll as its child 2 (style 0x80, layer -4) on
// UI message 0x10000097 and sends it GM_CREDITS_MSG_FILL with the chapter.
// The roll's only child is a frame list with one credits category item per
// credits record of the chapter.  The list starts just below the roll's
// lower edge and the roll moves its children up by 16 units per second of
// TimeGetMs; once the list has passed the upper edge the roll destroys
// itself.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_CREDITS_MSG_FILL = 70,       // param1: the chapter, 1-5
    GM_CREDITS_CHILD_LIST = 0,
    GM_CREDITS_CHAPTER_FIRST = 1,
    GM_CREDITS_CHAPTER_LAST = 5,
    GM_CREDITS_UNITS_PER_SECOND = 16,
};

int GmCreditsRollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
