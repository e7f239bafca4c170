// Terrain record, heights and creation (see terrain.h).  Everything past
// flat ground is an interim until the rest of the terrain lands.
#include "engine/map/terrain/terrain.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/mathutil.h"
#include "engine/map/services/msinterim.h"

namespace {

struct TerrainPrefs {
    unsigned reflections = 1;
    unsigned texQuality = 2;
};
TerrainPrefs s_prefs;

void GridInit(TerrainBlockGrid* grid, uint32_t w, uint32_t h) {
    grid->dims[0] = w;
    grid->dims[1] = h;
    const uint32_t bw = w / CHUNK_SIZE, bh = h / CHUNK_SIZE;
    grid->blockDims[0] = bw + 1;
    grid->blockDims[1] = bh + 1;
    grid->mainStorage.SetCount(bw * bh * CHUNK_SIZE * CHUNK_SIZE);
    grid->edgeStorage.SetCount((bw + bh) * CHUNK_SIZE + 1);
    memset(grid->edgeStorage.Ptr(), 0, grid->edgeStorage.Bytes());
    grid->blocks.SetCount((bw + 1) * (bh + 1));
    float* edge = grid->edgeStorage.Ptr();
    for (uint32_t by = 0; by <= bh; ++by)
        for (uint32_t bx = 0; bx <= bw; ++bx) {
            float*& block = grid->blocks[by * (bw + 1) + bx];
            if (bx < bw && by < bh) {
                block = grid->mainStorage.Ptr() + (by * bw + bx) * CHUNK_SIZE * CHUNK_SIZE;
            } else {
                block = edge;
                edge += bx < bw || by < bh ? (uint32_t)CHUNK_SIZE : 1u;
            }
        }
}

void GridFree(TerrainBlockGrid* grid) {
    grid->blocks.Clear();
    grid->mainStorage.Clear();
    grid->edgeStorage.Clear();
}

// Tiles for a rectangle side: rounded to the nearest, 0 becomes 64, others
// up to a multiple of 32.
uint32_t AdjustDim(float side) {
    float tiles = MathRoundf(side / XY_DIST);
    if (tiles > (float)(TERRAIN_MAX_DIMS + CHUNK_SIZE))
        tiles = (float)(TERRAIN_MAX_DIMS + CHUNK_SIZE);
    uint32_t n = (uint32_t)tiles;
    if (!n)
        return 64;
    return (n + CHUNK_SIZE - 1) & ~(uint32_t)(CHUNK_SIZE - 1);
}

bool TerrainValid(const ITerrain* terrain) {
    ASSERT(terrain);
    if (!terrain)
        return false;
    ASSERT(terrain->type == TERRAIN_TYPE_CLIENT);
    return terrain->type == TERRAIN_TYPE_CLIENT;
}

}  // namespace

unsigned TerrainGetPref(unsigned type) {
    switch (type) {
        case TERRAIN_PREF_REFLECTIONS:
            return s_prefs.reflections;
        case TERRAIN_PREF_TEX_QUALITY:
            return s_prefs.texQuality;
        default:
            AssertFail("No valid case for switch variable '\"Invalid pref\"'", __FILE__, __LINE__);
            return 0;
    }
}

void TerrainSetPref(unsigned type, unsigned value) {
    if (type == TERRAIN_PREF_REFLECTIONS) {
        s_prefs.reflections = value;
        ASSERT(s_prefs.reflections < MAP_PREF_REFLECTIONS_TERM);
    } else if (type == TERRAIN_PREF_TEX_QUALITY) {
        s_prefs.texQuality = value;
        ASSERT(s_prefs.texQuality < MAP_PREF_TEX_QUALITY_TERM);
    }
}

// ---- heights ----

float* TerrainBlockGridAt(TerrainBlockGrid* grid, uint32_t x, uint32_t y) {
    const uint32_t bx = x >> CHUNK_SIZE_LOG2, by = y >> CHUNK_SIZE_LOG2;
    const uint32_t bw = grid->blockDims[0] - 1, bh = grid->blockDims[1] - 1;
    float* block = grid->blocks[by * (bw + 1) + bx];
    if (bx < bw && by < bh)
        return block + (y & (CHUNK_SIZE - 1)) * CHUNK_SIZE + (x & (CHUNK_SIZE - 1));
    if (bx == bw && by < bh)
        return block + (y & (CHUNK_SIZE - 1));
    if (by == bh && bx < bw)
        return block + (x & (CHUNK_SIZE - 1));
    return block;
}

