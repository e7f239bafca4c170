// Content layers, opacity, fades, the modal darkener and the caret blink.
#include "engine/frame/framecontent.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framemodel.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"

// Keeps each frame's models per content layer and brings them up to date once per step.
// Invalidation only sets layer bits and queues the frame; FrameContentUpdate later drains the
// queue through Rebuild, which releases the stale layers, messages the frame and accepts its new
// models through FrameContentAddModels. Opacity is multiplied down the tree and written into the
// models as alpha, either at once or step by step by a fade. Messages can destroy frames, so code
// that sends them looks the frame up by id again before touching it. Models are closed only after
// the render cache has dropped its own.
static unsigned s_layerInvalid;
static TList<Frame> s_invalidList(LINK_OFFSET(Frame, m_content.m_invalidLink));
static TList<Frame> s_fadeList(LINK_OFFSET(Frame, m_content.m_fadeLink));
// Shares m_fadeLink with s_fadeList, so a frame is either fading or waiting for destruction, not
// both.
static TList<Frame> s_destroyList(LINK_OFFSET(Frame, m_content.m_fadeLink));
static TList<FrameDarkener> s_darkenerList(LINK_OFFSET(FrameDarkener, link));
static HGrMaterial s_material;
// Number of darkeners using s_material; the first one creates the material and the last one closes
// it.
static unsigned s_materialUsers;

static float s_caretTimer;
static bool s_caretOn;
// The frame whose caret layer blinks, null when none; FrameContentDestruct clears it so the blink
// doesn't reach a dead frame.
static Frame* s_caretFrame;

static const float DARKENER_SECONDS = 0.25f;
static const float CARET_HALF_PERIOD = 0.5f;

// Clamps to 0..1 and rounds to the nearest step: 0.5 gives 127.5 and so 128, while 0.001 gives
// 0.255 and so 0, which ApplyOpacity treats as fully transparent.
static unsigned AlphaOf(float opacity) {
    if (opacity < 0.0f)
        opacity = 0.0f;
    if (opacity > 1.0f)
        opacity = 1.0f;
    return (unsigned)lroundf(255.0f * opacity);
}

unsigned FrameContentRebuildingLayers() {
    return s_layerInvalid;
}

// ---- placing models ----

// Loads the frame transform (client false: the projection of the parent's
// clip rectangle) or the client transform (the frame's own clip rectangle);
// both put the content origin at the bottom-left of the client rectangle.
static void LoadTransforms(Frame* frame, bool client) {
    FrameRectF clip = FrameCacheGroupRect(frame, client);
    GrRect rect = {clip.x0, clip.y0, clip.x1, clip.y1};
    GrTransformLoadIdentity(0);
    // An empty clip rectangle would give a projection with no extent, so the identity stays loaded
    // instead.
    if (rect.x1 > rect.x0 && rect.y1 > rect.y0)
        GrTransformOrtho(0, &rect, 2.0f);
    FrameRectLoadView(frame, 1);
}

// Binds the current transforms to the models already in the masked layers, without rebuilding
// them. The two passes split the mask by transform: 0x011 places layer 0 in the first pass and
// layer 4 in the second.
static void PlaceLayers(Frame* frame, unsigned mask) {
    FrameContent* content = &frame->m_content;
    for (int pass = 0; pass < 2; ++pass) {
        unsigned groupMask = mask & (pass ? FRAME_LAYER_MASK_CLIENT : FRAME_LAYER_MASK_FRAME);
        bool loaded = false;
        for (unsigned layer = 0; layer < content->m_layerCount; ++layer) {
            if (!(groupMask & 1u << layer) || !content->m_models[layer].Count())
                continue;
            // Transforms are loaded at the first filled layer of a pass, so a group without models
            // costs nothing.
            if (!loaded) {
                LoadTransforms(frame, pass != 0);
                loaded = true;
            }
            GrModelBindTransforms(content->m_models[layer].Count(), content->m_models[layer].Ptr());
        }
    }
}

// ---- layers ----

