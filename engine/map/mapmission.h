// Mission start points (the Mission layer, layer 7): three arrays of start
// points and the loading view's camera, kept inline in the map record.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

struct MapMission {
    TArray<MathVec3> starts[3];
    MathVec3 loadingEye, loadingTarget;
    bool loaded;
};

// The record of a map without Mission data.
void MapMissionCreate(MapMission* mission);
// Reads the layer's data; false when they cannot be used.
bool MapMissionLoad(MapMission* mission, unsigned size, const uint8_t* data);
