// Terrain of the current map: a height field of 96-unit tiles over the
// map's rectangle, in chunks of 32 x 32 tiles that are built, decimated,
// lit and textured on demand around the camera.
//
// The record (ITerrain, terrainint.h) holds the tile map (altitudes, tile
// ids with their attribute and type tables, light intensities, coded shadow
// masks and tile variations), the chunk manager with its grid of chunk
// records, the five work queues, the texturing state and the update
// manager.  The map's Terrain layer creates it flat (TerrainCreate) or from
// its layer data (TerrainImport) and destroys it when the map closes; every
// frame the map calls TerrainUpdate, which moves the active rectangle of
// chunks with the eye and runs the queues within an allowance of work units
// (terrainupdate.cpp), and TerrainRender, which hands out the models of the
// visible built chunks.
//
// Chunk records come into existence when their coordinate is first
// scheduled and go to a free list when it leaves the active rectangle;
// released records keep their allocations and are reset on reuse.  The
// preferences, the detail factor, the static tables and the scratch of the
// terrain's modules are shared by every terrain of the process; the
// scratch is given back with the last terrain.
//
// Orientation: tile column x runs from the rectangle's left edge (x0) toward
// larger x; tile row y from its top edge (y1) toward smaller y.  Vertex
// (x, y) lies at world (x0 + 96 x, y1 - 96 y); chunk (cx, cy) covers tiles
// 32 cx .. 32 cx + 31 and 32 cy .. 32 cy + 31.  Heights are world z (z grows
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

// (w + 1) x (h + 1) elements of elemSize bytes for w x h cells (multiples
// of 32), stored as 32 x 32-element blocks, each contiguous and row-major,
// reached through a table of (w / 32 + 1) x (h / 32 + 1) block pointers.
// The last block column holds only the extra column x = w (32 elements a
// block), the last block row only the extra row y = h, the corner one
// element; they share one zero-filled allocation.
struct TerrainBlockGrid {
    uint32_t dims[2];               // cells
    uint32_t blockDims[2];          // blocks per axis, the extra ones counted
    uint32_t elemSize;
    TArray<uint8_t*> blocks;
    TArray<uint8_t> mainStorage;
    TArray<uint8_t> edgeStorage;
};

struct ITerrain;

// A walk over a rectangle of grid elements {x0, y0, x1, y1} (ends
// exclusive), row by row.
struct TerrainCursor {
    TerrainBlockGrid* grid;
    uint32_t rect[4];
    uint32_t x, y;
};

void TerrainBlockGridInit(TerrainBlockGrid* grid, uint32_t w, uint32_t h, uint32_t elemSize);
void TerrainBlockGridFree(TerrainBlockGrid* grid);
// The element (x, y) of a grid (x <= w, y <= h).
void* TerrainBlockGridAt(TerrainBlockGrid* grid, uint32_t x, uint32_t y);
inline float* TerrainHeightAt(TerrainBlockGrid* grid, uint32_t x, uint32_t y) {
    return static_cast<float*>(TerrainBlockGridAt(grid, x, y));
}
// A cursor over the vertex heights, placed at (x0, y0).
TerrainCursor* TerrainCursorInit(TerrainCursor* cursor, ITerrain* terrain, const uint32_t rect[4]);
// The element under the cursor, then the cursor moves on; null at the end.
float* TerrainCursorNext(TerrainCursor* cursor);
// A cursor over the tile ids.
TerrainCursor* TerrainRectCursorInit(TerrainCursor* cursor, ITerrain* terrain, const uint32_t rect[4]);
uint8_t* TerrainRectCursorNext(TerrainCursor* cursor);
// Places the cursor on element (x, y) of its grid; the next call of the
// cursor's Next reads it.  A position whose block lies outside the grid's
// block table restarts the cursor at (0, 0).
void TileGridCursorSet(TerrainCursor* cursor, uint32_t x, uint32_t y);

// Flat ground (z = -100) over the rectangle adjusted to whole chunks: the
// left and top edges are kept.
ITerrain* TerrainCreate(const float mapRect[4], uint32_t createFlags);
// The terrain of the layer's Bloated data over the rectangle as given; null
// (with a log line) when the data are malformed.
ITerrain* TerrainImport(const float mapRect[4], uint32_t createFlags, uint32_t dataLength, const uint8_t* data,
                        const wchar_t* deps, MsProgress* progress);
void TerrainDestroy(ITerrain* terrain);
// Re-applies the terrain preferences to the terrain's texturing and remakes
// the active chunks.
void TerrainApplyPrefs(ITerrain* terrain);
// World size of a map element: 0 a chunk (3072 x 3072), 1 a tile (96 x 96).
void TerrainElementDims(unsigned element, float out[2]);
// Every vertex altitude but the extra column and row, row by row.
void TerrainCopyAltitudes(ITerrain* terrain, uint32_t outDims[2], TArray<float>* out);
// The attribute of the tile at (x, y).
uint32_t TerrainGetTileAt(ITerrain* terrain, const uint32_t coord[2]);
// The attributes per tile id and their count.
const uint32_t* TerrainGetTileIds(ITerrain* terrain, uint32_t* count);
// The vertex rectangle (0, 0, dims.x + 1, dims.y + 1).
void TerrainGetVertexRect(uint32_t out[4], ITerrain* terrain);

