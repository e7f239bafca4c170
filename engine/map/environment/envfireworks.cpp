// Fireworks: interims until the shows are built (see envfireworks.h).  A
// start logs that it is not built and starts nothing, so the map-wide
// settings stay as they are.
#include "engine/map/environment/envfireworks.h"
#include "engine/map/environment/env.h"
#include "engine/map/services/msinterim.h"

void EnvStartFireworks(Environment*, const wchar_t* const*, const wchar_t*, const wchar_t*, unsigned) {
    MS_NOT_BUILT("EnvStartFireworks");
}

void EnvStopFireworks(Environment*) {
    MS_NOT_BUILT("EnvStopFireworks");
}

void FireworksDestroy(Fireworks*) {
    MS_NOT_BUILT("FireworksDestroy");
}

void FireworksUpdate(Fireworks*, float, const MathVec3*, const MathVec3*) {
    MS_NOT_BUILT("FireworksUpdate");
}

void FireworksRender(Fireworks*, TArray<HGrModel>*) {
    MS_NOT_BUILT("FireworksRender");
}
