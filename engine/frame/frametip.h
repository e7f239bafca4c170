// Tool tips of frames: the description of a frame to create when the mouse
// rests on its owner, and where to put it.  At most one tip frame exists,
// the root's child -1.
#pragma once
#include <stdint.h>
#include "engine/frame/frame.h"

struct Frame;
struct FrameTip;

enum : unsigned {
    FRAME_TIP_CHILD_ID = 0xFFFFFFFFu,
    // Anchor flags: the owner's point and the tip frame's point placed on it.
    FRAME_TIP_BOTTOM = 0x1,
    FRAME_TIP_LEFT = 0x2,
    FRAME_TIP_RIGHT = 0x4,
    FRAME_TIP_TOP = 0x8,
    FRAME_TIP_OWNER_DEFAULT = FRAME_TIP_RIGHT | FRAME_TIP_TOP,
    FRAME_TIP_ANCHOR_DEFAULT = FRAME_TIP_BOTTOM | FRAME_TIP_LEFT,
};

// ---- frame API ----
// createBytes 0: the caller's createParam is kept and must stay valid;
// otherwise the bytes are copied.
void FrameSetTip(unsigned frameId, unsigned styles, FRAMEPROC frameProc, const void* createParam,
                 unsigned createBytes);
void FrameSetTipPlacement(unsigned frameId, unsigned ownerFlags, unsigned tipFlags, float offsetX, float offsetY);
void FrameClearTip(unsigned frameId);
bool FrameHasTip(unsigned frameId);

// ---- frame system ----
// The frame under the mouse (or null) on every mouse update.
void FrameTipSetOwner(Frame* owner);
// Whether the frame is the tip frame.
bool FrameTipIsTipFrame(const Frame* frame);
// Destruction: drops the tip frame of an owner that goes, frees the record.
void FrameTipDestruct(Frame* frame);
