// Environment light: the sun and fill lights that the environment's light
// settings drive.  Not built yet: every call below is an interim that logs
// once that it is not built; the sun direction stays straight down.
#pragma once
#include <stdint.h>
#include "base/rtl/mathutil.h"
#include "engine/map/mapparams.h"

// The light group of a settings record: colours blue, green, red.
struct EnvLightGroup {
    uint8_t diffuseColor[3];
    float diffuseIntensity;
    uint8_t ambientColor[3];
    float ambientIntensity;
    float sunAngle;
};

struct EnvLightSet {
    MathVec3 sunDirection = {0, 0, 1};
};

void EnvLightInit(EnvLightSet* light, const EnvLightGroup* group, const MapRect* rect);
void EnvLightUpdate(EnvLightSet* light, const MathVec3* viewDir, const EnvLightGroup* previous,
                    const EnvLightGroup* next);
void EnvLightSetZone(unsigned zone);
void EnvLightGetSunDirection(const EnvLightSet* light, MathVec3* out);
void EnvLightDestroy(EnvLightSet* light);
