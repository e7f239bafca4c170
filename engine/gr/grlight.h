// Lights, light zones and the back end's light slots.
//
// A light is directional or omni, with a colour and an ambient colour kept
// as floats in the byte order of the caller's ARGB word (blue, green, red).
// Lights live in zones.  A zone lists its directional lights first and its
// omni lights last; once a zone is given an area (GrLightZoneUpdate) its
// omni lights of finite range leave the list for the zone's spatial
// partition, so a submodel only looks at the lights near it.  The first
// light created makes the global zone, which complements every zone that is
// not stand-alone; the default zone serves models bound to no zone.
//
// The back end has GR_LIGHT_SLOTS light slots.  GrLightsChoose gives the
// lights of a submodel slots, least recently used first, and queues a light
// record whenever a slot gets a new light; the draw records carry a mask of
// the slots that light them.  A batch can use each slot for one light only:
// when no slot outside the batch's mask is left the choice fails and the
// render code starts a new batch.  Every change of a light frees its slot,
// so the changed light is sent again before its next use; at every flush the
// slot table forgets its lights altogether.  Interactive thread only.
#pragma once
#include <stdint.h>
#include "base/rtl/mathutil.h"
#include "engine/gr/grbound.h"

struct HGrLight__;
typedef HGrLight__* HGrLight;
struct HGrLightZone__;
typedef HGrLightZone__* HGrLightZone;

enum : unsigned {
    GR_LIGHT_DIRECTIONAL = 0,
    GR_LIGHT_OMNI = 1,
    GR_LIGHTTYPES = 2,
};

enum : unsigned { GR_LIGHT_SLOTS = 32 };

// Bit 0 of a zone's flags: the global zone does not complement it.
enum : unsigned { GR_LIGHTZONE_STANDALONE = 0x1 };

// The near and far distance of a light without attenuation.
extern const float UNATTENUATING_NEAR_DIST;

// World rectangle of a zone's partition.
struct GrLightZoneRect {
    float x0, y0, x1, y1;
};

// ---- lights ----
// colour points to an ARGB word whose three low bytes are used; each
// channel becomes byte x intensity / 255.  Null for a type at or above
// GR_LIGHTTYPES.
HGrLight GrLightCreate(unsigned type, const uint32_t* colour, float intensity);
HGrLight GrLightCreateInZone(HGrLightZone zone, unsigned type, const uint32_t* colour, float intensity);
void GrLightSetColor(HGrLight light, const uint32_t* colour, float intensity);
void GrLightSetAmbient(HGrLight light, const uint32_t* colour, float intensity);
// Directional lights; useWorld turns the vector by the current world
// transform first.  The stored direction has unit length.
void GrLightSetDirection(HGrLight light, const MathVec3* vector, int useWorld);
// Omni lights; useWorld places the point by the current world transform.
void GrLightSetPosition(HGrLight light, const MathVec3* point, int useWorld);
void GrLightSetRange(HGrLight light, float nearDist, float farDist);
void GrLightEnable(HGrLight light);
void GrLightDisable(HGrLight light);
// Closing the handle (HandleClose) drops a reference.

// ---- zones ----
HGrLightZone GrLightZoneCreate(unsigned flags);
void GrLightZoneSetDefault(HGrLightZone zone);
void GrLightZoneResetDefault();
// Gives the zone (null: the global zone) a new partition over the world
// rectangle with chunks of chunkTilesXy map tiles (2, 4, 8, 16 or 32) and
// moves its omni lights of finite range into it.
void GrLightZoneUpdate(HGrLightZone zone, const GrLightZoneRect* rect, unsigned chunkTilesXy);

// ---- for the model renderer ----
class GrLightZone;
// The zone object of a handle (null with an assertion when it does not
// resolve); models hold a reference of their own.
GrLightZone* IGrLightZoneResolve(HGrLightZone zone);
void IGrLightZoneAddRef(GrLightZone* zone);
void IGrLightZoneRelease(GrLightZone* zone);
// The zone that is the default now (null for none); no reference added.
GrLightZone* IGrLightZoneGetDefault();

// Gives the lights of a submodel slots: *submodelMask receives the slots
// that light it, and they are added to *batchMask; light records go to the
// device's render queue.  zone null: the default zone.  omni 0 leaves omni
// lights out.  False when the batch has no slot left for a light: the
// caller starts a new batch and asks again.  Asked with an empty batch mask
// it always succeeds: a submodel that reaches more than GR_LIGHT_SLOTS
// lights keeps the first GR_LIGHT_SLOTS.
bool GrLightsChoose(unsigned deviceId, GrLightZone* zone, const GrBound* bound, unsigned omni,
                    uint32_t* submodelMask, uint32_t* batchMask);
// The global ambient colour word of every batch header (ARGB).
uint32_t GrLightsGetAmbientColor();
// After every flush of a device: the slot table forgets its lights.
void GrLightsForgetSlots();
// At every frame end: the frame's largest per-submodel light count goes to
// GR_COUNTER_LIGHTS and is reset.
void GrLightsEndFrame();
