// Terrain layer data written for tests, from the format's description and
// apart from the decoders: a bit writer, canonical code assignment, the
// height stream (forward 4 x 4 transform, Huffman-coded coefficients with
// escapes), packed byte lists and shadow runs.
#pragma once
#include <stdint.h>
#include <functional>
#include <vector>

// Bits appended most significant first.
struct TestTerrainBits {
    std::vector<uint8_t> bytes;
    unsigned bitCount = 0;
    void Put(unsigned n, uint32_t value);
    void Align() {
        while (bitCount % 8)
            Put(1, 0);
    }
};

// Canonical codes for code lengths given per symbol position (1 to 18):
// codes of one length in list order, the code doubled after every length.
std::vector<uint32_t> TestTerrainCanonicalCodes(const std::vector<unsigned>& lengths);

// A Huffman table as the height stream carries it: c, the counts per length
// in c + 1 bits, the symbols (listed by increasing length) in 10 bits.
void TestTerrainPutTable(TestTerrainBits* bits, const std::vector<uint16_t>& symbols,
                         const std::vector<unsigned>& lengths);

// The height stream of integer altitudes given row-major (dims.x x dims.y).
// Each 4 x 4 group is transformed exactly, so altitudes should differ from
// a group's common offset by multiples of 16.  Coefficients outside
// -512..510 are escaped.  maxFlatLength above 0 codes every chunk with
// equal lengths of at least that many bits (long codes); otherwise lengths
// come from symbol frequencies.  Empty when a group does not transform
// exactly.
std::vector<uint8_t> TestTerrainHeightStream(const uint32_t dims[2], const std::vector<int32_t>& heights,
                                             unsigned minFlatLength = 0);

// A packed list: count, then (when not empty) the narrowest width and the
// values.
std::vector<uint8_t> TestTerrainPackedList(const std::vector<uint8_t>& values);

// Shadow runs of one row of widthBits bits (bit i set when ones has it).
std::vector<uint8_t> TestTerrainShadowRow(unsigned widthBits, const std::vector<unsigned>& ones);

// The Stripped layer: header, the packed parameters, the heights and lists
// as given, tiles and variations, shadows (chunk records or nothing) and
// the optional shiny surface.
struct TestTerrainStripped {
    uint32_t dims[2] = {32, 32};
    unsigned viewCode = 10;             // view distance / 3072
    uint8_t angleCode = 127;
    uint16_t shadowColor = 0x1234;
    uint8_t ambientCode = 128, diffuseCode = 200;
    std::vector<int32_t> heights;       // row-major; empty: all 0
    std::vector<uint8_t> tiles;         // chunk order; empty: all 0
    std::vector<uint8_t> tileTypes = {0};
    std::vector<uint8_t> tileAttributes = {0};
    std::vector<uint8_t> variations;    // chunk order; empty: all 0
    std::vector<std::vector<uint8_t>> shadowData;   // per chunk; missing: empty
    // The dark-tile bits (128 bytes a chunk, a bit per tile) are every byte
    // the chunk's index, a pattern the decoders' tests look for; a terrain
    // to be seen clears them.
    bool clearDarkTiles = false;
    bool shiny = false;
    std::vector<uint8_t> Bytes() const;
};

// The Bloated layer written field by field.
struct TestTerrainBloated {
    uint32_t dims[2] = {32, 32};
    float viewDistance = 30720, angle = 0.5f;
    uint16_t shadowColor = 0;
    float ambient = 1, diffuse = 1;
    std::vector<float> heights;         // chunk order; empty: all -100
    std::vector<uint8_t> tiles;         // chunk order
    std::vector<uint8_t> tileTypes = {0};
    std::vector<uint8_t> tileAttributes = {0};
    std::vector<uint8_t> variations;    // chunk order
    std::vector<uint8_t> intensity;     // chunk order
    std::vector<std::vector<uint8_t>> shadowData;   // per chunk; missing: empty
    bool shiny = false;
    bool end = true;
    std::vector<uint8_t> Bytes() const;
};

// Row-major values re-laid chunk by chunk (32 x 32 blocks).
template <typename T>
std::vector<T> TestTerrainChunkOrder(const uint32_t dims[2], const std::vector<T>& rowMajor) {
    std::vector<T> out;
    out.reserve(rowMajor.size());
    for (uint32_t cy = 0; cy < dims[1] / 32; ++cy)
        for (uint32_t cx = 0; cx < dims[0] / 32; ++cx)
            for (uint32_t y = 0; y < 32; ++y)
                for (uint32_t x = 0; x < 32; ++x)
                    out.push_back(rowMajor[(size_t)(cy * 32 + y) * dims[0] + cx * 32 + x]);
    return out;
}

// A plain DDS file of a DXT3 (or, dxt1 set, DXT1) texture of one level,
// block (bx, by) from the function (16 or 8 bytes).
std::vector<uint8_t> TestTerrainTileDds(unsigned width, unsigned height,
                                        const std::function<void(unsigned bx, unsigned by, uint8_t* block)>& fill,
                                        bool dxt1 = false);
