// Blending blits of plain pixels: the 16-step level of the source alpha,
// the blend table mix, the larger alpha, and the per-format rules.
#include <gtest/gtest.h>
#include <string.h>

#include <iterator>
#include <set>
#include <tuple>

#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgdxt.h"
#include "support/testsupport.h"

namespace {

// Blends one source pixel over one destination pixel (little-endian bytes).
uint32_t BlendOne(unsigned destFormat, uint32_t dest, unsigned sourceFormat, uint32_t source) {
    uint8_t in[4], out[4];
    memcpy(in, &source, 4);
    memcpy(out, &dest, 4);
    void* destLevels[1] = {out};
    const void* sourceLevels[1] = {in};
    unsigned passes = 0;
    ImgBltLevels(destLevels, nullptr, destFormat, nullptr, sourceLevels, nullptr, sourceFormat, nullptr,
                 Coord2u{1, 1}, 1, GR_BLT_BLEND, &passes);
    EXPECT_EQ(passes, 1u) << destFormat << " " << sourceFormat;
    uint32_t result = 0;
    memcpy(&result, out, ImgFmtGetBitsPerPixel(destFormat) / 8);
    return result;
}

} // namespace

TEST(GrImgBlend, LevelsAndTheLargerAlpha) {
    const unsigned A = GR_FORMAT_ARGB_8888;
    struct Case {
        uint32_t dest, source, expected;
    } cases[] = {
        {0xFF0000FFu, 0x80FF0000u, 0xFF880077u},  // level 8: red 136, blue 119
        {0x40123456u, 0x00FFFFFFu, 0x40123456u},  // level 0 keeps the destination
        {0x40123456u, 0xFFABCDEFu, 0xFFABCDEFu},  // level 15 gives the source
        {0x02123456u, 0x08FFFFFFu, 0x08123456u},  // alpha 8 is level 0 yet the larger alpha
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendOne(A, c.dest, A, c.source), c.expected) << std::hex << c.source;
    // Alpha 9 is level 1: one sixteenth of the way.
    const uint32_t one = BlendOne(A, 0xFF000000u, A, 0x09FFFFFFu);
    EXPECT_GT(one & 0xFF, 0u);
    EXPECT_LT(one & 0xFF, 32u);
    // XRGB 8888 blends by its fourth byte.
    EXPECT_EQ(BlendOne(GR_FORMAT_XRGB_8888, 0xFF0000FFu, GR_FORMAT_XRGB_8888, 0x80FF0000u), 0xFF880077u);
}

TEST(GrImgBlend, PerFormatRules) {
    // A 8 keeps the larger byte.
    EXPECT_EQ(BlendOne(GR_FORMAT_A_8, 0x40, GR_FORMAT_A_8, 0x20), 0x40u);
    EXPECT_EQ(BlendOne(GR_FORMAT_A_8, 0x20, GR_FORMAT_ARGB_8888, 0x40000000u), 0x40u);
    // AL 8: the source byte is its own alpha.
    EXPECT_EQ(BlendOne(GR_FORMAT_AL_8, 0x37, GR_FORMAT_AL_8, 0xFF), 0xFFu);
    EXPECT_EQ(BlendOne(GR_FORMAT_AL_8, 0x37, GR_FORMAT_AL_8, 0x00), 0x37u);
    // ARGB 1555: only pixels with the alpha bit are drawn.
    EXPECT_EQ(BlendOne(GR_FORMAT_ARGB_1555, 0x001F, GR_FORMAT_ARGB_1555, 0x7C00), 0x001Fu);
    EXPECT_EQ(BlendOne(GR_FORMAT_ARGB_1555, 0x001F, GR_FORMAT_ARGB_1555, 0xFC00), 0xFC00u);
    // ARGB 1555 from ARGB 8888: bit 15 from the larger alpha.
    EXPECT_EQ(BlendOne(GR_FORMAT_ARGB_1555, 0x0000, GR_FORMAT_ARGB_8888, 0x80FFFFFFu) >> 15, 1u);
    // RGB 565 under half-transparent white: every channel half-way.
    EXPECT_EQ(BlendOne(GR_FORMAT_RGB_565, 0x0000, GR_FORMAT_ARGB_8888, 0x80FFFFFFu), 0x8C51u);
    // AL 88 over itself: luminance mixed, alpha max.
    EXPECT_EQ(BlendOne(GR_FORMAT_AL_88, 0x4000, GR_FORMAT_AL_88, 0xFF80), 0xFF80u);
    EXPECT_EQ(BlendOne(GR_FORMAT_AL_88, 0x4020, GR_FORMAT_AL_88, 0x0080), 0x4020u);
    // ARGB 4444 over itself: level of the nibble.
    EXPECT_EQ(BlendOne(GR_FORMAT_ARGB_4444, 0xF00F, GR_FORMAT_ARGB_4444, 0xFF00), 0xFF00u);
    EXPECT_EQ(BlendOne(GR_FORMAT_ARGB_4444, 0xF00F, GR_FORMAT_ARGB_4444, 0x0F00), 0xF00Fu);
}

