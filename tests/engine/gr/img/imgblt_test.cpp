// Blit registries and the plain-format routines: keys found in full on
// shared hash chains, entries leaving at destruction, every decoder and
// encoder value the formats define, lossless round trips, shortcuts equal to
// their two passes, pitches respected, pass counts, and ImgBlt's per-level
// walk with the rebuilds it asks of the mip filters.
#include <gtest/gtest.h>
#include <string.h>

#include "base/os/win32/exe/exeheap.h"
#include <vector>

#include "engine/gr/img/imgadj.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgflip.h"
#include "engine/gr/img/imgmem.h"
#include "engine/gr/img/imgmip.h"
#include "engine/gr/img/imgpal.h"
#include "engine/gr/img/imgunpack.h"
#include "support/testsupport.h"

namespace {

unsigned BltBytes(unsigned format) {
    return ImgFmtGetBitsPerPixel(format) / 8;
}

// Converts one pixel given as little-endian bytes.
uint32_t ConvertOne(unsigned dest, unsigned source, uint32_t value, const uint32_t* sourcePalette = nullptr,
                    const uint32_t* destPalette = nullptr) {
    uint8_t in[4], out[4] = {0, 0, 0, 0};
    memcpy(in, &value, 4);
    void* destLevels[1] = {out};
    const void* sourceLevels[1] = {in};
    ImgBltLevels(destLevels, destPalette, dest, nullptr, sourceLevels, sourcePalette, source, nullptr,
                 Coord2u{1, 1}, 1, 0, nullptr);
    uint32_t result = 0;
    memcpy(&result, out, BltBytes(dest));
    return result;
}

uint32_t FloatBits(float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    return v;
}

struct NullBlt : ImgBltEntry {
    NullBlt(unsigned dest, unsigned source, unsigned flags) { ImgBltRegisterEntry(this, dest, source, flags); }
    void Blt(void*, const uint32_t*, const uint8_t*, unsigned, const void*, const uint32_t*, unsigned,
             const Coord2u&) const override {}
};
struct NullFlip : ImgFlipEntry {
    NullFlip(unsigned kind, unsigned x, unsigned y) { ImgFlipRegisterEntry(this, kind, x, y); }
    void Flip(void*, const Coord2u&, unsigned) const override {}
};
struct NullUnpack : ImgUnpackEntry {
    NullUnpack(unsigned format, unsigned key) { ImgUnpackRegisterEntry(this, format, key); }
    void Unpack(void*, const Coord2u&) const override {}
};
struct NullAdj : ImgAdjEntry {
    explicit NullAdj(unsigned format) { ImgAdjRegisterEntry(this, format); }
    void Adjust(void*, const Coord2u&, const int32_t*) const override {}
};

// A mip filter for R 32F (a format that never has one) that records what
// it is asked to rebuild and averages the floats.
struct Rebuild {
    const void* dest;
    Coord2u dims;
};
struct RecordingMip : ImgMipEntry {
    std::vector<Rebuild> calls;
    RecordingMip() { ImgMipRegisterEntry(this, GR_FORMAT_R_32F); }
    void Reduce(void* dest, unsigned destPitch, const Coord2u& dims, const void* source, unsigned sourcePitch,
                unsigned sx, unsigned sy) const {
        const_cast<RecordingMip*>(this)->calls.push_back(Rebuild{dest, dims});
        if (!destPitch)
            destPitch = dims.x * 4;
        if (!sourcePitch)
            sourcePitch = dims.x * sx * 4;
        for (unsigned y = 0; y < dims.y; ++y) {
            for (unsigned x = 0; x < dims.x; ++x) {
                float sum = 0;
                for (unsigned j = 0; j < sy; ++j)
                    for (unsigned i = 0; i < sx; ++i)
                        sum += reinterpret_cast<const float*>(static_cast<const uint8_t*>(source) +
                                                              (y * sy + j) * sourcePitch)[x * sx + i];
                reinterpret_cast<float*>(static_cast<uint8_t*>(dest) + y * destPitch)[x] = sum / (sx * sy);
            }
        }
    }
    void ReduceBoth(void* d, unsigned dp, const Coord2u& dims, const void* s, unsigned sp) const override {
        Reduce(d, dp, dims, s, sp, 2, 2);
    }
    void ReduceWidth(void* d, unsigned dp, const Coord2u& dims, const void* s, unsigned sp) const override {
        Reduce(d, dp, dims, s, sp, 2, 1);
    }
    void ReduceHeight(void* d, unsigned dp, const Coord2u& dims, const void* s, unsigned sp) const override {
        Reduce(d, dp, dims, s, sp, 1, 2);
    }
};

// A blit routine and a mip filter on keys that are never registered
// (DXTN from R 32F; DXTN has no filter) that record what they are given.
struct Call {
    const void* dest;
    const void* source;
    Coord2u dims;
};
struct RecordingBlt : ImgBltEntry {
    mutable std::vector<Call> calls;
    RecordingBlt() { ImgBltRegisterEntry(this, GR_FORMAT_DXTN, GR_FORMAT_R_32F, 0); }
    void Blt(void* dest, const uint32_t*, const uint8_t*, unsigned, const void* source, const uint32_t*, unsigned,
             const Coord2u& dims) const override {
        calls.push_back(Call{dest, source, dims});
    }
};
struct RecordingBlockMip : ImgMipEntry {
    mutable std::vector<Call> calls;
    RecordingBlockMip() { ImgMipRegisterEntry(this, GR_FORMAT_DXTN); }
    void ReduceBoth(void* d, unsigned, const Coord2u& dims, const void* s, unsigned) const override {
        calls.push_back(Call{d, s, dims});
    }
    void ReduceWidth(void*, unsigned, const Coord2u&, const void*, unsigned) const override { ADD_FAILURE(); }
    void ReduceHeight(void*, unsigned, const Coord2u&, const void*, unsigned) const override { ADD_FAILURE(); }
};

// An R 32F image with every level, its pixels filled with `fill`.
struct FloatImage {
    unsigned side, levels;
    std::vector<std::vector<float>> data;
    std::vector<void*> bits;
    FloatImage(unsigned side_, unsigned levels_, float fill) : side(side_), levels(levels_) {
        for (unsigned l = 0; l < levels; ++l) {
            unsigned s = side >> l ? side >> l : 1;
            data.emplace_back(s * s, fill);
        }
        for (auto& d : data)
            bits.push_back(d.data());
    }
    float at(unsigned level, unsigned x, unsigned y) const {
        unsigned s = side >> level ? side >> level : 1;
        return data[level][y * s + x];
    }
};

} // namespace

