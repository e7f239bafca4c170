// Rectangle part: placement, the screen rectangles of every frame, the
// frame coordinate system and the layout pass (see framerect.h).
#include "engine/frame/framerect.h"
#include "engine/frame/frameint.h"

// Frames whose rectangle is due, first in, first out.
static TList<Frame> s_dirtyRects(LINK_OFFSET(Frame, m_rect.m_dirtyLink));

void FrameRectQueue(Frame* frame, bool dirty) {
    if (dirty)
        frame->state.Init(frame->state.Get() | FRAME_STATE_RECT_CHANGED);
    s_dirtyRects.LinkTail(frame);
}

void FrameRectConstruct(Frame* frame) {
    FrameRectPart* part = &frame->m_rect;
    part->m_placeFlags = FRAME_PLACE_NONE;
    for (float& p : part->m_place)
        p = 0.0f;
    part->m_clientRect = FrameRectF{0, 0, 0, 0};
    part->m_clipRect = FrameRectF{0, 0, 0, 0};
    part->m_frameRect = FrameRectF{0, 0, 0, 0};
    part->m_maxSize[0] = part->m_maxSize[1] = 0;
    part->m_minSize[0] = part->m_minSize[1] = 0;
    part->m_childOffset[0] = part->m_childOffset[1] = 0;
    FrameRectQueue(frame, false);
}

void FrameRectDestruct(Frame* frame) {
    frame->m_rect.m_dirtyLink.Unlink();
}

// ---- interim: placement and the layout pass are not built yet ----
#include "base/rtl/log.h"

void FrameSetPlacementEx(unsigned, const FramePointF*, const FrameSizeF*, unsigned) {
    LogMsgOnceA(2, __FILE__, __LINE__, "FrameSetPlacementEx: placement not built");
}
void FrameSetPosition(unsigned, const FramePointF*) {
    LogMsgOnceA(2, __FILE__, __LINE__, "FrameSetPosition: placement not built");
}
void FrameSetSize(unsigned, const FrameSizeF*) {
    LogMsgOnceA(2, __FILE__, __LINE__, "FrameSetSize: placement not built");
}
void FrameRelayout(unsigned) {
    LogMsgOnceA(2, __FILE__, __LINE__, "FrameRelayout: parent rule not built");
}
void FrameRectComputeRootSize(unsigned, unsigned) {
    LogMsgOnceA(2, __FILE__, __LINE__, "FrameRectComputeRootSize: root size not built");
}
void FrameRectRelayoutAll() {
    LogMsgOnceA(2, __FILE__, __LINE__, "FrameRectRelayoutAll: not built");
}
void FrameRectLayoutPass() {
    LogMsgOnceA(2, __FILE__, __LINE__, "FrameRectLayoutPass: layout pass not built");
}
void FrameRectGetBufferSize(unsigned* width, unsigned* height) {
    LogMsgOnceA(2, __FILE__, __LINE__, "FrameRectGetBufferSize: root size not built");
    *width = 0;
    *height = 0;
}
