// Rectangle part of a frame.
#pragma once
#include "base/rtl/list.h"
#include "engine/frame/frame.h"

struct Frame;

struct FrameRectPart {
    FrameRectF m_rect;
    FrameRectF m_clientRect;
    unsigned m_placementFlags;
    TLink<Frame> m_dirtyLink;
};

inline void FrameRectConstruct(FrameRectPart* part) {
    part->m_rect = FrameRectF{0, 0, 0, 0};
    part->m_clientRect = FrameRectF{0, 0, 0, 0};
    part->m_placementFlags = 1;
}
inline void FrameRectDestruct(Frame*) {}
