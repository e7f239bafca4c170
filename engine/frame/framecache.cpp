// Render cache.
#include "engine/frame/framecache.h"

#include <limits.h>
#include <math.h>

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frameint.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"

// Count of constructed frames; the shared arrays below are released when it returns to zero.
static unsigned s_cacheCount;
static bool s_orderValid;
static TArray<Frame*> s_order;
static TArray<Frame*> s_overlays;
static TArray<Frame*> s_popups;
static TArray<FrameCacheCommand> s_commands;
static TArray<HGrModel> s_cachedModels;
static TArray<Frame*> s_commandFrames;
// Each bucket is a separate heap array owned by this list, so a pointer to one stays good while
// the list grows.
static TArray<TArray<HGrModel>*> s_buckets;
// Bumped whenever the command list is emptied, so that an execution whose
// message 49 changed the interface stops instead of reading freed records.
static unsigned s_commandGeneration;
// While set, Walk leaves frames with FRAME_STATE_INTERFACE out of the order but still visits their
// children.
static bool s_interfaceHidden;

enum : unsigned { BUCKET_CHUNK = 64 };

// ---- rectangles ----

FrameRectF FrameCacheScreenRect() {
    FrameSizeF root = FrameGetRootSize();
    return FrameRectF{0.0f, 0.0f, root.w, root.h};
}

// Clip area for a group of content layers: the frame's own clip rect for client layers, its
// parent's for the others. The root, popups and overlays take the whole screen there, since no
// parent clips them.
FrameRectF FrameCacheGroupRect(const Frame* frame, bool client) {
    if (client)
        return FrameRectSnapOutward(frame->m_rect.m_clipRect);
    const Frame* parent = frame->Parent();
    if (!parent || (frame->m_styles & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)))
        return FrameCacheScreenRect();
    return FrameRectSnapOutward(parent->m_rect.m_clipRect);
}

// ---- life cycle ----

static void FreeArrays() {
    s_order.Clear();
    s_overlays.Clear();
    s_popups.Clear();
    s_commands.Clear();
    s_cachedModels.Clear();
    s_commandFrames.Clear();
    for (unsigned i = 0; i < s_buckets.Count(); ++i)
        delete s_buckets[i];
    s_buckets.Clear();
}

// A new frame makes the order stale; the rebuild waits until something asks for the order or
// draws.
void FrameCacheConstruct(Frame*) {
    ++s_cacheCount;
    FrameCacheInvalidateOrder();
}

void FrameCacheDestruct(Frame*) {
    if (!s_cacheCount) {
        AssertFail("s_cacheCount", __FILE__, __LINE__);
        // Decrementing an unsigned zero would wrap, and the arrays would then not be freed at the
        // last frame.
        return;
    }
    FrameCacheInvalidateOrder();
    if (--s_cacheCount == 0) {
        // The models must be released before FreeArrays clears the only list of them.
        FrameCacheDropModels();
        FreeArrays();
    }
}

void FrameCacheStateChanged(Frame*, unsigned state, unsigned changed) {
    // Hiding or showing a frame changes what is drawn.
    unsigned old = state ^ changed;
    // Only the change between no hiding bit and at least one matters. Going from 0x200 to 0x202
    // leaves the frame hidden, so the order stands; going from 0 to 0x200 drops it.
    if (!(old & FRAME_STATE_HIDING) != !(state & FRAME_STATE_HIDING))
        FrameCacheInvalidateOrder();
}

// Empties the lists that hold frame pointers, so it has to run before a frame record goes away.
// s_cachedModels is left alone: the models are released by FrameCacheDropModels once the order has
// been rebuilt.
void FrameCacheInvalidateOrder() {
    s_orderValid = false;
    s_order.SetCount(0);
    // The hit test walks the order: the frame under the cursor is found again.
    FrameMouseInvalidate();
    // The command list holds frame records: it goes with the order.
    s_commandFrames.SetCount(0);
    if (s_commands.Count()) {
        s_commands.SetCount(0);
        ++s_commandGeneration;
    }
}

void FrameCacheDropOrder() {
    FrameCacheInvalidateOrder();
}

bool FrameCacheIsOrderValid() {
    return s_orderValid;
}

unsigned FrameCacheFrameCount() {
    return s_cacheCount;
}

