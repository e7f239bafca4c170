// Terrain codecs: the bit streams, the canonical Huffman decoder, the height
// codec (a 4 x 4 integer transform of coded coefficients), packed byte lists
// and (in terrainint.h) the shadow run lengths.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

// Reads a byte range most significant bit first.  The window holds the next
// 32 bits of the stream, left-aligned; bitsLeft counts the window bits that
// come from the data, and bits past the data read as 0.
struct TerrainBitReader {
    const uint8_t* data;
    uint32_t bytes;
    uint64_t pos;                       // bits consumed
    uint32_t window;
    uint32_t bitsLeft;

    void Init(const uint8_t* from, uint32_t count);
    // The top n bits of the window (1 to 32).
    uint32_t Peek(unsigned n) const;
    // n below 32.
    void Skip(unsigned n);
    // n from 1 to 31.
    uint32_t Read(unsigned n);
    void AlignToByte();
    // Bytes touched so far, a partly read one counting whole.
    uint32_t BytesUsed() const { return (uint32_t)((pos + 7) / 8); }

private:
    void Fill();
};

// Writes into a fixed byte range most significant bit first; bytes past the
// range are dropped.
struct TerrainBitWriter {
    uint8_t* out;
    uint32_t capacity;
    uint32_t count;                     // bytes written (dropped ones too)
    uint32_t acc;
    uint32_t accBits;

    void Init(uint8_t* to, uint32_t bytes);
    // n below 32, value within n bits.
    void Write(unsigned n, uint32_t value);
    void Flush();

private:
    void Put(uint8_t b);
};

enum { TERRAIN_HUFF_MAX_LEN = 18, TERRAIN_HUFF_MAX_SYMBOLS = 1024 };

struct TerrainHuffman {
    uint32_t counts[TERRAIN_HUFF_MAX_LEN + 1];
    uint32_t total;
    uint16_t symbols[TERRAIN_HUFF_MAX_SYMBOLS];
    struct { uint16_t symbol; uint8_t length; } fast[256];
    uint32_t firstIndex[TERRAIN_HUFF_MAX_LEN + 1];
    int32_t firstCode[TERRAIN_HUFF_MAX_LEN + 1];
    int32_t lastCode[TERRAIN_HUFF_MAX_LEN + 1];
};

// The counts per code length in countBits + 1 bits each, then the symbols in
// 10 bits each; false for a table that cannot be read.
bool TerrainHuffmanReadTable(TerrainHuffman* huff, TerrainBitReader* reader, unsigned countBits = 8);
// Canonical codes from the counts and symbols; false for lengths that more
// than fill the code space.
bool TerrainHuffmanBuild(TerrainHuffman* huff);
// The next symbol; false when no code matches.
bool TerrainHuffmanDecode(const TerrainHuffman* huff, TerrainBitReader* reader, uint32_t* symbol);
void TerrainHuffmanFree(TerrainHuffman* huff);

// Appends dims.x x dims.y altitudes in chunk order (each chunk's 32 x 32
// values row by row) and moves the cursor past the bytes used; false when a
// chunk record does not decode.
bool TerrainHeightDecode(const uint32_t dims[2], const uint8_t** cursor, const uint8_t* end, TArray<uint8_t>* out);

// A packed byte list: count, then the values; the cursor moves past it.
bool TerrainPackedListDecode(const uint8_t** cursor, const uint8_t* end, uint32_t* count, uint8_t values[256]);
