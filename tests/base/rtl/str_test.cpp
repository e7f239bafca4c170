/*
 * Tests the string helpers in wide and narrow form, mostly from tables of input, limit and
 * expected result. Sizes passed for a destination count its terminator, while returned lengths
 * leave it out. Output goes into guard-filled buffers, so a test can check both the text and that
 * the element just past the limit is untouched. Later tests walk a cursor through tokens and
 * string blocks, where each call continues from the place the previous one left.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/str.h"
#include "base/rtl/strbuf.h"
#include "support/testsupport.h"

namespace {

// A buffer filled with a guard value so that writes past the terminator show.
struct WBuf {
    wchar_t c[32];
    // The fill leaves no terminator anywhere, so a function that fails to write one cannot pass by
    // luck.
    WBuf() { wmemset(c, L'#', 32); }
};
struct ABuf {
    char c[32];
    ABuf() { memset(c, '#', 32); }
};

// ASCII text as narrow text.
struct Narrow {
    char c[32];
    // Cuts the text to 31 characters and keeps the low byte of each, so it suits ASCII only. Used
    // as a temporary, it lives until the end of the full expression, long enough for the call that
    // reads it.
    explicit Narrow(const wchar_t* text) {
        unsigned i = 0;
        for (; text[i] && i < 31; ++i)
            c[i] = (char)text[i];
        c[i] = 0;
    }
};

}  // namespace

TEST(RtlStr, CopyTruncatesAndTerminates) {
    struct Case { const wchar_t* src; unsigned n; const wchar_t* expect; unsigned copied; };
    const Case cases[] = {
        {L"abc", 8, L"abc", 3},
        {L"abcdefg", 8, L"abcdefg", 7},
        {L"abcdefgh", 8, L"abcdefg", 7},
        {L"abcdefghij", 8, L"abcdefg", 7},
        {L"abc", 1, L"", 0},
        {L"", 4, L"", 0},
    };
    for (const Case& k : cases) {
        WBuf b;
        EXPECT_EQ(k.copied, StrCopyCount(b.c, k.src, k.n)) << k.src << " " << k.n;
        EXPECT_STREQ(k.expect, b.c);
        EXPECT_EQ(L'#', b.c[k.n]) << "wrote past the buffer";
        WBuf w;
        StrCopy(w.c, k.src, k.n);
        EXPECT_STREQ(k.expect, w.c);
        ABuf a;
        StrCopyA(a.c, Narrow(k.src).c, k.n);
        EXPECT_EQ(wcslen(k.expect), strlen(a.c));
        EXPECT_EQ('#', a.c[k.n]);
    }
    WBuf none;
    // With a size of 0 there is no room even for the terminator, so nothing at all is written.
    StrCopy(none.c, L"abc", 0);
    EXPECT_EQ(L'#', none.c[0]);
}

TEST(RtlStr, LowerCopiesAndLengths) {
    WBuf b;
    // Size 5 leaves room for four characters, so the Z is dropped.
    StrCopyLower(b.c, L"AbC\x00C9Z", 5);
    EXPECT_STREQ(L"abc\x00C9", b.c);   // only A-Z fold
    wchar_t t[] = L"ABCDEF";
    // The limit counts the terminator's place too: with 4, three letters are folded and D stays.
    StrLowerInPlace(t, 4);
    EXPECT_STREQ(L"abcDEF", t);
    wchar_t s[] = L"AB\0CD";
    StrLowerInPlace(s, 10);             // stops after the terminator
    EXPECT_EQ(L'C', s[3]);
    EXPECT_EQ(3u, StrLen(L"abc"));
    // Byte counts include the terminator: (3 + 1) * 2 = 8 for wide text and 3 + 1 = 4 for narrow.
    EXPECT_EQ(8u, StrBytes(L"abc"));
    EXPECT_EQ(4u, StrBytesA("abc"));
    // The copy belongs to the caller and is released with MemFree.
    wchar_t* dup = StrDup(L"hello");
    EXPECT_STREQ(L"hello", dup);
    MemFree(dup);
    char* dupA = StrDupA("");
    EXPECT_STREQ("", dupA);
    MemFree(dupA);
}

TEST(RtlStr, AppendStaysWithinBuffer) {
    // Here n is the size of the whole destination, not the room left: "ab" with n = 6 takes three
    // more characters and the terminator.
    struct Case { const wchar_t* dest; const wchar_t* src; unsigned n; const wchar_t* expect; };
    const Case cases[] = {
        {L"ab", L"cd", 8, L"abcd"},
        {L"ab", L"cdefgh", 6, L"abcde"},
        {L"abcde", L"x", 6, L"abcde"},   // already full: nothing appended
        {L"abc", L"x", 1, L""},          // N = 1: the first character is overwritten
        {L"", L"xyz", 3, L"xy"},
    };
    for (const Case& k : cases) {
        WBuf b;
        wcscpy(b.c, k.dest);
        StrAppend(b.c, k.src, k.n);
        EXPECT_STREQ(k.expect, b.c) << k.dest << "+" << k.src << " " << k.n;
    }
    // A destination with no terminator within N gets one at N - 1.
    WBuf full;
    StrAppend(full.c, L"x", 4);
    EXPECT_EQ(0, full.c[3]);
    EXPECT_EQ(L'#', full.c[4]);
    ABuf a;
    strcpy(a.c, "ab");
    StrAppendA(a.c, "cdef", 5);
    EXPECT_STREQ("abcd", a.c);
}

// The run time's formatter reports -1 or exactly N on truncation; the bounded
// print must turn both into N - 1 with a terminator.
TEST(RtlStr, PrintTruncationContract) {
    struct Case { const wchar_t* text; unsigned n; int result; const wchar_t* expect; };
    const Case cases[] = {
        {L"1234567", 8, 7, L"1234567"},
        {L"12345678", 8, 7, L"1234567"},
        {L"123456789", 8, 7, L"1234567"},
        {L"", 8, 0, L""},
        {L"12", 1, 0, L""},
    };
    for (const Case& k : cases) {
        WBuf b;
        // The result is the number of characters stored, not the length the full text would need
        // as C's snprintf reports: nine characters into a size of 8 give 7.
        EXPECT_EQ(k.result, StrPrintf(b.c, k.n, L"%s", k.text)) << k.text << " " << k.n;
        EXPECT_STREQ(k.expect, b.c);
        EXPECT_EQ(L'#', b.c[k.n]);
        ABuf a;
        EXPECT_EQ(k.result, StrPrintfA(a.c, k.n, "%s", Narrow(k.text).c));
        EXPECT_EQ((size_t)k.result, strlen(a.c));
        EXPECT_EQ('#', a.c[k.n]);
    }
    WBuf zero;
    EXPECT_EQ(0, StrPrintf(zero.c, 0, L"abc"));
    EXPECT_EQ(L'#', zero.c[0]);
}

TEST(RtlStr, PrintWideAndNarrowArguments) {
    wchar_t w[64];
    // In both forms %s takes text of the format's own width and %S takes the other width.
    StrPrintf(w, 64, L"%s|%S|%d|%04x", L"wide", "narrow", -5, 0xAB);
    EXPECT_STREQ(L"wide|narrow|-5|00ab", w);
    char a[64];
    StrPrintfA(a, 64, "%s|%S|%u", "narrow", L"wide", 7u);
    EXPECT_STREQ("narrow|wide|7", a);
}

TEST(RtlStr, GrowablePrintAppends) {
    TArray<wchar_t> buf;
    StrBufPrintfW(&buf, L"%s=%d", L"a", 1);
    // Count includes the terminator: three characters and one more.
    EXPECT_EQ(4u, buf.Count());
    EXPECT_STREQ(L"a=1", buf.Ptr());
    StrBufPrintfW(&buf, L";%s", L"b");
    EXPECT_STREQ(L"a=1;b", buf.Ptr());
    // The second print starts on the old terminator, so the count grows only by the two new
    // characters: 4 + 2 = 6.
    EXPECT_EQ(6u, buf.Count());
    // Longer than several work sizes.
    wchar_t big[1000];
    wmemset(big, L'x', 999);
    big[999] = 0;
    StrBufPrintfW(&buf, L"%s", big);
    EXPECT_EQ(6u + 999u, buf.Count());
    EXPECT_EQ(0, buf.Top());
    // The earlier text must survive the growth of the array.
    EXPECT_EQ(0, wcsncmp(buf.Ptr(), L"a=1;bxxx", 8));

    TArray<char> abuf;
    StrBufPrintfA(&abuf, "%d", 12);
    StrBufPrintfA(&abuf, "%s", "34");
    EXPECT_STREQ("1234", abuf.Ptr());
    EXPECT_EQ(5u, abuf.Count());
}

TEST(RtlStr, ComparisonsSignedNarrowUnsignedWide) {
    // Results are compared with exactly -1, 0 or 1, so returning a raw character difference would
    // fail. The '[' row also pins the direction of folding: comparison folds to lower case, since
    // 0x5B would follow an upper-case 'A' (0x41).
    struct Case { const wchar_t* a; const wchar_t* b; unsigned max; int cmp; int cmpi; };
    const Case cases[] = {
        {L"abc", L"abd", STR_ALL, -1, -1},
        {L"abc", L"abd", 2, 0, 0},
        {L"abd", L"abc", STR_ALL, 1, 1},
        {L"abc", L"ab", STR_ALL, 1, 1},
        {L"", L"", STR_ALL, 0, 0},
        {L"ABC", L"abc", STR_ALL, -1, 0},
        {L"\x00E9", L"a", STR_ALL, 1, 1},    // unsigned: U+00E9 after a
        {L"\x00C9", L"\x00E9", STR_ALL, -1, -1},   // only A-Z fold
        {L"[", L"a", STR_ALL, -1, -1},       // '[' (0x5B) after 'A' but before 'a'
        {L"abc", L"xyz", 0, 0, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.cmp, StrCmp(k.a, k.b, k.max)) << k.a << " " << k.b;
        EXPECT_EQ(k.cmpi, StrCmpI(k.a, k.b, k.max)) << k.a << " " << k.b;
    }
    // As a signed char 0xE9 is -23, below 'a' at 97; the wide table expects the opposite order for
    // the same value.
    EXPECT_EQ(-1, StrCmpA("\xE9", "a"));     // signed: 0xE9 before a
    EXPECT_EQ(1, StrCmpA("a", "\xE9"));
    EXPECT_EQ(0, StrCmpIA("HeLLo", "hello"));
    EXPECT_EQ(-1, StrCmpIA("\x80", "A"));
    EXPECT_EQ(1, StrCmpIA("b", "A"));
}

TEST(RtlStr, Searches) {
    const wchar_t* t = L"a/b/c";
    EXPECT_EQ(t + 1, StrChr(t, L'/'));
    // A maximum of 1 examines only the first character, and the slash is the second.
    EXPECT_EQ(nullptr, StrChr(t, L'/', 1));
    EXPECT_EQ(t + 5, StrChr(t, L'\0'));      // the terminator can be found
    EXPECT_EQ(nullptr, StrChr(t, L'z'));
    EXPECT_EQ(t + 3, StrRChr(t, L'/'));
    EXPECT_EQ(nullptr, StrRChr(L"", L'a'));
    EXPECT_EQ(t + 2, StrStr(t, L"b/"));
    // An empty pattern matches at the start of the text.
    EXPECT_EQ(t, StrStr(t, L""));
    EXPECT_EQ(nullptr, StrStr(t, L"c/"));
    EXPECT_EQ(nullptr, StrStr(L"ab", L"abc"));
    const wchar_t* u = L"Hello World";
    EXPECT_EQ(u + 6, StrStrI(u, L"wORLD"));
    EXPECT_EQ(nullptr, StrStrI(u, L"worlds"));
    const char* n = "x.y.z";
    EXPECT_EQ(n + 1, StrChrA(n, '.'));
    EXPECT_EQ(n + 3, StrRChrA(n, '.'));
    EXPECT_EQ(n + 2, StrStrA(n, "y."));
    EXPECT_EQ(n + 4, StrStrIA(n, "Z"));
}

TEST(RtlStr, HashesHandComputed) {
    // Empty text yields the hash's starting state, which is also what a maximum count of 0 must
    // give.
    EXPECT_EQ(0x325D1EAEu, StrHash(L""));
    EXPECT_EQ(0x325D1EAEu, StrHashA(""));
    EXPECT_EQ(0x34EA71C8u, StrHash(L"abc"));
    EXPECT_EQ(0x34EA71C8u, StrHashA("abc"));
    // The case-insensitive hash folds to upper case, unlike the comparison: it equals the plain
    // hash of "ABC", not that of "abc".
    EXPECT_EQ(0x34EA7428u, StrHashI(L"abc"));
    EXPECT_EQ(0x34EA7428u, StrHashI(L"ABC"));
    EXPECT_EQ(0x34EA7428u, StrHash(L"ABC"));
    EXPECT_EQ(0xBB2AF7AEu, StrHash(L"Hello"));
    // The literal is split because a hex escape would otherwise take the A as another digit.
    EXPECT_EQ(0xF23DA641u, StrHash(L"\x4E00" L"A"));
    // Narrow bytes enter sign-extended, wide units unsigned.
    EXPECT_EQ(0x0367A4BDu, StrHashA("\xE9"));
    EXPECT_EQ(0x6F0D9DBDu, StrHash(L"\x00E9"));
    // The maximum count limits the characters hashed.
    EXPECT_EQ(0x34EA71C8u, StrHash(L"abcdef", 3));
    EXPECT_EQ(0x325D1EAEu, StrHash(L"abc", 0));
}

TEST(RtlStr, WideToUtf8) {
    // Here n counts bytes with the terminator, so the three-byte euro sign needs n = 4. A sequence
    // that does not fit is dropped whole, which keeps the output valid where it is cut.
    struct Case { const wchar_t* src; unsigned n; const char* expect; unsigned written; };
    const Case cases[] = {
        {L"A\x00E9\x20AC", 16, "A\xC3\xA9\xE2\x82\xAC", 6},
        {L"\x20AC", 3, "", 0},                   // no room for the whole sequence
        {L"\x20AC", 4, "\xE2\x82\xAC", 3},
        {L"ab\x00E9", 4, "ab", 2},               // no partial sequence
        {L"\x07FF\x0800", 16, "\xDF\xBF\xE0\xA0\x80", 5},
        {L"\xFFFF", 4, "\xEF\xBF\xBF", 3},
    };
    for (const Case& k : cases) {
        ABuf b;
        EXPECT_EQ(k.written, StrWideToUtf8(b.c, k.src, k.n));
        EXPECT_STREQ(k.expect, b.c);
        EXPECT_EQ('#', b.c[k.n]);
    }
    ABuf none;
    EXPECT_EQ(0u, StrWideToUtf8(none.c, L"abc", 0));
    EXPECT_EQ('#', none.c[0]);
    // The result includes the terminator, so even a limit of 0 characters needs 1 byte. The limit
    // counts wide characters: two of them below take 1 + 2 + 1 = 4 bytes.
    EXPECT_EQ(1u, StrUtf8Bytes(L"abc", 0));
    EXPECT_EQ(7u, StrUtf8Bytes(L"A\x00E9\x20AC"));
    EXPECT_EQ(4u, StrUtf8Bytes(L"A\x00E9\x20AC", 2));
}

TEST(RtlStr, Utf8ToWide) {
    // Malformed input still yields a character built from the bits collected. 0xC3 carries the
    // bits 3, and the bracket after it adds nothing; 0xE2 0x82 gives 2 * 64 + 2 = 0x82.
    struct Case { const char* src; unsigned n; const wchar_t* expect; unsigned written; };
    const Case cases[] = {
        {"A\xC3\xA9\xE2\x82\xAC", 16, L"A\x00E9\x20AC", 3},
        {"\xF0\x9F\x98\x80" "A", 16, L"A", 1},   // four-byte sequences vanish
        {"\x80x", 16, L"x", 1},                  // stray continuation byte
        {"\xC3(", 16, L"\x0003", 1},             // a non-continuation byte is consumed
        {"\xE2\x82", 16, L"\x0082", 1},          // cut short: the bits gathered so far
        {"abc", 3, L"ab", 2},
        {"abc", 1, L"", 0},
    };
    for (const Case& k : cases) {
        WBuf b;
        EXPECT_EQ(k.written, StrUtf8ToWide(b.c, k.src, k.n)) << k.src;
        EXPECT_STREQ(k.expect, b.c);
        EXPECT_EQ(L'#', b.c[k.n]);
    }
    // Round trip of every one- to three-byte value.
    for (unsigned v = 1; v < 0x10000; v += 7) {
        // The loop starts at 1 because 0 would be the terminator. Surrogate values are in the
        // range as well, so each wide unit is converted on its own and not as part of a pair.
        wchar_t in[2] = {(wchar_t)v, 0};
        // Three bytes are the longest sequence for one wide unit, plus the terminator.
        char mid[4];
        wchar_t out[2];
        StrWideToUtf8(mid, in, 4);
        ASSERT_EQ(1u, StrUtf8ToWide(out, mid, 2)) << v;
        ASSERT_EQ((wchar_t)v, out[0]);
    }
}

TEST(RtlStr, Numbers) {
    wchar_t* wend;
    char* end;
    EXPECT_FLOAT_EQ(1.5f, StrToFloatW(L"1.5x", &wend));
    EXPECT_EQ(L'x', *wend);
    EXPECT_EQ(-42, StrToIntA("-42", &end, 10));
    EXPECT_EQ(255, StrToIntW(L"ff", &wend, 16));
    EXPECT_EQ(0xFFFFFFFFu, StrToUnsignedA("4294967295", &end, 10));
    // Base 0 takes the base from the prefix, and a leading 0 means octal, so 010 is 8.
    EXPECT_EQ(8u, StrToUnsignedW(L"010", &wend, 0));
}

TEST(RtlStr, Tokens) {
    // Unused entries of tokens are null and end the expected list. A quote groups text only when
    // it is among the separators, as the fifth row shows by leaving it out.
    struct Case { const wchar_t* text; const wchar_t* seps; const wchar_t* tokens[4]; };
    const Case cases[] = {
        {L"\"a b\" c", L" \"", {L"a b", L"c"}},
        {L"  one two  ", L" ", {L"one", L"two"}},
        {L"\"\" x", L" \"", {L"", L"x"}},           // empty quoted token
        {L"a,b;c", L",;", {L"a", L"b", L"c"}},
        {L"\"a b\"", L" ", {L"\"a", L"b\""}},       // quote is no separator: no quoting
        {L"\"open to end", L" \"", {L"open to end"}},
    };
    for (const Case& k : cases) {
        const wchar_t* cursor = k.text;
        for (const wchar_t* expect : k.tokens) {
            if (!expect)
                break;
            wchar_t tok[32];
            ASSERT_TRUE(StrGetToken(&cursor, tok, 32, k.seps)) << k.text;
            EXPECT_STREQ(expect, tok);
        }
        wchar_t tok[32];
        // At the end of the text the call fails but still writes an empty string, since tok holds
        // nothing before it.
        EXPECT_FALSE(StrGetToken(&cursor, tok, 32, k.seps)) << k.text;
        EXPECT_STREQ(L"", tok);
    }
    // Truncated into the buffer, but the cursor passes the whole token.
    const wchar_t* cursor = L"abcdef gh";
    wchar_t small[4];
    EXPECT_TRUE(StrGetToken(&cursor, small, 4, L" "));
    EXPECT_STREQ(L"abc", small);
    // Six characters were consumed although three were stored, so the rest of a long token is not
    // returned as the next one. The cursor stops on the separator.
    EXPECT_STREQ(L" gh", cursor);
    // The growable form keeps the whole token.
    TArray<wchar_t> buf;
    cursor = L"  abcdefghijkl  x";
    EXPECT_TRUE(StrTokenize(&cursor, &buf, L" "));
    EXPECT_STREQ(L"abcdefghijkl", buf.Ptr());
    EXPECT_EQ(13u, buf.Count());
    {
        AssertCapture capture;
        // The array still holds the previous token, and the call requires an empty one, so a
        // caller has to clear it between tokens.
        StrTokenize(&cursor, &buf, L" ");
        EXPECT_TRUE(capture.saw("!destArray->Count()"));
    }
}

TEST(RtlStr, StringBlocks) {
    const wchar_t block[] = L"one\0two\0unterminated";
    const wchar_t* cursor = block;
    // The sum stops right after the 12 letters of the last string, so its terminator lies outside
    // the block.
    const wchar_t* end = block + 3 + 1 + 3 + 1 + 12;   // without the final terminator
    EXPECT_STREQ(L"one", StrBlockNext(&cursor, end));
    EXPECT_STREQ(L"two", StrBlockNext(&cursor, end));
    const wchar_t* before = cursor;
    // A string with no terminator before the end is not returned, and the cursor stays where it
    // was.
    EXPECT_EQ(nullptr, StrBlockNext(&cursor, end));
    EXPECT_EQ(before, cursor);
    const char blockA[] = "a\0bc\0";
    const char* c = blockA;
    // Subtracting 1 leaves out the literal's implicit terminator, so after "bc" the cursor is at
    // the end and the third call finds nothing.
    EXPECT_STREQ("a", StrBlockNextA(&c, blockA + sizeof(blockA) - 1));
    EXPECT_STREQ("bc", StrBlockNextA(&c, blockA + sizeof(blockA) - 1));
    EXPECT_EQ(nullptr, StrBlockNextA(&c, blockA + sizeof(blockA) - 1));
}
