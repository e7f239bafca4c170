// Layout: a frame's child frames placed by rules instead of coordinates.
//
// A window object fills one layout with a tree of size nodes (rows,
// columns, child frames and spacers), kept depth first in one array: a
// container is followed by its children and a null entry that closes it.
// The layout measures the size the tree needs for a proposed size (the
// answer to the frame's size query) and places the child frames inside a
// rectangle (when the frame's rectangle changes).  CtlInstance drives both.
#pragma once
#include "base/rtl/array.h"
#include "engine/frame/framerect.h"

namespace Ui {

class CLayout {
public:
    // Placement bits of a node (the frame system's margin flags).  LEFT is
    // the x0 edge, RIGHT x1, BOTTOM y0, TOP y1.
    enum : unsigned {
        BOTTOM = 0x1,
        CENTER = 0x2,
        LEFT = 0x4,
        RIGHT = 0x8,
        TOP = 0x10,
        FILL_H = 0x20,
        FILL_V = 0x40,
        OCCUPY_H = 0x80,        // takes its width from the space left to later siblings
        OCCUPY_V = 0x100,       // takes its height likewise
        HORIZONTAL_MASK = 0x2E,
        VERTICAL_MASK = 0x53,
    };
    enum : unsigned { CODE_COLUMN = 0, CODE_FRAME = 1, CODE_SPACER = 2, CODE_ROW = 3 };
    // dimsType of SetDims; m_dimsFlags bits.
    enum : unsigned { DIMS_MAX = 0, DIMS_MIN = 1, DIMS_FIXED = 2 };
    enum : unsigned char { DIMS_FLAG_MAX = 0x1, DIMS_FLAG_MIN = 0x2, DIMS_FLAG_FIXED = 0x4, DIMS_FLAG_KEEP = 0x8 };

    struct SizeNode {
        virtual void SetDims(const FrameSizeF* dims, unsigned dimsType);
        virtual void SetMargins(const float* margins);     // {left, bottom, right, top}
        virtual void SetKeepSpace(bool keep);
        virtual ~SizeNode() {}

        union {
            unsigned childId;   // frame node
            float amount;       // spacer
        } m_value;
        FrameSizeF m_dims;
        unsigned char m_dimsFlags;
        float m_margins[4];
        unsigned m_marginFlags;
        unsigned m_nodeType;

        static void* operator new(size_t size);
        static void operator delete(void* block);
    };

    CLayout();
    virtual ~CLayout();
    CLayout(const CLayout&) = delete;
    CLayout& operator=(const CLayout&) = delete;

    // Spacer flags: the base returns them unchanged; CLayout clears the
    // horizontal bits unless OCCUPY_H is set and the vertical bits unless
    // OCCUPY_V is set.
    virtual unsigned AdjustSpacerFlags(unsigned flags);

    void SetFrameId(unsigned frameId) { m_frameId = frameId; }
    unsigned GetFrameId() const { return m_frameId; }

    SizeNode* BeginColumn(unsigned hPlace, unsigned vPlace, bool occupy);
    SizeNode* BeginRow(unsigned hPlace, unsigned vPlace, bool occupy);
    SizeNode* AddFrame(unsigned childId, unsigned hPlace, unsigned vPlace, bool occupy);
    SizeNode* AddSpacer(float amount, unsigned hPlace, unsigned vPlace);
    void End();
    void Clear();

    // Places the tree in rect; rect comes back shrunk by what the root took.
    void Apply(FrameRectF* rect);
    // The size the tree needs for the proposed size (0 = unlimited).
    FrameSizeF Measure(FrameSizeF proposed);

    unsigned m_frameId;
    TArray<SizeNode*> m_nodes;

private:
    SizeNode* AddNode(unsigned nodeType, unsigned flags);
    bool IsVisible(const SizeNode* node) const;
    FrameSizeF MeasureNode(unsigned* index, FrameSizeF available, unsigned parentAxis);
    void PlaceNode(unsigned* index, FrameRectF* rect, unsigned parentAxis);
    void SkipNode(unsigned* index);
};

}  // namespace Ui

// Placement flags from an hPlace (0 LEFT, 1 CENTER, 2 RIGHT, 3 FILL_H) and a
// vPlace (0 TOP, 1 CENTER, 2 BOTTOM, 3 FILL_V); occupy adds OCCUPY_H when
// hPlace is not 1 and OCCUPY_V when vPlace is not 1.
unsigned CLayoutMakeFlags(unsigned hPlace, unsigned vPlace, bool occupy);
