// Layout items and margins of a frame.
//
// A frame keeps a list of layout items, each placing one of its children
// (by child id) in one of nine regions of the frame's client area or next
// to an earlier item.  The layout pass runs a frame's items after its
// rectangle is applied; FrameCalcDims runs them without placing anything to
// learn how big the frame must be.  Margins dock children one after the
// other inside a shrinking free rectangle.
#pragma once
#include "base/rtl/array.h"
#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

struct Frame;

enum : unsigned { FRAME_LAYOUT_CHUNK = 64 };

// Item flags.
enum : unsigned {
    FRAME_LAYOUT_ABOVE = 0x1,
    FRAME_LAYOUT_RIGHT_OF = 0x2,
    FRAME_LAYOUT_LEFT_OF = 0x4,
    FRAME_LAYOUT_BELOW = 0x8,
    FRAME_LAYOUT_BAND = 0x10,
    FRAME_LAYOUT_SPACING = 0x20,
    FRAME_LAYOUT_BOTTOM = 0x40,
    FRAME_LAYOUT_CENTER = 0x80,
    FRAME_LAYOUT_LEFT = 0x100,
    FRAME_LAYOUT_RIGHT = 0x200,
    FRAME_LAYOUT_TOP = 0x400,
    FRAME_LAYOUT_AREA = 0x800,
    FRAME_LAYOUT_FILL_WIDTH = 0x10000,
    FRAME_LAYOUT_FILL_HEIGHT = 0x20000,
    FRAME_LAYOUT_NO_HEIGHT = 0x40000,
    FRAME_LAYOUT_NO_WIDTH = 0x80000,
    FRAME_LAYOUT_SIBLING_SIZE = 0x100000,
    FRAME_LAYOUT_SIBLING_MAX = 0x200000,
    FRAME_LAYOUT_SIBLING_MIN = 0x400000,
    FRAME_LAYOUT_MAX = 0x800000,
    FRAME_LAYOUT_MIN = 0x1000000,
    FRAME_LAYOUT_OFFSET = 0x2000000,
    FRAME_LAYOUT_VISIBLE_ONLY = 0x4000000,
};

struct FrameLayoutItem {
    virtual ~FrameLayoutItem() {}
    unsigned key;           // child id of the child it places
    unsigned flags;
    int siblingKey;         // -1: the item placed just before
    float pairA[2];
    float pairB[2];
};

struct FrameMarginsParams {
    enum : unsigned { INPUT_ILLEGAL_BIT_FIRST = 0x40 };
    unsigned inputMask;     // 0x1/0x2/0x4 width given, min, max; 0x8/0x10/0x20 height
    float width, height;    // given values
    float x, y, w, h;       // out: the position and size chosen
};

// Margins flags.
enum : unsigned {
    FRAME_MARGINS_BOTTOM = 0x1,
    FRAME_MARGINS_CENTER = 0x2,
    FRAME_MARGINS_LEFT = 0x4,
    FRAME_MARGINS_RIGHT = 0x8,
    FRAME_MARGINS_TOP = 0x10,
    FRAME_MARGINS_FILL_WIDTH = 0x20,
    FRAME_MARGINS_FILL_HEIGHT = 0x40,
    FRAME_MARGINS_TAKE_WIDTH = 0x80,
    FRAME_MARGINS_TAKE_HEIGHT = 0x100,
    EDGE_FLAGS = 0x1 | 0x4 | 0x8 | 0x10,
};

// Appends an item for the child; the first item of a frame gets 0x800.
void FrameSetLayoutAnchor(unsigned frameId, unsigned childId, unsigned flags, int siblingKey);
// The item of the child id added last (to set pair A and B), or null.
FrameLayoutItem* FrameLayoutGetItem(unsigned frameId, unsigned childId);
void FrameSetMargins(unsigned frameId, unsigned flags, FrameRectF* margins, FrameMarginsParams* params);
void FrameSetMarginsOccupied(unsigned frameId, unsigned flags, FrameRectF* margins, FrameSizeF* occupiedDims,
                             FrameMarginsParams* params);
void FrameMarginsOffset(float amount, unsigned flags, FrameRectF* margins);
void FrameMarginsOffsetOccupied(float amount, unsigned flags, FrameRectF* margins, FrameSizeF* occupied);

// Runs a frame's items, placing the children in its client area of the
// given size (the layout pass calls it after applying the rectangle).
void FrameLayoutRunItems(Frame* frame, FrameSizeF client);
// The size a frame's items need within the available size; {0, 0} without
// items.
FrameSizeF FrameLayoutMeasureItems(Frame* frame, FrameSizeF available);
// Destroys the items, last to first.
void FrameLayoutDestruct(Frame* frame);
