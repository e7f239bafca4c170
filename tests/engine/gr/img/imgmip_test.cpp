// Mip filters: the rounded average, the alpha-weighted and one-bit rules on
// the plain formats, the reduce-width and reduce-height paths, and the block
// filters decoding, combining and re-encoding whole blocks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgmip.h"
#include "support/testsupport.h"

namespace {

// Reduces a 2 x 2 level of 32-bit pixels to 1 x 1.
uint32_t Reduce4(unsigned format, const uint32_t (&pixels)[4]) {
    uint32_t one = 0;
    void* levels[2] = {const_cast<uint32_t*>(pixels), &one};
    ImgMipGenerate(levels, format, Coord2u{2, 2}, nullptr, 1, 2);
    return one;
}

uint16_t Reduce4x16(unsigned format, const uint16_t (&pixels)[4]) {
    uint16_t one = 0;
    void* levels[2] = {const_cast<uint16_t*>(pixels), &one};
    ImgMipGenerate(levels, format, Coord2u{2, 2}, nullptr, 1, 2);
    return one;
}

} // namespace

TEST(GrImgMip, EveryFilterableFormatHasAnEntry) {
    for (unsigned format = 0; format < GR_FORMATS; ++format) {
        const bool none = format == GR_FORMAT_R_32F || format == GR_FORMAT_P_8 || format == GR_FORMAT_VU_88 ||
                          format == GR_FORMAT_DXTN;
        EXPECT_EQ(ImgMipFindEntry(format) == nullptr, none) << format;
    }
}

TEST(GrImgMip, AlphaWeightedRule) {
    // One opaque white pixel among clear black ones: white at alpha 255 / 4.
    EXPECT_EQ(Reduce4(GR_FORMAT_ARGB_8888, {0xFFFFFFFFu, 0, 0, 0}), 0x3FFFFFFFu);
    // Equal alphas: the rounded average, (43 + 2) / 4 = 11.
    EXPECT_EQ(Reduce4(GR_FORMAT_ARGB_8888, {0x8000000Au, 0x8000000Bu, 0x8000000Bu, 0x8000000Bu}), 0x8000000Bu);
    // Unequal alphas: sums weighted and truncated; (200 * 100 + 0 * 50) / 150.
    EXPECT_EQ(Reduce4(GR_FORMAT_ARGB_8888, {0x640000C8u, 0x32000000u, 0, 0}) & 0xFF, 133u);
    EXPECT_EQ(Reduce4(GR_FORMAT_ARGB_8888, {0x640000C8u, 0x32000000u, 0, 0}) >> 24, 150u / 4);
    // XRGB 8888 weights by its fourth byte too.
    EXPECT_EQ(Reduce4(GR_FORMAT_XRGB_8888, {0xFFFFFFFFu, 0, 0, 0}), 0x3FFFFFFFu);
    // ARGB 4444: the nibbles.
    EXPECT_EQ(Reduce4x16(GR_FORMAT_ARGB_4444, {0xF0F0, 0x0000, 0x0000, 0x0000}), 0x30F0);
    // AL 88: the luminance byte weighted by the alpha byte.
    EXPECT_EQ(Reduce4x16(GR_FORMAT_AL_88, {0xFF40, 0x0000, 0x0000, 0x0000}), 0x3F40);
}

TEST(GrImgMip, OneBitRule) {
    const uint16_t red = 0x7C00, blue = 0x001F;
    // Two opaque: the truncated average of their colours, opaque.
    EXPECT_EQ(Reduce4x16(GR_FORMAT_ARGB_1555, {uint16_t(0x8000 | 0x1F << 10), uint16_t(0x8000 | 0x10 << 10), blue,
                                               blue}),
              0x8000 | (0x2F / 2) << 10);
    // One opaque: its colour, transparent.
    EXPECT_EQ(Reduce4x16(GR_FORMAT_ARGB_1555, {uint16_t(0x8000 | red), blue, blue, blue}), red);
    // Three opaque of one colour: that colour, opaque.
    EXPECT_EQ(Reduce4x16(GR_FORMAT_ARGB_1555, {uint16_t(0x8000 | red), uint16_t(0x8000 | red),
                                               uint16_t(0x8000 | red), blue}),
              0x8000 | red);
    // All transparent: the rounded average, transparent.
    EXPECT_EQ(Reduce4x16(GR_FORMAT_ARGB_1555, {1, 2, 2, 2}), 2);
    // Reduce-width (n = 2) takes the opaque pixel whole.
    uint16_t pair[2] = {blue, uint16_t(0x8000 | red)}, one = 0;
    void* levels[2] = {pair, &one};
    ImgMipGenerate(levels, GR_FORMAT_ARGB_1555, Coord2u{2, 1}, nullptr, 1, 2);
    EXPECT_EQ(one, 0x8000 | red);
}

