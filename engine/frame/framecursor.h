// Frame cursors.
#pragma once

struct Frame;
struct FrameCursor;

inline void FrameCursorDestruct(Frame*) {}
