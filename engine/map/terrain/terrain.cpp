// Terrain record, tile map, creation, import and destruction (see
// terrain.h).  The chunk manager lives in terrainchunk.cpp, the tables in
// terraintables.cpp, the update and its queues in terrainupdate.cpp and
// terraintask.cpp.
#include "engine/map/terrain/terrain.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/map/terrain/terrainint.h"

namespace {

// Builds, fills and tears down a terrain and gives access to its per-tile grids. TerrainCreate
// snaps the rectangle to whole chunks, has TerrainAllocate set up the record and its managers, and
// then writes flat ground, tiles, intensity and shadows. Heights, tile ids and intensity sit in
// block grids of 32 x 32 elements a block plus one extra column and row, reached through
// TerrainBlockGridAt or the cursors. The preferences and the count of live terrains are shared by
// all terrains, and the count decides when the shared scratch is released.
struct TerrainPrefs {
    unsigned reflections = 1;
    unsigned texQuality = 2;
};
// Setting a preference changes no terrain by itself; TerrainApplyPrefs carries the texture quality
// over to one.
TerrainPrefs s_prefs;

unsigned s_liveTerrains;

// Tiles for a rectangle side: rounded to the nearest (a half to even), 0
// becomes 64, others up to a multiple of 32.
uint32_t AdjustDim(float side) {
    float tiles = nearbyintf(side / XY_DIST);
    // The negated <= also catches NaN before the cast to an integer. The limit lies one chunk
    // above the maximum, so an oversized side still comes out too large and trips the assert in
    // TerrainCreate.
    if (!(tiles <= (float)(TERRAIN_MAX_DIMS + CHUNK_SIZE)))
        tiles = (float)(TERRAIN_MAX_DIMS + CHUNK_SIZE);
    uint32_t n = (uint32_t)tiles;
    if (!n)
        return 64;
    // Relies on CHUNK_SIZE being a power of two: 33 gives (33 + 31) & ~31 = 64, while 32 stays 32.
    return (n + CHUNK_SIZE - 1) & ~(uint32_t)(CHUNK_SIZE - 1);
}

// The default shadow mask of every chunk: all zero, coded once.
void DefaultShadows(TerrainMap* map) {
    static uint8_t zeros[272 * 34];
    uint32_t count = 0;
    map->m_shadowData.SetCount(272 * 2);
    TerrainShadowEncode(zeros, 272, 34, 272, map->m_shadowData.Count(), map->m_shadowData.Ptr(), &count);
    // Cut to the coded length before the entries take their pointers, as a resize may move the
    // storage. All chunks share these bytes, so whoever resizes m_shadowData has to set every
    // entry again.
    map->m_shadowData.SetCount(count);
    for (TerrainShadowEntry& entry : map->shadows) {
        entry.bytes = count;
        entry.data = map->m_shadowData.Ptr();
    }
    memset(map->m_shadowBlocks.Ptr(), 0, map->m_shadowBlocks.Bytes());
}

}  // namespace

bool TerrainCheck(const ITerrain* terrain) {
    ASSERT_MSG(terrain, "terrainPtr");
    // Tested again after the assert, so callers can rely on false if execution goes on.
    if (!terrain)
        return false;
    ASSERT_MSG(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    return terrain->type == TERRAIN_TYPE_CLIENT;
}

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
    // An unknown type is passed over silently here, while TerrainGetPref asserts on it.
    if (type == TERRAIN_PREF_REFLECTIONS) {
        s_prefs.reflections = value;
        ASSERT(s_prefs.reflections < MAP_PREF_REFLECTIONS_TERM);
    } else if (type == TERRAIN_PREF_TEX_QUALITY) {
        s_prefs.texQuality = value;
        ASSERT(s_prefs.texQuality < MAP_PREF_TEX_QUALITY_TERM);
    }
}

// ---- block grids and cursors ----

