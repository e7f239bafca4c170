// DDS files: the header written field by field, detection by code or
// masks and bit count, levels fitted to the data, cube faces, and the fuzz
// loop over plain and cube files.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/img/imgfile.h"
#include "support/testsupport.h"
#include "tests/support/testfuzz.h"

namespace {

// Offsets count from the start of the file, so they include the four magic bytes: the header size
// is at 4, not 0. Nothing checks the range, so the vector must hold at least offset + 4 bytes.
uint32_t At(const std::vector<uint8_t>& f, unsigned offset) {
    return ImgFileLoad32(&f[offset]);
}

// A header built from the field table, with `data` bytes of pixels.
std::vector<uint8_t> Header(unsigned width, unsigned height, uint32_t flags, unsigned mips, uint32_t pfFlags,
                            const char* code, unsigned bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                            uint32_t caps2, size_t data, unsigned headerSize = 124) {
    // The buffer starts as zeros, so fields not stored below, such as the pitch at offset 20, read
    // as 0. Pixels start at 4 + headerSize: 128 for the default header, 124 for a 120-byte one.
    std::vector<uint8_t> f(4 + headerSize + data, 0);
    memcpy(f.data(), "DDS ", 4);
    ImgFileStore32(&f[4], headerSize);
    ImgFileStore32(&f[8], flags);
    ImgFileStore32(&f[12], height);
    ImgFileStore32(&f[16], width);
    ImgFileStore32(&f[28], mips);
    ImgFileStore32(&f[76], 32);
    // A null code leaves the four bytes at 84 zero, which the "code flag, no code" case relies on.
    ImgFileStore32(&f[80], pfFlags);
    if (code)
        memcpy(&f[84], code, 4);
    ImgFileStore32(&f[88], bits);
    ImgFileStore32(&f[92], r);
    ImgFileStore32(&f[96], g);
    ImgFileStore32(&f[100], b);
    ImgFileStore32(&f[104], a);
    // The field at 112 ends at 116, which is 4 + 112, so a shorter header would put the store in
    // the pixel data or past the buffer.
    if (headerSize >= 112)
        ImgFileStore32(&f[112], caps2);
    // Each pixel byte holds the low byte of its own file offset. A test can therefore tell where a
    // read began: the first byte after a 124-byte header is 128.
    for (size_t i = 4 + headerSize; i < f.size(); ++i)
        f[i] = (uint8_t)i;
    return f;
}

// Most callers leave kind null and check just format, size and level count; the cube tests pass it
// to see that a file was recognised as a cube.
bool Detect(const std::vector<uint8_t>& f, unsigned* format, Coord2u* dims, unsigned* levels,
            unsigned* kind = nullptr) {
    return ImgDdsDetectKind(f.data(), (unsigned)f.size(), format, dims, levels, kind);
}

} // namespace

