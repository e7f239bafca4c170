// Shore lines (layer 16): the surf where water meets land.
//
// The map's authors draw chains (polylines) along the shores; each becomes
// a textured strip fading out away from the shore line, animated as two
// sets of waves running up the strip half a period apart (two models per
// cell sharing their submodels).  Strips are kept only for the map chunks
// of an 11 x 11 window that follows the camera: as it moves, kept cells
// move within the window's array and only cells new to it are built.
// Cells count rows from the map's bottom edge.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/map/mapdata.h"

enum : unsigned {
    SHORE_SIGNATURE = 0x53484F52,
    SHORE_VERSION = 3,
    SHORE_GRID = 11,
};

struct ShoreChain {
    float frequency = 0.0f;
    float bounds[4] = {};           // minX, minY, maxX, maxY
    float height = 0.0f;
    uint32_t loop = 0;
    float alpha = 0.0f;
    uint32_t texDims[2] = {};       // 0, 0 until first needed
    wchar_t* texture = nullptr;
    TArray<MathVec2> points{8};
};

struct ShoreCell {
    unsigned count = 0;
    TArray<float> periods{4};
    HGrModel models[2] = {};
};

struct IShore {
    TArray<ShoreChain*> chains{16};
    float rect[4] = {};             // x0, y0, x1, y1
    int gridDims[2] = {};
    int active[4] = {};             // cells, ends exclusive
    ShoreCell cells[SHORE_GRID * SHORE_GRID];
    float time = 0.0f;
    MathVec3 camera = {};
    MathVec3 lightDir = {0, 0, 1};
    uint8_t colour[3] = {255, 255, 255};
    uint32_t materialState = 1;
};

// A strip's vertex.
struct ShoreVertex {
    float x, y, z;
    uint32_t argb;
    float u, v;
};
static_assert(sizeof(ShoreVertex) == 24, "shore vertex");

IShore* ShoreCreate(const MapParams* params);
// Null when the data are malformed (a log line names the fault).
IShore* ShoreImport(const MapParams* params, unsigned size, const uint8_t* data, const wchar_t* deps);
void ShoreDestroy(IShore* shore);
void ShoreUpdate(IShore* shore, float dt, float waterHeight, const MathVec3* eye);
// light: the environment's light values (diffuse, its intensity bits,
// ambient, its intensity bits, sun angle bits); lightDir: the sun direction.
void ShoreSetLighting(IShore* shore, const uint32_t light[5], const MathVec3* lightDir);
void ShoreRender(IShore* shore, TArray<HGrModel>* models);

// The strip of a chain over the square [x0, x0 + 3072) x [y0, y0 + 3072):
// false when it has no vertex.  texHeight, texWidth: the texture's size.
bool ShoreBuildStrip(const ShoreChain* chain, float x0, float y0, unsigned texWidth, unsigned texHeight,
                     TArray<ShoreVertex>* vertices, TArray<uint16_t>* indices);
// The wave of a phase c: the alpha and the texture's v shift s.
void ShorePhase(float c, float* alpha, float* s);