// Releases the compiled result but keeps the draw order. The empty command list is what makes the
// next FrameCacheDraw compile again.
void FrameCacheDropModels() {
    if (s_cachedModels.Count())
        GrModelReleaseCached(s_cachedModels.Count(), s_cachedModels.Ptr());
    s_cachedModels.SetCount(0);
    s_commandFrames.SetCount(0);
    s_commands.SetCount(0);
    ++s_commandGeneration;
}

// Doesn't compile anything: the count is 0 between an invalidation and the next draw. The array
// belongs to the cache and changes with the next compile.
const FrameCacheCommand* FrameCacheGetCommands(unsigned* count) {
    *count = s_commands.Count();
    return s_commands.Ptr();
}

// ---- the draw order ----

static void Walk(Frame* frame, int depth, int* highest) {
    if (frame->state.Test(FRAME_STATE_HIDING))
        return;
    if (!(frame->state.Test(FRAME_STATE_INTERFACE) && s_interfaceHidden)) {
        frame->m_cacheDepth = depth;
        s_order.Add(frame);
    }
    // m is the greatest depth reached so far in this subtree, raised by the recursive calls.
    int m = depth;
    int next = depth + 1;
    bool first = true;
    int prevLayer = 0;
    TList<CFrameRelation>& children = frame->m_relation.m_depthList;
    for (CFrameRelation* rel = children.Head(); rel; rel = children.Next(rel)) {
        Frame* child = rel->m_frame;
        if (!child)
            continue;
        // Siblings in one layer share a depth so that their models can be batched; a new layer
        // starts above all that earlier siblings reached. With the parent at 2, two children in
        // layer 0 both get 3; if one has a child at 4, a sibling in layer 1 gets 5.
        if (!first && rel->m_layer != prevLayer)
            next = m + 1;
        first = false;
        prevLayer = rel->m_layer;
        // Popups and overlays are walked by RebuildOrder from their own lists, above the root's
        // tree.
        if (child->m_styles & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))
            continue;
        Walk(child, next, &m);
    }
    if (m > *highest)
        *highest = m;
}

static void RebuildOrder() {
    s_order.SetCount(0);
    s_overlays.SetCount(0);
    s_popups.SetCount(0);
    // The popup table's head is the active popup: it draws last.
    for (Frame* popup = FramePopupLast(); popup; popup = FramePopupPrev(popup))
        s_popups.Add(popup);
    for (Frame* overlay = FrameOverlayFirst(); overlay; overlay = FrameOverlayNext(overlay))
        s_overlays.Add(overlay);

    int highest = 0;
    if (Frame* root = FrameGetRoot())
        Walk(root, 0, &highest);
    // Each popup starts above everything walked before it: if the tree reaches 5, the first popup
    // gets 6, and if its children get 7, the next popup gets 8.
    for (unsigned i = 0; i < s_popups.Count(); ++i)
        if (FrameStateIsVisible(s_popups[i]))
            Walk(s_popups[i], highest + 1, &highest);
    // Overlays follow the popups, lower layers first; the stable sort keeps list order within a
    // layer.
    std::stable_sort(s_overlays.Ptr(), s_overlays.Ptr() + s_overlays.Count(),
                     [](const Frame* a, const Frame* b) { return a->m_relation.m_layer < b->m_relation.m_layer; });
    for (unsigned i = 0; i < s_overlays.Count(); ++i)
        if (FrameStateIsVisible(s_overlays[i]))
            Walk(s_overlays[i], highest + 1, &highest);
    // Walk adds frames subtree by subtree, while Compile needs equal depths side by side.
    // Stability keeps walk order within a depth.
    std::stable_sort(s_order.Ptr(), s_order.Ptr() + s_order.Count(),
                     [](const Frame* a, const Frame* b) { return a->m_cacheDepth < b->m_cacheDepth; });
    s_orderValid = true;
}

static void EnsureOrder() {
    if (!s_orderValid) {
        RebuildOrder();
        // The compiled commands came from the previous order, so they go too.
        FrameCacheDropModels();
    }
}

// The returned array is the cache's own and holds only until the order is next invalidated.
Frame** FrameCacheGetOrder(unsigned* count) {
    if (!count) {
        AssertFail("count", __FILE__, __LINE__);
        return nullptr;
    }
    EnsureOrder();
    *count = s_order.Count();
    return s_order.Ptr();
}

