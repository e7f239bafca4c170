// Map visibility: which parts of the world around the camera can be seen
// at all over the terrain, and whether any water can.
//
// A square window of 25 x 25 terrain chunks centred on the camera's chunk
// is cut into cells of 2 x 2 tiles (400 x 400 cells of 192 units), each
// with the height of what may stand in it (the highest ground minus an
// allowance, raised further by the map's VisData) and its lowest ground.
// Rays cast from the camera cell to every border cell over these heights
// mark the cells a sight line reaches in two bit grids (content visible,
// water visible); the grids are clipped to the view and folded into a
// pyramid of five levels that the layers read at their own granularity.
// The state is process-wide (there is one camera), not per map.
//
// Work per frame is the clip and the pyramid; the height grid is rebuilt
// only when the window moves (a chunk border crossed; a cache of 26 x 26
// chunks keeps the heights already read), the rays recast only when the
// camera cell changes, the camera rises by more than 50 units, or the water
// level changes.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

struct Map;
struct MapParams;
struct MapVisData;
struct HGrModel__;
typedef HGrModel__* HGrModel;

enum : unsigned {
    MAP_CX = 400,
    MAP_CY = 400,
    MAP_CX_DWORDS = 13,
    BLOCKS_PER_CHUNK_X = 16,
    BLOCKS_PER_CHUNK_Y = 16,
    CAMERA_CHUNK_X = 12,
    CAMERA_CHUNK_Y = 12,
    MAP_CHUNK_SIZE = 32,
    MAP_VIS_LEVELS = 5,
    MAP_VIS_CONTENT = 0,
    MAP_VIS_WATER = 1,
    MAP_VIS_TYPES = 2,
    MAP_VIS_MAGIC = 0x44534956,     // "VISD"
};

#define MAP_VIS_BIAS 240.0f

// Forgets every cached chunk and the window: the next update rebuilds.
void MapVisResetCache();
// Updates the window for an eye of the map (waterZ: the water surface's z).
void MapVisUpdate(Map* map, float eyeX, float eyeY, float eyeZ, float waterZ, bool* outChanged,
                  bool* outWaterVisible);
// Every cell of every level visible.
void MapVisFillVisible();
// The first word of a level; rows of ((400 >> level) + 31) / 32 words follow
// each other; bit b of word w of row r is cell (32 w + b, r).
const uint32_t* MapVisGetLevel(unsigned visType, unsigned level, const uint32_t** outEnd);
// Switches the use of VisData and resets the cache.
void MapToggleVisData();

// The VisData layer: null when the data cannot be used (the map then goes
// without).  Loading sets the height allowance.
MapVisData* MapVisDataLoad(const MapParams* params, unsigned dataSize, const uint8_t* data);
void MapVisDataFree(MapVisData* visData);

// Debug display (MAP_PREF_VIS_DEBUG): boxes of the cells near the camera,
// green visible, red hidden, the camera cell yellow; and an overview of the
// coarsest level laid at z = 0 (green content, blue water).
void MapVisDebugUpdate(Map* map);
void MapVisDebugAppendBoxes(TArray<HGrModel>* models);
void MapVisDebugAppendOverview(TArray<HGrModel>* models);
void MapVisDebugRelease();

// For tests: the window's cell record and the camera cell.
struct MapVisCell {
    float top, bottom;
};
const MapVisCell* MapVisGetCell(unsigned x, unsigned y);
void MapVisGetCameraCell(unsigned* x, unsigned* y);
// An entry of the table that folds 2 x 2 cells: bit k when either bit of the
// pair k of i is set.
uint8_t MapVisCollapseEntry(unsigned i);
// The window's world origin: left edge x and top edge y.
void MapVisGetWindowOrigin(float* x, float* y);
