// Agent shadows.
//
// Every shadow is a map overlay under its model.  A shadow that holds a
// texture of one of the quality's texture groups is a silhouette: each
// frame its model is drawn flat white (the device's fog set so that every
// depth is fully fogged) from the light through an orthographic view into
// the one shared 256 x 256 render target, and the target is copied by a
// rectangle model into the shadow's own texture, which the overlay lays on
// the ground over the rectangle (-W, -W, W + H cot θ, W) around the model.
// Every other shadow is a round blob of the blob texture.
//
// The light comes from the negative x side at the elevation θ of the
// environment being faded to, read once at initialisation and clamped to
// 40-85 degrees so that shadows never grow endless nor vanish under the
// model.
//
// Textures are handed out by group (mode 2: one of 128², 3: nine of 128²,
// 4: thirty-two of 256²) to the shadows nearest the focus agent.  When the
// nearest shadows change, a proximity transition fades the changing
// shadows out in 0.25 s, swaps their textures, and fades them back in.  A
// new shadow takes a free texture only while its group has more free
// textures than it promised to shadows fading in; right after a group
// table is built every texture counts as promised, so new shadows stay
// blobs until the first transition hands the textures out.  A model at
// least 150 wide or 200 high never gets a silhouette.
//
// Silhouette extents grow by a margin of 10 at once and shrink only after
// 500 frames without growth, so the overlay's rectangle is seldom rebuilt.
#include "qv/agentview/avshadow.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grbound.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapoverlay.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlquery.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avview.h"
#include "qv/pref/prapi.h"

namespace {

// The clamp also bounds the ground rectangle, whose far edge reaches H * cot θ past the model. At
// 40 degrees the cotangent is about 1.19, so a model 200 high reaches 238 units; at 85 degrees it
// is about 0.087 and the same model reaches 17.5. It keeps the sine well above zero too, so the
// division for the cotangent cannot blow up.
const float SHADOW_ANGLE_MIN = 0.69813174f;     // 40 degrees
const float SHADOW_ANGLE_MAX = 1.4835298f;      // 85 degrees
const float SHADOW_LARGE_WIDTH = 150.0f;
const float SHADOW_LARGE_HEIGHT = 200.0f;
const float SHADOW_MARGIN = 10.0f;
const unsigned SHADOW_RESIZE_FRAMES = 500;
const float SHADOW_BLOB_MAX = 150.0f;
const unsigned SHADOW_OVERLAY_LAYER_FLAGS = 10;
const unsigned SHADOW_BLOB_TEXTURE_FLAGS = 32;
// Up to this distance a shadow has full strength; AvShadowUpdate fades it linearly beyond.
const float SHADOW_FADE_NEAR = 1000.0f;
// Alpha per second. A positive m_alphaRate fades out and a negative one fades in, because
// AvShadowUpdate subtracts rate times elapsed time.
const float SHADOW_TRANSITION_RATE = 4.0f;      // 0.25 s
// Half of SHADOW_DEPTH, so the model's centre lies in the middle of the orthographic depth range.
const float SHADOW_EYE_DISTANCE = 12500.0f;
const float SHADOW_DEPTH = 25000.0f;
const float SHADOW_INSET = 1.0f / 1024.0f;
const unsigned SHADOW_CAP_RENDER_TARGETS = 0x80000;
const unsigned SHADOW_DRAW_FLAGS = MODEL_DRAW_NO_DETAIL | MODEL_DRAW_HIDE_CLOUDS;

// One group: how many textures to ask for and their size. The tables below are static, so
// ShadowSetGroupTable can tell by pointer and count whether the table has changed.
struct ShadowGroupRow {
    unsigned count, width, height;
};

const ShadowGroupRow SHADOW_ROWS_MODE2[] = {{1, 128, 128}};
const ShadowGroupRow SHADOW_ROWS_MODE3[] = {{9, 128, 128}};
const ShadowGroupRow SHADOW_ROWS_MODE4[] = {{32, 256, 256}};

// State of one shadow, owned through its handle. The module's lists hold plain pointers to it, so
// the destructor must take it out of them. A texture index of 0 or more goes with a valid m_group;
// both are -1 for a blob.
class CViewShadow : public CRefObject {
public:
    ~CViewShadow() override;

