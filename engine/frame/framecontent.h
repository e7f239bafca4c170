// Content part of a frame: the models of its ten content layers, its
// opacity with timed fades, the modal darkener and the caret blink.
//
// A frame keeps its models until it invalidates some layers; the next
// update asks it (message 8) to rebuild exactly those, and the render cache
// draws the layers in order.  Layers 0-3 and 9 are placed with the frame
// transform and clipped to the parent's clip rectangle, layers 4-8 with the
// client transform and clipped to the frame's own.
#pragma once
#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/frame/frame.h"

struct Frame;
struct HGrModel__;
typedef HGrModel__* HGrModel;

enum : unsigned {
    FRAME_LAYER_MASK_FRAME = 0x20F,     // layers 0-3 and 9
    FRAME_LAYER_MASK_CLIENT = 0x1F0,    // layers 4-8
    FRAME_LAYER_CARET = 7,
};

// Fade flags.
enum : unsigned {
    FRAME_FADE_DESTROY = 0x1,
    FRAME_FADE_FOCUS = 0x2,
    FRAME_FADE_FROM_SOURCE = 0x4,
};

// Invalidation kinds of FrameContentInvalidate.
enum : unsigned {
    FRAME_INVALIDATE_ALL = 0,
    FRAME_INVALIDATE_PLACE = 1,
    FRAME_INVALIDATE_ALL2 = 2,
    FRAME_INVALIDATE_PLACE2 = 3,
};

struct FrameContentFade {
    float duration;
    float elapsed;
    unsigned flags;
    float source;
    float target;
};

struct FrameDarkener {
    float elapsed;
    HGrModel model;
    TLink<FrameDarkener> link;
};

struct FrameContent {
    FrameContentFade m_fade;
    unsigned m_invalidLayers;               // bit per content layer
    FrameDarkener* m_darkener;
    unsigned m_layerCount;                  // highest layer ever filled + 1
    TArray<HGrModel> m_models[FRAME_CONTENT_LAYERS];
    float m_opacity;
    TLink<Frame> m_fadeLink;
    TLink<Frame> m_invalidLink;
};

// Message 8.
struct FrameContentRecord {
    unsigned layerMask;
    float width, height;
    FrameRectF clientRect;
    FrameRectF frameRect;
};

// Invalidation kinds as the rectangle part names them.
enum : unsigned {
    FRAME_INVALIDATE_CLIENT_RESIZED = 0,
    FRAME_INVALIDATE_CLIENT_MOVED = 1,
    FRAME_INVALIDATE_RESIZED = 2,
    FRAME_INVALIDATE_MOVED = 3,
    FRAME_INVALIDATE_LAYERS = 4,
};

// Life cycle (frame records).  Construction links the frame to the
// invalid-content list so its layers are built on the next update.
void FrameContentConstruct(FrameContent* content);
void FrameContentDestruct(Frame* frame);
// A class was attached: a modal frame (style 0x10) gets its darkener.
void FrameContentClassAttached(Frame* frame);
// A frame's state word changed (changed = old ^ new).
void FrameContentStateChanged(Frame* frame, unsigned state, unsigned changed);

// Invalidation by the frame system: kinds 0 and 2 all layers, 1 and 3
// re-place the models at the frame's current transforms, 4 the mask.
void FrameContentInvalidate(Frame* frame, unsigned kind, unsigned mask);
void FrameInvalidate(unsigned frameId);
void FrameInvalidateLayers(unsigned frameId, unsigned mask);

// Models.  AddModels may only fill the layers being rebuilt; with takeOver
// the layer keeps the caller's references, else it takes new handles.
bool FrameContentAddModels(Frame* frame, unsigned count, const HGrModel* models, unsigned layer, bool takeOver);
void FrameSetContentModels(unsigned frameId, unsigned count, const HGrModel* models, unsigned layer);
// Appends a layer's models to out (for layer 0 the darkener first); false
// when the frame has no entry for the layer.
bool FrameContentGetModels(Frame* frame, unsigned layer, TArray<HGrModel>* out);
// The layers being rebuilt right now.
unsigned FrameContentRebuildingLayers();

// Opacity and fades.
void FrameSetOpacity(unsigned frameId, float opacity);
float FrameGetOpacity(unsigned frameId);
// The opacity its models are drawn at (FrameContentEffectiveOpacity): what
// a frame that applies opacity itself (state 0x400) starts from, as message
// 33 tells it only of changes.
float FrameGetEffectiveOpacity(unsigned frameId);
void FrameFadeOpacity(unsigned frameId, float source, float target, float seconds, unsigned flags);
// The product of the opacities up to the nearest popup, overlay or the root.
float FrameContentEffectiveOpacity(const Frame* frame);

// Once per frame step before drawing: rebuilds, deferred destruction, the
// caret blink, fades and darkeners.
void FrameContentUpdate(float dt);
// Releases every model and the lists (frame-system shutdown).
void FrameContentShutdown();
