// Rectangle part of a frame.
#pragma once
#include "base/rtl/list.h"
#include "engine/frame/frame.h"

struct Frame;

struct FrameRectPart {
    FrameRect m_rect;
    FrameRect m_clientRect;
    unsigned m_placementFlags;
    TLink<Frame> m_dirtyLink;
};

inline void FrameRectConstruct(FrameRectPart* part) {
    part->m_rect = FrameRect{0, 0, 0, 0};
    part->m_clientRect = FrameRect{0, 0, 0, 0};
    part->m_placementFlags = 1;
}
inline void FrameRectDestruct(Frame*) {}
