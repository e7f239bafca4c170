// Chunk manager and chunk records, and the terrain queries' scratch stacks.
//
// The grid holds one pointer per chunk; a record exists only for chunks
// the update manager has scheduled.  Released records go to a free list
// with their peak/error allocation, box storage and edge lists, and are
// reset when a coordinate is acquired again; only the manager's
// destruction frees them.
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/handle.h"
#include "base/services/space.h"
#include "engine/map/terrain/terrainint.h"

namespace {

// A null slot is a free one. The buffers are shared by index, so two users of one index would
// write over each other.
void* s_stack[TERRAIN_STACK_SLOTS];

// Clears the pointer after closing, so a second pass finds nothing to close. That is normal here:
// ChunkDestroyContents closes at release, and ChunkReset or FreeRecord comes by again later.
void ChunkCloseHandle(void** handle) {
    if (*handle)
        HandleClose(*handle);
    *handle = nullptr;
}

// A handle member added to TerrainChunk belongs in this list too, or it stays open when the record
// is recycled or freed.
void CloseHandles(TerrainChunk* chunk) {
    ChunkCloseHandle(reinterpret_cast<void**>(&chunk->geoset));
    ChunkCloseHandle(reinterpret_cast<void**>(&chunk->nextGeoset));
    ChunkCloseHandle(reinterpret_cast<void**>(&chunk->material));
    ChunkCloseHandle(reinterpret_cast<void**>(&chunk->nextMaterial));
    ChunkCloseHandle(reinterpret_cast<void**>(&chunk->model));
    ChunkCloseHandle(reinterpret_cast<void**>(&chunk->lightTexture));
    ChunkCloseHandle(reinterpret_cast<void**>(&chunk->debugModel));
}

void FreeRecord(TerrainChunk* chunk) {
    // Comes first because it empties the boxes into the pool, which has to happen before the boxes
    // are destroyed below.
    ChunkDestroyContents(chunk);
    ASSERT_MSG(chunk->m_peakField, "m_peakField");
    if (chunk->m_peakField)
        FREE(chunk->m_peakField);
    // m_errorField points into the m_peakField allocation, so it is cleared along with it and not
    // freed by itself.
    chunk->m_peakField = chunk->m_errorField = nullptr;
    // ChunkMgrDestroy loops on the head of the free list; this unlink is what brings up the next
    // record.
    chunk->freeLink.Unlink();
    for (TerrainEdgeList& list : chunk->edgeSplits)
        TerrainEdgeListDestroy(&list);
    TerrainChunkBoxDestroy(&chunk->boxes[0]);
    TerrainChunkBoxDestroy(&chunk->boxes[1]);
    delete chunk;
}

// Asserts and also reports, so a caller can back out where the assert does not stop the program.
// The coordinates are unsigned: a -1 arrives as 4294967295 and fails the same comparison.
bool CoordInGrid(const TerrainChunkMgr* mgr, const uint32_t coord[2]) {
    ASSERT_MSG(coord[0] < mgr->m_gridDims[0], "coord.x < m_gridDims.x");
    ASSERT_MSG(coord[1] < mgr->m_gridDims[1], "coord.y < m_gridDims.y");
    return coord[0] < mgr->m_gridDims[0] && coord[1] < mgr->m_gridDims[1];
}

}  // namespace

void ChunkMgrInit(TerrainChunkMgr* mgr, const uint32_t gridDims[2]) {
    ChainPoolInit(&mgr->m_chunkBuffer);
    mgr->m_gridDims[0] = gridDims[0];
    mgr->m_gridDims[1] = gridDims[1];
    mgr->grid.SetCount(gridDims[0] * gridDims[1]);
    // Null has to mean "no record" from the start, since ChunkMgrAcquire returns whatever non-null
    // pointer a slot holds.
    memset(mgr->grid.Ptr(), 0, mgr->grid.Bytes());
    mgr->freeList.SetLinkOffset(LINK_OFFSET(TerrainChunk, freeLink));
}

