// Chunk triangulation and stitching (see terraintri.h): the edge lists and
// their node pool; the triangulation steps are interims.
#include "engine/map/terrain/terraintri.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "engine/map/services/msinterim.h"
#include "engine/map/terrain/terrainint.h"

namespace {

enum : unsigned { EDGE_BLOCK_NODES = 32, STATIC_EDGE_LISTS = 4 };

struct EdgeBlock {
    EdgeBlock* next;
    TerrainEdgeNode nodes[EDGE_BLOCK_NODES];
};

struct EdgePool {
    TerrainEdgeNode* freeList = nullptr;
    EdgeBlock* blocks = nullptr;
    unsigned users = STATIC_EDGE_LISTS;     // the four static lists
    unsigned blockCount = 0;

    void FreeBlocks() {
        while (blocks) {
            EdgeBlock* next = blocks->next;
            FREE(blocks);
            blocks = next;
        }
        freeList = nullptr;
        blockCount = 0;
    }
    ~EdgePool() { FreeBlocks(); }
};
EdgePool s_edgePool;

// A chunk's previous splits during its triangulation, and the box requests
// of the chunk being worked on.
TerrainEdgeList s_oldEdges[4];
struct BoxRequest {
    uint32_t box, edge;
};
TArray<BoxRequest> s_requests;

TerrainEdgeNode* NodeAlloc() {
    if (!s_edgePool.freeList) {
        EdgeBlock* block = static_cast<EdgeBlock*>(ALLOC(sizeof(EdgeBlock), 0));
        block->next = s_edgePool.blocks;
        s_edgePool.blocks = block;
        ++s_edgePool.blockCount;
        for (unsigned i = 0; i < EDGE_BLOCK_NODES; ++i) {
            block->nodes[i].next = s_edgePool.freeList;
            s_edgePool.freeList = &block->nodes[i];
        }
    }
    TerrainEdgeNode* node = s_edgePool.freeList;
    s_edgePool.freeList = node->next;
    return node;
}

}  // namespace

void TerrainEdgeListInit(TerrainEdgeList* list) {
    list->m_count = 0;
    list->head = nullptr;
    ++s_edgePool.users;
}

void TerrainEdgeListClear(TerrainEdgeList* list) {
    while (TerrainEdgeNode* node = list->head) {
        list->head = node->next;
        node->next = s_edgePool.freeList;
        s_edgePool.freeList = node;
    }
    list->m_count = 0;
}

void TerrainEdgeListDestroy(TerrainEdgeList* list) {
    TerrainEdgeListClear(list);
    ASSERT(s_edgePool.users > STATIC_EDGE_LISTS);
    if (s_edgePool.users > STATIC_EDGE_LISTS)
        --s_edgePool.users;
    if (s_edgePool.users == STATIC_EDGE_LISTS) {
        for (TerrainEdgeList& old : s_oldEdges)
            TerrainEdgeListClear(&old);
        s_edgePool.FreeBlocks();
    }
}

void TerrainEdgeListPush(TerrainEdgeList* list, uint32_t box) {
    TerrainEdgeNode* node = NodeAlloc();
    node->box = box;
    node->next = list->head;
    list->head = node;
    ++list->m_count;
}

unsigned TerrainEdgePoolUsers() {
    return s_edgePool.users;
}

unsigned TerrainEdgePoolBlocks() {
    return s_edgePool.blockCount;
}

void TerrainTriReleaseScratch() {
    for (TerrainEdgeList& old : s_oldEdges)
        TerrainEdgeListClear(&old);
    s_requests.Clear();
    if (s_edgePool.users == STATIC_EDGE_LISTS)
        s_edgePool.FreeBlocks();
}

// ---- interims ----

// The chunk leaves the triangulation list untriangulated.
void TerrainChunkTriangulate(TerrainChunk* chunk, const uint32_t*, TArray<TerrainCoord>*, TArray<TerrainStitch>*) {
    MS_NOT_BUILT("TerrainChunkTriangulate");
    chunk->flags &= ~CHUNK_FLAG_AWAITING_TRIANGULATION;
}

void TerrainChunkPostStitch(TerrainChunk*, TArray<TerrainStitch>*) {
    MS_NOT_BUILT("TerrainChunkPostStitch");
}

void TerrainChunkStitchEdge(TerrainChunk*, const uint32_t*, TerrainChunk*, unsigned, TArray<TerrainStitch>*) {
    MS_NOT_BUILT("TerrainChunkStitchEdge");
}
