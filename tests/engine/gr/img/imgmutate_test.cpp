// A seeded mutation loop over one valid file of each image format (texture
// files of both signatures, BMP and RLE8, PCX and DCX, PSD raw and
// PackBits, TGA raw and run-length, DDS plain and cube): bit flips, bytes
// and header fields set to edge values, cuts, tails and moved chunks, a
// few edits a case, each case ending at a no-access page.  No case may
// assert, damage the heap or give a block past the ceiling of decoded
// images.  The seed is fixed, so a failure names a case that repeats.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "engine/gr/grimage.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgmem.h"
#include "support/testsupport.h"
#include "tests/support/testfuzz.h"

namespace {

typedef std::vector<uint8_t> Bytes;

struct MutateRng {
    uint32_t s;
    uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        return s ^ (s >> 16);
    }
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

Bytes Save(const char* name, unsigned format, Coord2u dims, unsigned levels, const void* const* bits,
           const uint32_t* palette = nullptr) {
    TArray<uint8_t> out;
    EXPECT_EQ(1, GrImageSaveMemory(&out, name, bits, palette, format, dims, levels)) << name;
    return Bytes(out.Ptr(), out.Ptr() + out.Count());
}

// One valid file of each format, from the library's writers where it has
// one and by hand for the forms it does not write.
std::vector<std::pair<std::string, Bytes>> Fixtures() {
    std::vector<std::pair<std::string, Bytes>> f;
    std::vector<uint32_t> argb(16 * 8);
    for (unsigned i = 0; i < argb.size(); ++i)
        argb[i] = i < 40 ? 0x80FF2040u : 0x01030507u * i;
    std::vector<uint32_t> palette(256);
    for (unsigned i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u | i * 0x010203u;
    std::vector<uint8_t> p8(16 * 8);
    for (unsigned i = 0; i < p8.size(); ++i)
        p8[i] = (uint8_t)(i < 50 ? 3 : i);

    // Texture files: every level of a DXT5 image, and a terrain file.
    {
        void** img = GrImageAlloc(GR_FORMAT_DXT5, Coord2u{16, 8}, 0, nullptr);
        for (unsigned l = 0; l < 5; ++l) {
            const Coord2u d{16u >> l ? 16u >> l : 1, 8u >> l ? 8u >> l : 1};
            std::vector<uint32_t> level(d.x * d.y);
            for (unsigned i = 0; i < level.size(); ++i)
                level[i] = argb[i % argb.size()];
            const void* from[1] = {level.data()};
            void* to[1] = {img[l]};
            GrImageBlt(to, nullptr, GR_FORMAT_DXT5, from, nullptr, GR_FORMAT_ARGB_8888, d, 1, 0);
        }
        f.emplace_back("ztex", Save("a.ztex", GR_FORMAT_DXT5, Coord2u{16, 8}, 0, img));
        GrImageFree(img);
        void** terrain = GrImageAlloc(GR_FORMAT_DXT3, Coord2u{256, 256}, 1, nullptr);
        memset(terrain[0], 0, 256 * 256);
        for (unsigned b = 0; b < 64 * 64; b += 7)
            ImgDxtEncodeSolid(static_cast<uint32_t*>(terrain[0]) + 4 * b + 2, 0x102030 * (b & 3), false);
        f.emplace_back("zttx", Save("a.zttx", GR_FORMAT_DXT3, Coord2u{256, 256}, 1, terrain));
        GrImageFree(terrain);
    }
    const void* l32[1] = {argb.data()};
    const void* lp8[1] = {p8.data()};
    f.emplace_back("bmp", Save("a.bmp", GR_FORMAT_XRGB_8888, Coord2u{16, 8}, 1, l32));
    f.emplace_back("rle", Save("a.rle", GR_FORMAT_P_8, Coord2u{16, 8}, 1, lp8, palette.data()));
    f.emplace_back("pcx", Save("a.pcx", GR_FORMAT_P_8, Coord2u{16, 8}, 1, lp8, palette.data()));
    {
        std::vector<uint8_t> rgb(16 * 8 * 3);
        for (unsigned i = 0; i < rgb.size(); ++i)
            rgb[i] = (uint8_t)(i < 60 ? 0xC4 : i * 5);
        const void* chain[5] = {rgb.data(), rgb.data(), rgb.data(), rgb.data(), rgb.data()};
        f.emplace_back("dcx", Save("a.dcx", GR_FORMAT_RGB_888, Coord2u{16, 8}, 5, chain));
    }
    f.emplace_back("psd", Save("a.psd", GR_FORMAT_ARGB_8888, Coord2u{16, 8}, 1, l32));
    {
        // Grey 5 x 3 PackBits, two channels (the second not read).
        const uint8_t psd[] = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 5, 0, 8, 0, 1,
                               0, 0, 0, 0,  0, 0, 0, 4, 1, 2, 3, 4, 0, 0, 0, 0, 0, 1,
                               0, 2, 0, 6, 0, 2, 0, 2, 0, 2, 0, 2,
                               0xFC, 9, 4, 1, 2, 3, 4, 5, 0xFC, 6, 0xFC, 7, 0xFC, 8, 0xFC, 9};
        f.emplace_back("psd packbits", Bytes(psd, psd + sizeof psd));
    }
    f.emplace_back("tga", Save("a.tga", GR_FORMAT_ARGB_8888, Coord2u{16, 8}, 1, l32));
    f.emplace_back("tga mapped", Save("b.tga", GR_FORMAT_P_8, Coord2u{16, 8}, 1, lp8, palette.data()));
    {
        void** img = GrImageAlloc(GR_FORMAT_DXT1, Coord2u{16, 8}, 0, nullptr);
        for (unsigned l = 0; l < 5; ++l)
            memset(img[l], 0x5A + l, 8);
        f.emplace_back("dds", Save("a.dds", GR_FORMAT_DXT1, Coord2u{16, 8}, 0, img));
        GrImageFree(img);
    }
    {
        // A cube of ARGB 8888 4 x 4 faces with every level.
        Bytes cube(128, 0);
        memcpy(&cube[0], "DDS ", 4);
        ImgFileStore32(&cube[4], 124);
        ImgFileStore32(&cube[8], 0x21007);
        ImgFileStore32(&cube[12], 4);
        ImgFileStore32(&cube[16], 4);
        ImgFileStore32(&cube[28], 3);
        ImgFileStore32(&cube[76], 32);
        ImgFileStore32(&cube[80], 0x41);
        ImgFileStore32(&cube[88], 32);
        ImgFileStore32(&cube[92], 0xFF0000);
        ImgFileStore32(&cube[96], 0xFF00);
        ImgFileStore32(&cube[100], 0xFF);
        ImgFileStore32(&cube[104], 0xFF000000);
        ImgFileStore32(&cube[112], 0xFE00);
        for (unsigned i = 0; i < 6 * (16 + 4 + 1) * 4; ++i)
            cube.push_back((uint8_t)(i * 7));
        f.emplace_back("dds cube", cube);
    }
    return f;
}

const uint32_t s_edges[] = {0, 1, 2, 3, 4, 0x7F, 0x80, 0xFF, 0x100, 0x1FFF, 0x2000, 0x2001, 0x7FFF, 0x8000, 0xFFFF,
                            0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};

// A few edits of one kind or another; the headers take most of them.
Bytes Mutate(const Bytes& in, MutateRng& rng) {
    Bytes b = in;
    const unsigned edits = 1 + rng.Below(4);
    for (unsigned e = 0; e < edits && !b.empty(); ++e) {
        const uint32_t at = rng.Below(rng.Below(4) ? (uint32_t)(b.size() < 160 ? b.size() : 160) : (uint32_t)b.size());
        switch (rng.Below(7)) {
        case 0:
            b[at] ^= (uint8_t)(1u << rng.Below(8));
            break;
        case 1:
            b[at] = (uint8_t)s_edges[rng.Below(sizeof s_edges / sizeof s_edges[0])];
            break;
        case 2:
        case 3: {
            // A 16- or 32-bit field, either byte order.
            const uint32_t v = s_edges[rng.Below(sizeof s_edges / sizeof s_edges[0])];
            const unsigned width = rng.Below(2) ? 4 : 2;
            const bool big = rng.Below(2) != 0;
            for (unsigned i = 0; i < width && at + i < b.size(); ++i)
                b[at + i] = (uint8_t)(v >> (8 * (big ? width - 1 - i : i)));
            break;
        }
        case 4:
            b.resize(rng.Below((uint32_t)b.size()));
            break;
        case 5:
            for (unsigned n = 1 + rng.Below(48); n; --n)
                b.push_back((uint8_t)rng.Next());
            break;
        default: {
            const uint32_t from = rng.Below((uint32_t)b.size()), n = 1 + rng.Below(16);
            for (uint32_t i = 0; i < n && from + i < b.size() && at + i < b.size(); ++i)
                b[at + i] = b[from + i];
            break;
        }
        }
    }
    return b;
}

struct Tally {
    unsigned cases = 0, decoded = 0, refused = 0, skipped = 0, pastCeiling = 0;
};

// Decodes as the renderer does (plain and cube, the texture expansion);
// images within the ceiling but above a million texels are only detected,
// to keep the loop short.
void RunCase(const uint8_t* data, unsigned bytes, Tally* t) {
    ++t->cases;
    unsigned format = 0, levels = 0;
    Coord2u dims{0, 0};
    if (!GrImageDecode(bytes, data, nullptr, nullptr, &format, &dims, &levels)) {
        ++t->refused;
    } else if ((uint64_t)dims.x * dims.y > (1u << 20) && ImgMemWithinCeiling(format, dims, 0, false)) {
        ++t->skipped;
    } else {
        void** bits = nullptr;
        uint32_t* palette = nullptr;
        const bool wantPalette = (t->cases & 1) != 0;
        if (GrImageDecode(bytes, data, &bits, wantPalette ? &palette : nullptr, &format, &dims, &levels)) {
            ++t->decoded;
            if (MemSize(bits) > IMG_FILE_MAX_BYTES)
                ++t->pastCeiling;
            GrImageFree(bits);
        }
        if ((uint64_t)dims.x * dims.y <= 256 * 256) {
            TArray<uint8_t> out;
            GrImageIsZtex(bytes, data, &out, nullptr);
        }
    }
    void*** cube = nullptr;
    if (GrImageDecodeCube(bytes, data, &cube, &format, &dims, &levels)) {
        if (MemSize(cube) > IMG_FILE_MAX_BYTES)
            ++t->pastCeiling;
        GrImageFree(cube);
    }
}

TEST(GrImgMutate, SeededMutationsOfEveryFormat) {
    const auto fixtures = Fixtures();
    ASSERT_EQ(12u, fixtures.size());
    AssertCapture capture;
    MutateRng rng{0x5EED2026};
    const unsigned perFixture = 300;
    for (const auto& fx : fixtures) {
        // Each fixture is a valid file of its format to start with.
        Tally t;
        ImgFuzzGuard guard(fx.second.size() + 4 * 48 + 64);
        ASSERT_TRUE(guard.Ok());
        RunCase(guard.Place(fx.second.data(), fx.second.size()), (unsigned)fx.second.size(), &t);
        ASSERT_EQ(1u, t.decoded) << fx.first;
        for (unsigned i = 0; i < perFixture; ++i) {
            const Bytes m = Mutate(fx.second, rng);
            RunCase(guard.Place(m.data(), m.size()), (unsigned)m.size(), &t);
            ASSERT_EQ(0u, capture.count()) << fx.first << " case " << i << ": " << capture.entries()[0].expression;
            if (i % 32 == 31) {
                ASSERT_TRUE(ImgFuzzHeapsSound()) << fx.first << " case " << i;
            }
        }
        EXPECT_EQ(0u, t.pastCeiling) << fx.first;
        ASSERT_TRUE(ImgFuzzHeapsSound()) << fx.first;
        // Every format keeps some mutants readable and refuses others.
        EXPECT_GT(t.decoded, 1u) << fx.first;
        EXPECT_GT(t.refused, 0u) << fx.first;
    }
}

} // namespace
