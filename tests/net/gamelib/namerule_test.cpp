// Name rules: character names, guild names and guild tags per name mode,
// account names and name normalizing.
#include <gtest/gtest.h>
#include <cwchar>
#include <string>
#include <vector>
#include "net/gamelib/namerule.h"
#include "tests/support/testsupport.h"

namespace {

// Drives the name validators from tables and compares three results per call: the mask of broken
// rules, the return value and the copy in which refused characters become '#'. ValidateKind picks
// the validator for a row, so one table serves character names, guild names and guild tags.
// Further tests call the per-language checkers directly, read the rule tables through their
// getters and provoke assertions inside an AssertCapture scope. Account names and normalizing have
// tables of their own. The last test feeds seeded random text to the same entry points and checks
// bounds, termination and marks.
enum Kind { CHAR_NAME, GUILD_NAME, GUILD_TAG };

// One row of the table. failed is compared for equality, so a row has to list every rule its name
// breaks: "Jo" expects 0x0A, which is 0x08 for the missing second word plus 0x02 for being too
// short. Zero means that the name is accepted.
struct NameCase {
    Kind kind;
    int mode;
    const wchar_t* src;
    unsigned failed;
    const wchar_t* marked;    // null: the copy equals the source
};

// The default branch serves GUILD_TAG and also keeps the function returning a value for any other
// number. The random test casts 0, 1 and 2 to Kind, so the three enumerators must stay consecutive
// from zero for it to reach all three validators.
bool ValidateKind(Kind kind, wchar_t* dst, const wchar_t* src, unsigned dstChars, int mode,
         unsigned* failed, unsigned* vacant) {
    switch (kind) {
    case CHAR_NAME: return NameValidate(dst, src, dstChars, mode, failed, vacant);
    case GUILD_NAME: return NameValidateB(dst, src, dstChars, mode, failed, vacant);
    default: return NameValidateC(dst, src, dstChars, mode, failed, vacant);
    }
}

// A mark takes the place of the refused character, so the copy keeps the length of the source.
// Rows that break just a length, word-count or native-character rule (0x02, 0x08, 0x04) have no
// single character to blame and leave the text as it was. Refused characters do not count toward
// the minimum: two ideographs in English mode give 0x1A, that is 0x10 for the characters, 0x08 for
// the words and 0x02 for the length.
const NameCase s_cases[] = {
    // English character names: two capitalized words.
    {CHAR_NAME, NAME_MODE_ENGLISH, L"John Smith", 0, nullptr},
    {CHAR_NAME, NAME_MODE_ENGLISH, L"john Smith", 0x10, L"#ohn Smith"},
    {CHAR_NAME, NAME_MODE_ENGLISH, L"JOhn Smith", 0x10, L"J#hn Smith"},
    {CHAR_NAME, NAME_MODE_ENGLISH, L"Johnsmith", 0x08, nullptr},
    {CHAR_NAME, NAME_MODE_ENGLISH, L"John  Smith", 0x10, L"John #Smith"},
    {CHAR_NAME, NAME_MODE_ENGLISH, L"John Smith ", 0x10, L"John Smith#"},
    {CHAR_NAME, NAME_MODE_ENGLISH, L" John Smith", 0x10, L"#John Smith"},
    {CHAR_NAME, NAME_MODE_ENGLISH, L"John Smith2", 0x20, L"John Smith#"},
    {CHAR_NAME, NAME_MODE_ENGLISH, L"John 2Smith", 0x20, L"John #Smith"},
    {CHAR_NAME, NAME_MODE_ENGLISH, L"J\u00F6hn Smith", 0x10, L"J#hn Smith"},
    {CHAR_NAME, NAME_MODE_ENGLISH, L"Jo", 0x0A, nullptr},
    {CHAR_NAME, NAME_MODE_ENGLISH, L"", 0x0A, nullptr},
    {CHAR_NAME, NAME_MODE_ENGLISH, L"\u738B\u660E", 0x1A, L"##"},
    {CHAR_NAME, NAME_MODE_ENGLISH, L"Abcdefghij Klmnopqr", 0, nullptr},
    {CHAR_NAME, NAME_MODE_ENGLISH, L"Abcdefghij Klmnopqrs", 0x01, L"Abcdefghij Klmnopqr#"},
    // Simplified Chinese: ideographs count twice.
    {CHAR_NAME, NAME_MODE_CHS, L"\u738B\u660E", 0, nullptr},
    {CHAR_NAME, NAME_MODE_CHS, L"\u4EEC\u4E3D", 0, nullptr},
    {CHAR_NAME, NAME_MODE_CHS, L"\u738B", 0x02, nullptr},
    {CHAR_NAME, NAME_MODE_CHS, L"\u738B \u660E", 0x40, L"\u738B#\u660E"},
    {CHAR_NAME, NAME_MODE_CHS, L"Wang", 0x04, nullptr},
    {CHAR_NAME, NAME_MODE_CHS, L"\u738B\u660E1", 0x20, L"\u738B\u660E#"},
    {CHAR_NAME, NAME_MODE_CHS, L"\u738B\u660Ea", 0, nullptr},
    {CHAR_NAME, NAME_MODE_CHS, L"\u738B\u660EA", 0x10, L"\u738B\u660E#"},
    {CHAR_NAME, NAME_MODE_CHS, L"\u9F98\u9F98", 0x16, L"##"},           // uncommon ideographs
    {CHAR_NAME, NAME_MODE_CHS, L"\u738B\u660E\uAE40", 0x10, L"\u738B\u660E#"},
    {CHAR_NAME, NAME_MODE_CHS, L"\u738B\u738B\u738B\u738B\u738B\u738B\u738B\u738B\u738B", 0x01,
     L"\u738B\u738B\u738B\u738B\u738B\u738B\u738B\u738B#"},
    // Traditional Chinese: its own ideograph class.
    {CHAR_NAME, NAME_MODE_CHT, L"\u9E97\u738B", 0, nullptr},
    {CHAR_NAME, NAME_MODE_CHT, L"\u5011\u738B", 0, nullptr},
    {CHAR_NAME, NAME_MODE_CHT, L"\u4EEC\u4EEC", 0x16, L"##"},           // simplified only
    // Japanese: kanji, kana and their marks.
    {CHAR_NAME, NAME_MODE_JPN, L"\u7530\u30FC", 0, nullptr},
    {CHAR_NAME, NAME_MODE_JPN, L"\u30FC\u305F", 0x10, L"#\u305F"},
    {CHAR_NAME, NAME_MODE_JPN, L"\u30AB\u30BF\u30AB\u30CA", 0, nullptr},
    {CHAR_NAME, NAME_MODE_JPN, L"\u3084\u307E\u30FB\u305F", 0, nullptr},
    {CHAR_NAME, NAME_MODE_JPN, L"\u3084\u307E\u3060\u30FB", 0x10, L"\u3084\u307E\u3060#"},
    {CHAR_NAME, NAME_MODE_JPN, L"\u3084\u30FB\u30FB\u305F", 0x10, L"\u3084\u30FB#\u305F"},
    {CHAR_NAME, NAME_MODE_JPN, L"\u8FBC\u307F", 0, nullptr},
    {CHAR_NAME, NAME_MODE_JPN, L"\u4EEC\u307F\u307F", 0x10, L"#\u307F\u307F"},     // not a Japanese kanji
    {CHAR_NAME, NAME_MODE_JPN, L"Taro", 0x04, nullptr},
    {CHAR_NAME, NAME_MODE_JPN, L"\u305F\u308D \u3046", 0x40, L"\u305F\u308D#\u3046"},
    {CHAR_NAME, NAME_MODE_JPN, L"\u305F\u308Da", 0, nullptr},
    // Korean: Hangul, digits allowed by the rules.
    {CHAR_NAME, NAME_MODE_KOR, L"\uAE40\uCCA0\uC218", 0, nullptr},
    {CHAR_NAME, NAME_MODE_KOR, L"\uAE40\uCCA0\uC2182", 0, nullptr},
    {CHAR_NAME, NAME_MODE_KOR, L"\uAE40 \uCCA0\uC218", 0, nullptr},
    {CHAR_NAME, NAME_MODE_KOR, L"\uAE40\uCCA0\uC218 ", 0x10, L"\uAE40\uCCA0\uC218#"},
    {CHAR_NAME, NAME_MODE_KOR, L"\uAE40\uCCA0\uC218\u738B", 0x10, L"\uAE40\uCCA0\uC218#"},
    {CHAR_NAME, NAME_MODE_KOR, L"kim\uCCA0", 0x10, L"#im\uCCA0"},
    {CHAR_NAME, NAME_MODE_KOR, L"Kim", 0x04, nullptr},
    {CHAR_NAME, NAME_MODE_KOR, L"", 0x06, nullptr},
    // Guild names: longer limits.
    {GUILD_NAME, NAME_MODE_ENGLISH, L"The Long Guild Name Of Heroes", 0, nullptr},
    {GUILD_NAME, NAME_MODE_ENGLISH, L"Heroes", 0x08, nullptr},
    {GUILD_NAME, NAME_MODE_ENGLISH, L"Abcdefghijklmno Abcdefghijklmnop", 0x01,
     L"Abcdefghijklmno Abcdefghijklmno#"},
    {GUILD_NAME, NAME_MODE_CHT, L"\u9E97\u738B", 0, nullptr},
    // Guild tags: rules 0x73, any case, every character counted once.
    {GUILD_TAG, NAME_MODE_ENGLISH, L"abc", 0, nullptr},
    {GUILD_TAG, NAME_MODE_ENGLISH, L"AbCd", 0, nullptr},
    {GUILD_TAG, NAME_MODE_ENGLISH, L"a", 0x02, nullptr},
    {GUILD_TAG, NAME_MODE_ENGLISH, L"ab C", 0x40, L"ab#C"},
    {GUILD_TAG, NAME_MODE_ENGLISH, L"ab c", 0x50, L"ab##"},     // lower case after a space
    {GUILD_TAG, NAME_MODE_ENGLISH, L"abcde", 0x01, L"abcd#"},
    {GUILD_TAG, NAME_MODE_ENGLISH, L"ab1", 0x20, L"ab#"},
    {GUILD_TAG, NAME_MODE_CHS, L"\u738B\u660E", 0, nullptr},
    {GUILD_TAG, NAME_MODE_CHS, L"\u738B\u660E\u738B\u660E\u738B", 0x01,
     L"\u738B\u660E\u738B\u660E#"},
    {GUILD_TAG, NAME_MODE_KOR, L"\uAE40\uCCA0", 0, nullptr},
    {GUILD_TAG, NAME_MODE_KOR, L"\uAE401", 0x20, L"\uAE40#"},
    {GUILD_TAG, NAME_MODE_JPN, L"\u305F\u308D\u3046", 0, nullptr},
};

}  // namespace

