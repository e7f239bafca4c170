// Mission start points (the Mission layer, layer 7): three arrays of start
// points and the loading view's camera, kept inline in the map record.
//
// Layer data: magic 0x40010020, version 10, the loading camera's eye and
// target (six f32), then the type-0 and type-1 lists (u16 count, 13-byte
// records: i32 x, i32 y, i8 angle code, u32 value) and an optional type-2
// list (u16 count, f32 x, f32 y).  A list whose records do not all fit is
// skipped; after the 29-byte head every outcome is a load.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

enum : unsigned { MAP_MISSION_START_TYPES = 3 };

struct MapMissionStart {
    float x, y;
    float angle;        // radians
    uint32_t value;
};

struct MapMission {
    TArray<MapMissionStart> starts[MAP_MISSION_START_TYPES]{TArray<MapMissionStart>(16), TArray<MapMissionStart>(16),
                                                            TArray<MapMissionStart>(16)};
    MathVec3 eye, target;   // the loading view's camera
};

// The record of a map without Mission data: one zero start of each type,
// eye (0, 0, -7000) looking toward (0, 1, 0).
void MapMissionCreate(MapMission* mission);
// Reads the layer's data (the record's lists are replaced); false when the
// head is short or not this format.
bool MapMissionLoad(MapMission* mission, unsigned size, const uint8_t* data);

// The current map's starts (asserts "type < MAP_MISSION_START_TYPES"; null
// past the count or without a map).
const MapMissionStart* MapGetMissionStart(unsigned type, unsigned index);
unsigned MapGetMissionStartCount(unsigned type);
// The current map's loading camera (asserts "map").
void MapGetLoadingCamera(MathVec3* outEye, MathVec3* outTarget);