int FrameCacheGetDepth(Frame* frame) {
    EnsureOrder();
    return frame->m_cacheDepth;
}

void FrameCacheSetInterfaceHidden(bool hidden) {
    if (s_interfaceHidden != hidden) {
        s_interfaceHidden = hidden;
        FrameCacheInvalidateOrder();
    }
}

// ---- compiling ----

static TArray<HGrModel>* Bucket(unsigned index) {
    while (s_buckets.Count() <= index)
        s_buckets.Add(new TArray<HGrModel>(BUCKET_CHUNK));
    return s_buckets[index];
}

// Turns each filled bucket into one command, in bucket order. Commands store an index rather than
// a pointer because s_cachedModels may move as it grows.
static void FlushBuckets() {
    for (unsigned i = 0; i < s_buckets.Count(); ++i) {
        TArray<HGrModel>* bucket = s_buckets[i];
        if (!bucket->Count())
            continue;
        unsigned index = s_cachedModels.Count();
        s_commands.Add(FrameCacheCommand{FRAME_CACHE_CMD_MODELS, index, bucket->Count()});
        s_cachedModels.Append(bucket->Ptr(), bucket->Count());
        GrModelAddCached(bucket->Count(), s_cachedModels.Ptr() + index);
        bucket->SetCount(0);
    }
}

struct LayerGroup {
    unsigned first, last;
    bool client;
    unsigned command;
};
// The ten content layers in drawing order: 0-3 and 9 are clipped by the parent's rect, 4-8 by the
// frame's own.
static const LayerGroup s_groups[3] = {
    {0, 3, false, FRAME_CACHE_CMD_FRAME_VIEWPORT},
    {4, 8, true, FRAME_CACHE_CMD_CLIENT_VIEWPORT},
    {9, 9, false, FRAME_CACHE_CMD_FRAME_VIEWPORT},
};

