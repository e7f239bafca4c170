// Image blocks: level arithmetic, block layouts with pointer-sized slots,
// resizing in place and by copy, validation of damaged blocks, and the one
// check that keeps oversized images from allocating short blocks.
#include <gtest/gtest.h>
#include <string.h>

#include "base/os/win32/exe/exeheap.h"
#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgmem.h"
#include "support/testsupport.h"

namespace {

const size_t P = sizeof(void*);

uint8_t* At(void* block, size_t offset) {
    return static_cast<uint8_t*>(block) + offset;
}

// A copy of a plain block at a new address with `extra` bytes behind it,
// its level pointers moved along.
void** Rebased(void** block, size_t extra) {
    size_t size = MemSize(block);
    void** copy = static_cast<void**>(MemAlloc(size + extra, MEM_FLAG_ZERO, __FILE__, __LINE__));
    memcpy(copy, block, size);
    for (unsigned i = 0; copy[i]; ++i)
        copy[i] = At(copy, At(block[i], 0) - At(block, 0));
    return copy;
}

} // namespace

TEST(GrImgMem, LevelCountsAndSizes) {
    struct Case {
        unsigned x, y, levels;
    } counts[] = {{256, 256, 9}, {257, 1, 9}, {383, 2, 9}, {384, 1, 10}, {1, 511, 10}, {3, 3, 3},
                  {5, 1, 3},     {6, 6, 4},   {1, 1, 1},   {3072, 8, 13}, {0xFFFFFFFF, 1, 33}};
    for (const Case& c : counts)
        EXPECT_EQ(ImgCalcLevelCount(Coord2u{c.x, c.y}), c.levels) << c.x << " x " << c.y;

    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_DXT1, Coord2u{1, 1}, 0), 8u);
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_DXT1, Coord2u{4, 4}, 0), 8u);
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_DXT5, Coord2u{2, 2}, 0), 16u);
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_DXT5, Coord2u{4, 4}, 0), 16u);
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_RGB_888, Coord2u{5, 3}, 1), 6u);
    EXPECT_EQ(ImgCalcFormatLevelSize(GR_FORMAT_ARGB_8888, Coord2u{16, 2}, 9), 4u);
    // A 65535 x 65535 DXT5 level is 2^32 bytes, not 0.
    EXPECT_EQ(ImgCalcLevelSize64(8, Coord2u{4, 4}, Coord2u{65535, 65535}, 0), 0x100000000ull);

    AssertCapture capture;
    EXPECT_EQ(ImgCalcLevelCount(Coord2u{0, 4}), 0u);
    EXPECT_TRUE(capture.saw("dims.x"));
    ImgCalcLevelSize(8, Coord2u{3, 1}, Coord2u{4, 4}, 0);
    EXPECT_TRUE(capture.saw("MathIsPow2(multiple)"));
}

