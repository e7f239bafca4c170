// Skill capture burst.  Three quads of one texture, each in its own vertex
// group: two rings turning against each other and shrinking by a quarter,
// and a star turning a quarter turn while it shrinks from 1.5 to 0.75 of
// the burst's size.  The burst fades in over its first tenth, out over its
// last tenth, and destroys its own frame after three seconds.  Every step
// comes from the frame system's render message, so the burst follows the
// frame clock.
#include "qv/ui/game/controls/gmctlskillcapture.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"

namespace {

enum : unsigned {
    GM_CAPTURE_ART = 85012,
    GM_CAPTURE_TEX_OP = 4,
    GM_CAPTURE_TEX_FLAGS = 410,
    GM_CAPTURE_MATERIAL_FLAGS = 992,
    GM_CAPTURE_MODEL_FLAGS = 6,
    GM_CAPTURE_LAYER = 4,
    // The count sizes the vertex and index arrays as well as the per-quad tables. Another quad
    // needs its own row in tex, groupCounts, groupMap, scales and angles, because a missing
    // initialiser silently becomes zero.
    GM_CAPTURE_QUADS = 3,
    GM_CAPTURE_FVF = GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_TEXCOORD0,
};
const float GM_CAPTURE_PI = 3.14159265358979f;

// The field order has to match GM_CAPTURE_FVF: position, then group, then the texture pair, 12 + 4
// + 8 = 24 bytes. The group number ties a vertex to the world transform stored under the same
// number.
struct GmCaptureVertex {
    float x, y, z;
    uint32_t group;
    float u, v;
};
static_assert(sizeof(GmCaptureVertex) == 24, "position, group and one texture set");

// Allocated on create, kept in the frame's slot and deleted on destroy. The model may be null when
// the build failed; the burst then draws nothing but still runs its time. elapsed is in seconds
// and only grows.
struct GmCaptureState {
    unsigned frameId;
    HGrModel model;
    float elapsed;
};

GmCaptureState* GmCaptureGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<GmCaptureState*>(*hdr->param) : nullptr;
}

// Returns a model that the caller owns and closes on destroy, or null with a warning when the
// geoset, the texture or the material could not be made.
HGrModel GmCaptureBuildModel() {
    // Corners (-1, -1), (-1, 1), (1, 1), (1, -1); v runs from its first
    // value at y = -1 to its second at y = 1.
    struct QuadTex {
        float u0, u1, v0, v1;
    };
    // The two rings share one 0.40625 by 0.40625 piece of the texture; the star takes a 0.625 by
    // 0.625 piece.
    const QuadTex tex[GM_CAPTURE_QUADS] = {
        {-0.0078125f, 0.3984375f, 0.0234375f, 0.4296875f},
        {-0.0078125f, 0.3984375f, 0.0234375f, 0.4296875f},
        {0.390625f, 1.015625f, 0.375f, 1.0f},
    };
    GmCaptureVertex vertices[4 * GM_CAPTURE_QUADS];
    uint16_t indices[6 * GM_CAPTURE_QUADS];
    for (unsigned q = 0; q < GM_CAPTURE_QUADS; ++q) {
        const QuadTex& t = tex[q];
        GmCaptureVertex* v = &vertices[4 * q];
        v[0] = {-1, -1, 0, q, t.u0, t.v0};
        v[1] = {-1, 1, 0, q, t.u0, t.v1};
        v[2] = {1, 1, 0, q, t.u1, t.v1};
        v[3] = {1, -1, 0, q, t.u1, t.v0};
        const uint16_t base = (uint16_t)(4 * q);
        // Two triangles share the diagonal from corner 0 to corner 2 and keep the same winding.
        // For the star (q = 2) base is 8, so its indices are 8, 10, 9, 8, 11, 10.
        const uint16_t quad[6] = {0, 2, 1, 0, 3, 2};
        for (unsigned i = 0; i < 6; ++i)
            indices[6 * q + i] = (uint16_t)(base + quad[i]);
    }
    const unsigned groupCounts[GM_CAPTURE_QUADS] = {1, 1, 1};
    const unsigned groupMap[GM_CAPTURE_QUADS] = {0, 1, 2};
    HGrGeoset geoset = GrGeosetCreateGroups(4 * GM_CAPTURE_QUADS, GM_CAPTURE_FVF, vertices, 6 * GM_CAPTURE_QUADS,
                                            indices, GM_CAPTURE_QUADS, groupCounts, GM_CAPTURE_QUADS, groupMap, 0);
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(GM_CAPTURE_ART, path);
    HGrTexture texture = GrTextureCreateFromFile(path, 0);
    const unsigned ops[1] = {GM_CAPTURE_TEX_OP};
    const uint32_t flags[1] = {GM_CAPTURE_TEX_FLAGS};
    const int arrays[1] = {0};
    const int transforms[1] = {-1};
    HGrMaterial material =
        texture ? GrMaterialCreate(1, &texture, ops, flags, arrays, transforms, GM_CAPTURE_MATERIAL_FLAGS, 0) : nullptr;
    HGrModel model = geoset && material ? GrModelCreate(1, (const void* const*)&geoset, &material, nullptr, nullptr)
                                        : nullptr;
    if (model)
        GrModelSetFlags(model, GM_CAPTURE_MODEL_FLAGS);
    else
        LogMsg(LOG_SEVERITY_WARNING, "GmCtlSkillCaptureProc: no burst model (art %u)", (unsigned)GM_CAPTURE_ART);
    // Closed on success and failure alike, so the model is the one handle that leaves this
    // function.
    HandleCloseSafe(material);
    HandleCloseSafe(texture);
    HandleCloseSafe(geoset);
    return model;
}