void ChunkMgrDestroy(TerrainChunkMgr* mgr) {
    for (TerrainChunk*& chunk : mgr->grid)
        if (chunk) {
            FreeRecord(chunk);
            chunk = nullptr;
        }
    while (TerrainChunk* chunk = mgr->freeList.Head())
        FreeRecord(chunk);
    mgr->grid.Clear();
    // The pool goes last, because FreeRecord still hands box chains back to it.
    ChainPoolFree(&mgr->m_chunkBuffer);
}

// Null means either a coordinate outside the grid or a slot without a record.
TerrainChunk* ChunkMgrGet(TerrainChunkMgr* mgr, const uint32_t coord[2]) {
    if (!CoordInGrid(mgr, coord))
        return nullptr;
    // Row by row: in a grid 10 chunks wide, coordinate (3, 2) is entry 2 * 10 + 3 = 23.
    return mgr->grid[coord[1] * mgr->m_gridDims[0] + coord[0]];
}

// A record already in the slot comes back untouched. A new or recycled one comes back reset, at
// coordinate (0, 0) until ChunkSetPosition is called.
TerrainChunk* ChunkMgrAcquire(TerrainChunkMgr* mgr, const uint32_t coord[2]) {
    if (!CoordInGrid(mgr, coord))
        return nullptr;
    TerrainChunk*& slot = mgr->grid[coord[1] * mgr->m_gridDims[0] + coord[0]];
    if (slot)
        return slot;
    TerrainChunk* chunk = mgr->freeList.Head();
    if (chunk) {
        ASSERT_MSG(chunk->FlagTest(CHUNK_FLAG_DESTROYED), "chunk->FlagTest(CHUNK_FLAG_DESTROYED)");
        mgr->freeList.Unlink(chunk);
    } else {
        chunk = new TerrainChunk();
        TerrainChunkBoxInit(&chunk->boxes[0]);
        TerrainChunkBoxInit(&chunk->boxes[1]);
        for (TerrainEdgeList& list : chunk->edgeSplits)
            TerrainEdgeListInit(&list);
    }
    // ChunkReset tests the index buffer, m_peakField and the handles before it overwrites them, so
    // a new record must arrive with those null.
    ChunkReset(chunk, mgr);
    slot = chunk;
    return chunk;
}

// The record lives on and may soon serve another coordinate, so a pointer got earlier from
// ChunkMgrGet must not be used past this call.
void ChunkMgrRelease(TerrainChunkMgr* mgr, const uint32_t coord[2]) {
    if (!CoordInGrid(mgr, coord))
        return;
    TerrainChunk*& slot = mgr->grid[coord[1] * mgr->m_gridDims[0] + coord[0]];
    TerrainChunk* chunk = slot;
    ASSERT_MSG(chunk, "chunk");
    if (!chunk)
        return;
    ChunkDestroyContents(chunk);
    // Added at the tail while ChunkMgrAcquire takes the head, so the record released longest ago
    // is reused first.
    mgr->freeList.LinkTail(chunk);
    slot = nullptr;
}

void ChunkRectWalkInit(ChunkRectWalk* walk, TerrainChunkMgr* mgr, const uint32_t rect[4]) {
    ASSERT_MSG(rect[2] <= mgr->m_gridDims[0] && rect[3] <= mgr->m_gridDims[1],
               "rect.x1 <= m_mgr->m_gridDims.x && rect.y1 <= m_mgr->m_gridDims.y");
    ASSERT_MSG(rect[2] >= rect[0] && rect[3] >= rect[1], "rect.x1 >= rect.x0 && rect.y1 >= rect.y0");
    walk->m_mgr = mgr;
    memcpy(walk->rect, rect, sizeof(walk->rect));
    // ChunkRectWalkNext tests y before it hands out a chunk but x only afterwards. A rectangle
    // with x0 == x1 would thus yield chunks outside it and has to be emptied here; one with y0 ==
    // y1 ends by itself.
    if (!(rect[2] <= mgr->m_gridDims[0] && rect[3] <= mgr->m_gridDims[1] && rect[2] > rect[0] && rect[3] >= rect[1]))
        walk->rect[1] = walk->rect[3] = 0;     // walks nothing
    walk->x = walk->rect[0];
    walk->y = walk->rect[1];
}