TEST(SvcNameRules, AcceptedAndRefusedNames) {
    for (const NameCase& c : s_cases) {
        // The case number is the distance of c from the start of the table, which works because c
        // is a reference; a copy of the row would have an unrelated address.
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode << " case "
                                        << (&c - s_cases));
        // The longest row has 32 characters, so the size of the destination plays no part here;
        // SourceLongerThanDestination covers a copy that is cut short.
        wchar_t dst[64];
        // No row expects 0xDEAD, so a validator that returns without writing the mask fails the
        // comparison below.
        unsigned failed = 0xDEAD, vacant = 0xDEAD;
        bool ok = ValidateKind(c.kind, dst, c.src, 64, c.mode, &failed, &vacant);
        EXPECT_EQ(c.failed, failed);
        // The return value must agree with the mask in both directions: true with an empty mask
        // and false as soon as one bit is set.
        EXPECT_EQ(c.failed == 0, ok);
        // Both sides become std::wstring so that the text is compared and not the two pointers.
        EXPECT_EQ(std::wstring(c.marked ? c.marked : c.src), std::wstring(dst));
    }
}

// vacant is the room left in columns: the maximum of the mode minus the width of the name.
TEST(SvcNameRules, VacantEnglishCount) {
    wchar_t dst[32];
    unsigned failed, vacant;
    NameValidate(dst, L"John Smith", 32, NAME_MODE_ENGLISH, &failed, &vacant);
    // Ten characters, the space included, out of a maximum of 19 leave 9.
    EXPECT_EQ(19u - 10u, vacant);
    NameValidate(dst, L"\u738B\u660E", 32, NAME_MODE_CHS, &failed, &vacant);
    // Two ideographs take two columns each, so 4 of 16 are used and 12 remain.
    EXPECT_EQ(16u - 4u, vacant);
    // Guild tags count ideographs once but still take two columns.
    NameValidateC(dst, L"\u738B\u660E", 32, NAME_MODE_CHS, &failed, &vacant);
    // The name passes because the length rule sees two characters, within 2 to 4, while vacant
    // subtracts four columns from the maximum of four.
    EXPECT_EQ(0u, failed);
    EXPECT_EQ(0u, vacant);
    // Seven letters exceed the maximum of four. The room left must come out as 0 and not wrap
    // round to a huge unsigned number, as 4 - 7 would.
    NameValidateC(dst, L"abcdefg", 32, NAME_MODE_ENGLISH, &failed, &vacant);
    EXPECT_EQ(0u, vacant);
}

