// Colour adjustment: matrices built from brightness, contrast, scale and
// hue, applied per format in 16.16 fixed point, DXT endpoints reordered.
#include <gtest/gtest.h>
#include <math.h>
#include <algorithm>
#include <iterator>
#include <string.h>

#include "engine/gr/img/imgadj.h"
#include "support/testsupport.h"

namespace {

// Adjusts a one-level image in place. The array length is deduced but never checked, so the caller
// must pass enough bytes for width x height in the given format.
template <size_t N>
void Apply(unsigned format, uint8_t (&bytes)[N], unsigned width, unsigned height, const ImgAdjMatrix& m) {
    void* levels[1] = {bytes};
    ImgAdjust(levels, format, Coord2u{width, height}, 1, &m);
}

} // namespace

TEST(GrImgAdj, IdentityIsExact) {
    ImgAdjMatrix id;
    ImgAdjMatrixIdentity(&id);
    uint8_t argb[8] = {0x12, 0x34, 0x56, 0x78, 0xFF, 0x00, 0x80, 0x01};
    uint8_t rgb565[4] = {0x34, 0x12, 0xFF, 0xFF};
    // A three-colour DXT1 block and a four-colour one.
    uint8_t dxt1[16] = {0x00, 0x10, 0x00, 0x20, 0xE4, 0x1B, 0xFF, 0x00,
                        0x00, 0xF8, 0x1F, 0x00, 0x1B, 0xE4, 0x55, 0xAA};
    // The adjustment overwrites its input, so it runs on copies and the untouched originals serve
    // as the expected bytes.
    uint8_t a[8], b[4], c[16];
    memcpy(a, argb, 8);
    memcpy(b, rgb565, 4);
    memcpy(c, dxt1, 16);
    Apply(GR_FORMAT_ARGB_8888, a, 2, 1, id);
    Apply(GR_FORMAT_RGB_565, b, 2, 1, id);
    // 8 x 4 pixels are two 8-byte blocks side by side, so one call covers both endpoint orders:
    // 0x1000 below 0x2000, then 0xF800 above 0x001F.
    Apply(GR_FORMAT_DXT1, c, 8, 4, id);
    EXPECT_EQ(memcmp(a, argb, 8), 0);
    EXPECT_EQ(memcmp(b, rgb565, 4), 0);
    EXPECT_EQ(memcmp(c, dxt1, 16), 0);
}

TEST(GrImgAdj, BrightnessContrastScaleAndHue) {
    ImgAdjMatrix m;
    ImgAdjMatrixIdentity(&m);
    // Half brightness adds about 128 to each colour: 0x10 becomes 0x90, while 0x90 would reach 272
    // and stops at 255. The fourth byte is alpha and must come through unchanged.
    ImgAdjMatrixBrightnessContrast(0.5f, 1.0f, &m);
    uint8_t px[4] = {0x10, 0x90, 0xFF, 0x42};
    Apply(GR_FORMAT_ARGB_8888, px, 1, 1, m);
    EXPECT_EQ(px[0], 0x90);
    EXPECT_EQ(px[1], 0xFF);
    EXPECT_EQ(px[2], 0xFF);
    EXPECT_EQ(px[3], 0x42);

    ImgAdjMatrixIdentity(&m);
    // With contrast 0 the input no longer matters: 0, 85 and 255 all end at mid grey, 128.
    ImgAdjMatrixBrightnessContrast(0.0f, 0.0f, &m);
    uint8_t grey[4] = {0x00, 0x55, 0xFF, 0x01};
    Apply(GR_FORMAT_ARGB_8888, grey, 1, 1, m);
    EXPECT_EQ(grey[0], 128);
    EXPECT_EQ(grey[1], 128);
    EXPECT_EQ(grey[2], 128);

    // L 8 by scale 1: (v x 65793) >> 16 = v.
    ImgAdjMatrixIdentity(&m);
    ImgAdjMatrixScale(1, 1, 1, &m);
    uint8_t l8[256];
    for (unsigned i = 0; i < 256; ++i)
        l8[i] = (uint8_t)i;
    Apply(GR_FORMAT_L_8, l8, 256, 1, m);
    for (unsigned i = 0; i < 256; ++i)
        EXPECT_EQ(l8[i], i);

    // Huge factors limit at 255 instead of wrapping.
    ImgAdjMatrixIdentity(&m);
    // In 16.16 a factor of 40000 is 2621440000, already more than a signed 32-bit integer holds.
    // Even an input of 1 has to come out as 255.
    ImgAdjMatrixScale(40000.0f, 40000.0f, 40000.0f, &m);
    uint8_t bright[4] = {0xFF, 0x80, 0x01, 0x00};
    Apply(GR_FORMAT_ARGB_8888, bright, 1, 1, m);
    EXPECT_EQ(bright[0], 0xFF);
    EXPECT_EQ(bright[1], 0xFF);
    EXPECT_EQ(bright[2], 0xFF);

    // Hue by pi keeps greys grey.
    ImgAdjMatrixIdentity(&m);
    // The tolerance of 2 leaves room for rounding in the rotation and in the fixed-point factors.
    ImgAdjMatrixHueSaturation(3.14159265f, 1.0f, 1.0f, &m);
    uint8_t g[4] = {100, 100, 100, 0};
    Apply(GR_FORMAT_ARGB_8888, g, 1, 1, m);
    EXPECT_NEAR(g[0], 100, 2);
    EXPECT_NEAR(g[1], 100, 2);
    EXPECT_NEAR(g[2], 100, 2);
}

