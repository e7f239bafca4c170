// Effect floater (gmeffectfloater.h).  The create record's tracks are
// copied with their durations turned into absolute key times; every tick
// (frame message 61) advances the clock, evaluates the three tracks and
// invalidates the frame, whose content message places the model: centred
// on the position, scaled to scale x (sx, sy), alpha from the opacity.
// Data reaching the floater comes from its parents, never from a server:
// a broken record is an assertion and no floater state.
#include "qv/ui/game/gmeffectfloater.h"

#include <math.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"

namespace {

// Animates one model frame from three key tracks (opacity, position, scale). The create message
// validates and copies the tracks into a FloaterObject kept in the frame's data slot; the
// procedure finds it there for every later message, and a null slot makes the handlers return
// early. Ticks only move the clock and recompute the current values, while the content message
// turns those values into a transform and a colour, so drawing never advances time. At the end of
// the longest track the floater stops ticking and notifies its parent once. The track tables at
// the bottom fill create records for callers.
struct FloaterKey {
    float time;
    uint32_t interpolation;
    float x, y;
};

struct FloaterTrack {
    std::vector<FloaterKey> keys;
    // Key times are absolute, so the last key's time is the length of the track; a one-key track
    // has length 0.
    float Length() const { return keys.empty() ? 0.0f : keys.back().time; }
};

// The cur values are what FloaterDraw reads; they must be re-evaluated whenever time changes. The
// model handle is the floater's own reference and is closed on destroy.
struct FloaterObject {
    unsigned frameId;
    float time, total;
    HGrModel model;
    float x0, y0, x1, y1, sx, sy;
    FloaterTrack opacity, position, scale;
    float curOpacity, curX, curY, curScale;
    bool done;
};

// The code belongs to the key being approached. Halfway (u = 0.5) from 0 to 1, linear gives 0.5,
// cubic 0.125 and cube root about 0.79; hold and unknown codes stay at a until the key's time is
// reached.
float FloaterInterpolate(uint32_t code, float a, float b, float u) {
    switch (code) {
    case GM_EFFECT_FLOATER_LINEAR:
        return a + (b - a) * u;
    case GM_EFFECT_FLOATER_CUBIC:
        return a + (b - a) * u * u * u;
    case GM_EFFECT_FLOATER_CUBE_ROOT:
        return a + (b - a) * cbrtf(u);
    default:
        return a;
    }
}

// The first key later than t (binary search); the last key's value past
// the end.
void FloaterEval(const FloaterTrack& track, float t, float* x, float* y) {
    const std::vector<FloaterKey>& k = track.keys;
    if (k.empty())
        return;
    // Needs key times in ascending order. For the pop scale, with keys at 0, 0.2 and 0.5 s, t =
    // 0.35 ends with lo = 2, so u = 0.5 between peak 4 and 1, and cubic gives 4 - 3 * 0.125 =
    // 3.625.
    size_t lo = 0, hi = k.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (k[mid].time > t)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo >= k.size()) {
        *x = k.back().x;
        // Scalar tracks pass a null y, because their keys hold only x.
        if (y)
            *y = k.back().y;
        return;
    }
    if (lo == 0) {
        *x = k[0].x;
        if (y)
            *y = k[0].y;
        return;
    }
    const FloaterKey& a = k[lo - 1];
    const FloaterKey& b = k[lo];
    const float span = b.time - a.time;
    const float u = span > 0.0f ? (t - a.time) / span : 1.0f;
    *x = FloaterInterpolate(b.interpolation, a.x, b.x, u);
    if (y)
        *y = FloaterInterpolate(b.interpolation, a.y, b.y, u);
}

bool FloaterLoadScalar(FloaterTrack* track, const GmEffectFloaterKey* keys, unsigned count) {
    if (!keys || !count) {
        AssertFail("track && keys", __FILE__, __LINE__);
        return false;
    }
    float time = 0.0f;
    for (unsigned i = 0; i < count; ++i) {
        // The first key's duration is ignored and the rest are summed: durations 0, 0.2, 0.3
        // become times 0, 0.2, 0.5.
        time += i ? keys[i].duration : 0.0f;
        track->keys.push_back({time, keys[i].interpolation, keys[i].value, 0.0f});
    }
    return true;
}

bool FloaterLoadPoints(FloaterTrack* track, const GmEffectFloaterPointKey* keys, unsigned count) {
    if (!keys || !count) {
        AssertFail("track && keys", __FILE__, __LINE__);
        return false;
    }
    float time = 0.0f;
    for (unsigned i = 0; i < count; ++i) {
        time += i ? keys[i].duration : 0.0f;
        track->keys.push_back({time, keys[i].interpolation, keys[i].x, keys[i].y});
    }
    return true;
}

void FloaterEvalAll(FloaterObject* obj) {
    FloaterEval(obj->opacity, obj->time, &obj->curOpacity, nullptr);
    FloaterEval(obj->position, obj->time, &obj->curX, &obj->curY);
    FloaterEval(obj->scale, obj->time, &obj->curScale, nullptr);
}

