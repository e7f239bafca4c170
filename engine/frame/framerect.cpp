// Rectangle part: placement, the screen rectangles of every frame, the
// frame coordinate system and the layout pass (see framerect.h).
//
// A placement call stores the wish and queues the frame on s_dirtyRects;
// nothing is computed there.  The layout pass (once per displayed frame)
// takes the queue in order: a frame whose parent has not been laid out yet
// waits for the parent's pass, which queues the children whose client or
// clip area changed.  So a parent is always placed before its children and
// every frame is placed at most once per change of its surroundings.
#include "engine/frame/framerect.h"
#include <math.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framereg.h"
#include "engine/gr/grtrans.h"

// Frames whose rectangle is due, first in, first out.
static TList<Frame> s_dirtyRects(LINK_OFFSET(Frame, m_rect.m_dirtyLink));
// Size of the root frame in frame units, not pixels. These defaults hold until
// FrameRectComputeRootSize runs, and FrameRectReset brings them back.
static float s_rootW = 1024.0f;
static float s_rootH = 768.0f;
// Size of one pixel step in frame units; the snap functions divide by it to count in pixels and
// multiply to come back.
static float s_grid = 1.0f;
static unsigned s_bufferW;
static unsigned s_bufferH;

// Stands in for a missing limit in CalcDims, so the inset arithmetic there needs no special case.
static const float UNLIMITED = 100000.0f;

static inline float RectMin(float a, float b) { return a < b ? a : b; }
static inline float RectMax(float a, float b) { return a > b ? a : b; }
static inline float Width(const FrameRectF& r) { return r.x1 - r.x0; }
static inline float Height(const FrameRectF& r) { return r.y1 - r.y0; }

// The whole root area in frame units. It serves as the root's rectangle and as the clip of frames
// that are not bound to their parent.
static FrameRectF Screen() { return FrameRectF{0.0f, 0.0f, s_rootW, s_rootH}; }

// Whether the frame went away during a message.
static bool Gone(unsigned frameId, const Frame* frame) { return FrameFind(frameId) != frame; }

// Public entry: asserts "frameId" for 0 (the root where zeroIsRoot).
static Frame* Lookup(unsigned frameId, bool zeroIsRoot = false) {
    if (!frameId) {
        if (zeroIsRoot)
            return FrameGetRoot();
        AssertFail("frameId", __FILE__, __LINE__);
        return nullptr;
    }
    return FrameGetRecord(frameId);
}

// Reads the client rectangle that the last layout pass stored, so the result is 0 by 0 while the
// parent has not been placed. A frame without a parent is measured against the root size.
static FrameSizeF ParentClientSize(const Frame* frame) {
    const Frame* parent = frame->Parent();
    if (!parent)
        return FrameSizeF{s_rootW, s_rootH};
    const FrameRectF& c = parent->m_rect.m_clientRect;
    return FrameSizeF{Width(c), Height(c)};
}

// Edges that differ by less than 0.1 units count as equal, so rounding noise in the float
// arithmetic does not set off invalidations and messages in Apply.
bool FrameRectEqual(const FrameRectF& a, const FrameRectF& b) {
    return fabsf(a.x0 - b.x0) < 0.1f && fabsf(a.y0 - b.y0) < 0.1f && fabsf(a.x1 - b.x1) < 0.1f &&
           fabsf(a.y1 - b.y1) < 0.1f;
}

// ---- coordinate system ----

void FrameRectComputeRootSize(unsigned width, unsigned height) {
    float s = FrameGetFontScale();
    float w = (float)width, h = (float)height;
    // A buffer under 792 by 536 is enlarged evenly until both minimums are met. For 640 by 480, k
    // is the smaller of 0.896 and 0.808, which gives 792 by 594.
    if (width < 792 || height < 536) {
        float k = RectMin(h / 536.0f, w / 792.0f);
        // A zero width or height makes k zero, and dividing by it must not happen.
        if (k > 0.0f) {
            w /= k;
            h /= k;
        }
    } else {
        // The squared diagonal is computed in 64 bits because the square of 65536 no longer fits
        // in 32.
        uint64_t d = (uint64_t)width * width + (uint64_t)height * height;
        if (d < 913936) {
            float f = sqrtf(913936.0f / (float)d);
            w *= f;
            h *= f;
        }
        // Buffers with a shorter diagonal than 1024 by 768 get a smaller scale and so more frame
        // units. At font scale 1, 800 by 600 gives a root of about 889 by 667, while 1024 by 768
        // is exactly on the limit and stays as it is.
        if (d < 1638400)
            s *= 0.9f;
    }
    s_grid = 1.0f / s;
    s_rootW = w / s;
    s_rootH = h / s;
    // The broadcast goes out after the root size and grid are set, so a receiver that asks for
    // them gets the new values. A new font scale with the same buffer size changes both without a
    // broadcast.
    if (width != s_bufferW || height != s_bufferH) {
        s_bufferW = width;
        s_bufferH = height;
        FrameBroadcastInternal(FRAME_MSG_BUFFER_SIZE, 0, 0);
    }
}

void FrameRectGetBufferSize(unsigned* width, unsigned* height) {
    if (width)
        *width = s_bufferW;
    if (height)
        *height = s_bufferH;
}

FrameSizeF FrameGetRootSize() { return FrameSizeF{s_rootW, s_rootH}; }
float FrameGetPixelSize() { return s_grid; }

// Rounds up to the next pixel. The 0.01 keeps a value that already lies on a pixel from jumping to
// the next one through float error. With a grid of 0.8, 10 is 12.5 pixels and becomes 13 pixels,
// or 10.4, while 8.0 stays 8.0.
float FrameSnapToPixel(float value) { return ceilf(value / s_grid - 0.01f) * s_grid; }