TEST(GrImgDds, WritesTheHeaderFieldByField) {
    std::vector<uint8_t> pixels(256 * 128 * 4, 0x5A);
    const void* level[1] = {pixels.data()};
    TArray<uint8_t> out;
    ASSERT_EQ(ImgDdsWrite(level, nullptr, GR_FORMAT_ARGB_8888, Coord2u{256, 128}, 1, &out), 1);
    std::vector<uint8_t> f(out.Ptr(), out.Ptr() + out.Count());
    // 256 * 128 * 4 = 131072 pixel bytes plus the 128 bytes of magic and header.
    ASSERT_EQ(f.size(), 131200u);
    EXPECT_EQ(memcmp(f.data(), "DDS ", 4), 0);
    EXPECT_EQ(At(f, 4), 124u);
    // 0x100F is the required 0x1007 (caps, height, width, pixel format) plus 8, which marks the
    // value at offset 20 as a row pitch: 256 pixels of 4 bytes make 1024.
    EXPECT_EQ(At(f, 8), 0x100Fu);
    EXPECT_EQ(At(f, 12), 128u);
    EXPECT_EQ(At(f, 16), 256u);
    EXPECT_EQ(At(f, 20), 1024u);
    EXPECT_EQ(At(f, 80), 0x41u);
    EXPECT_EQ(At(f, 88), 32u);
    EXPECT_EQ(At(f, 92), 0xFF0000u);
    EXPECT_EQ(At(f, 96), 0xFF00u);
    EXPECT_EQ(At(f, 100), 0xFFu);
    EXPECT_EQ(At(f, 104), 0xFF000000u);
    EXPECT_EQ(At(f, 108), 0x1000u);
    EXPECT_EQ(f[128], 0x5A);

    // DXT5 with 9 levels.
    void** img = GrImageAlloc(GR_FORMAT_DXT5, Coord2u{256, 256}, 0, nullptr);
    // Halving 256 x 256 down to 1 x 1 takes nine levels. The pixels are never filled in, so the
    // checks below look at header fields alone.
    ASSERT_EQ(ImgDdsWrite(img, nullptr, GR_FORMAT_DXT5, Coord2u{256, 256}, 9, &out), 1);
    GrImageFree(img);
    f.assign(out.Ptr(), out.Ptr() + out.Count());
    // For a compressed format with mips the flags swap the pitch bit for linear size (0x80000) and
    // add the mip count bit (0x20000). The caps gain the complex and mipmap bits, 8 and 0x400000.
    EXPECT_EQ(At(f, 8), 0xA1007u);
    EXPECT_EQ(At(f, 108), 0x401008u);
    EXPECT_EQ(At(f, 28), 9u);
    EXPECT_EQ(memcmp(&f[84], "DXT5", 4), 0);
    // The linear size covers level 0 alone: 64 x 64 blocks of 16 bytes are 65536, equal to one
    // byte per pixel.
    EXPECT_EQ(At(f, 20), 256u * 256u);

    uint8_t p8[4] = {0};
    const void* p8Level[1] = {p8};
    EXPECT_EQ(ImgDdsWrite(p8Level, nullptr, GR_FORMAT_P_8, Coord2u{2, 2}, 1, &out), 0);
}