TEST(GrImgMem, PlainAndCubeLayouts) {
    // 1 x 1: one level, 12 slots, the level rounded up to 4 bytes.
    uint32_t* palette = reinterpret_cast<uint32_t*>(1);
    void** one = ImgMemAlloc(GR_FORMAT_ARGB_8888, Coord2u{1, 1}, 0, &palette);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(palette, nullptr);
    EXPECT_EQ(MemSize(one), 12 * P + 4);                 // 100 bytes on 64-bit, 52 on 32-bit
    EXPECT_EQ(one[0], At(one, 12 * P));
    for (unsigned i = 1; i < 12; ++i)
        EXPECT_EQ(one[i], nullptr);
    MemFree(one);

    // 256 x 256 full chain: 9 levels, 14 slots, 1 x 1 first, level 0 last.
    void** chain = ImgMemAlloc(GR_FORMAT_ARGB_8888, Coord2u{256, 256}, 20, nullptr);
    ASSERT_NE(chain, nullptr);
    size_t levelBytes = 4 * (65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1);
    EXPECT_EQ(MemSize(chain), 14 * P + levelBytes);
    EXPECT_EQ(chain[8], At(chain, 14 * P));
    EXPECT_EQ(chain[7], At(chain, 14 * P + 4));
    EXPECT_EQ(chain[0], At(chain, 14 * P + levelBytes - 4 * 65536));
    EXPECT_EQ(chain[9], nullptr);
    EXPECT_EQ(chain[13], nullptr);
    MemFree(chain);

    // P 8 with a palette: the palette right after the table, levels after it.
    void** p8 = ImgMemAlloc(GR_FORMAT_P_8, Coord2u{4, 4}, 0, &palette);
    ASSERT_NE(p8, nullptr);
    EXPECT_EQ(palette, reinterpret_cast<uint32_t*>(At(p8, 12 * P)));
    EXPECT_EQ(p8[2], At(p8, 12 * P + 1024));
    EXPECT_EQ(p8[1], At(p8, 12 * P + 1024 + 4));
    EXPECT_EQ(p8[0], At(p8, 12 * P + 1024 + 8));
    EXPECT_EQ(MemSize(p8), 12 * P + 1024 + 24);
    MemFree(p8);
    p8 = ImgMemAlloc(GR_FORMAT_P_8, Coord2u{4, 4}, 0, nullptr);
    EXPECT_EQ(p8[2], At(p8, 12 * P));
    EXPECT_EQ(MemSize(p8), 12 * P + 24);
    MemFree(p8);

    // Cube: six face pointers, then six faces laid out as plain blocks.
    void*** cube = ImgMemAllocCube(GR_FORMAT_ARGB_8888, Coord2u{4, 4}, 0);
    ASSERT_NE(cube, nullptr);
    size_t faceBytes = 12 * P + 4 * (16 + 4 + 1);
    EXPECT_EQ(MemSize(cube), 6 * P + 6 * faceBytes);
    for (unsigned f = 0; f < 6; ++f) {
        void** face = cube[f];
        EXPECT_EQ(reinterpret_cast<uint8_t*>(face), At(cube, 6 * P + f * faceBytes));
        EXPECT_EQ(face[2], At(face, 12 * P));
        EXPECT_EQ(face[0], At(face, 12 * P + 4 + 16));
        EXPECT_EQ(face[3], nullptr);
    }
    EXPECT_TRUE(ImgMemValidateCube(cube, GR_FORMAT_ARGB_8888, Coord2u{4, 4}, 0));
    EXPECT_FALSE(ImgMemValidateCube(cube, GR_FORMAT_ARGB_8888, Coord2u{4, 4}, 2));
    void** keep = cube[3];
    cube[3] = cube[2];
    EXPECT_FALSE(ImgMemValidateCube(cube, GR_FORMAT_ARGB_8888, Coord2u{4, 4}, 0));
    cube[3] = keep;
    cube[5][4] = cube;
    EXPECT_FALSE(ImgMemValidateCube(cube, GR_FORMAT_ARGB_8888, Coord2u{4, 4}, 0));
    MemFree(cube);

    AssertCapture capture;
    EXPECT_EQ(ImgMemAllocCube(GR_FORMAT_P_8, Coord2u{4, 4}, 0), nullptr);
    EXPECT_TRUE(capture.saw("!(ImgFmtClassify(format) & IMG_FMT_PALETTED)"));
    EXPECT_EQ(ImgMemAlloc(GR_FORMATS, Coord2u{4, 4}, 0, nullptr), nullptr);
    EXPECT_TRUE(capture.saw("format < GR_FORMATS"));
}