// Rounds to the nearest pixel, unlike FrameSnapToPixel, which rounds up.
FramePointF FrameSnapPointToPixel(FramePointF point) {
    return FramePointF{floorf(point.x / s_grid + 0.5f) * s_grid, floorf(point.y / s_grid + 0.5f) * s_grid};
}

// All four edges round up, so the low edges move inward and the high ones outward: with a grid of
// 1, 10.3 to 20.3 becomes 11 to 21. FrameRectSnapOutward gives 10 to 21 for the same input.
void FrameSnapRectToPixel(FrameRectF* rect) {
    if (!rect) {
        AssertFail("rect", __FILE__, __LINE__);
        return;
    }
    rect->x0 = FrameSnapToPixel(rect->x0);
    rect->y0 = FrameSnapToPixel(rect->y0);
    rect->x1 = FrameSnapToPixel(rect->x1);
    rect->y1 = FrameSnapToPixel(rect->y1);
}

FrameRectF FrameRectSnapOutward(const FrameRectF& r) {
    return FrameRectF{floorf(r.x0 / s_grid + 0.01f) * s_grid, floorf(r.y0 / s_grid + 0.01f) * s_grid,
                      ceilf(r.x1 / s_grid - 0.01f) * s_grid, ceilf(r.y1 / s_grid - 0.01f) * s_grid};
}

// ---- queue ----

void FrameRectQueue(Frame* frame, bool dirty) {
    // With dirty set, Apply sends FRAME_MSG_CLIENT_CHANGED even if the client size turns out the
    // same. Without it the message depends on a real change of size.
    if (dirty)
        FrameStateChange(frame, FRAME_STATE_RECT_CHANGED, 0, 0);
    s_dirtyRects.LinkTail(frame);
}

static void QueueChildren(Frame* frame) {
    // Markers share the child list with real children, and m_frame is followed only for entries
    // that are not markers.
    for (CFrameRelation* rel = frame->m_relation.m_childList.Head(); rel;
         rel = frame->m_relation.m_childList.Next(rel))
        if (!rel->IsMarker())
            FrameRectQueue(rel->m_frame, false);
}

void FrameRectConstruct(Frame* frame) {
    FrameRectPart* part = &frame->m_rect;
    // With this flag Wanted ignores the stored position and leaves the frame at its parent's
    // origin or asks the form for a position.
    part->m_placeFlags = FRAME_PLACE_NONE;
    for (float& p : part->m_place)
        p = 0.0f;
    part->m_clientRect = FrameRectF{0, 0, 0, 0};
    part->m_clipRect = FrameRectF{0, 0, 0, 0};
    part->m_frameRect = FrameRectF{0, 0, 0, 0};
    // Zero in the size pairs means not set; MinSize and DefSize then take the form's value for
    // that axis.
    part->m_maxSize[0] = part->m_maxSize[1] = 0;
    part->m_minSize[0] = part->m_minSize[1] = 0;
    part->m_defSize[0] = part->m_defSize[1] = 0;
    part->m_extentA[0] = part->m_extentA[1] = 0;
    part->m_childOffset[0] = part->m_childOffset[1] = 0;
    FrameRectQueue(frame, false);
}

void FrameRectDestruct(Frame* frame, Frame* parent) {
    // The link has to leave the queue before the frame goes away, or the layout pass would pop a
    // dead frame.
    frame->m_rect.m_dirtyLink.Unlink();
    // A parent that is itself being destroyed needs no new layout.
    if (!parent || parent->state.Test(FRAME_STATE_DESTROYING))
        return;
    if (frame->m_styles & FRAME_STYLE_LAYOUT_PARENT)
        FrameRelayout(parent->Id());
    if (frame->m_styles & FRAME_STYLE_QUEUE_PARENT)
        FrameRectQueue(parent, true);
}

void FrameRectApplyParentRule(Frame* frame) {
    Frame* parent = frame->Parent();
    if (!parent)
        return;
    // FrameRelayout applies this rule to the parent in turn, so the request climbs the tree for as
    // long as each ancestor carries FRAME_STYLE_LAYOUT_PARENT.
    if (frame->m_styles & FRAME_STYLE_LAYOUT_PARENT)
        FrameRelayout(parent->Id());
    if ((frame->m_styles & FRAME_STYLE_QUEUE_PARENT) && !Gone(parent->Id(), parent))
        FrameRectQueue(parent, true);
}

static void RelayoutTree(Frame* frame) {
    // Clearing the laid-out state and the stored rectangles makes Apply compare against nothing,
    // so invalidations and placement messages go out again. The frame is queued before its
    // children, which keeps parents first in the queue.
    FrameStateChange(frame, 0, FRAME_STATE_LAID_OUT, 0);
    frame->m_rect.m_clientRect = FrameRectF{0, 0, 0, 0};
    frame->m_rect.m_clipRect = FrameRectF{0, 0, 0, 0};
    frame->m_rect.m_frameRect = FrameRectF{0, 0, 0, 0};
    FrameRectQueue(frame, false);
    for (CFrameRelation* rel = frame->m_relation.m_childList.Head(); rel;
         rel = frame->m_relation.m_childList.Next(rel))
        if (!rel->IsMarker())
            RelayoutTree(rel->m_frame);
}

void FrameRectRelayoutAll() {
    if (Frame* root = FrameGetRoot())
        RelayoutTree(root);
}

void FrameRectReset() {
    s_dirtyRects.UnlinkAll();
    s_rootW = 1024.0f;
    s_rootH = 768.0f;
    s_grid = 1.0f;
    // With the buffer size at zero, the next FrameRectComputeRootSize with a non-zero size
    // broadcasts again.
    s_bufferW = s_bufferH = 0;
}

// ---- placement ----

