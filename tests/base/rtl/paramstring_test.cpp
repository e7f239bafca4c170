// Command-line parameter texts: empty when never set, cut to the buffer,
// ids out of range.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/param.h"
#include "support/testsupport.h"

TEST(QvParamString, SetGetCutAndRange) {
    const wchar_t* empty = ParamGetString(PARAM_STRING_FIRST);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, L"");

    EXPECT_TRUE(ParamSetString(PARAM_STRING_PORTAL, L"portal.example.com:6600"));
    EXPECT_STREQ(ParamGetString(PARAM_STRING_PORTAL), L"portal.example.com:6600");
    std::wstring longText(300, L'x');
    // Cutting is not a failure: the call returns true and keeps PARAM_STRING_CHARS - 1 characters,
    // leaving room for the terminator.
    EXPECT_TRUE(ParamSetString(50, longText.c_str()));
    EXPECT_EQ(std::wstring(ParamGetString(50)), longText.substr(0, PARAM_STRING_CHARS - 1));
    // A null text clears the entry, which then reads as empty, not as null.
    EXPECT_TRUE(ParamSetString(PARAM_STRING_PORTAL, nullptr));
    EXPECT_STREQ(ParamGetString(PARAM_STRING_PORTAL), L"");
    ParamSetString(50, L"");

    AssertCapture capture;
    // One unsigned comparison catches both sides: for an id below the first, the subtraction wraps
    // to a huge number.
    EXPECT_EQ(ParamGetString(38), nullptr);
    EXPECT_EQ(ParamGetString(51), nullptr);
    EXPECT_FALSE(ParamSetString(51, L"x"));
    EXPECT_EQ(capture.count(), 3u);
    EXPECT_TRUE(
        capture.saw("string - PARAM_STRING_FIRST < (sizeof(s_strings) / sizeof((s_strings)[0]))"));
}
