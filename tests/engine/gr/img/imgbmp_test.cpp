// Bitmap files and the renderer's image front: byte-exact writes (raw
// bits on a 4-byte boundary after the headers, bit fields, RLE8 kept only
// when smaller), the RLE8 reader's fills and dropped surplus, the format
// mapping of the detector, and the refusals that keep a short or hostile
// file from being read past its end.  Fixtures come from a small writer
// here that follows the file layout, independent of the library's writer.
#include <gtest/gtest.h>
#include <string.h>
#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgmem.h"
#include "support/testsupport.h"
#include "tests/engine/gr/img/imgdecode.h"

namespace {

struct BmpFixture {
    unsigned headerSize = 40, width = 2, height = 2, bitCount = 24, compression = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    unsigned colorsUsed = 0;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> bits;
    int sizeDelta = 0;           // added to the file-size field
    int64_t imageSize = -1;      // -1: the bits' size
};

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = (uint8_t)(x >> (8 * i));
}

std::vector<uint8_t> MakeBmp(const BmpFixture& f) {
    size_t headers = 14 + f.headerSize;
    if (f.headerSize == 40 && f.compression == 3)
        headers += 12;
    const size_t offset = headers + 4 * f.palette.size();
    std::vector<uint8_t> v(offset + f.bits.size(), 0);
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 2, (uint32_t)(v.size() + f.sizeDelta));
    Put32(v, 10, (uint32_t)offset);
    Put32(v, 14, f.headerSize);
    Put32(v, 18, f.width);
    Put32(v, 22, f.height);
    v[26] = 1;
    v[28] = (uint8_t)f.bitCount;
    if (f.headerSize >= 40) {
        Put32(v, 30, f.compression);
        Put32(v, 34, (uint32_t)(f.imageSize < 0 ? f.bits.size() : f.imageSize));
        Put32(v, 46, f.colorsUsed);
    }
    if (f.compression == 3 && v.size() >= 70) {
        Put32(v, 54, f.masks[0]);
        Put32(v, 58, f.masks[1]);
        Put32(v, 62, f.masks[2]);
        if (f.headerSize >= 56)
            Put32(v, 66, f.masks[3]);
    }
    for (size_t i = 0; i < f.palette.size(); ++i)
        Put32(v, headers + 4 * i, f.palette[i]);
    memcpy(v.data() + offset, f.bits.data(), f.bits.size());
    return v;
}

struct BmpDecoded {
    bool ok = false;
    unsigned format = GR_FORMATS, levels = 0;
    Coord2u dims{0, 0};
    void** image = nullptr;
    uint32_t* palette = nullptr;
    ~BmpDecoded() { GrImageFree(image); }
    const uint8_t* Level() const { return static_cast<const uint8_t*>(image[0]); }
};

void BmpDecode(const std::vector<uint8_t>& file, BmpDecoded* d, bool wantPalette = false) {
    d->ok = GrImageDecode((unsigned)file.size(), file.data(), &d->image, wantPalette ? &d->palette : nullptr,
                          &d->format, &d->dims, &d->levels);
}

TEST(GrImgBmp, DetectorFormatMapping) {
    // 32-bit without masks: RGB 888, the fourth byte dropped.
    BmpFixture f;
    f.width = 1;
    f.height = 2;
    f.bitCount = 32;
    f.bits = {1, 2, 3, 4, 5, 6, 7, 8};
    BmpDecoded d;
    BmpDecode(MakeBmp(f), &d);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ((unsigned)GR_FORMAT_RGB_888, d.format);
    const uint8_t want[6] = {5, 6, 7, 1, 2, 3};  // bottom-up rows
    EXPECT_EQ(0, memcmp(want, d.Level(), 6));
    // 32-bit with masks 0xFF0000, 0xFF00, 0xFF: XRGB 8888.
    f.compression = 3;
    f.masks[0] = 0xFF0000;
    f.masks[1] = 0xFF00;
    f.masks[2] = 0xFF;
    BmpDecoded x;
    BmpDecode(MakeBmp(f), &x);
    ASSERT_TRUE(x.ok);
    EXPECT_EQ((unsigned)GR_FORMAT_XRGB_8888, x.format);
    // 8-bit, compression 3, 256 colours, zero masks: P 8.
    BmpFixture p;
    p.bitCount = 8;
    p.compression = 3;
    p.colorsUsed = 256;
    p.palette.assign(256, 0x00102030);
    p.bits = {9, 9, 0, 0, 9, 9, 0, 0};
    BmpDecoded pd;
    BmpDecode(MakeBmp(p), &pd, true);
    ASSERT_TRUE(pd.ok);
    EXPECT_EQ((unsigned)GR_FORMAT_P_8, pd.format);
    EXPECT_EQ(0xFF102030u, pd.palette[9]);
    // Without asking for the palette the image becomes RGB 888.
    BmpDecoded pn;
    BmpDecode(MakeBmp(p), &pn);
    ASSERT_TRUE(pn.ok);
    EXPECT_EQ((unsigned)GR_FORMAT_RGB_888, pn.format);
    EXPECT_EQ(0x30, pn.Level()[0]);
}

