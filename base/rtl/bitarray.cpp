// Bit arrays on 32-bit words.
#include "base/rtl/bitarray.h"

// Reads, writes and searches bit sets held in a caller's word array, which the writers grow when a
// bit lands past its end. An edit that can leave zero words at the top ends in BitArrayTrim, so
// that the last word is nonzero again. The searches for set and clear bits share one scan,
// FindFirst. When growth fails, a writer returns early and the caller gets no result to check.
void BitArraySetAlloc(TArray<unsigned>* words, unsigned count) {
    words->SetAlloc(count);
}

void BitArrayTrim(TArray<unsigned>* words, unsigned count) {
    // Without this clamp the scan below could read past the end.
    if (count > words->Count())
        count = words->Count();
    const unsigned* data = words->Ptr();
    // Count is tested first, so an all-zero array stops at 0 without reading data[-1]. Words {5,
    // 0, 0} give count 1.
    while (count && !data[count - 1])
        --count;
    words->Truncate(count);
}

void BitArraySetBytes(TArray<unsigned>* words, const void* bytes, unsigned n) {
    // Rounds up without computing n + 3, which could wrap for a huge n; 5 bytes need 2 words.
    unsigned wordCount = n / 4 + (n % 4 ? 1 : 0);
    words->Truncate(0);
    if (!words->GrowZero(wordCount))
        return;
    if (!(words->Bytes() >= n)) {
        AssertFail("Bytes() >= bytes", __FILE__, __LINE__);
        return;
    }
    // Little-endian words: byte k is bits 8 (k % 4) of word k / 4.
    const unsigned char* src = static_cast<const unsigned char*>(bytes);
    unsigned* data = words->Ptr();
    // ORing relies on the zeroed words from GrowZero. Bytes 01 02 03 04 05 become 0x04030201 and
    // 0x00000005.
    for (unsigned k = 0; k < n; ++k)
        data[k / 4] |= (unsigned)src[k] << (8 * (k % 4));
    BitArrayTrim(words, wordCount);
}

void BitArrayOr(TArray<unsigned>* words, const TArray<unsigned>& other) {
    unsigned count = other.Count();
    if (words->Count() < count && !words->GrowZero(count - words->Count()))
        return;
    unsigned* data = words->Ptr();
    const unsigned* src = other.Ptr();
    for (unsigned i = 0; i < count; ++i)
        data[i] |= src[i];
    BitArrayTrim(words, words->Count());
}

static int FindFirst(const TArray<unsigned>* words, unsigned wordIndex, unsigned mask, unsigned invert) {
    unsigned count = words->Count();
    const unsigned* data = words->Ptr();
    for (unsigned i = wordIndex; i < count; ++i) {
        // Inverting turns clear bits into ones, so one scan serves both searches.
        unsigned word = data[i] ^ invert;
        // The mask hides bits below the start: to search from bit 37, pass word 1 and mask
        // 0xFFFFFFE0.
        if (i == wordIndex)
            word &= mask;
        if (word) {
            unsigned bit = 0;
            while (!(word & 1)) {
                word >>= 1;
                ++bit;
            }
            return (int)(i * 32 + bit);
        }
    }
    return -1;
}

int BitArrayFindFirstSet(const TArray<unsigned>* words, unsigned wordIndex, unsigned mask) {
    return FindFirst(words, wordIndex, mask, 0);
}

int BitArrayFindFirstClear(const TArray<unsigned>* words, unsigned wordIndex, unsigned mask) {
    return FindFirst(words, wordIndex, mask, 0xFFFFFFFFu);
}

void BitArraySetBits(TArray<unsigned>* words, unsigned pos, unsigned count, unsigned value) {
    if (!(count >= 1 && count <= 32)) {
        AssertFail("count >= 1 && count <= 32", __FILE__, __LINE__);
        return;
    }
    // A count of 32 is accepted first because shifting a 32-bit value by 32 is undefined.
    if (!((count == 8 * sizeof(value)) || !(value >> count))) {
        AssertFail("(count == 8 * sizeof(value)) || !(value >> count)", __FILE__, __LINE__);
        value &= (1u << count) - 1;     // keep only the bits asked for
    }
    unsigned mask = count == 32 ? 0xFFFFFFFFu : (1u << count) - 1;
    // Keeps pos + count - 1 from wrapping round to a low word.
    if (pos > 0xFFFFFFFFu - (count - 1))
        return;                         // beyond any possible bit number
    unsigned first = pos / 32;
    unsigned shift = pos % 32;
    unsigned last = (pos + count - 1) / 32;
    if (last >= words->Count() && !words->GrowZero(last + 1 - words->Count()))
        return;
    unsigned* data = words->Ptr();
    // Pos 28, count 8, value 0xAB puts 0xB in the top four bits of word 0, and the branch below
    // puts 0xA in the low four of word 1.
    data[first] = (data[first] & ~(mask << shift)) | (value << shift);
    if (last != first) {
        // A field that crosses words has a nonzero shift, so high stays within 1 to 31.
        unsigned high = 32 - shift;     // bits already written
        data[last] = (data[last] & ~(mask >> high)) | (value >> high);
    }
    // If a later word exists, this write did not touch the last one, so no trim is needed.
    if (last + 1 == words->Count())
        BitArrayTrim(words, words->Count());
}

bool BitArrayTest(const TArray<unsigned>* words, unsigned n) {
    unsigned word = n / 32;
    return word < words->Count() && (words->Ptr()[word] >> (n % 32)) & 1;
}

void BitArraySet(TArray<unsigned>* words, unsigned n) {
    // No trim follows, since a word added at the end receives a set bit.
    unsigned* word = words->GrowToIndex(n / 32);
    if (word)
        *word |= 1u << (n % 32);
}

void BitArrayClear(TArray<unsigned>* words, unsigned n) {
    unsigned word = n / 32;
    if (word >= words->Count())
        return;
    words->Ptr()[word] &= ~(1u << (n % 32));
    BitArrayTrim(words, words->Count());
}
