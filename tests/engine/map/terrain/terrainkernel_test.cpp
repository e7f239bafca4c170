// Compressed-block kernels: layers laid by their 4-bit alpha (opaque and
// clear layers exact, a half layer by the 258/65536 rounding), the
// encoder's endpoints by the key b + 5 g + 3 r with column-major ties and
// its narrow-range rule, the 2 x 2 reduction's quadrants, the three-layer
// choice, and intensity blocks with their 2 x 2 averages.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "engine/map/terrain/terrainint.h"

namespace {

// A DXT3 block of one alpha nibble everywhere and one colour (index 0).
std::vector<uint8_t> KernelDxt3(unsigned alpha, uint16_t colour) {
    std::vector<uint8_t> b(16, 0);
    memset(b.data(), (int)(alpha | alpha << 4), 8);
    b[8] = (uint8_t)colour;
    b[9] = (uint8_t)(colour >> 8);
    b[10] = (uint8_t)colour;
    b[11] = (uint8_t)(colour >> 8);
    return b;
}

// A DXT1 block of one colour.
std::vector<uint8_t> KernelDxt1(uint16_t colour) {
    return {(uint8_t)colour, (uint8_t)(colour >> 8), (uint8_t)colour, (uint8_t)(colour >> 8), 0, 0, 0, 0};
}

uint16_t KernelC0(const uint8_t* b) {
    return (uint16_t)(b[0] | b[1] << 8);
}
uint16_t KernelC1(const uint8_t* b) {
    return (uint16_t)(b[2] | b[3] << 8);
}
uint32_t KernelIndices(const uint8_t* b) {
    return (uint32_t)b[4] | (uint32_t)b[5] << 8 | (uint32_t)b[6] << 16 | (uint32_t)b[7] << 24;
}

}  // namespace

TEST(MapTerrainKernel, LayersByTheirAlpha) {
    const std::vector<uint8_t> black = KernelDxt3(15, 0x0000);
    const struct {
        unsigned alpha;
        uint16_t want;      // the one colour of the result
    } cases[] = {
        {15, 0xFFFF},       // 17 x 15 = 255: exactly the layer
        {0, 0x0000},        // skipped: the base unchanged
        {8, 0x8430},        // 136: r = b = 16, g = 33
    };
    for (const auto& k : cases) {
        const std::vector<uint8_t> layer = KernelDxt3(k.alpha, 0xFFFF);
        const uint8_t* layers[2] = {black.data(), layer.data()};
        uint8_t out[8];
        TerrainBlendLayers(layers, 2, out);
        EXPECT_EQ(k.want, KernelC0(out)) << k.alpha;
        EXPECT_EQ(k.want, KernelC1(out)) << k.alpha;
        EXPECT_EQ(0u, KernelIndices(out)) << k.alpha;
    }
}

// Endpoints and indices of a two-colour block; keys within 6 take the
// minimum texel's colour everywhere.
TEST(MapTerrainKernel, EncoderEndpointsAndNarrowRanges) {
    // The 2 x 2 reduction of red, black, black, black: red in the top-left
    // quadrant.  Keys 93 and 0: J (black) < K (red), so colour0 = red with
    // the swapped index map (red 0, black 1).
    std::vector<uint8_t> group;
    for (uint16_t c : {0xF800, 0x0000, 0x0000, 0x0000})
        for (uint8_t byte : KernelDxt1(c))
            group.push_back(byte);
    // Pitch 2: blocks 0 1 / 2 3.
    uint8_t out[8];
    TerrainReduceBlocks(group.data(), 2, out);
    EXPECT_EQ(0xF800, KernelC0(out));
    EXPECT_EQ(0x0000, KernelC1(out));
    EXPECT_EQ(0x55555050u, KernelIndices(out));

    // Bottom-right red instead: the quadrant follows.
    std::vector<uint8_t> br;
    for (uint16_t c : {0x0000, 0x0000, 0x0000, 0xF800})
        for (uint8_t byte : KernelDxt1(c))
            br.push_back(byte);
    TerrainReduceBlocks(br.data(), 2, out);
    EXPECT_EQ(0xF800, KernelC0(out));
    EXPECT_EQ(0x05055555u, KernelIndices(out));

    // Keys 0 and 6 (blue 1 + green 1): every texel the minimum texel's
    // colour (black), index 0 or 1 by the endpoint order: J = black < K.
    std::vector<uint8_t> narrow;
    for (uint16_t c : {0x0021, 0x0000, 0x0000, 0x0000})
        for (uint8_t byte : KernelDxt1(c))
            narrow.push_back(byte);
    TerrainReduceBlocks(narrow.data(), 2, out);
    EXPECT_EQ(0x0021, KernelC0(out));
    EXPECT_EQ(0x0000, KernelC1(out));
    EXPECT_EQ(0x55555555u, KernelIndices(out));

    // Sixteen equal texels: both endpoints that colour, indices 0.
    const std::vector<uint8_t> same = KernelDxt1(0x1234);
    std::vector<uint8_t> four;
    for (int i = 0; i < 4; ++i)
        four.insert(four.end(), same.begin(), same.end());
    TerrainReduceBlocks(four.data(), 2, out);
    EXPECT_EQ(0x1234, KernelC0(out));
    EXPECT_EQ(0x1234, KernelC1(out));
    EXPECT_EQ(0u, KernelIndices(out));
}

