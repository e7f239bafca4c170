// Floating labels: a large title with a smaller line above it that fades
// in, stays and fades out over the game view: the name and state of the
// map the player arrives on, and other announcements.  At most one label
// is alive at a time: making a new one fades out the others.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct GmLabelParams {
    const wchar_t* text;        // coded main text
    const wchar_t* upperText;   // coded line above it, or null
    uint32_t useUpperStyle;     // the upper line in its own text style
    float showSeconds;          // 4 when not above 0
    uint32_t color;             // ARGB of both texts
};

enum : unsigned {
    GM_LABEL_CHILD_MAIN = 0,
    GM_LABEL_CHILD_UPPER = 1,
    GM_LABEL_TIMER_MAIN = 0,    // the main text fades in
    GM_LABEL_TIMER_UPPER = 1,   // the upper text fades in
    GM_LABEL_TIMER_OUT = 2,     // the label fades out
    GM_LABEL_MISSION_NEVER = 646,
};

// The label frame's create record.
struct GmLabelCreateRecord {
    const wchar_t* text;
    const wchar_t* upperText;
    unsigned upperStyle;
    uint32_t color;
    float delaySeconds;
    float showSeconds;
    float fadeSeconds;
};

int GmLabelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Fades out every shown label and creates a label as child childId of the
// parent; returns its frame id, 0 when none was made.
unsigned GmLabelCreate(unsigned parentId, unsigned childId, const GmLabelParams* params);
// Shows the label of the current mission's state over the game view.
void GmLabelShowMissionState(unsigned frame);
// Fades out every shown label at once (a cinematic starts, a new label).
void GmLabelClearAll();
// Label frames alive and not cleared, for the tests.
unsigned GmLabelShownCount();
// The upper text of a mission display state, 0 when none.
unsigned GmLabelStateText(unsigned state);
