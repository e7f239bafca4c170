// Model floaters and their curves.
//
// A model floater is a floating text whose picture is a renderer model in
// content layer 1 of its frame.  Its create step (per kind) builds or
// requests the model and ends in RegisterAndPlace, which fixes the base
// scale from the FloaterScale preference, the font scale and the agent's
// distance from the camera, places the floater once (stepping it sideways
// off older floaters) and joins the float list and the time steps.  From
// then on each time step reads the floater's curve set at the elapsed time:
// the scale curve sizes the model, the opacity curve fades the frame and
// the height curve lifts it over its start offset.  The floater destroys
// itself after the set's duration, or as soon as its scale or opacity
// reaches 0.
//
// The three curve sets are constant tables; their durations are computed
// once at start.
#include "qv/ui/game/agenttext/atmodelfloat.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "qv/agentview/avapi.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcam.h"

namespace {

// ---- the curve sets ----

const AtCurveKey AT_MODEL_FLOAT_UP_SCALE[] = {{0.0f, 0.757401f}};
const AtCurveKey AT_MODEL_FLOAT_UP_OPACITY[] = {{0.0f, 0.001f},     {0.200865f, 0.37137f}, {0.424039f, 1.0f},
                                                {0.837391f, 1.0f},  {1.080876f, 0.37137f}, {1.25f, 0.0f}};
const AtCurveKey AT_MODEL_FLOAT_UP_HEIGHT[] = {{0.0f, 42.102146f}, {1.25f, 150.0f}};

const AtCurveKey AT_MODEL_FLOAT_DOWN_SCALE[] = {{0.0f, 0.757401f}, {0.07879f, 1.230104f}, {0.248886f, 0.88414f}};
const AtCurveKey AT_MODEL_FLOAT_DOWN_OPACITY[] = {{0.0f, 1.0f}, {1.12f, 1.0f}, {1.25f, 0.0f}};
const AtCurveKey AT_MODEL_FLOAT_DOWN_HEIGHT[] = {{0.0f, 42.102146f}, {1.25f, 150.0f}};

const AtCurveKey AT_MODEL_FLOAT_TEXT_SCALE[] = {{0.0f, 0.432134f}, {0.218691f, 0.757401f}};
const AtCurveKey AT_MODEL_FLOAT_TEXT_OPACITY[] = {{0.0f, 1.0f}, {1.12f, 1.0f}, {1.25f, 0.0f}};
const AtCurveKey AT_MODEL_FLOAT_TEXT_HEIGHT[] = {{0.0f, 22.102146f}};

#define AT_MODEL_FLOAT_CURVE(keys, cubic) {keys, sizeof(keys) / sizeof(keys[0]), cubic}

AtCurveSet s_curveSets[FLOATER_SPLINES] = {
    {0.0f, AT_MODEL_FLOAT_CURVE(AT_MODEL_FLOAT_UP_SCALE, true), AT_MODEL_FLOAT_CURVE(AT_MODEL_FLOAT_UP_OPACITY, true),
     AT_MODEL_FLOAT_CURVE(AT_MODEL_FLOAT_UP_HEIGHT, false)},
    {0.0f, AT_MODEL_FLOAT_CURVE(AT_MODEL_FLOAT_DOWN_SCALE, true),
     AT_MODEL_FLOAT_CURVE(AT_MODEL_FLOAT_DOWN_OPACITY, true), AT_MODEL_FLOAT_CURVE(AT_MODEL_FLOAT_DOWN_HEIGHT, true)},
    {0.0f, AT_MODEL_FLOAT_CURVE(AT_MODEL_FLOAT_TEXT_SCALE, false),
     AT_MODEL_FLOAT_CURVE(AT_MODEL_FLOAT_TEXT_OPACITY, false), AT_MODEL_FLOAT_CURVE(AT_MODEL_FLOAT_TEXT_HEIGHT, false)},
};
bool s_curveSetsBuilt;

float AtModelFloatLastTime(const AtCurve& curve) {
    return curve.count ? curve.keys[curve.count - 1].time : 0.0f;
}

float AtModelFloatMax(float a, float b) {
    return a > b ? a : b;
}

// Squared distances over which a floater shrinks: 1.1 at the camera, 1.0
// at 1000 units.
const float AT_MODEL_FLOAT_DISTANCE_SQ = 3000000.0f;
const float AT_MODEL_FLOAT_MIN_SCALE = 0.5f;
const float AT_MODEL_FLOAT_GAP = 10.0f;

}  // namespace