// Calls the checkers without the mode tables. The numbers after the destination size are the
// minimum, the maximum, the rule mask and the check flags, so one flag can change while the rest
// stays the same.
TEST(SvcNameRules, CheckerFlags) {
    wchar_t dst[32];
    unsigned failed, vacant;
    // Two ideographs reach the minimum of 4 only when they count twice.
    EXPECT_TRUE(NameCheckChs(dst, L"\u738B\u660E", 32, 4, 16, 0x77, 0, &failed, &vacant));
    // With single width the same two ideographs count 2, below the minimum of 4, and just the
    // length bit is reported.
    EXPECT_FALSE(NameCheckChs(dst, L"\u738B\u660E", 32, 4, 16, 0x77, NAME_CHECK_FLAG_SINGLE_WIDTH,
                              &failed, &vacant));
    EXPECT_EQ(0x02u, failed);
    // Bit 0 drops the two-word requirement; bit 1 allows a lower-case start.
    EXPECT_TRUE(NameCheckEnglish(dst, L"Heroes", 32, 3, 19, 0x3B, NAME_CHECK_FLAG_ONE_WORD,
                                 &failed, &vacant));
    // Dropping the two-word rule leaves the capital-letter rule in force, so the lower-case h at
    // the start is still refused.
    EXPECT_FALSE(NameCheckEnglish(dst, L"heroes", 32, 3, 19, 0x3B, NAME_CHECK_FLAG_ONE_WORD,
                                  &failed, &vacant));
    // With both flags the lower-case start and the capital R inside the word are accepted
    // together.
    EXPECT_TRUE(NameCheckEnglish(dst, L"heRoes", 32, 3, 19, 0x3B,
                                 NAME_CHECK_FLAG_ONE_WORD | NAME_CHECK_FLAG_ANY_CASE, &failed,
                                 &vacant));
    // A digit counts as a word start in English.
    EXPECT_FALSE(NameCheckEnglish(dst, L"A1b Cd", 32, 3, 19, 0x3B, 0, &failed, &vacant));
    // The digit is the one broken rule: the lower-case b behind it adds no 0x10, and the copy
    // shows a single mark.
    EXPECT_EQ(0x20u, failed);
    EXPECT_EQ(std::wstring(L"A#b Cd"), dst);
}

