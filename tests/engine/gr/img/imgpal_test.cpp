// Inverse palettes: the grid search's table for the palettes whose answers
// a plain nearest-colour search would get wrong, ties both ways, the
// transparent entry, and palettes without any opaque entry.
#include <gtest/gtest.h>
#include <vector>

#include "engine/gr/img/imgpal.h"
#include "engine/gr/img/imgprec.h"
#include "support/testsupport.h"

namespace {

struct Inverse {
    uint8_t* table;
    explicit Inverse(const std::vector<uint32_t>& palette) : table(ImgPalCreateInverse(palette.data())) {}
    ~Inverse() { ImgPalFreeInverse(table); }
};

unsigned Rgb565(unsigned r5, unsigned g6, unsigned b5) {
    return r5 << 11 | g6 << 5 | b5;
}

} // namespace

TEST(GrImgPal, OnlyOpaqueEntryTakesEveryColour) {
    std::vector<uint32_t> palette(256, 0x00000000);
    palette[7] = 0x80102030;
    Inverse inverse(palette);
    ASSERT_NE(inverse.table, nullptr);
    for (unsigned v = 0; v < 0x10000; ++v)
        ASSERT_EQ(inverse.table[v], 7) << v;
    EXPECT_EQ(inverse.table[IMG_PAL_INVERSE_TRANSPARENT], 0);
}

TEST(GrImgPal, GreysBetweenBlackAndWhiteFollowTheGrid) {
    // Black at 0, white at 1, the rest transparent: greys go to black up to
    // level 14 and to white from 15 on, although (123, 121, 123) is nearer
    // black: its cell holds neither entry and got white, nearest its centre.
    std::vector<uint32_t> palette(256, 0x00000000);
    palette[0] = 0xFF000000;
    palette[1] = 0xFFFFFFFF;
    Inverse inverse(palette);
    for (unsigned level = 0; level < 32; ++level)
        EXPECT_EQ(inverse.table[Rgb565(level, 2 * level, level)], level <= 14 ? 0 : 1) << level;
    EXPECT_EQ(inverse.table[IMG_PAL_INVERSE_TRANSPARENT], 2);
}

TEST(GrImgPal, TiesGoToTheLowerIndexInACellAndTheLaterOneForAnEmptyCell) {
    std::vector<uint32_t> palette(256, 0x00000000);
    palette[3] = 0xFF404040;
    palette[9] = 0xFF404040;
    Inverse inverse(palette);
    // (64, 65, 66) lies in the cells that list both entries.
    EXPECT_EQ(inverse.table[Rgb565(8, 16, 8)], 3);
    // White's cell is empty and received the later of the two equals.
    EXPECT_EQ(inverse.table[0xFFFF], 9);
    // The transparent entry: the first of least alpha.
    EXPECT_EQ(inverse.table[IMG_PAL_INVERSE_TRANSPARENT], 0);
}

TEST(GrImgPal, TransparentEntryAndPalettesWithoutOpaqueEntries) {
    std::vector<uint32_t> palette(256, 0xFF808080);
    Inverse allOpaque(palette);
    EXPECT_EQ(allOpaque.table[IMG_PAL_INVERSE_TRANSPARENT], 0);
    palette[5] = palette[9] = 0x00808080;
    Inverse twoClear(palette);
    EXPECT_EQ(twoClear.table[IMG_PAL_INVERSE_TRANSPARENT], 5);

    // Nothing of alpha 128 or more: every colour maps to the transparent
    // entry (the least alpha, here index 4).
    std::vector<uint32_t> faint(256, 0x7F123456);
    faint[4] = 0x10FFFFFF;
    Inverse none(faint);
    ASSERT_NE(none.table, nullptr);
    for (unsigned v = 0; v < 0x10000; v += 97)
        ASSERT_EQ(none.table[v], 4);
    EXPECT_EQ(none.table[0xFFFF], 4);
    EXPECT_EQ(none.table[IMG_PAL_INVERSE_TRANSPARENT], 4);

    std::vector<uint32_t> solid(256, 0xFF000000);
    EXPECT_FALSE(ImgPalHasAlpha(solid.data()));
    solid[200] = 0xFE000000;
    EXPECT_TRUE(ImgPalHasAlpha(solid.data()));

    AssertCapture capture;
    ImgPalFreeInverse(nullptr);
    EXPECT_TRUE(capture.saw("inverse"));
}