// The upper bounds are exclusive: {1, 0, 3, 2} gives (1, 0), (2, 0), (1, 1), (2, 1) and then
// false. The chunk is null where the grid has no record, so callers must test it.
bool ChunkRectWalkNext(ChunkRectWalk* walk, TerrainChunk** chunk, uint32_t coord[2]) {
    if (walk->y >= walk->rect[3])
        return false;
    coord[0] = walk->x;
    coord[1] = walk->y;
    *chunk = walk->m_mgr->grid[walk->y * walk->m_mgr->m_gridDims[0] + walk->x];
    if (++walk->x >= walk->rect[2]) {
        walk->x = walk->rect[0];
        ++walk->y;
    }
    return true;
}

void ChunkReset(TerrainChunk* chunk, TerrainChunkMgr* mgr) {
    chunk->coord[0] = chunk->coord[1] = 0;
    chunk->origin[0] = chunk->origin[1] = 0;
    memset(chunk->neighbors, 0, sizeof(chunk->neighbors));
    chunk->lodDistance = 0;
    memset(chunk->cornerAltitudes, 0, sizeof(chunk->cornerAltitudes));
    if (chunk->indexBuffer.indices)
        FREE(chunk->indexBuffer.indices);
    chunk->indexBuffer.indices = nullptr;
    chunk->indexBuffer.count = 0;
    chunk->indexBuffer.vertexCount = 0;
    chunk->heightMax = chunk->heightMin = 0;
    // The zero fill happens just once per record. A recycled record still holds the previous
    // chunk's peaks and errors until they are computed anew.
    if (!chunk->m_peakField) {
        ASSERT_MSG(!chunk->m_errorField, "!m_errorField");
        chunk->m_peakField = static_cast<uint8_t*>(ALLOC(TERRAIN_PEAK_BYTES, MEM_FLAG_ZERO));
        chunk->m_errorField = chunk->m_peakField + (TERRAIN_PEAK_BYTES - TERRAIN_ERROR_BYTES);
    }
    TerrainChunkBoxReset(&chunk->boxes[0], &mgr->m_chunkBuffer);
    TerrainChunkBoxReset(&chunk->boxes[1], &mgr->m_chunkBuffer);
    chunk->currentBoxes = &chunk->boxes[0];
    // Replaces the whole word. ChunkSetPosition and Replace assert that CHUNK_FLAG_DESTROYED is
    // not set by then.
    chunk->flags = CHUNK_FLAGS_RESET;
    chunk->lodLevel = chunk->texLodLevel = -1;
    chunk->triangleCount = 0;
    for (TerrainEdgeList& list : chunk->edgeSplits)
        TerrainEdgeListClear(&list);
    chunk->edgeRequests = 0;
    chunk->m_splitsToBeSent = 0;
    CloseHandles(chunk);
}

void ChunkSetPosition(TerrainChunk* chunk, const uint32_t coord[2], const float mapRect[4]) {
    ASSERT_MSG(!chunk->FlagTest(CHUNK_FLAG_DESTROYED), "!FlagTest(CHUNK_FLAG_DESTROYED)");
    chunk->coord[0] = coord[0];
    chunk->coord[1] = coord[1];
    chunk->origin[0] = mapRect[0] + (float)(TERRAIN_CHUNK_UNITS * coord[0]);
    // Rows count down from the upper y of the map: row 0 lies at mapRect[3], row 1 lies
    // TERRAIN_CHUNK_UNITS below it.
    chunk->origin[1] = mapRect[3] - (float)(TERRAIN_CHUNK_UNITS * coord[1]);
}

void ChunkSetCornerAltitudes(TerrainChunk* chunk, float a0, float a1, float a2, float a3) {
    chunk->cornerAltitudes[0] = a0;
    chunk->cornerAltitudes[1] = a1;
    chunk->cornerAltitudes[2] = a2;
    chunk->cornerAltitudes[3] = a3;
}

