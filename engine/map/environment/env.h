// Environment (the Environment layer, layer 9): fog, light, sky and the water parameters.
// Not built yet: every call below is an interim that logs once that it is
// not built and fails; a create makes no object and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

Environment* EnvCreate(const MapParams* params);
Environment* EnvImport(const MapParams* params, unsigned size, const uint8_t* data, const wchar_t* deps, ITerrain* terrain, IWater* water);
void EnvDestroy(Environment* environment);
void EnvUpdate(Environment* environment, IWater* water, float dt, const MathVec3* target, const MathVec3* viewDir);
float EnvGetWaterLevel(Environment* environment);
void EnvGetLightValues(Environment* environment, uint32_t out[5]);
void EnvGetBaseLightValues(Environment* environment, uint32_t out[5]);
void EnvGetSunDirection(Environment* environment, MathVec3* out);
float EnvGetFogDistance(Environment* environment);
float EnvGetWindFactor(Environment* environment);
void EnvRender(Environment* environment, const MathVec3* eye, const MathVec3* target, const MathVec3* up, TArray<HGrModel>* models);
void EnvSetLightZone(unsigned zone);
uint32_t EnvGetFogColor(Environment* environment);
bool EnvNeedsReflection(Environment* environment);
uint32_t EnvGetWaterFlags(Environment* environment);
void EnvSetFogScale(float scale);
void EnvFade(Environment* environment, unsigned fromTag, unsigned toTag, float seconds);
uint32_t EnvGetWaterTechnique(Environment* environment);