    TLink<CViewShadow> m_link;
    // Half width and height that the overlay rectangle is built from at present, margin included
    // after a growth.
    float m_maxWidth = 0.0f, m_maxHeight = 0.0f;
    // Largest extents measured since the last rectangle change; they become the new extents when
    // the shadow may shrink.
    float m_windowWidth = 0.0f, m_windowHeight = 0.0f;
    unsigned m_frames = 0;
    float m_alpha = 1.0f;
    float m_alphaRate = 0.0f;
    HMapOverlay m_overlay = nullptr;
    MathVec3 m_position = {0.0f, 0.0f, 0.0f};
    // Sort key written by ShadowSortAround: a squared distance, or 0 for a shadow with
    // m_keepFirst, not a length.
    float m_distance = 0.0f;
    // The overlay has to be fitted afresh because the shadow changes between blob and silhouette.
    // ShadowFitExtents consumes it for a silhouette, AvShadowUpdate for a blob.
    bool m_reset = false;
    int m_group = -1;
    // Index into s_shadow.textures, which runs through all groups, not an index within the group.
    int m_textureIndex = -1;
    // Group to move to when the transition finishes; -1 means none, or that the shadow becomes a
    // blob.
    int m_pendingGroup = -1;
    uint8_t m_inProximityTransition = 0;
    uint32_t m_keepFirst = 0;
};

// Module state shared by all shadows. Per frame, AvShadowUpdate fades and draws each shadow,
// AvShadowProximityUpdate starts a transition when the ranking has changed, and
// AvShadowFinishTransition swaps the textures once the fade-out is over. A texture's index is
// either on its group's free stack or held by one shadow, and everything that moves textures keeps
// that balance.
struct ShadowState {
    bool initialized = false;
    unsigned mode = 0;
    float sinTheta = 0.0f, cosTheta = 1.0f, cotTheta = 0.0f, theta = 0.0f;
    HGrTexture blob = nullptr;
    HGrTexture target = nullptr;
    HGrModel rectModel = nullptr;
    // Scratch list refilled by ShadowDrawModel for one model at a time; the code only empties it
    // and does not close the handles in it.
    TArray<HGrModel> renderList;
    const ShadowGroupRow* rows = nullptr;
    unsigned rowCount = 0;
    std::vector<std::vector<unsigned>> freeIndices;     // m_freeIndices, per group
    // Free textures per group that AvShadowCreate must leave alone. AvShadowProximityUpdate
    // recounts them; the value then stands until its next full pass.
    std::vector<unsigned> reserved;                     // per group
    TArray<HGrTexture> textures;                        // m_texture, all groups
    // Shadows that compete for textures. Large ones are left out by AvShadowCreate, so they are
    // never ranked.
    TArray<CViewShadow*> shadows;
    TArray<CViewShadow*> transition;                    // s_transitionArray
    // Overlays of shadows closed during a frame: the frame's render list
    // may hold their models, so they close at the next agent-view update.
    TArray<HMapOverlay> closing;
};

ShadowState s_shadow;

CViewShadow* ShadowFromHandle(HShadow handle) {
    return handle ? static_cast<CViewShadow*>(HandleGetObject(handle, 0)) : nullptr;
}

void ShadowRemoveFrom(TArray<CViewShadow*>* list, CViewShadow* shadow) {
    for (unsigned i = 0; i < list->Count(); ++i)
        if (list->Ptr()[i] == shadow) {
            list->RemoveAt(i);
            return;
        }
}

bool ShadowRenderTargetsSupported() {
    // The capability is asked of the default device, so its existence is tested first.
    return GrDeviceHasDefault() && (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & SHADOW_CAP_RENDER_TARGETS) != 0;
}

// Puts the held index back on the free stack of m_group. Callers must do this before they change
// m_group, or the texture would land in the wrong group's stack. m_group itself is left as it is,
// and a shadow without a texture is passed over.
void ShadowReturnTexture(CViewShadow* s) {
    if (s->m_textureIndex < 0)
        return;
    if (s->m_group < 0 || (unsigned)s->m_group >= s_shadow.freeIndices.size()) {
        AssertFail("group < m_freeIndices.Count()", __FILE__, __LINE__);
        s->m_textureIndex = -1;
        return;
    }
    if ((unsigned)s->m_textureIndex >= s_shadow.textures.Count()) {
        AssertFail("index < m_texture.Count()", __FILE__, __LINE__);
        s->m_textureIndex = -1;
        return;
    }
    s_shadow.freeIndices[(unsigned)s->m_group].push_back((unsigned)s->m_textureIndex);
    s->m_textureIndex = -1;
}

// Pops a texture for the group already set in m_group; with no group it does nothing, so
// ShadowRegroup can call it for demoted shadows as well. If the stack is empty the shadow falls
// back to a blob and is marked for refitting.
void ShadowTakeTexture(CViewShadow* s) {
    if (s->m_group < 0)
        return;
    std::vector<unsigned>& stack = s_shadow.freeIndices[(unsigned)s->m_group];
    if (stack.empty()) {
        AssertFail("m_freeIndices[group].Count()", __FILE__, __LINE__);
        s->m_group = -1;
        s->m_reset = true;
        return;
    }
    s->m_textureIndex = (int)stack.back();
    stack.pop_back();
}

// The overlay's layer shows the shadow's texture, or the blob.
void ShadowShowTexture(CViewShadow* s) {
    if (!s->m_overlay)
        return;
    HGrTexture texture = s->m_textureIndex >= 0 ? s_shadow.textures.Ptr()[s->m_textureIndex] : s_shadow.blob;
    if (texture)
        MapOverlaySetLayer(s->m_overlay, 0, texture);
}

// Either limit alone makes a model large, and the limits themselves count: a file width of 100 at
// scale 1.5 gives 150 and is large.
bool ShadowIsLarge(HModel model) {
    float w = 0.0f, top = 0.0f, bottom = 0.0f;
    ModelGetFilePoint(model, 0, &w, &top, &bottom);
    const float s = ModelGetScale(model);
    return s * w >= SHADOW_LARGE_WIDTH || s * (top - bottom) >= SHADOW_LARGE_HEIGHT;
}

// Resizes the existing overlay, or creates one if the blob texture loaded. The radius is three
// quarters of the scaled file value, capped: 100 at scale 1 gives 75, while 240 would give 180 and
// is cut to 150.
void ShadowBlobSetup(CViewShadow* s, HModel model) {
    float a = 0.0f, b = 0.0f, c = 0.0f;
    ModelGetFilePoint(model, 1, &a, &b, &c);
    const float radius = fminf(ModelGetScale(model) * a * 0.75f, SHADOW_BLOB_MAX);
    if (s->m_overlay) {
        MapOverlaySetRadius(s->m_overlay, radius);
    } else if (s_shadow.blob) {
        const unsigned flags = SHADOW_OVERLAY_LAYER_FLAGS;
        s->m_overlay = MapOverlayCreate(radius, 1, &s_shadow.blob, &flags);
    }
}

// Fits the silhouette extents to the models of the render list.
void ShadowFitExtents(CViewShadow* s) {
    // The z range starts inverted, so a range that was never filled in is recognised below and
    // gives a height of 0.
    float reach = 0.0f, zRange[2] = {HUGE_VALF, -HUGE_VALF};
    GrBoundModelsAroundPoint(s_shadow.renderList.Count(), s_shadow.renderList.Ptr(), &s->m_position, &reach, zRange);
    float w = fminf(reach, SHADOW_LARGE_WIDTH);
    // Up is negative z here: the smallest z is the model's top, and the height is measured from
    // the shadow's position up to it.
    float h = s_shadow.renderList.Count() && zRange[0] != HUGE_VALF ? s->m_position.z - zRange[0] : 0.0f;
    h = fminf(h, SHADOW_LARGE_HEIGHT);
    // Zero extents make any positive size count as growth, which forces the rectangle to be set
    // and replaces a blob's round shape.
    if (s->m_reset) {
        s->m_maxWidth = s->m_maxHeight = 0.0f;
        s->m_reset = false;
    }
    bool changed = false;
    // The margin is added only on growth. A first width of 40 stores 50; 45 then changes nothing,
    // and 52 stores 62. Since the cap of 150 applies before the margin, the stored width can reach
    // 160.
    if (w > s->m_maxWidth) {
        s->m_maxWidth = w + SHADOW_MARGIN;
        changed = true;
    }
    if (h > s->m_maxHeight) {
        s->m_maxHeight = h + SHADOW_MARGIN;
        changed = true;
    }
    if (!changed) {
        s->m_windowWidth = fmaxf(s->m_windowWidth, w);
        s->m_windowHeight = fmaxf(s->m_windowHeight, h);
        // After 500 frames in a row without growth the extents drop to the largest ones seen in
        // that time, without a margin. If that was 35, a later width of 36 counts as growth and
        // stores 46.
        if (++s->m_frames >= SHADOW_RESIZE_FRAMES) {
            s->m_maxWidth = s->m_windowWidth;
            s->m_maxHeight = s->m_windowHeight;
            changed = true;
        }
    }
    if (!changed)
        return;
    // Both growth and shrinking start a new observation window.
    s->m_windowWidth = s->m_windowHeight = 0.0f;
    s->m_frames = 0;
    const float W = s->m_maxWidth, H = s->m_maxHeight;
    // Only the far x side is lengthened, since the light comes from negative x. With W = 50, H =
    // 90 and θ = 45 degrees the rectangle is (-50, -50, 140, 50).
    const float rect[4] = {-W, -W, W + H * s_shadow.cotTheta, W};
    if (s->m_overlay) {
        // An empty rectangle creates no overlay; a later call tries again once the extents have
        // grown.
        MapOverlaySetRect(s->m_overlay, rect);
    } else if (rect[2] > rect[0] && rect[3] > rect[1] && s->m_textureIndex >= 0) {
        const unsigned flags = SHADOW_OVERLAY_LAYER_FLAGS;
        HGrTexture texture = s_shadow.textures.Ptr()[s->m_textureIndex];
        s->m_overlay = MapOverlayCreateRect(rect, 1, &texture, &flags);
    }
}

// Collects the model's render models into the shared list, which replaces the previous shadow's.
// The list must be used before the next shadow is drawn.
void ShadowDrawModel(HModel model, float seconds) {
    s_shadow.renderList.Truncate(0);
    ModelDraw(model, seconds, &s_shadow.renderList, SHADOW_DRAW_FLAGS);
}

// ---- render target ----

void ShadowCreateTarget() {
    // Does nothing when the target exists, so both AvShadowInitialize and a mode change can call
    // it. If the target or the copy model cannot be made, ShadowRenderSilhouette finds one of them
    // null and draws no silhouette.
    if (s_shadow.target || !ShadowRenderTargetsSupported())
        return;
    s_shadow.target = GrTextureCreateRenderTarget(Coord2u{AV_SHADOW_TARGET_SIZE, AV_SHADOW_TARGET_SIZE}, true);
    if (!s_shadow.target) {
        LogMsg(LOG_SEVERITY_WARNING, "AvShadow: the silhouette render target was refused");
        return;
    }
    const unsigned op = GR_TEXOP_LOAD;
    const uint32_t flags = 0;
    const int array = 0, transform = -1;
    HGrMaterial material = GrMaterialCreate(1, &s_shadow.target, &op, &flags, &array, &transform,
                                            GR_MATERIAL_DISABLE_CULLING, GR_SORT_OPAQUE);
    if (!material)
        return;
    const GrRect unit = {0.0f, 0.0f, 1.0f, 1.0f};
    const GrRect inset = {SHADOW_INSET, SHADOW_INSET, 1.0f - SHADOW_INSET, 1.0f - SHADOW_INSET};
    s_shadow.rectModel = GrBuildRectModel(&inset, 0.5f, 1, material);
    HandleClose(material);
    if (!s_shadow.rectModel)
        return;
    // The copy draws the unit square under its own projection, bound once.
    for (unsigned stack : {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION}) {
        // The caller's three matrices are saved here and restored after the bind, so creating the
        // target in mid-session leaves them untouched.
        GrTransformPush(stack);
        GrTransformLoadIdentity(stack);
    }
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &unit, 1.0f);
    GrModelStoreWorldTransform(s_shadow.rectModel, 0);
    GrModelBindTransform(s_shadow.rectModel);
    for (unsigned stack : {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION})
        GrTransformPop(stack, 1);
}

