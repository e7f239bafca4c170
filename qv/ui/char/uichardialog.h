// Layout helpers of the character dialogs (delete, rename, paid rename):
// a child's height at a width and its placement, both doing nothing for a
// missing child.
#pragma once
#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

// The height a child takes at a width; 0 for no frame or a hidden one.
inline float UiCharDialogChildHeight(unsigned frameId, float width) {
    if (!frameId || !FrameIsShown(frameId))
        return 0;
    FrameSizeF limits = {width, 0};
    return FrameCalcDims(frameId, &limits).h;
}

// Places a child at (x, y) with size (w, h); nothing for no frame.
inline void UiCharDialogPlace(unsigned frameId, float x, float y, float w, float h) {
    if (!frameId)
        return;
    FramePointF at = {x, y};
    FrameSizeF size = {w, h};
    FrameSetPlacement(frameId, &at, &size);
}