namespace {

// The chunk keeps a duplicate, so the caller still owns the handle it passed. A null handle just
// empties the place.
template <class H>
H Replace(TerrainChunk* chunk, H* place, H handle) {
    ASSERT_MSG(!chunk->FlagTest(CHUNK_FLAG_DESTROYED), "!FlagTest(CHUNK_FLAG_DESTROYED)");
    if (*place)
        HandleClose(*place);
    *place = handle ? static_cast<H>(HandleDuplicate(handle)) : nullptr;
    return *place;
}

}  // namespace

// Fills nextGeoset and leaves the current geoset alone. The flag copies CHUNK_FLAG_NEAR as it
// stands at this call.
void ChunkSetGeoset(TerrainChunk* chunk, HGrGeoset geoset) {
    Replace(chunk, &chunk->nextGeoset, geoset);
    chunk->flags = (chunk->flags & ~CHUNK_FLAG_GEOSET_NEAR) | (chunk->FlagTest(CHUNK_FLAG_NEAR) ? (uint32_t)CHUNK_FLAG_GEOSET_NEAR : 0u);
}

void ChunkSetMaterial(TerrainChunk* chunk, HGrMaterial material) {
    Replace(chunk, &chunk->nextMaterial, material);
    chunk->flags =
        (chunk->flags & ~CHUNK_FLAG_MATERIAL_NEAR) | (chunk->FlagTest(CHUNK_FLAG_NEAR) ? (uint32_t)CHUNK_FLAG_MATERIAL_NEAR : 0u);
}

// The result is the chunk's own handle, good until the next replacement or release; the caller
// must not close it.
HGrTexture ChunkSetTexture(TerrainChunk* chunk, HGrTexture texture) {
    return Replace(chunk, &chunk->lightTexture, texture);
}

// Runs twice on a record that is released and later freed, so what it frees is also nulled. The
// peak and error block is left alone.
void ChunkDestroyContents(TerrainChunk* chunk) {
    CloseHandles(chunk);
    if (chunk->indexBuffer.indices)
        FREE(chunk->indexBuffer.indices);
    chunk->indexBuffer.indices = nullptr;
    chunk->indexBuffer.count = 0;
    // Emptying gives the chains back to the pool; the maps stay.
    TerrainChunkBoxReset(&chunk->boxes[0], chunk->boxes[0].m_allocator);
    TerrainChunkBoxReset(&chunk->boxes[1], chunk->boxes[1].m_allocator);
    chunk->flags |= CHUNK_FLAG_DESTROYED;
}

// ---- scratch stacks ----

void* TerrainStackAlloc(unsigned index) {
    ASSERT_MSG(index < TERRAIN_STACK_SLOTS, "index < arrsize(s_stack)");
    if (index >= TERRAIN_STACK_SLOTS)
        return nullptr;
    ASSERT_MSG(!s_stack[index], "!s_stack[index]");
    // A slot still in use keeps its buffer, so a repeated call gets the same memory and not a
    // second allocation.
    if (!s_stack[index])
        s_stack[index] = SpaceAlloc(TERRAIN_STACK_BYTES, false);
    return s_stack[index];
}

void* TerrainStackGet(unsigned index) {
    ASSERT_MSG(index < TERRAIN_STACK_SLOTS, "index < arrsize(s_stack)");
    if (index >= TERRAIN_STACK_SLOTS)
        return nullptr;
    ASSERT_MSG(s_stack[index], "s_stack[index]");
    return s_stack[index];
}

void TerrainStackFree(unsigned index) {
    ASSERT_MSG(index < TERRAIN_STACK_SLOTS, "index < arrsize(s_stack)");
    if (index >= TERRAIN_STACK_SLOTS)
        return;
    ASSERT_MSG(s_stack[index], "s_stack[index]");
    if (s_stack[index])
        SpaceFree(s_stack[index]);
    s_stack[index] = nullptr;
}