TerrainCursor* TerrainCursorInit(TerrainCursor* cursor, ITerrain* terrain, const uint32_t rect[4]) {
    TerrainValid(terrain);
    ASSERT_MSG(rect[2] <= terrain->dims[0] + 1, "rect.x1 <= terrain->dims.x + 1");
    ASSERT_MSG(rect[3] <= terrain->dims[1] + 1, "rect.y1 <= terrain->dims.y + 1");
    ASSERT_MSG(rect[0] <= rect[2], "rect.x0 <= rect.x1");
    ASSERT_MSG(rect[1] <= rect[3], "rect.y0 <= rect.y1");
    cursor->grid = &terrain->mapMgr.heights;
    memcpy(cursor->rect, rect, sizeof(cursor->rect));
    // A rectangle outside the grid walks nothing.
    if (rect[2] > terrain->dims[0] + 1 || rect[3] > terrain->dims[1] + 1 || rect[0] >= rect[2])
        cursor->rect[1] = cursor->rect[3];
    cursor->x = cursor->rect[0];
    cursor->y = cursor->rect[1];
    return cursor;
}

float* TerrainCursorNext(TerrainCursor* cursor) {
    if (cursor->y >= cursor->rect[3])
        return nullptr;
    float* element = TerrainBlockGridAt(cursor->grid, cursor->x, cursor->y);
    if (++cursor->x >= cursor->rect[2]) {
        cursor->x = cursor->rect[0];
        ++cursor->y;
    }
    return element;
}

// ---- record ----

ITerrain* TerrainCreate(const float mapRect[4], uint32_t createFlags) {
    ASSERT_MSG(mapRect[2] - mapRect[0] >= 0, "mapRect.x1 - mapRect.x0 >= 0");
    ASSERT_MSG(mapRect[3] - mapRect[1] >= 0, "mapRect.y1 - mapRect.y0 >= 0");
    uint32_t dims[2] = {AdjustDim(mapRect[2] - mapRect[0]), AdjustDim(mapRect[3] - mapRect[1])};
    ASSERT_MSG(dims[0] <= TERRAIN_MAX_DIMS, "adjDims->x <= 4096");
    ASSERT_MSG(dims[1] <= TERRAIN_MAX_DIMS, "adjDims->y <= 4096");
    for (uint32_t& d : dims)
        if (d > TERRAIN_MAX_DIMS)
            d = TERRAIN_MAX_DIMS;
    ITerrain* terrain = new ITerrain();
    terrain->type = TERRAIN_TYPE_CLIENT;
    terrain->dims[0] = dims[0];
    terrain->dims[1] = dims[1];
    terrain->gridDims[0] = dims[0] / CHUNK_SIZE;
    terrain->gridDims[1] = dims[1] / CHUNK_SIZE;
    terrain->createFlags = createFlags;
    terrain->mapRect[0] = mapRect[0];
    terrain->mapRect[3] = mapRect[3];
    terrain->mapRect[2] = mapRect[0] + (float)(XY_DIST * dims[0]);
    terrain->mapRect[1] = mapRect[3] - (float)(XY_DIST * dims[1]);
    terrain->mapMgr.dims[0] = dims[0];
    terrain->mapMgr.dims[1] = dims[1];
    GridInit(&terrain->mapMgr.heights, dims[0], dims[1]);
    TerrainApplyPrefs(terrain);
    // Flat ground; the extra column and row stay 0.
    for (float& h : terrain->mapMgr.heights.mainStorage)
        h = TERRAIN_FLAT_HEIGHT;
    return terrain;
}

void TerrainDestroy(ITerrain* terrain) {
    ASSERT(terrain);
    if (!terrain)
        return;
    GridFree(&terrain->mapMgr.heights);
    delete terrain;
}