static void ReleaseLayer(FrameContent* content, unsigned layer) {
    TArray<HGrModel>& models = content->m_models[layer];
    if (!models.Count())
        return;
    // The compiled command list refers to these models, so it must let go of them before their
    // handles are closed.
    FrameCacheDropModels();
    for (unsigned i = models.Count(); i-- > 0;)
        HandleClose(models[i]);
    models.SetCount(0);
}

static void ReleaseLayers(FrameContent* content, unsigned mask) {
    for (unsigned layer = 0; layer < content->m_layerCount; ++layer)
        if (mask & 1u << layer)
            ReleaseLayer(content, layer);
}

// Bits accumulate until the next Rebuild, so several invalidations in one step lead to one rebuild
// of their union.
static void MarkInvalid(Frame* frame, unsigned mask) {
    frame->m_content.m_invalidLayers |= mask;
    s_invalidList.LinkTail(frame);
}

// The placing kinds act at once on the existing models; the others only queue the frame for the
// next update. The mask counts only for FRAME_INVALIDATE_LAYERS.
void FrameContentInvalidate(Frame* frame, unsigned kind, unsigned mask) {
    switch (kind) {
    case FRAME_INVALIDATE_ALL:
    case FRAME_INVALIDATE_ALL2:
        MarkInvalid(frame, (1u << FRAME_CONTENT_LAYERS) - 1);
        break;
    case FRAME_INVALIDATE_PLACE:
    case FRAME_INVALIDATE_PLACE2:
        PlaceLayers(frame, (1u << FRAME_CONTENT_LAYERS) - 1);
        break;
    case FRAME_INVALIDATE_LAYERS:
        MarkInvalid(frame, mask);
        break;
    default:
        AssertFail("No valid case for switch variable 'element'", __FILE__, __LINE__);
        break;
    }
}

void FrameInvalidate(unsigned frameId) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return;
    }
    if (Frame* frame = FrameGetRecord(frameId))
        FrameContentInvalidate(frame, FRAME_INVALIDATE_ALL, 0);
}

void FrameInvalidateLayers(unsigned frameId, unsigned mask) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return;
    }
    if (!mask) {
        AssertFail("flags", __FILE__, __LINE__);
        return;
    }
    if (Frame* frame = FrameGetRecord(frameId))
        FrameContentInvalidate(frame, FRAME_INVALIDATE_LAYERS, mask & ((1u << FRAME_CONTENT_LAYERS) - 1));
}

static bool CaretShown(const Frame* frame) {
    return frame == s_caretFrame && s_caretOn;
}

// Appends to the layer, so several calls during one rebuild add up. Every check comes before the
// first Add: on false nothing was stored, and with takeOver the caller still owns its references.
bool FrameContentAddModels(Frame* frame, unsigned count, const HGrModel* models, unsigned layer, bool takeOver) {
    if (!count) {
        AssertFail("modelCount", __FILE__, __LINE__);
        return false;
    }
    if (!models) {
        AssertFail("models", __FILE__, __LINE__);
        return false;
    }
    // Outside Rebuild s_layerInvalid is 0, so models are accepted only while a frame is answering
    // its rebuild messages, and only for layers that were just emptied.
    if (layer >= FRAME_CONTENT_LAYERS || !(s_layerInvalid & 1u << layer)) {
        AssertFail("s_layerInvalid & 1 << layer", __FILE__, __LINE__);
        return false;
    }
    FrameContent* content = &frame->m_content;
    if (content->m_layerCount < layer + 1)
        content->m_layerCount = layer + 1;
    TArray<HGrModel>& dest = content->m_models[layer];
    // Remembers where the new models start, so that alpha and caret state are set on them alone.
    unsigned first = dest.Count();
    for (unsigned i = 0; i < count; ++i)
        dest.Add(takeOver ? models[i] : (HGrModel)HandleDuplicate(models[i]));
    // A frame with its own opacity handling gets FRAME_MSG_OPACITY instead, so its model alphas
    // are left alone here and in ApplyOpacity.
    if (!frame->state.Test(FRAME_STATE_OWN_OPACITY)) {
        unsigned alpha = AlphaOf(FrameContentEffectiveOpacity(frame));
        if (alpha != 255)
            for (unsigned i = first; i < dest.Count(); ++i)
                GrModelSetAlpha(dest[i], alpha);
    }
    FrameCacheDropModels();
    // A caret rebuilt during the off phase, or in a frame that isn't the caret frame, starts
    // hidden; otherwise it would show until the next blink.
    if (layer == FRAME_LAYER_CARET && !CaretShown(frame))
        for (unsigned i = first; i < dest.Count(); ++i)
            GrModelSetSubmodelsValue(dest[i], 0);
    return true;
}

