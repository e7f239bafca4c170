// TGA files: byte-exact writes, reading of hand-built files (row orders,
// colour maps, packets across rows, footers) and the fuzz loop.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/img/imgfile.h"
#include "support/testsupport.h"
#include "tests/engine/gr/img/imgdecode.h"
#include "tests/support/testfuzz.h"

namespace {

// An 18-byte header from the field table, followed by `body`.
std::vector<uint8_t> Tga(unsigned mapType, unsigned imageType, unsigned mapFirst, unsigned mapLength,
                         unsigned mapBits, unsigned width, unsigned height, unsigned depth, unsigned descriptor,
                         const std::vector<uint8_t>& body) {
    std::vector<uint8_t> f(18, 0);
    f[1] = (uint8_t)mapType;
    f[2] = (uint8_t)imageType;
    ImgFileStore16(&f[3], mapFirst);
    ImgFileStore16(&f[5], mapLength);
    f[7] = (uint8_t)mapBits;
    ImgFileStore16(&f[12], width);
    ImgFileStore16(&f[14], height);
    f[16] = (uint8_t)depth;
    f[17] = (uint8_t)descriptor;
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

void AddFooter(std::vector<uint8_t>* f, uint32_t ext, const char* sig = "TRUEVISION-XFILE.") {
    const size_t at = f->size();
    f->resize(at + 26, 0);
    ImgFileStore32(&(*f)[at], ext);
    memcpy(&(*f)[at + 8], sig, 18);
}

using imgtest::Decode;
using imgtest::Decoded;

std::vector<uint8_t> Save(const char* name, unsigned format, Coord2u dims, const void* pixels,
                          const uint32_t* palette = nullptr) {
    TArray<uint8_t> out;
    const void* levels[1] = {pixels};
    EXPECT_EQ(1, GrImageSaveMemory(&out, name, levels, palette, format, dims, 1));
    return std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count());
}

TEST(GrImgTgaWrite, EqualPixelsMakeOneRunPacket) {
    const uint32_t px[4] = {0x80112233, 0x80112233, 0x80112233, 0x80112233};
    const std::vector<uint8_t> f = Save("a.tga", GR_FORMAT_ARGB_8888, Coord2u{4, 1}, px);
    ASSERT_EQ(49u, f.size());
    EXPECT_EQ(10, f[2]);
    EXPECT_EQ(32, f[16]);
    EXPECT_EQ(8, f[17]);
    const uint8_t body[5] = {0x83, 0x33, 0x22, 0x11, 0x80};
    EXPECT_EQ(0, memcmp(&f[18], body, 5));
    EXPECT_EQ(0, memcmp(&f[31], "TRUEVISION-XFILE.", 18));
    const Decoded d = Decode(f);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(0, memcmp(d.pixels.data(), px, 16));
}

TEST(GrImgTgaWrite, DifferentPixelsStayRawBottomUp) {
    const uint8_t px[6] = {1, 2, 3, 4, 5, 6};   // L 8, 3 x 2
    const std::vector<uint8_t> f = Save("a.tga", GR_FORMAT_L_8, Coord2u{3, 2}, px);
    ASSERT_EQ(18u + 6 + 26, f.size());
    EXPECT_EQ(3, f[2]);
    const uint8_t rows[6] = {4, 5, 6, 1, 2, 3};
    EXPECT_EQ(0, memcmp(&f[18], rows, 6));
    const Decoded d = Decode(f);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(0, memcmp(d.pixels.data(), px, 6));
}

TEST(GrImgTgaWrite, PalettedMapSizeByAlpha) {
    std::vector<uint32_t> pal(256);
    for (unsigned i = 0; i < 256; ++i)
        pal[i] = 0xFF000000u | i * 0x010203u;
    const uint8_t px[2] = {7, 9};
    std::vector<uint8_t> f = Save("a.tga", GR_FORMAT_P_8, Coord2u{2, 1}, px, pal.data());
    EXPECT_EQ(1, f[1]);
    EXPECT_EQ(1, f[2]);
    EXPECT_EQ(24, f[7]);
    EXPECT_EQ(8, f[17]);
    ASSERT_EQ(18u + 768 + 2 + 26, f.size());
    Decoded d = Decode(f);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(pal, d.palette);
    pal[5] = 0x40FFFFFF;
    f = Save("a.tga", GR_FORMAT_P_8, Coord2u{2, 1}, px, pal.data());
    EXPECT_EQ(32, f[7]);
    ASSERT_EQ(18u + 1024 + 2 + 26, f.size());
    d = Decode(f);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(pal, d.palette);
    EXPECT_EQ(0, memcmp(d.pixels.data(), px, 2));
}

TEST(GrImgTgaWrite, RefusesOtherFormatsAndLevels) {
    const uint16_t px[4] = {};
    const void* levels[1] = {px};
    TArray<uint8_t> out;
    EXPECT_EQ(0, ImgTgaWrite(levels, nullptr, GR_FORMAT_RGB_565, Coord2u{2, 1}, 1, &out));
    EXPECT_EQ(0, ImgTgaWrite(levels, nullptr, GR_FORMAT_ARGB_1555, Coord2u{2, 1}, 2, &out));
}

TEST(GrImgTgaRead, FormatsByDepthAndAlphaBits) {
    struct Case {
        unsigned type, depth, descriptor;
        bool ok;
        unsigned format;
    } cases[] = {
        {2, 16, 1, true, GR_FORMAT_ARGB_1555}, {2, 16, 0, true, GR_FORMAT_RGB_555},
        {2, 15, 0, true, GR_FORMAT_RGB_555},   {2, 24, 2, false, 0},
        {2, 24, 0, true, GR_FORMAT_RGB_888},   {2, 32, 8, true, GR_FORMAT_ARGB_8888},
        {3, 8, 8, true, GR_FORMAT_A_8},        {3, 8, 0, true, GR_FORMAT_L_8},
        {2, 8, 9, false, 0},                   {3, 16, 0, false, 0},
        {4, 8, 0, false, 0},                   {1, 8, 0, false, 0},   // no colour map
        {0x12, 24, 0, true, GR_FORMAT_RGB_888}, {0x20, 8, 0, false, 0},
    };
    for (const Case& c : cases) {
        const Decoded d = Decode(Tga(0, c.type, 0, 0, 0, 2, 2, c.depth, c.descriptor,
                                     std::vector<uint8_t>(4 * ((c.depth + 7) / 8), 0)));
        EXPECT_EQ(c.ok, d.ok) << c.type << " " << c.depth << " " << c.descriptor;
        if (c.ok && d.ok) {
            EXPECT_EQ(c.format, d.format) << c.depth;
        }
    }
    // Zero sides, and a raw file one byte short.
    EXPECT_FALSE(Decode(Tga(0, 3, 0, 0, 0, 0, 2, 8, 0, std::vector<uint8_t>(4))).ok);
    EXPECT_FALSE(Decode(Tga(0, 3, 0, 0, 0, 2, 2, 8, 0, std::vector<uint8_t>(3))).ok);
}

TEST(GrImgTgaRead, RowOrderAndDirection) {
    const std::vector<uint8_t> body = {1, 2, 3, 4};   // 2 x 2 L 8, file order
    struct Case {
        unsigned descriptor;
        uint8_t image[4];
    } cases[] = {
        {0x00, {3, 4, 1, 2}},
        {0x20, {1, 2, 3, 4}},
        {0x10, {4, 3, 2, 1}},
        {0x30, {2, 1, 4, 3}},
    };
    for (const Case& c : cases) {
        const Decoded d = Decode(Tga(0, 3, 0, 0, 0, 2, 2, 8, c.descriptor, body));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(0, memcmp(d.pixels.data(), c.image, 4)) << c.descriptor;
    }
}

TEST(GrImgTgaRead, ColourMaps) {
    // 16-bit entries from index 2: one with bit 15 set, one without.
    std::vector<uint8_t> map = {0x1F, 0x80, 0xE0, 0x03};
    const Decoded d = Decode(Tga(1, 1, 2, 2, 16, 2, 1, 8, 0x20, {map[0], map[1], map[2], map[3], 2, 3}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(GR_FORMAT_P_8, d.format);
    ASSERT_EQ(256u, d.palette.size());
    EXPECT_EQ(0xFF000000u, d.palette[0]);
    EXPECT_EQ(0xFF0000FFu, d.palette[2]);
    EXPECT_EQ(0x0000FF00u, d.palette[3]);
    EXPECT_EQ(0xFF000000u, d.palette[4]);
    // A map beyond 256 entries is refused.
    EXPECT_FALSE(Decode(Tga(1, 1, 200, 100, 24, 1, 1, 8, 0, std::vector<uint8_t>(301))).ok);
    // A true-colour file carrying a map reads its pixels after it.
    const Decoded t = Decode(Tga(1, 3, 0, 1, 24, 2, 1, 8, 0x20, {9, 9, 9, 5, 6}));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(5, t.pixels[0]);
    EXPECT_EQ(6, t.pixels[1]);
}

TEST(GrImgTgaRead, PacketsAcrossRowsStopAtTheLastPixel) {
    // 3 x 2 L 8 top-down: a run of 4 (crosses the row), a raw packet of 2,
    // then a run of 128 that must stop at the image's end.
    const Decoded d = Decode(Tga(0, 11, 0, 0, 0, 3, 2, 8, 0x20, {0x83, 7, 0x00, 8, 0xFF, 9}));
    ASSERT_TRUE(d.ok);
    const uint8_t image[6] = {7, 7, 7, 7, 8, 9};
    EXPECT_EQ(0, memcmp(d.pixels.data(), image, 6));
}

// Run-length files need no pixel bytes: headers and pixels past the end
// read as 0 (a raw packet of one black pixel each), within the ceiling.
TEST(GrImgTgaRead, RunLengthFilesNeedNoPixelBytes) {
    Decoded d = Decode(Tga(0, 10, 0, 0, 0, 3, 2, 24, 0, {}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(GR_FORMAT_RGB_888, d.format);
    EXPECT_EQ(std::vector<uint8_t>(18, 0), d.pixels);
    // A run cut short: its pixel's missing bytes are 0, the rest black.
    d = Decode(Tga(0, 10, 0, 0, 0, 3, 1, 24, 0x20, {0x81, 0x11, 0x22}));
    ASSERT_TRUE(d.ok);
    const uint8_t cut[9] = {0x11, 0x22, 0, 0x11, 0x22, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(d.pixels.data(), cut, 9));
    // A large image from two bytes reads black, no more than the ceiling.
    d = Decode(Tga(0, 11, 0, 0, 0, 1024, 1024, 8, 0x20, {0xFF, 1}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(1, d.pixels[0]);
    EXPECT_EQ(1, d.pixels[127]);
    EXPECT_EQ(0, d.pixels[128]);
    EXPECT_EQ(0, d.pixels[1024 * 1024 - 1]);
}

// The kind is bits 0-2 of the image type, run-length bit 3; bits 4-7 are
// not looked at.
TEST(GrImgTgaRead, ImageTypeBitsAboveTheKind) {
    const struct {
        unsigned type;
        bool ok;
    } cases[] = {{0x13, true}, {0xF3, true}, {0x1B, true}, {0x82, true}, {0x14, false}, {0x10, false}};
    for (const auto& c : cases) {
        const Decoded d = Decode(Tga(0, c.type, 0, 0, 0, 2, 1, 8, 0, {0x01, 5, 6}));
        EXPECT_EQ(c.ok, d.ok) << c.type;
        if (c.ok && d.ok && !(c.type & 8)) {
            EXPECT_EQ(1, d.pixels[0]) << c.type;
        } else if (c.ok && d.ok) {
            EXPECT_EQ(5, d.pixels[0]) << c.type;
            EXPECT_EQ(6, d.pixels[1]) << c.type;
        }
    }
}

// Run-length files claim any size from a few bytes: past the ceiling they
// are refused before anything is allocated.
TEST(GrImgTgaRead, CeilingRefusesHugeImages) {
    const struct {
        const char* why;
        std::vector<uint8_t> file;
        const wchar_t* line;
    } cases[] = {
        // Past any block: the detector refuses it already.
        {"ARGB 65535 x 65535 in 18 bytes", Tga(0, 10, 0, 0, 0, 65535, 65535, 32, 8, {}), L"image too large"},
        {"grey 8193 x 1", Tga(0, 11, 0, 0, 0, 8193, 1, 8, 0, {}), L"refused (over"},
        {"RGB 8192 x 8192", Tga(0, 10, 0, 0, 0, 8192, 8192, 24, 0, {0xFF, 1, 2, 3}), L"refused (over"},
        {"ARGB 8192 x 6144", Tga(0, 10, 0, 0, 0, 8192, 6144, 32, 8, {}), L"refused (over"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(imgtest::RefusedByCeiling(c.file, c.line)) << c.why;
}

TEST(GrImgTgaRead, Footer) {
    std::vector<uint8_t> f = Tga(0, 3, 0, 0, 0, 2, 1, 8, 0, {1, 2});
    std::vector<uint8_t> g = f;
    AddFooter(&g, 0, "truevision-xfile.");
    EXPECT_TRUE(Decode(g).ok);
    // An extension area starting inside the pixel data.
    g = f;
    AddFooter(&g, 19);
    EXPECT_FALSE(Decode(g).ok);
    // The pixel data ends at the extension area.
    g = Tga(0, 11, 0, 0, 0, 2, 1, 8, 0, {0x00, 5, 0xEE, 0xEE});
    AddFooter(&g, 20);
    const Decoded d = Decode(g);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(5, d.pixels[0]);
    EXPECT_EQ(0, d.pixels[1]);
}

TEST(GrImgTgaFuzz, TruncationsAndBitFlips) {
    std::vector<std::vector<uint8_t>> fixtures;
    uint32_t px[24];
    for (unsigned i = 0; i < 24; ++i)
        px[i] = i < 10 ? 0x80FF0000u : 0x01000000u * i + i;
    fixtures.push_back(Save("a.tga", GR_FORMAT_ARGB_8888, Coord2u{6, 4}, px));
    std::vector<uint32_t> pal(256, 0xFF102030);
    pal[1] = 0x7F000000;
    uint8_t p8[16];
    for (unsigned i = 0; i < 16; ++i)
        p8[i] = (uint8_t)(i / 3);
    fixtures.push_back(Save("b.tga", GR_FORMAT_P_8, Coord2u{4, 4}, p8, pal.data()));
    fixtures.push_back(Tga(0, 3, 0, 0, 0, 2, 2, 8, 0x30, {1, 2, 3, 4}));
    AssertCapture capture;
    uint32_t seed = 77;
    for (auto& f : fixtures) {
        ASSERT_TRUE(ImgFuzzCases(f, seed++, 400, [](const uint8_t* data, unsigned bytes) {
            void** bits = nullptr;
            uint32_t* pal = nullptr;
            unsigned format = 0, levels = 0;
            Coord2u dims{0, 0};
            if (GrImageDecode(bytes, data, &bits, &pal, &format, &dims, &levels))
                GrImageFree(bits);
        }));
        EXPECT_EQ(0u, capture.count());
    }
}

} // namespace