// Which layers a blend reads: an opaque top hides the rest, clear layers
// drop out.
TEST(MapTerrainKernel, BlendBlockSkipsHiddenLayers) {
    const std::vector<uint8_t> a = KernelDxt3(15, 0x001F), opaqueB = KernelDxt3(15, 0x07E0),
                               clear = KernelDxt3(0, 0xF800), halfC = KernelDxt3(8, 0xFFFF),
                               opaqueC = KernelDxt3(15, 0xF800);
    const struct {
        const std::vector<uint8_t>* b;
        const std::vector<uint8_t>* c;
        uint16_t want;
    } cases[] = {
        {&opaqueB, &opaqueC, 0xF800},   // C opaque: its colour half
        {&opaqueB, &clear, 0x07E0},     // C clear, B opaque: B
        {&clear, &clear, 0x001F},       // both clear: A
        {&opaqueB, &halfC, 0x87F0},     // C half over B (A hidden): r = b = 16, g = 63
    };
    for (const auto& k : cases) {
        const uint8_t* layers[3] = {a.data(), k.b->data(), k.c->data()};
        uint8_t out[8];
        TerrainBlendBlock(layers, out);
        EXPECT_EQ(k.want, KernelC0(out));
        EXPECT_EQ(k.want, KernelC1(out));
    }
}

TEST(MapTerrainKernel, IntensityBlocks) {
    const struct {
        uint8_t values[16];
        uint8_t alpha0, alpha1;
        uint64_t indices;       // 48 bits, texel t at bit 3 t
        uint8_t half[4];
    } cases[] = {
        {{77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77}, 178, 178, 0, {77, 77, 77, 77}},
        // 0 and 255 only: index 0 for the 0 bytes, 1 for the 255 bytes.
        {{0, 255, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0},
         255,
         0,
         0x000000000000ULL | 1ULL << 3 | 1ULL << 9 | 1ULL << 24 | 1ULL << 27 | 1ULL << 30 | 1ULL << 33,
         {63, 63, 127, 127}},
    };
    for (const auto& k : cases) {
        uint8_t raster[64] = {};
        for (unsigned y = 0; y < 4; ++y)
            memcpy(raster + 16 * y, k.values + 4 * y, 4);
        uint8_t out[16];
        TerrainEncodeIntensityBlock(raster, 16, 0x29252925, out, raster);
        EXPECT_EQ(k.alpha0, out[0]);
        EXPECT_EQ(k.alpha1, out[1]);
        uint64_t bits = 0;
        for (unsigned i = 0; i < 6; ++i)
            bits |= (uint64_t)out[2 + i] << (8 * i);
        EXPECT_EQ(k.indices, bits);
        EXPECT_EQ(0x2925, KernelC0(out + 8));
        EXPECT_EQ(0x2925, KernelC1(out + 8));
        EXPECT_EQ(0u, KernelIndices(out + 8));
        EXPECT_EQ(k.half[0], raster[0]);
        EXPECT_EQ(k.half[1], raster[1]);
        EXPECT_EQ(k.half[2], raster[16]);
        EXPECT_EQ(k.half[3], raster[17]);
    }
    // A ramp: linear positions 0..7 map to indices 0, 2, 3, 4, 5, 6, 7, 1.
    uint8_t ramp[16];
    for (unsigned t = 0; t < 16; ++t)
        ramp[t] = (uint8_t)(t < 8 ? 10 * t : 70);
    uint8_t out[16], half[32];
    TerrainEncodeIntensityBlock(ramp, 4, 0, out, half);
    uint64_t bits = 0;
    for (unsigned i = 0; i < 6; ++i)
        bits |= (uint64_t)out[2 + i] << (8 * i);
    const unsigned want[8] = {0, 2, 3, 4, 5, 6, 7, 1};
    for (unsigned t = 0; t < 8; ++t)
        EXPECT_EQ(want[t], (unsigned)(bits >> (3 * t) & 7)) << t;
}