// The placement read against the parent's client size, relative to the
// parent's client origin.
static FrameRectF ReadPlacement(const FrameRectPart& part, FrameSizeF parent) {
    // What the four numbers mean depends on the anchors. In a parent 400 wide, left {10, 110}
    // gives 10 to 110, right {110, 10} gives 290 to 390, both {10, 20} gives 10 to 380, and no
    // anchor {50, 50} gives 150 to 250 around the centre.
    const float* p = part.m_place;
    unsigned f = part.m_placeFlags;
    FrameRectF r;
    switch (f & (FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT)) {
        case FRAME_PLACE_LEFT: r.x0 = p[0]; r.x1 = p[2]; break;
        case FRAME_PLACE_RIGHT: r.x0 = parent.w - p[0]; r.x1 = parent.w - p[2]; break;
        // If the parent is too narrow for both margins, the width becomes zero instead of
        // negative.
        case FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT: r.x0 = p[0]; r.x1 = RectMax(p[0], parent.w - p[2]); break;
        default: r.x0 = parent.w / 2 - p[0]; r.x1 = parent.w / 2 + p[2]; break;
    }
    // The vertical axis grows upward: bottom is the low end and top the high end.
    switch (f & (FRAME_PLACE_BOTTOM | FRAME_PLACE_TOP)) {
        case FRAME_PLACE_BOTTOM: r.y0 = p[1]; r.y1 = p[3]; break;
        case FRAME_PLACE_TOP: r.y0 = parent.h - p[1]; r.y1 = parent.h - p[3]; break;
        case FRAME_PLACE_BOTTOM | FRAME_PLACE_TOP: r.y0 = p[1]; r.y1 = RectMax(p[1], parent.h - p[3]); break;
        default: r.y0 = parent.h / 2 - p[1]; r.y1 = parent.h / 2 + p[3]; break;
    }
    // An inverted pair collapses onto its high edge. Wanted reads the resulting zero extent as a
    // size still to be computed.
    r.x0 = RectMin(r.x0, r.x1);
    r.y0 = RectMin(r.y0, r.y1);
    return r;
}

// Stores one axis of a placement at position pos with extent len along a
// parent extent full; low/high are the axis's anchor flags.
static void PlaceAxis(float* p0, float* p2, unsigned flags, unsigned low, unsigned high, float pos, float len,
                      float full) {
    // The inverse of ReadPlacement. For pos 290, len 100 and full 400, the high anchor stores 110
    // and 10, which reads back as 290 to 390. Both functions must change together.
    if ((flags & low) && (flags & high)) {
        *p0 = pos;
        *p2 = full - pos - len;
    } else if (flags & low) {
        *p0 = pos;
        *p2 = pos + len;
    } else if (flags & high) {
        *p0 = full - pos;
        *p2 = full - pos - len;
    } else {
        *p0 = full / 2 - pos;
        *p2 = pos + len - full / 2;
    }
}

void FrameSetPlacementEx(unsigned frameId, const FramePointF* position, const FrameSizeF* size, unsigned flags) {
    Frame* frame = Lookup(frameId);
    if (!frame)
        return;
    if (!position || !size) {
        AssertFail(!position ? "position" : "size", __FILE__, __LINE__);
        return;
    }
    // The root takes the whole screen in Wanted, so a placement for it would have no effect.
    if (!frame->Parent())
        return;
    // The position is turned into anchor distances against the parent's client size at the time of
    // this call. When the parent changes later, the stored distances are kept, not the position
    // passed in.
    FrameSizeF parent = ParentClientSize(frame);
    FrameRectPart& part = frame->m_rect;
    part.m_placeFlags = flags;
    PlaceAxis(&part.m_place[0], &part.m_place[2], flags, FRAME_PLACE_LEFT, FRAME_PLACE_RIGHT, position->x, size->w,
              parent.w);
    PlaceAxis(&part.m_place[1], &part.m_place[3], flags, FRAME_PLACE_BOTTOM, FRAME_PLACE_TOP, position->y, size->h,
              parent.h);
    FrameRectQueue(frame, false);
}

