// Heap front over the C run-time heap.
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/errdump/ederror.h"

#include <malloc.h>
#include <string.h>
#include <windows.h>

// Puts the program's allocation calls on the C run-time heap. MemAlloc is the base path:
// MemAllocCopy, and MemRealloc when given no block, go through it, and exhaustion there or in a
// moving resize ends in MemOutOfMemory. MemTryAlloc stays outside that path and leaves failure to
// its caller.
static volatile LONG s_outOfMemory;

void MemOutOfMemory(const char* sourcePath, int line) {
    // The exchange returns the old value: the first thread gets 0 and reports, later ones get 1.
    if (InterlockedExchange(&s_outOfMemory, 1) == 1) {
        // Another thread is writing the report: this one ends quietly.
        ExitThread(1);
    }
    AssertFail("Out of memory", sourcePath, line);
}

void* MemAlloc(size_t bytes, unsigned flags, const char* sourcePath, int line) {
    if (!(bytes < MAX_ALLOC)) {
        AssertFail("bytes < MAX_ALLOC", sourcePath, line);
        return nullptr;
    }
    // Zero bytes become 1, since malloc(0) may return null, which would read as exhaustion.
    void* block = malloc(bytes ? bytes : 1);
    if (!block) {
        MemOutOfMemory(sourcePath, line);
        return nullptr;
    }
    if (flags & MEM_FLAG_ZERO)
        memset(block, 0, bytes);
    return block;
}

void* MemTryAlloc(size_t bytes, unsigned flags) {
    if (!(bytes < MAX_ALLOC))
        return nullptr;
    void* block = malloc(bytes ? bytes : 1);
    if (block && (flags & MEM_FLAG_ZERO))
        memset(block, 0, bytes);
    return block;
}

void* MemAllocCopy(const void* source, size_t bytes, unsigned flags, const char* sourcePath, int line) {
    void* block = MemAlloc(bytes, flags, sourcePath, line);
    if (block && bytes)
        memcpy(block, source, bytes);
    return block;
}

void* MemRealloc(void* block, size_t bytes, unsigned flags, const char* sourcePath, int line) {
    if (!(bytes < MAX_ALLOC)) {
        AssertFail("bytes < MAX_ALLOC", sourcePath, line);
        return nullptr;
    }
    // Only here does MEM_FLAG_ZERO count; bytes gained by growing a block stay uninitialized.
    if (!block)
        return MemAlloc(bytes, flags, sourcePath, line);
    if (flags & MEM_FLAG_IN_PLACE) {
        // _expand never moves the block; on failure the block is unchanged.
        if (!_expand(block, bytes ? bytes : 1))
            return nullptr;
        return _msize(block) >= bytes ? block : nullptr;
    }
    // realloc with size 0 could free the block and return null.
    void* moved = realloc(block, bytes ? bytes : 1);
    if (!moved) {
        MemOutOfMemory(sourcePath, line);
        return nullptr;
    }
    return moved;
}

void MemFree(void* block) {
    free(block);
}

size_t MemSize(void* block) {
    return _msize(block);
}
