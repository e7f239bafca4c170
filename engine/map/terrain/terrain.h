// Terrain of the current map: a height field of 96-unit tiles over the
// map's rectangle, in chunks of 32 x 32 tiles.
//
// Built so far: the terrain preferences shared by every terrain in the
// process (water reflection content, texture quality); the record with its
// size and rectangle; the vertex heights in their block grid with the
// cursors that read and shape them; creation of flat ground.  The layer
// data, work queues, level of detail, geometry, texturing and queries come
// with the rest of the terrain: their calls are interims that log once that
// they are not built and fail.
//
// Orientation: tile column x runs from the rectangle's left edge (x0) toward
// larger x; tile row y from its top edge (y1) toward smaller y.  Vertex
// (x, y) lies at world (x0 + 96 x, y1 - 96 y).  Heights are world z (z grows
// downward: a smaller z is higher).
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

struct MsProgress;
struct MapBloatState;
struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;

enum : unsigned {
    TERRAIN_PREF_REFLECTIONS = 1,
    TERRAIN_PREF_TEX_QUALITY = 2,
    MAP_PREF_REFLECTIONS_TERM = 4,      // reflections are below this
    MAP_PREF_TEX_QUALITY_TERM = 5,      // texture quality is below this

    TERRAIN_TYPE_CLIENT = 0,
    XY_DIST = 96,                       // world units per tile
    CHUNK_SIZE = 32,                    // tiles per chunk
    CHUNK_SIZE_LOG2 = 5,
    TERRAIN_MAX_DIMS = 4096,            // tiles per axis
};

#define TERRAIN_FLAT_HEIGHT (-100.0f)

// Type 1 reflections (1 at start), 2 texture quality (2 at start); another
// type asserts and answers 0.
unsigned TerrainGetPref(unsigned type);
// Stores a preference without applying it (the map applies it); another
// type does nothing.
void TerrainSetPref(unsigned type, unsigned value);

// (w + 1) x (h + 1) elements for w x h cells (multiples of 32), stored as
// 32 x 32-element blocks, each contiguous and row-major, reached through a
// table of (w / 32 + 1) x (h / 32 + 1) block pointers.  The last block
// column holds only the extra column x = w (32 elements a block), the last
// block row only the extra row y = h, the corner one element; they share one
// zero-filled allocation.
struct TerrainBlockGrid {
    uint32_t dims[2];               // cells
    uint32_t blockDims[2];          // blocks per axis, the extra ones counted
    TArray<float*> blocks;
    TArray<float> mainStorage;
    TArray<float> edgeStorage;
};

struct TerrainMap {
    uint32_t dims[2];
    TerrainBlockGrid heights;
};

struct ITerrain {
    uint32_t type;
    uint32_t dims[2];               // tiles
    uint32_t gridDims[2];           // chunks
    uint32_t createFlags;
    float mapRect[4];               // x0, y0, x1, y1
    TerrainMap mapMgr;
};

// A walk over a rectangle of grid elements {x0, y0, x1, y1} (ends
// exclusive), row by row.
struct TerrainCursor {
    TerrainBlockGrid* grid;
    uint32_t rect[4];
    uint32_t x, y;
};

// The element (x, y) of a grid (x <= w, y <= h).
float* TerrainBlockGridAt(TerrainBlockGrid* grid, uint32_t x, uint32_t y);
// A cursor over the vertex heights, placed at (x0, y0).
TerrainCursor* TerrainCursorInit(TerrainCursor* cursor, ITerrain* terrain, const uint32_t rect[4]);
// The element under the cursor, then the cursor moves on; null at the end.
float* TerrainCursorNext(TerrainCursor* cursor);

// Flat ground (z = -100) over the rectangle adjusted to whole chunks: the
// left and top edges are kept.
ITerrain* TerrainCreate(const float mapRect[4], uint32_t createFlags);
void TerrainDestroy(ITerrain* terrain);
// Re-applies the terrain preferences to the terrain's texturing.
void TerrainApplyPrefs(ITerrain* terrain);
// World size of a map element: 0 a chunk (3072 x 3072), 1 a tile (96 x 96).
void TerrainElementDims(unsigned element, float out[2]);

// ---- interims: not built yet ----
ITerrain* TerrainImport(const float mapRect[4], uint32_t createFlags, uint32_t dataLength, const uint8_t* data,
                        const wchar_t* deps, MsProgress* progress);
bool TerrainBloatData(MapBloatState* state, unsigned dataSize, const uint8_t* data, MsProgress* progress,
                      TArray<uint8_t>* dst);
void TerrainUpdate(ITerrain* terrain, const MathVec3* eye, const MathVec3* target, bool doWork);
void TerrainRender(ITerrain* terrain, unsigned view, TArray<HGrModel>* models);
void TerrainSetLighting(ITerrain* terrain, const uint32_t light[5], const MathVec3* sunDir);
void TerrainSetBudget(ITerrain* terrain, unsigned index);
void TerrainSetUpdating(ITerrain* terrain, bool on);
void TerrainSetLodBias(ITerrain* terrain, float bias);
void TerrainSetDetailFactor(float factor);
void TerrainSetDisplayMode(ITerrain* terrain, unsigned mode);
// The texture shown over the terrain in display mode 1 (the terrain keeps
// its own handle).
void TerrainSetOverlayTexture(ITerrain* terrain, HGrTexture texture);
void TerrainToggleDebug(ITerrain* terrain);
bool TerrainQueryAltitude(ITerrain* terrain, const MathCircle* circle, float* outAltitude, MathVec3* outNormal);
bool TerrainQueryGeometry(ITerrain* terrain, const MathCircle* circle, MathVec3* outNormal);
bool TerrainIntersectSegment(ITerrain* terrain, const MathVec3* origin, const MathVec3* dir, float* inOutT);
bool TerrainIntersectSegmentNear(ITerrain* terrain, const MathVec3* from, const MathVec3* to, float* outT);
bool TerrainQueryLine(ITerrain* terrain, const MathVec3* from, const MathVec3* to, TArray<MathVec3>* out);
bool TerrainGetTileCoord(ITerrain* terrain, float x, float y, uint32_t outCoord[2]);
uint32_t TerrainGetTileAt(ITerrain* terrain, const uint32_t coord[2]);
const uint32_t* TerrainGetTileIds(ITerrain* terrain, uint32_t* count);
const uint16_t* TerrainGetTileColors(ITerrain* terrain, uint32_t* count);
// A cursor over the tile map; false until the tile map is built.
bool TerrainRectCursorInit(TerrainCursor* cursor, ITerrain* terrain, const uint32_t rect[4]);
