// Pixel formats, the precision and alpha tables, and single colours
// converted between packed formats.
#include <gtest/gtest.h>
#include <vector>

#include "engine/gr/img/imgalpha.h"
#include "engine/gr/img/imgprec.h"

#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgfmt.h"
#include "support/testsupport.h"

// Rows are indexed by the format's number, so their order must follow the constants. A format
// added without a row gets a null name and fails the name check.
TEST(GrImgFmt, FormatRows) {
    struct Row {
        const wchar_t* name;
        // For block formats, bits and alpha are averages per pixel: DXT5 spends 64 of its 128 bits
        // on alpha, hence 8 and 4. XRGB 8888 reports 8 alpha bits although its flags are those of
        // RGB 565, so alpha bits alone do not show that a format carries alpha.
        unsigned flags, bits, alpha, block;
    } rows[GR_FORMATS] = {
        {L"ARGB 8888", 0xB2, 32, 8, 1}, {L"XRGB 8888", 0x12, 32, 8, 1}, {L"ARGB 4444", 0xB2, 16, 4, 1},
        {L"ARGB 1555", 0x72, 16, 1, 1}, {L"RGB 888", 0x12, 24, 0, 1},   {L"RGB 565", 0x12, 16, 0, 1},
        {L"RGB 555", 0x12, 16, 0, 1},   {L"R 32F", 0x100, 32, 0, 1},    {L"AL 88", 0x1A4, 16, 8, 1},
        {L"AL 44", 0x1A4, 8, 4, 1},     {L"AL 8", 0x1A4, 8, 8, 1},      {L"L 8", 0x104, 8, 0, 1},
        {L"A 8", 0xA2, 8, 8, 1},        {L"P 8", 0x78, 8, 1, 1},        {L"VU 88", 0x400, 16, 0, 1},
        {L"DXT1", 0x71, 4, 1, 4},       {L"DXT2", 0xB1, 8, 4, 4},       {L"DXT3", 0xB1, 8, 4, 4},
        {L"DXT4", 0xB1, 8, 4, 4},       {L"DXT5", 0xB1, 8, 4, 4},       {L"DXTA", 0xA1, 4, 4, 4},
        {L"DXTL", 0x11, 8, 0, 4},       {L"DXTN", 0x201, 8, 0, 4},
    };
    for (unsigned f = 0; f < GR_FORMATS; ++f) {
        EXPECT_STREQ(ImgFmtGetName(f), rows[f].name);
        EXPECT_EQ(ImgFmtClassify(f), rows[f].flags) << f;
        EXPECT_EQ(ImgFmtGetBitsPerPixel(f), rows[f].bits) << f;
        EXPECT_EQ(ImgFmtGetAlphaBits(f), rows[f].alpha) << f;
        EXPECT_EQ(ImgFmtGetBlockSize(f).x, rows[f].block) << f;
        EXPECT_EQ(ImgFmtGetBlockSize(f).y, rows[f].block) << f;
    }
    struct MaskRow {
        unsigned format;
        // Masks are listed blue, green, red, alpha. Luminance sits in the red mask, and in AL 8
        // one byte serves as both luminance and alpha, so the two masks are equal there.
        ImgFmtMasks masks;
    } masks[] = {
        {GR_FORMAT_ARGB_8888, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
        {GR_FORMAT_ARGB_4444, {0xF, 0xF0, 0xF00, 0xF000}},
        {GR_FORMAT_RGB_565, {0x1F, 0x7E0, 0xF800, 0}},
        {GR_FORMAT_AL_44, {0, 0, 0xF, 0xF0}},
        {GR_FORMAT_AL_8, {0, 0, 0xFF, 0xFF}},
        {GR_FORMAT_VU_88, {0, 0xFF00, 0xFF, 0}},
        {GR_FORMAT_A_8, {0, 0, 0, 0xFF}},
    };
    for (const MaskRow& m : masks) {
        ImgFmtMasks got = ImgFmtGetMasks(m.format);
        EXPECT_EQ(got.blue, m.masks.blue) << m.format;
        EXPECT_EQ(got.green, m.masks.green) << m.format;
        EXPECT_EQ(got.red, m.masks.red) << m.format;
        EXPECT_EQ(got.alpha, m.masks.alpha) << m.format;
    }
}

TEST(GrImgFmt, ClassesSizesAndMasks) {
    EXPECT_EQ(ImgFmtGetBlockSize(GR_FORMAT_DXT1).x, 4u);
    EXPECT_EQ(ImgFmtGetBlockSize(GR_FORMAT_P_8).y, 1u);
    // Sixteen pixels to a block: 4 * 16 / 8 = 8 bytes for DXT1 and 8 * 16 / 8 = 16 for DXT5.
    EXPECT_EQ(ImgFmtGetBitsPerPixel(GR_FORMAT_DXT1) * 16 / 8, 8u);
    EXPECT_EQ(ImgFmtGetBitsPerPixel(GR_FORMAT_DXT5) * 16 / 8, 16u);
    EXPECT_TRUE(ImgFmtClassify(GR_FORMAT_DXTN) & IMG_FMT_DXTN);
    EXPECT_EQ(ImgFmtClassify(GR_FORMAT_XRGB_8888), (unsigned)(IMG_FMT_PACKED_COLOR | IMG_FMT_COLOR));

    struct Case {
        ImgFmtMasks masks;
        // Tells a luminance mask from a red one, as both occupy the same field.
        unsigned luminance;
        unsigned format;
    };
    // GR_FORMATS is the answer for masks that match nothing. The VU 88 masks get it with either
    // flag, so ImgFmtFromMasks does not invert ImgFmtGetMasks for every format.
    const Case cases[] = {
        {{0, 0, 0xFF, 0xFF}, 1, GR_FORMAT_AL_8},
        {{0, 0, 0xFF, 0xFF00}, 1, GR_FORMAT_AL_88},
        {{0, 0, 0xFF, 0}, 1, GR_FORMAT_L_8},
        {{0, 0, 0, 0xFF}, 0, GR_FORMAT_A_8},
        {{0x1F, 0x7E0, 0xF800, 0}, 0, GR_FORMAT_RGB_565},
        {{0x1F, 0x3E0, 0x7C00, 0}, 0, GR_FORMAT_RGB_555},
        {{0x1F, 0x3E0, 0x7C00, 0x8000}, 0, GR_FORMAT_ARGB_1555},
        {{0xFF, 0xFF00, 0xFF0000, 0}, 0, GR_FORMAT_XRGB_8888},
        {{0, 0xFF00, 0xFF, 0}, 0, GR_FORMATS},
        {{0, 0xFF00, 0xFF, 0}, 1, GR_FORMATS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImgFmtFromMasks(c.masks, c.luminance), c.format) << c.format;

    AssertCapture capture;
    // GR_FORMATS is the first number out of range: it raises the assertion and yields no flags.
    EXPECT_EQ(ImgFmtClassify(GR_FORMATS), 0u);
    EXPECT_TRUE(capture.saw("format < GR_FORMATS"));
}

TEST(GrImgFmt, ConvertsOneColourBetweenPackedFormats) {
    struct Case {
        // The destination comes first, the same order as in ImgBltLevels.
        unsigned dest, source;
        uint32_t value, expected;
    };
    // Worked values: 0xFF3060C0 to L 8 is the plain mean, (48 + 96 + 192) / 3 = 112 = 0x70. Alpha
    // 0x7F becomes 0 in ARGB 1555, being under 128. Sources without alpha widen to alpha 0xFF, and
    // the unused top bit of RGB 555 is ignored. AL 8 built from clear white is 0xFF, so it takes
    // the luminance and drops the alpha.
    const Case cases[] = {
        {GR_FORMAT_RGB_565, GR_FORMAT_ARGB_8888, 0xFFFF0000, 0xF800},
        {GR_FORMAT_L_8, GR_FORMAT_ARGB_8888, 0xFF3060C0, 0x70},
        {GR_FORMAT_ARGB_1555, GR_FORMAT_ARGB_8888, 0x7FFFFFFF, 0x7FFF},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_RGB_565, 0, 0xFF000000},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_RGB_565, 0xFFFF, 0xFFFFFFFF},
        {GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888, 0x80FF7700, 0x8F70},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_AL_8, 0x40, 0x40404040},
        // Narrowing rounds through the precision table: EQ_DN(4, 8, 8) and
        // EQ_DN(5, 8, 4) are 1, EQ_DN(4, 8, 7) is 0.
        {GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888, 0x08080807, 0x1110},
        {GR_FORMAT_RGB_565, GR_FORMAT_ARGB_8888, 0xFF040404, 0x0821},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_4444, 0xF0A5, 0xFF00AA55},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_RGB_555, 0x8000, 0xFF000000},
        {GR_FORMAT_AL_44, GR_FORMAT_ARGB_8888, 0x80102030, 0x82},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_L_8, 0x80, 0xFF808080},
        {GR_FORMAT_AL_8, GR_FORMAT_ARGB_8888, 0x00FFFFFF, 0xFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImgFmtConvertColor(c.dest, c.source, c.value), c.expected) << std::hex << c.value;
}