TEST(GrImgBmp, DetectorRefusals) {
    BmpFixture base;
    base.bits.assign(16, 7);
    struct {
        const char* what;
        BmpFixture f;
    } cases[] = {
        {"size one byte off", base},
        {"zero width", base},
        {"negative height", base},
        {"image size below its rows", base},
        {"bits per pixel 4", base},
        {"rle with 24 bits", base},
        {"level 0 fits one block, its mip chain does not", base},
    };
    cases[0].f.sizeDelta = 1;
    cases[1].f.width = 0;
    cases[2].f.height = (unsigned)-2;
    cases[3].f.imageSize = 8;
    cases[4].f.bitCount = 4;
    cases[5].f.compression = 1;
    // A few bytes of RLE8 can describe 41000 x 41000 pixels: 1.7 GB, the
    // chain the decoder allocates about 2.2 GB, past one block.
    cases[6].f.compression = 1;
    cases[6].f.bitCount = 8;
    cases[6].f.width = cases[6].f.height = 41000;
    cases[6].f.bits = {0, 1};
    AssertCapture capture;
    for (auto& k : cases) {
        const auto file = MakeBmp(k.f);
        unsigned format, levels;
        Coord2u dims;
        EXPECT_FALSE(ImgBmpDetect(file.data(), (unsigned)file.size(), &format, &dims, &levels)) << k.what;
    }
    // A 66-byte file whose 56-byte header would put the alpha mask past
    // the data end.
    BmpFixture h;
    h.headerSize = 56;
    h.compression = 3;
    h.bits.clear();
    auto file = MakeBmp(h);
    file.resize(66);
    Put32(file, 2, 66);
    unsigned format, levels;
    Coord2u dims;
    EXPECT_FALSE(ImgBmpDetect(file.data(), (unsigned)file.size(), &format, &dims, &levels));
    EXPECT_EQ(0u, capture.count());
}

TEST(GrImgBmp, ShortFilesReadWithinTheirData) {
    AssertCapture capture;
    // An 8-bit file too short for masks, marked compression 3: the palette
    // count (bits offset less headers less the mask bytes) would be
    // negative; the image gets no entries instead of 256 read past the data.
    BmpFixture s;
    s.bitCount = 8;
    s.width = 2;
    s.height = 1;
    s.bits = {1, 2, 0, 0};
    auto shortFile = MakeBmp(s);
    Put32(shortFile, 30, 3);
    BmpDecoded sd;
    BmpDecode(shortFile, &sd, true);
    ASSERT_TRUE(sd.ok);
    EXPECT_EQ((unsigned)GR_FORMAT_P_8, sd.format);
    EXPECT_EQ(0xFF000000u, sd.palette[1]);
    EXPECT_EQ(2, sd.Level()[1]);
    // Image size 0 passes the detector; rows the file lacks stay black.
    BmpFixture f;
    f.bitCount = 16;
    f.compression = 3;
    f.masks[0] = 0xF800;
    f.masks[1] = 0x7E0;
    f.masks[2] = 0x1F;
    f.width = 2;
    f.height = 3;
    f.bits = {1, 2, 3, 4};  // one row of three; image size 0 passes the detector
    f.imageSize = 0;
    BmpDecoded d;
    BmpDecode(MakeBmp(f), &d);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ((unsigned)GR_FORMAT_RGB_565, d.format);
    const uint8_t* level = d.Level();
    EXPECT_EQ(0, memcmp(level + 8, f.bits.data(), 4));  // the last image row
    EXPECT_EQ(0u, (unsigned)(level[0] | level[1] | level[4] | level[5]));
    EXPECT_EQ(0u, capture.count());
}