TEST(GrImgBlt, RegistriesCompareWholeKeysOnSharedChains) {
    // (ARGB 8888 from XRGB 8888) and (AL 88 from ARGB 8888) share hash 64.
    const ImgBltEntry* decode = ImgBltFindEntry(GR_FORMAT_ARGB_8888, GR_FORMAT_XRGB_8888, 0);
    const ImgBltEntry* encode = ImgBltFindEntry(GR_FORMAT_AL_88, GR_FORMAT_ARGB_8888, 0);
    ASSERT_NE(decode, nullptr);
    ASSERT_NE(encode, nullptr);
    EXPECT_EQ(decode->m_sourceFormat, (unsigned)GR_FORMAT_XRGB_8888);
    EXPECT_EQ(encode->m_destFormat, (unsigned)GR_FORMAT_AL_88);
    EXPECT_EQ(decode->GetHash(), encode->GetHash());
    EXPECT_EQ(ImgBltFindEntry(GR_FORMAT_R_32F, GR_FORMAT_XRGB_8888, 0), nullptr);
    EXPECT_EQ(ImgBltFindEntry(GR_FORMAT_R_32F, GR_FORMAT_ARGB_8888, 0), nullptr);

    {
        // A new key on the same chain is found beside the old ones and leaves
        // the registry with its object.
        NullBlt extra(GR_FORMAT_R_32F, GR_FORMAT_XRGB_8888, 0);
        EXPECT_EQ(ImgBltFindEntry(GR_FORMAT_R_32F, GR_FORMAT_XRGB_8888, 0), &extra);
        EXPECT_EQ(ImgBltFindEntry(GR_FORMAT_ARGB_8888, GR_FORMAT_XRGB_8888, 0), decode);
    }
    EXPECT_EQ(ImgBltFindEntry(GR_FORMAT_R_32F, GR_FORMAT_XRGB_8888, 0), nullptr);

    {
        // Flip kind 4 and unpack formats 7 / 14 are never registered; (1, 0)
        // and (0, 1) hash alike, as do (7, key 1) and (14, key 0).
        NullFlip a(4, 1, 0), b(4, 0, 1);
        NullUnpack c(7, 1), d(14, 0);
        NullAdj e(GR_FORMAT_VU_88);
        EXPECT_EQ(a.GetHash(), b.GetHash());
        EXPECT_EQ(ImgFlipFindEntry(4, 1, 0), &a);
        EXPECT_EQ(ImgFlipFindEntry(4, 0, 1), &b);
        EXPECT_EQ(ImgFlipFindEntry(4, 1, 1), nullptr);
        EXPECT_EQ(c.GetHash(), d.GetHash());
        EXPECT_EQ(ImgUnpackFindEntry(7, 1), &c);
        EXPECT_EQ(ImgUnpackFindEntry(14, 0), &d);
        EXPECT_EQ(ImgUnpackFindEntry(7, 0), nullptr);
        EXPECT_EQ(ImgAdjFindEntry(GR_FORMAT_VU_88), &e);
    }
    EXPECT_EQ(ImgFlipFindEntry(4, 1, 0), nullptr);
    EXPECT_EQ(ImgUnpackFindEntry(14, 0), nullptr);
    EXPECT_EQ(ImgAdjFindEntry(GR_FORMAT_VU_88), nullptr);
}