// Tells two kinds of excess apart: text that does not fit the buffer is cut off, while text that
// fits but goes beyond the maximum of the mode is marked.
TEST(SvcNameRules, SourceLongerThanDestination) {
    wchar_t dst[6];
    unsigned failed, vacant;
    // Twelve characters into room for six: five are copied and the terminator takes the last
    // place. None is marked, as five is within the maximum of 19, and the mask holds just the
    // too-long bit although the piece copied has a single word.
    EXPECT_FALSE(NameValidate(dst, L"Abcdef Ghijk", 6, NAME_MODE_ENGLISH, &failed, &vacant));
    EXPECT_EQ(0x01u, failed);
    EXPECT_EQ(std::wstring(L"Abcde"), dst);
    // Only the part beyond the maximum is marked.
    wchar_t small[12];
    // Of 13 ideographs 11 fit in front of the terminator. The first eight fill the 16 columns
    // allowed, so the last three of the copy turn into marks.
    EXPECT_FALSE(NameValidate(small, L"\u738B\u738B\u738B\u738B\u738B\u738B\u738B\u738B\u738B\u738B"
                                     L"\u738B\u738B\u738B",
                              12, NAME_MODE_CHS, &failed, &vacant));
    EXPECT_EQ(0x01u, failed);
    EXPECT_EQ(std::wstring(L"\u738B\u738B\u738B\u738B\u738B\u738B\u738B\u738B###"), small);
}

