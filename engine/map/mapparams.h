// The map header (layer 0) and the Map Parameters layer (layer 12): the
// map's rectangle, flags and identity words, which every map carries first.
//
// Parameters chunk, 41 bytes: u32 magic 0x5943EEEF, u8 version 2, f32 x0,
// y0, x1, y1, u32 flags, four u32 identity words stored XOR-masked by a
// hash of the name the map was opened with.  Flags bits 24-31 are the
// content level (0 read as 1); level 3 or more sets bit 0x20.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

enum : uint32_t {
    MAP_HEADER_MAGIC = 0x39871124,
    MAP_HEADER_VERSION = 3,
    MAP_HEADER_BYTES = 8,
    MAP_PARAMS_MAGIC = 0x5943EEEF,
    MAP_PARAMS_VERSION = 2,
    MAP_PARAMS_BYTES = 41,
    MAP_FLAG_CONTENT_HIGH = 0x20,
    MAP_CONTENT_SHIFT = 24,
    MAP_MAX_CHUNKS = 127,           // per side: the props' partition holds fewer than 256 of 1536
};

#define CHUNK_DIMS 3072.0f

struct MapRect {
    float x0, y0, x1, y1;
};

struct MapParams {
    MapRect rect;
    uint32_t flags;
    uint32_t layerWords[4];
};

// The fixed name that masks the parameters' words during a bloat.
extern const wchar_t MAP_PARAMS_BLOAT_NAME[];

inline unsigned MapParamsContentLevel(const MapParams& params) { return params.flags >> MAP_CONTENT_SHIFT; }

// Header check: false when short or of another magic; another version logs.
bool MapHeaderCheck(unsigned bytes, const void* data);
void MapHeaderWrite(TArray<uint8_t>* bytes);

// Parameters of an empty map of dims {w, h} (multiples of 3072).
void MapParamsCreate(MapParams* params, const float dims[2]);
// Parameters from the chunk, unmasked with name; false when the chunk is
// short, of another magic or version, or its rectangle is not a finite
// rectangle of 1 to 127 whole chunks per side.
bool MapParamsLoad(MapParams* params, const wchar_t* name, unsigned bytes, const void* data);
// The mask of the identity words for a name.
uint32_t MapParamsMask(const wchar_t* name);

// A point of the map: plane 0 is the terrain, other planes are path planes
// of props.
struct MapPoint {
    float x, y;
    uint32_t plane;
};

// An element of every path result: a map point and the trapezoid under it.
struct PathPoint {
    MapPoint point;
    const void* trapezoid;
};
