// PCX and DCX files: byte-exact writes, reading of hand-built files
// (planes, runs, footer), DCX page chains and the fuzz loop.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/img/imgfile.h"
#include "support/testsupport.h"
#include "tests/engine/gr/img/imgdecode.h"
#include "tests/support/testfuzz.h"

namespace {

// A 128-byte header from the field table, followed by `body`.
std::vector<uint8_t> Pcx(unsigned width, unsigned height, unsigned planes, unsigned paletteInfo,
                         const std::vector<uint8_t>& body, unsigned bytesPerLine = 0) {
    std::vector<uint8_t> f(128, 0);
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = 8;
    ImgFileStore16(&f[8], width - 1);
    ImgFileStore16(&f[10], height - 1);
    f[65] = (uint8_t)planes;
    ImgFileStore16(&f[66], bytesPerLine ? bytesPerLine : width);
    ImgFileStore16(&f[68], paletteInfo);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// The 256-colour footer: entry i = (i, 255 - i, 7).
void AddPalette(std::vector<uint8_t>* f) {
    f->push_back(12);
    for (unsigned i = 0; i < 256; ++i) {
        f->push_back((uint8_t)i);
        f->push_back((uint8_t)(255 - i));
        f->push_back(7);
    }
}

std::vector<uint8_t> Dcx(const std::vector<std::vector<uint8_t>>& pages, bool decreasing = false) {
    std::vector<uint8_t> f(4 + 4 * (pages.size() + 1), 0);
    ImgFileStore32(&f[0], 987654321);
    for (size_t i = 0; i < pages.size(); ++i) {
        ImgFileStore32(&f[4 + 4 * i], (uint32_t)f.size());
        f.insert(f.end(), pages[i].begin(), pages[i].end());
    }
    if (decreasing && pages.size() > 1) {
        const uint32_t a = ImgFileLoad32(&f[4]);
        ImgFileStore32(&f[4], ImgFileLoad32(&f[8]));
        ImgFileStore32(&f[8], a);
    }
    return f;
}

using imgtest::Decode;
using imgtest::Decoded;

TEST(GrImgPcxWrite, ByteExact) {
    std::vector<uint8_t> row(100, 0x41);
    const void* levels[1] = {row.data()};
    TArray<uint8_t> out;
    ASSERT_EQ(1, GrImageSaveMemory(&out, "a.pcx", levels, nullptr, GR_FORMAT_L_8, Coord2u{100, 1}, 1));
    ASSERT_EQ(901u, out.Count());
    const uint8_t* p = out.Ptr();
    EXPECT_EQ(2u, ImgFileLoad16(p + 68));
    EXPECT_EQ(100u, ImgFileLoad16(p + 66));
    EXPECT_EQ(99u, ImgFileLoad16(p + 8));
    const uint8_t runs[4] = {0xFF, 0x41, 0xE5, 0x41};   // 63 and 37
    EXPECT_EQ(0, memcmp(p + 128, runs, 4));
    EXPECT_EQ(12, p[132]);
    EXPECT_EQ(240, p[16]);   // grey ramp entries 240..255 in the header
    EXPECT_EQ(255, p[16 + 47]);
    // A literal of 0xC0 or more is always written as a run of one.
    const uint8_t high[2] = {0xC0, 0x05};
    levels[0] = high;
    ASSERT_EQ(1, GrImageSaveMemory(&out, "a.pcx", levels, nullptr, GR_FORMAT_L_8, Coord2u{2, 1}, 1));
    const uint8_t coded[3] = {0xC1, 0xC0, 0x05};
    EXPECT_EQ(0, memcmp(out.Ptr() + 128, coded, 3));
    // One-level DCX: its page right after the signature, one offset and 0.
    ASSERT_EQ(1, GrImageSaveMemory(&out, "a.dcx", levels, nullptr, GR_FORMAT_L_8, Coord2u{2, 1}, 1));
    EXPECT_EQ(987654321u, ImgFileLoad32(out.Ptr()));
    EXPECT_EQ(12u, ImgFileLoad32(out.Ptr() + 4));
    EXPECT_EQ(0u, ImgFileLoad32(out.Ptr() + 8));
    EXPECT_EQ(10, out.Ptr()[12]);
}

TEST(GrImgPcxWrite, RoundTripsAndRefusals) {
    uint8_t rgb[4 * 3 * 3];
    for (unsigned i = 0; i < sizeof rgb; ++i)
        rgb[i] = (uint8_t)(i * 37);
    const void* levels[1] = {rgb};
    TArray<uint8_t> out;
    ASSERT_EQ(1, GrImageSaveMemory(&out, "a.pcx", levels, nullptr, GR_FORMAT_RGB_888, Coord2u{4, 3}, 1));
    EXPECT_EQ(3, out.Ptr()[65]);
    Decoded d = Decode(std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count()));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(GR_FORMAT_RGB_888, d.format);
    EXPECT_EQ(0, memcmp(d.pixels.data(), rgb, sizeof rgb));
    std::vector<uint32_t> pal(256);
    for (unsigned i = 0; i < 256; ++i)
        pal[i] = 0xFF000000u | i << 8;
    ASSERT_EQ(1, GrImageSaveMemory(&out, "a.pcx", levels, pal.data(), GR_FORMAT_P_8, Coord2u{4, 3}, 1));
    d = Decode(std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count()));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(GR_FORMAT_P_8, d.format);
    EXPECT_EQ(pal, d.palette);
    EXPECT_EQ(0, memcmp(d.pixels.data(), rgb, 12));
    EXPECT_EQ(0, ImgPcxWrite(levels, nullptr, GR_FORMAT_ARGB_8888, Coord2u{1, 1}, 1, &out));
    EXPECT_EQ(0, ImgDcxWrite(levels, nullptr, GR_FORMAT_L_8, Coord2u{1, 1}, 0, &out));
    std::vector<const void*> many(1025, rgb);
    EXPECT_EQ(0, ImgDcxWrite(many.data(), nullptr, GR_FORMAT_L_8, Coord2u{1, 1}, 1025, &out));
}