// ---- texture groups ----

void ShadowRowsOfMode(unsigned mode, const ShadowGroupRow** rows, unsigned* count) {
    *rows = nullptr;
    *count = 0;
    // Without render targets each mode gets an empty table, which leaves every shadow a blob.
    if (!ShadowRenderTargetsSupported())
        return;
    switch (mode) {
        case 2: *rows = SHADOW_ROWS_MODE2; *count = 1; break;
        case 3: *rows = SHADOW_ROWS_MODE3; *count = 1; break;
        case 4: *rows = SHADOW_ROWS_MODE4; *count = 1; break;
        default: break;
    }
}

// Cancels a transition that has not swapped yet. Its shadows still hold their old groups and
// textures, so it is enough to restore full alpha and forget the pending groups.
void ShadowClearTransition() {
    for (unsigned i = 0; i < s_shadow.transition.Count(); ++i) {
        CViewShadow* s = s_shadow.transition.Ptr()[i];
        s->m_pendingGroup = -1;
        s->m_inProximityTransition = 0;
        s->m_alpha = 1.0f;
        s->m_alphaRate = 0.0f;
    }
    s_shadow.transition.Truncate(0);
}

// Closes the textures and drops all indices to them, so no shadow may still hold an index when
// this runs. ShadowSetGroupTable and AvShadowShutdown return them first.
void ShadowReleaseTextures() {
    for (unsigned i = 0; i < s_shadow.textures.Count(); ++i)
        HandleCloseSafe(s_shadow.textures.Ptr()[i]);
    s_shadow.textures.Clear();
    s_shadow.freeIndices.clear();
    s_shadow.reserved.clear();
}

