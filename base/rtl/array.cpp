// Growable arrays: growth rule and storage.
#include "base/rtl/array.h"

unsigned ArrayCalcAlloc(unsigned needed, unsigned alloc, unsigned* chunk) {
    unsigned c = *chunk ? *chunk : 1;
    if (needed <= alloc)
        return alloc;                               // never shrinks
    if (!alloc)
        return needed;
    unsigned twice = alloc > 0x7FFFFFFFu ? 0xFFFFFFFFu : 2 * alloc;
    if (needed >= (c > twice ? c : twice))
        return needed;
    if (needed < c)
        return needed > twice ? needed : twice;
    if (needed >= alloc + c || alloc + c < alloc) {
        // Round up to a multiple of the chunk (n itself when that overflows).
        unsigned rest = needed % c;
        if (!rest)
            return needed;
        unsigned rounded = needed + (c - rest);
        return rounded < needed ? needed : rounded;
    }
    if (c <= 0x0FFFFFFFu && needed >= 16 * c) {
        c *= 2;
        *chunk = c;
    }
    unsigned grown = alloc + c;
    return grown < needed ? needed : grown;
}

void* ArrayRealloc(void* storage, size_t bytes, bool tryOnly) {
    if (!bytes)
        return nullptr;
    if (storage && bytes < MAX_ALLOC) {
        void* inPlace = MemRealloc(storage, bytes, MEM_FLAG_IN_PLACE, __FILE__, __LINE__);
        if (inPlace)
            return inPlace;
    }
    return tryOnly ? MemTryAlloc(bytes, 0) : MemAlloc(bytes, 0, __FILE__, __LINE__);
}

void* ArraySpareElement(size_t bytes) {
    // Only reached after a failed index check whose assertion hook returned.
    alignas(16) static unsigned char s_spare[4096];
    static void* s_large;
    static size_t s_largeBytes;
    if (bytes <= sizeof(s_spare)) {
        memset(s_spare, 0, bytes);
        return s_spare;
    }
    if (s_largeBytes < bytes) {
        MemFree(s_large);
        s_large = MemAlloc(bytes, 0, __FILE__, __LINE__);
        s_largeBytes = s_large ? bytes : 0;
        if (!s_large)
            return s_spare;     // out of memory: the heap reported it
    }
    memset(s_large, 0, bytes);
    return s_large;
}
