// Cloud layers of the environment.
//
// The environment's update hands the clouds their selection of cloud
// records ({key, weight} pairs, as the sky's) and the wind direction; the
// signature -2 asks for a rebuild.  The selection list is built here; the
// layers themselves are not built yet: their calls are interims that log
// "not built".
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/map/environment/envsky.h"

struct Environment;
struct ITerrain;

struct EnvCloudState {
    int32_t signature = -2;
    Environment* environment = nullptr;
    TArray<EnvSelection> m_selectArray{8};
};

void EnvCloudAddWeight(EnvCloudState* clouds, uint32_t key, float weight);
void EnvCloudNormalise(EnvCloudState* clouds, float total);
// Interims (not built yet).
void EnvCloudBuildAlphaTextures(EnvCloudState* clouds, ITerrain* terrain);
void EnvCloudUpdate(EnvCloudState* clouds, float dt, const MathVec3* windDirection);
void EnvCloudRender(EnvCloudState* clouds, const MathVec3* eye, TArray<HGrModel>* models);
void EnvCloudDestroy(EnvCloudState* clouds);
