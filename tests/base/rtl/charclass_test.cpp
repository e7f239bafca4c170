/*
 * Checks the character functions against tables of code points, chosen mostly at the edges of
 * ranges, where an off-by-one would show. Case mapping, letters and range numbers are tested by
 * sample. The ideograph classes are also run over the whole block from 0x4E00 to 0x9FA5, counting
 * how often each class occurs.
 */
#include <gtest/gtest.h>

#include "base/rtl/charclass.h"

TEST(RtlChar, CaseMapping) {
    struct Case { unsigned ch; unsigned lower; unsigned lowerAscii; unsigned upperAscii; };
    // The rows '@', '[', '`' and '{' are the direct neighbours of the ASCII letters and must stay
    // unchanged. CharToLower also maps Latin-1 capitals by adding 0x20, as 0xC0 to 0xE0, while the
    // ASCII forms leave those alone.
    const Case cases[] = {
        {'A', 'a', 'a', 'A'},       {'Z', 'z', 'z', 'Z'},       {'a', 'a', 'a', 'A'},
        {'z', 'z', 'z', 'Z'},       {'@', '@', '@', '@'},       {'[', '[', '[', '['},
        {'`', '`', '`', '`'},       {'{', '{', '{', '{'},       {0xC0, 0xE0, 0xC0, 0xC0},
        {0xD6, 0xF6, 0xD6, 0xD6},   {0xD7, 0xD7, 0xD7, 0xD7},   {0xD8, 0xD8, 0xD8, 0xD8},
        {0xD9, 0xF9, 0xD9, 0xD9},   {0xDD, 0xFD, 0xDD, 0xDD},   {0xDE, 0xDE, 0xDE, 0xDE},
        {0xE0, 0xE0, 0xE0, 0xE0},   {0x391, 0x391, 0x391, 0x391},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.lower, CharToLower(k.ch)) << std::hex << k.ch;
        EXPECT_EQ(k.lowerAscii, CharToLowerAscii(k.ch)) << std::hex << k.ch;
        EXPECT_EQ(k.upperAscii, CharToUpperAscii(k.ch)) << std::hex << k.ch;
    }
    EXPECT_EQ((unsigned)'0', CharHexDigit(0));
    EXPECT_EQ((unsigned)'A', CharHexDigit(10));
    // Only the low four bits count: 0x12F gives 0xF, hence 'F'.
    EXPECT_EQ((unsigned)'F', CharHexDigit(0x12F));
}

TEST(RtlChar, Letters) {
    const unsigned letters[] = {'A', 'z', 0xC0, 0xD7, 0x17F, 0x391, 0x45F, 0x3131, 0xAC00, 0xD7A3,
                                0x3105, 0x3041, 0x30FE, 0x4E00, 0x9FA5, 0xF900, 0xFF21, 0xFF5A};
    // Several entries sit one step outside a letter range, such as 0xBF, 0x180 and 0x9FA6. The
    // last, 0x10041, would pass as 'A' if the code point were cut to 16 bits.
    const unsigned others[] = {'0', '_', ' ', '@', '[', 0xBF, 0x180, 0x390, 0x460, 0x3130,
                               0x30A0, 0x9FA6, 0xFF20, 0xFF3B, 0xFF40, 0xFF5B, 0x10041};
    for (unsigned ch : letters)
        EXPECT_TRUE(CharIsLetter(ch)) << std::hex << ch;
    for (unsigned ch : others)
        EXPECT_FALSE(CharIsLetter(ch)) << std::hex << ch;
}

TEST(RtlChar, Ranges) {
    struct Case { unsigned ch; int range; };
    // Most ranges appear with both their first and last code point, and -1 stands for a gap
    // between ranges. 0xFF64 and 0xFF65 are adjacent yet belong to ranges 14 and 15. 0x10000 must
    // give -1, not wrap round to range 0.
    const Case cases[] = {
        {0x0000, 0},  {0x001F, 0},  {0x0020, 1},  {0x007E, 1},  {0x007F, -1}, {0x00A0, -1},
        {0x00A1, 2},  {0x017F, 2},  {0x0180, -1}, {0x0391, 3},  {0x045F, 3},  {0x2010, 4},
        {0x20B5, 4},  {0x2100, 5},  {0x266A, 5},  {0x3000, 6},  {0x301F, 6},  {0x3041, 7},
        {0x3094, 7},  {0x30A0, -1}, {0x30A1, 8},  {0x30FE, 8},  {0x3105, 9},  {0x3129, 9},
        {0x3131, 10}, {0x318E, 10}, {0x4E00, 11}, {0x9FA5, 11}, {0xAC00, 12}, {0xD7A3, 12},
        {0xF900, 13}, {0xFA6A, 13}, {0xFF01, 14}, {0xFF64, 14}, {0xFF65, 15}, {0xFF9F, 15},
        {0xFFE0, 16}, {0xFFE6, 16}, {0xFFE7, -1}, {0xFFFF, -1}, {0x10000, -1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.range, CharGetRange(k.ch)) << std::hex << k.ch;
}

TEST(RtlChar, CjkClasses) {
    const unsigned first[16] = {0x55, 0x55, 0x80, 0x55, 0x80, 0x80, 0x80, 0x55,
                                0x55, 0x55, 0x55, 0x55, 0x40, 0x55, 0x54, 0x80};
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(first[i], CharCjkClass(0x4E00 + i)) << std::hex << 0x4E00 + i;
    // Zero means no class and is the answer just below and just above the block.
    EXPECT_EQ(0u, CharCjkClass(0x4DFF));
    EXPECT_EQ(0u, CharCjkClass(0x9FA6));
    EXPECT_EQ(0u, CharCjkClass('A'));
    // Every ideograph has a class; the uncommon mark stands alone.
    unsigned counts[256] = {};
    // Covers 20902 code points; the assertions end the test at the first bad one instead of
    // reporting thousands.
    for (unsigned ch = 0x4E00; ch <= 0x9FA5; ++ch) {
        unsigned c = CharCjkClass(ch);
        ASSERT_NE(0u, c) << std::hex << ch;
        ASSERT_TRUE(c == CHAR_CJK_UNCOMMON || !(c & CHAR_CJK_UNCOMMON)) << std::hex << ch;
        // The class is used directly as an index, so it must fit in a byte.
        counts[c]++;
    }
    // The most frequent classes: uncommon, Simplified only, everywhere.
    EXPECT_GT(counts[0x80], counts[0x40]);
    EXPECT_GT(counts[0x40], counts[0x55]);
    for (unsigned c = 0; c < 256; ++c) {
        if (c != 0x80 && c != 0x40 && c != 0x55) {
            // The strict comparison makes 0x55 the third most frequent class with no tie.
            EXPECT_LT(counts[c], counts[0x55]) << std::hex << c;
        }
    }
    // Samples: a simplified form, its traditional form, a Japanese-only form.
    EXPECT_TRUE(CharCjkClass(0x4E1C) & CHAR_CJK_SIMPLIFIED);      // dong (simplified)
    EXPECT_FALSE(CharCjkClass(0x4E1C) & CHAR_CJK_TRADITIONAL);
    EXPECT_TRUE(CharCjkClass(0x6771) & CHAR_CJK_TRADITIONAL);     // dong (traditional)
    EXPECT_TRUE(CharCjkClass(0x6771) & CHAR_CJK_JAPANESE);
    EXPECT_FALSE(CharCjkClass(0x6771) & CHAR_CJK_SIMPLIFIED);
}