void FrameSetContentModels(unsigned frameId, unsigned count, const HGrModel* models, unsigned layer) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return;
    }
    if (count && !models) {
        AssertFail("!modelCount || models", __FILE__, __LINE__);
        return;
    }
    if (layer >= FRAME_CONTENT_LAYERS) {
        AssertFail("layer < FRAME_CONTENT_LAYERS", __FILE__, __LINE__);
        return;
    }
    Frame* frame = FrameGetRecord(frameId);
    if (frame && count)
        FrameContentAddModels(frame, count, models, layer, false);
}

// The darkener sits outside m_models and is added before the layer count is tested, so out can
// grow even when the result is false.
bool FrameContentGetModels(Frame* frame, unsigned layer, TArray<HGrModel>* out) {
    FrameContent* content = &frame->m_content;
    if (layer == 0 && content->m_darkener && content->m_darkener->model)
        out->Add(content->m_darkener->model);
    if (layer >= content->m_layerCount)
        return false;
    const TArray<HGrModel>& models = content->m_models[layer];
    for (unsigned i = 0; i < models.Count(); ++i)
        out->Add(models[i]);
    return true;
}

// ---- the darkener ----

static unsigned DarkenerAlpha(float elapsed) {
    float b = (DARKENER_SECONDS - elapsed) * 4.0f;
    if (b < 0.0f)
        b = 0.0f;
    return AlphaOf(0.2f - 0.2f * b * b);
}

// Replaces the quad that covers the whole screen. It is placed with the root's client transform,
// not the modal frame's, so moving the frame doesn't move it.
static void BuildDarkener(Frame* frame) {
    FrameDarkener* darkener = frame->m_content.m_darkener;
    if (darkener->model) {
        FrameCacheDropModels();
        HandleClose(darkener->model);
        darkener->model = nullptr;
    }
    Frame* root = FrameGetRoot();
    if (!root || !s_material)
        return;
    FrameRectF screen = FrameCacheScreenRect();
    FrameRectF rootClient = root->m_rect.m_clientRect;
    // LoadTransforms puts the origin at the root's client corner, so the screen rectangle is
    // shifted to be relative to it.
    FrameRectF rect = {screen.x0 - rootClient.x0, screen.y0 - rootClient.y0, screen.x1 - rootClient.x0,
                       screen.y1 - rootClient.y0};
    float uv0[2] = {0.0f, 0.0f}, uv1[2] = {1.0f, 1.0f};
    darkener->model = FrameModelQuad(&rect, uv0, uv1, s_material);
    if (!darkener->model) {
        AssertFail("m_model", __FILE__, __LINE__);
        return;
    }
    GrTransformLoadIdentity(2);
    GrModelStoreWorldTransform(darkener->model, 0);
    LoadTransforms(root, true);
    GrModelBindTransform(darkener->model);
    // Alpha comes from the elapsed time, so a rebuild in the middle of the fade-in continues it
    // instead of restarting it.
    GrModelSetAlpha(darkener->model, DarkenerAlpha(darkener->elapsed));
    FrameCacheDropModels();
}