FloaterObject* FloaterGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<FloaterObject*>(*hdr->param) : nullptr;
}

void FloaterCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    if (!hdr->param || *hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    const GmEffectFloaterCreate* create =
        param1 ? *reinterpret_cast<const GmEffectFloaterCreate* const*>(param1) : nullptr;
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
    FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
    if (!create) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    // The parentheses zero the plain members, so the clock starts at 0 and done at false.
    FloaterObject* obj = new FloaterObject();
    obj->frameId = hdr->frameId;
    if (!FloaterLoadScalar(&obj->opacity, create->opacity, create->opacityCount) ||
        !FloaterLoadPoints(&obj->position, create->position, create->positionCount) ||
        !FloaterLoadScalar(&obj->scale, create->scale, create->scaleCount)) {
        delete obj;
        return;
    }
    // The model is duplicated only after all three tracks have loaded, so the failure path above
    // has no handle to close.
    obj->model = create->model ? (HGrModel)HandleDuplicate(create->model) : nullptr;
    obj->x0 = create->x0, obj->y0 = create->y0, obj->x1 = create->x1, obj->y1 = create->y1;
    obj->sx = create->sx, obj->sy = create->sy;
    // The longest track sets the running time; shorter ones hold their last value. The pop's
    // opacity ends at 0.2 s but the whole runs 0.5 s.
    obj->total = fmaxf(obj->opacity.Length(), fmaxf(obj->position.Length(), obj->scale.Length()));
    FloaterEvalAll(obj);
    *hdr->param = obj;
}

void FloaterTick(const FrameMsgHdr* hdr, float dt) {
    FloaterObject* obj = FloaterGet(hdr);
    if (!obj || obj->done)
        return;
    obj->time += dt;
    bool done = false;
    // Clamping to the total makes the last evaluation land on each track's final key whatever the
    // step size. A total of 0 finishes on the first tick, even with a step of 0.
    if (!(obj->time < obj->total)) {
        obj->time = obj->total;
        done = true;
    }
    FloaterEvalAll(obj);
    FrameInvalidate(hdr->frameId);
    if (done) {
        // The done mark and the unregistering come before the notification, and obj is not used
        // after it: the effect icon answers by destroying this floater.
        obj->done = true;
        FrameUnregisterMessage(hdr->frameId, FRAME_MSG_TICK);
        FrameNotify(hdr->frameId, GM_EFFECT_FLOATER_NOTIFY_DONE, 0, 0);
    }
}

void FloaterDraw(const FrameMsgHdr* hdr, const FrameContentRecord* record) {
    FloaterObject* obj = FloaterGet(hdr);
    if (!obj || !record || !(record->layerMask & (1u << GM_EFFECT_FLOATER_CONTENT_LAYER)))
        return;
    if (!obj->model) {
        AssertFail("m_image.model", __FILE__, __LINE__);
        return;
    }
    float w = obj->curScale * obj->sx, h = obj->curScale * obj->sy;
    float px = obj->curX, py = obj->curY;
    // In relative style, position 0.5 in a 50 wide viewport becomes 25, and scale 4 with sx 1
    // becomes a width of 200.
    if (hdr->styles & GM_EFFECT_FLOATER_STYLE_RELATIVE) {
        w *= record->width, px *= record->width;
        h *= record->height, py *= record->height;
    }
    if (!(obj->x0 <= obj->x1 && obj->y0 <= obj->y1)) {
        AssertFail("MathRectIsValid(rect)", __FILE__, __LINE__);
        return;
    }
    const float rw = obj->x1 - obj->x0, rh = obj->y1 - obj->y0;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 at = {px, py, 0.0f};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    // The rectangle is centred on its origin, stretched to w by h and placed at (px, py); in
    // another order the scale would also act on the position. A rectangle without width or height
    // gets scale 0 instead of a division by zero.
    const MathVec3 scale = {rw > 0.0f ? w / rw : 0.0f, rh > 0.0f ? h / rh : 0.0f, 1.0f};
    GrTransformScale(GR_TRANSFORM_WORLD, &scale);
    const MathVec3 centre = {-(obj->x0 + rw / 2), -(obj->y0 + rh / 2), 0.0f};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &centre);
    GrModelStoreWorldTransform(obj->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    const float o = obj->curOpacity < 0.0f ? 0.0f : (obj->curOpacity > 1.0f ? 1.0f : obj->curOpacity);
    // Opacity goes into the top byte over white: 0.5 gives 127.5, rounded to 128, so 0x80FFFFFF.
    const uint32_t colour = (uint32_t)lrintf(o * 255.0f) << 24 | 0xFFFFFFu;
    GrModelSetColor(obj->model, &colour);
    FrameSetContentModels(hdr->frameId, 1, &obj->model, GM_EFFECT_FLOATER_CONTENT_LAYER);
}