TEST(GrImgPrec, TablesMatchTheirFormulas) {
    // Set up before the two checks so that an assertion raised inside either of them is counted.
    AssertCapture capture;
    EXPECT_TRUE(ImgPrecCheckTable());
    EXPECT_TRUE(ImgAlphaCheckTables());
    EXPECT_EQ(capture.count(), 0u);

    // Arguments are target width, source width, value. Widening maps full scale to full scale, and
    // 32 of 63 becomes 129.5, rounded up to 130.
    EXPECT_EQ(EQ_UP(8, 5, 31), 255u);
    EXPECT_EQ(EQ_UP(8, 6, 32), 130u);
    EXPECT_EQ(EQ_DN(5, 8, 255), 31u);
    EXPECT_EQ(EQ_DN(4, 8, 7), 0u);
    // 8 * 15 / 255 is only 0.47 and still gives 1, just as 4 * 31 / 255 = 0.49 does below.
    // Replacing the table with ordinary rounding of that quotient would change converted pixels.
    EXPECT_EQ(EQ_DN(4, 8, 8), 1u);
    EXPECT_EQ(EQ_DN(5, 8, 4), 1u);
    EXPECT_EQ(EQ_UP(6, 5, 31), 63u);
    EXPECT_EQ(EQ_DN(4, 6, 63), 15u);
    // Narrowing a widened value gives it back, directly and between the
    // narrower widths.
    for (unsigned a = 0; a < 16; ++a) {
        // Without this property a texture would drift each time it is widened for editing and
        // narrowed again.
        EXPECT_EQ(EQ_DN(4, 8, EQ_UP(8, 4, a)), a);
        EXPECT_EQ(EQ_DN(4, 5, EQ_UP(5, 4, a)), a);
        EXPECT_EQ(EQ_DN(4, 6, EQ_UP(6, 4, a)), a);
    }
    for (unsigned a = 0; a < 32; ++a) {
        EXPECT_EQ(EQ_DN(5, 8, EQ_UP(8, 5, a)), a);
        EXPECT_EQ(EQ_DN(5, 6, EQ_UP(6, 5, a)), a);
    }
    for (unsigned a = 0; a < 64; ++a)
        EXPECT_EQ(EQ_DN(6, 8, EQ_UP(8, 6, a)), a);

    // Row a scales a byte by a / 15: 255 * 7 / 15 = 119 and 255 * 8 / 15 = 136.
    EXPECT_EQ(g_alphaBlendTable[7][255], 119u);
    EXPECT_EQ(g_alphaBlendTable[8][255], 136u);
    for (unsigned v = 0; v < 256; ++v) {
        EXPECT_EQ(g_alphaBlendTable[0][v], 0u);
        EXPECT_EQ(g_alphaBlendTable[15][v], v);
        // Weights a and 15 - a must add up to v exactly, as 119 + 136 = 255 does. Rounding each
        // row independently could make a blend of two equal colours differ from that colour by
        // one.
        for (unsigned a = 0; a < 16; ++a)
            ASSERT_EQ(g_alphaBlendTable[a][v] + g_alphaBlendTable[15 - a][v], v) << a;
    }
    // The expanded alpha is already shifted into the top byte, ready to be combined with an ARGB
    // colour.
    EXPECT_EQ(g_alphaExpandTable[15], 0xFF000000u);
}

