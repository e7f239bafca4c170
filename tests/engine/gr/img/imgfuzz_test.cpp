// Downloaded and disk files through the image decoder: truncations and bit
// flips of small ZTEX, ZTTX, BMP and PSD fixtures never read past the data,
// never damage the heap and never reach an assertion.
#include <gtest/gtest.h>
#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfile.h"
#include "support/testsupport.h"
#include "tests/support/testfuzz.h"

namespace {

std::vector<uint8_t> Save(const char* name, unsigned format, Coord2u dims, unsigned levels, void** bits,
                          const uint32_t* palette = nullptr) {
    TArray<uint8_t> out;
    EXPECT_EQ(1, GrImageSaveMemory(&out, name, bits, palette, format, dims, levels));
    return std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count());
}

// Decodes (and, for texture files, expands) the bytes; images past a
// budget are detected but not decoded, to keep the loop fast.
void DecodeCase(const uint8_t* data, unsigned bytes) {
    unsigned format = 0, levels = 0;
    Coord2u dims{0, 0};
    if (!GrImageDecode(bytes, data, nullptr, nullptr, &format, &dims, &levels))
        return;
    if ((uint64_t)dims.x * dims.y > 1u << 20)
        return;
    void** bits = nullptr;
    uint32_t* palette = nullptr;
    if (GrImageDecode(bytes, data, &bits, &palette, &format, &dims, &levels))
        GrImageFree(bits);
    TArray<uint8_t> out;
    GrImageIsZtex(bytes, data, &out, nullptr);
}

TEST(GrImgFuzz, TruncationsAndBitFlips) {
    std::vector<std::vector<uint8_t>> fixtures;
    // ZTEX DXT1 16 x 8, all levels: transparent, solid and plain blocks.
    {
        void** img = GrImageAlloc(GR_FORMAT_DXT1, Coord2u{16, 8}, 0, nullptr);
        for (unsigned l = 0; l < 5; ++l) {
            uint32_t* w = static_cast<uint32_t*>(img[l]);
            const unsigned blocks = l == 0 ? 8 : l == 1 ? 2 : 1;
            for (unsigned i = 0; i < blocks; ++i) {
                if (i % 3 == 0) {
                    w[2 * i] = 0xFFFFFFFE;
                    w[2 * i + 1] = 0xFFFFFFFF;
                } else if (i % 3 == 1) {
                    ImgDxtEncodeSolid(w + 2 * i, 0x204060, true);
                } else {
                    w[2 * i] = 0x12345678 * (i + 1);
                    w[2 * i + 1] = 0x9ABCDEF0 ^ i;
                }
            }
        }
        fixtures.push_back(Save("a.ztex", GR_FORMAT_DXT1, Coord2u{16, 8}, 0, img));
        GrImageFree(img);
    }
    // ZTEX DXT5 8 x 8, one level: uniform alpha and raw halves.
    {
        void** img = GrImageAlloc(GR_FORMAT_DXT5, Coord2u{8, 8}, 1, nullptr);
        uint32_t* w = static_cast<uint32_t*>(img[0]);
        for (unsigned i = 0; i < 4; ++i) {
            ImgDxtEncodeAlphaSolid(w + 4 * i, i < 2 ? 0x80 : 0);
            w[4 * i + 2] = 0x0000FFFF + i;
            w[4 * i + 3] = 0x5555AAAA;
        }
        fixtures.push_back(Save("b.ztex", GR_FORMAT_DXT5, Coord2u{8, 8}, 1, img));
        GrImageFree(img);
    }
    // BMP: RGB 565 with bit fields, 24-bit, and a P 8 RLE8 file.
    {
        const uint16_t px[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        const void* l565[1] = {px};
        TArray<uint8_t> out;
        GrImageSaveMemory(&out, "c.bmp", l565, nullptr, GR_FORMAT_RGB_565, Coord2u{3, 4}, 1);
        fixtures.emplace_back(out.Ptr(), out.Ptr() + out.Count());
        const uint8_t rgb[3 * 5 * 2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        const void* l888[1] = {rgb};
        GrImageSaveMemory(&out, "d.bmp", l888, nullptr, GR_FORMAT_RGB_888, Coord2u{5, 2}, 1);
        fixtures.emplace_back(out.Ptr(), out.Ptr() + out.Count());
        std::vector<uint32_t> palette(256, 0xFF102030);
        palette[3] = 0x80FFFFFF;
        uint8_t p8[16 * 4];
        for (unsigned i = 0; i < sizeof p8; ++i)
            p8[i] = (uint8_t)(i < 40 ? 3 : i);
        const void* lp8[1] = {p8};
        GrImageSaveMemory(&out, "e.rle", lp8, palette.data(), GR_FORMAT_P_8, Coord2u{16, 4}, 1);
        fixtures.emplace_back(out.Ptr(), out.Ptr() + out.Count());
    }
    // PSD: ARGB 8888 uncompressed as written, and an L 8 PackBits file.
    {
        uint32_t px[6] = {0x80102030, 0x40405060, 0xFF708090, 0x00A0B0C0, 1, 2};
        const void* l32[1] = {px};
        TArray<uint8_t> out;
        GrImageSaveMemory(&out, "f.psd", l32, nullptr, GR_FORMAT_ARGB_8888, Coord2u{3, 2}, 1);
        fixtures.emplace_back(out.Ptr(), out.Ptr() + out.Count());
        const uint8_t rle[] = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 4, 0, 8,
                               0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 1, 2, 0, 0, 0, 0, 0, 1,
                               0, 2, 0, 5, 0, 2, 0, 2,                     // counts: 2 channels x 2 rows
                               0xFD, 9, 3, 1, 2, 3, 4, 0xFD, 5, 0xFD, 6};
        fixtures.emplace_back(rle, rle + sizeof rle);
    }
    AssertCapture capture;
    uint32_t seed = 2024;
    for (auto& f : fixtures) {
        ASSERT_TRUE(ImgFuzzCases(f, seed++, 400, DecodeCase));
        EXPECT_EQ(0u, capture.count());
    }
}

} // namespace
