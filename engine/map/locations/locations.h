// Locations (layer 10): named places of two kinds, each a point with an
// angle and a value.  The client loads them; nothing reads them back.
//
// Layer data, both stages: u32 magic 0x090923F8, u32 0, then sub-chunks of
// tag 0 or 1 (the kind: u16 count and the records) until tag 255.  A
// Bloated record is 16 bytes (f32 x, y, angle, value); a Stripped one 11
// (f32 x, y, angle code byte, u16 value code).
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "engine/map/mapdata.h"

struct MapLocation {
    float x, y;
    float angle;        // radians
    float value;
};

enum : unsigned { MAP_LOCATION_KINDS = 2 };

struct ILocations {
    TArray<MapLocation> kinds[MAP_LOCATION_KINDS]{TArray<MapLocation>(16), TArray<MapLocation>(16)};
};

ILocations* LocationsCreate();
// Reads Bloated data; null when they are not this format.
ILocations* LocationsLoad(unsigned size, const uint8_t* data);
void LocationsDestroy(ILocations* locations);
// Converts Stripped data into Bloated data appended to dst.
bool LocationsBloat(unsigned size, const uint8_t* data, TArray<uint8_t>* dst);