TEST(GrImgMem, OversizedImagesNeverGetShortBlocks) {
    struct Case {
        unsigned format, x, y, levels;
        bool fits;
    } cases[] = {
        {GR_FORMAT_DXT5, 65535, 65535, 1, false},      // 2^32 bytes: 0 in 32 bits
        {GR_FORMAT_ARGB_8888, 32768, 32768, 1, false},
        {GR_FORMAT_ARGB_8888, 0xFFFFFFFF, 0xFFFFFFFF, 0, false},
        {GR_FORMAT_DXT1, 0xFFFFFFFF, 0xFFFFFFFF, 1, false},
        {GR_FORMAT_ARGB_8888, 16384, 16384, 1, true},
        {GR_FORMAT_ARGB_8888, 4096, 4096, 0, true},
        {GR_FORMAT_P_8, 1, 1, 0, true},
        {GR_FORMAT_ARGB_8888, 0, 4, 0, false},
        {GR_FORMATS, 4, 4, 0, false},
    };
    AssertCapture capture;
    for (const Case& c : cases)
        EXPECT_EQ(ImgMemFits(c.format, Coord2u{c.x, c.y}, c.levels), c.fits) << c.format << " " << c.x;
    EXPECT_EQ(capture.count(), 0u);

    // Allocation refuses it too rather than allocating the cut size.
    EXPECT_EQ(ImgMemAlloc(GR_FORMAT_DXT5, Coord2u{65535, 65535}, 1, nullptr), nullptr);
    EXPECT_TRUE(capture.saw("bytes < MAX_ALLOC"));
}

TEST(GrImgMem, ResizesByTheTopLevelInPlaceOrByCopy) {
    // 64 x 64 with seven levels (12 slots) gains its top level and loses it
    // again; the other levels keep their bytes.
    void** block = ImgMemAlloc(GR_FORMAT_ARGB_8888, Coord2u{64, 64}, 0, nullptr);
    ASSERT_NE(block, nullptr);
    for (unsigned l = 0; l < 7; ++l)
        memset(block[l], 0x10 + l, ImgCalcFormatLevelSize(GR_FORMAT_ARGB_8888, Coord2u{64, 64}, l));
    void** grown = ImgMemResizeFormat(block, GR_FORMAT_ARGB_8888, Coord2u{128, 128}, 8);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(ImgMemValidate(grown, GR_FORMAT_ARGB_8888, Coord2u{128, 128}, 8, nullptr));
    for (unsigned k = 0; k < 7; ++k) {
        unsigned bytes = ImgCalcFormatLevelSize(GR_FORMAT_ARGB_8888, Coord2u{64, 64}, k);
        EXPECT_EQ(static_cast<uint8_t*>(grown[k + 1])[0], 0x10 + k);
        EXPECT_EQ(static_cast<uint8_t*>(grown[k + 1])[bytes - 1], 0x10 + k);
    }
    EXPECT_EQ(At(grown[0], 4 * 128 * 128), At(grown, MemSize(grown)));   // appended at the end
    void** shrunk = ImgMemResizeFormat(grown, GR_FORMAT_ARGB_8888, Coord2u{64, 64}, 0);
    ASSERT_NE(shrunk, nullptr);
    EXPECT_TRUE(ImgMemValidate(shrunk, GR_FORMAT_ARGB_8888, Coord2u{64, 64}, 0, nullptr));
    for (unsigned k = 0; k < 7; ++k)
        EXPECT_EQ(static_cast<uint8_t*>(shrunk[k])[0], 0x10 + k);
    // The same level count returns the block unchanged.
    EXPECT_EQ(ImgMemResizeFormat(shrunk, GR_FORMAT_ARGB_8888, Coord2u{64, 64}, 7), shrunk);
    MemFree(shrunk);

    // 1 x 64 (seven levels, 12 slots) to 1 x 2048 (twelve levels): too few
    // slots, so the block moves; old level k becomes new level k + 5.
    block = ImgMemAlloc(GR_FORMAT_L_8, Coord2u{1, 64}, 0, nullptr);
    for (unsigned l = 0; l < 7; ++l)
        memset(block[l], 0x20 + l, 64 >> l);
    void** moved = ImgMemResizeFormat(block, GR_FORMAT_L_8, Coord2u{1, 2048}, 0);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, block);
    EXPECT_TRUE(ImgMemValidate(moved, GR_FORMAT_L_8, Coord2u{1, 2048}, 0, nullptr));
    for (unsigned k = 0; k < 7; ++k) {
        EXPECT_EQ(static_cast<uint8_t*>(moved[k + 5])[0], 0x20 + k);
        EXPECT_EQ(static_cast<uint8_t*>(moved[k + 5])[(64 >> k) - 1], 0x20 + k);
    }
    MemFree(moved);
}