TEST(GrImgBmp, Rle8Reader) {
    struct {
        const char* what;
        std::vector<uint8_t> data;
        std::vector<uint8_t> want;  // 4 x 2, top row first
    } cases[] = {
        {"short line padded with 255", {2, 5, 0, 0, 4, 6, 0, 1}, {6, 6, 6, 6, 5, 5, 255, 255}},
        {"delta leaves 0", {1, 5, 0, 2, 1, 1, 1, 7, 0, 1}, {0, 0, 7, 255, 5, 0, 0, 0}},
        {"end of bitmap fills 255", {3, 4, 0, 1}, {255, 255, 255, 255, 4, 4, 4, 255}},
        {"surplus dropped to the end of line", {6, 3, 2, 8, 0, 0, 1, 9, 0, 1}, {9, 255, 255, 255, 3, 3, 3, 3}},
        {"absolute run with pad", {0, 3, 1, 2, 3, 0, 0, 0, 0, 4, 5, 6, 7, 8}, {5, 6, 7, 8, 1, 2, 3, 255}},
        {"end of line at the start", {0, 0, 2, 1, 0, 1}, {1, 1, 255, 255, 255, 255, 255, 255}},
        {"data ends early", {2, 9}, {255, 255, 255, 255, 9, 9, 255, 255}},
    };
    for (auto& k : cases) {
        uint8_t out[8];
        memset(out, 0xEE, sizeof out);
        ImgBmpReadRle8(out, k.data.data(), k.data.data() + k.data.size(), Coord2u{4, 2});
        EXPECT_EQ(0, memcmp(out, k.want.data(), 8)) << k.what;
    }
}

TEST(GrImgBmp, WriterBytes) {
    // RGB 565: bit fields, raw bits at 68.
    const uint16_t px565[4] = {0x1234, 0x5678, 0x9ABC, 0xDEF0};
    const void* levels565[1] = {px565};
    TArray<uint8_t> out;
    ASSERT_EQ(1, GrImageSaveMemory(&out, "shot.BMP", levels565, nullptr, GR_FORMAT_RGB_565, Coord2u{2, 2}, 1));
    ASSERT_EQ(76u, out.Count());
    const uint8_t* b = out.Ptr();
    EXPECT_EQ(76u, ImgFileLoad32(b + 2));
    EXPECT_EQ(68u, ImgFileLoad32(b + 10));
    EXPECT_EQ(40u, ImgFileLoad32(b + 14));
    EXPECT_EQ(3u, ImgFileLoad32(b + 30));
    EXPECT_EQ(8u, ImgFileLoad32(b + 34));
    EXPECT_EQ(0xF800u, ImgFileLoad32(b + 54));
    EXPECT_EQ(0x7E0u, ImgFileLoad32(b + 58));
    EXPECT_EQ(0x1Fu, ImgFileLoad32(b + 62));
    EXPECT_EQ(0u, ImgFileLoad16(b + 66));  // padding to the bits
    EXPECT_EQ(0x9ABCu, ImgFileLoad16(b + 68));  // bottom row first
    EXPECT_EQ(0x5678u, ImgFileLoad16(b + 74));
    // RGB 888: raw bits at 56, rows padded to 4 bytes.
    const uint8_t px888[3] = {1, 2, 3};
    const void* levels888[1] = {px888};
    ASSERT_EQ(1, GrImageSaveMemory(&out, "bmp", levels888, nullptr, GR_FORMAT_RGB_888, Coord2u{1, 1}, 0));
    ASSERT_EQ(60u, out.Count());
    EXPECT_EQ(56u, ImgFileLoad32(out.Ptr() + 10));
    EXPECT_EQ(0u, ImgFileLoad32(out.Ptr() + 30));
    EXPECT_EQ(0, memcmp(out.Ptr() + 56, "\x01\x02\x03\x00", 4));
    // Formats the writer does not carry, and unknown extensions.
    const void* any[1] = {px888};
    EXPECT_EQ(0, GrImageSaveMemory(&out, "a.bmp", any, nullptr, GR_FORMAT_ARGB_8888, Coord2u{1, 1}, 1));
    EXPECT_EQ(0, GrImageSaveMemory(&out, "a.bmp", any, nullptr, GR_FORMAT_L_8, Coord2u{1, 1}, 1));
    EXPECT_EQ(0, GrImageSaveMemory(&out, "a.gif", any, nullptr, GR_FORMAT_RGB_888, Coord2u{1, 1}, 1));
    // Written files read back.
    ASSERT_EQ(1, GrImageSaveMemory(&out, "x.bmp", levels565, nullptr, GR_FORMAT_RGB_565, Coord2u{2, 2}, 1));
    BmpDecoded d;
    BmpDecode(std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count()), &d);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ((unsigned)GR_FORMAT_RGB_565, d.format);
    EXPECT_EQ(0, memcmp(px565, d.Level(), 8));
}

