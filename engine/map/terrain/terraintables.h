// Terrain tables and chunk boxes.
//
// Every chunk is tessellated from one fixed quadtree of square boxes over
// its 32 x 32 tiles, and every box from one fixed binary tree of right
// triangles.  That geometry never changes, so it is computed once at
// program start into read-only tables: the boxes (size, position,
// same-size neighbours, sides on the chunk's edge, offset of their triangle
// bits), the order in which a box's children are visited so that the
// leaves form one space-filling path, the triangles of a box (vertices,
// base neighbours, edge flags, sizes), the vertex numbering of the 33 x 33
// grid points, the triangle pairs that cover a sub-square of a leaf and the
// texture coordinates of a far chunk's vertex rows.
//
// A chunk box record (TerrainChunkBox) says which boxes of one chunk are
// split (a bit per box) and keeps its leaf list: four leaves inline, the
// rest in chains of 16-leaf nodes from a pool shared by the chunk manager.
//
// Box numbers: box 0 is the chunk; the children of box b are 4b + 1
// (top-left), 4b + 2 (top-right), 4b + 3 (bottom-left) and 4b + 4
// (bottom-right).  Boxes 0 to 340 (sizes 32 to 2) can be split; boxes 341
// to 1364 are the tiles.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

enum : unsigned {
    TERRAIN_BOXES = 1365,
    TERRAIN_SPLIT_BOXES = 341,          // (4^5 - 1) / 3
    TERRAIN_TRIANGLES = 4094,           // of a size-32 box
    TERRAIN_TRI_VERTICES = 1089,        // 33 x 33
    TERRAIN_BOX_MAP_BYTES = 684,
    TERRAIN_TRI_MAP_OFFSET = 172,
    TERRAIN_TRI_MAP_BYTES = 512,
    TERRAIN_CHAIN_LEAVES = 16,          // leaves per chain node
    TERRAIN_INLINE_LEAVES = 4,
};

enum : unsigned {
    TERRAIN_SIDE_LEFT = 0,
    TERRAIN_SIDE_RIGHT = 1,
    TERRAIN_SIDE_UP = 2,
    TERRAIN_SIDE_DOWN = 3,
};

struct TerrainBoxEntry {
    uint16_t size;
    uint16_t pos[2];                    // tiles within the chunk
    uint16_t neighbor[4];               // left, right, up, down (wrapping)
    uint8_t neighborOutside[4];         // that neighbour lies in the adjacent chunk
    uint8_t edgeMask;                   // 1 left, 2 right, 4 top, 8 bottom edge of the chunk
    uint16_t triBitOffset;
};

struct TerrainTriEntry {
    uint16_t vertex[3];                 // apex, then the hypotenuse's ends
    uint16_t baseNeighbor;              // same level, across the hypotenuse
    uint8_t edge;                       // a side on the box boundary
    uint8_t size;
};

// The tables, read-only after start-up.
const TerrainBoxEntry* TerrainBoxTable();
const TerrainTriEntry* TerrainTriTable();
// Grid point (x, y) of a vertex number, in 0..32.
void TerrainTriVertex(unsigned vertex, unsigned* x, unsigned* y);
// Vertex number of grid point (x, y) (33 x 33 entries, low 16 bits used).
const uint32_t* TerrainVertexMap();
// Leaf order: the first child a splittable box visits, and per box its next
// sibling in its parent's order (0 after the last).
unsigned TerrainBoxFirstChild(unsigned box);
unsigned TerrainBoxNextSibling(unsigned box);
// The two triangles of a leaf's tree covering relative box e's square.
void TerrainBoxPair(unsigned e, unsigned pair[2]);
// Texture coordinate of vertex column or row i (0..32) of a far chunk.
const float* TerrainTexCoordTable();

// ---- chain-node pool ----
struct TerrainChainNode {
    uint16_t next;
    uint16_t values[TERRAIN_CHAIN_LEAVES];
};

// Nodes addressed by 16-bit index; index 0 is reserved (means none).
struct TerrainChainPool {
    TArray<TerrainChainNode> m_chunkBuffer{65536};
    uint16_t freeHead = 0;
};

void ChainPoolInit(TerrainChainPool* pool);
void ChainPoolFree(TerrainChainPool* pool);
// Takes ceil(leafCount / 16) nodes (0 for none); the last node taken heads
// the chain.
unsigned ChainAlloc(TerrainChainPool* pool, unsigned leafCount);
// Returns a chain's nodes to the pool's free list.
void ChainFree(TerrainChainPool* pool, unsigned index);

// ---- chunk box ----
struct TerrainChunkBox {
    uint32_t leafCount;
    TerrainChainPool* m_allocator;
    uint16_t inlineLeaves[TERRAIN_INLINE_LEAVES];
    uint16_t firstNode;
    uint16_t listCount;                 // leaves in the list
    uint16_t fillNode;                  // node being filled
    uint16_t fillPos;                   // leaves in it
    uint8_t* m_boxMap;
    uint32_t checksum;
    uint8_t* triMap;
};

void TerrainChunkBoxInit(TerrainChunkBox* box);
void TerrainChunkBoxDestroy(TerrainChunkBox* box);
// Back to the single leaf box 0 with the chain returned, bound to a pool.
void TerrainChunkBoxReset(TerrainChunkBox* box, TerrainChainPool* pool);
void TerrainChunkBoxSplitAll(TerrainChunkBox* box);
void TerrainChunkBoxSplit(TerrainChunkBox* box, unsigned index);
bool TerrainChunkBoxExists(const TerrainChunkBox* box, unsigned index);
bool TerrainChunkBoxIsSplit(const TerrainChunkBox* box, unsigned index);
unsigned TerrainChunkBoxContaining(const TerrainChunkBox* box, unsigned index);
void TerrainChunkBoxBuildLeaves(TerrainChunkBox* box);
// Leaf i of the list (i < listCount).
unsigned TerrainChunkBoxLeaf(const TerrainChunkBox* box, unsigned i);
void TerrainChunkBoxCopy(TerrainChunkBox* box, TerrainChunkBox* rhs);
void TerrainChunkBoxMoveChain(TerrainChunkBox* box, TerrainChunkBox* rhs);
// Gives the leaf list's chain back to the pool (the list becomes empty).
void TerrainChunkBoxFreeLeaves(TerrainChunkBox* box);
// Quads of the first box (leafCount quads' worth of work: the leaf count).
inline unsigned TerrainChunkBoxQuads(const TerrainChunkBox* box) { return box->leafCount; }
