// Render cache: the draw order and command lists of the interface.
#pragma once

struct Frame;

// A frame record is constructed or torn down: the cache counts its frames
// and drops its draw order.
void FrameCacheConstruct(Frame* frame);
void FrameCacheDestruct(Frame* frame);
// A frame's state word changed (changed = old ^ new).
void FrameCacheStateChanged(Frame* frame, unsigned state, unsigned changed);
// The draw order must be rebuilt before the next drawing.
void FrameCacheDropOrder();
// Whether the draw order is current, and the number of frame records.
bool FrameCacheIsOrderValid();
unsigned FrameCacheFrameCount();
// The frames in draw order, bottom first (rebuilt first when invalid).
Frame** FrameCacheGetOrder(unsigned* count);