// Every shadow becomes a blob, then the groups of the table are built.
void ShadowSetGroupTable(const ShadowGroupRow* rows, unsigned count) {
    if (rows == s_shadow.rows && count == s_shadow.rowCount)
        return;
    for (unsigned i = 0; i < s_shadow.shadows.Count(); ++i) {
        CViewShadow* s = s_shadow.shadows.Ptr()[i];
        if (s->m_group < 0)
            continue;
        // Returned while the old free stacks still exist, and the overlay is switched to the blob
        // before the old textures are closed.
        ShadowReturnTexture(s);
        s->m_group = -1;
        s->m_reset = true;
        ShadowShowTexture(s);
    }
    ShadowClearTransition();
    ShadowReleaseTextures();
    s_shadow.rows = rows;
    s_shadow.rowCount = count;
    s_shadow.freeIndices.resize(count);
    s_shadow.reserved.resize(count);
    for (unsigned g = 0; g < count; ++g) {
        for (unsigned k = 0; k < rows[g].count; ++k) {
            HGrTexture texture = GrTextureCreateRenderTarget(Coord2u{rows[g].width, rows[g].height}, true);
            if (!texture) {
                LogMsg(LOG_SEVERITY_WARNING, "AvShadow: shadow texture %u of group %u was refused", k, g);
                // A refused texture just makes the group smaller: with 2 of 9 refused, the group
                // works with 7. This is why later code counts with ShadowGroupSize and does not
                // read the table.
                continue;
            }
            s_shadow.freeIndices[g].push_back(s_shadow.textures.Add(texture));
        }
        // Promised until the first proximity transition hands them out.
        s_shadow.reserved[g] = (unsigned)s_shadow.freeIndices[g].size();
    }
}

// ---- sorting and regrouping ----

float ShadowSortKey(const CViewShadow* s, const MathVec3& p) {
    if (s->m_keepFirst)
        return 0.0f;
    const float dx = s->m_position.x - p.x, dy = s->m_position.y - p.y, dz = s->m_position.z - p.z;
    return dx * dx + dy * dy + dz * dz + 0.0001f;
}

// Quicksort of the shadow list by distance, on an explicit stack with the
// middle element as pivot.
void ShadowSortAround(const MathVec3& p) {
    const unsigned count = s_shadow.shadows.Count();
    if (!count) {
        AssertFail("count != 0", __FILE__, __LINE__);
        return;
    }
    // The list must not be ranked anew during a transition; ShadowRegroup clears the transition
    // first and AvShadowProximityUpdate returns early.
    if (s_shadow.transition.Count()) {
        AssertFail("s_transitionArray.Count() == 0", __FILE__, __LINE__);
        return;
    }
    CViewShadow** a = s_shadow.shadows.Ptr();
    for (unsigned i = 0; i < count; ++i)
        a[i]->m_distance = ShadowSortKey(a[i], p);
    // Holds pairs of lo and hi, pushed in that order, so hi is popped first. The indices are
    // signed because last - 1 can be -1; such empty ranges are dropped by the test below.
    TArray<int> stack;
    stack.Add(0);
    stack.Add((int)count - 1);
    while (stack.Count()) {
        const int hi = stack.Pop();
        const int lo = stack.Pop();
        if (lo >= hi)
            continue;
        const int mid = lo + (hi - lo) / 2;
        CViewShadow* t = a[lo];
        a[lo] = a[mid];
        a[mid] = t;
        const float pivot = a[lo]->m_distance;
        int last = lo;
        // Moves all smaller keys next to the pivot at lo, then the swap after the loop puts the
        // pivot between the halves. For 9, 1, 4 the pivot is 1 and the order becomes 1, 9, 4; the
        // range of 9 and 4 is then sorted to 4, 9. Equal keys go to the upper half.
        for (int i = lo + 1; i <= hi; ++i)
            if (a[i]->m_distance < pivot) {
                ++last;
                t = a[last];
                a[last] = a[i];
                a[i] = t;
            }
        t = a[lo];
        a[lo] = a[last];
        a[last] = t;
        stack.Add(lo);
        stack.Add(last - 1);
        stack.Add(last + 1);
        stack.Add(hi);
    }
}