TEST(GrImgDds, DetectsByCodeOrByMasksAndBits) {
    unsigned format = 0, levels = 0, kind = 9;
    Coord2u dims{0, 0};
    // The four bits that a header needs: caps 1, height 2, width 4 and pixel format 0x1000. The
    // "no 0x1000" case below drops the last one.
    const uint32_t base = 0x1007;
    // 120-byte header: data at 124.
    auto old = Header(4, 4, base, 0, 0x4, "DXT1", 0, 0, 0, 0, 0, 0, 8, 120);
    ASSERT_TRUE(Detect(old, &format, &dims, &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_DXT1);
    // One 4 x 4 DXT1 block is 8 bytes. Its first byte equals its file offset, so 124 proves that
    // the reader honours the stored header size instead of assuming 128.
    uint8_t block[8];
    void* table[1] = {block};
    ImgDdsRead(old.data(), (unsigned)old.size(), format, dims, levels, table, nullptr);
    EXPECT_EQ(block[0], 124);

    // DXT1 256 x 256: 9 levels declared, data for 8; 12 declared, all there.
    const size_t eight = 32768 + 8192 + 2048 + 512 + 128 + 32 + 8 + 8, nine = eight + 8;
    ASSERT_TRUE(Detect(Header(256, 256, base | 0x20000, 9, 0x4, "DXT1", 0, 0, 0, 0, 0, 0, eight), &format, &dims,
                       &levels));
    EXPECT_EQ(levels, 8u);
    // The 64 surplus bytes rule out the data as the limit; the count stops at nine because 256 x
    // 256 has no further level.
    ASSERT_TRUE(Detect(Header(256, 256, base | 0x20000, 12, 0x4, "DXT1", 0, 0, 0, 0, 0, 0, nine + 64), &format,
                       &dims, &levels));
    EXPECT_EQ(levels, 9u);
    // A huge mip count is capped before fitting.
    ASSERT_TRUE(Detect(Header(4, 4, base | 0x20000, 0xFFFFFFFF, 0x4, "DXT1", 0, 0, 0, 0, 0, 0, 64), &format, &dims,
                       &levels));
    // The levels 4 x 4, 2 x 2 and 1 x 1 use 24 of the 64 bytes, so the size of the image sets the
    // limit here.
    EXPECT_EQ(levels, 3u);

    // 24-bit RGB is RGB 888, 32-bit with the same masks XRGB 8888.
    ASSERT_TRUE(Detect(Header(2, 2, base, 0, 0x40, nullptr, 24, 0xFF0000, 0xFF00, 0xFF, 0, 0, 12), &format, &dims,
                       &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_RGB_888);
    ASSERT_TRUE(Detect(Header(2, 2, base, 0, 0x40, nullptr, 32, 0xFF0000, 0xFF00, 0xFF, 0, 0, 16), &format, &dims,
                       &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_XRGB_8888);
    // The stored bit count is otherwise ignored: ARGB masks with 24 or 0 at
    // offset 88 are ARGB 8888; RGB masks with 16 are XRGB 8888, and with
    // too little data for that the file is refused.
    ASSERT_TRUE(Detect(Header(2, 2, base, 0, 0x41, nullptr, 24, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0, 16), &format,
                       &dims, &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_ARGB_8888);
    ASSERT_TRUE(Detect(Header(2, 2, base, 0, 0x41, nullptr, 0, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0, 16), &format,
                       &dims, &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_ARGB_8888);
    ASSERT_TRUE(Detect(Header(2, 2, base, 0, 0x40, nullptr, 16, 0xFF0000, 0xFF00, 0xFF, 0, 0, 16), &format, &dims,
                       &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_XRGB_8888);
    // Twelve bytes would be enough for 2 x 2 at 24 bits, but the masks make this XRGB 8888, which
    // needs 16.
    EXPECT_FALSE(Detect(Header(2, 2, base, 0, 0x40, nullptr, 16, 0xFF0000, 0xFF00, 0xFF, 0, 0, 12), &format, &dims,
                        &levels));
    // Luminance and alpha-only files.
    ASSERT_TRUE(Detect(Header(2, 2, base, 0, 0x20000, nullptr, 8, 0xFF, 0, 0, 0, 0, 4), &format, &dims, &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_L_8);
    ASSERT_TRUE(Detect(Header(2, 2, base, 0, 0x2, nullptr, 8, 0, 0, 0, 0xFF, 0, 4), &format, &dims, &levels));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_A_8);

    // Some rows sit right at a limit. 8 x 8 DXT1 needs four blocks, 32 bytes, and gets 31. The
    // five-face row has data for six faces but lacks the face bit 0x8000. The huge row has 2^32
    // pixels, a product that wraps to 0 in 32 bits, so a narrow size check would let it through.
    struct Refused {
        const char* why;
        std::vector<uint8_t> file;
    } refused[] = {
        {"127 bytes", std::vector<uint8_t>(127, 0)},
        {"no 0x1000", Header(4, 4, 0x7, 0, 0x4, "DXT1", 0, 0, 0, 0, 0, 0, 8)},
        {"mip flag, count 0", Header(4, 4, base | 0x20000, 0, 0x4, "DXT1", 0, 0, 0, 0, 0, 0, 8)},
        {"header 123", Header(4, 4, base, 0, 0x4, "DXT1", 0, 0, 0, 0, 0, 0, 8, 123)},
        {"code flag, no code", Header(4, 4, base, 0, 0x4, nullptr, 0, 0, 0, 0, 0, 0, 8)},
        {"code, no flag", Header(4, 4, base, 0, 0x40, "DXT1", 32, 0xFF0000, 0xFF00, 0xFF, 0, 0, 64)},
        {"unknown code", Header(4, 4, base, 0, 0x4, "ATI2", 0, 0, 0, 0, 0, 0, 16)},
        {"10-10-10-2", Header(2, 2, base, 0, 0x41, nullptr, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, 0, 16)},
        {"zero width", Header(0, 4, base, 0, 0x4, "DXT1", 0, 0, 0, 0, 0, 0, 8)},
        {"short data", Header(8, 8, base, 0, 0x4, "DXT1", 0, 0, 0, 0, 0, 0, 31)},
        {"five faces", Header(4, 4, base, 0, 0x4, "DXT1", 0, 0, 0, 0, 0, 0x200 | 0x7C00, 48)},
        {"VU 88 of 32 bits", Header(2, 2, base, 0, 0x80000, nullptr, 32, 0xFF, 0xFF00, 0, 0, 0, 16)},
        {"huge", Header(0x10000, 0x10000, base, 0, 0x40, nullptr, 32, 0xFF0000, 0xFF00, 0xFF, 0, 0, 16)},
    };
    for (const Refused& r : refused)
        EXPECT_FALSE(Detect(r.file, &format, &dims, &levels)) << r.why;

    // A whole cube: six faces in order.
    auto cube = Header(4, 4, base, 0, 0x4, "DXT1", 0, 0, 0, 0, 0, 0xFE00, 48);
    ASSERT_TRUE(Detect(cube, &format, &dims, &levels, &kind));
    EXPECT_EQ(kind, 2u);
    // The cube reader takes one level table per face. This file has a single level of one block,
    // so each table has one entry pointing at 8 bytes.
    uint8_t faces[6][8];
    void* faceLevel[6][1];
    void* const* faceTables[6];
    for (unsigned i = 0; i < 6; ++i) {
        faceLevel[i][0] = faces[i];
        faceTables[i] = faceLevel[i];
    }
    ImgDdsReadCube(cube.data(), (unsigned)cube.size(), format, dims, levels, faceTables);
    EXPECT_EQ(faces[0][0], 128);
    // Faces lie one after another, each with its levels together. Face 5 starts after five blocks
    // of 8 bytes, at 128 + 40 = 168.
    EXPECT_EQ(faces[5][0], 128 + 40);
    // One face is fitted: a cube file with five faces' data is detected
    // (its plain decode reads face +X); the cube loader refuses it.
    auto five = Header(4, 4, base, 0, 0x4, "DXT1", 0, 0, 0, 0, 0, 0xFE00, 40);
    ASSERT_TRUE(Detect(five, &format, &dims, &levels, &kind));
    EXPECT_EQ(kind, 2u);
}

// Cube files: every claim the data or the ceiling cannot hold gives the
// error result and a log line, never an assertion or an out-of-memory
// report; a whole cube within both decodes.
TEST(GrImgDds, CubeDecodeRefusesWhatItCannotHold) {
    const uint32_t base = 0x1007, cubeCaps = 0xFE00;
    // The expected log line tells which check refused the file. The 16384 x 4 file carries all six
    // faces, 32768 bytes each, so the side limit alone can refuse it. The 8192 x 8192 file has one
    // face of data yet must report the ceiling, so that check comes before the six-face check. The
    // 2048 file has 16 MiB, one face's top level, so the detector accepts it and the loader must
    // refuse.
    const struct {
        const char* why;
        std::vector<uint8_t> file;
        const wchar_t* line;
    } cases[] = {
        {"six faces 16384 x 4 (past the side)", Header(16384, 4, base, 0, 0x4, "DXT1", 0, 0, 0, 0, 0, cubeCaps,
                                                       6 * 16384 * 2), L"cube image of 16384 x 4"},
        {"six faces 8192 x 8192 DXT1 (past the bytes)",
         Header(8192, 8192, base, 0, 0x4, "DXT1", 0, 0, 0, 0, 0, cubeCaps, 8192 * 8192 / 2), L"cube image of 8192"},
        {"2048 ARGB faces, all levels, one face of data",
         Header(2048, 2048, base | 0x20000, 12, 0x41, nullptr, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, cubeCaps,
                2048 * 2048 * 4), L"fewer than six faces"},
        {"five faces' data", Header(4, 4, base, 0, 0x4, "DXT1", 0, 0, 0, 0, 0, cubeCaps, 40),
         L"fewer than six faces"},
    };
    AssertCapture capture;
    for (const auto& c : cases) {
        // Declared inside the loop so that a line logged for one case is not taken for the next
        // one's.
        TestLogLines log;
        void*** bits = nullptr;
        unsigned format = 0, levels = 0;
        Coord2u dims{0, 0};
        EXPECT_FALSE(GrImageDecodeCube((unsigned)c.file.size(), c.file.data(), &bits, &format, &dims, &levels))
            << c.why;
        // A refusal must leave the pointer null, so the caller has nothing to free.
        EXPECT_EQ(nullptr, bits) << c.why;
        EXPECT_TRUE(log.Saw(c.line)) << c.why;
    }
    EXPECT_EQ(0u, capture.count());
    auto whole = Header(4, 4, base, 0, 0x4, "DXT1", 0, 0, 0, 0, 0, cubeCaps, 48);
    void*** bits = nullptr;
    unsigned format = 0, levels = 0;
    Coord2u dims{0, 0};
    ASSERT_TRUE(GrImageDecodeCube((unsigned)whole.size(), whole.data(), &bits, &format, &dims, &levels));
    // The result is indexed by face and then by level; the offset pattern shows that faces 0 and 5
    // came from the right places.
    EXPECT_EQ(128, static_cast<const uint8_t*>(bits[0][0])[0]);
    EXPECT_EQ(128 + 40, static_cast<const uint8_t*>(bits[5][0])[0]);
    GrImageFree(bits);
}

namespace {

// Plain files through the reader, cube files through the cube loader (the
// detector fits one face; the loader checks the six).
void DecodeDds(const uint8_t* data, unsigned bytes) {
    unsigned format = 0, levels = 0, kind = 0;
    Coord2u dims{0, 0};
    if (!ImgDdsDetectKind(data, bytes, &format, &dims, &levels, &kind))
        return;
    // Keeps mutated size fields from causing large allocations: a file above 2^20 pixels per face
    // is skipped. The cast makes the product 64 bits wide; without it 65536 x 65536 would wrap to
    // 0 and pass.
    if ((uint64_t)dims.x * dims.y > 1u << 20)
        return;
    if (kind == 2) {
        void*** cube = nullptr;
        // Detection checks one face, so the loader can still refuse the file here. That is a valid
        // outcome, with nothing to free.
        if (GrImageDecodeCube(bytes, data, &cube, &format, &dims, &levels))
            GrImageFree(cube);
        return;
    }
    // The image is allocated from the detector's own format, size and fitted level count, and the
    // reader gets the same values, so an error in the fitting would show up as a read or write out
    // of bounds.
    void** image = GrImageAlloc(format, dims, levels, nullptr);
    ImgDdsRead(data, bytes, format, dims, levels, image, nullptr);
    GrImageFree(image);
}

} // namespace

TEST(GrImgDds, FuzzedPlainAndCubeFiles) {
    // The data sizes are exact, so a mutated size or count soon claims more than is there. DXT5 8
    // x 8 is four blocks of 16 and then one block for each of three smaller levels; the cube has
    // three 8-byte levels per face; the RGB file is 3 * 2 * 3 = 18 bytes with unpadded rows.
    const auto plain = Header(8, 8, 0x21007, 4, 0x4, "DXT5", 0, 0, 0, 0, 0, 0, 64 + 16 + 16 + 16);
    const auto cube = Header(4, 4, 0x21007, 3, 0x4, "DXT1", 0, 0, 0, 0, 0, 0xFE00, 6 * 24);
    const auto rgb = Header(3, 2, 0x1007, 0, 0x40, nullptr, 24, 0xFF0000, 0xFF00, 0xFF, 0, 0, 18);
    AssertCapture capture;
    // A fixed start makes failures repeatable, and each file gets its own seed: 77, 78 and 79.
    uint32_t seed = 77;
    for (const auto* f : {&plain, &cube, &rgb}) {
        ASSERT_TRUE(ImgFuzzCases(*f, seed++, 300, DecodeDds));
        EXPECT_EQ(0u, capture.count());
    }
}