TEST(GrImgBmp, RleWriterKeepsTheSmallerForm) {
    std::vector<uint32_t> palette(256);
    for (unsigned i = 0; i < 256; ++i)
        palette[i] = 0xFF000000 | i * 0x010101;
    // A single row of 10 equal bytes: (10, byte) (0, 1).
    uint8_t flat[10];
    memset(flat, 42, sizeof flat);
    uint8_t code[16];
    EXPECT_EQ(4u, ImgBmpEncodeRle8(code, code + sizeof code, flat, Coord2u{10, 1}));
    EXPECT_EQ(0, memcmp(code, "\x0A\x2A\x00\x01", 4));
    // A flat 16 x 16 image codes smaller: compression 1, bits right after
    // the palette at 1078.
    std::vector<uint8_t> image(256, 7);
    const void* levels[1] = {image.data()};
    TArray<uint8_t> out;
    ASSERT_EQ(1, GrImageSaveMemory(&out, "flat.rle", levels, palette.data(), GR_FORMAT_P_8, Coord2u{16, 16}, 1));
    EXPECT_EQ(1u, ImgFileLoad32(out.Ptr() + 30));
    EXPECT_EQ(1078u, ImgFileLoad32(out.Ptr() + 10));
    EXPECT_EQ(out.Count(), ImgFileLoad32(out.Ptr() + 2));
    BmpDecoded d;
    BmpDecode(std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count()), &d, true);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(0, memcmp(image.data(), d.Level(), 256));
    // Noise does not: a plain 8-bit file with its bits at 1080.
    for (unsigned i = 0; i < 256; ++i)
        image[i] = (uint8_t)(i * 37 + (i >> 3));
    ASSERT_EQ(1, GrImageSaveMemory(&out, "noise.rle", levels, palette.data(), GR_FORMAT_P_8, Coord2u{16, 16}, 1));
    EXPECT_EQ(0u, ImgFileLoad32(out.Ptr() + 30));
    EXPECT_EQ(1080u, ImgFileLoad32(out.Ptr() + 10));
    EXPECT_EQ(1080u + 256u, out.Count());
    // "bmp" never codes.
    std::vector<uint8_t> flat2(256, 7);
    levels[0] = flat2.data();
    ASSERT_EQ(1, GrImageSaveMemory(&out, "flat.bmp", levels, palette.data(), GR_FORMAT_P_8, Coord2u{16, 16}, 1));
    EXPECT_EQ(0u, ImgFileLoad32(out.Ptr() + 30));
}

// Sizes a bitmap claims beyond its data: an RLE8 file of about a kilobyte
// asks for any size (end of bitmap fills the rest), a raw file with image
// size 0 too.  The decoder's ceiling refuses them before allocating.
TEST(GrImgBmp, CeilingRefusesHugeImages) {
    auto rle = [](unsigned w, unsigned h) {
        BmpFixture f;
        f.bitCount = 8;
        f.compression = 1;
        f.colorsUsed = 256;
        f.palette.assign(256, 0x00102030);
        f.bits = {0, 1};
        f.width = w;
        f.height = h;
        return MakeBmp(f);
    };
    auto raw = [](unsigned w, unsigned h, unsigned bitCount) {
        BmpFixture f;
        f.bitCount = bitCount;
        f.width = w;
        f.height = h;
        f.bits.assign(64, 7);
        f.imageSize = 0;
        return MakeBmp(f);
    };
    const struct {
        const char* why;
        std::vector<uint8_t> file;
    } cases[] = {
        {"RLE8 of 1,080 bytes for 16000 x 16000", rle(16000, 16000)},
        {"RLE8 8192 x 8192: its RGB 888 form passes", rle(8192, 8192)},
        {"RLE8 9000 x 1", rle(9000, 1)},
        {"24-bit 8192 x 8192, image size 0", raw(8192, 8192, 24)},
        {"32-bit 1 x 10000, image size 0", raw(1, 10000, 32)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(imgtest::RefusedByCeiling(c.file)) << c.why;
    // Within the ceiling the same short RLE8 file reads: 255 past the end.
    BmpDecoded d;
    BmpDecode(rle(64, 64), &d, true);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(255, d.Level()[64 * 64 - 1]);
}

TEST(GrImage, SaveMemoryPicksTheWriterByExtension) {
    const uint8_t px[3] = {1, 2, 3};
    const void* levels[1] = {px};
    TArray<uint8_t> out;
    EXPECT_EQ(1, GrImageSaveMemory(&out, "dir.v2/Shot.Bmp", levels, nullptr, GR_FORMAT_RGB_888, Coord2u{1, 1}, 1));
    EXPECT_EQ(0, GrImageSaveMemory(&out, "dir.bmp/shot", levels, nullptr, GR_FORMAT_RGB_888, Coord2u{1, 1}, 1));
    // The extension picks the writer, in any letter case.
    EXPECT_EQ(1, GrImageSaveMemory(&out, "shot.TGA", levels, nullptr, GR_FORMAT_RGB_888, Coord2u{1, 1}, 1));
    unsigned format = 0;
    void** bits = nullptr;
    EXPECT_FALSE(GrImageDecode(3, "abc", &bits, nullptr, &format, nullptr, nullptr));
    EXPECT_EQ((unsigned)GR_FORMATS, format);
    EXPECT_EQ(nullptr, bits);
}

} // namespace