// The number of textures group g owns (free or held).
unsigned ShadowGroupSize(unsigned g) {
    unsigned n = (unsigned)s_shadow.freeIndices[g].size();
    for (unsigned i = 0; i < s_shadow.shadows.Count(); ++i)
        if (s_shadow.shadows.Ptr()[i]->m_group == (int)g && s_shadow.shadows.Ptr()[i]->m_textureIndex >= 0)
            ++n;
    return n;
}

// Hands the textures to the shadows nearest p at once.
void ShadowRegroup(const MathVec3& p) {
    // A running transition is dropped, since the groups are reassigned here without a fade.
    ShadowClearTransition();
    if (!s_shadow.shadows.Count())
        return;
    ShadowSortAround(p);
    TArray<CViewShadow*> changed;
    std::vector<unsigned> sizes(s_shadow.rowCount);
    // The sizes are taken before anything moves and do not depend on who holds the textures.
    for (unsigned g = 0; g < s_shadow.rowCount; ++g)
        sizes[g] = ShadowGroupSize(g);
    unsigned next = 0;
    for (unsigned g = 0; g < s_shadow.rowCount; ++g) {
        for (unsigned k = 0; k < sizes[g] && next < s_shadow.shadows.Count(); ++k, ++next) {
            CViewShadow* s = s_shadow.shadows.Ptr()[next];
            // A shadow that stays in its group keeps its texture and extents.
            if (s->m_group == (int)g)
                continue;
            ShadowReturnTexture(s);
            if (s->m_group < 0)
                s->m_reset = true;
            s->m_group = (int)g;
            changed.Add(s);
        }
    }
    // Shadows beyond the last texture become blobs; those that already are need no change.
    for (; next < s_shadow.shadows.Count(); ++next) {
        CViewShadow* s = s_shadow.shadows.Ptr()[next];
        if (s->m_group < 0)
            continue;
        ShadowReturnTexture(s);
        s->m_group = -1;
        s->m_reset = true;
        changed.Add(s);
    }
    // Textures are taken only after all losers have returned theirs. With a single texture, the
    // new nearest shadow comes first in the list, while the former holder is reached only in the
    // second loop; taking at once would find the stack empty.
    for (unsigned i = 0; i < changed.Count(); ++i) {
        CViewShadow* s = changed.Ptr()[i];
        ShadowTakeTexture(s);
        ShadowShowTexture(s);
    }
}

// Starts the fade-out. The shadow goes on drawing with its old group and texture until
// AvShadowFinishTransition applies the pending group. At 4 per second, 0.1 s brings alpha from 1
// to 0.6.
void ShadowJoinTransition(CViewShadow* s, int pendingGroup) {
    if (s->m_inProximityTransition) {
        AssertFail("m_inProximityTransition == false", __FILE__, __LINE__);
        return;
    }
    s->m_alpha = 1.0f;
    s->m_alphaRate = SHADOW_TRANSITION_RATE;
    s->m_pendingGroup = pendingGroup;
    s->m_inProximityTransition = 1;
    s_shadow.transition.Add(s);
}

// ---- silhouettes ----

void ShadowRenderSilhouette(CViewShadow* s, HModel model, uint32_t plane, float seconds) {
    const MapPoint point = {s->m_position.x, s->m_position.y, plane};
    const MathVec2 rotation = {0.0f, 1.0f};
    if (s->m_overlay)
        MapOverlayUpdate(s->m_overlay, &point, 0, &rotation);
    // The model is drawn into the list before the extents are fitted, because they are measured
    // from that list. Fitting may also create the overlay, so it precedes the early return.
    ShadowDrawModel(model, seconds);
    ShadowFitExtents(s);
    if (!s_shadow.target || !s_shadow.rectModel || !s_shadow.renderList.Count() || s->m_textureIndex < 0)
        return;

    GrDevicePushFog(nullptr);
    const unsigned white = 0xFFFFFFFFu;
    GrDeviceSetFog(nullptr, &white, 1.0f / 1024.0f, 1.00390625f);

    // h is half the height. The box of half width W and half height h covers e to each side of the
    // view axis: with W = 60, H = 100 and θ = 45 degrees, e = (60 + 50) * 0.707, about 77.8. The
    // ground rectangle is 220 long and, seen at that angle, 220 * 0.707 = 155.6 wide, which is 2e,
    // so silhouette and rectangle match.
    const float W = s->m_maxWidth, h = s->m_maxHeight * 0.5f;
    const float e = W * s_shadow.sinTheta + h * s_shadow.cosTheta;
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    const GrRect rect = {-e, -W, e, W};
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &rect, SHADOW_DEPTH);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    const MathVec3 centre = {s->m_position.x, s->m_position.y, s->m_position.z - h};
    // The eye lies toward negative x and, as up is negative z, above the centre, at elevation θ.
    const MathVec3 eye = {centre.x - SHADOW_EYE_DISTANCE * s_shadow.cosTheta, centre.y,
                          centre.z - SHADOW_EYE_DISTANCE * s_shadow.sinTheta};
    // The view direction has no y part, so the y axis is never parallel to it and the rectangle's
    // y side stays upright in the image.
    const MathVec3 up = {0.0f, 1.0f, 0.0f};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &centre, &up);
    // The matrices must be bound while they are on the stacks; the models are rendered only after
    // the pops.
    GrModelBindTransforms(s_shadow.renderList.Count(), s_shadow.renderList.Ptr());
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);

    // The target changes only between sub-frames: what the caller queued
    // so far goes out first.
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, s_shadow.target, false);
    const unsigned clear = 0;
    GrDeviceClear(nullptr, DDI_CLEAR_COLOR, &clear);
    // The narrower viewport keeps the silhouette about 2.6 of the target's 256 texels away from
    // each edge, which leaves a cleared border around it.
    GrDeviceSetViewport(nullptr, GrViewport{0.01015625f, 0.01015625f, 0.9898437f, 0.9898437f});
    GrDeviceRenderModels(nullptr, s_shadow.renderList.Count(), s_shadow.renderList.Ptr(), 0);
    GrDeviceFlush(nullptr);

    // The copy itself is not fogged: the white fog would cover the black.
    const unsigned none = 0;
    GrDeviceSetFog(nullptr, &none, 0.0f, 0.0f);
    GrDeviceSetRenderTarget(nullptr, s_shadow.textures.Ptr()[s->m_textureIndex], false);
    GrDeviceSetViewport(nullptr, GrViewport{0.0f, 0.0f, 1.0f, 1.0f});
    GrDeviceRenderModels(nullptr, 1, &s_shadow.rectModel, 0);
    // The copy has to be finished before the target is switched back, and the next silhouette
    // reuses the same shared target.
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    GrDevicePopFog(nullptr);
    s_shadow.renderList.Truncate(0);
}

}  // namespace