void FrameSetPlacement(unsigned frameId, const FramePointF* position, const FrameSizeF* size) {
    FrameSetPlacementEx(frameId, position, size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

// Keeps the current extent but re-anchors the frame to the left and bottom, so a frame that
// stretched with its parent is frozen at the size it has now. A zero extent stays zero and is
// still computed by the layout pass.
void FrameSetPosition(unsigned frameId, const FramePointF* position) {
    Frame* frame = Lookup(frameId);
    if (!frame)
        return;
    if (!position) {
        AssertFail("position", __FILE__, __LINE__);
        return;
    }
    FrameRectPart& part = frame->m_rect;
    FrameRectF local = ReadPlacement(part, ParentClientSize(frame));
    float w = Width(local), h = Height(local);
    part.m_place[0] = position->x;
    part.m_place[1] = position->y;
    part.m_place[2] = position->x + w;
    part.m_place[3] = position->y + h;
    part.m_placeFlags = FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM;
    FrameRectQueue(frame, false);
}

// Stores flags and numbers as given, in the form ReadPlacement expects; FrameSetPlacementEx is the
// call that converts a position and size.
void FrameSetRect(unsigned frameId, const FramePlacement* placement) {
    Frame* frame = Lookup(frameId);
    if (!frame)
        return;
    if (!placement) {
        AssertFail("position", __FILE__, __LINE__);
        return;
    }
    frame->m_rect.m_placeFlags = placement->flags;
    for (unsigned i = 0; i < 4; ++i)
        frame->m_rect.m_place[i] = placement->p[i];
    FrameRectQueue(frame, false);
}

// Returns the stored wish, not the rectangle the layout pass made of it; FrameGetViewport reports
// that one.
void FrameGetPosition(unsigned frameId, FramePlacement* placement) {
    Frame* frame = Lookup(frameId);
    if (!frame)
        return;
    if (!placement) {
        AssertFail("position", __FILE__, __LINE__);
        return;
    }
    placement->flags = frame->m_rect.m_placeFlags;
    for (unsigned i = 0; i < 4; ++i)
        placement->p[i] = frame->m_rect.m_place[i];
}

// Changes the extent of one axis while keeping the anchored edge in place, or the midpoint if
// there is no anchor. An extent of zero leaves the size to the layout pass.
static void SetExtent(FrameRectPart& part, unsigned low, unsigned high, float* p0, float* p2, float extent) {
    if (extent < 0.0f)
        extent = 1.0f;
    unsigned f = part.m_placeFlags;
    // With both anchors the parent's size decides the extent, so the request is ignored.
    if ((f & low) && (f & high))
        return;
    if (f & low) {
        *p2 = *p0 + extent;
    } else if (f & high) {
        *p0 = *p2 + extent;
    } else {
        // The distance of the frame's midpoint from the parent's centre. For 30 and 50 it is 10,
        // and an extent of 100 then stores 40 and 60, which widens the frame from 80 to 100 around
        // the same midpoint.
        float offset = (*p2 - *p0) / 2;
        *p0 = extent / 2 - offset;
        *p2 = extent / 2 + offset;
    }
}

void FrameSetWidth(unsigned frameId, float width) {
    Frame* frame = Lookup(frameId);
    if (!frame)
        return;
    FrameRectPart& part = frame->m_rect;
    SetExtent(part, FRAME_PLACE_LEFT, FRAME_PLACE_RIGHT, &part.m_place[0], &part.m_place[2], width);
    FrameRectQueue(frame, false);
}

void FrameSetHeight(unsigned frameId, float height) {
    Frame* frame = Lookup(frameId);
    if (!frame)
        return;
    FrameRectPart& part = frame->m_rect;
    SetExtent(part, FRAME_PLACE_BOTTOM, FRAME_PLACE_TOP, &part.m_place[1], &part.m_place[3], height);
    FrameRectQueue(frame, false);
}

void FrameSetSize(unsigned frameId, const FrameSizeF* size) {
    Frame* frame = Lookup(frameId);
    if (!frame)
        return;
    if (!size) {
        AssertFail("size", __FILE__, __LINE__);
        return;
    }
    FrameRectPart& part = frame->m_rect;
    SetExtent(part, FRAME_PLACE_LEFT, FRAME_PLACE_RIGHT, &part.m_place[0], &part.m_place[2], size->w);
    SetExtent(part, FRAME_PLACE_BOTTOM, FRAME_PLACE_TOP, &part.m_place[1], &part.m_place[3], size->h);
    FrameRectQueue(frame, false);
}

// Tells StorePair which size pair of the frame to write.
enum FrameRectPair { RECT_PAIR_MIN, RECT_PAIR_MAX, RECT_PAIR_DEF, RECT_PAIR_EXTENT_A };

static void StorePair(unsigned frameId, const FrameSizeI* size, FrameRectPair which) {
    Frame* frame = Lookup(frameId);
    if (!frame)
        return;
    if (!size) {
        AssertFail("size", __FILE__, __LINE__);
        return;
    }
    FrameRectPart& part = frame->m_rect;
    int16_t* pair = which == RECT_PAIR_MIN   ? part.m_minSize
                    : which == RECT_PAIR_MAX ? part.m_maxSize
                    : which == RECT_PAIR_DEF ? part.m_defSize
                                             : part.m_extentA;
    // Only the low 16 bits are kept, so 70000 is stored as 4464.
    int16_t w = (int16_t)(uint16_t)(unsigned)size->w, h = (int16_t)(uint16_t)(unsigned)size->h;
    // Storing the same pair again must not cause another layout.
    if (pair[0] == w && pair[1] == h)
        return;
    pair[0] = w;
    pair[1] = h;
    FrameRectQueue(frame, false);
}

void FrameSetMinSize(unsigned frameId, const FrameSizeI* size) { StorePair(frameId, size, RECT_PAIR_MIN); }
void FrameSetMaxSize(unsigned frameId, const FrameSizeI* size) { StorePair(frameId, size, RECT_PAIR_MAX); }
void FrameSetDefSize(unsigned frameId, const FrameSizeI* size) { StorePair(frameId, size, RECT_PAIR_DEF); }
void FrameSetExtentA(unsigned frameId, const FrameSizeI* size) { StorePair(frameId, size, RECT_PAIR_EXTENT_A); }

// Each axis is decided alone: own {0, 40} with form {120, 30} gives 120 by 40. The stored pair is
// read as unsigned, so values from 32768 to 65535 come back as they were set.
static FrameSizeI DefSize(const Frame* frame) {
    const uint16_t* own = reinterpret_cast<const uint16_t*>(frame->m_rect.m_defSize);
    FormPair form = FormGetDefSize(frame);
    return FrameSizeI{own[0] ? own[0] : form.x, own[1] ? own[1] : form.y};
}

FrameSizeI FrameGetDefSize(unsigned frameId) {
    Frame* frame = Lookup(frameId);
    return frame ? DefSize(frame) : FrameSizeI{0, 0};
}

FrameSizeI FrameGetExtentA(unsigned frameId) {
    Frame* frame = Lookup(frameId);
    if (!frame)
        return FrameSizeI{0, 0};
    const uint16_t* pair = reinterpret_cast<const uint16_t*>(frame->m_rect.m_extentA);
    return FrameSizeI{pair[0], pair[1]};
}

static FrameSizeI MinSize(const Frame* frame) {
    const int16_t* own = frame->m_rect.m_minSize;
    // The form is asked only if at least one axis has no value of its own.
    if (own[0] && own[1])
        return FrameSizeI{own[0], own[1]};
    FormPair form = FormGetMinSize(frame);
    return FrameSizeI{own[0] ? own[0] : form.x, own[1] ? own[1] : form.y};
}

FrameSizeI FrameGetMinSize(unsigned frameId) {
    Frame* frame = Lookup(frameId);
    return frame ? MinSize(frame) : FrameSizeI{0, 0};
}

void FrameSetChildOffset(unsigned frameId, const FramePointF* offset) {
    Frame* frame = Lookup(frameId);
    if (!frame)
        return;
    if (!offset) {
        AssertFail("offset", __FILE__, __LINE__);
        return;
    }
    int16_t x = (int16_t)lrintf(offset->x), y = (int16_t)lrintf(offset->y);
    int16_t* stored = frame->m_rect.m_childOffset;
    bool clipping = frame->state.Test(FRAME_STATE_CLIP);
    // The first call goes on even for an offset of zero, because it also switches clipping on.
    if (clipping && stored[0] == x && stored[1] == y)
        return;
    stored[0] = x;
    stored[1] = y;
    if (!clipping) {
        // From now on Apply cuts this frame's clip rectangle to its client area, so shifted
        // children do not show outside it. The frame itself is queued for that, ahead of its
        // children.
        FrameStateChange(frame, FRAME_STATE_CLIP, 0, 0);
        FrameRectQueue(frame, false);
    }
    // Wanted adds the offset to each child's position, so a changed offset takes effect only when
    // the children are placed again.
    QueueChildren(frame);
}

// ---- queries ----

static FrameRectF Insets(Frame* frame) {
    // The frame answers by writing into this rectangle; without an answer the insets stay zero.
    // The handler may destroy the frame, so callers that go on using it check Gone afterwards.
    FrameRectF insets = {0, 0, 0, 0};
    FrameSendInternal(frame, FRAME_MSG_CLIENT_INSETS, 0, (uintptr_t)&insets);
    return insets;
}

// Finds the outer size a frame needs, asking for each axis in turn the frame itself, its default
// size and its layout items. With a width limit of 200, insets of 10 on each edge, a query answer
// of 0 by 30 and a default width of 150, the result is 170 by 50.
static FrameSizeF CalcDims(Frame* frame, FrameSizeF limits) {
    unsigned frameId = frame->Id();
    FrameSizeI minimum = MinSize(frame);
    // A limit of zero or less means no limit. Otherwise the limit is raised to the minimum size,
    // so the frame is never asked to fit into less than that.
    float lw = limits.w <= 0.0f ? UNLIMITED : RectMax(limits.w, (float)minimum.w);
    float lh = limits.h <= 0.0f ? UNLIMITED : RectMax(limits.h, (float)minimum.h);
    FrameRectF in = Insets(frame);
    if (Gone(frameId, frame))
        return FrameSizeF{0, 0};
    // The query and the layout items work on the client area, so the insets come off here and are
    // added back at the end.
    FrameSizeF avail = {RectMax(lw - in.x0 - in.x1, 0.0f), RectMax(lh - in.y0 - in.y1, 0.0f)};
    FrameSizeF result = {0, 0};
    FrameSizeQuery query = {avail.w, avail.h, &result};
    FrameSendInternal(frame, FRAME_MSG_SIZE_QUERY, (uintptr_t)&query, 0);
    if (Gone(frameId, frame))
        return FrameSizeF{0, 0};
    // Zero on an axis means that the frame gave no answer for it.
    if (result.w == 0.0f || result.h == 0.0f) {
        FrameSizeI def = DefSize(frame);
        if (result.w == 0.0f)
            result.w = RectMin(avail.w, (float)def.w);
        if (result.h == 0.0f)
            result.h = RectMin(avail.h, (float)def.h);
    }
    if (result.w == 0.0f || result.h == 0.0f) {
        FrameSizeF items = FrameLayoutMeasureItems(frame, avail);
        if (result.w == 0.0f)
            result.w = items.w;
        if (result.h == 0.0f)
            result.h = items.h;
    }
    return FrameSizeF{result.w + in.x0 + in.x1, result.h + in.y0 + in.y1};
}

FrameSizeF FrameCalcDims(unsigned frameId, const FrameSizeF* limits) {
    Frame* frame = Lookup(frameId);
    if (!frame)
        return FrameSizeF{0, 0};
    return CalcDims(frame, limits ? *limits : FrameSizeF{0, 0});
}

FrameSizeF FrameGetSize(unsigned frameId) { return FrameCalcDims(frameId, nullptr); }

// Returns the clip rectangle in screen coordinates, not the frame's full rectangle; the part
// hidden by a clipping ancestor is missing from it.
FrameRectF FrameGetRect(unsigned frameId) {
    Frame* frame = Lookup(frameId);
    return frame ? frame->m_rect.m_clipRect : FrameRectF{0, 0, 0, 0};
}

// Returns the four inset widths the frame reports, not a rectangle on the screen. The frame is
// asked on every call.
FrameRectF FrameGetClientRect(unsigned frameId) {
    Frame* frame = Lookup(frameId);
    return frame ? Insets(frame) : FrameRectF{0, 0, 0, 0};
}

// Accepts 0 for the root and skips null outputs. The position is relative to the parent's client
// origin and comes from the last layout pass, so a placement set since then does not show yet.
void FrameGetViewport(unsigned frameId, FramePointF* position, FrameSizeF* size, FrameSizeF* parentSize,
                      unsigned* flags) {
    Frame* frame = Lookup(frameId, true);
    if (!frame)
        return;
    const FrameRectF& r = frame->m_rect.m_frameRect;
    const Frame* parent = frame->Parent();
    if (position) {
        float ox = parent ? parent->m_rect.m_clientRect.x0 : 0.0f;
        float oy = parent ? parent->m_rect.m_clientRect.y0 : 0.0f;
        *position = FramePointF{r.x0 - ox, r.y0 - oy};
    }
    if (size)
        *size = FrameSizeF{Width(r), Height(r)};
    if (parentSize)
        *parentSize = ParentClientSize(frame);
    if (flags)
        *flags = frame->m_rect.m_placeFlags;
}

void FrameMapPoint(FramePointF* out, unsigned srcFrameId, const FramePointF* point, unsigned dstFrameId) {
    if (!out || !point) {
        AssertFail(!out ? "out" : "point", __FILE__, __LINE__);
        return;
    }
    *out = FramePointF{0, 0};
    // Zero and the root's own id name the same frame, so both are normalised before the
    // comparison.
    unsigned rootId = FrameGetRoot() ? FrameGetRoot()->Id() : 1;
    if ((srcFrameId ? srcFrameId : rootId) == (dstFrameId ? dstFrameId : rootId)) {
        AssertFail("srcFrameId != dstFrameId", __FILE__, __LINE__);
        return;
    }
    Frame* src = Lookup(srcFrameId, true);
    Frame* dst = Lookup(dstFrameId, true);
    if (!src || !dst)
        return;
    // Goes through screen coordinates: point (5, 5) in a client area at (100, 50) is (75, 35) in
    // one at (30, 20).
    out->x = point->x + src->m_rect.m_clientRect.x0 - dst->m_rect.m_clientRect.x0;
    out->y = point->y + src->m_rect.m_clientRect.y0 - dst->m_rect.m_clientRect.y0;
}

void FrameMapNormalizedPoint(FramePointF* out, unsigned frameId, const FramePointF* point) {
    if (!out || !point) {
        AssertFail(!out ? "out" : "point", __FILE__, __LINE__);
        return;
    }
    *out = FramePointF{0, 0};
    Frame* frame = Lookup(frameId);
    if (!frame)
        return;
    const FrameRectF& c = frame->m_rect.m_clientRect;
    // Maps -1 to 0 and 1 to the full client size. In a client area 300 wide, 0.5 becomes 225.
    // Input outside that range is not clamped.
    out->x = (point->x + 1.0f) / 2.0f * Width(c);
    out->y = (point->y + 1.0f) / 2.0f * Height(c);
}

void FrameRelayout(unsigned frameId) {
    Frame* frame = Lookup(frameId);
    if (!frame)
        return;
    // The parents are handled first. Each step may run handlers that destroy this frame, hence the
    // check after both calls.
    FrameRectApplyParentRule(frame);
    if (Gone(frameId, frame))
        return;
    FrameNotifyInternal(frame, FRAME_NOTIFY_LAYOUT, 0, 0);
    if (Gone(frameId, frame))
        return;
    FrameSizeF parent = ParentClientSize(frame);
    FrameRectF local = ReadPlacement(frame->m_rect, parent);
    FormPair form = FormGetSize(frame, FormPair{(int)lrintf(parent.w), (int)lrintf(parent.h)});
    // Queues the frame only if at least one axis has neither a placed extent nor a form size,
    // which means its size depends on its content. A frame of fixed size gets the notification but
    // is not placed again.
    if ((Width(local) == 0.0f && !form.x) || (Height(local) == 0.0f && !form.y))
        FrameRectQueue(frame, false);
}

void FrameInvalidateRect(unsigned frameId) {
    Frame* frame = Lookup(frameId);
    if (frame)
        FrameRectQueue(frame, true);
}

void FrameSetCamera(unsigned frameId, float fov, float farDistance, int fourThreeBasis) {
    Frame* frame = Lookup(frameId);
    if (!frame)
        return;
    // Written as a negated comparison so that NaN is rejected too.
    if (!(fov > 0.0f)) {
        AssertFail("fov > 0.0f", __FILE__, __LINE__);
        return;
    }
    if (!(farDistance > 0.0f)) {
        AssertFail("zFar > 0.0f", __FILE__, __LINE__);
        return;
    }
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    const FrameRectF& clip = frame->m_rect.m_clipRect;
    // An empty clip leaves the identity projection loaded and avoids a division by a zero height
    // below.
    if (Width(clip) <= 0.0f || Height(clip) <= 0.0f)
        return;
    if (fourThreeBasis)
        fov = GrTransformPerspectiveScale(fov, 1.3333334f, 0.0f, GR_PERSPECTIVE_HORIZONTAL);
    GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, fov, farDistance, Width(clip) / Height(clip),
                              GR_PERSPECTIVE_HORIZONTAL);
}

// ---- drawing transforms ----

void FrameRectLoadProjection(Frame* frame, bool parentClip, unsigned transform) {
    const Frame* source = parentClip ? frame->Parent() : frame;
    // The clip is widened to whole pixels, as Apply does for the bound it tests against, so that
    // partly covered pixels are not lost.
    FrameRectF clip = source ? FrameRectSnapOutward(source->m_rect.m_clipRect) : Screen();
    GrTransformLoadIdentity(transform);
    // An empty area has no orthographic projection; the identity stays loaded.
    if (Width(clip) <= 0.0f || Height(clip) <= 0.0f)
        return;
    GrRect rect = {clip.x0, clip.y0, clip.x1, clip.y1};
    GrTransformOrtho(transform, &rect, 2.0f);
}

void FrameRectLoadView(Frame* frame, unsigned transform) {
    const FrameRectF& c = frame->m_rect.m_clientRect;
    // Snapping the origin to the nearest pixel keeps content drawn in client coordinates aligned
    // to pixels even if the frame sits between two.
    FramePointF origin = FrameSnapPointToPixel(FramePointF{c.x0, c.y0});
    MathVec3 v = {origin.x, origin.y, 1.0f};
    GrTransformLoadIdentity(transform);
    GrTransformTranslate(transform, &v);
}

// ---- layout pass ----

// The rectangle the frame asks for, on the screen.
static FrameRectF Wanted(Frame* frame) {
    Frame* parent = frame->Parent();
    if (!parent)
        return Screen();
    // Such a frame takes the parent's client area as it is; placement, minimum size and child
    // offset play no part.
    if (frame->m_styles & FRAME_STYLE_FILL_PARENT)
        return parent->m_rect.m_clientRect;
    unsigned frameId = frame->Id();
    FrameSizeF pc = ParentClientSize(frame);
    FrameRectF local = ReadPlacement(frame->m_rect, pc);
    // Kept apart from h, which is filled in below, because the top anchor has to know whether the
    // height was placed or computed.
    float placedH = Height(local);
    float w = Width(local), h = placedH;
    // Zero means undecided. The form is asked first, then CalcDims, and each fills only the axes
    // that are still zero.
    if (w == 0.0f || h == 0.0f) {
        FormPair form = FormGetSize(frame, FormPair{(int)lrintf(pc.w), (int)lrintf(pc.h)});
        if (w == 0.0f && form.x)
            w = (float)form.x;
        if (h == 0.0f && form.y)
            h = (float)form.y;
    }
    if (w == 0.0f || h == 0.0f) {
        // An axis already known becomes the limit for the other, so a height is measured at the
        // width the frame will really get. An unknown axis is limited by the root size.
        FrameSizeF dims = CalcDims(frame, FrameSizeF{w != 0.0f ? w : s_rootW, h != 0.0f ? h : s_rootH});
        if (Gone(frameId, frame))
            return FrameRectF{0, 0, 0, 0};
        if (w == 0.0f)
            w = dims.w;
        if (h == 0.0f)
            h = dims.h;
    }
    FrameSizeI minimum = MinSize(frame);
    w = RectMax(w, (float)minimum.w);
    h = RectMax(h, (float)minimum.h);

    float x = 0.0f, y = 0.0f;
    unsigned flags = frame->m_rect.m_placeFlags;
    if (!(flags & FRAME_PLACE_NONE)) {
        x = local.x0;
        y = local.y0;
        // Without a placed height, local.y0 is the top edge, so the frame must hang down from it.
        // In a parent 300 high with an inset of 10 that edge is 290, and a computed height of 40
        // puts y at 250.
        if ((flags & FRAME_PLACE_TOP) && placedH == 0.0f)
            y = local.y0 - h;
    } else if (frame->m_ctlSpec != -1) {
        const FrameRectF& c = parent->m_rect.m_clientRect;
        // Form positions count down from the top, frame positions up from the bottom. With a
        // parent 300 high, a form y of 20 and a height of 50, y becomes 230 and the top edge 280,
        // which is 20 below the parent's top.
        FormPair pos = FormGetPos(frame, FormPair{(int)lrintf(c.x0), (int)lrintf(s_rootH - c.y1)},
                                  FormPair{(int)lrintf(pc.w), (int)lrintf(pc.h)},
                                  FormPair{(int)lrintf(w), (int)lrintf(h)});
        x = (float)pos.x;
        y = pc.h - (float)pos.y - h;
    }

    FrameRectF r;
    const unsigned centred = FRAME_STYLE_MODAL | FRAME_STYLE_POPUP;
    // Both styles are needed. Such a frame is centred on the root, whatever its placement and its
    // parent's child offset say.
    if ((frame->m_styles & centred) == centred) {
        r.x0 = s_rootW / 2 - w / 2;
        r.y0 = s_rootH / 2 - h / 2;
    } else {
        r.x0 = parent->m_rect.m_childOffset[0] + parent->m_rect.m_clientRect.x0 + x;
        r.y0 = parent->m_rect.m_childOffset[1] + parent->m_rect.m_clientRect.y0 + y;
    }
    r.x1 = r.x0 + w;
    r.y1 = r.y0 + h;
    r.x0 = RectMin(r.x0, r.x1);
    r.y0 = RectMin(r.y0, r.y1);
    return r;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap.
static bool Overlap(const FrameRectF& a, const FrameRectF& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Collapses an inverted axis onto its high edge, so 50 to 30 becomes 30 to 30 and the width is
// zero instead of negative.
static void Order(FrameRectF* r) {
    if (r->x0 > r->x1)
        r->x0 = r->x1;
    if (r->y0 > r->y1)
        r->y0 = r->y1;
}

// Applies a rectangle; false when the frame went away.
static bool Apply(Frame* frame, FrameRectF r) {
    unsigned frameId = frame->Id();
    // The negated form also catches NaN. Returning true means only that the frame still exists;
    // its old rectangles stay.
    if (!(r.x0 <= r.x1 && r.y0 <= r.y1)) {
        AssertFail("MathRectIsValid(rect)", __FILE__, __LINE__);
        return true;
    }
    FrameRectPart& part = frame->m_rect;
    Frame* parent = frame->Parent();
    unsigned styles = frame->m_styles;
    if (styles & FRAME_STYLE_POPUP) {
        // A popup is first moved onto the screen and then cut if it is too large. On a root 1024
        // wide, 900 to 1100 moves to 824 to 1024, while -10 to 1100 moves to 0 to 1110 and is cut
        // to 1024.
        float dx = r.x0 < 0.0f ? -r.x0 : (r.x1 > s_rootW ? s_rootW - r.x1 : 0.0f);
        float dy = r.y0 < 0.0f ? -r.y0 : (r.y1 > s_rootH ? s_rootH - r.y1 : 0.0f);
        r = FrameRectF{RectMax(r.x0 + dx, 0.0f), RectMax(r.y0 + dy, 0.0f), RectMin(r.x1 + dx, s_rootW), RectMin(r.y1 + dy, s_rootH)};
    }
    bool rectUnchanged = FrameRectEqual(r, part.m_frameRect);
    bool sizeUnchanged = rectUnchanged || (fabsf(Width(r) - Width(part.m_frameRect)) < 0.1f &&
                                           fabsf(Height(r) - Height(part.m_frameRect)) < 0.1f);
    // A shift below the tolerance is not stored, so later passes still compare with the old
    // rectangle and a slow drift is noticed once it adds up.
    if (!rectUnchanged)
        part.m_frameRect = r;

    bool onScreen = !parent || (styles & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY));
    FrameRectF bound = onScreen ? Screen() : FrameRectSnapOutward(parent->m_rect.m_clipRect);
    bool outside = !Overlap(r, bound);
    const unsigned outsideBit = FRAME_STATE_OUTSIDE_CLIP;
    // The state is touched only when it flips.
    if (outside != frame->state.Test(outsideBit))
        FrameStateChange(frame, outside ? outsideBit : 0u, outside ? 0u : outsideBit, 0);

    FrameRectF in = Insets(frame);
    if (Gone(frameId, frame))
        return false;
    FrameRectF client = {r.x0 + in.x0, r.y0 + in.y0, r.x1 - in.x1, r.y1 - in.y1};
    // Insets larger than the frame would invert the client area: a frame 10 wide with 8 on each
    // side would run from 8 to 2.
    Order(&client);
    bool clientChanged = !FrameRectEqual(client, part.m_clientRect);
    bool clientResized = false;
    if (clientChanged) {
        clientResized = !(fabsf(Width(client) - Width(part.m_clientRect)) < 0.1f &&
                          fabsf(Height(client) - Height(part.m_clientRect)) < 0.1f);
        part.m_clientRect = client;
    }

    FrameRectF clip;
    if (!parent) {
        clip = Screen();
    } else if ((styles & FRAME_STYLE_CLIP) || frame->state.Test(FRAME_STATE_CLIP)) {
        const FrameRectF& pc = parent->m_rect.m_clipRect;
        clip = FrameRectF{RectMax(client.x0, pc.x0), RectMax(client.y0, pc.y0), RectMin(client.x1, pc.x1), RectMin(client.y1, pc.y1)};
    } else if (styles & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)) {
        clip = Screen();
    } else {
        // A frame that does not clip passes on its parent's clip unchanged, so its content may
        // show outside its own client area.
        clip = parent->m_rect.m_clipRect;
    }
    // If the client area and the parent's clip do not meet, the intersection comes out inverted
    // and is collapsed to an empty one.
    Order(&clip);
    bool clipChanged = !FrameRectEqual(clip, part.m_clipRect);
    if (clipChanged)
        part.m_clipRect = clip;

    if (!rectUnchanged)
        FrameContentInvalidate(frame, sizeUnchanged ? FRAME_INVALIDATE_MOVED : FRAME_INVALIDATE_RESIZED, 0);
    if (clientResized)
        FrameContentInvalidate(frame, FRAME_INVALIDATE_CLIENT_RESIZED, 0);
    else if (clientChanged || clipChanged)
        FrameContentInvalidate(frame, FRAME_INVALIDATE_CLIENT_MOVED, 0);

    // The children's positions and clips derive from these two rectangles. They are queued before
    // the messages below, which may end this function early.
    if (clientChanged || clipChanged)
        QueueChildren(frame);

    if (clientResized || frame->state.Test(FRAME_STATE_RECT_CHANGED)) {
        // Cleared before the message, so a handler that invalidates the rectangle again is not
        // overruled.
        FrameStateChange(frame, 0, FRAME_STATE_RECT_CHANGED, 0);
        // The third value is the frame's rectangle seen from the client origin; with a left inset
        // of 5 its x0 is -5.
        FrameClientChangedRecord rec = {Width(client), Height(client),
                                        FrameRectF{r.x0 - client.x0, r.y0 - client.y0, r.x1 - client.x0,
                                                   r.y1 - client.y0}};
        FrameSendInternal(frame, FRAME_MSG_CLIENT_CHANGED, (uintptr_t)&rec, 0);
        if (Gone(frameId, frame))
            return false;
    }
    // The laid-out state is set only at the end of the pass, so a frame's first layout sends
    // FRAME_MSG_PLACED even if its rectangle equals the zeroed one.
    if (rectUnchanged && frame->state.Test(FRAME_STATE_LAID_OUT))
        return true;
    if (parent) {
        const FrameRectF& pc = parent->m_rect.m_clientRect;
        FramePlacedRecord rec = {r.x0 - pc.x0, r.y0 - pc.y0, Width(r), Height(r), Width(pc), Height(pc)};
        FrameSendInternal(frame, FRAME_MSG_PLACED, (uintptr_t)&rec, 0);
        if (Gone(frameId, frame))
            return false;
    }
    return true;
}

void FrameRectLayoutPass() {
    // Frames queued while the loop runs, such as children from Apply, are handled in the same
    // pass. A frame that queues itself again on every layout would therefore keep the loop from
    // ending.
    while (Frame* frame = s_dirtyRects.Head()) {
        // Unlinked before the work starts, so a request made by a handler during this layout stays
        // in the queue.
        s_dirtyRects.Unlink(frame);
        Frame* parent = frame->Parent();
        if (parent && !parent->state.Test(FRAME_STATE_LAID_OUT))
            continue;
        unsigned frameId = frame->Id();
        FrameRectF r = Wanted(frame);
        if (Gone(frameId, frame))
            continue;
        if (!Apply(frame, r))
            continue;
        const FrameRectF& c = frame->m_rect.m_clientRect;
        // Runs after Apply because the items are arranged within the new client size.
        FrameLayoutRunItems(frame, FrameSizeF{Width(c), Height(c)});
        if (Gone(frameId, frame))
            continue;
        // Set last, yet in time for the children: those queued by Apply are popped only in later
        // rounds and then find their parent laid out.
        FrameStateChange(frame, FRAME_STATE_LAID_OUT, 0, 0);
    }
}