void TerrainBlockGridInit(TerrainBlockGrid* grid, uint32_t w, uint32_t h, uint32_t elemSize) {
    grid->dims[0] = w;
    grid->dims[1] = h;
    grid->elemSize = elemSize;
    // Both sides must be multiples of CHUNK_SIZE, as a remainder would get no storage. The
    // additional block each way stands for the extra column and row.
    const uint32_t bw = w / CHUNK_SIZE, bh = h / CHUNK_SIZE;
    grid->blockDims[0] = bw + 1;
    grid->blockDims[1] = bh + 1;
    grid->mainStorage.SetCount(bw * bh * CHUNK_SIZE * CHUNK_SIZE * elemSize);
    // For 64 x 32 elements the main storage holds 2048 and the edge 3 * 32 + 1 = 97: 32 for the
    // right column, 64 for the bottom row, 1 for the corner. Only the edge is zeroed here; filling
    // the main storage is left to the caller.
    grid->edgeStorage.SetCount(((bw + bh) * CHUNK_SIZE + 1) * elemSize);
    memset(grid->edgeStorage.Ptr(), 0, grid->edgeStorage.Bytes());
    grid->blocks.SetCount((bw + 1) * (bh + 1));
    uint8_t* edge = grid->edgeStorage.Ptr();
    for (uint32_t by = 0; by <= bh; ++by)
        for (uint32_t bx = 0; bx <= bw; ++bx) {
            uint8_t*& block = grid->blocks[by * (bw + 1) + bx];
            if (bx < bw && by < bh) {
                block = grid->mainStorage.Ptr() + (size_t)(by * bw + bx) * CHUNK_SIZE * CHUNK_SIZE * elemSize;
            } else {
                // Edge blocks are dealt out in loop order, so the pointer table is what tells
                // where each one starts. The pointers into both storages go stale if either is
                // resized.
                block = edge;
                edge += (bx < bw || by < bh ? (uint32_t)CHUNK_SIZE : 1u) * elemSize;
            }
        }
}

void TerrainBlockGridFree(TerrainBlockGrid* grid) {
    grid->blocks.Clear();
    grid->mainStorage.Clear();
    grid->edgeStorage.Clear();
}

void* TerrainBlockGridAt(TerrainBlockGrid* grid, uint32_t x, uint32_t y) {
    // Nothing is checked here: x and y may run from 0 up to and including the grid's dims, where
    // the last value picks the extra column or row.
    const uint32_t bx = x >> CHUNK_SIZE_LOG2, by = y >> CHUNK_SIZE_LOG2;
    const uint32_t bw = grid->blockDims[0] - 1, bh = grid->blockDims[1] - 1;
    uint8_t* block = grid->blocks[by * (bw + 1) + bx];
    const uint32_t size = grid->elemSize;
    // A full block runs row by row: in a 64 x 32 grid, (40, 10) is block 1, element 10 * 32 + 8 =
    // 328. Edge blocks are one element wide or high, so a single coordinate is enough: (64, 5) is
    // element 5 of block 2.
    if (bx < bw && by < bh)
        return block + ((y & (CHUNK_SIZE - 1)) * CHUNK_SIZE + (x & (CHUNK_SIZE - 1))) * size;
    if (bx == bw && by < bh)
        return block + (y & (CHUNK_SIZE - 1)) * size;
    if (by == bh && bx < bw)
        return block + (x & (CHUNK_SIZE - 1)) * size;
    return block;
}

namespace {

TerrainCursor* CursorInit(TerrainCursor* cursor, ITerrain* terrain, TerrainBlockGrid* grid, const uint32_t rect[4]) {
    // Rectangles leave out their x1 and y1; the + 1 lets them take in the extra column and row.
    ASSERT_MSG(rect[2] <= terrain->dims[0] + 1, "rect.x1 <= terrain->dims.x + 1");
    ASSERT_MSG(rect[3] <= terrain->dims[1] + 1, "rect.y1 <= terrain->dims.y + 1");
    ASSERT_MSG(rect[0] <= rect[2], "rect.x0 <= rect.x1");
    ASSERT_MSG(rect[1] <= rect[3], "rect.y0 <= rect.y1");
    cursor->grid = grid;
    // An empty width has to be turned into a finished walk below, since CursorNext hands out an
    // element before it compares x with x1.
    memcpy(cursor->rect, rect, sizeof(cursor->rect));
    // A rectangle outside the grid walks nothing.
    if (rect[2] > terrain->dims[0] + 1 || rect[3] > terrain->dims[1] + 1 || rect[0] >= rect[2])
        cursor->rect[1] = cursor->rect[3];
    cursor->x = cursor->rect[0];
    cursor->y = cursor->rect[1];
    return cursor;
}

void* CursorNext(TerrainCursor* cursor) {
    // Setting y0 to y1 is therefore enough to make a cursor walk nothing.
    if (cursor->y >= cursor->rect[3])
        return nullptr;
    void* element = TerrainBlockGridAt(cursor->grid, cursor->x, cursor->y);
    if (++cursor->x >= cursor->rect[2]) {
        cursor->x = cursor->rect[0];
        ++cursor->y;
    }
    return element;
}

TerrainCursor* EmptyCursor(TerrainCursor* cursor) {
    // With y and y1 both 0 the first step returns null and never touches the null grid.
    memset(cursor, 0, sizeof(*cursor));
    return cursor;
}

}  // namespace