// The per-frame update for the camera: the active rectangle follows the
// eye, and with doWork one run of the work queues.
void TerrainUpdate(ITerrain* terrain, const MathVec3* eye, const MathVec3* target, bool doWork);
// Appends the models of the visible built chunks of the active rectangle.
void TerrainRender(ITerrain* terrain, unsigned view, TArray<HGrModel>* models);
// Work allowance by index (MAP_TERRAIN_BUDGETS = 3): 0 the default 3000
// units, 1 5000 units, 2 unlimited.
void TerrainSetBudget(ITerrain* terrain, unsigned index);
// Off stops all terrain work until switched on again.
void TerrainSetUpdating(ITerrain* terrain, bool on);
// The factor of the view distance (0 counts as 1); shared by every terrain.
void TerrainSetDetailFactor(unsigned factor);

// Appends the Bloated layer data made from the Stripped data; false when
// they are malformed or do not cover the map rectangle of the state.
bool TerrainBloatData(MapBloatState* state, unsigned dataSize, const uint8_t* data, MsProgress* progress,
                      TArray<uint8_t>* dst);

// The highest ground (smallest z) inside the circle (radius raised to 1)
// and the normalised sum of the unit normals of the triangles it met; false
// with altitude 0 when it met none.  With createFlags bit 0 ground below
// height 0 answers 0 with the normal (0, 0, -1).
bool TerrainQueryAltitude(ITerrain* terrain, const MathCircle* circle, float* outAltitude, MathVec3* outNormal);

// The ground normal averaged over a circle (weights falling to 0 at its
// rim); below a radius of 96 the normal under the centre.  Points off the
// terrain are taken at the nearest point of its rectangle.
bool TerrainQueryGeometry(ITerrain* terrain, const MathCircle* circle, MathVec3* outNormal);
// The unit normal of the tile triangle under a point (clamped into the
// terrain's rectangle).
void TerrainQueryNormal(ITerrain* terrain, float x, float y, MathVec3* outNormal);
// The first meeting of the ray origin + t dir (t up to min(inOutT, 40000))
// with the full-resolution ground or, with createFlags bit 0, the floor at
// height 0 inside the map rectangle; inOutT receives its t.
bool TerrainIntersectSegment(ITerrain* terrain, const MathVec3* origin, const MathVec3* dir, float* inOutT);
// The same for the segment from -> to; outT the parameter (0 without a hit).
bool TerrainIntersectSegmentNear(ITerrain* terrain, const MathVec3* from, const MathVec3* to, float* outT);
// The polyline over the drawn mesh from -> to (x and y; the start where the
// segment enters the terrain), appended to out: the start at its mesh
// altitude, every crossing of a triangle edge, the end on its triangle.
// Fewer than two points become from and to at height 0.  False when the
// segment misses the terrain.
bool TerrainQueryLine(ITerrain* terrain, const MathVec3* from, const MathVec3* to, TArray<MathVec3>* out);
// The sample nearest to a point, half a tile outside the terrain allowed.
bool TerrainGetTileCoord(ITerrain* terrain, float x, float y, uint32_t outCoord[2]);
// Whether the chunk's light map is fully bright at a point of the terrain
// (false off it or without a light map).
bool TerrainIsFullyLit(ITerrain* terrain, float x, float y);
// The vertex rectangle of a world rectangle snapped to the sample grid,
// clipped to the terrain, widened to a power-of-two alignment.
bool TerrainGetVertices(ITerrain* terrain, const float worldRect[4], unsigned alignment, uint32_t vertexRect[4],
                        uint32_t centre[2], uint32_t size[2]);

// ---- lighting, display and texturing ----
// The frame's lighting constants from the environment's light values
// (diffuse ARGB, its intensity, ambient ARGB, its intensity, the sun angle;
// intensities as float bits) and the sun's direction.
void TerrainSetLighting(ITerrain* terrain, const uint32_t light[5], const MathVec3* sunDir);
void TerrainSetLodBias(ITerrain* terrain, float bias);
void TerrainSetDisplayMode(ITerrain* terrain, unsigned mode);
// The texture shown over the terrain in display mode 1 (the terrain keeps
// its own handle).
void TerrainSetOverlayTexture(ITerrain* terrain, HGrTexture texture);
void TerrainToggleDebug(ITerrain* terrain);
const uint16_t* TerrainGetTileColors(ITerrain* terrain, uint32_t* count);
// A new reference to the light texture of the chunk of a tile (null when
// none) and its texture level.
struct HGrTexture__;
HGrTexture__* TerrainGetLightTexture(ITerrain* terrain, const uint32_t coord[2], int* level);

