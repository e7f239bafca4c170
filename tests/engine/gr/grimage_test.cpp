// The renderer's image wrappers: palettes dropped by what the caller asks
// for, files written by extension and read back, mip levels built in
// ARGB 8888, rectangles on block boundaries, and the texture-file check that
// leaves other data alone.
#include "engine/gr/grimage.h"

#include <stdio.h>
#include <string>
#include <vector>

#include "engine/gr/img/imgfmt.h"
#include "support/testsupport.h"

namespace {

// A colour-mapped TGA (type 1, top-down) of 4 x 4 pixels with 32-bit map
// entries (blue, green, red, alpha).
std::vector<uint8_t> MappedTga(const std::vector<uint32_t>& map, const std::vector<uint8_t>& indexes) {
    // The 18-byte TGA header. Fields not set below stay 0, among them the id length, so the colour
    // map follows the header directly.
    std::vector<uint8_t> f(18, 0);
    f[1] = 1;
    f[2] = 1;
    // Only the low byte of the 16-bit map length is written, which limits the map to 255 entries.
    f[5] = (uint8_t)map.size();
    f[7] = 32;
    f[12] = 4;
    f[14] = 4;
    f[16] = 8;
    f[17] = 0x20;
    // Lowest byte first, which gives the blue, green, red, alpha order: 0x8000FF00 is stored as 00
    // FF 00 80.
    for (uint32_t argb : map)
        for (unsigned i = 0; i < 4; ++i)
            f.push_back((uint8_t)(argb >> (8 * i)));
    // One byte per pixel without row padding, so the caller must pass 16 of them for the 4 x 4
    // image.
    f.insert(f.end(), indexes.begin(), indexes.end());
    return f;
}

// Converts one level of whatever format to ARGB 8888, so that tests can compare pixels by value.
std::vector<uint32_t> ToArgb(const void* level, unsigned format, const Coord2u& dims) {
    std::vector<uint32_t> argb(dims.x * dims.y);
    // The blit takes arrays with one pointer per mip level, hence the arrays of one.
    void* dest[1] = {argb.data()};
    const void* source[1] = {level};
    GrImageBlt(dest, nullptr, GR_FORMAT_ARGB_8888, source, nullptr, format, dims, 1, 0);
    return argb;
}

} // namespace

TEST(GrImageWrap, PalettesGoUnlessTheCallerAsksForThem) {
    // Every pixel uses entry 1, the one that differs between the cases, so whichever pixel is read
    // shows c.second.
    const std::vector<uint8_t> indexes(16, 1);
    const struct {
        uint32_t second;
        // The format expected without a palette. It follows the alpha of the map entries: one that
        // is not 0xFF is enough to keep an alpha channel.
        unsigned plain;
    } cases[] = {
        {0xFF00FF00, GR_FORMAT_RGB_888},      // every entry opaque
        {0x8000FF00, GR_FORMAT_ARGB_8888},    // one entry translucent
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> file = MappedTga({0xFFFF0000, c.second}, indexes);
        void** bits = nullptr;
        uint32_t* palette = nullptr;
        unsigned format = 0;
        Coord2u dims;
        unsigned levels = 0;
        // The palette argument is null, so the pixels come back already looked up and there are no
        // indexes left to resolve.
        ASSERT_TRUE(GrImageDecode((unsigned)file.size(), file.data(), &bits, nullptr, &format, &dims, &levels));
        EXPECT_EQ(format, c.plain);
        const std::vector<uint32_t> argb = ToArgb(bits[0], format, dims);
        // RGB 888 stores no alpha, and converting it to ARGB fills in 0xFF. In the other case the
        // 0x80 of the map entry has to survive.
        EXPECT_EQ(argb[5], c.plain == GR_FORMAT_RGB_888 ? 0xFF00FF00u : 0x8000FF00u);
        GrImageFree(bits);

        // Asked for, the palette stays; asked for the format only, the
        // format is still the one the caller would get.
        ASSERT_TRUE(GrImageDecode((unsigned)file.size(), file.data(), &bits, &palette, &format, nullptr, nullptr));
        EXPECT_EQ(format, (unsigned)GR_FORMAT_P_8);
        EXPECT_EQ(palette[1], c.second);
        GrImageFree(bits);
        // With no place for the bits, only the format is reported and there is no image to free.
        ASSERT_TRUE(GrImageDecode((unsigned)file.size(), file.data(), nullptr, nullptr, &format, nullptr, nullptr));
        EXPECT_EQ(format, c.plain);
    }
}

