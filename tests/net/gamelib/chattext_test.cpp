// Chat text limits per territory.
#include <gtest/gtest.h>
#include <string>
#include "net/gamelib/chattext.h"
#include "tests/support/testsupport.h"

TEST(SvcChatText, TerritoryCharacters) {
    struct {
        unsigned territory;
        bool unrestricted;
        const wchar_t* src;
        unsigned failed;
        const wchar_t* dst;
    } cases[] = {
        {0, false, L"Hello, world! \u00E9\u0416\u2026", 0, nullptr},
        {0, false, L"hi \u738B", 0x08, L"hi #"},
        {0, false, L"hi \uAC00", 0x08, L"hi #"},
        {0, false, L"\u3042", 0x08, L"#"},
        {0, false, L"a\x01" L"b", 0x02, L"a#b"},
        {0, false, L"a\u00A0b", 0x02, L"a#b"},             // between two ranges
        {0, false, L"\x01\u738B", 0x0A, L"##"},
        {1, false, L"hi \uAC00", 0, nullptr},               // Hangul
        {1, false, L"\u738B", 0, nullptr},                  // hanja
        {1, false, L"\u4EEC", 0x08, L"#"},                  // simplified only
        {3, false, L"\u5011\u738B", 0, nullptr},
        {3, false, L"\u4EEC", 0x08, L"#"},
        {4, false, L"\u8FBC\u3042\u30A2", 0, nullptr},
        {4, false, L"\u4EEC", 0x08, L"#"},
        {5, false, L"\u4EEC\u9F98", 0, nullptr},            // simplified and uncommon
        {5, false, L"\u5011", 0x08, L"#"},
        {7, false, L"\u4EEC\u5011\uAC00\u3042", 0, nullptr},
        {7, false, L"\x01", 0x02, L"#"},
        {9, false, L"hi \u738B", 0x08, L"hi #"},            // counts as 0
        {0, true, L"\x01\u738B\u00A0", 0, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (&c - cases));
        wchar_t dst[32];
        // Starts as a value no case expects, so a call that succeeds without writing the mask
        // fails here too.
        unsigned failed = 0xDEAD;
        unsigned result = ChatTextValidate(dst, c.src, 32, c.territory, c.unrestricted, &failed);
        EXPECT_EQ(c.failed, failed);
        EXPECT_EQ(c.failed ? 138u : 0u, result);
        EXPECT_EQ(std::wstring(c.dst ? c.dst : c.src), dst);
    }
}

TEST(SvcChatText, LengthLimit) {
    // Room for five characters and the terminator. "hello" just fits, while "hello!" is cut to
    // "hello" with bit 0x01 set.
    wchar_t dst[6];
    unsigned failed;
    EXPECT_EQ(0u, ChatTextValidate(dst, L"hello", 6, 0, false, &failed));
    EXPECT_EQ(0u, failed);
    EXPECT_EQ(138u, ChatTextValidate(dst, L"hello!", 6, 0, false, &failed));
    EXPECT_EQ(0x01u, failed);
    EXPECT_EQ(std::wstring(L"hello"), dst);
    // The unrestricted flag lifts the character check but not the length check, so 0x01 is left
    // alone here. Without it the next call gives 0x01 + 0x08 = 0x09.
    EXPECT_EQ(138u, ChatTextValidate(dst, L"\u738Bello!", 6, 0, true, &failed));
    EXPECT_EQ(0x01u, failed);
    EXPECT_EQ(138u, ChatTextValidate(dst, L"\u738Bello!", 6, 0, false, &failed));
    EXPECT_EQ(0x09u, failed);
    EXPECT_EQ(std::wstring(L"#ello"), dst);
    {
        AssertCapture capture;
        EXPECT_EQ(138u, ChatTextValidate(dst, L"x", 0, 0, false, &failed));
        EXPECT_TRUE(capture.saw("maxDstChars"));
    }
}

TEST(SvcChatText, RandomInputStaysInside) {
    // The pool mixes accepted and refused characters. The index range used below leaves out the
    // literal's own terminator, so src cannot end early and length stays its true length.
    const wchar_t pool[] = L" a!\u00E9\u738B\u4EEC\u3042\u30AB\uAC00\uFF21\uFF70\u0001\u00A0\uE000";
    unsigned seed = 777;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (unsigned round = 0; round < 2000; ++round) {
        wchar_t src[40];
        unsigned length = next(30);
        for (unsigned i = 0; i < length; ++i)
            src[i] = pool[next((unsigned)(sizeof(pool) / sizeof(pool[0]) - 1))];
        src[length] = 0;
        // From 1 to 30, so the guard word at dst[dstChars] still lies inside the 40 characters of
        // dst.
        unsigned dstChars = 1 + next(30);
        wchar_t dst[40];
        dst[dstChars] = 0x7777;
        unsigned failed;
        unsigned result = ChatTextValidate(dst, src, dstChars, next(10), next(4) == 0, &failed);
        EXPECT_EQ(0x7777, dst[dstChars]);
        EXPECT_EQ(failed ? 138u : 0u, result);
        // The capacity counts the terminator: four characters fit in dstChars 5, five do not and
        // must set bit 1.
        EXPECT_EQ(length >= dstChars, (failed & 1) != 0);
        EXPECT_LT(wcslen(dst), dstChars);
    }
}
