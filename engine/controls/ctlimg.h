// Image control: part of a texture shown stretched over the frame, fitted
// inside it or covering it, with mappings between points of the image and
// points of the frame.  The control never takes the mouse itself; it tells
// its parent when the mouse enters or leaves, presses, or ends a drag.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

struct HGrTexture__;
typedef HGrTexture__* HGrTexture;
struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;

// Frame styles of the image control; none of them: stretched.
enum : unsigned {
    CTL_IMG_STYLE_FILL = 0x2000,        // covers the frame, cropped evenly
    CTL_IMG_STYLE_FILL_ORIGIN = 0x4000, // covers the frame, the texture origin kept
    CTL_IMG_STYLE_FIT = 0x8000,         // fits inside, centred
};

// Messages of the image control.
enum : unsigned {
    CTL_IMG_MSG_IMAGE_TO_FRAME = 70,    // param1 &FramePointF {u, v}, param2 &FramePointF {x, y}
    CTL_IMG_MSG_FRAME_TO_IMAGE = 71,    // param1 &FramePointF {x, y}, param2 &FramePointF {u, v}
    CTL_IMG_MSG_SET_IMAGE = 72,         // param1 &CtlImgImage
    CTL_IMG_MSG_SET_TRANSFORMS = 73,    // param1 &CtlImgTransforms
};

// Notifications of the image and image-list controls (value 1: the mouse
// record of the frame message, value 2: 0).
enum : unsigned {
    CTL_IMG_NOTIFY_MOUSE_OVER = 6,      // frame message 35
    CTL_IMG_NOTIFY_BUTTON_DOWN = 7,     // frame message 34
    CTL_IMG_NOTIFY_DRAG_END = 8,        // frame message 36
};

// Message 72 and the create parameter.
struct CtlImgImage {
    HGrTexture texture;         // the control takes its own reference; null allowed
    FramePointF texSize;        // texture-coordinate size {u, v}
    FramePointF texOrigin;      // texture-coordinate origin {u, v}
    FrameSizeF imageSize;       // the image's size {w, h}
    // A material drawn instead of one made from the texture (the control
    // takes its own reference; null: none).
    HGrMaterial material = nullptr;
};

// A texture transform for one transform slot of the drawn model.
struct CtlImgTransform {
    uint32_t slot;
    float rows[3][4];
};
static_assert(sizeof(CtlImgTransform) == 52, "texture-transform record");

// Message 73: the records are copied.
struct CtlImgTransforms {
    unsigned count;
    const CtlImgTransform* records;
};

int CtlImgProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
void CtlImgSetImage(unsigned frameId, HGrTexture texture, const FrameSizeF* imageSize, const FramePointF* texSize,
                    const FramePointF* texOrigin);