TEST(GrImgBlt, DecodesIntoArgb8888) {
    struct Case {
        unsigned source;
        uint32_t value, argb;
    } cases[] = {
        {GR_FORMAT_XRGB_8888, 0x00123456, 0xFF123456},
        {GR_FORMAT_ARGB_4444, 0xF0A5, 0xFF00AA55},
        {GR_FORMAT_ARGB_1555, 0x8000, 0xFF000000},
        {GR_FORMAT_ARGB_1555, 0x7FFF, 0x00FFFFFF},
        {GR_FORMAT_RGB_888, 0x123456, 0xFF123456},
        {GR_FORMAT_RGB_565, 0x8410, 0xFF848284},
        {GR_FORMAT_RGB_555, 0xFFFF, 0xFFFFFFFF},
        {GR_FORMAT_R_32F, FloatBits(0.5f), 0xFF7F7F7F},
        {GR_FORMAT_R_32F, FloatBits(1.0f), 0xFFFFFFFF},
        {GR_FORMAT_R_32F, FloatBits(1.5f), 0xFF7E7E7E},
        {GR_FORMAT_AL_88, 0x4080, 0x40808080},
        {GR_FORMAT_AL_44, 0x4A, 0x44AAAAAA},
        {GR_FORMAT_AL_8, 0x80, 0x80808080},
        {GR_FORMAT_L_8, 0x80, 0xFF808080},
        {GR_FORMAT_A_8, 0x80, 0x80FFFFFF},
        {GR_FORMAT_VU_88, 0x0000, 0xFF8080FF},
        {GR_FORMAT_VU_88, 0x7F81, 0xFF01FFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertOne(GR_FORMAT_ARGB_8888, c.source, c.value), c.argb)
            << ImgFmtGetName(c.source) << " " << std::hex << c.value;

    // Samples out of the converter's range are limited, not asserted.
    AssertCapture capture;
    EXPECT_EQ(ConvertOne(GR_FORMAT_ARGB_8888, GR_FORMAT_R_32F, FloatBits(-1.0f)), 0xFF000000u);
    EXPECT_EQ(ConvertOne(GR_FORMAT_ARGB_8888, GR_FORMAT_R_32F, 0x7FC00000), 0xFF000000u);    // NaN
    EXPECT_EQ(ConvertOne(GR_FORMAT_ARGB_8888, GR_FORMAT_R_32F, FloatBits(1e30f)), 0xFFFFFFFFu);
    EXPECT_EQ(capture.count(), 0u);
}

TEST(GrImgBlt, EncodesOutOfArgb8888) {
    struct Case {
        unsigned dest;
        uint32_t argb, value;
    } cases[] = {
        {GR_FORMAT_XRGB_8888, 0x7F123456, 0x7F123456},
        {GR_FORMAT_ARGB_4444, 0x80FF7700, 0x8F70},
        {GR_FORMAT_ARGB_4444, 0x08080807, 0x1110},
        {GR_FORMAT_ARGB_1555, 0x7FFFFFFF, 0x7FFF},
        {GR_FORMAT_ARGB_1555, 0x80FFFFFF, 0xFFFF},
        {GR_FORMAT_RGB_888, 0xAB123456, 0x123456},
        {GR_FORMAT_RGB_565, 0xFFFF0000, 0xF800},
        {GR_FORMAT_RGB_565, 0xFF040404, 0x0821},
        {GR_FORMAT_RGB_555, 0xFFFFFFFF, 0x7FFF},
        {GR_FORMAT_AL_88, 0x40FFFFFF, 0x40FF},
        {GR_FORMAT_AL_44, 0x80102030, 0x82},
        {GR_FORMAT_AL_8, 0x00FFFFFF, 255},
        {GR_FORMAT_L_8, 0xFFFFFFFF, 255},
        {GR_FORMAT_L_8, 0xFF00FF00, 181},
        {GR_FORMAT_L_8, 0xFFFF0000, 56},
        {GR_FORMAT_L_8, 0xFF0000FF, 18},
        {GR_FORMAT_L_8, 0xFF646464, 100},
        {GR_FORMAT_A_8, 0x7F000000, 0x7F},
        {GR_FORMAT_VU_88, 0xFF8080FF, 0x0000},
        {GR_FORMAT_VU_88, 0x0001FF00, 0x7F81},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertOne(c.dest, GR_FORMAT_ARGB_8888, c.argb), c.value)
            << ImgFmtGetName(c.dest) << " " << std::hex << c.argb;

    // Into P 8 through the inverse palette; alpha below 128 takes the
    // transparent entry.
    std::vector<uint32_t> palette(256, 0xFF000000);
    palette[0] = 0xFFFF0000;
    palette[1] = 0xFF00FF00;
    palette[5] = 0x00000000;
    EXPECT_EQ(ConvertOne(GR_FORMAT_P_8, GR_FORMAT_ARGB_8888, 0x80FF0000, nullptr, palette.data()), 0u);
    EXPECT_EQ(ConvertOne(GR_FORMAT_P_8, GR_FORMAT_ARGB_8888, 0xFF00F000, nullptr, palette.data()), 1u);
    EXPECT_EQ(ConvertOne(GR_FORMAT_P_8, GR_FORMAT_ARGB_8888, 0x7FFF0000, nullptr, palette.data()), 5u);
    EXPECT_EQ(ConvertOne(GR_FORMAT_ARGB_8888, GR_FORMAT_P_8, 1, palette.data()), 0xFF00FF00u);
    EXPECT_EQ(ConvertOne(GR_FORMAT_RGB_888, GR_FORMAT_P_8, 5, palette.data()), 0u);
}

TEST(GrImgBlt, RoundTripsAndShortcutsMatchTheTwoPasses) {
    // Every RGB 565 and ARGB 4444 value through ARGB 8888 and back.
    for (unsigned format : {GR_FORMAT_RGB_565, GR_FORMAT_ARGB_4444}) {
        std::vector<uint16_t> all(0x10000), back(0x10000);
        std::vector<uint32_t> argb(0x10000);
        for (unsigned v = 0; v < 0x10000; ++v)
            all[v] = (uint16_t)v;
        void* argbLevels[1] = {argb.data()};
        const void* allLevels[1] = {all.data()};
        ImgBltLevels(argbLevels, nullptr, GR_FORMAT_ARGB_8888, nullptr, allLevels, nullptr, format, nullptr,
                     Coord2u{256, 256}, 1, 0, nullptr);
        void* backLevels[1] = {back.data()};
        const void* argbSource[1] = {argb.data()};
        ImgBltLevels(backLevels, nullptr, format, nullptr, argbSource, nullptr, GR_FORMAT_ARGB_8888, nullptr,
                     Coord2u{256, 256}, 1, 0, nullptr);
        EXPECT_EQ(all, back) << ImgFmtGetName(format);
    }

    // The three direct shortcuts against their two passes, on every byte.
    std::vector<uint8_t> bytes(256);
    std::vector<uint32_t> palette(256);
    for (unsigned i = 0; i < 256; ++i) {
        bytes[i] = (uint8_t)i;
        palette[i] = i * 0x9E3779B9u;
    }
    struct Shortcut {
        unsigned dest, source;
    } shortcuts[] = {{GR_FORMAT_ARGB_4444, GR_FORMAT_A_8},
                     {GR_FORMAT_RGB_565, GR_FORMAT_L_8},
                     {GR_FORMAT_RGB_888, GR_FORMAT_P_8}};
    for (const Shortcut& s : shortcuts) {
        const ImgBltEntry* direct = ImgBltFindEntry(s.dest, s.source, 0);
        const ImgBltEntry* one = ImgBltFindEntry(GR_FORMAT_ARGB_8888, s.source, 0);
        const ImgBltEntry* two = ImgBltFindEntry(s.dest, GR_FORMAT_ARGB_8888, 0);
        ASSERT_TRUE(direct && one && two);
        std::vector<uint8_t> viaDirect(256 * 3), viaTwo(256 * 3);
        std::vector<uint32_t> temp(256);
        Coord2u dims = {256, 1};
        direct->Blt(viaDirect.data(), nullptr, nullptr, 0, bytes.data(), palette.data(), 0, dims);
        one->Blt(temp.data(), nullptr, nullptr, 0, bytes.data(), palette.data(), 0, dims);
        two->Blt(viaTwo.data(), nullptr, nullptr, 0, temp.data(), nullptr, 0, dims);
        EXPECT_EQ(viaDirect, viaTwo) << ImgFmtGetName(s.dest) << " from " << ImgFmtGetName(s.source);
    }
}

TEST(GrImgBlt, CopiesKeepToTheRectangleAndItsPitches) {
    // 3 x 2 RGB 888 into rows of 16 bytes: the bytes between rows stay.
    const uint8_t source[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    uint8_t dest[32];
    memset(dest, 0xCD, sizeof(dest));
    unsigned destPitch = 16, sourcePitch = 9;
    void* destLevels[1] = {dest};
    const void* sourceLevels[1] = {source};
    unsigned passes = 0;
    ImgBltLevels(destLevels, nullptr, GR_FORMAT_RGB_888, &destPitch, sourceLevels, nullptr, GR_FORMAT_RGB_888,
                 &sourcePitch, Coord2u{3, 2}, 1, 0, &passes);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(memcmp(dest, source, 9), 0);
    EXPECT_EQ(memcmp(dest + 16, source + 9, 9), 0);
    for (unsigned i = 9; i < 16; ++i)
        EXPECT_EQ(dest[i], 0xCD) << i;
    for (unsigned i = 25; i < 32; ++i)
        EXPECT_EQ(dest[i], 0xCD) << i;

    // A decoder with a wide destination pitch, and a zero-width rectangle.
    uint32_t wide[2 * 4];
    memset(wide, 0xCD, sizeof(wide));
    unsigned widePitch = 16;
    destLevels[0] = wide;
    ImgBltLevels(destLevels, nullptr, GR_FORMAT_ARGB_8888, &widePitch, sourceLevels, nullptr, GR_FORMAT_L_8,
                 &sourcePitch, Coord2u{2, 2}, 1, 0, nullptr);
    EXPECT_EQ(wide[1], 0xFF020202u);
    EXPECT_EQ(wide[2], 0xCDCDCDCDu);
    EXPECT_EQ(wide[4], 0xFF0A0A0Au);
    EXPECT_EQ(wide[7], 0xCDCDCDCDu);
    memset(dest, 0xCD, sizeof(dest));
    destLevels[0] = dest;
    ImgBltLevels(destLevels, nullptr, GR_FORMAT_RGB_565, &destPitch, sourceLevels, nullptr, GR_FORMAT_L_8,
                 &sourcePitch, Coord2u{0, 2}, 1, 0, nullptr);
    EXPECT_EQ(dest[0], 0xCD);

    // DXT blocks: whole blocks by rows of blocks.
    uint8_t blocks[2 * 16], copied[2 * 16] = {};
    for (unsigned i = 0; i < sizeof(blocks); ++i)
        blocks[i] = (uint8_t)i;
    destLevels[0] = copied;
    sourceLevels[0] = blocks;
    ImgBltLevels(destLevels, nullptr, GR_FORMAT_DXT1, nullptr, sourceLevels, nullptr, GR_FORMAT_DXT1, nullptr,
                 Coord2u{8, 8}, 1, 0, nullptr);
    EXPECT_EQ(memcmp(copied, blocks, 32), 0);
}

TEST(GrImgBlt, PassCountsAndInversePalettes) {
    std::vector<uint32_t> palette(256), equal(256);
    for (unsigned i = 0; i < 256; ++i)
        palette[i] = equal[i] = 0xFF000000 | (i * 0x010101u);
    uint8_t source[4] = {0, 64, 128, 255}, dest[4] = {};
    void* destLevels[1] = {dest};
    const void* sourceLevels[1] = {source};
    unsigned passes = 0;
    // One palette array: the direct copy.
    ImgBltLevels(destLevels, palette.data(), GR_FORMAT_P_8, nullptr, sourceLevels, palette.data(), GR_FORMAT_P_8,
                 nullptr, Coord2u{2, 2}, 1, 0, &passes);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(memcmp(dest, source, 4), 0);
    // Two arrays of equal contents: through ARGB 8888 and the inverse palette.
    memset(dest, 0, sizeof(dest));
    ImgBltLevels(destLevels, equal.data(), GR_FORMAT_P_8, nullptr, sourceLevels, palette.data(), GR_FORMAT_P_8,
                 nullptr, Coord2u{2, 2}, 1, 0, &passes);
    EXPECT_EQ(passes, 2u);
    EXPECT_EQ(dest[0], 0);
    EXPECT_EQ(dest[3], 255);

    // RGB 565 into XRGB 8888: no direct routine.
    uint16_t rgb = 0xF800;
    uint32_t xrgb = 0;
    destLevels[0] = &xrgb;
    sourceLevels[0] = &rgb;
    ImgBltLevels(destLevels, nullptr, GR_FORMAT_XRGB_8888, nullptr, sourceLevels, nullptr, GR_FORMAT_RGB_565,
                 nullptr, Coord2u{1, 1}, 1, 0, &passes);
    EXPECT_EQ(passes, 2u);
    EXPECT_EQ(xrgb, 0xFFFF0000u);

    AssertCapture capture;
    ImgBltLevels(destLevels, nullptr, GR_FORMAT_R_32F, nullptr, sourceLevels, nullptr, GR_FORMAT_RGB_565, nullptr,
                 Coord2u{1, 1}, 1, 0, &passes);
    EXPECT_TRUE(capture.saw("*passTwo"));
    ImgBltLevels(destLevels, nullptr, GR_FORMAT_XRGB_8888, nullptr, sourceLevels, nullptr, GR_FORMAT_RGB_565,
                 nullptr, Coord2u{1, 1}, 13, 0, &passes);
    EXPECT_TRUE(capture.saw("levels < MAX_LEVEL_COUNT"));
    ImgBltLevels(destLevels, nullptr, GR_FORMAT_P_8, nullptr, sourceLevels, nullptr, GR_FORMAT_RGB_565, nullptr,
                 Coord2u{1, 1}, 1, 0, &passes);
    EXPECT_TRUE(capture.saw("destPalette"));
}

TEST(GrImgBlt, RectanglesWithoutRebuilds) {
    // Block-aligned: a 4 x 4 block of a 16 x 8 DXT5 source into (8, 4) of a
    // 16 x 16 DXT5 destination, one level.
    std::vector<uint8_t> source(4 * 2 * 16), dest(4 * 4 * 16, 0xEE);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = (uint8_t)i;
    void* destLevels[1] = {dest.data()};
    const void* sourceLevels[1] = {source.data()};
    unsigned passes = 0;
    ImgBlt(destLevels, nullptr, GR_FORMAT_DXT5, Coord2u{8, 4}, Coord2u{16, 16}, nullptr, sourceLevels, nullptr,
           GR_FORMAT_DXT5, Rect2u{4, 4, 8, 8}, Coord2u{16, 8}, nullptr, 1, 0, &passes);
    EXPECT_EQ(passes, 1u);
    // Destination block (2, 1) holds source block (1, 1); the rest is kept.
    EXPECT_EQ(memcmp(&dest[1 * 64 + 2 * 16], &source[1 * 64 + 1 * 16], 16), 0);
    EXPECT_EQ(dest[1 * 64 + 1 * 16], 0xEE);
    EXPECT_EQ(dest[1 * 64 + 3 * 16], 0xEE);
    EXPECT_EQ(dest[0], 0xEE);

    // Whole levels that stay aligned: 8 x 8 RGB 565 into 8 x 8 ARGB 8888,
    // four levels, through the clipped rectangle of a wider source.
    std::vector<std::vector<uint16_t>> rgb;
    std::vector<std::vector<uint32_t>> argb;
    std::vector<const void*> rgbLevels;
    std::vector<void*> argbLevels;
    for (unsigned l = 0; l < 4; ++l) {
        unsigned side = 8 >> l;
        rgb.emplace_back(2 * side * side, (uint16_t)(0x0821 * (l + 1)));
        argb.emplace_back(side * side, 0);
    }
    for (unsigned l = 0; l < 4; ++l) {
        rgbLevels.push_back(rgb[l].data());
        argbLevels.push_back(argb[l].data());
    }
    ImgBlt(argbLevels.data(), nullptr, GR_FORMAT_ARGB_8888, Coord2u{0, 0}, Coord2u{8, 8}, nullptr,
           rgbLevels.data(), nullptr, GR_FORMAT_RGB_565, Rect2u{0, 0, 16, 8}, Coord2u{16, 8}, nullptr, 4, 0,
           &passes);
    EXPECT_EQ(passes, 1u);
    for (unsigned l = 0; l < 4; ++l) {
        uint16_t v = (uint16_t)(0x0821 * (l + 1));
        uint32_t expected = ConvertOne(GR_FORMAT_ARGB_8888, GR_FORMAT_RGB_565, v);
        for (uint32_t pixel : argb[l])
            ASSERT_EQ(pixel, expected) << l;
    }

    AssertCapture capture;
    // A 2 x 2 rectangle at (2, 2) is off the DXT1 block grid.
    ImgBlt(destLevels, nullptr, GR_FORMAT_DXT1, Coord2u{2, 2}, Coord2u{16, 16}, nullptr, rgbLevels.data(), nullptr,
           GR_FORMAT_RGB_565, Rect2u{0, 0, 2, 2}, Coord2u{16, 8}, nullptr, 1, 0, &passes);
    EXPECT_TRUE(capture.saw("!(destRect.x0 & destBlockMaskX)"));
    // An empty copy at level 0.
    ImgBlt(argbLevels.data(), nullptr, GR_FORMAT_ARGB_8888, Coord2u{8, 0}, Coord2u{8, 8}, nullptr,
           rgbLevels.data(), nullptr, GR_FORMAT_RGB_565, Rect2u{0, 0, 4, 4}, Coord2u{16, 8}, nullptr, 1, 0, &passes);
    EXPECT_TRUE(capture.saw("level"));
    ImgBlt(argbLevels.data(), nullptr, GR_FORMAT_ARGB_8888, Coord2u{0, 0}, Coord2u{6, 8}, nullptr,
           rgbLevels.data(), nullptr, GR_FORMAT_RGB_565, Rect2u{0, 0, 4, 4}, Coord2u{16, 8}, nullptr, 1, 0, &passes);
    EXPECT_TRUE(capture.saw("MathIsPow2(destDims.x)"));
}

TEST(GrImgBlt, RectanglesRebuildWhatTheCopyCoversInPart) {
    RecordingMip mip;

    // A 4 x 4 three-level source into (4, 4) of a 16 x 16 five-level image:
    // levels 0-2 copy (4 x 4, 2 x 2 at (2, 2), 1 x 1 at (1, 1)); level 3
    // starts at 0.5 and stops the copy; levels 3 and 4 rebuild {0, 0, 1, 1}.
    FloatImage source(4, 3, 1.0f), dest(16, 5, 0.0f);
    unsigned passes = 0;
    ImgBlt(dest.bits.data(), nullptr, GR_FORMAT_R_32F, Coord2u{4, 4}, Coord2u{16, 16}, nullptr,
           (const void* const*)source.bits.data(), nullptr, GR_FORMAT_R_32F, Rect2u{0, 0, 4, 4}, Coord2u{4, 4},
           nullptr, 5, 0, &passes);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(dest.at(0, 4, 4), 1.0f);
    EXPECT_EQ(dest.at(0, 7, 7), 1.0f);
    EXPECT_EQ(dest.at(0, 8, 8), 0.0f);
    EXPECT_EQ(dest.at(1, 2, 2), 1.0f);
    EXPECT_EQ(dest.at(1, 4, 4), 0.0f);
    EXPECT_EQ(dest.at(2, 1, 1), 1.0f);
    ASSERT_EQ(mip.calls.size(), 2u);
    EXPECT_EQ(mip.calls[0].dest, dest.bits[3]);
    EXPECT_EQ(mip.calls[0].dims.x, 1u);
    EXPECT_EQ(mip.calls[1].dest, dest.bits[4]);
    EXPECT_EQ(dest.at(3, 0, 0), 0.25f);           // (1 + 0 + 0 + 0) / 4
    EXPECT_EQ(dest.at(4, 0, 0), 0.25f / 4);

    // Both starts at 2 of 16 x 16 images, 12 pixels wide: level 2 starts
    // at 0.5 on both sides and copies its inner 2 x 2 blocks, rebuilding the
    // four strips around them; level 3 copies nothing and is rebuilt whole.
    FloatImage wide(16, 5, 1.0f), target(16, 5, 0.0f);
    mip.calls.clear();
    ImgBlt(target.bits.data(), nullptr, GR_FORMAT_R_32F, Coord2u{2, 2}, Coord2u{16, 16}, nullptr,
           (const void* const*)wide.bits.data(), nullptr, GR_FORMAT_R_32F, Rect2u{2, 2, 14, 14}, Coord2u{16, 16},
           nullptr, 5, 0, &passes);
    const uint8_t* level2 = static_cast<uint8_t*>(target.bits[2]);
    struct Expected {
        const void* dest;
        unsigned x, y;
    } expected[] = {
        {level2, 4, 1},                          // top {0, 0, 4, 1}
        {level2 + 3 * 16, 4, 1},                 // bottom {0, 3, 4, 4}
        {level2 + 16, 1, 2},                     // left {0, 1, 1, 3}
        {level2 + 16 + 12, 1, 2},                // right {3, 1, 4, 3}
        {target.bits[3], 2, 2},                  // level 3 whole
        {target.bits[4], 1, 1},                  // level 4 whole
    };
    ASSERT_EQ(mip.calls.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < mip.calls.size(); ++i) {
        EXPECT_EQ(mip.calls[i].dest, expected[i].dest) << i;
        EXPECT_EQ(mip.calls[i].dims.x, expected[i].x) << i;
        EXPECT_EQ(mip.calls[i].dims.y, expected[i].y) << i;
    }
    EXPECT_EQ(target.at(2, 1, 1), 1.0f);          // copied
    EXPECT_EQ(target.at(2, 0, 0), 0.25f);         // rebuilt from level 1's corner
    EXPECT_EQ(target.at(1, 1, 1), 1.0f);
}

TEST(GrImgBlt, MipGenerationLoopAndItsChecks) {
    AssertCapture capture;
    float pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    float half[4], quarter[2], one[1];
    void* levels[4] = {pixels, half, quarter, one};
    // No filter for R 32F yet: "shrink", nothing built.
    ImgMipGenerate(levels, GR_FORMAT_R_32F, Coord2u{1, 8}, nullptr, 1, 4);
    EXPECT_TRUE(capture.saw("shrink"));

    RecordingMip mip;
    // 1 x 8 reduces by height to 1 x 4, 1 x 2 and 1 x 1.
    ImgMipGenerate(levels, GR_FORMAT_R_32F, Coord2u{1, 8}, nullptr, 1, 4);
    ASSERT_EQ(mip.calls.size(), 3u);
    EXPECT_EQ(half[0], 1.5f);
    EXPECT_EQ(quarter[1], 6.5f);
    EXPECT_EQ(one[0], 4.5f);
    // As many levels requested as provided builds nothing.
    ImgMipGenerate(levels, GR_FORMAT_R_32F, Coord2u{1, 8}, nullptr, 2, 2);
    EXPECT_EQ(mip.calls.size(), 3u);
    // An odd side above 1: 6 x 3 cannot halve to 3 x 1.
    ImgMipGenerate(levels, GR_FORMAT_R_32F, Coord2u{6, 3}, nullptr, 1, 3);
    EXPECT_TRUE(capture.saw("(prevDims.y == 1) || !(prevDims.y & 1)"));
    ImgMipGenerate(levels, GR_FORMAT_P_8, Coord2u{1, 8}, nullptr, 1, 2);
    EXPECT_TRUE(capture.saw("!(ImgFmtClassify(format) & IMG_FMT_PALETTED)"));
}

TEST(GrImgBlt, FinerSourceBlocksAlignToTheCoarserDestination) {
    // 24 x 24 pixels of a 32 x 32 R 32F image into (4, 4) of a 32 x 32 DXTN
    // image, five levels.  Level 1 starts half a block in: the copy begins
    // at the first whole destination block and the source moves up by the
    // 2 pixels that the half block covers.  Level 2 stops at a quarter block.
    RecordingBlt blt;
    RecordingBlockMip mip;
    FloatImage source(32, 5, 0.0f);
    void** dest = ImgMemAlloc(GR_FORMAT_DXTN, Coord2u{32, 32}, 5, nullptr);
    ASSERT_NE(dest, nullptr);
    unsigned passes = 0;
    ImgBlt(dest, nullptr, GR_FORMAT_DXTN, Coord2u{4, 4}, Coord2u{32, 32}, nullptr,
           (const void* const*)source.bits.data(), nullptr, GR_FORMAT_R_32F, Rect2u{0, 0, 24, 24}, Coord2u{32, 32},
           nullptr, 5, 0, &passes);
    EXPECT_EQ(passes, 1u);

    auto at = [](void* base, size_t offset) { return static_cast<const void*>(static_cast<uint8_t*>(base) + offset); };
    ASSERT_EQ(blt.calls.size(), 2u);
    EXPECT_EQ(blt.calls[0].dest, at(dest[0], 16 + 128));
    EXPECT_EQ(blt.calls[0].source, source.bits[0]);
    EXPECT_EQ(blt.calls[0].dims.x, 24u);
    EXPECT_EQ(blt.calls[1].dest, at(dest[1], 16 + 64));
    EXPECT_EQ(blt.calls[1].source, at(source.bits[1], 2 * 64 + 2 * 4));
    EXPECT_EQ(blt.calls[1].dims.x, 8u);
    EXPECT_EQ(blt.calls[1].dims.y, 8u);

    const Call expected[] = {
        {at(dest[1], 0), at(dest[0], 0), {16, 4}},                 // level 1 top {0, 0, 4, 1}
        {at(dest[1], 3 * 64), at(dest[0], 6 * 128), {16, 4}},      // bottom {0, 3, 4, 4}
        {at(dest[1], 64), at(dest[0], 2 * 128), {4, 8}},           // left {0, 1, 1, 3}
        {at(dest[1], 3 * 16 + 64), at(dest[0], 6 * 16 + 2 * 128), {4, 8}},   // right {3, 1, 4, 3}
        {dest[2], dest[1], {8, 8}},                                // level 2 whole
        {dest[3], dest[2], {4, 4}},
        {dest[4], dest[3], {2, 2}},                                // a level narrower than a block
    };
    ASSERT_EQ(mip.calls.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < mip.calls.size(); ++i) {
        EXPECT_EQ(mip.calls[i].dest, expected[i].dest) << i;
        EXPECT_EQ(mip.calls[i].source, expected[i].source) << i;
        EXPECT_EQ(mip.calls[i].dims.x, expected[i].dims.x) << i;
        EXPECT_EQ(mip.calls[i].dims.y, expected[i].dims.y) << i;
    }
    MemFree(dest);
}
