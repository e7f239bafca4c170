// Tool tips of frames.
#pragma once
#include "base/rtl/log.h"

struct Frame;
struct FrameTip;

inline void FrameTipDestruct(Frame*) {}

// Tool tips are not built yet: the owner the mouse part names is dropped.
inline void FrameTipSetOwner(FrameTip* owner) {
    if (owner)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "frame tool tips: not built");
}
