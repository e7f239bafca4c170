// Non-client elements: the part's address keys the frame's entry in the
// non-client table.
#pragma once

struct Frame;

struct FrameNonClient {};

inline void FrameNonClientDestruct(Frame*) {}