// Does nothing for a frame that isn't modal or already has a darkener. The model stays null until
// Rebuild handles layer 0.
void FrameContentClassAttached(Frame* frame) {
    if (!(frame->m_styles & FRAME_STYLE_MODAL) || frame->m_content.m_darkener)
        return;
    if (!s_materialUsers) {
        if (s_material) {
            AssertFail("!s_material", __FILE__, __LINE__);
            return;
        }
        const uint32_t black = 0xFF000000u;
        HGrTexture texture = GrTextureCreateSolidEx(&black, 0);
        unsigned op = 7;
        uint32_t flags = 0x12;
        s_material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0x3E0, 10);
        if (texture)
            HandleClose(texture);
        // The user count hasn't been raised yet, so after a failure the frame simply has no
        // darkener and the next modal frame tries again.
        if (!s_material) {
            LogMsg(1, "Frame: cannot create the darkener material");
            return;
        }
    }
    ++s_materialUsers;
    FrameDarkener* darkener = new FrameDarkener;
    darkener->elapsed = 0.0f;
    darkener->model = nullptr;
    frame->m_content.m_darkener = darkener;
    s_darkenerList.LinkTail(darkener);
}

// Gives back the user count taken in FrameContentClassAttached, so it must run once for each
// darkener; the model goes before the material it was built with.
static void DestroyDarkener(FrameContent* content) {
    FrameDarkener* darkener = content->m_darkener;
    if (!darkener)
        return;
    if (darkener->model) {
        FrameCacheDropModels();
        HandleClose(darkener->model);
    }
    delete darkener;        // unlinks itself
    content->m_darkener = nullptr;
    if (!s_material) {
        AssertFail("s_material", __FILE__, __LINE__);
        return;
    }
    if (--s_materialUsers == 0) {
        HandleClose(s_material);
        s_material = nullptr;
    }
}

// ---- life cycle ----

void FrameContentConstruct(FrameContent* content) {
    content->m_fade = FrameContentFade{0.0f, 0.0f, 0, 1.0f, 1.0f};
    content->m_invalidLayers = (1u << FRAME_CONTENT_LAYERS) - 1;
    content->m_darkener = nullptr;
    content->m_layerCount = 0;
    content->m_opacity = 1.0f;
    // Only the content part is passed in, so the frame's address is found by subtracting the
    // member's offset.
    Frame* frame = reinterpret_cast<Frame*>(reinterpret_cast<char*>(content) - LINK_OFFSET(Frame, m_content));
    s_invalidList.LinkTail(frame);
}

void FrameContentDestruct(Frame* frame) {
    FrameContent* content = &frame->m_content;
    // Must come before m_layerCount is reset, because ReleaseLayers visits only the layers below
    // that count.
    ReleaseLayers(content, 0xFFFFFFFFu);
    for (TArray<HGrModel>& layer : content->m_models)
        layer.Clear();
    content->m_layerCount = 0;
    DestroyDarkener(content);
    // Takes the frame off the fade or destroy list, whichever holds it; a link left behind would
    // point into a dead frame.
    content->m_fadeLink.Unlink();
    content->m_invalidLink.Unlink();
    if (s_caretFrame == frame)
        s_caretFrame = nullptr;
}

// ---- rebuilding ----

