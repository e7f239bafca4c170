// Ground decals: map overlays the agent views lay on the ground for a fixed
// time, animated by their decal class: shown after a delay, scaled, faded in
// and out, and removed when the class's lifetime has passed.  The layer
// loads the class textures when it starts, animates the decals every frame
// and releases them when it stops.
#pragma once
#include <stdint.h>

#include "engine/map/mapoverlay.h"
#include "engine/map/mapparams.h"

enum : unsigned {
    AV_DECAL_CLASSES = 2,
};

// Decal flags: what is still to happen to it.
enum : uint32_t {
    AV_DECAL_FLAG_HIDDEN = 0x1,         // until the show time
    AV_DECAL_FLAG_FADING_IN = 0x2,
    AV_DECAL_FLAG_FADING_OUT = 0x4,
    AV_DECAL_FLAG_SCALING = 0x8,
};

struct AvDecal {
    uint32_t decalClass;
    HMapOverlay overlay;        // owned
    float age;                  // seconds
    uint32_t flags;
};

void AvDecalLoadTextures();
void AvDecalUpdate(float elapsed);
void AvDecalShutdown();

// Lays a decal of a class (below AV_DECAL_CLASSES) of the radius at a map
// point: an overlay of the class's texture and colour, at alpha 0 when the
// class fades in, hidden when it shows late, at the start scale when it
// scales.  No view places decals; tests do.  Null for a class out of range.
AvDecal* AvDecalPlace(unsigned decalClass, const MapPoint& point, float radius);

// The live decals in array order (tests).
unsigned AvDecalCount();
const AvDecal* AvDecalGet(unsigned index);
