// Scratch-space pool: temporary heap buffers for per-frame work, handed out
// and taken back for reuse.  A request of up to 65536 bytes takes the largest
// released buffer (growing it when it is too small); released buffers of up
// to 65536 bytes stay in the pool for the rest of the run, larger ones are
// freed.  Usable from any thread.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <windows.h>
#include "base/rtl/hashtable.h"
#include "base/rtl/priqueue.h"

enum : unsigned { SPACE_MAX_POOLED_BYTES = 65536 };

// A buffer of at least bytes (above 0) bytes, its first bytes zero-filled
// when zero is set.
void* SpaceAlloc(size_t bytes, bool zero);
// Gives a buffer from SpaceAlloc back.
void SpaceFree(void* buffer);

// The pool behind SpaceAlloc and SpaceFree (one process-wide instance; tests
// make pools of their own).
class CSpacePool {
public:
    CSpacePool();
    // Every buffer must have been given back.
    ~CSpacePool();
    CSpacePool(const CSpacePool&) = delete;
    CSpacePool& operator=(const CSpacePool&) = delete;

    void* Alloc(size_t bytes, bool zero);
    void Free(void* buffer);

    // Buffers the pool knows (in use or released) and released ones.
    unsigned Buffers();
    unsigned Released();
    // Size of a buffer the pool handed out (0 when unknown).
    size_t BufferBytes(void* buffer);

private:
    struct Space : THashTableNode<Space, THashKeyVal<uintptr_t>> {
        void* data;
        size_t bytes;
        TPriQueueLink<unsigned> priority;       // key: size, capped at 32 bits
    };
    static unsigned PtrHash(const void* data);
    Space* Find(const void* data);
    void FreeSpace(Space* space);

    CRITICAL_SECTION m_lock;
    THashTable<Space, THashKeyVal<uintptr_t>> m_table;
    TPriQueue<Space, PriQKeyLargestUnsigned> m_released;
};
