// Flips: plain rows and columns, whole blocks with their index fields
// mirrored, levels inside one block, and the path through ARGB 8888.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgflip.h"
#include "support/testsupport.h"

TEST(GrImgFlip, PlainRowsAndColumns) {
    uint8_t row[5] = {1, 2, 3, 4, 5};
    void* one[1] = {row};
    ImgFlip(one, GR_FORMAT_L_8, 5, 1, 1, 1, 1);
    EXPECT_EQ(memcmp(row, "\x05\x04\x03\x02\x01", 5), 0);
    uint8_t square[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    one[0] = square;
    ImgFlip(one, GR_FORMAT_L_8, 3, 3, 1, 1, 1);
    EXPECT_EQ(memcmp(square, "\x09\x08\x07\x06\x05\x04\x03\x02\x01", 9), 0);
    uint16_t wide[4] = {1, 2, 3, 4};  // 2 x 2 of 16 bits, flipped vertically
    one[0] = wide;
    ImgFlip(one, GR_FORMAT_RGB_565, 2, 2, 1, 0, 1);
    EXPECT_EQ(wide[0], 3);
    EXPECT_EQ(wide[1], 4);
    EXPECT_EQ(wide[2], 1);
    // Both flags 0: untouched.
    ImgFlip(one, GR_FORMAT_RGB_565, 2, 2, 1, 0, 0);
    EXPECT_EQ(wide[0], 3);
}

TEST(GrImgFlip, BlocksMirrorTheirIndexFields) {
    // DXT1 4 x 4 horizontally: endpoints kept, each index row reversed.
    uint8_t dxt1[8] = {0x11, 0x22, 0x33, 0x44, 0xE4, 0xE4, 0xE4, 0x1B};
    void* one[1] = {dxt1};
    ImgFlip(one, GR_FORMAT_DXT1, 4, 4, 1, 1, 0);
    EXPECT_EQ(memcmp(dxt1, "\x11\x22\x33\x44\x1B\x1B\x1B\xE4", 8), 0);

    // DXT3 8 x 8 vertically: block rows exchange, alpha rows and index bytes
    // reversed inside each block.
    uint8_t dxt3[64];
    for (unsigned i = 0; i < 64; ++i)
        dxt3[i] = (uint8_t)i;
    std::vector<uint8_t> before(dxt3, dxt3 + 64);
    one[0] = dxt3;
    ImgFlip(one, GR_FORMAT_DXT3, 8, 8, 1, 0, 1);
    for (unsigned b = 0; b < 4; ++b) {
        const uint8_t* out = dxt3 + 16 * b;
        const uint8_t* in = before.data() + 16 * (b ^ 2);
        for (unsigned r = 0; r < 4; ++r) {
            EXPECT_EQ(out[2 * r], in[2 * (3 - r)]);
            EXPECT_EQ(out[2 * r + 1], in[2 * (3 - r) + 1]);
            EXPECT_EQ(out[12 + r], in[12 + 3 - r]);
        }
        EXPECT_EQ(memcmp(out + 8, in + 8, 4), 0);
    }

    // DXT5 2 x 2 horizontally: texels (0, r) and (1, r) exchange both indices.
    uint8_t dxt5[16] = {200, 100};
    // Alpha codes: texel 0 = 1, texel 4 = 2; colour: texel 1 = 3, texel 5 = 2.
    const uint64_t codes = 1ull | 2ull << 12;
    for (unsigned i = 0; i < 6; ++i)
        dxt5[2 + i] = (uint8_t)(codes >> (8 * i));
    const uint32_t colour = 3u << 2 | 2u << 10;
    memcpy(dxt5 + 12, &colour, 4);
    one[0] = dxt5;
    ImgFlip(one, GR_FORMAT_DXT5, 2, 2, 1, 1, 0);
    uint64_t outCodes = 0;
    for (unsigned i = 0; i < 6; ++i)
        outCodes |= (uint64_t)dxt5[2 + i] << (8 * i);
    EXPECT_EQ(outCodes, 1ull << 3 | 2ull << 15);
    uint32_t outColour;
    memcpy(&outColour, dxt5 + 12, 4);
    EXPECT_EQ(outColour, 3u | 2u << 8);
    EXPECT_EQ(dxt5[0], 200);
    EXPECT_EQ(dxt5[1], 100);
}

TEST(GrImgFlip, LevelPhasesAndDxtn) {
    // DXT1 16 x 8 vertically: two whole levels, then 4 x 2 inside its block.
    std::vector<uint8_t> l0(8 * 8, 0), l1(2 * 8, 0), l2(8, 0), l3(8, 0), l4(8, 0);
    l2[4] = 0x01;  // texel (0, 0) index 1
    l2[5] = 0x02;  // texel (4, 1)... row 1 column 0 index 2
    void* levels[5] = {l0.data(), l1.data(), l2.data(), l3.data(), l4.data()};
    ImgFlip(levels, GR_FORMAT_DXT1, 16, 8, 5, 0, 1);
    EXPECT_EQ(l2[4], 0x02);
    EXPECT_EQ(l2[5], 0x01);

    // DXT1 8 x 2 vertically goes through ARGB 8888: colours survive.
    uint32_t px[16];
    for (unsigned i = 0; i < 16; ++i)
        px[i] = i / 4 == 0 ? 0xFFFF0000u : 0xFF0000FFu;  // red top row, blue below
    uint32_t blocks[4];
    unsigned count = 0;
    ImgDxtEncodeBlock(blocks, &count, px, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE);
    memcpy(blocks + 2, blocks, 8);
    void* thin[1] = {blocks};
    ImgFlip(thin, GR_FORMAT_DXT1, 8, 2, 1, 0, 1);
    uint32_t out[16];
    ImgDxtDecodeBlock(out, blocks, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE);
    EXPECT_EQ(out[0], 0xFF0000FFu);
    EXPECT_EQ(out[4], 0xFFFF0000u);

    AssertCapture capture;
    uint8_t dxtn[16] = {1, 2, 3};
    void* n[1] = {dxtn};
    ImgFlip(n, GR_FORMAT_DXTN, 4, 4, 1, 1, 0);
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'format'"));
    EXPECT_EQ(dxtn[0], 1);
}

TEST(GrImgFlip, RegistryHoldsEightKindsThreeWays) {
    for (unsigned kind : {0u, 1u, 2u, 3u, 8u, 16u, 24u, 32u}) {
        EXPECT_NE(ImgFlipFindEntry(kind, 1, 0), nullptr) << kind;
        EXPECT_NE(ImgFlipFindEntry(kind, 0, 1), nullptr) << kind;
        EXPECT_NE(ImgFlipFindEntry(kind, 1, 1), nullptr) << kind;
        EXPECT_EQ(ImgFlipFindEntry(kind, 0, 0), nullptr) << kind;
    }
    EXPECT_EQ(ImgFlipFindEntry(4, 1, 1), nullptr);
}