// Bad arguments must raise an assertion and still return a defined failure. The texts passed to
// saw repeat the asserted expressions, so rewording a condition in the validators means changing
// it here too.
TEST(SvcNameRules, BadArgumentsAssertAndFail) {
    // The outputs start with values that differ from the expected ones (text, 0 and 5), which
    // proves that the failing call writes them.
    wchar_t dst[16] = L"x";
    unsigned failed = 0, vacant = 5;
    {
        AssertCapture capture;
        // Mode 5 is the first number past the last mode. The cast to unsigned in the asserted
        // condition lets one comparison refuse negative modes as well.
        EXPECT_FALSE(NameValidate(dst, L"John Smith", 16, 5, &failed, &vacant));
        EXPECT_TRUE(capture.saw("(unsigned)nameMode < NAME_MODES"));
        // The failure sets all seven low bits of the mask, leaves no room and empties the copy, so
        // a caller that ignores the return value does not go on with old text.
        EXPECT_EQ(0x7Fu, failed);
        EXPECT_EQ(0u, vacant);
        EXPECT_EQ(0, dst[0]);
    }
    {
        AssertCapture capture;
        EXPECT_FALSE(NameValidateB(dst, L"John Smith", 16, -1, &failed, &vacant));
        // Without a destination, or with a size of zero, there is no place even for a terminator,
        // so the call has to give up before it writes.
        EXPECT_FALSE(NameValidate(nullptr, L"John Smith", 16, 2, &failed, &vacant));
        EXPECT_FALSE(NameValidate(dst, L"John Smith", 0, 2, &failed, &vacant));
        EXPECT_TRUE(capture.saw("dst"));
        EXPECT_TRUE(capture.saw("cchMaxDst"));
    }
    {
        AssertCapture capture;
        // The rule mask 0x03 lacks bits the English checker insists on. It asserts instead of
        // checking with fewer rules than the language needs.
        EXPECT_FALSE(NameCheckEnglish(dst, L"John Smith", 16, 3, 19, 0x03, 0, &failed, &vacant));
        EXPECT_TRUE(capture.saw(
            "(nameRules & NAME_RULE_FLAGS_ENGLISH_FORCE) == NAME_RULE_FLAGS_ENGLISH_FORCE"));
        EXPECT_FALSE(NameCheckKor(dst, L"Kim", 16, 3, 19, 0x04, 0, &failed, &vacant));
        EXPECT_TRUE(capture.saw("nameRules & NAME_RULE_FLAGS_KOR_FORCE"));
        // Room for one character would hold the terminator and nothing else, hence the condition
        // maxDstChars > 1.
        EXPECT_FALSE(NameCheckJpn(dst, L"Kim", 1, 3, 19, 0x73, 0, &failed, &vacant));
        EXPECT_TRUE(capture.saw("maxDstChars > 1"));
        EXPECT_FALSE(NameCheckChs(dst, L"Kim", 16, 3, 1, 0x73, 0, &failed, &vacant));
        EXPECT_TRUE(capture.saw("1 < maxValidChars"));
    }
}