CViewShadow::~CViewShadow() {
    // Once the module is shut down nothing empties the closing list any more, so the overlay is
    // closed directly.
    if (m_overlay && s_shadow.initialized)
        s_shadow.closing.Add(m_overlay);
    else
        HandleCloseSafe(m_overlay);
    m_overlay = nullptr;
    // After AvShadowShutdown the index is already -1, so this does not touch the cleared free
    // stacks.
    ShadowReturnTexture(this);
    ShadowRemoveFrom(&s_shadow.shadows, this);
    ShadowRemoveFrom(&s_shadow.transition, this);
    if (m_refCount)
        AssertFail("!m_refCount", __FILE__, __LINE__);
}

// ---- mode ----

void AvShadowSetMode(unsigned mode) {
    if (mode >= AV_SHADOW_MODES) {
        AssertFail("No valid case for switch variable 'value'", __FILE__, __LINE__);
        return;
    }
    if (mode == s_shadow.mode)
        return;
    // Before initialisation the mode is only remembered; AvShadowInitialize builds the target and
    // groups from it.
    s_shadow.mode = mode;
    if (!s_shadow.initialized)
        return;
    // Modes 0 and 1 have no texture groups and so need no render target.
    if (mode <= 1)
        AvShadowReleaseTarget();
    else
        ShadowCreateTarget();
    const ShadowGroupRow* rows;
    unsigned count;
    ShadowRowsOfMode(mode, &rows, &count);
    ShadowSetGroupTable(rows, count);
}

unsigned AvShadowGetMode() {
    return s_shadow.mode;
}

// ---- lifetime ----

void AvShadowInitialize() {
    uint32_t light[5];
    MapGetEnvironmentValues(1, light);
    float theta;
    memcpy(&theta, &light[4], sizeof(theta));
    // Written as a negated comparison so that a NaN angle is also replaced by the minimum.
    if (!(theta >= SHADOW_ANGLE_MIN))
        theta = SHADOW_ANGLE_MIN;
    if (theta > SHADOW_ANGLE_MAX)
        theta = SHADOW_ANGLE_MAX;
    s_shadow.theta = theta;
    s_shadow.sinTheta = sinf(theta);
    s_shadow.cosTheta = cosf(theta);
    s_shadow.cotTheta = s_shadow.cosTheta / s_shadow.sinTheta;

    if (!s_shadow.blob) {
        wchar_t path[32];
        ArchiveFileIdToPath(AV_SHADOW_BLOB_TEXTURE, path);
        s_shadow.blob = GrTextureCreateFromFile(path, SHADOW_BLOB_TEXTURE_FLAGS);
    }
    if (s_shadow.mode >= 2)
        ShadowCreateTarget();
    const ShadowGroupRow* rows;
    unsigned count;
    ShadowRowsOfMode(s_shadow.mode, &rows, &count);
    // Forgets any earlier table so that a non-empty one is always built.
    s_shadow.rows = nullptr;
    s_shadow.rowCount = 0;
    ShadowSetGroupTable(rows, count);
    s_shadow.initialized = true;
}

void AvShadowReleaseTarget() {
    HandleCloseSafe(s_shadow.rectModel);
    s_shadow.rectModel = nullptr;
    HandleCloseSafe(s_shadow.target);
    s_shadow.target = nullptr;
}

void AvShadowShutdown() {
    // Shadows still held by views become textureless blobs that leave the
    // module's lists; they go when their last handle closes.
    for (unsigned i = 0; i < s_shadow.shadows.Count(); ++i) {
        // The texture goes back before ShadowReleaseTextures drops the stacks, so the destructor
        // has nothing left to return when the view closes its handle later.
        CViewShadow* s = s_shadow.shadows.Ptr()[i];
        ShadowReturnTexture(s);
        s->m_group = -1;
        s->m_pendingGroup = -1;
        s->m_inProximityTransition = 0;
    }
    s_shadow.shadows.Clear();
    s_shadow.transition.Clear();
    for (unsigned i = 0; i < s_shadow.closing.Count(); ++i)
        HandleClose(s_shadow.closing.Ptr()[i]);
    s_shadow.closing.Clear();
    ShadowReleaseTextures();
    s_shadow.rows = nullptr;
    s_shadow.rowCount = 0;
    AvShadowReleaseTarget();
    HandleCloseSafe(s_shadow.blob);
    s_shadow.blob = nullptr;
    s_shadow.renderList.Clear();
    s_shadow.initialized = false;
}

