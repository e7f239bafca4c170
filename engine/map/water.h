// Water (the Water layer, layer 6).
// Not built yet: every call below is an interim that logs once that it is
// not built and fails; a create makes no object and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

IWater* WaterCreate();
IWater* WaterImport(unsigned size, const uint8_t* data, const wchar_t* deps);
void WaterDestroy(IWater* water);
float WaterGetHeight(IWater* water);
void WaterRender(IWater* water, TArray<HGrModel>* models);
void WaterRenderReflection(IWater* water, unsigned count, TArray<HGrModel>* models);

// What the environment hands the water every update, in this order.
struct WaterParams {
    float level;
    float farDistance;
    float values[9];
    float windX, windY;         // the wind's horizontal direction
    uint8_t colour0[4], colour1[4];
};
// Pattern and perturbation textures (the empty string for none).
void WaterSetTexture0(IWater* water, const wchar_t* name);
void WaterSetTexture1(IWater* water, const wchar_t* name);
void WaterUpdate(IWater* water, float dt, const MathVec3* focus, const MathVec3* sunDirection,
                 const uint8_t ambient[3], const WaterParams* params, uint32_t* reflectionWanted);
