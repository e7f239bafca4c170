// Files written by an outside image tool (ImageMagick, see
// tests/data/img/magick/make.sh) read to the pixels that tool decodes from
// them: BMP (24-bit, 8-bit, RLE8), TGA (raw, run-length, colour-mapped),
// PCX (three planes, 256 colours), a two-page DCX, PSD (RGB and RGBA,
// PackBits; the RGBA document's colours where it is opaque) and DDS
// (24-bit, ARGB, DXT5).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/img/imgfmt.h"
#include "support/testsupport.h"

namespace {

std::string ReadData(const std::wstring& name) {
    bool exists = false;
    std::string bytes = TestReadFile(TestDataPath((L"img\\magick\\" + name).c_str()), &exists);
    EXPECT_TRUE(exists) << std::string(name.begin(), name.end());
    return bytes;
}

// Level `level` of a decoded file as R, G, B, A bytes.
std::vector<uint8_t> Rgba(void** bits, unsigned format, Coord2u dims, unsigned level) {
    for (unsigned l = 0; l < level; ++l)
        dims = Coord2u{dims.x > 1 ? dims.x / 2 : 1, dims.y > 1 ? dims.y / 2 : 1};
    std::vector<uint32_t> argb((size_t)dims.x * dims.y);
    void* to[1] = {argb.data()};
    const void* from[1] = {bits[level]};
    GrImageBlt(to, nullptr, GR_FORMAT_ARGB_8888, from, nullptr, format, dims, 1, 0);
    std::vector<uint8_t> out;
    for (uint32_t px : argb) {
        out.push_back((uint8_t)(px >> 16));
        out.push_back((uint8_t)(px >> 8));
        out.push_back((uint8_t)px);
        out.push_back((uint8_t)(px >> 24));
    }
    return out;
}

TEST(GrImgMagick, FilesReadToTheToolsOwnPixels) {
    const struct {
        const wchar_t* name;
        unsigned format;
        unsigned levels;
        int tolerance;   // block formats: the two decoders' rounding
        bool opaqueColour = false;
    } cases[] = {
        {L"rgb24.bmp", GR_FORMAT_RGB_888, 1, 0},      {L"p8.bmp", GR_FORMAT_RGB_888, 1, 0},
        {L"rle8.bmp", GR_FORMAT_RGB_888, 1, 0},       {L"rgb24.tga", GR_FORMAT_RGB_888, 1, 0},
        {L"argb32rle.tga", GR_FORMAT_ARGB_8888, 1, 0}, {L"p8rle.tga", GR_FORMAT_RGB_888, 1, 0},
        {L"rgb24.pcx", GR_FORMAT_RGB_888, 1, 0},      {L"p8.pcx", GR_FORMAT_RGB_888, 1, 0},
        {L"mips.dcx", GR_FORMAT_RGB_888, 2, 0},       {L"rgb.psd", GR_FORMAT_RGB_888, 1, 0},
        {L"argb.psd", GR_FORMAT_ARGB_8888, 1, 0, true},     {L"rgb.dds", GR_FORMAT_RGB_888, 1, 0},
        {L"argb.dds", GR_FORMAT_ARGB_8888, 1, 0},     {L"dxt5.dds", GR_FORMAT_DXT5, 1, 2},
    };
    AssertCapture capture;
    for (const auto& c : cases) {
        const std::string label(c.name, c.name + wcslen(c.name));
        const std::string file = ReadData(c.name);
        void** bits = nullptr;
        unsigned format = 0, levels = 0;
        Coord2u dims{0, 0};
        ASSERT_TRUE(GrImageDecode((unsigned)file.size(), file.data(), &bits, nullptr, &format, &dims, &levels))
            << label;
        EXPECT_EQ(c.format, format) << label;
        EXPECT_EQ(c.levels, levels) << label;
        for (unsigned l = 0; l < levels; ++l) {
            const std::string expected = ReadData(std::wstring(c.name) + (l ? L".1.rgba" : L".rgba"));
            const std::vector<uint8_t> got = Rgba(bits, format, dims, l);
            ASSERT_EQ(expected.size(), got.size()) << label << " level " << l;
            int worst = 0;
            size_t at = 0;
            for (size_t i = 0; i < got.size(); ++i) {
                // The tool un-blends a document's merged image against white
                // where it is not opaque; the format's reader takes the stored
                // bytes, so there only alpha is compared.
                if (c.opaqueColour && i % 4 != 3 && (uint8_t)expected[i | 3] != 255)
                    continue;
                const int d = abs((int)got[i] - (int)(uint8_t)expected[i]);
                if (d > worst) {
                    worst = d;
                    at = i;
                }
            }
            EXPECT_LE(worst, c.tolerance) << label << " level " << l << " byte " << at << " (pixel " << at / 4
                                          << ")";
        }
        GrImageFree(bits);
    }
    EXPECT_EQ(0u, capture.count());
}

} // namespace