TEST(GrImgMem, ValidationAnswersZeroForDamagedBlocks) {
    const Coord2u dims = {16, 8};
    void** good = ImgMemAlloc(GR_FORMAT_RGB_565, dims, 0, nullptr);
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(ImgMemValidate(good, GR_FORMAT_RGB_565, dims, 0, nullptr));
    EXPECT_TRUE(ImgMemValidate(good, GR_FORMAT_RGB_565, dims, 5, nullptr));

    AssertCapture capture;
    struct Case {
        const char* name;
        void (*damage)(void** block);
    } cases[] = {
        {"spare slot set", [](void** b) { b[7] = b; }},
        {"level moved", [](void** b) { b[1] = At(b[1], 4); }},
        {"smallest level before the table end", [](void** b) { b[4] = At(b, P); }},
        {"smallest level past the block", [](void** b) { b[4] = At(b, 1 << 20); }},
        {"smallest level below the block", [](void** b) { b[4] = At(b[0], 0) - (1 << 20); }},
    };
    for (const Case& c : cases) {
        void** copy = Rebased(good, 0);
        EXPECT_TRUE(ImgMemValidate(copy, GR_FORMAT_RGB_565, dims, 0, nullptr)) << c.name;
        c.damage(copy);
        EXPECT_FALSE(ImgMemValidate(copy, GR_FORMAT_RGB_565, dims, 0, nullptr)) << c.name;
        MemFree(copy);
    }
    // Other formats, dimensions and level counts.
    EXPECT_FALSE(ImgMemValidate(good, GR_FORMAT_ARGB_8888, dims, 0, nullptr));
    EXPECT_FALSE(ImgMemValidate(good, GR_FORMAT_RGB_565, Coord2u{16, 16}, 0, nullptr));
    EXPECT_FALSE(ImgMemValidate(good, GR_FORMAT_RGB_565, dims, 3, nullptr));
    // Up to 4096 spare bytes behind the layout are accepted, more are not.
    void** roomy = Rebased(good, 4096);
    EXPECT_TRUE(ImgMemValidate(roomy, GR_FORMAT_RGB_565, dims, 0, nullptr));
    MemFree(roomy);
    roomy = Rebased(good, 4100);
    EXPECT_FALSE(ImgMemValidate(roomy, GR_FORMAT_RGB_565, dims, 0, nullptr));
    MemFree(roomy);
    MemFree(good);

    // Foreign buffers: too small for the table, or all ones.
    void* tiny = MemAlloc(8, MEM_FLAG_ZERO, __FILE__, __LINE__);
    EXPECT_FALSE(ImgMemValidate(tiny, GR_FORMAT_RGB_565, dims, 0, nullptr));
    MemFree(tiny);
    void* ones = MemAlloc(256, 0, __FILE__, __LINE__);
    memset(ones, 0xFF, 256);
    EXPECT_FALSE(ImgMemValidate(ones, GR_FORMAT_RGB_565, dims, 0, nullptr));
    MemFree(ones);
    EXPECT_FALSE(ImgMemValidate(nullptr, GR_FORMAT_RGB_565, dims, 0, nullptr));
    EXPECT_EQ(capture.count(), 0u);

    // P 8: the palette counts only when a palette is given.
    uint32_t* palette = nullptr;
    void** p8 = ImgMemAlloc(GR_FORMAT_P_8, dims, 0, &palette);
    EXPECT_TRUE(ImgMemValidate(p8, GR_FORMAT_P_8, dims, 0, palette));
    EXPECT_FALSE(ImgMemValidate(p8, GR_FORMAT_P_8, dims, 0, nullptr));
    MemFree(p8);
    p8 = ImgMemAlloc(GR_FORMAT_P_8, dims, 0, nullptr);
    EXPECT_TRUE(ImgMemValidate(p8, GR_FORMAT_P_8, dims, 0, nullptr));
    EXPECT_FALSE(ImgMemValidate(p8, GR_FORMAT_P_8, dims, 0, p8));
    MemFree(p8);
}