float AtCurveEval(const AtCurve& curve, float t) {
    const unsigned n = curve.count;
    if (!n)
        return 0.0f;
    const AtCurveKey* k = curve.keys;
    // The first key at or after t.
    unsigned lo = 0, hi = n;
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (k[mid].time < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == n || n == 1)
        return k[n - 1].value;
    // On a key the curve is the key's value (the cubic form does not give
    // it back exactly in floats).
    if (k[lo].time == t)
        return k[lo].value;
    const unsigned i = lo ? lo - 1 : 0;
    if (t < k[i].time)
        return k[i].value;
    const float span = k[i + 1].time - k[i].time;
    const float u = span != 0.0f ? (t - k[i].time) / span : 0.0f;
    const float p1 = k[i].value, p2 = k[i + 1].value;
    if (!curve.cubic)
        return p1 + u * (p2 - p1);
    const float p0 = k[i ? i - 1 : 0].value;
    const float p3 = k[i + 2 < n ? i + 2 : i + 1].value;
    return p1 + u * (0.5f * (p2 - p0) +
                     u * (p0 + 2.0f * p2 - 0.5f * (p3 + 5.0f * p1) + u * 0.5f * (p3 + 3.0f * p1 - p0 - 3.0f * p2)));
}

void FloatersStartup() {
    if (s_curveSetsBuilt)
        return;
    for (AtCurveSet& set : s_curveSets) {
        set.duration = AtModelFloatMax(AtModelFloatLastTime(set.scale),
                                       AtModelFloatMax(AtModelFloatLastTime(set.opacity),
                                                       AtModelFloatLastTime(set.height)));
    }
    s_curveSetsBuilt = true;
}

const AtCurveSet& AtCurveSetGet(unsigned set) {
    if (set >= FLOATER_SPLINES) {
        AssertFail("m_spline < FLOATER_SPLINES", __FILE__, __LINE__);
        set = FLOATER_SPLINES - 1;
    }
    return s_curveSets[set];
}

float AtModelFloatBaseScale(unsigned floaterScale, float fontScale, float distanceSq) {
    const float fontFactor = fontScale > 1.0f ? 1.0f / fontScale : 1.0f;
    float scale = fontFactor * ((float)floaterScale / 100.0f * 0.8f + 0.7f);
    if (distanceSq >= 0.0f)
        scale *= 1.1f - distanceSq / AT_MODEL_FLOAT_DISTANCE_SQ * 0.3f;
    return scale >= AT_MODEL_FLOAT_MIN_SCALE ? scale : AT_MODEL_FLOAT_MIN_SCALE;
}

// ---- the object ----

AtModelFloat::AtModelFloat(unsigned frameId) : AtFloat(frameId) {}

AtModelFloat::~AtModelFloat() {
    if (m_model)
        HandleClose(m_model);
    m_model = nullptr;
}

void AtModelFloat::UpdateRect() {
    if (ProjectAnchor())
        SetRectFromSize(m_box.w * m_baseScale, m_box.h * m_baseScale);
}

FrameSizeF AtModelFloat::SizeQuery(const FrameSizeQuery*) {
    return FrameSizeF{m_box.w * m_baseScale, m_box.h * m_baseScale};
}

