// PSD files (merged image read raw or PackBits, written uncompressed) and
// the headerless raw writer.
#include <gtest/gtest.h>
#include <string.h>
#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/img/imgfile.h"
#include "support/testsupport.h"
#include "tests/engine/gr/img/imgdecode.h"

namespace {

typedef std::vector<uint8_t> Bytes;

void Put16(Bytes& b, uint32_t v) {
    b.push_back((uint8_t)(v >> 8));
    b.push_back((uint8_t)v);
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

// A document from the format's tables: header, mode data, a resources and a
// layer section of the given sizes, the compression word and the data.
Bytes Psd(unsigned channels, unsigned mode, unsigned w, unsigned h, const Bytes& modeData, unsigned compression,
          const Bytes& data, unsigned resources = 0, unsigned layers = 0) {
    Bytes b = {'8', 'B', 'P', 'S'};
    Put16(b, 1);
    b.insert(b.end(), 6, 0);
    Put16(b, channels);
    Put32(b, h);
    Put32(b, w);
    Put16(b, 8);
    Put16(b, mode);
    Put32(b, (uint32_t)modeData.size());
    b.insert(b.end(), modeData.begin(), modeData.end());
    Put32(b, resources);
    b.insert(b.end(), resources, 0x11);
    Put32(b, layers);
    b.insert(b.end(), layers, 0x22);
    Put16(b, compression);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes Cut(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

struct PsdDecoded {
    bool ok = false;
    unsigned format = 0;
    Coord2u dims{0, 0};
    Bytes pixels;
    std::vector<uint32_t> palette;
};

PsdDecoded DecodePsd(const Bytes& f) {
    PsdDecoded d;
    void** bits = nullptr;
    uint32_t* palette = nullptr;
    unsigned levels = 0;
    d.ok = GrImageDecode((unsigned)f.size(), f.data(), &bits, &palette, &d.format, &d.dims, &levels);
    if (!d.ok)
        return d;
    const unsigned bpp = d.format == GR_FORMAT_ARGB_8888 ? 4 : d.format == GR_FORMAT_RGB_888 ? 3 : 1;
    const uint8_t* p = static_cast<const uint8_t*>(bits[0]);
    d.pixels.assign(p, p + d.dims.x * d.dims.y * bpp);
    if (palette)
        d.palette.assign(palette, palette + 256);
    GrImageFree(bits);
    return d;
}

TEST(GrImgPsd, WritesArgbByteExactAndReadsItBack) {
    const uint32_t px[4] = {0x80102030, 0x40405060, 0xFF708090, 0x00A0B0C0};
    const void* level[1] = {px};
    TArray<uint8_t> out;
    ASSERT_EQ(1, GrImageSaveMemory(&out, "x.psd", level, nullptr, GR_FORMAT_ARGB_8888, Coord2u{2, 2}, 1));
    const Bytes expect = Psd(4, 3, 2, 2, {}, 0,
                             {0x10, 0x40, 0x70, 0xA0, 0x20, 0x50, 0x80, 0xB0, 0x30, 0x60, 0x90, 0xC0, 0x80, 0x40,
                              0xFF, 0x00});
    ASSERT_EQ(56u, expect.size());
    ASSERT_EQ(expect, Bytes(out.Ptr(), out.Ptr() + out.Count()));
    const PsdDecoded d = DecodePsd(expect);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ((unsigned)GR_FORMAT_ARGB_8888, d.format);
    EXPECT_EQ(0, memcmp(px, d.pixels.data(), sizeof px));
}

TEST(GrImgPsd, WritesPalettedAndRefusesOtherFormats) {
    std::vector<uint32_t> palette(256);
    for (unsigned i = 0; i < 256; ++i)
        palette[i] = 0xFF000000 | i << 16 | (255 - i) << 8 | (i ^ 0x55);
    const uint8_t idx[6] = {0, 1, 2, 253, 254, 255};
    const void* level[1] = {idx};
    TArray<uint8_t> out;
    ASSERT_EQ(1, GrImageSaveMemory(&out, "p.psd", level, palette.data(), GR_FORMAT_P_8, Coord2u{3, 2}, 1));
    ASSERT_EQ(26u + 4 + 768 + 10 + 6, out.Count());
    EXPECT_EQ(1, out[13]);   // one channel
    EXPECT_EQ(2, out[25]);   // indexed
    EXPECT_EQ(3, out[28]);   // 0x300 bytes of mode data
    const PsdDecoded d = DecodePsd(Bytes(out.Ptr(), out.Ptr() + out.Count()));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ((unsigned)GR_FORMAT_P_8, d.format);
    EXPECT_EQ(Bytes(idx, idx + 6), d.pixels);
    EXPECT_EQ(palette, d.palette);

    const uint16_t rgb565[4] = {1, 2, 3, 4};
    const void* l565[1] = {rgb565};
    EXPECT_EQ(0, ImgPsdWrite(l565, nullptr, GR_FORMAT_RGB_565, Coord2u{2, 2}, 1, &out));
    EXPECT_EQ(0, ImgPsdWrite(level, palette.data(), GR_FORMAT_P_8, Coord2u{2, 2}, 2, &out));
}

TEST(GrImgPsd, ReadsChannelsByModeRawAndPackBits) {
    // Grey and alpha: L 8 from channel 0 alone.
    PsdDecoded d = DecodePsd(Psd(2, 1, 2, 1, {}, 0, {7, 8, 90, 91}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ((unsigned)GR_FORMAT_L_8, d.format);
    EXPECT_EQ(Bytes({7, 8}), d.pixels);

    // RGB with 5 channels, PackBits: the count table has 5 x height entries;
    // rows "0xFE 9" (three 9s) and "2 1 2 3" (1, 2, 3).
    Bytes data;
    for (unsigned r = 0; r < 10; ++r)
        Put16(data, r % 2 ? 4 : 2);
    for (unsigned c = 0; c < 5; ++c) {
        const uint8_t rows[6] = {0xFE, (uint8_t)(9 + c), 2, 1, 2, (uint8_t)(3 + c)};
        data.insert(data.end(), rows, rows + 6);
    }
    d = DecodePsd(Psd(5, 3, 3, 2, {}, 1, data, 5, 3));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ((unsigned)GR_FORMAT_ARGB_8888, d.format);
    ASSERT_EQ(24u, d.pixels.size());
    const uint32_t* px = reinterpret_cast<const uint32_t*>(d.pixels.data());
    EXPECT_EQ(0x0C090A0Bu, px[0]);   // a 12, r 9, g 10, b 11
    EXPECT_EQ(0x0C090A0Bu, px[2]);
    EXPECT_EQ(0x01010101u, px[3]);
    EXPECT_EQ(0x06030405u, px[5]);

    // RGB 888 raw.
    d = DecodePsd(Psd(3, 3, 1, 1, {}, 0, {0x11, 0x22, 0x33}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ((unsigned)GR_FORMAT_RGB_888, d.format);
    EXPECT_EQ(Bytes({0x33, 0x22, 0x11}), d.pixels);
}

TEST(GrImgPsd, DetectorRefusesByTheHeaderAlone) {
    Bytes big = Psd(1, 1, 1, 1, {}, 0, {5});
    big[14] = 0x7F;   // height 0x7F000001
    big[18] = 0x7F;
    const struct {
        const char* why;
        Bytes file;
    } cases[] = {
        {"indexed with 3 channels", Psd(3, 2, 1, 1, Bytes(768), 0, {1, 2, 3})},
        {"RGB with 2 channels", Psd(2, 3, 1, 1, {}, 0, {1, 2})},
        {"CMYK", Psd(4, 4, 1, 1, {}, 0, {1, 2, 3, 4})},
        {"zero width", Psd(1, 1, 0, 1, {}, 0, {})},
        {"too large", big},
        {"25 bytes", Cut(Psd(1, 1, 1, 1, {}, 0, {}), 25)},
    };
    AssertCapture capture;
    for (const auto& c : cases) {
        unsigned format = 0, levels = 0;
        Coord2u dims{0, 0};
        EXPECT_FALSE(ImgPsdDetect(c.file.data(), (unsigned)c.file.size(), &format, &dims, &levels)) << c.why;
    }
    EXPECT_EQ(0u, capture.count());
}

// The detector reads the 26-byte header only: a document whose sections,
// counts or pixels are damaged or missing is accepted and read as far as its
// data goes, the rest black, with a log line and no assertion.
TEST(GrImgPsd, DamagedSectionsReadAsFarAsTheDataGoes) {
    Bytes rle1;   // one row of 2 pixels: the count says 3, the packet needs 4
    Put16(rle1, 3);
    rle1.insert(rle1.end(), {2, 1, 2, 3});
    Bytes rle2;   // a row decoding to 3 pixels in a 2-wide image
    Put16(rle2, 2);
    rle2.insert(rle2.end(), {0xFE, 9});
    Bytes resources = Psd(1, 1, 2, 1, {}, 0, {5, 6}, 0x10000);
    resources.resize(resources.size() - 0x10000 + 10);
    const Bytes header = Cut(Psd(1, 1, 2, 1, {}, 0, {}), 26);
    const struct {
        const char* why;
        Bytes file;
        Bytes pixels;
        bool logged;
    } cases[] = {
        {"pixels short", Psd(3, 3, 2, 1, {}, 0, {1, 2, 3, 4, 5}), {5, 3, 1, 0, 4, 2}, true},
        {"resources past the data", resources, {0, 0}, true},
        {"header only", header, {0, 0}, true},
        {"compression 2", Psd(1, 1, 2, 1, {}, 2, {5, 6}), {0, 0}, true},
        {"packet past its row", Psd(1, 1, 2, 1, {}, 1, rle1), {1, 2}, true},
        {"count table past the data", Psd(1, 1, 2, 1, {}, 1, {0}), {0, 0}, true},
        // A row that decodes to more than the width keeps to its row.
        {"row longer than the image", Psd(1, 1, 2, 1, {}, 1, rle2), {9, 9}, false},
    };
    AssertCapture capture;
    for (const auto& c : cases) {
        TestLogLines log;
        const PsdDecoded d = DecodePsd(c.file);
        ASSERT_TRUE(d.ok) << c.why;
        EXPECT_EQ(c.pixels, d.pixels) << c.why;
        EXPECT_EQ(c.logged, log.Saw(L"ImgPsd: damaged file")) << c.why;
    }
    // Indexed mode data that is not 768 bytes: a black palette, logged.
    {
        TestLogLines log;
        const PsdDecoded d = DecodePsd(Psd(1, 2, 1, 1, Bytes(12), 0, {1}));
        ASSERT_TRUE(d.ok);
        EXPECT_TRUE(log.Saw(L"colour mode data"));
    }
    EXPECT_EQ(0u, capture.count());
}

// A PackBits header of 128 or more repeats the next byte 257 - h times, 128
// included: a grey 3 x 1 row 80 07 is 7, 7, 7 (129 repeats, cut to the row).
TEST(GrImgPsd, PackBitsHeader128Repeats) {
    Bytes rle;
    Put16(rle, 2);
    rle.insert(rle.end(), {0x80, 7});
    const PsdDecoded d = DecodePsd(Psd(1, 1, 3, 1, {}, 1, rle));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(Bytes({7, 7, 7}), d.pixels);
}

// The header alone can claim any size: the decoder's ceiling refuses what
// passes it before anything is allocated.
TEST(GrImgPsd, CeilingRefusesHugeHeaders) {
    const struct {
        const char* why;
        Bytes file;
    } cases[] = {
        {"grey 9000 wide", Psd(1, 1, 9000, 16, {}, 0, {})},
        {"RGB 8192 x 8192", Psd(3, 3, 8192, 8192, {}, 1, {})},
        {"RGBA 8192 x 6144", Psd(4, 3, 8192, 6144, {}, 0, {1, 2, 3})},
        {"indexed 8192 x 8192 without its palette", Psd(1, 2, 8192, 8192, Bytes(768), 0, {})},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(imgtest::RefusedByCeiling(c.file)) << c.why;
}

TEST(GrImgRaw, WritesLevelZeroAsHeld) {
    const uint16_t px[4] = {0x1234, 0x5678, 0x9ABC, 0xDEF0};
    const void* level[1] = {px};
    TArray<uint8_t> out;
    ASSERT_EQ(1, GrImageSaveMemory(&out, "a.raw", level, nullptr, GR_FORMAT_RGB_565, Coord2u{2, 2}, 1));
    ASSERT_EQ(8u, out.Count());
    EXPECT_EQ(0, memcmp(px, out.Ptr(), 8));
    std::vector<uint32_t> palette(256);
    EXPECT_EQ(0, ImgRawWrite(level, palette.data(), GR_FORMAT_P_8, Coord2u{2, 2}, 1, &out));
    EXPECT_EQ(0, ImgRawWrite(level, nullptr, GR_FORMAT_RGB_565, Coord2u{2, 2}, 2, &out));
}

} // namespace