void TerrainApplyPrefs(ITerrain* terrain) {
    if (!TerrainValid(terrain))
        return;
    MS_NOT_BUILT("TerrainApplyPrefs: terrain texturing");
}

void TerrainElementDims(unsigned element, float out[2]) {
    const float side = element == 0 ? (float)(XY_DIST * CHUNK_SIZE) : (float)XY_DIST;
    out[0] = out[1] = side;
}

// ---- interims ----

ITerrain* TerrainImport(const float*, uint32_t, uint32_t, const uint8_t*, const wchar_t*, MsProgress*) {
    MS_NOT_BUILT("TerrainImport");
    return nullptr;
}

bool TerrainBloatData(MapBloatState*, unsigned, const uint8_t*, MsProgress*, TArray<uint8_t>*) {
    MS_NOT_BUILT("TerrainBloatData");
    return false;
}

void TerrainUpdate(ITerrain*, const MathVec3*, const MathVec3*, bool) {
    MS_NOT_BUILT("TerrainUpdate");
}

void TerrainRender(ITerrain*, unsigned, TArray<HGrModel>*) {
    MS_NOT_BUILT("TerrainRender");
}

void TerrainSetLighting(ITerrain*, const uint32_t*, const MathVec3*) {
    MS_NOT_BUILT("TerrainSetLighting");
}

void TerrainSetBudget(ITerrain*, unsigned) {
    MS_NOT_BUILT("TerrainSetBudget");
}

void TerrainSetUpdating(ITerrain*, bool) {
    MS_NOT_BUILT("TerrainSetUpdating");
}

void TerrainSetLodBias(ITerrain*, float) {
    MS_NOT_BUILT("TerrainSetLodBias");
}

void TerrainSetDetailFactor(float) {
    MS_NOT_BUILT("TerrainSetDetailFactor");
}

void TerrainSetDisplayMode(ITerrain*, unsigned) {
    MS_NOT_BUILT("TerrainSetDisplayMode");
}

void TerrainSetOverlayTexture(ITerrain*, HGrTexture) {
    MS_NOT_BUILT("TerrainSetOverlayTexture");
}

void TerrainToggleDebug(ITerrain*) {
    MS_NOT_BUILT("TerrainToggleDebug");
}

bool TerrainQueryAltitude(ITerrain*, const MathCircle*, float* outAltitude, MathVec3*) {
    MS_NOT_BUILT("TerrainQueryAltitude");
    if (outAltitude)
        *outAltitude = 0.0f;
    return false;
}

bool TerrainQueryGeometry(ITerrain*, const MathCircle*, MathVec3* outNormal) {
    MS_NOT_BUILT("TerrainQueryGeometry");
    *outNormal = {0.0f, 0.0f, -1.0f};
    return false;
}

bool TerrainIntersectSegment(ITerrain*, const MathVec3*, const MathVec3*, float*) {
    MS_NOT_BUILT("TerrainIntersectSegment");
    return false;
}

bool TerrainIntersectSegmentNear(ITerrain*, const MathVec3*, const MathVec3*, float*) {
    MS_NOT_BUILT("TerrainIntersectSegmentNear");
    return false;
}

bool TerrainQueryLine(ITerrain*, const MathVec3*, const MathVec3*, TArray<MathVec3>*) {
    MS_NOT_BUILT("TerrainQueryLine");
    return false;
}

bool TerrainGetTileCoord(ITerrain*, float, float, uint32_t*) {
    MS_NOT_BUILT("TerrainGetTileCoord");
    return false;
}

uint32_t TerrainGetTileAt(ITerrain*, const uint32_t*) {
    MS_NOT_BUILT("TerrainGetTileAt");
    return 0;
}

const uint32_t* TerrainGetTileIds(ITerrain*, uint32_t* count) {
    MS_NOT_BUILT("TerrainGetTileIds");
    *count = 0;
    return nullptr;
}

const uint16_t* TerrainGetTileColors(ITerrain*, uint32_t* count) {
    MS_NOT_BUILT("TerrainGetTileColors");
    *count = 0;
    return nullptr;
}

bool TerrainRectCursorInit(TerrainCursor*, ITerrain*, const uint32_t*) {
    MS_NOT_BUILT("TerrainRectCursorInit");
    return false;
}
