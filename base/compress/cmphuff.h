// Code tables of the compressed form: canonical prefix codes with every bit
// complemented (the first symbol of the shortest length gets the all-ones
// code), sent as run bytes under a fixed prefix code.
#pragma once
#include <stdint.h>
#include "base/compress/cmpio.h"

enum : unsigned {
    CMP_MAX_CODE_BITS = 31,      // longest code a table can describe
    MAX_POSSIBLE_BITS = 48,      // depths counted before limiting
    HASH_BITS = 10,
    HASH_SIZE = 1u << HASH_BITS, // first-level lookup: codes up to 10 bits
    CMP_MAX_SYMBOLS = 314,       // largest alphabet (delta literal/length)
};

enum : uint32_t { CMP_HUFF_LONG = 1u << 24 };  // first-level entries from here on: no short code

// Decoder of one code table.  A lookup of the first 10 bits resolves every
// code of up to 10 bits; longer codes are found in a short list per length,
// searched from the shortest.  Needs no allocation.
class CmpHuffDecoder {
public:
    // Builds the decoder from code lengths of symbols 0..count-1.  Returns
    // false for a table that over-fills the code space or has a length past
    // CMP_MAX_CODE_BITS.  count == 0 gives an empty table, from which every
    // decode fails; a table without any non-zero length gives symbol
    // count - 1 a code of 0 bits.
    bool Build(const uint8_t* lengths, unsigned count);

    // Next symbol, or -1 for a bit pattern that is no code of the table.
    int Decode(CmpBitReader* reader) const {
        reader->Refill();
        uint64_t bits = reader->Bits();
        unsigned used = 0;
        int sym = DecodeBits(bits, &used);
        reader->Consume(used);
        return sym;
    }

    // First-level entry i (0 .. HASH_SIZE - 1), for the top HASH_BITS bits
    // i: symbol | code length << 16, or CMP_HUFF_LONG and above for a code
    // longer than the first level (or no code), which Decode resolves.
    uint32_t Entry(unsigned i) const { return m_fast[i]; }

    // Decodes from the top of a left-aligned bit buffer holding at least 32
    // valid bits; *used receives the code's length.
    int DecodeBits(uint64_t bits, unsigned* used) const {
        uint32_t e = m_fast[bits >> (64 - HASH_BITS)];
        if (e < CMP_HUFF_LONG) {
            *used = e >> 16;
            return (int)(e & 0xFFFF);
        }
        uint32_t v = (uint32_t)(bits >> 32);
        for (unsigned i = 0; i < m_longCount; ++i) {
            const LongCode& lc = m_long[i];
            if (v >= lc.first) {
                *used = lc.length;
                return m_symbols[lc.index - (v >> (32 - lc.length))];
            }
        }
        *used = 0;
        return -1;
    }

private:
    struct LongCode {
        uint32_t first;   // lowest left-aligned code of this length
        uint32_t index;   // symbol index = index - code
        uint32_t length;
    };

    uint32_t m_fast[HASH_SIZE];
    LongCode m_long[CMP_MAX_CODE_BITS - HASH_BITS];
    unsigned m_longCount = 0;
    uint16_t m_symbols[CMP_MAX_SYMBOLS];   // ordered by code length, then symbol
};

// Reads a code table of an alphabet of alphabetSize symbols into decoder.
// False for a malformed table: a symbol count past the alphabet, a run past
// the symbol count, a run byte that is no code, or lengths that over-fill
// the code space.
bool CmpHuffReadTable(CmpBitReader* reader, CmpHuffDecoder* decoder, unsigned alphabetSize);

// Encoder side.  Code lengths (at most CMP_MAX_CODE_BITS) of the count
// symbols from their frequencies: two-queue Huffman construction, lengths
// limited as in ISO/IEC 10918-1 Annex K.3.  Symbols of frequency 0 get
// length 0; a single used symbol also gets length 0 (it is sent as the
// table's only symbol and coded with 0 bits).
void CmpHuffBuildLengths(const uint32_t* freq, unsigned count, uint8_t* lengths);

// Codes (complemented canonical, right-aligned) of the lengths.
void CmpHuffMakeCodes(const uint8_t* lengths, unsigned count, uint32_t* codes);

// Writes the code table of lengths for an alphabet of count symbols: the
// symbol count (highest used symbol + 1) and the run bytes.
void CmpHuffWriteTable(CmpBitWriter* writer, const uint8_t* lengths, const uint32_t* freq, unsigned count);