TerrainCursor* TerrainCursorInit(TerrainCursor* cursor, ITerrain* terrain, const uint32_t rect[4]) {
    if (!TerrainCheck(terrain))
        return EmptyCursor(cursor);
    return CursorInit(cursor, terrain, &terrain->mapMgr.heights, rect);
}

float* TerrainCursorNext(TerrainCursor* cursor) {
    return static_cast<float*>(CursorNext(cursor));
}

TerrainCursor* TerrainRectCursorInit(TerrainCursor* cursor, ITerrain* terrain, const uint32_t rect[4]) {
    if (!TerrainCheck(terrain))
        return EmptyCursor(cursor);
    return CursorInit(cursor, terrain, &terrain->mapMgr.tileMap, rect);
}

uint8_t* TerrainRectCursorNext(TerrainCursor* cursor) {
    return static_cast<uint8_t*>(CursorNext(cursor));
}

void TileGridCursorSet(TerrainCursor* cursor, uint32_t x, uint32_t y) {
    const TerrainBlockGrid* grid = cursor->grid;
    ASSERT_MSG(grid && grid->blocks.Count(), "grid->blocks.Count()");
    if (!grid)
        return;
    // Worked out in 64 bits so the product cannot wrap. The column needs its own test: with 3
    // blocks a row, column 3 of row 0 would give index 3, which is the first block of row 1. A
    // position outside the grid falls back to (0, 0); the cursor's rectangle is not consulted.
    const uint64_t block = (uint64_t)(x >> CHUNK_SIZE_LOG2) + (uint64_t)(y >> CHUNK_SIZE_LOG2) * grid->blockDims[0];
    if ((x >> CHUNK_SIZE_LOG2) >= grid->blockDims[0] || block >= grid->blocks.Count())
        x = y = 0;
    cursor->x = x;
    cursor->y = y;
}

// ---- tile map ----

void TerrainMapInit(TerrainMap* map, const uint32_t dims[2]) {
    map->dims[0] = dims[0];
    map->dims[1] = dims[1];
    TerrainBlockGridInit(&map->heights, dims[0], dims[1], sizeof(float));
    TerrainBlockGridInit(&map->tileMap, dims[0], dims[1], 1);
    TerrainBlockGridInit(&map->intensity, dims[0], dims[1], 1);
    const unsigned chunks = (dims[0] / CHUNK_SIZE) * (dims[1] / CHUNK_SIZE);
    // Two values a chunk: the lowest height at 2 * i, the highest at 2 * i + 1.
    map->chunkAltitudes.SetCount(chunks * 2);
    memset(map->chunkAltitudes.Ptr(), 0, map->chunkAltitudes.Bytes());
    map->shadows.SetCount(chunks);
    map->m_shadowBlocks.SetCount(chunks * TERRAIN_SHADOW_BLOCK);
    memset(map->m_shadowBlocks.Ptr(), 0, map->m_shadowBlocks.Bytes());
    // Runs after m_shadowBlocks has its size, as each entry keeps a pointer into it. The coded
    // data stay null with 0 bytes until DefaultShadows or another writer sets them.
    for (unsigned i = 0; i < chunks; ++i)
        map->shadows[i] = {0, nullptr, map->m_shadowBlocks.Ptr() + i * TERRAIN_SHADOW_BLOCK};
    map->tileVariations.SetCount(dims[0] * dims[1] / 4);
    memset(map->tileVariations.Ptr(), 0, map->tileVariations.Bytes());
    map->debugDisplay = 0;
}

void TerrainMapDestroy(TerrainMap* map) {
    TerrainBlockGridFree(&map->heights);
    TerrainBlockGridFree(&map->tileMap);
    TerrainBlockGridFree(&map->intensity);
    map->chunkAltitudes.Clear();
    map->tileAttributes.Clear();
    map->tileTypes.Clear();
    map->shadows.Clear();
    map->m_shadowData.Clear();
    map->m_shadowBlocks.Clear();
    map->tileVariations.Clear();
}

