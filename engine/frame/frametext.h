// Text part of a frame: text style and decoded texts.
#pragma once

struct Frame;

inline void FrameTextDestruct(Frame*) {}
inline void FrameTextStateChanged(Frame*, unsigned /*state*/, unsigned /*changed*/) {}