// The loop runs one step past the last mode, and the sixth entry of each table is zero: an unknown
// mode gets no rules and a limit of 0 to 0.
TEST(SvcNameRules, RuleTables) {
    const unsigned flags[] = {0x77, 0x77, 0x3B, 0x77, 0x17, 0};
    const unsigned limitsA[][2] = {{4, 16}, {3, 16}, {3, 19}, {4, 16}, {3, 19}, {0, 0}};
    // Differs from limitsA just in the two modes whose maximum is 19 there; guild names may have
    // 31 in those.
    const unsigned limitsB[][2] = {{4, 16}, {3, 16}, {3, 31}, {4, 16}, {3, 31}, {0, 0}};
    for (unsigned mode = 0; mode <= NAME_MODES; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(flags[mode], NameRuleGetFlags(mode));
        // 99 is in none of the tables, so a getter that leaves its outputs alone is noticed.
        unsigned lo = 99, hi = 99;
        NameRuleGetCharLimitsA(mode, &lo, &hi);
        EXPECT_EQ(limitsA[mode][0], lo);
        EXPECT_EQ(limitsA[mode][1], hi);
        NameRuleGetCharLimitsB(mode, &lo, &hi);
        EXPECT_EQ(limitsB[mode][0], lo);
        EXPECT_EQ(limitsB[mode][1], hi);
        NameRuleGetCharLimitsC(mode, &lo, &hi);
        // Tags have the same limits, 2 to 4, in every mode.
        EXPECT_EQ(mode < NAME_MODES ? 2u : 0u, lo);
        EXPECT_EQ(mode < NAME_MODES ? 4u : 0u, hi);
    }
    EXPECT_EQ(0x73u, NameRuleGetDefaultFlags());

    const std::vector<unsigned> modesA[] = {{2}, {4, 2}, {2}, {1, 2}, {3, 2}, {0, 2}, {0, 2}};
    // Each entry equals the first entry of the modesA list for the same territory; keep the two in
    // step when a territory changes.
    const unsigned modesB[] = {2, 4, 2, 1, 3, 0, 0};
    // Territories 7 and 8 lie beyond the table and must give the lists of territory 0.
    for (unsigned territory = 0; territory < 9; ++territory) {
        SCOPED_TRACE(territory);
        unsigned index = territory < 7 ? territory : 0;
        unsigned count = 0;
        const unsigned* list = NameRuleGetModesA(territory, &count);
        EXPECT_EQ(modesA[index], std::vector<unsigned>(list, list + count));
        list = NameRuleGetModesB(territory, &count);
        // Stops the test here if the list is empty, before its first element is read.
        ASSERT_EQ(1u, count);
        EXPECT_EQ(modesB[index], list[0]);
    }
}

