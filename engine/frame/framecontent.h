// Content part of a frame: content layers, opacity and fades.
#pragma once
#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/frame/frame.h"

struct Frame;

struct FrameContentFade {
    float duration;
    float elapsed;
    unsigned flags;
    float source;
    float target;
};

struct FrameContent {
    FrameContentFade m_fade;
    unsigned m_invalidLayers;               // bit per content layer
    void* m_darkener;
    TArray<void*> m_models[FRAME_CONTENT_LAYERS];
    float m_opacity;
    TLink<Frame> m_fadeLink;
    TLink<Frame> m_invalidLink;
};

inline void FrameContentConstruct(FrameContent* content) {
    content->m_fade = FrameContentFade{0.0f, 0.0f, 0, 1.0f, 1.0f};
    content->m_invalidLayers = (1u << FRAME_CONTENT_LAYERS) - 1;
    content->m_darkener = nullptr;
    content->m_opacity = 1.0f;
}

inline void FrameContentStateChanged(Frame*, unsigned /*state*/, unsigned /*changed*/) {}

// Invalidation kinds raised by rectangle changes.
enum : unsigned {
    FRAME_INVALIDATE_CLIENT_RESIZED = 0,
    FRAME_INVALIDATE_CLIENT_MOVED = 1,
    FRAME_INVALIDATE_RESIZED = 2,
    FRAME_INVALIDATE_MOVED = 3,
    FRAME_INVALIDATE_LAYERS = 4,
};

// Marks content layers for rebuilding or re-placing (mask for kind 4).
inline void FrameContentInvalidate(Frame*, unsigned /*kind*/, unsigned /*mask*/) {}
