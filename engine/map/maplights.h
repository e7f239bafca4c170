// Map lights (the Light layer, layer 15): placed omni lights, each a record
// and a renderer light made from it.
//
// Layer data: magic 0x4554494C ("LITE"), version 2, u16 count, then 24-byte
// records: i32 x, y, z, u32 near, u32 far, three colour bytes (blue, green,
// red) and an intensity code (intensity = code x 0.234375 - 30).
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grlight.h"
#include "engine/map/mapdata.h"

struct MapLight {
    MathVec3 position;
    uint8_t colour[3];      // in file order: blue, green, red
    float intensity;
    float nearDist;
    float farDist;
};

struct MapLightSet {
    TArray<MapLight> lights{9};
    TArray<HGrLight> handles{64};   // parallel to lights
};

MapLightSet* MapLightsCreate();
// Appends the data's lights; false when the data are not this format.
bool MapLightsLoad(MapLightSet* set, unsigned size, const uint8_t* data);
// Closes every light (null allowed).
void MapLightsDestroy(MapLightSet* set);
