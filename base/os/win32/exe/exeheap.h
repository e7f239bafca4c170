// Heap front: the one program heap behind every allocation.
#pragma once
#include <stddef.h>

enum : unsigned {
    MAX_ALLOC = 0x7FFFFFFF,
    MEM_FLAG_IN_PLACE = 0x1,   // MemRealloc: resize only where the block lies
    MEM_FLAG_ZERO = 0x2,       // zero-fill a new block
};

void* MemAlloc(size_t bytes, unsigned flags, const char* sourcePath, int line);
// As MemAlloc, but null (no out-of-memory report) when the heap cannot
// give the block or bytes is not below MAX_ALLOC: for sizes that come from
// outside data.
void* MemTryAlloc(size_t bytes, unsigned flags);
void* MemAllocCopy(const void* source, size_t bytes, unsigned flags, const char* sourcePath, int line);
void* MemRealloc(void* block, size_t bytes, unsigned flags, const char* sourcePath, int line);
void MemFree(void* block);
size_t MemSize(void* block);
void MemOutOfMemory(const char* sourcePath, int line);

#define ALLOC(bytes, flags) MemAlloc((bytes), (flags), __FILE__, __LINE__)
#define REALLOC(block, bytes, flags) MemRealloc((block), (bytes), (flags), __FILE__, __LINE__)
#define ALLOCCOPY(src, bytes, flags) MemAllocCopy((src), (bytes), (flags), __FILE__, __LINE__)
#define FREE(block) MemFree(block)
