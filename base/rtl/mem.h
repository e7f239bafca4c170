// Byte-block helpers on top of the heap front.
#pragma once
#include <stddef.h>

// Allocation of the program's operator new (through MemAlloc).
void* MemNew(size_t bytes);
// MemFree as a procedure value.
typedef void (*MemFreeProcType)(void* block);
extern const MemFreeProcType MemFreeProc;

// -1, 0 or 1 by the first differing byte (unsigned).
int MemCmp(const void* a, const void* b, size_t bytes);
// Non-overlapping blocks.
void MemCopy(void* dst, const void* src, size_t bytes);
// Overlapping blocks allowed.
void MemMove(void* dst, const void* src, size_t bytes);
void MemSet(void* dst, unsigned char value, size_t bytes);
void MemZero(void* dst, size_t bytes);
// Copies `words` 32-bit words (non-overlapping).
void MemCopyWords(void* dst, const void* src, size_t words);