static bool SameRect(const FrameRectF& a, const FrameRectF& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Builds the command list from the sorted order. Frames of equal depth under the same viewport
// share buckets: two siblings with models in layers 0 and 1 give two model commands, not four.
// s_cachedModels must be empty on entry, as FlushBuckets appends to it.
static void Compile() {
    s_commands.SetCount(0);
    s_commandFrames.SetCount(0);
    FrameRectF screen = FrameCacheScreenRect();
    FrameRectF last = {0, 0, 0, 0};
    bool haveLast = false, visible = false;
    int prevDepth = INT_MIN;
    for (unsigned n = 0; n < s_order.Count(); ++n) {
        Frame* frame = s_order[n];
        // A deeper frame must draw over the shallower ones, so their models are emitted first.
        if (n && frame->m_cacheDepth != prevDepth)
            FlushBuckets();
        prevDepth = frame->m_cacheDepth;
        bool custom = (frame->m_styles & FRAME_STYLE_CLIP) != 0;
        unsigned bucket = 0;
        int frameIndex = -1;
        // Registers the frame at its first command only; later commands of the same frame reuse
        // the index.
        auto commandFrame = [&]() {
            if (frameIndex < 0)
                frameIndex = (int)s_commandFrames.Add(frame);
            return (unsigned)frameIndex;
        };
        for (const LayerGroup& group : s_groups) {
            FrameRectF rect = FrameCacheGroupRect(frame, group.client);
            // last carries over from frame to frame, so neighbours with the same clip rect need no
            // new viewport command and their batch goes on.
            if (!haveLast || !SameRect(rect, last)) {
                last = rect;
                haveLast = true;
                // The strict comparison rejects empty overlaps: on a screen 800 wide, a rect from
                // 800 to 900 gives 800 < 800 and is skipped.
                visible = std::max(rect.x0, screen.x0) < std::min(rect.x1, screen.x1) &&
                          std::max(rect.y0, screen.y0) < std::min(rect.y1, screen.y1);
                if (visible) {
                    // Models gathered so far belong to the previous viewport and must be emitted
                    // before it changes.
                    FlushBuckets();
                    s_commands.Add(FrameCacheCommand{group.command, commandFrame(), 0});
                }
            }
            if (!visible)
                continue;
            // One custom draw command per frame, placed when its client group is reached and
            // visible.
            if (custom && group.client) {
                custom = false;
                s_commands.Add(FrameCacheCommand{FRAME_CACHE_CMD_CUSTOM, commandFrame(), 0});
            }
            // The first layer without models ends the frame's layers; a
            // frame with a custom draw still goes on to its next group.
            bool stop = false;
            for (unsigned layer = group.first; layer <= group.last; ++layer) {
                TArray<HGrModel>* models = Bucket(bucket);
                unsigned before = models->Count();
                bool has = FrameContentGetModels(frame, layer, models);
                // The next layer of this frame goes into a later bucket, so it draws above this
                // one; a layer that added nothing uses no bucket.
                if (models->Count() != before)
                    ++bucket;
                if (!has) {
                    stop = !custom;
                    break;
                }
            }
            if (stop)
                break;
        }
    }
    FlushBuckets();
}

// ---- executing ----

static bool ViewportOf(Frame* frame, bool client, const FrameRectF& screen, GrViewport* v) {
    FrameRectF r = FrameCacheGroupRect(frame, client);
    float w = screen.x1 - screen.x0, h = screen.y1 - screen.y0;
    if (w <= 0.0f || h <= 0.0f) {
        *v = GrViewport{0, 0, 0, 0};
        return false;
    }
    v->x0 = std::max(r.x0 / w, 0.0f);
    v->y0 = std::max(r.y0 / h, 0.0f);
    v->x1 = std::min(r.x1 / w, 1.0f);
    v->y1 = std::min(r.y1 / h, 1.0f);
    return v->x1 >= v->x0 && v->y1 >= v->y0;
}

static void Execute(float dt) {
    FrameRectF screen = FrameCacheScreenRect();
    GrViewport last = {0, 0, 0, 0};
    unsigned generation = s_commandGeneration;
    // The count alone wouldn't do: a handler could cause the list to be emptied and filled again,
    // leaving n inside a different list.
    for (unsigned n = 0; n < s_commands.Count() && generation == s_commandGeneration; ++n) {
        // A copy, since the custom draw message may empty the list while this command is being
        // handled.
        FrameCacheCommand cmd = s_commands[n];
        switch (cmd.type) {
        case FRAME_CACHE_CMD_MODELS:
            GrDeviceRenderModels(nullptr, cmd.count, s_cachedModels.Ptr() + cmd.index, 1);
            break;
        case FRAME_CACHE_CMD_CUSTOM: {
            Frame* frame = s_commandFrames[cmd.index];
            if (frame->state.Test(FRAME_STATE_NO_DRAW_MSG))
                break;
            FrameCustomRenderRecord record = {dt, last.x0, last.y0, last.x1, last.y1};
            FrameSendInternal(frame, FRAME_MSG_CUSTOM_RENDER, (uintptr_t)&record, 0);
            break;
        }
        case FRAME_CACHE_CMD_CLIENT_VIEWPORT:
        case FRAME_CACHE_CMD_FRAME_VIEWPORT: {
            bool client = cmd.type == FRAME_CACHE_CMD_CLIENT_VIEWPORT;
            // The rect is read from the frame now, not stored at compile time. If it is invalid,
            // the device keeps the viewport it had.
            if (ViewportOf(s_commandFrames[cmd.index], client, screen, &last))
                GrDeviceSetViewport(nullptr, last);
            else if (client)
                LogMsg(1, "FrCache: ignored invalid client viewport rect (%0.6f,%0.6f,%0.6f,%0.6f)", last.x0,
                       last.y0, last.x1, last.y1);
            else
                LogMsg(1, "FrCache: ignored invalid frame viewport rect (%0.6f,%0.6f,%0.6f,%0.6f)", last.x0,
                       last.y0, last.x1, last.y1);
            break;
        }
        }
    }
    // Also reached after an early stop, so later drawing starts with the full screen.
    GrDeviceSetViewport(nullptr, GrViewport{0.0f, 0.0f, 1.0f, 1.0f});
}

void FrameCacheDraw(float dt) {
    if (!s_orderValid) {
        RebuildOrder();
        FrameCacheDropModels();
        Compile();
    } else if (!s_commands.Count()) {
        // The order can be valid without commands, for instance when FrameCacheGetOrder rebuilt it
        // since the last draw.
        Compile();
    }
    Execute(dt);
}