static void Rebuild(Frame* frame) {
    FrameContent* content = &frame->m_content;
    unsigned id = frame->Id();
    FrameRectF client = frame->m_rect.m_clientRect;
    FrameRectF fr = frame->m_rect.m_frameRect;
    float w = client.x1 - client.x0, h = client.y1 - client.y0;
    // The frame rectangle relative to the client origin, so borders go negative: frame x0 8 with
    // client x0 10 gives -2.
    FrameRectF f = {fr.x0 - client.x0, fr.y0 - client.y0, fr.x1 - client.x0, fr.y1 - client.y0};
    // A hidden or empty frame holds no models. Its invalid bits are kept, so those layers are
    // included when it is queued again.
    if (!FrameStateIsVisible(frame) || f.x0 >= f.x1 || f.y0 >= f.y1) {
        ReleaseLayers(content, 0xFFFFFFFFu);
        return;
    }
    unsigned mask = content->m_invalidLayers & ((1u << FRAME_CONTENT_LAYERS) - 1);
    ReleaseLayers(content, mask);
    s_layerInvalid = mask;
    // Cleared before the messages, so bits found set after them come from the handlers themselves
    // and are logged as cyclical.
    content->m_invalidLayers = 0;

    if (mask & 1u) {
        if (content->m_darkener)
            BuildDarkener(frame);
        FrameElementRecord element = {0, 0, f, 0, nullptr};
        FrameSendInternal(frame, FRAME_MSG_DRAW_ELEMENT, (uintptr_t)&element, 0);
    }
    if (FrameFind(id) == frame) {
        FrameContentRecord record = {mask, w, h, {0.0f, 0.0f, w, h}, f};
        FrameSendInternal(frame, FRAME_MSG_CONTENT, (uintptr_t)&record, 0);
    }
    if (FrameFind(id) == frame) {
        PlaceLayers(frame, mask);
        if (frame->m_content.m_invalidLayers)
            LogMsg(1, "Frame: Cyclical model invalidation detected (layers:%u)", frame->m_content.m_invalidLayers);
    }
    // Closes the window for FrameContentAddModels, also when the frame was destroyed on the way.
    s_layerInvalid = 0;
}

// ---- opacity ----

float FrameContentEffectiveOpacity(const Frame* frame) {
    float v = 1.0f;
    for (const Frame* f = frame; f; f = f->Parent()) {
        v *= f->m_content.m_opacity;
        if (f->m_styles & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))
            break;
    }
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// Pushes the effective opacity v down the subtree, each child getting its own opacity times v.
// Popups and overlays are skipped, matching where FrameContentEffectiveOpacity stops.
static void ApplyOpacity(Frame* frame, float v) {
    unsigned alpha = AlphaOf(v);
    unsigned id = frame->Id();
    if (alpha == 0)
        FrameStateChange(frame, FRAME_STATE_TRANSPARENT, 0, 0);
    else
        FrameStateChange(frame, 0, FRAME_STATE_TRANSPARENT, 0);
    if (FrameFind(id) != frame)
        return;
    FrameContent* content = &frame->m_content;
    if (frame->state.Test(FRAME_STATE_OWN_OPACITY)) {
        FrameSendInternal(frame, FRAME_MSG_OPACITY, (uintptr_t)&v, 0);
        if (FrameFind(id) != frame)
            return;
    } else {
        for (unsigned layer = 0; layer < content->m_layerCount; ++layer)
            for (unsigned i = 0; i < content->m_models[layer].Count(); ++i)
                GrModelSetAlpha(content->m_models[layer][i], alpha);
    }
    for (CFrameRelation* child = frame->m_relation.m_childList.Head(); child;) {
        // Read before the recursion, because the child may no longer exist afterwards.
        CFrameRelation* next = frame->m_relation.m_childList.Next(child);
        Frame* c = child->m_frame;
        if (c && !(c->m_styles & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)))
            ApplyOpacity(c, c->m_content.m_opacity * v);
        if (FrameFind(id) != frame)
            return;
        child = next;
    }
}

static bool CheckUnit(float v, const char* text) {
    // Written as a positive test so that NaN fails too.
    if (v >= 0.0f && v <= 1.0f)
        return true;
    AssertFail(text, __FILE__, __LINE__);
    return false;
}

void FrameSetOpacity(unsigned frameId, float opacity) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return;
    }
    if (!(opacity >= 0.0f)) {
        AssertFail("opacity >= 0", __FILE__, __LINE__);
        return;
    }
    if (!(opacity <= 1.0f)) {
        AssertFail("opacity <= 1", __FILE__, __LINE__);
        return;
    }
    Frame* frame = FrameGetRecord(frameId);
    if (!frame)
        return;
    FrameContent* content = &frame->m_content;
    if (content->m_opacity == opacity)
        return;
    content->m_opacity = opacity;
    FrameContentFade& fade = content->m_fade;
    // Moves a running fade to the point that matches the new opacity: in a 2 s fade from 0 to 1,
    // setting 0.25 makes elapsed 0.5. The tests also keep the division from having a zero divisor.
    if (content->m_fadeLink.IsLinked() && fade.duration > 0.0f && fade.target != fade.source)
        fade.elapsed = fade.duration * (opacity - fade.source) / (fade.target - fade.source);
    ApplyOpacity(frame, FrameContentEffectiveOpacity(frame));
}

