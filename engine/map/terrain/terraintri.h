// Chunk triangulation and stitching.
//
// The edge lists of pending splits that a chunk keeps per side, with the
// module's shared node pool (nodes of two words in blocks of 32, a free
// list, and a count of the lists registered with it: the four static lists
// that hold a chunk's previous splits during its triangulation, plus four
// per chunk record), and the chunk's triangulation and the stitching of its
// edges to its neighbours'.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

struct TerrainChunk;
struct TerrainCoord;
struct TerrainStitch;

struct TerrainEdgeNode {
    uint32_t box;
    TerrainEdgeNode* next;
};

struct TerrainEdgeList {
    uint32_t m_count;
    TerrainEdgeNode* head;
};

// Registers a new empty list with the pool.
void TerrainEdgeListInit(TerrainEdgeList* list);
// Returns the list's nodes to the pool; the list stays registered.
void TerrainEdgeListClear(TerrainEdgeList* list);
// Clears and unregisters the list; the pool's blocks are freed when no
// chunk's list is left.
void TerrainEdgeListDestroy(TerrainEdgeList* list);
// Appends a split of box to the list.
void TerrainEdgeListPush(TerrainEdgeList* list, uint32_t box);
// Lists registered (4 static ones, 4 per chunk record) and blocks held.
unsigned TerrainEdgePoolUsers();
unsigned TerrainEdgePoolBlocks();
// The static lists and the box-request scratch given back (nodes to the
// pool, which is freed when no chunk list is left).
void TerrainTriReleaseScratch();

void TerrainChunkTriangulate(TerrainChunk* chunk, const uint32_t gridDims[2], TArray<TerrainCoord>* triangulateList,
                             TArray<TerrainStitch>* stitchList);
void TerrainChunkPostStitch(TerrainChunk* chunk, TArray<TerrainStitch>* stitchList);
void TerrainChunkStitchEdge(TerrainChunk* chunk, const uint32_t gridDims[2], TerrainChunk* neighbour,
                            unsigned direction, TArray<TerrainStitch>* stitchList);