TEST(GrImgBlend, PalettedBlendsMapEveryPixelThroughTheInversePalette) {
    // Entries 1 and 2 hold one colour; entry 3 is clear.
    uint32_t palette[256] = {0xFF000000u, 0xFFFF0000u, 0xFFFF0000u, 0x00FFFFFFu, 0xFF0000FFu};
    uint8_t source[4] = {1, 2, 3, 3}, dest[4] = {2, 1, 4, 0};
    void* destLevels[1] = {dest};
    const void* sourceLevels[1] = {source};
    ImgBltLevels(destLevels, palette, GR_FORMAT_P_8, nullptr, sourceLevels, palette, GR_FORMAT_P_8, nullptr,
                 Coord2u{4, 1}, 1, GR_BLT_BLEND, nullptr);
    EXPECT_EQ(dest[0], dest[1]);      // both red pixels share the inverse palette's index
    EXPECT_TRUE(dest[0] == 1 || dest[0] == 2);
    EXPECT_EQ(dest[2], 4);            // clear source: the destination colour
    EXPECT_EQ(dest[3], 0);
    // Opaque ARGB 8888 blue over black lands on the blue entry.
    uint32_t argb = 0xFF0000FFu;
    uint8_t one = 0;
    void* oneLevel[1] = {&one};
    const void* argbLevel[1] = {&argb};
    ImgBltLevels(oneLevel, palette, GR_FORMAT_P_8, nullptr, argbLevel, nullptr, GR_FORMAT_ARGB_8888, nullptr,
                 Coord2u{1, 1}, 1, GR_BLT_BLEND, nullptr);
    EXPECT_EQ(one, 4);
}

TEST(GrImgBlend, BlocksAreDecodedBlendedAndEncodedWhole) {
    // Half-transparent red over an opaque blue DXT5 block, on the top-left
    // 2 x 2 pixels only: those turn purple, the rest stays blue.
    uint32_t blue[16], block[4];
    for (auto& p : blue)
        p = 0xFF0000FFu;
    unsigned count = 0;
    ImgDxtEncodeBlock(block, &count, blue, DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_NONE);
    ASSERT_EQ(count, 4u);
    uint32_t red[4] = {0x80FF0000u, 0x80FF0000u, 0x80FF0000u, 0x80FF0000u};
    const void* sourceLevels[1] = {red};
    for (unsigned flags : {unsigned(GR_BLT_BLEND), unsigned(GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA)}) {
        uint32_t copy[4];
        memcpy(copy, block, sizeof(copy));
        void* levels[1] = {copy};
        unsigned passes = 0;
        ImgBltLevels(levels, nullptr, GR_FORMAT_DXT5, nullptr, sourceLevels, nullptr, GR_FORMAT_ARGB_8888, nullptr,
                     Coord2u{2, 2}, 1, flags, &passes);
        EXPECT_EQ(passes, 1u);
        uint32_t out[16];
        ImgDxtDecodeBlock(out, copy, DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_NONE);
        EXPECT_EQ(out[0] >> 24, 255u);
        EXPECT_GT((out[0] >> 16) & 0xFF, 100u);  // red near 136
        EXPECT_GT(out[0] & 0xFF, 90u);           // blue near 119
        EXPECT_EQ(out[15], 0xFF0000FFu);
    }
}

namespace {

void BlendBlock(unsigned destFormat, void* dest, unsigned sourceFormat, const void* source, unsigned flags) {
    void* destLevels[1] = {dest};
    const void* sourceLevels[1] = {source};
    unsigned passes = 0;
    ImgBltLevels(destLevels, nullptr, destFormat, nullptr, sourceLevels, nullptr, sourceFormat, nullptr,
                 Coord2u{4, 4}, 1, flags, &passes);
    EXPECT_EQ(passes, 1u) << destFormat << " " << sourceFormat << " " << flags;
}

} // namespace

