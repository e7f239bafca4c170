// Pools of fixed-size blocks.
#include "base/rtl/blockpool.h"
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"

// Blocks are at least pointer-sized and a multiple of the pointer size.
static unsigned BlockStride(unsigned size) {
    unsigned stride = size < sizeof(void*) ? (unsigned)sizeof(void*) : size;
    // With 8-byte pointers, size 20 gives (20 + 7) & ~7 = 24.
    return (stride + (unsigned)sizeof(void*) - 1) & ~((unsigned)sizeof(void*) - 1);
}

// Free links and chunk links may sit at any multiple of the pointer size;
// read and write them bytewise-safe.
static void* LoadLink(const void* at) {
    void* link;
    memcpy(&link, at, sizeof(link));
    return link;
}
static void StoreLink(void* at, void* link) {
    memcpy(at, &link, sizeof(link));
}

CBlockPool::~CBlockPool() {
    BlockPoolClear(this);
}

void BlockPoolInit(CBlockPool* pool) {
    // Frees nothing, so chunks still linked here would be lost.
    pool->m_freeList = nullptr;
    pool->m_chunkList = nullptr;
    pool->m_lastChunkBlocks = 0;
}

unsigned BlockPoolChunkBlocks(unsigned prevBlocks, unsigned size) {
    unsigned stride = BlockStride(size);
    unsigned least = 256 / stride;
    // A stride above 256 divides to 0, yet a chunk needs at least one block.
    if (least < 1)
        least = 1;
    unsigned most = 32768 / stride;
    if (most < 512)
        most = 512;
    // Doubling saturates instead of wrapping. From an empty pool, stride 16 gives 16, 32, 64 and
    // so on up to 2048 blocks.
    unsigned count = prevBlocks > 0x7FFFFFFFu ? 0xFFFFFFFFu : 2 * prevBlocks;
    if (count < least)
        count = least;
    if (count > most)
        count = most;
    return count;
}

void* BlockPoolAlloc(CBlockPool* pool, unsigned size, const char* tag) {
    // Large blocks reach at most 512 a chunk, so this bound keeps the blocks, their rounding and
    // the header within MAX_ALLOC.
    if (!(size && size <= MAX_ALLOC / 512 - BLOCK_POOL_CHUNK_HEADER)) {
        AssertFail("size && size <= MAX_ALLOC / 512 - BLOCK_POOL_CHUNK_HEADER", __FILE__, __LINE__);
        return nullptr;
    }
    if (!pool->m_freeList) {
        unsigned stride = BlockStride(size);
        unsigned count = BlockPoolChunkBlocks(pool->m_lastChunkBlocks, size);
        unsigned char* chunk = static_cast<unsigned char*>(
            MemAlloc((size_t)count * stride + BLOCK_POOL_CHUNK_HEADER, 0, tag ? tag : __FILE__, 0));
        // No field has changed yet, so the pool stays usable after a failure.
        if (!chunk)
            return nullptr;                     // out of memory, reported
        StoreLink(chunk, pool->m_chunkList);
        pool->m_chunkList = chunk;
        pool->m_lastChunkBlocks = count;
        // Push in address order: the highest block ends on top.
        unsigned char* block = chunk + BLOCK_POOL_CHUNK_HEADER;
        // The free list is empty here, so the lowest block gets a null link and ends the list.
        for (unsigned i = 0; i < count; ++i, block += stride) {
            StoreLink(block, pool->m_freeList);
            pool->m_freeList = block;
        }
    }
    void* block = pool->m_freeList;
    // The link must be read before the caller gets the block and overwrites it.
    pool->m_freeList = LoadLink(block);
    return block;
}

void BlockPoolFree(CBlockPool* pool, void* block) {
    // The block must come from this pool and not be free already; freeing it twice in a row would
    // link it to itself.
    if (!(block)) {
        AssertFail("block", __FILE__, __LINE__);
        return;
    }
    // The block freed last is handed out next; its chunk stays allocated until BlockPoolClear.
    StoreLink(block, pool->m_freeList);
    pool->m_freeList = block;
}

void BlockPoolClear(CBlockPool* pool) {
    void* chunk = pool->m_chunkList;
    while (chunk) {
        // The link lives inside the chunk, so it is read before the chunk is freed.
        void* prev = LoadLink(chunk);
        MemFree(chunk);
        chunk = prev;
    }
    // Drops the free list, which points into freed chunks, and lets the destructor clear again
    // without a double free.
    BlockPoolInit(pool);
}