void TerrainMapComputeAltitudes(ITerrain* terrain, const uint32_t chunkRect[4]) {
    TerrainMap* map = &terrain->mapMgr;
    for (uint32_t cy = chunkRect[1]; cy < chunkRect[3]; ++cy)
        for (uint32_t cx = chunkRect[0]; cx < chunkRect[2]; ++cx) {
            // Infinite starts let the first height replace both limits.
            float lo = INFINITY, hi = -INFINITY;
            // The bounds are inclusive, so a chunk reads 33 x 33 heights and shares its border
            // with its neighbours; the last chunks read the extra column and row. A height changed
            // on a border therefore alters the range of every chunk that touches it.
            for (uint32_t y = 32 * cy; y <= 32 * cy + 32; ++y)
                for (uint32_t x = 32 * cx; x <= 32 * cx + 32; ++x) {
                    const float h = *TerrainHeightAt(&map->heights, x, y);
                    lo = h < lo ? h : lo;
                    hi = h > hi ? h : hi;
                }
            const unsigned i = cy * terrain->gridDims[0] + cx;
            map->chunkAltitudes[2 * i] = lo;
            map->chunkAltitudes[2 * i + 1] = hi;
        }
}

void TerrainMapChunkBounds(ITerrain* terrain, const uint32_t coord[2], float box[6]) {
    // Chunk rows count downwards from the top edge: chunk (1, 2) begins one chunk width right of
    // mapRect[0], and its upper side lies two chunk sides below mapRect[3].
    const float x0 = terrain->mapRect[0] + (float)(TERRAIN_CHUNK_UNITS * coord[0]);
    const float y1 = terrain->mapRect[3] - (float)(TERRAIN_CHUNK_UNITS * coord[1]);
    const unsigned i = coord[1] * terrain->gridDims[0] + coord[0];
    box[0] = x0;
    box[1] = y1 - (float)TERRAIN_CHUNK_UNITS;
    box[2] = x0 + (float)TERRAIN_CHUNK_UNITS;
    box[3] = y1;
    // These are the limits of the last TerrainMapComputeAltitudes; later height changes do not
    // show until it runs again for the chunk.
    box[4] = terrain->mapMgr.chunkAltitudes[2 * i];
    box[5] = terrain->mapMgr.chunkAltitudes[2 * i + 1];
}

void TerrainMapSetTileTypes(TerrainMap* map, unsigned n, const uint8_t* types) {
    map->tileTypes.Set(types, n);
}

void TerrainMapSetTileAttributes(TerrainMap* map, unsigned n, const uint32_t* attributes) {
    map->tileAttributes.Set(attributes, n);
}

bool TerrainMapDecodeShadow(ITerrain* terrain, const uint32_t coord[2], uint8_t* dst) {
    const unsigned i = coord[1] * terrain->gridDims[0] + coord[0];
    const TerrainShadowEntry& entry = terrain->mapMgr.shadows[i];
    // Uses the same 272, 34, 272 layout that DefaultShadows encodes, so dst needs room for 272 *
    // 34 = 9248 bytes.
    return TerrainShadowDecode(entry.data, entry.bytes, dst, 272, 34, 272);
}

// ---- record ----

ITerrain* TerrainAllocate(const float mapRect[4], const uint32_t dims[2], uint32_t createFlags) {
    ITerrain* terrain = new ITerrain();
    terrain->type = TERRAIN_TYPE_CLIENT;
    terrain->dims[0] = dims[0];
    terrain->dims[1] = dims[1];
    // Set before ChunkMgrInit, which takes its size from them. The division is exact only if dims
    // are multiples of CHUNK_SIZE, which AdjustDim sees to for TerrainCreate.
    terrain->gridDims[0] = dims[0] / CHUNK_SIZE;
    terrain->gridDims[1] = dims[1] / CHUNK_SIZE;
    terrain->createFlags = createFlags;
    memcpy(terrain->mapRect, mapRect, sizeof(terrain->mapRect));
    TerrainMapInit(&terrain->mapMgr, dims);
    ChunkMgrInit(&terrain->chunkMgr, terrain->gridDims);
    TaskMgrInit(&terrain->taskMgr);
    TerrainTexInit(&terrain->texMgr);
    TerrainUpdateInit(terrain);
    ++s_liveTerrains;
    return terrain;
}

