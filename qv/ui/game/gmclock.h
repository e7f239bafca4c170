// Clock display: darkens the part of a rectangle that belongs to the time
// still to run, as a pie swept clockwise from the top centre.  At elapsed 0
// the whole rectangle is dark; the dark part shrinks as the elapsed time
// grows until nothing is left.  The skill icons' recharge overlay draws it
// over an icon: create, give it an area (which yields the model), set the
// times, advance it every tick and stop when no time remains.
#pragma once
#include "engine/frame/framerect.h"

struct HGrDynaset__;
typedef HGrDynaset__* HGrDynaset;
struct HGrModel__;
typedef HGrModel__* HGrModel;

// A plain record owned by its caller.
struct GmClock {
    HGrDynaset dynaset;     // vertex format 0x109: position, diffuse, one set
    float elapsed;          // seconds
    FrameRectF rect;        // y growing upward
    float total;            // seconds
};

enum : unsigned {
    GM_CLOCK_FVF = 0x109,
    GM_CLOCK_COLOR = 0xA0000000u,
    GM_CLOCK_CORNERS = 5,
};

void GmClockCreate(GmClock* clock, float total);
void GmClockRelease(GmClock* clock);
// Stores the area, rebuilds the pie and returns a new model of it (identity
// world transform, model flags 6) that the caller closes.
HGrModel GmClockSetArea(GmClock* clock, const FrameRectF* rect);
void GmClockSetTime(GmClock* clock, float elapsed, float total);
// Adds dt to the elapsed time (at most the total); true while time remains.
bool GmClockAdvance(GmClock* clock, float dt);
// The point on a side of rect (0 left, 1 lower, 2 right, 3 upper) at t.
FramePointF GmClockEdgePoint(const FrameRectF* rect, unsigned side, float t);
// The number of clocks alive (they share one material).
unsigned GmClockGetCount();
