// Tool tips of frames.
#pragma once

struct Frame;
struct FrameTip;

inline void FrameTipDestruct(Frame*) {}