TEST(GrImageWrap, FilesAreWrittenByExtensionAndReadBack) {
    TempDir dir;
    std::vector<uint32_t> pixels(64 * 48, 0xFF336699);
    const void* levels[1] = {pixels.data()};
    // The upper-case extension shows that its case does not matter.
    const std::wstring jpg = dir.file(L"Shot.JPG");
    ASSERT_TRUE(GrImageSaveFile(jpg.c_str(), levels, nullptr, GR_FORMAT_XRGB_8888, Coord2u{64, 48}, 1));
    const std::string bytes = TestReadFile(jpg);
    ASSERT_GE(bytes.size(), 2u);
    // FF D8 is the marker every JPEG file starts with, so the extension really chose the encoder.
    EXPECT_EQ((uint8_t)bytes[0], 0xFF);
    EXPECT_EQ((uint8_t)bytes[1], 0xD8);

    // Starts as true, so the check below passes only if TestReadFile reports the file as absent.
    bool exists = true;
    const std::wstring jpeg = dir.file(L"Shot.jpeg");
    // Only the spelling jpg is accepted here. The save must fail before it creates a file.
    EXPECT_FALSE(GrImageSaveFile(jpeg.c_str(), levels, nullptr, GR_FORMAT_XRGB_8888, Coord2u{64, 48}, 1));
    TestReadFile(jpeg, &exists);
    EXPECT_FALSE(exists);

    // Three bytes per pixel, all equal, so the check of byte 7 after loading does not depend on
    // the order of the channels.
    std::vector<uint8_t> rgb(16 * 16 * 3, 0x40);
    const void* rgbLevels[1] = {rgb.data()};
    const std::wstring bmp = dir.file(L"Tile.bmp");
    ASSERT_TRUE(GrImageSaveFile(bmp.c_str(), rgbLevels, nullptr, GR_FORMAT_RGB_888, Coord2u{16, 16}, 1));
    void** bits = nullptr;
    unsigned format = 0, count = 0;
    Coord2u dims;
    ASSERT_TRUE(GrImageLoadFile(bmp.c_str(), &bits, nullptr, &format, &dims, &count));
    EXPECT_EQ(format, (unsigned)GR_FORMAT_RGB_888);
    EXPECT_EQ(dims.x, 16u);
    EXPECT_EQ(static_cast<const uint8_t*>(bits[0])[7], 0x40);
    GrImageFree(bits);
    // On failure the outputs are reset. bits still held the pointer freed just above, and the
    // format becomes GR_FORMATS, which is no real format.
    EXPECT_FALSE(GrImageLoadFile(dir.file(L"None.bmp").c_str(), &bits, nullptr, &format, &dims, &count));
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(format, (unsigned)GR_FORMATS);

    // A plain DDS is no cube map.
    TArray<uint8_t> dds;
    // Only the first 64 of the 64 * 48 pixels are read, enough for an 8 x 8 image.
    ASSERT_EQ(1, GrImageSaveMemory(&dds, "a.dds", levels, nullptr, GR_FORMAT_ARGB_8888, Coord2u{8, 8}, 1));
    void*** cube = nullptr;
    EXPECT_FALSE(GrImageDecodeCube(dds.Count(), dds.Ptr(), &cube, &format, &dims, &count));
    EXPECT_EQ(cube, nullptr);
    // The same bytes decode as an ordinary image, so the refusal above was about the missing cube
    // faces and not about damaged data.
    EXPECT_TRUE(GrImageDecode(dds.Count(), dds.Ptr(), nullptr, nullptr, &format, &dims, &count));
}