// ---- shadows ----

HShadow AvShadowCreate(HModel model, const MathVec3& position, bool keepFirst) {
    if (!model) {
        AssertFail("model", __FILE__, __LINE__);
        return nullptr;
    }
    CViewShadow* s = new CViewShadow;
    s->m_position = position;
    s->m_keepFirst = keepFirst ? 1u : 0u;
    // From here the handle owns the object; it is closed through AvShadowClose.
    HShadow handle = (HShadow)HandleCreate(s, "HShadow", 0);

    const bool large = ShadowIsLarge(model);
    if (!large) {
        // Takes from the first group with an unpromised texture. With 9 free and 4 promised, five
        // new shadows get one and the sixth becomes a blob.
        for (unsigned g = 0; g < s_shadow.rowCount; ++g)
            if (s_shadow.freeIndices[g].size() > s_shadow.reserved[g]) {
                s->m_group = (int)g;
                ShadowTakeTexture(s);
                break;
            }
    }
    if (s->m_group < 0) {
        ShadowBlobSetup(s, model);
    } else {
        // A step of 0 seconds measures the model without passing any time, so that the overlay
        // exists from the start.
        ShadowDrawModel(model, 0.0f);
        ShadowFitExtents(s);
        s_shadow.renderList.Truncate(0);
    }
    if (!large)
        s_shadow.shadows.Add(s);
    // A large focus keeps its blob, but the others still gather around it.
    if (keepFirst && s_shadow.rowCount)
        ShadowRegroup(position);
    return handle;
}

void AvShadowClose(HShadow shadow) {
    HandleCloseSafe(shadow);
}

void AvShadowFadeOut(HShadow shadow, float seconds) {
    CViewShadow* s = ShadowFromHandle(shadow);
    if (!s)
        return;
    // The fade starts from full alpha: 2 seconds give a rate of 0.5. AvShadowUpdate applies it.
    s->m_alpha = 1.0f;
    s->m_alphaRate = seconds > 0.0f ? 1.0f / seconds : 0.0f;
}

uint32_t AvShadowColor(const uint32_t light[5], float f) {
    float term, intensity;
    // These two words hold the bits of floats; memcpy reads them as such without breaking the
    // aliasing rules.
    memcpy(&term, &light[1], sizeof(term));
    memcpy(&intensity, &light[3], sizeof(intensity));
    const uint32_t ambient = light[2];
    const float l = (0.212671f * (float)(ambient >> 16 & 0xFF) + 0.71516f * (float)(ambient >> 8 & 0xFF) +
                     0.072169f * (float)(ambient & 0xFF)) *
                    intensity;
    // The brighter the ambient light, the smaller k. Ambient 0x808080 with intensity 1 and term 0
    // gives l = 128 and k of about 0.498; a colour channel of 200 then yields 255 - 99.6, so 155
    // at f = 1 and 78 at f = 0.5.
    const float k = fminf(1.0f - l / 255.0f + term, 0.75f);
    // The shadow colour is a word like the ambient one (red in bits 16-23);
    // the overlay takes red in its low byte.
    uint32_t rgba = 0xFF000000u;
    for (unsigned channel = 0; channel < 3; ++channel) {
        const float c = (float)(light[0] >> (16 - 8 * channel) & 0xFF);
        long v = lroundf(f * (255.0f - k * c));
        // k has no lower bound and turns negative when l exceeds 255 by enough, which would push
        // the value past 255.
        v = v < 0 ? 0 : v > 255 ? 255 : v;
        rgba |= (uint32_t)v << (8 * channel);
    }
    return rgba;
}

// Advances the shadow by one frame. The result is true when the silhouette path was taken, in
// which the frame's step has been passed to ModelDraw; it is false for a blob, a fully faded
// shadow or a missing shadow or model.
bool AvShadowUpdate(HShadow shadow, HModel model, const MathVec3& position, uint32_t plane, float elapsed,
                    float speed, float distance) {
    CViewShadow* s = ShadowFromHandle(shadow);
    if (!s || !model)
        return false;
    // Stored before any early return, so a faded shadow is still ranked by its current position.
    s->m_position = position;

    float f = 1.0f;
    if (distance > SHADOW_FADE_NEAR) {
        const float fadeEnd = PrefGetEnum(PREF_ENUM_SHADOW_QUALITY) == 4 ? 2500.0f : 1500.0f;
        // At distance 1250 this gives (2500 - 1250) / 1500 = 0.83 with quality 4 and (1500 - 1250)
        // / 500 = 0.5 otherwise.
        f = (fadeEnd - distance) / (fadeEnd - SHADOW_FADE_NEAR);
        if (f < 0.0f)
            f = 0.0f;
    }
    if (s->m_alphaRate != 0.0f) {
        s->m_alpha -= s->m_alphaRate * elapsed;
        if (s->m_alpha <= 0.0f) {
            s->m_alpha = 0.0f;
            s->m_alphaRate = 0.0f;
        } else if (s->m_alpha >= 1.0f) {
            s->m_alpha = 1.0f;
            s->m_alphaRate = 0.0f;
        }
    }
    // The stronger of the distance fade and the timed fade wins; they are not multiplied.
    f = fminf(f, s->m_alpha);
    // The flag falls when the fade-out ends, but the shadow stays in the transition list until
    // AvShadowFinishTransition swaps its texture.
    if (s->m_inProximityTransition && s->m_alpha == 0.0f)
        s->m_inProximityTransition = 0;

    if (s->m_overlay) {
        uint32_t light[5];
        MapGetEnvironmentValues(0, light);
        // Set before the return for f = 0, so the overlay receives the fully faded colour
        // 0xFF000000 and does not keep its last faint one.
        MapOverlaySetColor(s->m_overlay, AvShadowColor(light, f));
    }
    if (f <= 0.0f)
        return false;

    if (s->m_textureIndex >= 0) {
        // The view advances its model by the same step (a speed of 0 plays
        // at the normal speed there too).
        ShadowRenderSilhouette(s, model, plane, elapsed * (speed != 0.0f ? speed : 1.0f));
        return true;
    }
    // A former silhouette gets its round shape and radius back here, or an overlay if it has none.
    if (s->m_reset) {
        ShadowBlobSetup(s, model);
        s->m_reset = false;
    }
    if (s->m_overlay) {
        const MapPoint point = {position.x, position.y, plane};
        const MathVec2 rotation = {0.0f, 1.0f};
        MapOverlayUpdate(s->m_overlay, &point, 0, &rotation);
    }
    return false;
}

