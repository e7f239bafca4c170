// A small interface drawn on the real device by the frame-drawing tests and
// by the capture run of a playback: nested frames in the element colours,
// a clipped child, a half-opaque child, a modal popup over its darkener and
// an overlay, at 640 x 480 pixels (792 x 594 frame units).  The same
// description gives the software reference of the picture.
#pragma once
#include <stdint.h>
#include <vector>

#include "tests/engine/gr/dx9/dx9ref.h"

enum : unsigned { FRAME_DRAW_WIDTH = 640, FRAME_DRAW_HEIGHT = 480 };
const uint32_t FRAME_DRAW_CLEAR = 0xFF183048;
// Frame units per pixel at 640 x 480.
const float FRAME_DRAW_UNIT = 792.0f / 640.0f;

// Pixels, top-left origin.
struct FrameDrawRect {
    int x0, y0, x1, y1;
};

struct FrameDrawPanel {
    int parent;                 // index of the parent panel, -1: the root
    unsigned styles;
    FrameDrawRect rect;
    int layer;                  // element layer drawn from message 8; -1: the element procedure's layer 0
    float opacity;
    bool blended;               // a white quad of its own, blended with the frame (takes the opacity)
    unsigned id;                // the frame, once built
};

struct FrameDrawScene {
    std::vector<FrameDrawPanel> panels;
};

// The panels of the scene, not yet built.
FrameDrawScene FrameDrawDescribe();
// Creates the frames under the root of the running frame system.
void FrameDrawBuildScene(FrameDrawScene* scene);
// The picture the scene must give once the darkener has faded in.
RefTarget FrameDrawReference(const FrameDrawScene& scene);
// 0x00RRGGBB of an element layer's colour.
uint32_t FrameDrawLayerRgb(unsigned layer);
