// A merchant page's own layout: a column filled from the top and from the
// bottom of the page's client area, with the rest left for a list.
//
// Frame coordinates start at the bottom left, so a child "at the top" is
// placed at the height minus what is already taken above it.
#pragma once

#include <algorithm>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

enum : unsigned {
    VN_LAYOUT_BUTTON_WIDTH = 100,
    VN_LAYOUT_BUTTON_HEIGHT = 28,
    VN_LAYOUT_MARGIN = 8,
    VN_LAYOUT_GAP = 4,
};

// The client size a frame has now (FrameGetSize answers the size the frame
// asks for, not the one it was given).
inline FrameSizeF VnClientSize(unsigned frameId) {
    FrameSizeF size = {0, 0};
    FrameGetViewport(frameId, nullptr, &size, nullptr, nullptr);
    const FrameRectF insets = FrameGetClientRect(frameId);
    return FrameSizeF{std::max(0.0f, size.w - insets.x0 - insets.x1), std::max(0.0f, size.h - insets.y0 - insets.y1)};
}

class VnColumn {
public:
    VnColumn(unsigned page, float width, float height)
        : m_page(page), m_width(width), m_height(height), m_top(VN_LAYOUT_GAP), m_bottom(VN_LAYOUT_GAP) {}

    unsigned Child(unsigned childId) const { return FrameGetChild(m_page, childId); }
    float Inner() const { return std::max(0.0f, m_width - 2.0f * VN_LAYOUT_MARGIN); }
    float Left() const { return std::max(0.0f, m_height - m_top - m_bottom); }
    float Top() const { return m_top; }
    float Bottom() const { return m_bottom; }

    // The height a child asks for at the column's width, at least minimum.
    float Wanted(unsigned childId, float minimum) const {
        const unsigned child = Child(childId);
        if (!child)
            return 0;
        const FrameSizeF limits = {Inner(), 0};
        return std::max(minimum, FrameCalcDims(child, &limits).h);
    }

    static void Place(unsigned child, float x, float y, float w, float h) {
        if (!child)
            return;
        const FramePointF at = {x, y};
        const FrameSizeF size = {std::max(0.0f, w), std::max(0.0f, h)};
        FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }

    // A child across the column below what the top already holds.
    void AddTop(unsigned childId, float height, float gap = VN_LAYOUT_GAP) {
        if (!Child(childId))
            return;
        Place(Child(childId), VN_LAYOUT_MARGIN, m_height - m_top - height, Inner(), height);
        m_top += height + gap;
    }

    // A child across the column above what the bottom already holds.
    void AddBottom(unsigned childId, float height, float gap = VN_LAYOUT_GAP) {
        if (!Child(childId))
            return;
        Place(Child(childId), VN_LAYOUT_MARGIN, m_bottom, Inner(), height);
        m_bottom += height + gap;
    }

    // The two buttons at the bottom right, each 100 wide: the outer one at
    // the right edge, the inner one to its left.
    void AddButtons(unsigned outerId, unsigned innerId) {
        const float right = m_width - VN_LAYOUT_MARGIN;
        Place(Child(outerId), right - VN_LAYOUT_BUTTON_WIDTH, m_bottom, VN_LAYOUT_BUTTON_WIDTH, VN_LAYOUT_BUTTON_HEIGHT);
        Place(Child(innerId), right - 2.0f * VN_LAYOUT_BUTTON_WIDTH, m_bottom, VN_LAYOUT_BUTTON_WIDTH,
              VN_LAYOUT_BUTTON_HEIGHT);
        m_bottom += VN_LAYOUT_BUTTON_HEIGHT + VN_LAYOUT_GAP;
    }

    // A row of children side by side below the top, as tall as the tallest;
    // when the row is wider than the column, every child gets an equal
    // share of the width (and as much height).
    void AddRow(unsigned firstId, unsigned lastId, float minimum) {
        const FrameSizeF limits = {0, 0};
        float wanted = 0, tallest = 0;
        unsigned count = 0;
        for (unsigned id = firstId; id <= lastId; ++id)
            if (const unsigned child = Child(id)) {
                const FrameSizeF dims = FrameCalcDims(child, &limits);
                wanted += dims.w > 0 ? dims.w : minimum;
                tallest = std::max(tallest, std::max(minimum, dims.h));
                ++count;
            }
        if (!count)
            return;
        const float gaps = (float)(count - 1), share = (Inner() - gaps) / (float)count;
        const bool squeezed = wanted + gaps > Inner();
        if (squeezed)
            tallest = std::min(tallest, std::max(0.0f, share));
        float x = VN_LAYOUT_MARGIN;
        for (unsigned id = firstId; id <= lastId; ++id)
            if (const unsigned child = Child(id)) {
                const FrameSizeF dims = FrameCalcDims(child, &limits);
                float w = dims.w > 0 ? dims.w : minimum, h = std::max(minimum, dims.h);
                if (squeezed)
                    w = h = std::max(0.0f, share);
                Place(child, x, m_height - m_top - tallest, w, std::min(h, tallest));
                x += w + 1;
            }
        m_top += tallest + VN_LAYOUT_GAP;
    }

    // The rest of the column for a child.
    void Fill(unsigned childId) {
        Place(Child(childId), VN_LAYOUT_MARGIN, m_bottom, Inner(), Left());
    }

private:
    unsigned m_page;
    float m_width, m_height;
    float m_top, m_bottom;
};
