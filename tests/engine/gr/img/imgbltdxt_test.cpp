// Block-format blit routines: decoders against the tests' reference decoder
// (DXTA white, DXTN red from the alpha half), only the rectangle written,
// the encoders' fill rule, the direct shortcuts equal to their two passes,
// the shortcut bytes between block formats and the alpha transfers.
#include <gtest/gtest.h>
#include <string.h>
#include <vector>

#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgdxt.h"
#include "support/testsupport.h"
#include "tests/engine/gr/img/dxtref.h"

namespace {

struct Rng {
    uint32_t s;
    uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        return s ^ (s >> 15);
    }
};

unsigned BlockBytes(unsigned format) {
    return format == GR_FORMAT_DXT1 || format == GR_FORMAT_DXTA ? 8 : 16;
}

// Runs the registered routine of the key on one rectangle.
void BltRun(unsigned dest, unsigned source, unsigned flags, void* d, unsigned dPitch, const void* s, unsigned sPitch,
         Coord2u dims) {
    const ImgBltEntry* e = ImgBltFindEntry(dest, source, flags);
    ASSERT_NE(nullptr, e) << dest << " from " << source << " flags " << flags;
    e->Blt(d, nullptr, nullptr, dPitch, s, nullptr, sPitch, dims);
}

uint32_t Word(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

TEST(GrImgBltDxt, DecodersMatchReference) {
    Rng rng{31};
    for (unsigned format = GR_FORMAT_DXT1; format <= GR_FORMAT_DXTN; ++format) {
        for (unsigned n = 0; n < 500; ++n) {
            uint8_t block[16];
            for (auto& b : block)
                b = (uint8_t)rng.Next();
            if (n % 4 == 1)
                memcpy(block + (format == GR_FORMAT_DXT1 ? 2 : 10), block + (format == GR_FORMAT_DXT1 ? 0 : 8), 2);
            if (n % 4 == 2)
                block[1] = block[0];
            uint32_t got[16], want[16];
            BltRun(GR_FORMAT_ARGB_8888, format, 0, got, 16, block, BlockBytes(format), Coord2u{4, 4});
            DxtRefDecode(want, block, format);
            for (unsigned i = 0; i < 16; ++i) {
                uint32_t w = want[i];
                if (format == GR_FORMAT_DXTA)
                    w |= 0x00FFFFFF;
                if (format == GR_FORMAT_DXTN)
                    w = 0xFF000000 | (w >> 24) << 16 | (w & 0xFFFF);
                ASSERT_EQ(w, got[i]) << format << " block " << n << " pixel " << i;
            }
        }
    }
    // DXTA: a0 = a1 = 0x40, every code 0.
    const uint8_t dxta[8] = {0x40, 0x40, 0, 0, 0, 0, 0, 0};
    uint32_t px[16];
    BltRun(GR_FORMAT_ARGB_8888, GR_FORMAT_DXTA, 0, px, 16, dxta, 8, Coord2u{4, 4});
    EXPECT_EQ(0x40FFFFFFu, px[9]);
}

TEST(GrImgBltDxt, DecodersWriteOnlyTheRectangle) {
    const uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    uint32_t out[16];
    for (auto& p : out)
        p = 0x12345678;
    BltRun(GR_FORMAT_ARGB_8888, GR_FORMAT_DXT1, 0, out, 16, dxt1, 8, Coord2u{2, 2});
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ((i % 4 < 2 && i / 4 < 2) ? 0xFFFF0000u : 0x12345678u, out[i]) << i;
}

TEST(GrImgBltDxt, EncodersGatherWithTheFillRule) {
    // 2 x 2 into DXT5: rows (p00 p01 p01 p01), (p10 p11 p11 p11), then p11.
    const uint32_t src[4] = {0xFF102030, 0x80A0B0C0, 0x40FF0000, 0xC000FF00};
    uint8_t block[16];
    BltRun(GR_FORMAT_DXT5, GR_FORMAT_ARGB_8888, 0, block, 16, src, 8, Coord2u{2, 2});
    uint32_t px[16] = {src[0], src[1], src[1], src[1], src[2], src[3], src[3], src[3]};
    for (unsigned i = 8; i < 16; ++i)
        px[i] = src[3];
    uint32_t words[4];
    unsigned count;
    ImgDxtEncodeBlock(words, &count, px, DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_NONE);
    EXPECT_EQ(0, memcmp(words, block, 16));
    // DXTN hands the codec alpha := red and red := 0x80; decoding gives the
    // alpha-half value back as red and alpha 255.
    uint32_t grey[16];
    for (unsigned i = 0; i < 16; ++i)
        grey[i] = 0x11000000u | (i * 16) << 16 | 0x4060;
    BltRun(GR_FORMAT_DXTN, GR_FORMAT_ARGB_8888, 0, block, 16, grey, 16, Coord2u{4, 4});
    for (unsigned i = 0; i < 16; ++i)
        px[i] = (i * 16) << 24 | 0x804060;
    ImgDxtEncodeBlock(words, &count, px, DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_NONE);
    EXPECT_EQ(0, memcmp(words, block, 16));
    uint32_t back[16];
    BltRun(GR_FORMAT_ARGB_8888, GR_FORMAT_DXTN, 0, back, 16, block, 16, Coord2u{4, 4});
    for (unsigned i = 0; i < 16; ++i) {
        EXPECT_EQ(0xFFu, back[i] >> 24);
        EXPECT_NEAR((int)(i * 16), (int)((back[i] >> 16) & 0xFF), 20);
    }
}

TEST(GrImgBltDxt, DirectShortcutsEqualTwoPasses) {
    struct {
        unsigned dest, source;
    } pairs[] = {
        {GR_FORMAT_RGB_565, GR_FORMAT_DXT1},   {GR_FORMAT_RGB_565, GR_FORMAT_DXTL},
        {GR_FORMAT_L_8, GR_FORMAT_DXT1},       {GR_FORMAT_A_8, GR_FORMAT_DXT1},
        {GR_FORMAT_ARGB_1555, GR_FORMAT_DXT1}, {GR_FORMAT_ARGB_4444, GR_FORMAT_DXT2},
        {GR_FORMAT_ARGB_4444, GR_FORMAT_DXT3}, {GR_FORMAT_ARGB_4444, GR_FORMAT_DXT4},
        {GR_FORMAT_ARGB_4444, GR_FORMAT_DXT5}, {GR_FORMAT_ARGB_4444, GR_FORMAT_DXTA},
    };
    Rng rng{8};
    for (auto& k : pairs) {
        const unsigned bpp = ImgFmtGetBitsPerPixel(k.dest) / 8;
        for (unsigned n = 0; n < 50; ++n) {
            uint8_t block[16];
            for (auto& b : block)
                b = (uint8_t)rng.Next();
            uint8_t direct[64] = {}, twoPass[64] = {};
            uint32_t argb[16];
            BltRun(k.dest, k.source, 0, direct, 4 * bpp, block, 16, Coord2u{4, 3});
            BltRun(GR_FORMAT_ARGB_8888, k.source, 0, argb, 16, block, 16, Coord2u{4, 3});
            BltRun(k.dest, GR_FORMAT_ARGB_8888, 0, twoPass, 4 * bpp, argb, 16, Coord2u{4, 3});
            ASSERT_EQ(0, memcmp(direct, twoPass, sizeof direct)) << k.dest << " from " << k.source;
        }
    }
}

TEST(GrImgBltDxt, BlockToBlockShortcuts) {
    uint8_t out[16];
    // DXT1 four-colour into DXT3 / DXT5: opaque alpha halves.
    const uint8_t four[8] = {0x00, 0xF8, 0x1F, 0x00, 0x1B, 0, 0, 0};
    BltRun(GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0, out, 16, four, 8, Coord2u{4, 4});
    EXPECT_EQ(0xFFFFFFFFu, Word(out));
    EXPECT_EQ(0xFFFFFFFFu, Word(out + 4));
    EXPECT_EQ(0, memcmp(out + 8, four, 8));
    BltRun(GR_FORMAT_DXT5, GR_FORMAT_DXT1, 0, out, 16, four, 8, Coord2u{4, 4});
    EXPECT_EQ(0xFFFFFFFFu, Word(out));
    // Three-colour: nibble 0 at index 3, 15 elsewhere.
    const uint8_t three[8] = {0x1F, 0x00, 0x00, 0xF8, 0x03, 0, 0, 0};  // pixel 0 index 3
    BltRun(GR_FORMAT_DXT3, GR_FORMAT_DXT1, 0, out, 16, three, 8, Coord2u{4, 4});
    EXPECT_EQ(0xFFFFFFF0u, Word(out));
    BltRun(GR_FORMAT_DXT5, GR_FORMAT_DXT1, 0, out, 16, three, 8, Coord2u{4, 4});
    uint32_t px[16];
    BltRun(GR_FORMAT_ARGB_8888, GR_FORMAT_DXT5, 0, px, 16, out, 16, Coord2u{4, 4});
    EXPECT_EQ(0u, px[0] >> 24);
    EXPECT_EQ(255u, px[1] >> 24);
    // DXT3 into DXT1: opaque copies, clear gives c0 = c1 = c0, all index 3.
    uint8_t dxt3[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0x78, 0x56, 1, 2, 3, 4};
    BltRun(GR_FORMAT_DXT1, GR_FORMAT_DXT3, 0, out, 8, dxt3, 16, Coord2u{4, 4});
    EXPECT_EQ(0, memcmp(out, dxt3 + 8, 8));
    memset(dxt3, 0, 8);
    BltRun(GR_FORMAT_DXT1, GR_FORMAT_DXT3, 0, out, 8, dxt3, 16, Coord2u{4, 4});
    EXPECT_EQ(0x12341234u, Word(out));
    EXPECT_EQ(0xFFFFFFFFu, Word(out + 4));
    // DXTL into DXT1: opaque copies the colour half, clear is opaque black.
    uint8_t dxtl[16] = {0xFF, 0x00, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 0x78, 0x56, 1, 2, 3, 4};
    BltRun(GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0, out, 8, dxtl, 16, Coord2u{4, 4});
    EXPECT_EQ(0, memcmp(out, dxtl + 8, 8));
    dxtl[0] = 0;
    BltRun(GR_FORMAT_DXT1, GR_FORMAT_DXTL, 0, out, 8, dxtl, 16, Coord2u{4, 4});
    EXPECT_EQ(0x00000001u, Word(out));
    EXPECT_EQ(0x55555555u, Word(out + 4));
    // DXTA into DXT5: white colour half.
    const uint8_t dxta[8] = {0x40, 0x40, 0, 0, 0, 0, 0, 0};
    BltRun(GR_FORMAT_DXT5, GR_FORMAT_DXTA, 0, out, 16, dxta, 8, Coord2u{4, 4});
    EXPECT_EQ(0xFFFEFFFFu, Word(out + 8));
    EXPECT_EQ(0u, Word(out + 12));
    // Interpolated alpha 8, 9, 128, 255 become nibbles 0, 1, 8, 15, from
    // DXT5 and from DXTA alike.
    const unsigned values[4][2] = {{8, 0}, {9, 1}, {128, 8}, {255, 15}};
    for (auto& v : values) {
        uint8_t dxt5[16] = {(uint8_t)v[0], (uint8_t)v[0], 0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9};
        BltRun(GR_FORMAT_DXT3, GR_FORMAT_DXT5, 0, out, 16, dxt5, 16, Coord2u{4, 4});
        EXPECT_EQ(v[1] * 0x11111111u, Word(out)) << v[0];
        EXPECT_EQ(0, memcmp(out + 8, dxt5 + 8, 8));
        memset(out, 0xEE, 16);
        BltRun(GR_FORMAT_DXT3, GR_FORMAT_DXTA, GR_BLT_PRESERVE_DEST_RGB, out, 16, dxt5, 8, Coord2u{4, 4});
        EXPECT_EQ(v[1] * 0x11111111u, Word(out + 4)) << v[0];
        EXPECT_EQ(0xEEEEEEEEu, Word(out + 8));
    }
}

TEST(GrImgBltDxt, AlphaTransfers) {
    uint8_t src[16], dst[16], before[16];
    for (unsigned i = 0; i < 16; ++i) {
        src[i] = (uint8_t)(i * 7);
        dst[i] = before[i] = (uint8_t)(0xA0 + i);
    }
    BltRun(GR_FORMAT_DXT3, GR_FORMAT_DXT3, GR_BLT_PRESERVE_DEST_RGB, dst, 16, src, 16, Coord2u{4, 4});
    EXPECT_EQ(0, memcmp(dst, src, 8));
    EXPECT_EQ(0, memcmp(dst + 8, before + 8, 8));

    struct {
        uint32_t s0, s1, d0, d1;  // endpoints and indices
        uint32_t w0, w1;          // destination after
    } cases[] = {
        // Both four-colour: unchanged.
        {0x0000FFFF, 0x12345678, 0x00010002, 0x9ABCDEF0, 0x00010002, 0x9ABCDEF0},
        // Both wholly transparent (strict c0 < c1): unchanged.
        {0x00020001, 0xFFFFFFFF, 0x00050003, 0xFFFFFFFF, 0x00050003, 0xFFFFFFFF},
        // Transparent source over a four-colour destination: all index 3,
        // c0 the smaller colour.
        {0x00020001, 0xFFFFFFFF, 0x00010002, 0x9ABCDEF0, 0x00020001, 0xFFFFFFFF},
        // Opaque source over a three-colour destination: index 0 everywhere.
        {0x0000FFFF, 0x00000000, 0x00050003, 0xFFFFFFFF, 0x00050003, 0x00000000},
        // c0 == c1 source is three-colour: its index-3 pixels become clear.
        {0x00070007, 0x0000000F, 0x00010002, 0x9ABCDEF0, 0x00020001, 0x0000000F},
    };
    for (auto& k : cases) {
        uint32_t s[2] = {k.s0, k.s1}, d[2] = {k.d0, k.d1};
        BltRun(GR_FORMAT_DXT1, GR_FORMAT_DXT1, GR_BLT_PRESERVE_DEST_RGB, d, 8, s, 8, Coord2u{4, 4});
        EXPECT_EQ(k.w0, d[0]) << std::hex << k.s0 << " " << k.d0;
        EXPECT_EQ(k.w1, d[1]) << std::hex << k.s0 << " " << k.d0;
    }
}

TEST(GrImgBltDxt, PreservingEncodes) {
    // DXT5 keeping the colour half writes only the alpha half.
    uint32_t src[16];
    for (unsigned i = 0; i < 16; ++i)
        src[i] = (i * 16u) << 24 | 0x00FF00;
    uint8_t dst[16];
    memset(dst, 0xCD, 16);
    BltRun(GR_FORMAT_DXT5, GR_FORMAT_ARGB_8888, GR_BLT_PRESERVE_DEST_RGB, dst, 16, src, 16, Coord2u{4, 4});
    uint32_t half[2];
    ImgDxtEncodeAlphaBlock(half, src);
    EXPECT_EQ(half[0], Word(dst));
    EXPECT_EQ(half[1], Word(dst + 4));
    EXPECT_EQ(0xCDCDCDCDu, Word(dst + 8));

    // DXT1 keeping the destination's colour takes the source's alpha.
    uint32_t solid[2];
    ImgDxtEncodeSolid(solid, 0xFF0000, false);
    uint32_t d[2] = {solid[0], solid[1]};
    uint32_t clear[16];
    for (unsigned i = 0; i < 16; ++i)
        clear[i] = i < 8 ? 0x00000000 : 0xFF00FF00;
    BltRun(GR_FORMAT_DXT1, GR_FORMAT_ARGB_8888, GR_BLT_PRESERVE_DEST_RGB, d, 8, clear, 16, Coord2u{4, 4});
    uint32_t px[16];
    BltRun(GR_FORMAT_ARGB_8888, GR_FORMAT_DXT1, 0, px, 16, d, 8, Coord2u{4, 4});
    EXPECT_EQ(0u, px[0] >> 24);
    EXPECT_EQ(0xFFFF0000u, px[12]);
    // Keeping its alpha takes the source's colour.
    BltRun(GR_FORMAT_DXT1, GR_FORMAT_ARGB_8888, GR_BLT_PRESERVE_DEST_ALPHA, d, 8, clear, 16, Coord2u{4, 4});
    BltRun(GR_FORMAT_ARGB_8888, GR_FORMAT_DXT1, 0, px, 16, d, 8, Coord2u{4, 4});
    EXPECT_EQ(0u, px[0] >> 24);
    EXPECT_EQ(0xFF00FF00u, px[12]);
}

} // namespace