TEST(GrImgBlend, BlockOverBlockShortcuts) {
    // An opaque DXT5 alpha half (a0 = 255, codes 0) over another block.
    const uint8_t opaque[16] = {255, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55};
    const uint8_t before[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case {
        unsigned flags;
        unsigned from, to;  // bytes taken from the source
    } cases[] = {
        {GR_BLT_BLEND, 0, 16},
        {GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA, 8, 16},
        {GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB, 0, 8},
    };
    for (const Case& c : cases) {
        uint8_t dest[16];
        memcpy(dest, before, 16);
        BlendBlock(GR_FORMAT_DXT5, dest, GR_FORMAT_DXT5, opaque, c.flags);
        for (unsigned i = 0; i < 16; ++i)
            EXPECT_EQ(dest[i], i >= c.from && i < c.to ? opaque[i] : before[i]) << c.flags << " " << i;
    }
    // A clear source half (a0 = 0, codes 0) leaves the destination.
    uint8_t clear[16] = {0};
    uint8_t dest[16];
    memcpy(dest, before, 16);
    BlendBlock(GR_FORMAT_DXT5, dest, GR_FORMAT_DXT5, clear, GR_BLT_BLEND);
    EXPECT_EQ(memcmp(dest, before, 16), 0);

    // DXT1: a four-colour source replaces, a three-colour one of all index 3
    // leaves the destination.
    const uint8_t four[8] = {0xFF, 0xFF, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78};
    const uint8_t none[8] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t d1[8];
    memcpy(d1, before, 8);
    BlendBlock(GR_FORMAT_DXT1, d1, GR_FORMAT_DXT1, none, GR_BLT_BLEND);
    EXPECT_EQ(memcmp(d1, before, 8), 0);
    BlendBlock(GR_FORMAT_DXT1, d1, GR_FORMAT_DXT1, four, GR_BLT_BLEND);
    EXPECT_EQ(memcmp(d1, four, 8), 0);
}

TEST(GrImgBlend, BlockOverBlockMixesHalfTransparentPixels) {
    // Red at alpha 0x88 (DXT3 nibble 8) over opaque blue: both colours mixed,
    // alpha the larger.
    uint32_t px[16], src[4], dst[4];
    unsigned count = 0;
    for (auto& p : px)
        p = 0x88FF0000u;
    ImgDxtEncodeBlock(src, &count, px, DXT_ALPHA_EXPLICIT, DXT_TRANSFORM_NONE);
    for (auto& p : px)
        p = 0xFF0000FFu;
    ImgDxtEncodeBlock(dst, &count, px, DXT_ALPHA_EXPLICIT, DXT_TRANSFORM_NONE);
    BlendBlock(GR_FORMAT_DXT3, dst, GR_FORMAT_DXT3, src, GR_BLT_BLEND);
    uint32_t out[16];
    ImgDxtDecodeBlock(out, dst, DXT_ALPHA_EXPLICIT, DXT_TRANSFORM_NONE);
    EXPECT_EQ(out[5] >> 24, 255u);
    EXPECT_NEAR((int)((out[5] >> 16) & 0xFF), 136, 8);
    EXPECT_NEAR((int)(out[5] & 0xFF), 119, 8);
}

TEST(GrImgBlend, BlitRegistryHoldsExactlyTheListedKeys) {
    enum : unsigned {
        B = GR_BLT_BLEND,
        KA = GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA,
        PA = GR_BLT_PRESERVE_DEST_ALPHA,
        PR = GR_BLT_PRESERVE_DEST_RGB,
        BR = GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB,
        ARGB = GR_FORMAT_ARGB_8888,
    };
    std::set<std::tuple<unsigned, unsigned, unsigned>> keys;
    for (unsigned f = 0; f < GR_FORMATS; ++f) {
        keys.insert({f, f, 0});
        if (f != GR_FORMAT_R_32F && f != GR_FORMAT_DXTN)
            keys.insert({f, f, B});
        if (f != ARGB)
            keys.insert({ARGB, f, 0});
        if (f != ARGB && f != GR_FORMAT_R_32F)
            keys.insert({f, ARGB, 0});
    }
    for (unsigned f = GR_FORMAT_DXT1; f <= GR_FORMAT_DXT5; ++f)
        keys.insert({f, f, KA});
    for (unsigned f : {GR_FORMAT_DXT1, GR_FORMAT_DXT3, GR_FORMAT_DXT5})
        keys.insert({f, f, PR}), keys.insert({f, ARGB, PR});
    keys.insert({GR_FORMAT_DXT5, GR_FORMAT_DXT5, BR});
    for (unsigned f = GR_FORMAT_XRGB_8888; f <= GR_FORMAT_DXTL; ++f)
        if (f != GR_FORMAT_R_32F && f != GR_FORMAT_VU_88)
            keys.insert({f, ARGB, B});
    keys.insert({GR_FORMAT_DXT1, ARGB, PA});
    for (unsigned f = GR_FORMAT_DXT1; f <= GR_FORMAT_DXTL; ++f)
        keys.insert({f, ARGB, KA});
    const std::tuple<unsigned, unsigned, unsigned> others[] = {
        {GR_FORMAT_RGB_888, GR_FORMAT_P_8, 0},      {GR_FORMAT_RGB_565, GR_FORMAT_L_8, 0},
        {GR_FORMAT_RGB_565, GR_FORMAT_DXT1, 0},     {GR_FORMAT_RGB_565, GR_FORMAT_DXTL, 0},
        {GR_FORMAT_ARGB_4444, GR_FORMAT_A_8, 0},    {GR_FORMAT_ARGB_4444, GR_FORMAT_DXT2, 0},
        {GR_FORMAT_ARGB_4444, GR_FORMAT_DXT3, 0},   {GR_FORMAT_ARGB_4444, GR_FORMAT_DXT4, 0},
        {GR_FORMAT_ARGB_4444, GR_FORMAT_DXT5, 0},   {GR_FORMAT_ARGB_4444, GR_FORMAT_DXTA, 0},
        {GR_FORMAT_ARGB_1555, GR_FORMAT_DXT1, 0},   {GR_FORMAT_L_8, GR_FORMAT_DXT1, 0},
        {GR_FORMAT_A_8, GR_FORMAT_DXT1, 0},         {GR_FORMAT_DXT1, GR_FORMAT_DXT3, 0},
        {GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0},        {GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0},
        {GR_FORMAT_DXT3, GR_FORMAT_DXT5, 0},        {GR_FORMAT_DXT5, GR_FORMAT_DXT1, 0},
        {GR_FORMAT_DXT5, GR_FORMAT_DXTA, 0},        {GR_FORMAT_DXT5, GR_FORMAT_ARGB_4444, 0},
        {GR_FORMAT_DXT1, GR_FORMAT_DXT2, B},        {GR_FORMAT_DXT1, GR_FORMAT_DXT3, B},
        {GR_FORMAT_DXT3, GR_FORMAT_DXT2, B},        {GR_FORMAT_DXT5, GR_FORMAT_ARGB_4444, B},
        {GR_FORMAT_DXT3, GR_FORMAT_DXT2, KA},       {GR_FORMAT_DXT1, GR_FORMAT_DXT5, KA},
        {GR_FORMAT_DXT3, GR_FORMAT_DXTA, PR},       {GR_FORMAT_DXT5, GR_FORMAT_DXTA, PR},
    };
    keys.insert(std::begin(others), std::end(others));
    ASSERT_EQ(keys.size(), 154u);
    unsigned perFlags[6] = {0};
    for (const auto& k : keys)
        ++perFlags[std::get<2>(k)];
    const unsigned expectedPerFlags[6] = {86, 44, 1, 14, 8, 1};
    for (unsigned f = 0; f < 6; ++f)
        EXPECT_EQ(perFlags[f], expectedPerFlags[f]) << f;
    for (unsigned d = 0; d < GR_FORMATS; ++d)
        for (unsigned s = 0; s < GR_FORMATS; ++s)
            for (unsigned flags = 0; flags < 6; ++flags) {
                const ImgBltEntry* e = ImgBltFindEntry(d, s, flags);
                EXPECT_EQ(e != nullptr, keys.count({d, s, flags}) == 1) << d << " from " << s << " flags " << flags;
                if (e) {
                    EXPECT_EQ(e->m_destFormat, d);
                    EXPECT_EQ(e->m_sourceFormat, s);
                    EXPECT_EQ(e->m_bltFlags, flags);
                }
            }
}