// Runs of white space shrink to one space, both ends are trimmed, and each word gets one capital
// followed by lower case. A hyphen or an apostrophe does not start a word, so "o'neil" becomes
// "O'neil" and not "O'Neil". One remaining letter is still written as a capital but reported as
// incomplete.
TEST(SvcGameName, Normalize) {
    struct { const wchar_t* in; const wchar_t* out; unsigned result; } cases[] = {
        {L"  jOHN   \t smith \r\n", L"John Smith", 0},
        {L"ab", L"Ab", 0},
        {L"mary-ann o'neil", L"Mary-ann O'neil", 0},
        {L" a ", L"A", GAME_NAME_INCOMPLETE},
        {L" \t ", L"", GAME_NAME_INCOMPLETE},
        {L"", L"", GAME_NAME_INCOMPLETE},
        {L"\u00E9l\u00C9ve", L"\u00E9l\u00C9ve", 0},     // only ASCII letters change case
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (&c - cases));
        wchar_t buf[64];
        // The function rewrites its argument in place, so it needs a writable copy and not the
        // literal.
        wcscpy(buf, c.in);
        EXPECT_EQ(c.result, GameNameNormalize(buf));
        EXPECT_EQ(std::wstring(c.out), buf);
    }
}

TEST(SvcGameName, AccountNames) {
    struct { const wchar_t* src; unsigned flags; unsigned result; const wchar_t* dst; } cases[] = {
        {L"John.Doe@Example.com", 0, 0, L"john.doe@example.com"},
        {L"john+tag_1@mail-host.example.org", 0, 0, L"john+tag_1@mail-host.example.org"},
        {L"john@example", 0, GAME_NAME_INCOMPLETE, L"john@example"},
        {L"johnexample.com", 0, GAME_NAME_INCOMPLETE, L"johnexample.com"},
        {L"", 0, GAME_NAME_INCOMPLETE, L""},
        {L"@example.com", 0, GAME_NAME_INCOMPLETE, L"#example.com"},
        {L"john..doe@example.com", 0, GAME_NAME_BAD_CHARS, L"john.#doe@example.com"},
        {L"john@@example.com", 0, GAME_NAME_BAD_CHARS, L"john@#example.com"},
        {L"john@ex@ample.com", 0, GAME_NAME_BAD_CHARS, L"john@ex#ample.com"},
        {L"john@.example.com", 0, GAME_NAME_BAD_CHARS, L"john@#example.com"},
        {L"john.@example.com", 0, GAME_NAME_BAD_CHARS, L"john.#example.com"},
        {L"john@ex+ample.com", 0, GAME_NAME_BAD_CHARS, L"john@ex#ample.com"},
        {L"john doe@example.com", 0, GAME_NAME_BAD_CHARS, L"john#doe@example.com"},
        {L"j\u00F6hn@example.com", 0, GAME_NAME_BAD_CHARS, L"j#hn@example.com"},
        {L"john@example.com.", 0, GAME_NAME_BAD_CHARS, L"john@example.com#"},
        {L"john@example.co-", 0, GAME_NAME_BAD_CHARS, L"john@example.co#"},
        {L"john@host", 2, 0, L"john@host"},
        {L"john@", 2, GAME_NAME_BAD_CHARS, L"john#"},
        {L"domain\\user", 6, 0, L"domain\\user"},
        {L"domain\\user", 4, GAME_NAME_INCOMPLETE, L"domain\\user"},
        {L"domain\\us;er.x", 0, GAME_NAME_INCOMPLETE, L"domain#us#er.x"},
        {L"us;er@host.x", 4, 0, L"us;er@host.x"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (&c - cases));
        wchar_t dst[64];
        EXPECT_EQ(c.result, GameNameValidateCopy(dst, c.src, 64, c.flags));
        EXPECT_EQ(std::wstring(c.dst), dst);
    }
}