ITerrain* TerrainCreate(const float mapRect[4], uint32_t createFlags) {
    ASSERT_MSG(mapRect[2] - mapRect[0] >= 0, "mapRect.x1 - mapRect.x0 >= 0");
    ASSERT_MSG(mapRect[3] - mapRect[1] >= 0, "mapRect.y1 - mapRect.y0 >= 0");
    uint32_t dims[2] = {AdjustDim(mapRect[2] - mapRect[0]), AdjustDim(mapRect[3] - mapRect[1])};
    ASSERT_MSG(dims[0] <= TERRAIN_MAX_DIMS, "adjDims->x <= 4096");
    ASSERT_MSG(dims[1] <= TERRAIN_MAX_DIMS, "adjDims->y <= 4096");
    // The asserts only report an oversized map; the clamp keeps the size in range if execution
    // goes on.
    for (uint32_t& d : dims)
        if (d > TERRAIN_MAX_DIMS)
            d = TERRAIN_MAX_DIMS;
    float rect[4];
    // The left and top edges stay as given, while right and bottom are derived again from the tile
    // counts, so the stored rectangle matches the grid and can differ from the caller's.
    rect[0] = mapRect[0];
    rect[3] = mapRect[3];
    rect[2] = mapRect[0] + (float)(XY_DIST * dims[0]);
    rect[1] = mapRect[3] - (float)(XY_DIST * dims[1]);
    ITerrain* terrain = TerrainAllocate(rect, dims, createFlags);
    TerrainMap* map = &terrain->mapMgr;

    TerrainApplyPrefs(terrain);
    if (createFlags & 0x20)
        TerrainSetShaderVariant(&terrain->texMgr, terrain, 1);

    // Flat ground inside the dims.  The extra column and row keep the zeros
    // of their creation until data fills them (the import copies the last
    // column and row into them).
    for (uint32_t y = 0; y < dims[1]; ++y)
        for (uint32_t x = 0; x < dims[0]; ++x)
            *TerrainHeightAt(&map->heights, x, y) = TERRAIN_FLAT_HEIGHT;
    memset(map->tileMap.mainStorage.Ptr(), 0, map->tileMap.mainStorage.Bytes());
    // Every tile now has id 0, so the tables need at least this one entry for TerrainGetTileAt to
    // find an attribute.
    const uint8_t type0 = 0;
    const uint32_t attribute0 = 0;
    TerrainMapSetTileTypes(map, 1, &type0);
    TerrainMapSetTileAttributes(map, 1, &attribute0);
    // Has to follow the height fill, which it reads. On a new terrain the last column and row of
    // chunks also take in the zeros of the extra edge.
    const uint32_t all[4] = {0, 0, terrain->gridDims[0], terrain->gridDims[1]};
    TerrainMapComputeAltitudes(terrain, all);

    // Default intensity from texturing's lighting values.
    const TerrainTexMgr& tex = terrain->texMgr;
    // Capped at 1 so that the byte stays within 255; 0.5 gives 127.5, which rounds to 128. The
    // memset works because an intensity element is one byte, and the extra column and row keep
    // their 0.
    float e = tex.ambientIntensity + tex.diffuseIntensity * tex.lightDir[2];
    if (e > 1.0f)
        e = 1.0f;
    memset(map->intensity.mainStorage.Ptr(), (int)nearbyintf(e * 255.0f), map->intensity.mainStorage.Bytes());

    DefaultShadows(map);
    TerrainSetTileTextures(terrain, 0, nullptr);
    TerrainSetShadowColor(&terrain->texMgr, terrain, 0);
    return terrain;
}

ITerrain* TerrainImport(const float mapRect[4], uint32_t createFlags, uint32_t dataLength, const uint8_t* data,
                        const wchar_t* deps, MsProgress* progress) {
    ASSERT_MSG(dataLength, "bloatDataLength");
    ASSERT_MSG(data, "bloatData");
    ASSERT_MSG(deps, "deps");
    ASSERT_MSG(progress, "progress");
    // A missing argument ends in the same null and warning as data that fail to import, so callers
    // have one result to test.
    ITerrain* terrain = dataLength && data && deps && progress
                            ? TerrainDataImport(mapRect, createFlags, dataLength, data, deps, progress)
                            : nullptr;
    if (!terrain)
        LogMsg(LOG_SEVERITY_WARNING, "Terrain: Failed to import data.");
    return terrain;
}

