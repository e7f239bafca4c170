// Layout items of a frame.
#pragma once

struct Frame;

enum : unsigned { FRAME_LAYOUT_CHUNK = 64 };

inline void FrameLayoutDestruct(Frame*) {}