// The size includes the terminator: 16 characters need exactly 17 places. With 8 places the first
// seven characters are kept and the result says too long.
TEST(SvcGameName, AccountNameRoom) {
    wchar_t dst[17];
    EXPECT_EQ(0u, GameNameValidateCopy(dst, L"john@example.com", 17, 0));     // 16 characters
    EXPECT_EQ(std::wstring(L"john@example.com"), dst);
    EXPECT_EQ((unsigned)GAME_NAME_TOO_LONG, GameNameValidateCopy(dst, L"john@example.com", 8, 0));
    EXPECT_EQ(std::wstring(L"john@ex"), dst);
    {
        AssertCapture capture;
        // A size of zero raises an assertion and still returns the too-long code.
        EXPECT_EQ((unsigned)GAME_NAME_TOO_LONG, GameNameValidateCopy(dst, L"a@b.c", 0, 0));
        EXPECT_TRUE(capture.saw("cchMaxDst"));
    }
}

TEST(SvcGameName, AllowedCharacters) {
    const wchar_t* allowed = L"+-.0123456789@_abcdefghijklmnopqrstuvwxyz";
    // Starts at 1 because wcschr finds the terminator when asked for character 0, which would make
    // 0 look allowed.
    for (unsigned ch = 1; ch < 0x180; ++ch) {
        bool expected = wcschr(allowed, (wchar_t)ch) != nullptr;
        // Capitals are missing from the list, so this function refuses them, although
        // GameNameValidateCopy accepts them and stores them in lower case.
        EXPECT_EQ(expected, NameIsCharAllowed(ch, 0)) << ch;
        EXPECT_EQ(expected || ch == ';' || ch == '\\', NameIsCharAllowed(ch, 4)) << ch;
    }
}

TEST(SvcNameRules, RandomInputKeepsItsRules) {
    // Every mixture of the characters the checkers tell apart gives a
    // terminated copy within the destination, and an accepted name never
    // holds a mark.
    const wchar_t pool[] = L" aZ9#@.\\+;\t\u00E9\u738B\u4EEC\u5011\u8FBC\u9F98\u3042\u30AB"
                           L"\u30FB\u30FC\uAC00\uFF21\u0001";
    // The terminator of the literal is left out; drawn from the pool it would end a source early.
    const unsigned poolSize = (unsigned)(sizeof(pool) / sizeof(pool[0]) - 1);
    // A fixed seed gives the same 3000 rounds on every run, so a failing round number can be
    // repeated.
    unsigned seed = 12345;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after a short
        // period.
        return (seed >> 16) % range;
    };
    for (unsigned round = 0; round < 3000; ++round) {
        wchar_t src[40];
        unsigned length = next(30);
        for (unsigned i = 0; i < length; ++i)
            src[i] = pool[next(poolSize)];
        src[length] = 0;
        unsigned dstChars = 2 + next(30);
        // One element more than the validator is told about serves as a guard. The whole buffer
        // starts without a zero, so a terminator found after the first call was written by it.
        std::vector<wchar_t> dst(dstChars + 1, 0x7777);
        unsigned failed, vacant;
        int mode = (int)next(NAME_MODES);
        bool ok = ValidateKind((Kind)next(3), dst.data(), src, dstChars, mode, &failed, &vacant);
        // The guard must keep its value: a changed one means a write at index dstChars, just past
        // the destination.
        EXPECT_EQ(0x7777, dst[dstChars]);
        size_t used = std::wstring(dst.data(), dstChars).find(L'\0');
        ASSERT_NE(std::wstring::npos, used) << round;
        if (ok) {
            // The pool contains '#' itself, so this also shows that a '#' in the source is not
            // accepted as part of a name.
            EXPECT_EQ(std::wstring::npos, std::wstring(dst.data()).find(L'#')) << round;
        }

        // Flags 0 to 7 cover every combination of the three low bits.
        EXPECT_LE(GameNameValidateCopy(dst.data(), src, dstChars, next(8)), 30u);
        EXPECT_NE(std::wstring::npos, std::wstring(dst.data(), dstChars).find(L'\0'));
        wchar_t copy[40];
        wcscpy(copy, src);
        GameNameNormalize(copy);
        // Normalizing works in the caller's buffer without knowing its size, so the text must not
        // grow.
        EXPECT_LE(wcslen(copy), wcslen(src));
    }
}
