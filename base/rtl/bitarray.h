// Bit arrays on 32-bit words.
//
// Bit n is bit n % 32 of word n / 32.  A TBitArray keeps its count trimmed so
// that its last word is nonzero (an all-zero array has count 0); words
// beyond the count read as zero.  The functions take any TArray of 32-bit
// words, so plain word arrays used as bit sets share them.
#pragma once
#include "base/rtl/array.h"

class TBitArray : public TArray<unsigned> {
public:
    explicit TBitArray(unsigned chunk = 16) : TArray<unsigned>(chunk) {}
};

// Exact word capacity; keeps at most count of the old words.
void BitArraySetAlloc(TArray<unsigned>* words, unsigned count);
// Drops trailing zero words from count down; the count becomes the position
// after the last nonzero word.
void BitArrayTrim(TArray<unsigned>* words, unsigned count);
// The content becomes the n bytes (little-endian words, the last one padded
// with zero bytes); trims.
void BitArraySetBytes(TArray<unsigned>* words, const void* bytes, unsigned n);
// Grows to the other's count (new words zero) and ORs its words in; trims.
void BitArrayOr(TArray<unsigned>* words, const TArray<unsigned>& other);
// Number of the lowest set bit at or after word wordIndex, the first word
// ANDed with mask; -1 when there is none within the count.
int BitArrayFindFirstSet(const TArray<unsigned>* words, unsigned wordIndex, unsigned mask);
// The same for clear bits (the first word's inverse ANDed with mask).
int BitArrayFindFirstClear(const TArray<unsigned>* words, unsigned wordIndex, unsigned mask);
// Writes the low count bits (1 to 32) of value at bit position pos, growing
// with zero words; trims when the last word was written.
void BitArraySetBits(TArray<unsigned>* words, unsigned pos, unsigned count, unsigned value);
// Whether bit n is set; false beyond the count.
bool BitArrayTest(const TArray<unsigned>* words, unsigned n);
// Grows the array (new words zero) to hold bit n and sets it.
void BitArraySet(TArray<unsigned>* words, unsigned n);
// Clears bit n (nothing beyond the count); trims.
void BitArrayClear(TArray<unsigned>* words, unsigned n);
