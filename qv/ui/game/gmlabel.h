// Floating labels: a large title with a smaller line above it that fades in,
// stays and fades out, one at a time, over the game view.
#pragma once
#include <stdint.h>

struct GmLabelParams {
    const wchar_t* text;        // coded main text
    const wchar_t* upperText;   // coded line above it, or null
    uint32_t useUpperStyle;     // the upper line in its own text style
    float showSeconds;          // 4 when not above 0
    uint32_t color;             // ARGB of both texts
};

// Fades out every shown label and creates a label as child childId of the
// parent; returns its frame id, 0 when none was made.
unsigned GmLabelCreate(unsigned parentId, unsigned childId, const GmLabelParams* params);
// Shows the label of the current mission's state over the game view.
void GmLabelShowMissionState(unsigned frame);
// Removes every floating label (a cinematic starts).
void GmLabelClearAll();