void AtModelFloat::SetModelScale(float scale) {
    if (!m_model)
        return;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
    GrModelStoreWorldTransform(m_model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    // The frame binds the model's transforms when it rebuilds the layer.
    FrameInvalidateLayers(m_frameId, 1u << AT_MODEL_FLOAT_LAYER);
}

void AtModelFloat::RegisterAndPlace() {
    SetModelScale(AT_MODEL_FLOAT_START_SCALE);

    float distanceSq = -1.0f;
    if (AgentViewIsAgentValid(m_agent)) {
        MathVec3 eye, lookAt, at;
        float fov;
        GmCamGetView(&eye, &lookAt, &fov);
        AgentViewGetPosition(&at, m_agent);
        const float dx = eye.x - at.x, dy = eye.y - at.y, dz = eye.z - at.z;
        distanceSq = dx * dx + dy * dy + dz * dz;
    }
    m_baseScale = AtModelFloatBaseScale(PrefGetValue(PREF_VALUE_FLOATER_SCALE), FrameGetFontScale(), distanceSq);

    m_flags |= AT_FLAG_ANCHOR_UPPER;
    UpdateRect();
    SetPosition();

    TList<AtFloat>& list = FloatList();
    if (AtFloat* first = list.Head()) {
        const FrameRectF& r = first->m_rect;
        if (!list.Next(first) && r.x0 == 0.0f && r.y0 == 0.0f && r.x1 == 0.0f && r.y1 == 0.0f) {
            // The one floater there was never placed (its agent was off
            // screen): stand beside where it will appear.
            const float d = m_box.w * m_baseScale + AT_MODEL_FLOAT_GAP;
            m_offset.x += d;
            m_rect.x0 += d;
            m_rect.x1 += d;
            m_position.x = m_rect.x0;
        } else {
            SideStep(AT_FLOAT_MODEL_SIDE_GAP);
        }
    }

    m_startOffset = m_offset;
    Hide();
    // A model text whose text is decoded again is placed again, but joins
    // the list and the time steps once.
    if (!IsFloatLinked()) {
        FrameRegisterMessage(m_frameId, FRAME_MSG_TIME_STEP);
        LinkFloat();
    }
    FrameEnable(m_frameId, 0);
}

void AtModelFloat::Update(float dt) {
    if (!m_model)
        return;
    const AtCurveSet& set = AtCurveSetGet(m_spline);
    m_elapsed += dt;
    if (m_elapsed > set.duration) {
        FrameDestroy(m_frameId);
        return;
    }
    float scale = AtCurveEval(set.scale, m_elapsed) * m_baseScale;
    if (!(scale > 0.0f))
        scale = 0.0f;
    float opacity = AtCurveEval(set.opacity, m_elapsed);
    opacity = opacity < 0.0f ? 0.0f : opacity > 1.0f ? 1.0f : opacity;
    m_offset.y = m_startOffset.y + m_baseScale * AtCurveEval(set.height, m_elapsed);
    m_opacity = opacity;
    m_scale = scale;
    if (opacity == 0.0f || scale == 0.0f) {
        FrameDestroy(m_frameId);
        return;
    }
    FrameSetOpacity(m_frameId, opacity);
    SetModelScale(scale);
    UpdateRect();
    SetPosition();
}

// ---- the common procedure ----

int AtModelFloatProc(AtModelFloat* object, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
        if (object && object->m_model && record && (record->layerMask & (1u << AT_MODEL_FLOAT_LAYER)))
            FrameSetContentModels(hdr->frameId, 1, &object->m_model, AT_MODEL_FLOAT_LAYER);
        break;
    }
    case FRAME_MSG_SIZE_QUERY:
        if (object && param1) {
            const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
            if (query->result)
                *query->result = object->SizeQuery(query);
            return 1;
        }
        break;
    case FRAME_MSG_TIME_STEP:
        // Update may destroy the frame and the object with it.
        if (object && param1)
            object->Update(reinterpret_cast<const FrameTimeStepRecord*>(param1)->step);
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }
    return AtFloatCommonProc(object, hdr, param1, param2);
}
