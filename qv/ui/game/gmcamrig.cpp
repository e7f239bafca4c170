// Camera rig (see gmcamrig.h).  Every controller hands the rig a base point,
// a facing, a tension and a field of view once a frame (GmCamRigApply); the
// rig eases yaw, pitch, distance and height toward their targets with the
// tension as rate, places the look-at point over the base, the eye and the
// mirror point on either side of it, and limits them: the pitch by the
// terrain profile behind and in front of the look-at point, the eye by a
// height floor, by the map's sight lines and by a sphere of clearance over
// the terrain.  The three points then follow with a snap for jumps of 500
// units or more (teleports, map changes).
//
// The pitch curve gives the pitch for a distance while pitchMode is 0; any
// manual pitch input switches to mode 1 until a controller sets 0 again.
// Timers count seconds since the events the controllers care about; none
// is ever set back to "never".
#include "qv/ui/game/gmcamrig.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/map/mapparams.h"
#include "engine/map/mapquery.h"
#include "qv/agentview/avapi.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcammath.h"

const float GM_CAM_UNSET = (float)HUGE_VAL;
const float GM_CAM_PITCH_LIMIT = 0.9424779f;

namespace {

const float kGmCamRigPi = 3.1415927f;
const float kGmCamRigTwoPi = 6.2831855f;
const float kGmCamRigDefaultTension = 6.0f;
const float kGmCamRigZoomStep = 93.75f;
const float kGmCamRigFloor = -20.0f;
const float kGmCamRigSnap2 = 250000.0f;       // 500 units, squared
const float kGmCamRigClearance = 50.0f;
const unsigned kGmCamRigPrefSteer = 91;

inline float GmCamRigClamp01(float v) {
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// One step of 2 pi toward [-pi, pi].
inline float GmCamRigWrapOnce(float a) {
    if (a > kGmCamRigPi)
        return a - kGmCamRigTwoPi;
    if (a < -kGmCamRigPi)
        return a + kGmCamRigTwoPi;
    return a;
}

inline float GmCamRigDist2(const MathVec3& a, const MathVec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Map data the slope cannot use: logged once, the pitch left unlimited.
void GmCamRigProfileRefused(const char* why) {
    static bool s_logged;
    if (s_logged)
        return;
    s_logged = true;
    LogMsg(LOG_SEVERITY_WARNING, "GmCamRigLimitPitch: %s; the pitch is not limited", why);
}

// The slope (z change per unit of horizontal distance from the look-at
// point toward the eye) the terrain allows, starting from s.
float GmCamRigTerrainSlope(GmCamRig* rig, const MathVec2& dir, float s, float d, const MathVec3& l) {
    if (d == 0.0f)
        return s;
    const float s0 = s;
    TArray<MathVec3>& list = rig->m_lineList;
    list.Truncate(0);
    const MathVec2 from = {l.x, l.y}, to = {l.x - d * dir.x, l.y - d * dir.y};
    MapQueryTerrainLine(&from, &to, &list);
    const unsigned count = list.Count();
    if (count < 2) {
        GmCamRigProfileRefused("a terrain profile of fewer than 2 points");
        return s0;
    }
    MathVec3* p = list.Ptr();
    for (unsigned i = 0; i < count; ++i) {
        const float dx = p[i].x - l.x, dy = p[i].y - l.y;
        const float h = sqrtf(dx * dx + dy * dy);
        p[i] = MathVec3{h, 0.0f, p[i].z - 40.0f * h / d - l.z};
        if (i && (h < p[i - 1].x || h != h)) {
            GmCamRigProfileRefused("a terrain profile whose distances fall");
            return s0;
        }
    }
    const float d2 = d * d;
    for (unsigned i = 1; i < count; ++i) {
        const float h = p[i].x, z = p[i].z;
        const float sz = s * h < z ? s * h : z;
        if (h * h + sz * sz >= d2) {
            // At or beyond the eye's circle: cut the profile segment that
            // leads there with the line and the circle.
            unsigned q = i;
            while (q < count && p[q].x == p[q - 1].x)
                ++q;
            if (q == count || s * p[q].x <= p[q].z)
                return s;
            const MathVec3& prev = p[q - 1];
            const MathVec3& curr = p[q];
            const float c = (curr.z - prev.z) / (curr.x - prev.x);
            const float b = curr.z - curr.x * c;
            const float hx = s == c ? curr.x : b / (s - c);
            if (hx * hx + (s * hx) * (s * hx) >= d2)
                return s;
            const float e = 2.0f * b * c;
            const float disc = e * e - 4.0f * (c * c + 1.0f) * (b * b - d2);
            if (!(disc >= 0.0f))
                return s;       // the line misses the circle: no cut
            const float hc = (sqrtf(disc) - e) / (2.0f * (c * c + 1.0f));
            if (!(hc > 0.0f))
                return s;
            return (c * hc + b) / hc;
        }
        if (h >= 25.0f && s >= z / h)
            s = z / h;
    }
    return s;
}

}  // namespace

float GmCamLerp(float a, float b, float k, float s) {
    return a + (b - a) * GmCamRigClamp01(k * s);
}

float GmCamAngleLerp(float a, float b, float k, float s) {
    a = MathAngleNormalize(a);
    b = MathAngleNormalize(b);
    if (a - b > kGmCamRigPi)
        b += kGmCamRigTwoPi;
    else if (b - a > kGmCamRigPi)
        a += kGmCamRigTwoPi;
    return a + (b - a) * GmCamRigClamp01(k * s);
}

void GmCamPointSmootherUpdate(GmCamPointSmoother* sm, float seconds, float rate, float maxSpeed,
                              const MathVec3& point, bool snap) {
    if (snap && !(GmCamRigDist2(point, sm->target) < kGmCamRigSnap2)) {
        sm->current = sm->target = point;
        return;
    }
    sm->target = point;
    const float f = GmCamRigClamp01(rate * seconds);
    const MathVec3 step = {(point.x - sm->current.x) * f, (point.y - sm->current.y) * f,
                           (point.z - sm->current.z) * f};
    const float len2 = step.x * step.x + step.y * step.y + step.z * step.z;
    const float limit = maxSpeed * seconds;
    if (len2 > limit * limit) {
        const float k = limit / sqrtf(len2);
        sm->current = MathVec3{sm->current.x + step.x * k, sm->current.y + step.y * k, sm->current.z + step.z * k};
    } else {
        sm->current = MathVec3{sm->current.x + step.x, sm->current.y + step.y, sm->current.z + step.z};
    }
}

void GmCamOrbitSmootherUpdate(GmCamPointSmoother* sm, float seconds, const MathVec3& point, const MathVec3& centre) {
    const MathVec3 prev = sm->target;
    sm->target = point;
    if (!(GmCamRigDist2(point, prev) < kGmCamRigSnap2)) {
        sm->current = point;
        return;
    }
    const MathVec3 c = {sm->current.x - centre.x, sm->current.y - centre.y, sm->current.z - centre.z};
    const MathVec3 t = {point.x - centre.x, point.y - centre.y, point.z - centre.z};
    const float rc = sqrtf(c.x * c.x + c.y * c.y + c.z * c.z);
    const float rt = sqrtf(t.x * t.x + t.y * t.y + t.z * t.z);
    if (rc == 0.0f || rt == 0.0f) {
        // On the centre there is no direction to ease: move straight.
        GmCamPointSmoother straight = {sm->current, sm->current};
        GmCamPointSmootherUpdate(&straight, seconds, 10.0f, GM_CAM_UNSET, point, false);
        sm->current = straight.current;
        return;
    }
    float azC = atan2f(c.y, c.x), azT = atan2f(t.y, t.x);
    const float elC = asinf(fmaxf(-1.0f, fminf(1.0f, c.z / rc)));
    const float elT = asinf(fmaxf(-1.0f, fminf(1.0f, t.z / rt)));
    if (azT - azC > kGmCamRigPi)
        azT -= kGmCamRigTwoPi;
    else if (azC - azT > kGmCamRigPi)
        azT += kGmCamRigTwoPi;
    const float f = GmCamRigClamp01(10.0f * seconds);
    const float r = rc + (rt - rc) * f, az = azC + (azT - azC) * f, el = elC + (elT - elC) * f;
    sm->current = MathVec3{centre.x + r * cosf(az) * cosf(el), centre.y + r * sinf(az) * cosf(el),
                           centre.z + r * sinf(el)};
}

void GmCamFovSmootherUpdate(GmCamRig* rig, float seconds, float value) {
    rig->fovTarget = value;
    rig->fov += (value - rig->fov) * GmCamRigClamp01(10.0f * seconds);
}

void GmCamRigInit(GmCamRig* rig) {
    rig->pitchMode = 1;
    rig->curvePitchFar = 0.5236f;
    rig->curvePitchNear = -0.3927f;
    rig->curveFarDistance = 900.0f;
    rig->curveNearDistance = 25.0f;
    rig->yaw = GM_CAM_UNSET;
    rig->pitch = 0.0f;
    rig->distance = 400.0f;
    rig->height = 0.0f;
    rig->flags = 0;
    rig->m_persistentAngle = GM_CAM_UNSET;
    rig->persistentDistance = 400.0f;
    rig->tension = kGmCamRigDefaultTension;
    for (unsigned i = 0; i < GM_CAM_TIMERS; ++i)
        rig->timers[i] = GM_CAM_UNSET;
    rig->timers[GM_CAM_TIMER_RESET] = 0.0f;
    rig->yawTarget = GM_CAM_UNSET;
    rig->pitchTarget = 0.224f;
    rig->distanceTarget = 400.0f;
    rig->maxDistance = 900.0f;
    rig->minDistance = 25.0f;
    rig->heightTarget = 0.0f;
    const MathVec3 unset = {GM_CAM_UNSET, GM_CAM_UNSET, GM_CAM_UNSET};
    rig->eyePoint = rig->mirrorPoint = rig->lookAtPoint = GmCamPointSmoother{unset, unset};
    rig->fov = rig->fovTarget = 1.3089970f;
    rig->m_lineList.Truncate(0);
}

void GmCamRigReset(GmCamRig* rig, float fov) {
    rig->flags &= ~GM_CAM_RIG_FREE_LOOK;
    rig->yaw = GM_CAM_UNSET;
    rig->m_persistentAngle = GM_CAM_UNSET;
    rig->tension = kGmCamRigDefaultTension;
    rig->timers[GM_CAM_TIMER_RESET] = 0.0f;
    rig->heightTarget = 0.0f;
    rig->fov = rig->fovTarget = fov;
    const MathVec3 unset = {GM_CAM_UNSET, GM_CAM_UNSET, GM_CAM_UNSET};
    rig->eyePoint = rig->mirrorPoint = rig->lookAtPoint = GmCamPointSmoother{unset, unset};
}

void GmCamRigSetYawTarget(GmCamRig* rig, float yaw) {
    rig->yawTarget = yaw;
    if (rig->flags & GM_CAM_RIG_PERSIST)
        rig->m_persistentAngle = yaw;
}

void GmCamRigSetDistanceTarget(GmCamRig* rig, float distance) {
    rig->distanceTarget = distance;
    if (rig->flags & GM_CAM_RIG_PERSIST)
        rig->persistentDistance = distance;
}

void GmCamRigUnwrapYaw(GmCamRig* rig) {
    if (rig->yaw == GM_CAM_UNSET)
        return;
    if (rig->yaw - rig->yawTarget > kGmCamRigPi)
        rig->yaw -= kGmCamRigTwoPi;
    else if (rig->yawTarget - rig->yaw > kGmCamRigPi)
        rig->yaw += kGmCamRigTwoPi;
}

void GmCamRigRotateYaw(GmCamRig* rig, float delta, bool immediate) {
    GmCamRigSetYawTarget(rig, GmCamRigWrapOnce(rig->yawTarget + delta));
    if (immediate)
        rig->yaw = rig->yawTarget;
    else
        GmCamRigUnwrapYaw(rig);
}

void GmCamRigRotatePitch(GmCamRig* rig, float delta, bool immediate) {
    rig->pitchMode = 1;
    const float p = rig->pitchTarget + delta;
    rig->pitchTarget = p > GM_CAM_PITCH_LIMIT ? GM_CAM_PITCH_LIMIT : p < -GM_CAM_PITCH_LIMIT ? -GM_CAM_PITCH_LIMIT : p;
    if (immediate)
        rig->pitch = rig->pitchTarget;
}

void GmCamRigFaceDirection(GmCamRig* rig, const MathVec2& dir) {
    GmCamRigSetYawTarget(rig, atan2f(dir.y, dir.x));
    GmCamRigUnwrapYaw(rig);
}

static float GmCamRigClampDistance(const GmCamRig* rig, float d) {
    if (d > rig->maxDistance)
        return rig->maxDistance;
    if (d < rig->minDistance)
        return rig->minDistance;
    return d;
}

void GmCamRigZoom(GmCamRig* rig, float delta, bool immediate) {
    GmCamRigSetDistanceTarget(rig, GmCamRigClampDistance(rig, rig->distanceTarget + delta));
    if (immediate)
        rig->distance = rig->distanceTarget;
}

void GmCamRigZoomSteps(GmCamRig* rig, int steps) {
    if (!steps)
        return;
    GmCamRigSetDistanceTarget(rig, GmCamRigClampDistance(rig, rig->distanceTarget - (float)steps * kGmCamRigZoomStep));
    rig->distance = rig->distanceTarget;
    rig->timers[GM_CAM_TIMER_ZOOM] = 0.0f;
}

float GmCamRigPitchForDistance(const GmCamRig* rig, float d) {
    const float x = powf(d + 1.0f - rig->curveNearDistance, 0.35f);
    float t;
    if (!(x > 1.0f)) {
        t = 0.0f;
    } else {
        const float hi = powf(rig->curveFarDistance + 1.0f - rig->curveNearDistance, 0.35f);
        t = x >= hi ? 1.0f : (x - 1.0f) / (hi - 1.0f);
    }
    return rig->curvePitchNear + (rig->curvePitchFar - rig->curvePitchNear) * t;
}

float GmCamRigLimitPitch(GmCamRig* rig, const MathVec2& dir, float pitch, float distance, const MathVec3& lookAt) {
    if ((dir.x == 0.0f && dir.y == 0.0f) || (rig->flags & GM_CAM_RIG_NO_TERRAIN))
        return pitch;
    const float s = -tanf(pitch);
    const float limited = GmCamRigTerrainSlope(rig, dir, s, distance, lookAt);
    return limited != s ? -atanf(limited) : pitch;
}

bool GmCamRigIsSteering(const GmCamRig* rig) {
    return PrefGetFlag(kGmCamRigPrefSteer) || rig->timers[GM_CAM_TIMER_INPUT] < 1.0f ||
           rig->timers[GM_CAM_TIMER_RESET] < 1.0f;
}

bool GmCamRigIsAligned(const GmCamRig* rig) {
    float f[2] = {0.0f, 0.0f};
    CharCliGetControlledFaceDirection(f);
    const float d = GmCamRigWrapOnce(rig->yawTarget - atan2f(f[1], f[0]));
    return fabsf(d) <= 0.017453292f;
}

float GmCamRigViewYaw(const GmCamRig* rig) {
    MathVec3 v;
    MathVec3Sub(&v, rig->lookAtPoint.current, rig->eyePoint.current);
    MathVec3FixNaN(&v, -GM_CAM_UNSET);
    return atan2f(v.y, v.x);
}

bool GmCamLookAtAgent(GmCamRig* rig, unsigned agent, unsigned other, float* tension) {
    ASSERT_MSG(tension != nullptr, "tension != NULL");
    if (!agent || !other || !tension)
        return false;
    // A look agent whose view has gone (the server removed it) has no
    // position to turn to.
    if (!AgentViewIsAgentValid(agent) || !AgentViewIsAgentValid(other))
        return false;
    MathVec3 a, b;
    AgentViewGetPosition(&a, agent);
    AgentViewGetPosition(&b, other);
    GmCamRigSetYawTarget(rig, atan2f(b.y - a.y, b.x - a.x));
    GmCamRigUnwrapYaw(rig);
    *tension = 3.0f;
    return true;
}

void GmCamRigApply(GmCamRig* rig, float seconds, float tension, const MathVec3& base, const MathVec2& facing,
                   float fov) {
    // 1. Unset values start from the facing.
    if (rig->yawTarget == GM_CAM_UNSET)
        rig->yawTarget = atan2f(facing.y, facing.x);
    if (rig->yaw == GM_CAM_UNSET)
        rig->yaw = rig->yawTarget;
    if (rig->m_persistentAngle == GM_CAM_UNSET)
        rig->m_persistentAngle = rig->yawTarget;
    ASSERT_MSG(rig->m_persistentAngle != GM_CAM_UNSET, "m_persistentAngle != (float)HUGE_VAL");

    // 2. Tension: only the default eases back; any other value holds at once.
    if (tension == kGmCamRigDefaultTension)
        rig->tension += (kGmCamRigDefaultTension - rig->tension) * GmCamRigClamp01(seconds);
    else
        rig->tension = tension;
    const float k = rig->tension;

    // 3. Easing.
    if (rig->pitchMode == 0 || rig->pitchMode == 1) {
        if (rig->pitchMode == 0) {
            rig->distanceTarget = GmCamRigClampDistance(rig, rig->distanceTarget);
            rig->pitchTarget = GmCamRigPitchForDistance(rig, rig->distanceTarget);
        }
        rig->yaw = GmCamAngleLerp(rig->yaw, rig->yawTarget, k, seconds);
        rig->pitch = GmCamAngleLerp(rig->pitch, rig->pitchTarget, k, seconds);
        rig->distance = GmCamLerp(rig->distance, rig->distanceTarget, k, seconds);
        rig->height = GmCamLerp(rig->height, rig->heightTarget, k, seconds);
        if (rig->pitchMode == 1 && rig->pitch < 0.0f) {
            // The eye never sinks more than 60 below the look-at height.
            const float c = fmaxf(cosf(rig->pitch + 1.5707964f), 0.001f);
            rig->distance = fmaxf(fminf(60.0f / c, rig->distance), rig->minDistance);
        }
    }

    // 4. Look-at point.
    const float lz = base.z + rig->height;
    MathVec3 l = {base.x, base.y, lz < kGmCamRigFloor ? lz : kGmCamRigFloor};

    // 5, 6. Eye and mirror point, each side limited by its terrain.
    const float cy = cosf(rig->yaw), sy = sinf(rig->yaw);
    float p1 = rig->pitch, p2 = rig->pitch;
    if (!(rig->flags & (GM_CAM_RIG_GROUND_CLAMP | GM_CAM_RIG_NO_TERRAIN))) {
        p1 = GmCamRigLimitPitch(rig, MathVec2{cy, sy}, rig->pitch, rig->distance, l);
        p2 = GmCamRigLimitPitch(rig, MathVec2{-cy, -sy}, rig->pitch, rig->distance, l);
    }
    const float d = rig->distance;
    MathVec3 e = {l.x - d * cosf(p1) * cy, l.y - d * cosf(p1) * sy, l.z - d * sinf(p1)};
    MathVec3 m = {l.x + d * cosf(p2) * cy, l.y + d * cosf(p2) * sy, l.z - d * sinf(p2)};

    // 7. Ground clamp.
    if ((rig->flags & GM_CAM_RIG_GROUND_CLAMP) && !(rig->flags & GM_CAM_RIG_NO_TERRAIN)) {
        const MapPoint pe = {e.x, e.y, 0}, pm = {m.x, m.y, 0};
        e.z = fminf(e.z, MapGetAltitude(&pe, 0.0f) - 100.0f);
        m.z = fminf(m.z, MapGetAltitude(&pm, 0.0f) - 100.0f);
    }

    // 8. Height floor: the three points rise together.
    float shift = 0.0f;
    if (e.z > kGmCamRigFloor)
        shift = kGmCamRigFloor - e.z;
    if (m.z > kGmCamRigFloor && kGmCamRigFloor - m.z < shift)
        shift = kGmCamRigFloor - m.z;
    if (shift != 0.0f) {
        e.z += shift;
        m.z += shift;
        l.z += shift;
    }

    // 9. Obstacles.
    if (!(rig->flags & GM_CAM_RIG_NO_SIGHT) && d > 55.0f) {
        float t = 1.0f;
        if (MapQueryLineOfSight(&l, &e, 4, &t, 0.0f) && t >= 0.0f && t <= 1.0f)
            e = MathVec3{l.x + t * (e.x - l.x), l.y + t * (e.y - l.y), l.z + t * (e.z - l.z)};
        e = GmCamTerrainClearance(e, kGmCamRigClearance);
    }

    // 10, 11. Smoothed points and field of view.
    GmCamPointSmootherUpdate(&rig->eyePoint, seconds, 10.0f, GM_CAM_UNSET, e, true);
    GmCamPointSmootherUpdate(&rig->mirrorPoint, seconds, 10.0f, GM_CAM_UNSET, m, true);
    GmCamPointSmootherUpdate(&rig->lookAtPoint, seconds, 10.0f, GM_CAM_UNSET, l, true);
    GmCamFovSmootherUpdate(rig, seconds, fov);

    // 12. Timers.
    for (unsigned i = 0; i < GM_CAM_TIMERS; ++i)
        rig->timers[i] += seconds;
}
