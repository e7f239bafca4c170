// Texel sampling of DXT5 alpha and the unpacking of two 7-bit alphas.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgsample.h"
#include "engine/gr/img/imgunpack.h"
#include "support/testsupport.h"

namespace {

// A DXT5 alpha half of a0, a1 and one code for texel t, 0 elsewhere.
void AlphaHalf(uint8_t* block, unsigned a0, unsigned a1, unsigned t, unsigned code) {
    memset(block, 0, 16);
    block[0] = (uint8_t)a0;
    block[1] = (uint8_t)a1;
    const uint64_t codes = (uint64_t)code << (3 * t);
    for (unsigned i = 0; i < 6; ++i)
        block[2 + i] = (uint8_t)(codes >> (8 * i));
}

} // namespace

TEST(GrImgSample, Dxt5AlphaCodesAndBlockAddressing) {
    uint8_t block[16];
    struct Case {
        unsigned a0, a1, code, expected;
    } cases[] = {
        {200, 100, 0, 200}, {200, 100, 1, 100}, {200, 100, 2, 186}, {100, 200, 2, 120},
        {100, 200, 6, 0},   {100, 200, 7, 255}, {200, 100, 7, 114},
    };
    for (const Case& c : cases) {
        AlphaHalf(block, c.a0, c.a1, 0, c.code);
        EXPECT_EQ(ImgSampleDxt5Alpha(block, GR_FORMAT_DXT5, Coord2u{4, 4}, Coord2f{0, 0}), c.expected) << c.code;
    }
    // Texel 15 takes its code from bytes 5-7.
    AlphaHalf(block, 10, 20, 15, 1);
    EXPECT_EQ(ImgSampleDxt5Alpha(block, GR_FORMAT_DXT5, Coord2u{4, 4}, Coord2f{1, 1}), 20u);
    // uv (1, 1) of 64 x 64 is texel (63, 63) of the last block.
    std::vector<uint8_t> image(16 * 16 * 16, 0);
    AlphaHalf(&image[255 * 16], 77, 0, 15, 0);
    EXPECT_EQ(ImgSampleDxt5Alpha(image.data(), GR_FORMAT_DXT5, Coord2u{64, 64}, Coord2f{1, 1}), 77u);
    EXPECT_EQ(ImgSampleDxt5Alpha(image.data(), GR_FORMAT_DXT5, Coord2u{64, 64}, Coord2f{0, 0}), 0u);

    // A width that is not a multiple of 4 still ends each block row in a
    // whole block: 6 x 8 has rows of 2 blocks, so texel (0, 7) lies in
    // block 2, and (5, 7) in block 3.
    std::vector<uint8_t> narrow(4 * 16, 0);
    for (unsigned b = 0; b < 4; ++b)
        AlphaHalf(&narrow[b * 16], 10 + b, 0, 0, 0);
    EXPECT_EQ(ImgSampleDxt5Alpha(narrow.data(), GR_FORMAT_DXT5, Coord2u{6, 8}, Coord2f{0, 1}), 12u);
    EXPECT_EQ(ImgSampleDxt5Alpha(narrow.data(), GR_FORMAT_DXT5, Coord2u{6, 8}, Coord2f{1, 1}), 13u);
    EXPECT_EQ(ImgSampleDxt5Alpha(narrow.data(), GR_FORMAT_DXT5, Coord2u{6, 8}, Coord2f{1, 0}), 11u);
    // 5 x 1: one row of 2 blocks.
    EXPECT_EQ(ImgSampleDxt5Alpha(narrow.data(), GR_FORMAT_DXT5, Coord2u{5, 1}, Coord2f{1, 0}), 11u);

    AssertCapture capture;
    EXPECT_EQ(ImgSampleDxt5Alpha(block, GR_FORMAT_DXT3, Coord2u{4, 4}, Coord2f{0, 0}), 255u);
    EXPECT_TRUE(capture.saw("format == GR_FORMAT_DXT5"));
    EXPECT_EQ(ImgSampleDxt5Alpha(block, GR_FORMAT_DXT5, Coord2u{4, 4}, Coord2f{1.5f, 0}), 255u);
    EXPECT_TRUE(capture.saw("uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1"));
}

TEST(GrImgSample, UnpackSplitsTheTwoHalvesOfAnAlpha) {
    const uint8_t in[] = {0x40, 0x7F, 0x80, 0xC0, 0xFF};
    const uint8_t low[] = {0x80, 0xFE, 0xFF, 0xFF, 0xFF};
    const uint8_t high[] = {0, 0, 0, 0x80, 0xFE};
    for (unsigned key : {1u, 0u}) {
        uint8_t pixels[5 * 4];
        for (unsigned i = 0; i < 5; ++i) {
            pixels[4 * i] = 0x11;
            pixels[4 * i + 1] = 0x22;
            pixels[4 * i + 2] = 0x33;
            pixels[4 * i + 3] = in[i];
        }
        void* levels[1] = {pixels};
        ImgUnpack(levels, GR_FORMAT_ARGB_8888, Coord2u{5, 1}, 1, key);
        for (unsigned i = 0; i < 5; ++i) {
            EXPECT_EQ(pixels[4 * i + 3], key ? low[i] : high[i]) << key << " " << i;
            EXPECT_EQ(pixels[4 * i], 0x11);
        }
    }
    // DXT5: a block of one alpha is re-encoded; one with a0 = 0 stays; the
    // colour half is untouched.
    uint8_t blocks[32];
    uint32_t half[2];
    ImgDxtEncodeAlphaSolid(half, 0xC0);
    memcpy(blocks, half, 8);
    memset(blocks + 8, 0xAB, 8);
    AlphaHalf(blocks + 16, 0, 0xFF, 0, 1);
    const std::vector<uint8_t> before(blocks, blocks + 32);
    void* levels[1] = {blocks};
    ImgUnpack(levels, GR_FORMAT_DXT5, Coord2u{8, 4}, 1, 0);
    uint32_t pixels[16];
    uint32_t decoded[2];
    memcpy(decoded, blocks, 8);
    ImgDxtDecodeAlphaBlock(pixels, decoded);
    EXPECT_EQ(pixels[0] >> 24, 0x80u);
    EXPECT_EQ(memcmp(blocks + 8, before.data() + 8, 24), 0);

    AssertCapture capture;
    ImgUnpack(levels, GR_FORMAT_L_8, Coord2u{4, 4}, 1, 1);
    EXPECT_TRUE(capture.saw("unpack"));
}

TEST(GrImgSample, UnpackRegistryHoldsFourKeys) {
    for (unsigned f = 0; f < GR_FORMATS; ++f)
        for (unsigned key = 0; key < 2; ++key)
            EXPECT_EQ(ImgUnpackFindEntry(f, key) != nullptr, f == GR_FORMAT_ARGB_8888 || f == GR_FORMAT_DXT5)
                << f << " " << key;
}
