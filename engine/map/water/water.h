// Water (the Water layer, layer 6): one horizontal surface per map that
// bobs with four slow waves, drawn by one of five techniques chosen from
// what the settings ask for and what the device can do, with procedural
// textures, a reflection render target sized from the back buffer and
// texture scrolling along the wind.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

IWater* WaterCreate();
// Layer data: u32 version 1, then the reflection quality byte (0 low, any
// other high).  deps: the 32 noise texture names as a double-NUL list.
// Never fails: data of another version or under 5 bytes leaves the quality
// low, no data at all makes it high; a list of fewer than 32 names, or one
// with an empty name, is logged and the solid noise textures are used.
IWater* WaterImport(unsigned size, const uint8_t* data, const wchar_t* deps);
void WaterDestroy(IWater* water);
float WaterGetHeight(IWater* water);
// Appends the water's model when it is visible.
void WaterRender(IWater* water, TArray<HGrModel>* models);
// Draws models (the reflection content the map gathered under the mirrored
// view, transforms bound; count is the caller's agent models among them)
// into the reflection target, clipped at the surface.
void WaterRenderReflection(IWater* water, unsigned count, TArray<HGrModel>* models);

// What the environment hands the water every update, in this order.
struct WaterParams {
    float level;
    float farDistance;
    float values[9];
    float windX, windY;         // the wind's horizontal direction
    uint8_t colour0[4], colour1[4];
};
// The nine values, in order.
enum : unsigned {
    WATER_WAVE_AMPLITUDE,
    WATER_NOISE_SCALE,
    WATER_PERTURB_STRENGTH,
    WATER_NOISE_SPEED,
    WATER_PATTERN_SCALE,
    WATER_PATTERN_SPEED,
    WATER_FRESNEL_STRENGTH,
    WATER_SPECULAR_STRENGTH,
    WATER_SPECULAR_SIZE,
};
// Pattern and perturbation textures (the empty string for none).
void WaterSetTexture0(IWater* water, const wchar_t* name);
void WaterSetTexture1(IWater* water, const wchar_t* name);
void WaterUpdate(IWater* water, float dt, const MathVec3* focus, const MathVec3* sunDirection,
                 const uint8_t ambient[3], const WaterParams* params, uint32_t* reflectionWanted);