TEST(GrImgMip, RoundedAverageAndLevelChains) {
    // RGB 565 fields apart; RGB 555 loses bit 15.
    EXPECT_EQ(Reduce4x16(GR_FORMAT_RGB_565, {0xF800, 0x0000, 0x0000, 0xF800}), 0x8000);
    EXPECT_EQ(Reduce4x16(GR_FORMAT_RGB_555, {0x8001, 0x8001, 0x8001, 0x8000}), 0x0001);
    // RGB 888 4 x 2 -> 2 x 1 -> 1 x 1 (reduce-both, then reduce-width).
    uint8_t level0[24], level1[6] = {0}, level2[3] = {0};
    for (unsigned i = 0; i < 24; ++i)
        level0[i] = (uint8_t)(i * 10);
    void* levels[3] = {level0, level1, level2};
    ImgMipGenerate(levels, GR_FORMAT_RGB_888, Coord2u{4, 2}, nullptr, 1, 3);
    // Pixel 0 of level 1 from bytes 0, 3, 12, 15 (blue): (0 + 30 + 120 + 150 + 2) / 4 = 75.
    EXPECT_EQ(level1[0], 75);
    EXPECT_EQ(level1[3], 135);  // (60 + 90 + 180 + 210 + 2) / 4
    EXPECT_EQ(level2[0], 105);  // (75 + 135 + 1) / 2
    // L 8 1 x 8 -> 1 x 4 by reduce-height; the pitch table is honoured.
    uint8_t column[16] = {0, 99, 10, 99, 20, 99, 30, 99, 40, 99, 50, 99, 60, 99, 70, 99};
    uint8_t half[4] = {0};
    void* chain[2] = {column, half};
    const unsigned pitches[2] = {2, 1};
    ImgMipGenerate(chain, GR_FORMAT_L_8, Coord2u{1, 8}, pitches, 1, 2);
    EXPECT_EQ(half[0], 5);
    EXPECT_EQ(half[3], 65);
}

namespace {

std::vector<uint32_t> Decode(const void* block, unsigned format) {
    unsigned enc = 0, transform = 0;
    ImgDxtGetSettings(format, &enc, &transform);
    std::vector<uint32_t> pixels(16);
    ImgDxtDecodeBlock(pixels.data(), block, enc, transform == DXT_TRANSFORM_LUMINANCE ? 0 : transform);
    return pixels;
}

void Solid(uint32_t* out, unsigned format, uint32_t color) {
    unsigned enc = 0, transform = 0, count = 0;
    ImgDxtGetSettings(format, &enc, &transform);
    uint32_t pixels[16];
    for (auto& p : pixels)
        p = color;
    ImgDxtEncodeBlock(out, &count, pixels, enc, transform);
}

} // namespace

