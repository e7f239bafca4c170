// Natural order of selectable texts: digit runs compare as decimal numbers
// (zero-padded ones included), the characters after a number decide before
// the numbers are weighed, and the last numbers decide at the end.
#include <gtest/gtest.h>

#include "engine/controls/ctltextsel.h"
#include "support/testsupport.h"

TEST(CtlTextSort, NaturalCompare) {
    struct {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    } cases[] = {
        {L"item9", L"item10", -1},
        {L"item10", L"item9", 1},
        {L"a10b", L"a9c", -1},          // 'b' < 'c' decides before 10 > 9
        {L"a9c", L"a10b", 1},
        {L"item08", L"item10", -1},     // decimal: 8 < 10
        {L"item010", L"item9", 1},      // decimal: 10 > 9
        {L"item08", L"item8", 0},       // the same number
        {L"file2part3", L"file2part10", -1},
        {L"x1y2", L"x2y1", -1},         // the earlier numbers decide at the next pair
        {L"abc", L"abd", -1},
        {L"abc", L"abc", 0},
        {L"", L"", 0},
        {L"ab", L"abc", -1},
        {L"v0x10", L"v16", 1},          // no hexadecimal: 0 and 16 are read, then the x decides
        {L"99999999999", L"4294967295", 0},     // both saturate
    };
    for (auto& k : cases)
        EXPECT_EQ(k.expected, CtlTextSelectableCompare(k.a, k.b))
            << testing::PrintToString(k.a) << " vs " << testing::PrintToString(k.b);
}

TEST(CtlTextSort, NullTextsAreRefused) {
    AssertCapture capture;
    EXPECT_EQ(0, CtlTextSelectableCompare(nullptr, L"a"));
    EXPECT_EQ(0, CtlTextSelectableCompare(L"a", nullptr));
    EXPECT_TRUE(capture.saw("str1"));
    EXPECT_TRUE(capture.saw("str2"));
}
