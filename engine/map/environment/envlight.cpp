// Environment light: interims until the light set is built (see envlight.h).
#include "engine/map/environment/envlight.h"
#include "engine/map/services/msinterim.h"

void EnvLightInit(EnvLightSet*, const EnvLightGroup*, const MapRect*) {
    MS_NOT_BUILT("EnvLightInit");
}

void EnvLightUpdate(EnvLightSet*, const MathVec3*, const EnvLightGroup*, const EnvLightGroup*) {
    MS_NOT_BUILT("EnvLightUpdate");
}

void EnvLightSetZone(unsigned) {
    MS_NOT_BUILT("EnvLightSetZone");
}

void EnvLightGetSunDirection(const EnvLightSet* light, MathVec3* out) {
    MS_NOT_BUILT("EnvLightGetSunDirection");
    *out = light->sunDirection;
}

void EnvLightDestroy(EnvLightSet*) {}
