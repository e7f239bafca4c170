// Projectiles: models flying from a start to an end point in a given time
// on a ballistic arc that clears the terrain between, turned along their
// flight, optionally trailing a weapon streak, playing their impact sound
// when they arrive.  Nobody refers to a projectile after launching it
// except to give it a streak class at once.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "base/rtl/mathutil.h"
#include "engine/model/mdlapi.h"

enum : uint32_t {
    PROJECTILE_FLAG_BACKWARDS = 0x1,         // the model faces backwards along its flight
    PROJECTILE_SEQUENCE = 0xF60D3909,        // played for the flight
};

struct ViewProjectile {
    HModel model;
    MathVec3 start;
    MathVec3 end;
    float flightTime;
    float vx, vy;
    float vz;
    uint32_t flags;
    float elapsed;
    float a;                                  // z(t) = z0 + vz t + a t^2
    uint32_t streakClass;
    TLink<ViewProjectile> link;
};

// The arc of a flight over the terrain profile points (x, y, z as the
// terrain line gives them, from the start): false when it cannot be flown.
struct AvProjectilePlan {
    float vx, vy, vz, a;
};
bool AvProjectilePlanPath(const MathVec3* start, const MathVec3* end, float flightTime, const MathVec3* points,
                          unsigned count, AvProjectilePlan* plan);

// Null (nothing logged) for a flight time that is not above 0, a model not
// loaded yet, a point not finite, a horizontal distance outside 12..5000
// units, or a path that cannot be planned.
ViewProjectile* AvProjectileLaunch(const wchar_t* fileName, const MathVec3* start, const MathVec3* end,
                                   float flightTime, uint32_t flags);
// The streak class (0 none) the projectile trails from its first update.
void AvProjectileSetStreak(ViewProjectile* projectile, unsigned streakClass);
// Per frame; always true.
bool AvProjectileCollect(float elapsed, TArray<HGrModel>* list);
void AvProjectileShutdown();

// The position and velocity of a projectile t seconds into its flight.
void AvProjectileGetPosition(const ViewProjectile* projectile, float t, MathVec3* position);
void AvProjectileGetVelocity(const ViewProjectile* projectile, float t, MathVec3* velocity);
unsigned AvProjectileCount();
// The live projectile number index in launch order, or null.
const ViewProjectile* AvProjectileLive(unsigned index);
