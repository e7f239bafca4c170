// Environment light (see envlight.h).
#include "engine/map/environment/envlight.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/mathrot.h"
#include "engine/gr/grlight.h"

namespace {

// Keeps a sun light, its copy in a zone and a camera fill light in step with the environment's
// light settings. EnvLightInit creates them and makes the set the one that EnvLightSetZone selects
// from. EnvLightUpdate then compares the previous with the next settings and passes on only what
// differs, except for the fill direction, which follows the view and is sent at each call.
// EnvLightDestroy closes the handles and gives up the zone ownership.
const float ENV_FILL_SCALE = 0.35f;
const float ENV_FILL_TURN = 1.0471976f;     // pi / 3
const uint32_t ENV_WHITE = 0xFFFFFFFFu;

// The light set whose zones EnvLightSetZone selects.
EnvLightSet* s_zoneOwner;

// Bytes {0x10, 0x20, 0x30} give 0xFF302010.
uint32_t EnvLightArgb(const uint8_t bgr[3]) {
    return 0xFF000000u | (uint32_t)bgr[2] << 16 | (uint32_t)bgr[1] << 8 | bgr[0];
}

// The sun moves in the x-z plane. Angle pi/2 gives about (0, 0, 1), straight down, as z grows
// downwards.
MathVec3 EnvLightSunVector(float angle) {
    return {cosf(angle), 0.0f, sinf(angle)};
}

void EnvLightClose(HGrLight* light) {
    if (*light)
        HandleClose(*light);
    *light = nullptr;
}

void EnvLightCloseZone(HGrLightZone* zone) {
    if (*zone)
        HandleClose(*zone);
    *zone = nullptr;
}

}  // namespace

void EnvLightInit(EnvLightSet* light, const EnvLightGroup* g, const MapRect* rect) {
    light->sunDirection = EnvLightSunVector(g->sunAngle);
    const uint32_t ambient = EnvLightArgb(g->ambientColor), diffuse = EnvLightArgb(g->diffuseColor);

    light->sunLight = GrLightCreate(GR_LIGHT_DIRECTIONAL, &ambient, g->ambientIntensity);
    GrLightSetDirection(light->sunLight, &light->sunDirection, 0);
    GrLightSetColor(light->sunLight, &diffuse, g->diffuseIntensity);

    light->fillZone = GrLightZoneCreate(0);
    // The fill light has only an ambient term, white whatever the settings' colour: intensity 1
    // gives 0.35.
    light->fillLight =
        GrLightCreateInZone(light->fillZone, GR_LIGHT_DIRECTIONAL, &ENV_WHITE, g->ambientIntensity * ENV_FILL_SCALE);

    light->sunZone = GrLightZoneCreate(1);
    light->sunZoneLight = GrLightCreateInZone(light->sunZone, GR_LIGHT_DIRECTIONAL, &ambient, g->ambientIntensity);
    GrLightSetDirection(light->sunZoneLight, &light->sunDirection, 0);
    GrLightSetColor(light->sunZoneLight, &diffuse, g->diffuseIntensity);

    const GrLightZoneRect zoneRect = {rect->x0, rect->y0, rect->x1, rect->y1};
    GrLightZoneUpdate(nullptr, &zoneRect, 32);
    // The last set initialised wins, even while an earlier one still exists.
    s_zoneOwner = light;
}

void EnvLightUpdate(EnvLightSet* light, const MathVec3* viewDir, const EnvLightGroup* p, const EnvLightGroup* n) {
    light->sunDirection = EnvLightSunVector(n->sunAngle);
    // The previous group must be what the lights now hold, or a change goes unnoticed.
    if (memcmp(n->ambientColor, p->ambientColor, 3) || n->ambientIntensity != p->ambientIntensity) {
        const uint32_t ambient = EnvLightArgb(n->ambientColor);
        GrLightSetAmbient(light->sunLight, &ambient, n->ambientIntensity);
        GrLightSetAmbient(light->sunZoneLight, &ambient, n->ambientIntensity);
        GrLightSetAmbient(light->fillLight, &ENV_WHITE, n->ambientIntensity * ENV_FILL_SCALE);
    }
    if (memcmp(n->diffuseColor, p->diffuseColor, 3) || n->diffuseIntensity != p->diffuseIntensity) {
        const uint32_t diffuse = EnvLightArgb(n->diffuseColor);
        GrLightSetColor(light->sunLight, &diffuse, n->diffuseIntensity);
        GrLightSetColor(light->sunZoneLight, &diffuse, n->diffuseIntensity);
    }
    if (n->sunAngle != p->sunAngle) {
        GrLightSetDirection(light->sunLight, &light->sunDirection, 0);
        GrLightSetDirection(light->sunZoneLight, &light->sunDirection, 0);
    }

    // The fill light: -v turned by pi/3 about v x (0, 0, 1).
    const MathVec3& v = *viewDir;
    MathVec3 axis = {v.y, -v.x, 0.0f};
    float lengthSq = axis.x * axis.x + axis.y * axis.y;
    // Skipped for a vertical or non-finite view, as no axis can be normalised from it.
    if (lengthSq > 0.0f && isfinite(lengthSq)) {
        float inv = lengthSq;
        // Replaces the squared length by an estimate of 1 / length, so 4 becomes about 0.5. The
        // axis is therefore only nearly of unit length.
        MathRsqrtEstimate(&inv);
        axis = {axis.x * inv, axis.y * inv, 0.0f};
        MathVec3RotateAxis(&light->fillDirection, {-v.x, -v.y, -v.z}, axis, ENV_FILL_TURN);
    }
    GrLightSetDirection(light->fillLight, &light->fillDirection, 0);
}

void EnvLightSetZone(unsigned zone) {
    switch (zone) {
    case 0:
        GrLightZoneResetDefault();
        break;
    case 1:
        // Without an owner or its zone, the renderer's default zone stays as it was.
        if (s_zoneOwner && s_zoneOwner->fillZone)
            GrLightZoneSetDefault(s_zoneOwner->fillZone);
        break;
    case 2:
        if (s_zoneOwner && s_zoneOwner->sunZone)
            GrLightZoneSetDefault(s_zoneOwner->sunZone);
        break;
    default:
        AssertFail("No valid case for switch variable 'zone'", __FILE__, __LINE__);
        break;
    }
}

void EnvLightGetSunDirection(const EnvLightSet* light, MathVec3* out) {
    *out = light->sunDirection;
}

void EnvLightDestroy(EnvLightSet* light) {
    // Cleared first so that EnvLightSetZone cannot select a closed zone. A newer owner is left
    // alone.
    if (s_zoneOwner == light)
        s_zoneOwner = nullptr;
    EnvLightClose(&light->sunLight);
    EnvLightCloseZone(&light->fillZone);
    EnvLightClose(&light->fillLight);
    EnvLightCloseZone(&light->sunZone);
    EnvLightClose(&light->sunZoneLight);
}