// ---- proximity transitions ----

void AvShadowProximityUpdate(unsigned agentId) {
    // Only one transition runs at a time; a change of ranking meanwhile is picked up by a later
    // call.
    if (s_shadow.transition.Count() || !s_shadow.shadows.Count())
        return;
    // Without a focus agent the shadows are ranked around the origin.
    MathVec3 focus = {0.0f, 0.0f, 0.0f};
    if (IAgentView* view = agentId ? ManagerFindAgent(agentId) : nullptr)
        focus = view->Position();
    ShadowSortAround(focus);
    unsigned next = 0;
    for (unsigned g = 0; g < s_shadow.rowCount; ++g) {
        s_shadow.reserved[g] = 0;
        const unsigned share = ShadowGroupSize(g);
        for (unsigned k = 0; k < share && next < s_shadow.shadows.Count(); ++k, ++next) {
            CViewShadow* s = s_shadow.shadows.Ptr()[next];
            if (s->m_group == (int)g)
                continue;
            // Counts the textures the joining shadows will need, so AvShadowCreate cannot take
            // them during the fade. If B moves nearer than A, the holder of the only texture, B
            // joins with pending group 0 and one texture is promised; A joins below with -1.
            ++s_shadow.reserved[g];
            ShadowJoinTransition(s, (int)g);
        }
    }
    for (; next < s_shadow.shadows.Count(); ++next) {
        CViewShadow* s = s_shadow.shadows.Ptr()[next];
        if (s->m_group >= 0)
            ShadowJoinTransition(s, -1);
    }
}

void AvShadowFinishTransition() {
    // Runs on each call, before the early return, so overlays are closed whether or not a
    // transition is under way.
    for (unsigned i = 0; i < s_shadow.closing.Count(); ++i)
        HandleClose(s_shadow.closing.Ptr()[i]);
    s_shadow.closing.Truncate(0);
    // The first shadow stands for all: they joined in the same pass with the same rate. While it
    // is positive they are still fading out.
    if (!s_shadow.transition.Count() || s_shadow.transition.Ptr()[0]->m_alphaRate > 0.0f)
        return;
    const unsigned n = s_shadow.transition.Count();
    CViewShadow** a = s_shadow.transition.Ptr();
    // All textures are returned before any is taken, and under the old m_group. Shadows that trade
    // places would otherwise find an empty stack.
    for (unsigned i = 0; i < n; ++i) {
        ShadowReturnTexture(a[i]);
        a[i]->m_reset = true;
    }
    for (unsigned i = 0; i < n; ++i) {
        CViewShadow* s = a[i];
        s->m_group = s->m_pendingGroup;
        if (s->m_group >= 0)
            ShadowTakeTexture(s);
        s->m_reset = true;
        s->m_pendingGroup = -1;
        // The swap happens at alpha 0; the negative rate then raises alpha to 1 in 0.25 s, for new
        // blobs as well as for silhouettes.
        s->m_alpha = 0.0f;
        s->m_alphaRate = -SHADOW_TRANSITION_RATE;
        s->m_inProximityTransition = 0;
        ShadowShowTexture(s);
    }
    s_shadow.transition.Truncate(0);
}

// ---- for tests ----

bool AvShadowGetInfo(HShadow shadow, AvShadowInfo* out) {
    // For a null handle the function returns false and leaves out unwritten.
    CViewShadow* s = ShadowFromHandle(shadow);
    if (!s)
        return false;
    out->group = s->m_group;
    out->textureIndex = s->m_textureIndex;
    out->pendingGroup = s->m_pendingGroup;
    out->inTransition = s->m_inProximityTransition != 0;
    out->alpha = s->m_alpha;
    out->alphaRate = s->m_alphaRate;
    out->maxWidth = s->m_maxWidth;
    out->maxHeight = s->m_maxHeight;
    out->overlay = s->m_overlay;
    return true;
}

float AvShadowGetLightAngle() {
    return s_shadow.theta;
}

unsigned AvShadowGetTextureCount() {
    // Counts the textures really created, free or held; refused ones are not included.
    return s_shadow.textures.Count();
}

unsigned AvShadowGetShadowCount() {
    // Large shadows are not in this list and so are not counted.
    return s_shadow.shadows.Count();
}

HGrTexture AvShadowGetRenderTarget() {
    return s_shadow.target;
}