void TerrainDestroy(ITerrain* terrain) {
    ASSERT(terrain);
    if (terrain) {
        // Pending tasks are flushed first, while the map, chunks and textures are all still there.
        if (terrain->taskMgr.taskCount)
            TerrainUpdateFlush(terrain);
        TerrainUpdateDestroy(terrain);
        TerrainTexDestroy(&terrain->texMgr);
        TaskMgrDestroy(&terrain->taskMgr);
        ChunkMgrDestroy(&terrain->chunkMgr);
        TerrainMapDestroy(&terrain->mapMgr);
        delete terrain;
        if (s_liveTerrains)
            --s_liveTerrains;
    }
    // The shared scratch goes with the last terrain (the map keeps two
    // terrains alive while it loads a new one).
    if (!s_liveTerrains)
        TerrainReleaseSharedScratch();
}

unsigned TerrainLiveCount() {
    return s_liveTerrains;
}

void TerrainReleaseSharedScratch() {
    TerrainTriReleaseScratch();
}

void TerrainApplyPrefs(ITerrain* terrain) {
    if (!TerrainCheck(terrain))
        return;
    // Only the texture quality is compared, so a changed reflections value does nothing here. An
    // equal quality returns early and spares the rebuild and flush below.
    if (s_prefs.texQuality == terrain->texMgr.texQuality)
        return;
    TerrainSetTexQuality(&terrain->texMgr, s_prefs.texQuality);
    TerrainUpdateRebuild(terrain, terrain->updateMgr.activeRect, 0);
    terrain->updateMgr.flags |= UPDATE_FLAG_RESCHEDULE;
    TerrainUpdateFlush(terrain);
}

void TerrainElementDims(unsigned element, float out[2]) {
    // Element 0 is a whole chunk; any other value gives the side of one tile.
    const float side = element == 0 ? (float)(XY_DIST * CHUNK_SIZE) : (float)XY_DIST;
    out[0] = out[1] = side;
}

void TerrainCopyAltitudes(ITerrain* terrain, uint32_t outDims[2], TArray<float>* out) {
    if (!TerrainCheck(terrain))
        return;
    outDims[0] = terrain->dims[0];
    outDims[1] = terrain->dims[1];
    // Copied one by one because the grid is stored by blocks while the result runs row by row. The
    // extra column and row are left out, and if the check fails neither output is written.
    out->SetCount(terrain->dims[0] * terrain->dims[1]);
    float* dst = out->Ptr();
    for (uint32_t y = 0; y < terrain->dims[1]; ++y)
        for (uint32_t x = 0; x < terrain->dims[0]; ++x)
            *dst++ = *TerrainHeightAt(&terrain->mapMgr.heights, x, y);
}

uint32_t TerrainGetTileAt(ITerrain* terrain, const uint32_t coord[2]) {
    if (!TerrainCheck(terrain))
        return 0;
    // Stricter than the grid itself, which also has the extra column and row.
    if (coord[0] >= terrain->dims[0] || coord[1] >= terrain->dims[1])
        return 0;
    TerrainMap* map = &terrain->mapMgr;
    const uint8_t tileId = *static_cast<uint8_t*>(TerrainBlockGridAt(&map->tileMap, coord[0], coord[1]));
    ASSERT_MSG(tileId < map->GetTileCount(), "tileId < terrain->mapMgr.GetTileCount()");
    // The id is held against both counts before it is used as an index. The 0 returned on failure
    // cannot be told from a tile whose attribute is 0.
    if (tileId >= map->GetTileCount() || tileId >= map->tileAttributes.Count())
        return 0;
    return map->tileAttributes[tileId];
}

const uint32_t* TerrainGetTileIds(ITerrain* terrain, uint32_t* count) {
    ASSERT_MSG(terrain, "terrain");
    ASSERT_MSG(count, "count");
    if (!terrain || !count)
        return nullptr;
    *count = terrain->mapMgr.GetTileCount();
    // Points into the terrain's own table, so it must not be used after TerrainDestroy or once the
    // attributes are set again.
    return terrain->mapMgr.tileAttributes.Ptr();
}



