// Progress bar: a value against a maximum, optionally labelled with a
// percentage or with "current / maximum", that can run its value towards
// an end at a fixed rate.  The control keeps the values and draws a plain
// bar; game classes that name CtlProgressProc as their base replace the
// drawing by answering message 78.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;

// Frame styles of the progress bar.
enum : unsigned {
    CTL_PROGRESS_STYLE_PERCENT = 0x2000,    // label "%u%%"
    CTL_PROGRESS_STYLE_FRACTION = 0x4000,   // label "%u / %u"
    CTL_PROGRESS_AUTO_TEXT_STYLE_MASK = 0x6000,
};

// Control messages of the progress bar.
enum : unsigned {
    CTL_PROGRESS_MSG_GET_CURR = 70,     // param2 = unsigned* (CtlGetValueOrZero70)
    CTL_PROGRESS_MSG_GET_MAX = 71,      // param2 = unsigned* (CtlGetValue71)
    CTL_PROGRESS_MSG_SET_CURR = 72,     // param1 = value (CtlProgressSetCurr)
    CTL_PROGRESS_MSG_SET_RATE = 73,     // param1 = const float* increments per second (CtlSendArgs73)
    CTL_PROGRESS_MSG_SET_MAX = 74,      // param1 = value (CtlSetValue74)
    CTL_PROGRESS_MSG_SET_PERCENT = 75,  // param1 = percent (CtlSetValue75)
    CTL_PROGRESS_MSG_SET_LABEL = 76,    // param1 = coded text or null (CtlSetValue76)
    CTL_PROGRESS_MSG_DRAW_LABEL = 77,   // param1 = const FrameTextRecord* (sent to itself)
    CTL_PROGRESS_MSG_DRAW = 78,         // param1 = const CtlProgressDraw* (sent to itself)
    CTL_PROGRESS_MSG_REDRAW = 79,       // param1 = CTL_PROGRESS_CHANGED_* bits
};

// Change bits of message 79.
enum : unsigned {
    CTL_PROGRESS_CHANGED_CURR = 0x1,
    CTL_PROGRESS_CHANGED_MAX = 0x2,
    CTL_PROGRESS_CHANGED_TEXT = 0x4,
};

// Notification: an animation stopped at 0 or at the maximum.
enum : unsigned { CTL_PROGRESS_NOTIFY_STOPPED = 6 };

// Content layers of the plain bar.
enum : unsigned { CTL_PROGRESS_LAYER_BAR = 4, CTL_PROGRESS_LAYER_LABEL = 6 };

// Message 78: what to draw.
struct CtlProgressDraw {
    unsigned layerMask;         // content layers being rebuilt
    FrameRectF rect;            // the bar, in frame units relative to the frame
    FrameRectF frameRect;       // the whole frame
    unsigned curr;
    unsigned max;
    const wchar_t* text;        // the display label, or null
};

int CtlProgressProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

void CtlProgressSetCurr(unsigned frameId, unsigned curr);
// Message 73 with a pointer to the rate (0 stops nothing: the animation
// ends only at 0 or max).
void CtlProgressSetRate(unsigned frameId, float incrementsPerSecond);

// True when the rectangle is taller than wide.
bool CtlProgressRectIsVertical(const FrameRectF& rect);
// A quarter turn of a vertical bar's rectangle: {x0, y0, x1, y1} becomes
// {y0, -x1, y1, -x0}, so a vertical bar is drawn as a horizontal one.
void CtlProgressRectFlip(FrameRectF* rect);
// Turns models drawn for a flipped rectangle back (the inverse quarter
// turn), so the bar grows from the bottom.
void CtlProgressRotateModels(unsigned count, const HGrModel* models);
