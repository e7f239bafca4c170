// Byte-block helpers on top of the heap front.
#include "base/rtl/mem.h"

#include <string.h>

#include "base/os/win32/exe/exeheap.h"

// Forwards to the heap front and the C library, keeping no state; allocations made here carry this
// file and line as their source place.
void* MemNew(size_t bytes) {
    return MemAlloc(bytes, 0, __FILE__, __LINE__);
}

const MemFreeProcType MemFreeProc = MemFree;

int MemCmp(const void* a, const void* b, size_t bytes) {
    // memcmp promises only the sign of its result, so it is reduced to exactly -1, 0 or 1.
    int result = memcmp(a, b, bytes);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

void MemCopy(void* dst, const void* src, size_t bytes) {
    memcpy(dst, src, bytes);
}

void MemMove(void* dst, const void* src, size_t bytes) {
    memmove(dst, src, bytes);
}

void MemSet(void* dst, unsigned char value, size_t bytes) {
    memset(dst, value, bytes);
}

void MemZero(void* dst, size_t bytes) {
    memset(dst, 0, bytes);
}

void MemCopyWords(void* dst, const void* src, size_t words) {
    memcpy(dst, src, words * 4);
}