TEST(GrImageWrap, MipLevelsAreBuiltForTheWholeChain) {
    // 256 x 64 DXT5 with one level: 8 more.
    const Coord2u dims = {256, 64};
    // The longer side counts: 256 halves eight times down to 1, which makes nine levels with the
    // first.
    ASSERT_EQ(GrImageCalcLevelCount(dims), 9u);
    // A level count of 0 allocates the whole chain, which the loops below rely on when they reach
    // image[8].
    void** image = GrImageAlloc(GR_FORMAT_DXT5, dims, 0, nullptr);
    std::vector<uint32_t> red(256 * 64, 0xFFFF0000);
    const void* source[1] = {red.data()};
    GrImageBlt(image, nullptr, GR_FORMAT_DXT5, source, nullptr, GR_FORMAT_ARGB_8888, dims, 1, 0);
    // 16 bytes are one DXT5 block, all that the smallest levels have. Zeroed, it decodes with
    // alpha 0, so opaque red in the first pixel proves that the level was written.
    for (unsigned i = 1; i < 9; ++i)
        memset(image[i], 0, 16);
    GrImageBuildMips(image, nullptr, GR_FORMAT_DXT5, dims, 1, 0, 1.0f);
    for (unsigned i = 1; i < 9; ++i) {
        // A side never goes below 1: level 7 is 2 x 1, because 64 >> 7 is 0, and level 8 is 1 x 1.
        const Coord2u level = {dims.x >> i ? dims.x >> i : 1, dims.y >> i ? dims.y >> i : 1};
        EXPECT_EQ(ToArgb(image[i], GR_FORMAT_DXT5, level)[0], 0xFFFF0000u) << i;
    }
    GrImageFree(image);
}

TEST(GrImageWrap, RectanglesKeepToTheDestinationsBlocks) {
    void** dest = GrImageAlloc(GR_FORMAT_DXT1, Coord2u{8, 8}, 1, nullptr);
    std::vector<uint32_t> black(64, 0xFF000000), red(16, 0xFFFF0000);
    const void* blackLevels[1] = {black.data()};
    // A black background makes each block that is written later stand out from the ones that are
    // not.
    GrImageBlt(dest, nullptr, GR_FORMAT_DXT1, blackLevels, nullptr, GR_FORMAT_ARGB_8888, Coord2u{8, 8}, 1, 0);
    const void* redLevels[1] = {red.data()};
    {
        AssertCapture capture;
        // DXT1 stores blocks of 4 x 4 pixels, and a rectangle must begin on a block's edge. Here
        // (2 | 8) & 3 is 2, so the call asserts and writes nothing, which pixel 2 shows below.
        GrImageBltRect(dest, nullptr, GR_FORMAT_DXT1, Coord2u{2, 0}, Coord2u{8, 8}, redLevels, nullptr,
                       GR_FORMAT_ARGB_8888, Rect2u{0, 0, 4, 4}, Coord2u{4, 4}, 1, 0);
        EXPECT_TRUE(capture.saw("!((destPos.x | destDims.x) & (destBlock.x - 1))"));
    }
    EXPECT_EQ(ToArgb(dest[0], GR_FORMAT_DXT1, Coord2u{8, 8})[2], 0xFF000000u);
    // The same copy at x = 4 passes, as (4 | 8) & 3 is 0, and replaces the upper right block.
    GrImageBltRect(dest, nullptr, GR_FORMAT_DXT1, Coord2u{4, 0}, Coord2u{8, 8}, redLevels, nullptr,
                   GR_FORMAT_ARGB_8888, Rect2u{0, 0, 4, 4}, Coord2u{4, 4}, 1, 0);
    const std::vector<uint32_t> argb = ToArgb(dest[0], GR_FORMAT_DXT1, Coord2u{8, 8});
    // Two opposite corners of that block are red, at column 4 of row 0 and column 7 of row 3. The
    // block to its left and the one below it must still be black.
    EXPECT_EQ(argb[4], 0xFFFF0000u);
    EXPECT_EQ(argb[3 * 8 + 7], 0xFFFF0000u);
    EXPECT_EQ(argb[0], 0xFF000000u);
    EXPECT_EQ(argb[4 * 8 + 4], 0xFF000000u);
    GrImageFree(dest);
}

TEST(GrImageWrap, OnlyZtexFilesAreExpanded) {
    TArray<uint8_t> out;
    // A marker that is only compared, never followed. It shows that the call does not touch the
    // state when it declines the data.
    void* state = reinterpret_cast<void*>(0x1234);
    // Data that is too short, a tag with one wrong letter and the first letters of a bitmap all
    // give 0, which tells the caller to go on with its own bytes.
    EXPECT_EQ(GrImageIsZtex(3, "ZTE", &out, &state), 0);
    EXPECT_EQ(GrImageIsZtex(8, "ZTTXabcd", &out, &state), 0);
    EXPECT_EQ(GrImageIsZtex(8, "BMxxxxxx", &out, &state), 0);
    EXPECT_EQ(state, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(out.Count(), 0u);
}