TEST(GrImgAdj, Dxt1EndpointsKeepTheirModeAndChecks) {
    // Four-colour block whose endpoints both clamp to white: indices 0.
    ImgAdjMatrix m;
    ImgAdjMatrixIdentity(&m);
    ImgAdjMatrixBrightnessContrast(1.0f, 1.0f, &m);
    // The endpoints 0xF800 and 0x001F both become 0xFFFF. Equal endpoints select three-colour
    // mode, where index 3 means transparent, and these indices contain 3s (0x1B holds 3, 2, 1, 0).
    // Clearing them keeps the block opaque.
    uint8_t four[8] = {0x00, 0xF8, 0x1F, 0x00, 0x1B, 0xE4, 0x55, 0xAA};
    Apply(GR_FORMAT_DXT1, four, 4, 4, m);
    EXPECT_EQ(four[0] | four[1] << 8, 0xFFFF);
    EXPECT_EQ(four[2] | four[3] << 8, 0xFFFF);
    EXPECT_EQ(four[4] | four[5] | four[6] | four[7], 0);
    // Three-colour: index 3 (transparent) stays.
    uint8_t three[8] = {0x00, 0x10, 0x00, 0x20, 0xFF, 0xFF, 0xFF, 0xFF};
    // 0x1000 is below 0x2000, so this block is in three-colour mode from the start, and its
    // transparent pixels must survive. The AND below is 0xFF only if all four index bytes are
    // still 0xFF.
    Apply(GR_FORMAT_DXT1, three, 4, 4, m);
    EXPECT_EQ(three[4] & three[5] & three[6] & three[7], 0xFF);

    // The strings looked for below spell out the asserted conditions, so rewording a condition
    // means changing them here too.
    AssertCapture capture;
    uint8_t a8[1] = {0};
    Apply(GR_FORMAT_A_8, a8, 1, 1, m);
    EXPECT_TRUE(capture.saw("ImgFmtClassify(format) & (IMG_FMT_COLOR | IMG_FMT_LUMINANCE)"));
    uint8_t p8[1] = {0};
    Apply(GR_FORMAT_P_8, p8, 1, 1, m);
    EXPECT_TRUE(capture.saw("!(ImgFmtClassify(format) & IMG_FMT_PALETTED)"));
    uint8_t vu[2] = {0};
    Apply(GR_FORMAT_VU_88, vu, 1, 1, m);
    EXPECT_TRUE(capture.saw("ImgFmtClassify(format) & (IMG_FMT_COLOR | IMG_FMT_LUMINANCE)") ||
                capture.saw("adj"));
}

TEST(GrImgAdj, RegistryHoldsTheColourFormats) {
    const unsigned listed[] = {GR_FORMAT_ARGB_8888, GR_FORMAT_XRGB_8888, GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_1555,
                               GR_FORMAT_RGB_888,   GR_FORMAT_RGB_565,   GR_FORMAT_RGB_555,   GR_FORMAT_AL_88,
                               GR_FORMAT_AL_44,     GR_FORMAT_AL_8,      GR_FORMAT_L_8,       GR_FORMAT_DXT1,
                               GR_FORMAT_DXT2,      GR_FORMAT_DXT3,      GR_FORMAT_DXT4,      GR_FORMAT_DXT5,
                               GR_FORMAT_DXTL};
    // Every format number is checked both ways: a listed format without an entry fails, and so
    // does an entry for a format not listed.
    for (unsigned f = 0; f < GR_FORMATS; ++f) {
        const bool wanted = std::find(std::begin(listed), std::end(listed), f) != std::end(listed);
        EXPECT_EQ(ImgAdjFindEntry(f) != nullptr, wanted) << f;
    }
}