void GmCaptureStep(const FrameMsgHdr* hdr, GmCaptureState* state, float elapsed) {
    // A NaN added here would stay in elapsed, the end test below would then never be true and the
    // frame would never go away. A negative step would run the burst backwards.
    if (isfinite(elapsed) && elapsed > 0.0f)
        state->elapsed += elapsed;
    const float t = state->elapsed;
    // Tested before the model, so a burst without one still ends. Destroying the frame leads to
    // the handler that deletes the state, so nothing may use it afterwards.
    if (t > GM_CTL_SKILL_CAPTURE_SECONDS) {
        FrameDestroy(hdr->frameId);
        return;
    }
    const float p = GmCtlSkillCaptureProgress(t);
    const uint32_t alpha = GmCtlSkillCaptureAlpha(t);
    if (!state->model)
        return;
    // The same byte fills all four channels, so the colour dims together with the opacity: an
    // alpha of 127 gives 0x7F7F7F7F.
    const uint32_t colour = alpha << 24 | alpha << 16 | alpha << 8 | alpha;
    GrModelSetColor(state->model, &colour);
    FrameSizeF size = {0, 0};
    FrameGetViewport(hdr->frameId, nullptr, &size, nullptr, nullptr);
    const float burst = (size.w + size.h) / 2;
    // Before the frame is laid out it has no size: nothing to place yet.
    if (!(burst > 0.0f))
        return;
    const MathVec3 centre = {size.w / 2, size.h / 2, 0};
    const MathVec3 axis = {0, 0, -1};
    // Halfway through (p = 0.5) the rings stand at 0.875 and the star at (0.25 + 0.5) * 1.5 =
    // 1.125.
    const float scales[GM_CAPTURE_QUADS] = {1 - p / 4, 1 - p / 4, ((1 - p) * 0.5f + 0.5f) * 1.5f};
    // At p = 0.5 these are 90, -54 and 45 degrees, and twice that at the end.
    const float angles[GM_CAPTURE_QUADS] = {p * GM_CAPTURE_PI, -p * GM_CAPTURE_PI * 3 / 5, p * GM_CAPTURE_PI / 2};
    GrTransformPush(GR_TRANSFORM_WORLD);
    for (unsigned q = 0; q < GM_CAPTURE_QUADS; ++q) {
        // Reset for each quad, or the second would inherit the turn and scale of the first. The
        // push and pop around the loop keep the caller's world transform.
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, &centre);
        GrTransformRotateAxis(GR_TRANSFORM_WORLD, angles[q], &axis);
        GrTransformScaleUniform(GR_TRANSFORM_WORLD, 0.8f * burst * scales[q]);
        GrModelStoreWorldTransform(state->model, q);
    }
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

}  // namespace

float GmCtlSkillCaptureProgress(float seconds) {
    const float p = seconds / GM_CTL_SKILL_CAPTURE_SECONDS;
    return p < 0 ? 0 : p > 1 ? 1 : p;
}

uint32_t GmCtlSkillCaptureAlpha(float seconds) {
    // The tenth of the burst at each end in seconds (p / 0.1 = t / 0.3), so
    // the steady part holds exactly from 0.3 s to 2.7 s.
    const float t = seconds < 0 ? 0 : seconds;
    const float edge = GM_CTL_SKILL_CAPTURE_SECONDS / 10;
    const float end = GM_CTL_SKILL_CAPTURE_SECONDS - edge;
    // At 0.15 s this gives 0.5, and 127.5 is floored to 127. Past 3 s the last branch goes below
    // zero, which the clamp on the next line turns into 0.
    float a = t <= edge ? t / edge : t <= end ? 1.0f : 1.0f - (t - end) / edge;
    a = a < 0 ? 0 : a > 1 ? 1 : a;
    return MathFloorToUnsigned(a * 255.0f);
}

int GmCtlSkillCaptureProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        GmCaptureState* state = new GmCaptureState{hdr->frameId, GmCaptureBuildModel(), 0.0f};
        *hdr->param = state;
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_RENDER);
        // A step of no time sets the colour and, once the frame has a size, the transforms, so the
        // model does not wait for the first render message to get them.
        GmCaptureStep(hdr, state, 0.0f);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (GmCaptureState* state = GmCaptureGet(hdr)) {
            FrameUnregisterMessage(hdr->frameId, FRAME_MSG_RENDER);
            HandleCloseSafe(state->model);
            delete state;
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        const GmCaptureState* state = GmCaptureGet(hdr);
        if (record && state && state->model && (record->layerMask & (1u << GM_CAPTURE_LAYER)))
            FrameSetContentModels(hdr->frameId, 1, &state->model, GM_CAPTURE_LAYER);
        break;
    }
    case FRAME_MSG_RENDER:
        if (GmCaptureState* state = GmCaptureGet(hdr)) {
            const FrameRenderRecord* record = reinterpret_cast<const FrameRenderRecord*>(param1);
            GmCaptureStep(hdr, state, record ? record->elapsed : 0.0f);
        }
        // Returns without the default handling, since the step may just have destroyed the frame.
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