TEST(GrImgMip, BlockFiltersReencodeWholeBlocks) {
    // A 4 x 4 DXT5 level reduces to a 2 x 2 level held in one block.
    uint32_t source[4], dest[4] = {0};
    Solid(source, GR_FORMAT_DXT5, 0x80FF0000u);
    void* levels[2] = {source, dest};
    ImgMipGenerate(levels, GR_FORMAT_DXT5, Coord2u{4, 4}, nullptr, 1, 2);
    const std::vector<uint32_t> out = Decode(dest, GR_FORMAT_DXT5);
    for (unsigned p : {0u, 1u, 4u, 5u})
        EXPECT_EQ(out[p], 0x80FF0000u) << p;

    // Packed levels narrower than a block still hold a row of blocks: 4 x 16
    // DXT1 (black above, white below) -> 2 x 8 -> 1 x 4.
    uint32_t level0[8], level1[4] = {0}, level2[2] = {0};
    Solid(level0, GR_FORMAT_DXT1, 0xFF000000u);
    Solid(level0 + 2, GR_FORMAT_DXT1, 0xFF000000u);
    Solid(level0 + 4, GR_FORMAT_DXT1, 0xFFFFFFFFu);
    Solid(level0 + 6, GR_FORMAT_DXT1, 0xFFFFFFFFu);
    void* chain[3] = {level0, level1, level2};
    ImgMipGenerate(chain, GR_FORMAT_DXT1, Coord2u{4, 16}, nullptr, 1, 3);
    EXPECT_EQ(Decode(level1, GR_FORMAT_DXT1)[0], 0xFF000000u);
    EXPECT_EQ(Decode(level1 + 2, GR_FORMAT_DXT1)[0], 0xFFFFFFFFu);
    const std::vector<uint32_t> bottom = Decode(level2, GR_FORMAT_DXT1);
    EXPECT_EQ(bottom[0], 0xFF000000u);
    EXPECT_EQ(bottom[4], 0xFF000000u);
    EXPECT_EQ(bottom[8], 0xFFFFFFFFu);
    EXPECT_EQ(bottom[12], 0xFFFFFFFFu);
}

TEST(GrImgMip, PremultipliedBlocksAreUndoneBeforeCombining) {
    // DXT2 of straight colour 0x80 at alpha 0x88: the filter divides the
    // stored colour back out, so an equal-alpha reduction keeps it.
    uint32_t source[4], dest[4] = {0};
    Solid(source, GR_FORMAT_DXT2, 0x88808080u);
    const std::vector<uint32_t> before = Decode(source, GR_FORMAT_DXT2);
    void* levels[2] = {source, dest};
    ImgMipGenerate(levels, GR_FORMAT_DXT2, Coord2u{4, 4}, nullptr, 1, 2);
    const std::vector<uint32_t> after = Decode(dest, GR_FORMAT_DXT2);
    EXPECT_EQ(after[0] >> 24, 0x88u);
    for (unsigned shift : {0u, 8u, 16u}) {
        const int b = (before[0] >> shift) & 0xFF, a = (after[0] >> shift) & 0xFF;
        EXPECT_LE(abs(a - b), 8) << shift;
    }
}

TEST(GrImgMip, BlitRebuildsTheLevelsBelowTheCopy) {
    // A 4 x 4 three-level L 8 source of 255 into (4, 4) of a 16 x 16
    // five-level image of 0: levels 0-2 copy, 3 and 4 are rebuilt.
    std::vector<std::vector<uint8_t>> source, dest;
    std::vector<const void*> sourceBits;
    std::vector<void*> destBits;
    for (unsigned l = 0; l < 3; ++l)
        source.emplace_back((4u >> l) * (4u >> l), 255);
    for (unsigned l = 0; l < 5; ++l)
        dest.emplace_back((16u >> l) * (16u >> l), 0);
    for (auto& s : source)
        sourceBits.push_back(s.data());
    for (auto& d : dest)
        destBits.push_back(d.data());
    unsigned passes = 0;
    ImgBlt(destBits.data(), nullptr, GR_FORMAT_L_8, Coord2u{4, 4}, Coord2u{16, 16}, nullptr, sourceBits.data(),
           nullptr, GR_FORMAT_L_8, Rect2u{0, 0, 4, 4}, Coord2u{4, 4}, nullptr, 5, 0, &passes);
    EXPECT_EQ(dest[0][4 * 16 + 4], 255);
    EXPECT_EQ(dest[1][2 * 8 + 2], 255);
    EXPECT_EQ(dest[2][1 * 4 + 1], 255);
    EXPECT_EQ(dest[3][0], 64);  // (255 + 2) / 4 from level 2's (1, 1)
    EXPECT_EQ(dest[3][3], 0);
    EXPECT_EQ(dest[4][0], 16);  // (64 + 2) / 4
}
