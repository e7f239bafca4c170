// Projectiles: launch, the path plan over the terrain line, the flight and
// the arrival.
#include "qv/agentview/avprojectile.h"

#include <math.h>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlpreload.h"
#include "engine/model/mdlseq.h"
#include "engine/sound/sound.h"
#include "qv/agentview/avsound.h"
#include "qv/agentview/avstreak.h"

namespace {

// This factor multiplies t squared without a half, so the flight accelerates by 1440. It is
// positive because z grows downward here: a smaller z is a higher point.
const float PROJ_GRAVITY = 720.0f;
const float PROJ_MAX_A = 7200.0f;
const float PROJ_MAX_VZ = 5000.0f;
// Both distance limits are squares, 12 units and 5000 units, so AvProjectileLaunch can compare
// them without a square root.
const float PROJ_MIN_DIST_SQ = 144.0f;
const float PROJ_MAX_DIST_SQ = 25000000.0f;
const float PROJ_TERRAIN_MIN_TIME = 0.25f;
const float PROJ_LATE_IMPACT = 1.0f;
const unsigned PROJ_MODEL_FLAGS = 2;

// A record sits on one of these two lists, both through its single link field, so it must be
// unlinked from one before it joins the other.
TList<ViewProjectile> s_live(LINK_OFFSET(ViewProjectile, link));
TList<ViewProjectile> s_free(LINK_OFFSET(ViewProjectile, link));
TArray<MathVec3> s_points;

bool Finite3(const MathVec3& v) {
    return isfinite(v.x) && isfinite(v.y) && isfinite(v.z);
}

// Writes the velocity and curve into the record only on success. After a failure the values preset
// by AvProjectileLaunch stay, and the launch gives the record back.
bool PlanProjectile(ViewProjectile* p) {
    const MathVec2 from = {p->start.x, p->start.y}, to = {p->end.x, p->end.y};
    s_points.Truncate(0);
    // No current map (between maps): nothing to plan over.
    if (!MapGetCurrent() || !MapQueryTerrainLine(&from, &to, &s_points) || !s_points.Count())
        return false;
    AvProjectilePlan plan;
    const bool ok = AvProjectilePlanPath(&p->start, &p->end, p->flightTime, s_points.Ptr(), s_points.Count(), &plan);
    s_points.Truncate(0);
    if (!ok)
        return false;
    p->vx = plan.vx;
    p->vy = plan.vy;
    p->vz = plan.vz;
    p->a = plan.a;
    return true;
}

// The record is kept for the next launch instead of being deleted, so a pointer held from
// AvProjectileLaunch may later describe another flight.
void Retire(ViewProjectile* p) {
    p->link.Unlink();
    HandleCloseSafe(p->model);
    p->model = nullptr;
    s_free.Link(p);
}

// Turns the model along its flight and places it at time t.
void Orient(ViewProjectile* p, float t) {
    MathVec3 velocity, forward;
    AvProjectileGetVelocity(p, t, &velocity);
    const float len = sqrtf(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    // A zero, infinite or NaN speed must not be divided by; it becomes a zero vector, which the
    // fallback direction below replaces.
    if (len > 0.0f && isfinite(len))
        forward = {velocity.x / len, velocity.y / len, velocity.z / len};
    else
        forward = {0.0f, 0.0f, 0.0f};
    if (p->flags & PROJECTILE_FLAG_BACKWARDS)
        forward = {-forward.x, -forward.y, -forward.z};
    const MathVec3 fallback = {0.57735f, 0.57735f, 0.57735f};
    if (forward.x == 0.0f && forward.y == 0.0f && forward.z == 0.0f) {
        LogMsg(LOG_SEVERITY_WARNING, "Projectile forward: (%g,%g,%g)", (double)forward.x, (double)forward.y,
               (double)forward.z);
        forward = fallback;
    }
    // This is the -z axis with its part along forward taken out, so it stands at right angles to
    // the flight. A level forward of (1, 0, 0) gives (0, 0, -1), which points up.
    MathVec3 up = {forward.x * forward.z, forward.y * forward.z, -(forward.x * forward.x + forward.y * forward.y)};
    float ul = sqrtf(up.x * up.x + up.y * up.y + up.z * up.z);
    if (!(ul > 0.0f)) {
        // Straight up or down: any horizontal side will do.
        LogMsg(LOG_SEVERITY_WARNING, "Projectile forward: (%g,%g,%g)", (double)forward.x, (double)forward.y,
               (double)forward.z);
        forward = fallback;
        up = {forward.x * forward.z, forward.y * forward.z, -(forward.x * forward.x + forward.y * forward.y)};
        ul = sqrtf(up.x * up.x + up.y * up.y + up.z * up.z);
    }
    up = {up.x / ul, up.y / ul, up.z / ul};
    MathVec3 side = {forward.y * up.z - forward.z * up.y, forward.z * up.x - forward.x * up.z,
                     forward.x * up.y - forward.y * up.x};
    MathNormalize3InPlace(&side);
    MathVec3 position;
    AvProjectileGetPosition(p, t, &position);
    // Side, forward and up are the columns of the rotation; the model call takes its y and z rows,
    // hence one component from each vector.
    const MathVec3 rowY = {side.y, forward.y, up.y};
    const MathVec3 rowZ = {side.z, forward.z, up.z};
    ModelSetPositionUp(p->model, &position, &rowY, &rowZ);
}

void UpdateProjectile(ViewProjectile* p, float dt, TArray<HGrModel>* list) {
    // Read before the time is added, since a launch leaves elapsed at 0 and the streak is created
    // on this first update.
    const bool first = p->elapsed == 0.0f;
    p->elapsed += dt;
    if (p->elapsed > p->flightTime) {
        // After a long frame the impact is stale and stays silent. With a flight of 2 s, an update
        // reaching 2.3 s plays it at the end point, one reaching 3.5 s only retires the
        // projectile.
        if (p->elapsed - p->flightTime < PROJ_LATE_IMPACT) {
            MathVec3 at;
            AvProjectileGetPosition(p, p->flightTime, &at);
            // Nobody keeps the impact: it plays to its end alone.
            if (HSound sound = AvSoundPlayModelSound(p->model, 0, &at, false)) {
                SoundRelease(sound);
                HandleClose(sound);
            }
        }
        // Retiring closes the model, so the impact sound has to be started from it before this.
        Retire(p);
        return;
    }
    Orient(p, p->elapsed);
    ModelDraw(p->model, dt, list, 0);
    if (first && p->streakClass) {
        // The streak lasts as long as the rest of the flight: 1.5 s with a first step of 0.1 s
        // leaves 1.4 s.
        const float left = p->flightTime - p->elapsed;
        AvStreakCreate(p->streakClass, p->model, left > 0.0f ? left : 0.0f, STREAK_NO_HANDLE);
    }
}

}  // namespace

// Starts with the standard arc that ends at height change D, then bends it over each terrain point
// it would pass below. Raising a while the end stays fixed lifts the whole arc between its ends,
// so points already cleared stay clear.
bool AvProjectilePlanPath(const MathVec3* start, const MathVec3* end, float flightTime, const MathVec3* points,
                          unsigned count, AvProjectilePlan* plan) {
    if (!count)
        return false;
    const float T = flightTime;
    // The profile as (horizontal distance from the start, height change).
    auto across = [&](unsigned i) {
        const float dx = points[i].x - start->x, dy = points[i].y - start->y;
        return sqrtf(dx * dx + dy * dy);
    };
    // Takes the higher of the end point and the last terrain point, so the arc does not arrive
    // below the ground.
    const float D = fminf(end->z - start->z, points[count - 1].z - start->z);
    const float s = across(count - 1) / T;
    if (s == 0.0f || !isfinite(s))
        return false;
    float a = PROJ_GRAVITY;
    // Solves z(T) = D for vz. A level flight of 1 s gets vz = -720 and peaks 180 units up at half
    // time.
    float vz = D / T - PROJ_GRAVITY * T;
    if (T > PROJ_TERRAIN_MIN_TIME) {
        // The first and last points are left out: the arc is already fixed at the start and at the
        // arrival.
        for (unsigned i = 1; i + 1 < count; ++i) {
            const float e = across(i), dz = points[i].z - start->z;
            const float t = e / s;
            if (t * (a * t + vz) > dz) {
                const float l = (e - s * T) * (e * T);
                if (l != 0.0f) {
                    // The curve through the start, this point and the arrival. For T = 1, s =
                    // 1000, D = 0 and a point 300 units up at e = 500, a becomes 1200 and vz
                    // -1200, which gives -300 at t = 0.5.
                    a = fminf(s * (T * s * dz - e * D) / l, PROJ_MAX_A);
                    vz = D / T - T * a;
                }
            }
        }
    }
    const float heading = atan2f(end->y - start->y, end->x - start->x);
    plan->vx = s * cosf(heading);
    plan->vy = s * sinf(heading);
    plan->vz = vz;
    plan->a = a;
    // The limit on vz also bounds the time: a level flight on the standard arc needs vz = -720 T,
    // so it is refused beyond about 6.9 s.
    return (plan->vx != 0.0f || plan->vy != 0.0f) && fabsf(a) <= PROJ_MAX_A && fabsf(vz) <= PROJ_MAX_VZ;
}

ViewProjectile* AvProjectileLaunch(const wchar_t* fileName, const MathVec3* start, const MathVec3* end,
                                   float flightTime, uint32_t flags) {
    if (!(flightTime > 0.0f) || !isfinite(flightTime) || !ModelPreload(fileName))
        return nullptr;
    // Must come before the distance test, because a NaN distance would fail both comparisons there
    // and pass as valid.
    if (!Finite3(*start) || !Finite3(*end))
        return nullptr;
    const float dx = end->x - start->x, dy = end->y - start->y;
    const float d2 = dx * dx + dy * dy;
    if (d2 > PROJ_MAX_DIST_SQ || d2 < PROJ_MIN_DIST_SQ)
        return nullptr;
    // A reused record still holds its last flight, so every field but the link is set again below.
    ViewProjectile* p = s_free.Head();
    if (p)
        p->link.Unlink();
    else
        p = new ViewProjectile();
    p->model = ModelCreate(fileName, start, PROJ_MODEL_FLAGS, nullptr);
    p->start = *start;
    p->end = *end;
    p->flightTime = flightTime;
    p->flags = flags;
    p->elapsed = 0.0f;
    p->streakClass = 0;
    p->vx = p->vy = p->vz = 0.0f;
    p->a = PROJ_GRAVITY;
    if (!PlanProjectile(p)) {
        HandleCloseSafe(p->model);
        p->model = nullptr;
        s_free.Link(p);
        return nullptr;
    }
    ModelPlaySequence(p->model, PROJECTILE_SEQUENCE, MODEL_SEQ_NO_CROSSFADE | MODEL_SEQ_ONCE);
    s_live.Link(p);
    return p;
}

// The class is read on the first update alone, so it must be set between the launch and the next
// AvProjectileCollect.
void AvProjectileSetStreak(ViewProjectile* projectile, unsigned streakClass) {
    // The class comes from skill records.
    if (streakClass >= STREAK_CLASSES) {
        LogMsg(LOG_SEVERITY_WARNING, "AvProjectileSetStreak(%u): no such streak class", streakClass);
        return;
    }
    projectile->streakClass = streakClass;
}

bool AvProjectileCollect(float elapsed, TArray<HGrModel>* list) {
    for (ViewProjectile* p = s_live.Head(); p;) {
        // The successor is read first because the update may move p to the free list.
        ViewProjectile* next = s_live.Next(p);
        UpdateProjectile(p, elapsed, list);
        p = next;
    }
    return true;
}

void AvProjectileShutdown() {
    TList<ViewProjectile>* lists[] = {&s_live, &s_free};
    for (TList<ViewProjectile>* l : lists)
        while (ViewProjectile* p = l->Head()) {
            p->link.Unlink();
            HandleCloseSafe(p->model);
            delete p;
        }
    s_points.Clear();
}

void AvProjectileGetPosition(const ViewProjectile* p, float t, MathVec3* position) {
    *position = {p->start.x + p->vx * t, p->start.y + p->vy * t, p->start.z + t * (p->a * t + p->vz)};
}

// The derivative of the position: a carries no half, so its share of the vertical speed is 2 a t.
void AvProjectileGetVelocity(const ViewProjectile* p, float t, MathVec3* velocity) {
    *velocity = {p->vx, p->vy, p->vz + 2.0f * p->a * t};
}

unsigned AvProjectileCount() {
    return s_live.Count();
}

// Walks the list, so the cost grows with the index; an index past the end runs into null.
const ViewProjectile* AvProjectileLive(unsigned index) {
    const ViewProjectile* p = s_live.Head();
    for (; p && index; --index)
        p = s_live.Next(p);
    return p;
}
