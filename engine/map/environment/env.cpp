// Environment (the Environment layer, layer 9): fog, light, sky and the water parameters.
// Interims until the layer is built (see env.h).
#include "engine/map/environment/env.h"
#include <string.h>
#include <float.h>
#include "engine/map/services/msinterim.h"

Environment* EnvCreate(const MapParams*) {
    MS_NOT_BUILT("EnvCreate");
    return nullptr;
}

Environment* EnvImport(const MapParams*, unsigned, const uint8_t*, const wchar_t*, ITerrain*, IWater*) {
    MS_NOT_BUILT("EnvImport");
    return nullptr;
}

void EnvDestroy(Environment*) {}

void EnvUpdate(Environment*, IWater*, float, const MathVec3*, const MathVec3*) {
    MS_NOT_BUILT("EnvUpdate");
}

float EnvGetWaterLevel(Environment*) {
    MS_NOT_BUILT("EnvGetWaterLevel");
    return -FLT_MAX;
}

void EnvGetLightValues(Environment*, uint32_t out[5]) {
    MS_NOT_BUILT("EnvGetLightValues");
    memset(out, 0, 5 * sizeof(uint32_t));
}

void EnvGetBaseLightValues(Environment*, uint32_t out[5]) {
    MS_NOT_BUILT("EnvGetBaseLightValues");
    memset(out, 0, 5 * sizeof(uint32_t));
}

void EnvGetSunDirection(Environment*, MathVec3* out) {
    MS_NOT_BUILT("EnvGetSunDirection");
    *out = {0.0f, 0.0f, 1.0f};
}

float EnvGetFogDistance(Environment*) {
    MS_NOT_BUILT("EnvGetFogDistance");
    return 0.0f;
}

float EnvGetWindFactor(Environment*) {
    MS_NOT_BUILT("EnvGetWindFactor");
    return 0.0f;
}

void EnvRender(Environment*, const MathVec3*, const MathVec3*, const MathVec3*, TArray<HGrModel>*) {
    MS_NOT_BUILT("EnvRender");
}

void EnvSetLightZone(unsigned) {
    MS_NOT_BUILT("EnvSetLightZone");
}

uint32_t EnvGetFogColor(Environment*) {
    MS_NOT_BUILT("EnvGetFogColor");
    return 0;
}

bool EnvNeedsReflection(Environment*) {
    MS_NOT_BUILT("EnvNeedsReflection");
    return false;
}

uint32_t EnvGetWaterFlags(Environment*) {
    MS_NOT_BUILT("EnvGetWaterFlags");
    return 0;
}

void EnvSetFogScale(float) {
    MS_NOT_BUILT("EnvSetFogScale");
}

void EnvFade(Environment*, unsigned, unsigned, float) {
    MS_NOT_BUILT("EnvFade");
}

uint32_t EnvGetWaterTechnique(Environment*) {
    MS_NOT_BUILT("EnvGetWaterTechnique");
    return 0;
}
