// The heads-up element "LevelProgress" (the game view's child 79): a thin
// bar of how far the character's experience has come within its level,
// with a hint balloon for new players while preference flag 49 is set.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_LEVEL_PROGRESS_CHILD_HINT = 0,
    GM_LEVEL_PROGRESS_CHILD_BAR = 1,
    GM_LEVEL_PROGRESS_PREF_HINT = 49,
    GM_LEVEL_PROGRESS_NOTIFY_HINT = 6,
    GM_LEVEL_PROGRESS_TEXT_HINT = 822,
    GM_LEVEL_PROGRESS_TEXT_LEVEL = 821,
    GM_LEVEL_PROGRESS_TOP = 0xFFFFFFFFu,    // the end of the top level
};

// The bar's maximum and value for an experience within [start, end): the
// top level (end GM_LEVEL_PROGRESS_TOP) is full (1 of 1); an experience
// outside the range is clamped into it (logged).
void GmLevelProgressRange(uint32_t experience, uint32_t start, uint32_t end, uint32_t* max, uint32_t* value);

// The size the element asks for: a horizontal bar is min(0.08 x width,
// height) high, a vertical one min(0.08 x height, width) wide, at least 4.
void GmLevelProgressSize(float width, float height, float* outWidth, float* outHeight);

int GmLevelProgressProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
