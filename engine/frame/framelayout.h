// Layout items of a frame.
#pragma once
#include "engine/frame/framerect.h"

struct Frame;

enum : unsigned { FRAME_LAYOUT_CHUNK = 64 };

inline void FrameLayoutDestruct(Frame*) {}

// Places the frame's layout items in its client area of the given size.
// Layout items are not built yet: a frame without items needs nothing.
inline void FrameLayoutRunItems(Frame*, FrameSizeF) {}
// The size the frame's layout items need within the available size.
inline FrameSizeF FrameLayoutMeasureItems(Frame*, FrameSizeF) { return FrameSizeF{0, 0}; }