// ---- the tracks in use ----

const GmEffectFloaterKey FLOATER_POP_OPACITY[] = {{0.0f, 0, 0.0f}, {0.2f, GM_EFFECT_FLOATER_CUBE_ROOT, 1.0f}};
const GmEffectFloaterPointKey FLOATER_POP_POSITION[] = {{0.0f, 0, 0.5f, 0.5f}};
const GmEffectFloaterKey FLOATER_POP_SCALE[] = {
    {0.0f, 0, 0.25f}, {0.2f, GM_EFFECT_FLOATER_CUBE_ROOT, 4.0f}, {0.3f, GM_EFFECT_FLOATER_CUBIC, 1.0f}};
const GmEffectFloaterKey FLOATER_POP_SCALE_SMALL[] = {
    {0.0f, 0, 0.25f}, {0.2f, GM_EFFECT_FLOATER_CUBE_ROOT, 1.6f}, {0.3f, GM_EFFECT_FLOATER_CUBIC, 1.0f}};

const GmEffectFloaterKey FLOATER_DAMAGE_OPACITY[] = {{0.0f, 0, 1.0f}};
// Ten equal points move nothing; their durations add up to 2.25 s, which keeps the floater running
// long after the scale track has ended at 0.15 s.
const GmEffectFloaterPointKey FLOATER_DAMAGE_POSITION[] = {
    {0.0f, 2, 16, 16},  {0.05f, 2, 16, 16}, {0.10f, 2, 16, 16}, {0.15f, 2, 16, 16}, {0.20f, 2, 16, 16},
    {0.25f, 2, 16, 16}, {0.30f, 2, 16, 16}, {0.35f, 2, 16, 16}, {0.40f, 2, 16, 16}, {0.45f, 2, 16, 16}};
const GmEffectFloaterKey FLOATER_DAMAGE_SCALE[] = {
    {0.0f, 0, 8.0f}, {0.05f, GM_EFFECT_FLOATER_CUBIC, 48.0f}, {0.1f, GM_EFFECT_FLOATER_CUBIC, 32.0f}};

}  // namespace

float GmEffectFloaterEvalTrack(const GmEffectFloaterKey* keys, unsigned count, float t) {
    FloaterTrack track;
    float value = 0.0f;
    // Null or empty input is tested here first, so it yields 0 without the loader's assertion.
    if (keys && count && FloaterLoadScalar(&track, keys, count))
        FloaterEval(track, t, &value, nullptr);
    return value;
}

void GmEffectFloaterPopTracks(bool small, GmEffectFloaterCreate* create) {
    create->x0 = 0, create->y0 = 0, create->x1 = 1, create->y1 = 1;
    create->sx = 1, create->sy = 1;
    create->opacity = FLOATER_POP_OPACITY, create->opacityCount = 2;
    create->position = FLOATER_POP_POSITION, create->positionCount = 1;
    create->scale = small ? FLOATER_POP_SCALE_SMALL : FLOATER_POP_SCALE, create->scaleCount = 3;
}

// Unlike the pop tracks, this leaves the model rectangle alone: the caller must fill x0 to y1 as
// well as the model.
void GmEffectFloaterDamageTracks(GmEffectFloaterCreate* create) {
    create->sx = 1, create->sy = 1;
    create->opacity = FLOATER_DAMAGE_OPACITY, create->opacityCount = 1;
    create->position = FLOATER_DAMAGE_POSITION, create->positionCount = 10;
    create->scale = FLOATER_DAMAGE_SCALE, create->scaleCount = 3;
}

bool GmEffectFloaterGetState(unsigned frameId, GmEffectFloaterState* out) {
    // The class check comes first because the query number is private to this procedure and
    // another class may use it for something else.
    if (!frameId || !FrameHasClass(frameId, GmEffectFloaterProc) || !out)
        return false;
    // The state is the class data; read it through a query message.
    return FrameSendMessage(frameId, FRAME_MSG_EX + 99, (uintptr_t)out, 0) == 1;
}

int GmEffectFloaterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FloaterCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        if (FloaterObject* obj = FloaterGet(hdr)) {
            if (obj->model)
                HandleClose(obj->model);
            delete obj;
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_TICK: {
        const FrameTimeStepRecord* step = reinterpret_cast<const FrameTimeStepRecord*>(param1);
        FloaterTick(hdr, step ? step->step : 0.0f);
        break;
    }
    case FRAME_MSG_CONTENT:
        FloaterDraw(hdr, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_EX + 99: {
        const FloaterObject* obj = FloaterGet(hdr);
        GmEffectFloaterState* out = reinterpret_cast<GmEffectFloaterState*>(param1);
        if (!obj || !out)
            return 0;
        *out = {obj->time, obj->total, obj->curOpacity, obj->curX, obj->curY, obj->curScale, obj->done};
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
