// Hand layout of the login sequence's dialogs.
#pragma once
#include "engine/frame/framerect.h"

// Places a child (none: nothing) at (x, y) with size (w, h).
inline void ActPlace(unsigned frameId, float x, float y, float w, float h) {
    if (!frameId)
        return;
    FramePointF at = {x, y};
    FrameSizeF size = {w, h};
    FrameSetPlacement(frameId, &at, &size);
}

// The height a child asks for at this width (none: 0).
inline float ActNaturalHeight(unsigned frameId, float width) {
    if (!frameId)
        return 0;
    FrameSizeF limits = {width, 0};
    return FrameCalcDims(frameId, &limits).h;
}