float FrameGetOpacity(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    return frame ? frame->m_content.m_opacity : 0.0f;
}

float FrameGetEffectiveOpacity(unsigned frameId) {
    Frame* frame = FrameLookup(frameId);
    return frame ? FrameContentEffectiveOpacity(frame) : 0.0f;
}

// Only records the fade; FrameContentUpdate advances it. A frame already fading takes the new
// values.
void FrameFadeOpacity(unsigned frameId, float source, float target, float seconds, unsigned flags) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return;
    }
    if (!CheckUnit(source, "sourceOpacity >= 0 && sourceOpacity <= 1") ||
        !CheckUnit(target, "targetOpacity >= 0 && targetOpacity <= 1"))
        return;
    if (!(seconds >= 0.0f)) {
        AssertFail("seconds >= 0", __FILE__, __LINE__);
        return;
    }
    Frame* frame = FrameGetRecord(frameId);
    if (!frame)
        return;
    FrameContent* content = &frame->m_content;
    // Setting the source opacity also rescales a fade that is still running, so it must precede
    // the writes to the fade fields.
    if (flags & FRAME_FADE_FROM_SOURCE) {
        FrameSetOpacity(frameId, source);
        if (FrameFind(frameId) != frame)
            return;
    }
    FrameContentFade& fade = content->m_fade;
    fade.duration = seconds;
    fade.flags = flags;
    fade.source = source;
    fade.target = target;
    // The fade picks up at the current opacity: from 0 to 1 in 2 s with opacity 0.25 starts at 0.5
    // s and has 1.5 s left. With no time or no distance it counts as finished and ends on the next
    // update.
    if (seconds > 0.0f && target != source)
        fade.elapsed = seconds * (content->m_opacity - source) / (target - source);
    else
        fade.elapsed = seconds;
    s_fadeList.LinkTail(frame);
}

// ---- focus and visibility ----

static void ShowCaretLayer(Frame* frame, bool show) {
    FrameContent* content = &frame->m_content;
    // The caret layer has never been filled, so there is nothing to switch.
    if (content->m_layerCount <= FRAME_LAYER_CARET)
        return;
    TArray<HGrModel>& models = content->m_models[FRAME_LAYER_CARET];
    for (unsigned i = 0; i < models.Count(); ++i)
        GrModelSetSubmodelsValue(models[i], show ? 1 : 0);
}

static void InvalidateSubtree(Frame* frame) {
    for (CFrameRelation* child = frame->m_relation.m_childList.Head(); child;
         child = frame->m_relation.m_childList.Next(child))
        if (child->m_frame)
            InvalidateSubtree(child->m_frame);
    MarkInvalid(frame, (1u << FRAME_CONTENT_LAYERS) - 1);
}

void FrameContentStateChanged(Frame* frame, unsigned state, unsigned changed) {
    if (changed & FRAME_STATE_KEY_FOCUS) {
        bool gained = (state & FRAME_STATE_KEY_FOCUS) != 0;
        ShowCaretLayer(frame, gained);
        // Restarts the blink, so a newly focused caret stays visible for a full half period.
        s_caretOn = true;
        s_caretTimer = 0.0f;
        if (gained)
            s_caretFrame = frame;
        else if (s_caretFrame == frame)
            s_caretFrame = nullptr;
    }
    unsigned old = state ^ changed;
    // Descendants' visibility can change along with the frame, so the whole subtree is queued;
    // Rebuild then fills or releases each frame's layers by its visibility.
    if (!(old & FRAME_STATE_HIDING) != !(state & FRAME_STATE_HIDING))
        InvalidateSubtree(frame);
}