TEST(GrImgBlt, ConvertsLevelsDirectlyOrThroughArgb) {
    // 2 x 2 RGB 565 with a pitch wider than the row.
    const uint16_t source[] = {0xF800, 0x07E0, 0xAAAA, 0x001F, 0xFFFF, 0xBBBB};
    // The pitch is in bytes: three 16-bit values per row, the third being padding. Were it
    // ignored, argb[2] would come from 0xAAAA instead of 0x001F.
    const unsigned sourcePitch = 6;
    uint32_t argb[4] = {};
    void* destLevels[1] = {argb};
    const void* sourceLevels[1] = {source};
    unsigned passes = 0;
    // The destination passes a null pitch and its rows come out tightly packed, the second
    // starting at argb[2]. A pass count of 1 means a direct routine was found.
    ImgBltLevels(destLevels, nullptr, GR_FORMAT_ARGB_8888, nullptr, sourceLevels, nullptr, GR_FORMAT_RGB_565,
                 &sourcePitch, Coord2u{2, 2}, 1, 0, &passes);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(argb[0], 0xFFFF0000u);
    EXPECT_EQ(argb[1], 0xFF00FF00u);
    EXPECT_EQ(argb[2], 0xFF0000FFu);
    EXPECT_EQ(argb[3], 0xFFFFFFFFu);

    // RGB 565 to XRGB 8888 has no direct routine.
    uint32_t xrgb[4] = {};
    destLevels[0] = xrgb;
    ImgBltLevels(destLevels, nullptr, GR_FORMAT_XRGB_8888, nullptr, sourceLevels, nullptr, GR_FORMAT_RGB_565,
                 &sourcePitch, Coord2u{2, 2}, 1, 0, &passes);
    // Two passes: first to ARGB 8888, then on to the target.
    EXPECT_EQ(passes, 2u);
    // The top byte is masked off because XRGB gives it no meaning.
    EXPECT_EQ(xrgb[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(xrgb[2] & 0xFFFFFF, 0x0000FFu);

    // Two levels of ARGB 8888 copied as they are.
    uint32_t top[4] = {1, 2, 3, 4}, small[1] = {5};
    uint32_t copyTop[4] = {}, copySmall[1] = {};
    void* copyLevels[2] = {copyTop, copySmall};
    const void* levels[2] = {top, small};
    // The size given is that of the top level; the second level is 1 x 1, half in each direction,
    // so its arrays hold a single pixel.
    ImgBltLevels(copyLevels, nullptr, GR_FORMAT_ARGB_8888, nullptr, levels, nullptr, GR_FORMAT_ARGB_8888, nullptr,
                 Coord2u{2, 2}, 2, 0, &passes);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(copyTop[3], 4u);
    EXPECT_EQ(copySmall[0], 5u);

    AssertCapture capture;
    // The arrays hold two levels, so the count has to be refused before any level is read.
    ImgBltLevels(copyLevels, nullptr, GR_FORMAT_ARGB_8888, nullptr, levels, nullptr, GR_FORMAT_ARGB_8888, nullptr,
                 Coord2u{2, 2}, MAX_LEVEL_COUNT, 0, &passes);
    EXPECT_TRUE(capture.saw("levels < MAX_LEVEL_COUNT"));
    // No routine leads to R 32F even from ARGB 8888, so the search for the second pass is what
    // asserts.
    ImgBltLevels(copyLevels, nullptr, GR_FORMAT_R_32F, nullptr, levels, nullptr, GR_FORMAT_ARGB_8888, nullptr,
                 Coord2u{2, 2}, 1, 0, &passes);
    EXPECT_TRUE(capture.saw("*passTwo"));
    // A P 8 source holds indices only and cannot be converted without a palette, which is null
    // here.
    ImgBltLevels(copyLevels, nullptr, GR_FORMAT_ARGB_8888, nullptr, levels, nullptr, GR_FORMAT_P_8, nullptr,
                 Coord2u{2, 2}, 1, 0, &passes);
    EXPECT_TRUE(capture.saw("sourcePalette"));
}
