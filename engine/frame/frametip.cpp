// Tool tips.
//
// A frame's tip record describes the frame to create when the mouse rests
// on it (styles, procedure, create parameter, optionally a copy of the
// create bytes kept at the end of the record) and where to put it against
// the owner (anchor flags of both and an offset).  The mouse part names the
// owner on every mouse update; a change of owner destroys the tip frame and
// creates the new owner's.  The tip frame is a popup under the root with
// child id -1 that takes no mouse input, so a mouse over its bare area hits
// what lies below it; a mouse on one of its children keeps it.
#include "engine/frame/frametip.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framerect.h"

struct FrameTip {
    unsigned styles;
    FRAMEPROC proc;
    const void* createParam;
    unsigned createBytes;           // also the capacity of the copy area
    unsigned ownerFlags;
    unsigned tipFlags;
    float offsetX, offsetY;
    // the copied create bytes follow
};

namespace {

Frame* s_active;        // the owner, or null

uint8_t* CopyArea(FrameTip* tip) {
    return reinterpret_cast<uint8_t*>(tip + 1);
}

Frame* TipFrame() {
    Frame* root = FrameRelationRoot();
    return root ? FrameRelationFindChild(root, FRAME_TIP_CHILD_ID) : nullptr;
}

void DestroyTipFrame() {
    if (Frame* tip = TipFrame())
        FrameDestroy(tip->Id());
}

// Creates the tip frame of the current owner.
void CreateTipFrame() {
    Frame* owner = s_active;
    FrameTip* tip = owner ? owner->m_tip : nullptr;
    if (!tip || !tip->proc)
        return;
    unsigned ownerId = owner->Id();
    unsigned tipId = FrameCreate(0, tip->styles | FRAME_STYLE_POPUP, FRAME_TIP_CHILD_ID, tip->proc,
                                 const_cast<void*>(tip->createParam), nullptr);
    if (!FrameIsValid(tipId)) {
        AssertFail("frame", __FILE__, __LINE__);
        return;
    }
    FrameSetMouseFlags(tipId, 0, ~0u);
    // The tip's procedures may have changed the owner or destroyed either.
    if (FrameFind(ownerId) != owner || s_active != owner || !FrameIsValid(tipId))
        return;
    FrameSizeF limits = {0.0f, 0.0f};
    FrameSizeF dims = FrameCalcDims(tipId, &limits);
    if (FrameFind(ownerId) != owner || !FrameIsValid(tipId))
        return;
    tip = owner->m_tip;
    const FrameRectF& r = owner->m_rect.m_frameRect;
    float ax = (tip->ownerFlags & FRAME_TIP_LEFT) ? r.x0 : (tip->ownerFlags & FRAME_TIP_RIGHT) ? r.x1 : (r.x0 + r.x1) / 2;
    float ay = (tip->ownerFlags & FRAME_TIP_BOTTOM) ? r.y0 : (tip->ownerFlags & FRAME_TIP_TOP) ? r.y1 : (r.y0 + r.y1) / 2;
    float x = (tip->tipFlags & FRAME_TIP_LEFT) ? ax : (tip->tipFlags & FRAME_TIP_RIGHT) ? ax - dims.w : ax - dims.w / 2;
    float y = (tip->tipFlags & FRAME_TIP_BOTTOM) ? ay : (tip->tipFlags & FRAME_TIP_TOP) ? ay - dims.h : ay - dims.h / 2;
    FramePointF position = {x + tip->offsetX, y + tip->offsetY};
    FrameSetPosition(tipId, &position);
}

void Recreate(Frame* frame) {
    if (frame != s_active)
        return;
    DestroyTipFrame();
    if (s_active == frame)
        CreateTipFrame();
}

// A record with room for count create bytes; the placement of the old one
// (or the defaults) carries over.
FrameTip* NewRecord(Frame* frame, unsigned count) {
    void* mem = ALLOC(sizeof(FrameTip) + count, 0);
    if (!mem)
        return nullptr;
    FrameTip* tip = static_cast<FrameTip*>(mem);
    memset(tip, 0, sizeof(FrameTip));
    tip->ownerFlags = FRAME_TIP_OWNER_DEFAULT;
    tip->tipFlags = FRAME_TIP_ANCHOR_DEFAULT;
    if (FrameTip* old = frame->m_tip) {
        tip->ownerFlags = old->ownerFlags;
        tip->tipFlags = old->tipFlags;
        tip->offsetX = old->offsetX;
        tip->offsetY = old->offsetY;
        FREE(old);
    }
    frame->m_tip = tip;
    return tip;
}

}  // namespace

void FrameSetTip(unsigned frameId, unsigned styles, FRAMEPROC frameProc, const void* createParam,
                 unsigned createBytes) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    if (!frameProc) {
        AssertFail("frameProc", __FILE__, __LINE__);
        return;
    }
    if (createBytes && !createParam) {
        AssertFail("!createBytes || createParam", __FILE__, __LINE__);
        return;
    }
    FrameTip* tip = frame->m_tip;
    // The copy area's capacity is the byte count the record was made for.
    static_assert(sizeof(FrameTip) % sizeof(void*) == 0, "copy area aligned");
    if (!tip || tip->createBytes < createBytes) {
        tip = NewRecord(frame, createBytes);
        if (!tip)
            return;
    }
    tip->styles = styles;
    tip->proc = frameProc;
    tip->createBytes = createBytes;
    if (createBytes) {
        memcpy(CopyArea(tip), createParam, createBytes);
        tip->createParam = CopyArea(tip);
    } else {
        tip->createParam = createParam;
    }
    Recreate(frame);
}

void FrameSetTipPlacement(unsigned frameId, unsigned ownerFlags, unsigned tipFlags, float offsetX, float offsetY) {
    Frame* frame = FrameLookup(frameId);
    if (!frame)
        return;
    FrameTip* tip = frame->m_tip;
    if (!tip) {
        tip = NewRecord(frame, 0);
        if (!tip)
            return;
    }
    tip->ownerFlags = ownerFlags;
    tip->tipFlags = tipFlags;
    tip->offsetX = offsetX;
    tip->offsetY = offsetY;
    Recreate(frame);
}

void FrameClearTip(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    if (!frame || !frame->m_tip)
        return;
    FrameTip* tip = frame->m_tip;
    tip->styles = 0;
    tip->proc = nullptr;
    tip->createParam = nullptr;
    tip->createBytes = 0;
    if (frame == s_active)
        DestroyTipFrame();
}

bool FrameHasTip(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    return frame && frame->m_tip && frame->m_tip->proc;
}

void FrameTipSetOwner(Frame* owner) {
    if (owner == s_active)
        return;
    if (Frame* tipFrame = TipFrame()) {
        for (Frame* f = owner; f; f = f->Parent()) {
            if (f == tipFrame)
                return;
        }
    }
    unsigned ownerId = owner ? owner->Id() : 0;
    DestroyTipFrame();
    s_active = owner && FrameFind(ownerId) == owner ? owner : nullptr;
    if (!s_active)
        return;
    CreateTipFrame();
}

bool FrameTipIsTipFrame(const Frame* frame) {
    return frame && frame == TipFrame();
}

void FrameTipDestruct(Frame* frame) {
    if (frame == s_active) {
        s_active = nullptr;
        DestroyTipFrame();
    }
    if (frame->m_tip) {
        FREE(frame->m_tip);
        frame->m_tip = nullptr;
    }
}