TEST(GrImgPcxRead, PlanesRunsAndFooter) {
    // 3 x 1 RGB: planes red, green, blue land on bytes 2, 1, 0.
    Decoded d = Decode(Pcx(3, 1, 3, 1, {0xC3, 10, 20, 21, 22, 0xC2, 30, 31}));
    ASSERT_TRUE(d.ok);
    const uint8_t rgb[9] = {30, 20, 10, 30, 21, 10, 31, 22, 10};
    EXPECT_EQ(0, memcmp(d.pixels.data(), rgb, 9));
    // 0xC5 7 writes five 7s; a run of 0 gives nothing; runs are cut at
    // the end of the plane-line.
    d = Decode(Pcx(6, 2, 1, 2, {0xC5, 7, 0xC0, 99, 8, 0xFF, 3, 0xC2, 4}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(GR_FORMAT_L_8, d.format);
    const uint8_t grey[12] = {7, 7, 7, 7, 7, 8, 3, 3, 3, 3, 3, 3};
    EXPECT_EQ(0, memcmp(d.pixels.data(), grey, 12));
    // P 8 with its footer; the data before the footer only.
    std::vector<uint8_t> f = Pcx(2, 1, 1, 1, {5, 6});
    AddPalette(&f);
    d = Decode(f);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(GR_FORMAT_P_8, d.format);
    EXPECT_EQ(5, d.pixels[0]);
    EXPECT_EQ(0xFF05FA07u, d.palette[5]);
}

TEST(GrImgPcxRead, Refusals) {
    // An even-padded line.
    EXPECT_FALSE(Decode(Pcx(3, 1, 1, 2, {1, 2, 3, 0}, 4)).ok);
    // Colour file without its footer, or with a wrong footer byte.
    std::vector<uint8_t> f = Pcx(2, 1, 1, 1, {5, 6});
    AddPalette(&f);
    f[f.size() - 769] = 13;
    EXPECT_FALSE(Decode(f).ok);
    EXPECT_FALSE(Decode(Pcx(2, 1, 1, 1, std::vector<uint8_t>(700))).ok);
    // Fewer bytes than one per plane-line.
    EXPECT_FALSE(Decode(Pcx(100, 300, 1, 2, std::vector<uint8_t>(299, 1))).ok);
    EXPECT_FALSE(Decode(Pcx(4, 10, 3, 1, std::vector<uint8_t>(29, 1))).ok);
    // Other header fields.
    f = Pcx(2, 1, 1, 2, {1, 2});
    f[3] = 4;
    EXPECT_FALSE(Decode(f).ok);
    f = Pcx(2, 1, 2, 2, {1, 2, 3, 4});
    EXPECT_FALSE(Decode(f).ok);
}

// The data needs only 128 + planes x height bytes: one byte per plane-line,
// whatever the width; what the lines lack reads as 0.
TEST(GrImgPcxRead, OneBytePerPlaneLineIsEnough) {
    Decoded d = Decode(Pcx(200, 2, 1, 2, {9, 0xC3, 4}));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(400u, d.pixels.size());
    EXPECT_EQ(9, d.pixels[0]);
    EXPECT_EQ(4, d.pixels[1]);
    EXPECT_EQ(4, d.pixels[3]);
    EXPECT_EQ(0, d.pixels[4]);
    EXPECT_EQ(0, d.pixels[200]);
    // Three planes of 70: the three bytes all go to the red plane-line.
    d = Decode(Pcx(70, 1, 3, 1, {1, 2, 3}));
    ASSERT_TRUE(d.ok);
    const uint8_t rgb[9] = {0, 0, 1, 0, 0, 2, 0, 0, 3};
    EXPECT_EQ(0, memcmp(d.pixels.data(), rgb, 9));
    EXPECT_EQ(0, d.pixels[11]);
}

// Short files within the data bound still claim large images; the decoder's
// ceiling refuses those past it before allocating.
TEST(GrImgPcxRead, CeilingRefusesHugeImages) {
    std::vector<uint8_t> pal = Pcx(8192, 8192, 1, 1, std::vector<uint8_t>(8192, 0xC1));
    AddPalette(&pal);
    std::vector<std::vector<uint8_t>> pages = {Pcx(9000, 2, 1, 2, {1, 2}), Pcx(4500, 1, 1, 2, {3})};
    const struct {
        const char* why;
        std::vector<uint8_t> file;
    } cases[] = {
        {"RGB 8192 x 8192 in 24,704 bytes", Pcx(8192, 8192, 3, 1, std::vector<uint8_t>(3 * 8192, 0xC1))},
        {"grey 65535 x 2", Pcx(65535, 2, 1, 2, {1, 2})},
        {"P 8 8192 x 8192: its RGB 888 form passes", pal},
        {"DCX of 9000 x 2", Dcx(pages)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(imgtest::RefusedByCeiling(c.file)) << c.why;
}

TEST(GrImgPcxDcx, PageChains) {
    auto page = [](unsigned w, unsigned h) {
        std::vector<uint8_t> body;
        for (unsigned r = 0; r < h; ++r)
            for (unsigned x = 0; x < w; ++x)
                body.push_back((uint8_t)((w + x) & 0x3F));
        return Pcx(w, h, 1, 2, body);
    };
    std::vector<std::vector<uint8_t>> chain;
    const unsigned sides[7][2] = {{64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    for (auto& s : sides)
        chain.push_back(page(s[0], s[1]));
    const std::vector<uint8_t> f = Dcx(chain);
    void** bits = nullptr;
    unsigned format = 0, levels = 0;
    Coord2u dims{0, 0};
    ASSERT_TRUE(GrImageDecode((unsigned)f.size(), f.data(), &bits, nullptr, &format, &dims, &levels));
    EXPECT_EQ(7u, levels);
    EXPECT_EQ(64u, dims.x);
    EXPECT_EQ(16u, dims.y);
    EXPECT_EQ(2, static_cast<uint8_t*>(bits[5])[0]);
    EXPECT_EQ(7, static_cast<uint8_t*>(bits[4])[3]);
    GrImageFree(bits);
    // Not halved, decreasing offsets, and 1 x 1 pages past the chain.
    EXPECT_FALSE(Decode(Dcx({page(64, 64), page(64, 64)})).ok);
    EXPECT_FALSE(Decode(Dcx({page(4, 4), page(2, 2)}, true)).ok);
    EXPECT_TRUE(Decode(Dcx({page(1, 1)})).ok);
    EXPECT_FALSE(Decode(Dcx({page(1, 1), page(1, 1)})).ok);
    EXPECT_FALSE(Decode(Dcx({page(2, 1), page(1, 1), page(1, 1)})).ok);
}

TEST(GrImgPcxFuzz, TruncationsAndBitFlips) {
    std::vector<std::vector<uint8_t>> fixtures;
    TArray<uint8_t> out;
    uint8_t rgb[6 * 4 * 3];
    for (unsigned i = 0; i < sizeof rgb; ++i)
        rgb[i] = (uint8_t)(i < 30 ? 0xC8 : i);
    const void* l[1] = {rgb};
    GrImageSaveMemory(&out, "a.pcx", l, nullptr, GR_FORMAT_RGB_888, Coord2u{6, 4}, 1);
    fixtures.emplace_back(out.Ptr(), out.Ptr() + out.Count());
    std::vector<uint8_t> f = Pcx(3, 2, 1, 1, {0xC3, 1, 2, 0xC5, 3});
    AddPalette(&f);
    fixtures.push_back(f);
    const void* chain[4] = {rgb, rgb, rgb, rgb};
    GrImageSaveMemory(&out, "a.dcx", chain, nullptr, GR_FORMAT_L_8, Coord2u{8, 4}, 4);
    fixtures.emplace_back(out.Ptr(), out.Ptr() + out.Count());
    AssertCapture capture;
    uint32_t seed = 99;
    for (auto& fx : fixtures) {
        ASSERT_TRUE(ImgFuzzCases(fx, seed++, 400, [](const uint8_t* data, unsigned bytes) {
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
