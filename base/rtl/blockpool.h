// Pools of fixed-size blocks.
//
// Blocks come from chunks that double in block count, from about 256 bytes
// of blocks up to max(512, 32768 / size) blocks a chunk.  Each chunk begins
// with a link to the previous chunk padded to BLOCK_POOL_CHUNK_HEADER bytes,
// then its blocks.  A free block's first word links the next free block.
// The block size and the allocation tag (passed to the heap front in place
// of a source path) are given on every allocation and not stored; one pool
// serves one block size.  Blocks are not zeroed.  Block sizes are rounded up
// to a multiple of the pointer size (the free link must fit and blocks stay
// aligned for the records kept in them).
#pragma once
#include <stddef.h>

enum : unsigned {
    BLOCK_POOL_CHUNK_HEADER = sizeof(void*) == 8 ? 16 : 8,
};

class CBlockPool {
public:
    CBlockPool() : m_freeList(nullptr), m_chunkList(nullptr), m_lastChunkBlocks(0) {}
    ~CBlockPool();
    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;

    void* m_freeList;
    void* m_chunkList;          // last chunk; each chunk links the previous
    unsigned m_lastChunkBlocks; // block count of the last chunk
};

// Empties a pool that holds no chunks (as constructed).
void BlockPoolInit(CBlockPool* pool);
// A block of size bytes (null when size is 0 or too large).
void* BlockPoolAlloc(CBlockPool* pool, unsigned size, const char* tag);
// Returns a block to the pool's free list.
void BlockPoolFree(CBlockPool* pool, void* block);
// Frees every chunk; every block of the pool becomes invalid.
void BlockPoolClear(CBlockPool* pool);
// Block count of the chunk that follows a chunk of prevBlocks blocks.
unsigned BlockPoolChunkBlocks(unsigned prevBlocks, unsigned size);
