// Rectangle part of a frame: placement, the three screen rectangles, the
// frame coordinate system and the layout pass.
//
// Placement calls only record the wish and queue the frame on the
// dirty-rectangle list; once per displayed frame the layout pass takes the
// queued frames in order, works out their rectangles from the placement,
// the sizes their procedures and forms ask for and the parent's client and
// clip areas, tells them with messages 51 and 48, runs their layout items
// and queues the children whose surroundings changed.
//
// Frame units are floats with the origin at the bottom left of the screen,
// y upwards; the root size and the pixel grid step follow from the back
// buffer size and the font scale factor.
#pragma once
#include <stdint.h>
#include "base/rtl/list.h"
#include "engine/frame/frame.h"

struct Frame;

// Anchor flags of a placement.
enum : unsigned {
    FRAME_PLACE_NONE = 0x1,     // no explicit placement (the value at creation)
    FRAME_PLACE_LEFT = 0x2,
    FRAME_PLACE_BOTTOM = 0x4,
    FRAME_PLACE_RIGHT = 0x8,
    FRAME_PLACE_TOP = 0x10,
};

// Messages of the rectangle part.
enum : unsigned {
    FRAME_MSG_CLIENT_INSETS = 19,   // param2 = &FrameRectF {left, bottom, right, top}, zeroed
    FRAME_MSG_PLACED = 48,          // param1 = &FramePlacedRecord
    FRAME_MSG_CLIENT_CHANGED = 51,  // param1 = &FrameClientChangedRecord
    FRAME_MSG_SIZE_QUERY = 52,      // param1 = &FrameSizeQuery
};

struct FrameSizeF {
    float w, h;
};

struct FramePointF {
    float x, y;
};

// A placement: anchor flags and the four values read according to them.
struct FramePlacement {
    unsigned flags;
    float p[4];
};

struct FrameSizeQuery {
    float availWidth;
    float availHeight;
    FrameSizeF* result;
};

struct FrameClientChangedRecord {
    float clientWidth;
    float clientHeight;
    FrameRectF frameRect;           // relative to the client origin
};

struct FramePlacedRecord {
    float x, y;                     // relative to the parent's client origin
    float width, height;
    float parentWidth, parentHeight;
};

// Record of two 32-bit values whose low 16 bits are stored.
struct FrameSizeI {
    int w, h;
};

struct FrameRectPart {
    TLink<Frame> m_dirtyLink;       // place in the dirty-rectangle list
    unsigned m_placeFlags;
    float m_place[4];
    FrameRectF m_clientRect;
    FrameRectF m_clipRect;
    FrameRectF m_frameRect;
    int16_t m_maxSize[2];
    int16_t m_minSize[2];
    int16_t m_childOffset[2];
    int16_t m_defSize[2];           // 0: the form's DefSize
    int16_t m_extentA[2];
};

// Zeroes the part, sets placement flags 1 and queues the frame.
void FrameRectConstruct(Frame* frame);
// Leaves the dirty list and applies the parent rule to the parent the
// frame had (its relation part is gone by then).
void FrameRectDestruct(Frame* frame, Frame* parent);

// ---- frame API ----
void FrameSetPlacementEx(unsigned frameId, const FramePointF* position, const FrameSizeF* size, unsigned flags);
void FrameSetPlacement(unsigned frameId, const FramePointF* position, const FrameSizeF* size);
void FrameSetPosition(unsigned frameId, const FramePointF* position);
void FrameSetRect(unsigned frameId, const FramePlacement* placement);
void FrameGetPosition(unsigned frameId, FramePlacement* placement);
void FrameSetWidth(unsigned frameId, float width);
void FrameSetHeight(unsigned frameId, float height);
void FrameSetSize(unsigned frameId, const FrameSizeF* size);
void FrameSetMinSize(unsigned frameId, const FrameSizeI* size);
void FrameSetMaxSize(unsigned frameId, const FrameSizeI* size);
FrameSizeI FrameGetMinSize(unsigned frameId);
// The frame's own default size (low 16 bits of each value; 0 keeps the
// form's "DefSize" for that value); a change lays the frame out again.
void FrameSetDefSize(unsigned frameId, const FrameSizeI* size);
// The size the layout falls back on when the frame's procedure answers
// none: the own default size where set, else the form's.
FrameSizeI FrameGetDefSize(unsigned frameId);
// The pair of size values kept beside the default size (low 16 bits of
// each value).
void FrameSetExtentA(unsigned frameId, const FrameSizeI* size);
FrameSizeI FrameGetExtentA(unsigned frameId);
void FrameSetChildOffset(unsigned frameId, const FramePointF* offset);
FrameSizeF FrameCalcDims(unsigned frameId, const FrameSizeF* limits);
FrameSizeF FrameGetSize(unsigned frameId);
FrameRectF FrameGetRect(unsigned frameId);
FrameRectF FrameGetClientRect(unsigned frameId);
// Frame 0 is the root; every out pointer may be null.
void FrameGetViewport(unsigned frameId, FramePointF* position, FrameSizeF* size, FrameSizeF* parentSize,
                      unsigned* flags);
FrameSizeF FrameGetRootSize();
float FrameGetPixelSize();
float FrameSnapToPixel(float value);
FramePointF FrameSnapPointToPixel(FramePointF point);
void FrameSnapRectToPixel(FrameRectF* rect);
void FrameMapPoint(FramePointF* out, unsigned srcFrameId, const FramePointF* point, unsigned dstFrameId);
void FrameMapNormalizedPoint(FramePointF* out, unsigned frameId, const FramePointF* point);
void FrameRelayout(unsigned frameId);
void FrameInvalidateRect(unsigned frameId);
void FrameSetCamera(unsigned frameId, float fov, float farDistance, int fourThreeBasis);

// ---- frame system ----
// Root size and grid step from the back-buffer size in pixels; broadcasts
// message 69 when the pixel size differs from the one last used.
void FrameRectComputeRootSize(unsigned width, unsigned height);
// The back-buffer size last used, {0, 0} before the first.
void FrameRectGetBufferSize(unsigned* width, unsigned* height);
// Moves the frame to the tail of the dirty list (state 0x2000 first when
// dirty is set).
void FrameRectQueue(Frame* frame, bool dirty);
// Re-lays out the whole tree: clears state 0x800, zeroes the rectangles and
// queues every frame from the root down.
void FrameRectRelayoutAll();
// Runs the layout pass until the dirty list is empty.
void FrameRectLayoutPass();
// Parent rule of a frame whose rectangle was re-laid out or goes.
void FrameRectApplyParentRule(Frame* frame);
// Whether two rectangles differ by less than 0.1 in every coordinate.
bool FrameRectEqual(const FrameRectF& a, const FrameRectF& b);
// Outward snapping of a rectangle to the grid.
FrameRectF FrameRectSnapOutward(const FrameRectF& rect);
// Drawing transforms: projection of the frame's clip rectangle (or of its
// parent's when parentClip is set; the screen for the root) snapped
// outward, onto the viewport; view = translation to the client origin
// snapped to the grid, z = 1.
void FrameRectLoadProjection(Frame* frame, bool parentClip, unsigned transform);
void FrameRectLoadView(Frame* frame, unsigned transform);
// Resets the module (tests and shut-down): empties the dirty list and
// restores the 1024 x 768 root.
void FrameRectReset();