// ---- the update ----

void FrameContentUpdate(float dt) {
    // Takes the head each time instead of walking, so frames queued by a rebuild message are
    // handled in this same update.
    while (Frame* frame = s_invalidList.Head()) {
        s_invalidList.Unlink(frame);
        Rebuild(frame);
    }

    // Runs before the fades below, so a frame whose fade ends now is destroyed in the next update,
    // not in the middle of the fade walk.
    while (Frame* frame = s_destroyList.Head()) {
        s_destroyList.Unlink(frame);
        FrameDestroy(frame->Id());
    }

    s_caretTimer += dt;
    if (s_caretTimer > CARET_HALF_PERIOD) {
        if (s_caretFrame)
            ShowCaretLayer(s_caretFrame, !s_caretOn);
        // The remainder is dropped, so the caret flips on the first step past 0.5 s: with steps of
        // 0.2 s that is every 0.6 s.
        s_caretTimer = 0.0f;
        s_caretOn = !s_caretOn;
    }

    // A fade's focus change or opacity message may destroy other frames:
    // walk a snapshot of ids and skip those that left the list.
    TArray<unsigned> fading;
    for (Frame* frame = s_fadeList.Head(); frame; frame = s_fadeList.Next(frame))
        fading.Add(frame->Id());
    for (unsigned n = 0; n < fading.Count(); ++n) {
        unsigned id = fading[n];
        Frame* frame = FrameFind(id);
        if (!frame || !frame->m_content.m_fadeLink.IsLinked() || frame->state.Test(FRAME_STATE_DESTROYING))
            continue;
        FrameContent* content = &frame->m_content;
        FrameContentFade& fade = content->m_fade;
        fade.elapsed += dt;
        float v = fade.target;
        if (fade.duration > 0.0f) {
            float t = fade.elapsed / fade.duration;
            // Progress is capped at 1 so a long step can't overshoot: from 0.2 to 0.8 over 2 s,
            // 0.5 s gives 0.35 and 3 s gives 0.8.
            v = fade.source + (fade.target - fade.source) * (t < 1.0f ? t : 1.0f);
        }
        // Written directly, since FrameSetOpacity would recompute elapsed from the value just
        // derived from it.
        content->m_opacity = v;
        ApplyOpacity(frame, FrameContentEffectiveOpacity(frame));
        // The lookup must come first, because fade lies inside the frame.
        if (FrameFind(id) != frame || fade.elapsed < fade.duration)
            continue;
        content->m_fadeLink.Unlink();
        // Copied out because the focus change may destroy the frame and the fade with it; the
        // destroy flag is still needed afterwards.
        unsigned flags = fade.flags;
        if (flags & FRAME_FADE_FOCUS)
            FrameSetFocus(id);
        if ((flags & FRAME_FADE_DESTROY) && FrameFind(id) == frame)
            s_destroyList.LinkTail(frame);
    }

    for (FrameDarkener* darkener = s_darkenerList.Head(); darkener;) {
        FrameDarkener* next = s_darkenerList.Next(darkener);
        darkener->elapsed += dt;
        if (darkener->model)
            GrModelSetAlpha(darkener->model, DarkenerAlpha(darkener->elapsed));
        // A finished darkener leaves the list but keeps its model at the final alpha until the
        // frame goes.
        if (darkener->elapsed >= DARKENER_SECONDS)
            darkener->link.Unlink();
        darkener = next;
    }
}

// Only unlinks and resets: frames waiting in s_destroyList aren't destroyed here, and models,
// darkeners and the shared material are freed through FrameContentDestruct.
void FrameContentShutdown() {
    s_invalidList.UnlinkAll();
    s_fadeList.UnlinkAll();
    s_destroyList.UnlinkAll();
    s_darkenerList.UnlinkAll();
    s_caretFrame = nullptr;
    s_caretOn = false;
    s_caretTimer = 0.0f;
    s_layerInvalid = 0;
}
