// Coded strings: the number form, the encoder's escapes and append rule,
// validation (quiet and strict, with the nesting bound), id collection, key
// search, step-by-step substitution, template filling and filtering of
// received strings.
#include <gtest/gtest.h>

#include <stdarg.h>

#include <algorithm>

#include "engine/text/text.h"
#include "engine/text/textint.h"
#include "support/testsupport.h"
#include "texttest.h"

namespace {

// The variable arguments are pairs of a parameter tag and its value, closed by a tag of 0. Numbers
// are passed as unsigned, literals and nested coded strings as wide pointers. The result is the
// whole buffer, so words left from an earlier call come back too.
Words Encode(TextWordArray* buffer, unsigned id, ...) {
    va_list args;
    va_start(args, id);
    CEncoder(buffer).EncodeIdArgs(id, args);
    va_end(args);
    return ToWords(*buffer);
}

// Same argument list as Encode, but the segment starts from an existing coded string instead of a
// number. It returns nothing, so callers read the buffer.
void EncodeCoded(TextWordArray* buffer, const wchar_t* coded, ...) {
    va_list args;
    va_start(args, coded);
    CEncoder(buffer).EncodeCodedIdArgs(coded, args);
    va_end(args);
}

Words Number(unsigned value) {
    TextWordArray buffer;
    CEncoder::WriteNumber(&buffer, value);
    return ToWords(buffer);
}

// Returns the end of the range, one past the last stored word. The pointer goes into *storage, so
// it holds only while that string is alive and unchanged.
const wchar_t* Term(const Words& words, std::wstring* storage) {
    *storage = ToText(words);
    return storage->data() + storage->size();
}

// Nesting of depth levels: id 1 holding id 1 holding ... as parameter 10.
Words Nested(unsigned depth) {
    // Each level adds an opening pair here and one closing word below, so depth 1 gives 0x101
    // 0x10A 0x101 TERM_INTERMEDIATE TERM_FINAL, and depth 0 is a plain id 1.
    Words words = {0x101};
    for (unsigned i = 0; i < depth; ++i)
        words.insert(words.end(), {0x10A, 0x101});
    for (unsigned i = 0; i < depth; ++i)
        words.push_back(TERM_INTERMEDIATE);
    words.push_back(TERM_FINAL);
    return words;
}

}  // namespace

TEST(TextCoded, NumbersTakeOneToThreeWords) {
    // Digits are in base 0x7F00 (32512), highest first. Each is stored plus 0x100, and all but the
    // last carry 0x8000. 100298 is 3 * 32512 + 2762, so it becomes 0x8103 and 0x0ACA + 0x100 =
    // 0x0BCA. The cases sit on both sides of the step from one word to two, at the first
    // three-word value and at the largest unsigned.
    struct { unsigned value; Words words; } cases[] = {
        {0, {0x0100}},
        {32511, {0x7FFF}},
        {32512, {0x8101, 0x0100}},
        {65535, {0x8102, 0x02FF}},
        {100298, {0x8103, 0x0BCA}},
        {1057030144u, {0x8101, 0x8100, 0x0100}},
        {4294967295u, {0x8104, 0x8908, 0x08FF}},
    };
    TextContextScope scope;
    for (auto& k : cases) {
        EXPECT_EQ(Number(k.value), k.words) << k.value;
        // Read back as the string id of a segment.
        Words coded = k.words;
        // A bare number followed by TERM_FINAL is a complete coded string: one segment without
        // parameters.
        coded.push_back(TERM_FINAL);
        std::wstring text = ToText(coded);
        TArray<unsigned> ids;
        CParser::CollectIds(text.c_str(), text.c_str() + text.size() + 1, &ids);
        ASSERT_EQ(ids.Count(), 1u);
        EXPECT_EQ(ids[0], k.value);
    }
}

TEST(TextCoded, EncoderEscapesAndAppends) {
    TextContextScope scope;
    TextWordArray nested;
    Encode(&nested, 7, 0);
    TextWordArray buffer;
    // 40000 is 1 * 32512 + 7488, hence 0x8101 0x1E40. The literal gets a backslash before each
    // bracket and backslash and is closed by TERM_INTERMEDIATE. The nested string loses its
    // TERM_FINAL and is closed the same way; the 0x107 after 0x10A is therefore its id 7, not the
    // literal tag 7.
    Words words = Encode(&buffer, 40000, 1, 5u, 7, L"a[b]\\", 10, nested.Ptr(), 13, 32512u, 0);
    Words expected = Words{0x8101, 0x1E40, 0x101, 0x105, 0x107} + Chars("a\\[b\\]\\\\") +
                     Words{TERM_INTERMEDIATE, 0x10A, 0x107, TERM_INTERMEDIATE, 0x10D, 0x8101, 0x0100,
                           TERM_FINAL};
    EXPECT_EQ(words, expected);
    EXPECT_TRUE(TextValidateCoded(buffer.Ptr()));

    // Encoding into a buffer that holds a string continues it.
    words = Encode(&buffer, 3, 0);
    // The old TERM_FINAL is overwritten by the marker, so the buffer keeps a single end word,
    // after the new segment.
    expected.back() = CONCAT_CODED;
    expected.insert(expected.end(), {0x103, TERM_FINAL});
    EXPECT_EQ(words, expected);

    // A new id for a string that carries a key keeps the key.
    Words keyed = {0x109, 0x8101, 0x8102, 0x0103, 0x101, 0x104, TERM_FINAL};
    std::wstring keyedText = ToText(keyed);
    TextWordArray rekeyed;
    // The id 9 and its three key words are copied, while the old parameter 1 = 4 is left out and
    // parameter 2 = 9 takes its place. The last 0x109 is that value 9, not the id again.
    EncodeCoded(&rekeyed, keyedText.c_str(), 2, 9u, 0);
    EXPECT_EQ(ToWords(rekeyed), (Words{0x109, 0x8101, 0x8102, 0x0103, 0x102, 0x109, TERM_FINAL}));

    // Control characters cannot stand in a literal run: they become one
    // the decoder refuses.
    TextWordArray tab;
    Encode(&tab, 1, 7, L"a\tb", 0);
    EXPECT_EQ(ToWords(tab), (Words{0x101, 0x107, 'a', TEXT_CHAR_INVALID, 'b', TERM_INTERMEDIATE, TERM_FINAL}));
    // The replacement character passes validation, so a string can be valid here and still be
    // refused when it is decoded.
    EXPECT_TRUE(TextValidateCoded(tab.Ptr()));
}

TEST(TextCoded, SecureIdsAreNeverWritten) {
    TextContextScope scope;
    // One bit per id, 32 to a word: id 35 is bit 3 of word 1. The count of 64 set below covers
    // exactly these two words.
    static const uint32_t secure[2] = {0, 1u << 3};     // id 35
    TextSetStringCount(64, secure);
    LogCapture log;
    TextWordArray buffer;
    // The id is replaced by 0 rather than the call failing, so the caller still gets a well-formed
    // string.
    EXPECT_EQ(Encode(&buffer, 35, 0), (Words{0x100, TERM_FINAL}));
    EXPECT_TRUE(log.Saw(L"Text: Encoding encrypted string (35). Check this string's security field."));
    // Without emptying the buffer the next call would append to the string already in it.
    buffer.SetCount(0);
    EXPECT_EQ(Encode(&buffer, 36, 0), (Words{0x124, TERM_FINAL}));
    buffer.SetCount(0);
    // Id 99 has no bit in the 64-bit table, so it counts as not secure and is written as usual: 99
    // + 0x100 = 0x163.
    EXPECT_EQ(Encode(&buffer, 99, 0), (Words{0x163, TERM_FINAL}));     // beyond the count
}

TEST(TextCoded, Validation) {
    // valid is the answer for the exact range, coded the answer of TextValidateCoded. They differ
    // for strings that start with a concatenation marker: the parser takes such a range, but it is
    // not accepted as a coded string.
    struct { const char* name; Words words; bool valid; bool coded; } cases[] = {
        {"plain id", {0x105, TERM_FINAL}, true, true},
        {"key then parameter", {0x105, 0x8101, 0x100, 0x101, 0x105, TERM_FINAL}, true, true},
        {"literal continuation", Words{0x105, CONCAT_LITERAL} + Chars("ab") + Words{1, 0}, true, true},
        {"starts with CONCAT_CODED", {CONCAT_CODED, 0x105, TERM_FINAL}, true, false},
        {"starts with literal", Words{CONCAT_LITERAL} + Chars("x") + Words{1, 0}, true, false},
        {"nested ends the range", {0x105, 0x10A, 0x106, TERM_INTERMEDIATE}, false, false},
        {"intermediate last", {0x105, TERM_INTERMEDIATE}, false, false},
        {"word 4 in literal", {0x105, 0x107, 'a', 4, TERM_INTERMEDIATE, TERM_FINAL}, false, false},
        {"marker in literal", {0x105, 0x107, CONCAT_CODED, TERM_INTERMEDIATE, TERM_FINAL}, false, false},
        {"word 9 as segment", {9, TERM_FINAL}, false, false},
        {"non-value word in number", {0x8105, 0x50, TERM_FINAL}, false, false},
        {"number runs into the end", {0x8105, TERM_FINAL}, false, false},
        {"tag outside parameters", {0x105, 0x110, 0x101, TERM_FINAL}, false, false},
        {"literal tag without end", {0x105, 0x107, 'a', TERM_FINAL}, false, false},
        {"double concatenation", {0x105, CONCAT_CODED, CONCAT_CODED, 0x106, TERM_FINAL}, false, false},
        {"text after the end", {0x105, TERM_FINAL, 0x105, TERM_FINAL}, false, false},
        {"nested", {0x105, 0x10B, 0x106, 0x101, 0x100, TERM_INTERMEDIATE, TERM_FINAL}, true, true},
        {"deepest nesting", Nested(TEXT_NESTING_MAX), true, true},
        {"nesting past the bound", Nested(TEXT_NESTING_MAX + 1), false, false},
    };
    TextContextScope scope;
    for (auto& k : cases) {
        std::wstring text = ToText(k.words);
        const wchar_t* term = text.data() + text.size();
        // Success means that the whole range was consumed, so the returned pointer must equal its
        // end. Stopping early, as with words behind a TERM_FINAL, counts as a failure.
        EXPECT_EQ(CParser::Validate(text.data(), term, false) == term, k.valid) << k.name;
        // TextValidateCoded reads up to the first 0 word.
        if (k.words.back() == 0 && std::count(k.words.begin(), k.words.end(), 0u) == 1) {
            // "text after the end" is kept out by the count of 0 words: up to its first 0 it is
            // just the valid string 0x105, although its full range is not valid.
            EXPECT_EQ(TextValidateCoded(text.c_str()), k.coded) << k.name;
        }
    }
    EXPECT_FALSE(TextValidateCoded(nullptr));
}

TEST(TextCoded, StrictValidationDumpsAndAsserts) {
    TextContextScope scope;
    LogCapture log;
    AssertCapture capture;
    std::wstring text = ToText({0x105, 0x107, 'a', 4, TERM_INTERMEDIATE, TERM_FINAL});
    EXPECT_EQ(CParser::Validate(text.data(), text.data() + text.size(), true), nullptr);
    EXPECT_TRUE(capture.saw("(*data == TERM_INTERMEDIATE) || (*data >= STRING_CHAR_FIRST)"));
    EXPECT_TRUE(log.Saw(L"Text parser data string:"));
    // The dump prints each word as four hex digits, so 'a' shows as 0061 and the offending word as
    // 0004.
    EXPECT_TRUE(log.Saw(L"0105 0107 0061 0004 0001"));
    std::wstring deep = ToText(Nested(TEXT_NESTING_MAX + 1));
    // One level past the bound fails on a different condition than the literal above, so the first
    // failure cannot satisfy the check that follows.
    EXPECT_EQ(CParser::Validate(deep.data(), deep.data() + deep.size(), true), nullptr);
    EXPECT_TRUE(capture.saw("depth <= TEXT_NESTING_MAX"));
    // The debug range is clear again.
    EXPECT_EQ(TextGetContext()->parserDebugDataStart, nullptr);
}

TEST(TextCoded, CollectIdsAndFindKey) {
    TextContextScope scope;
    // 1(key 7) [10: 2 [11: 3 ] ] ++ 4 [10: literal] ++ 3(key 9) ++ "x"
    Words words = {0x101, 0x8100, 0x107, 0x10A, 0x102, 0x10B, 0x103, TERM_INTERMEDIATE, TERM_INTERMEDIATE,
                   CONCAT_CODED, 0x104, 0x10A, CONCAT_LITERAL, 'y', TERM_INTERMEDIATE, TERM_INTERMEDIATE,
                   CONCAT_CODED, 0x103, 0x8100, 0x109, CONCAT_LITERAL, 'x', TERM_INTERMEDIATE, TERM_FINAL};
    std::wstring storage;
    const wchar_t* term = Term(words, &storage);
    ASSERT_EQ(CParser::Validate(storage.data(), term, false), term);
    TArray<unsigned> ids;
    CParser::CollectIds(storage.data(), term, &ids);
    // Only segments without a nested segment inside are listed, in order and with repeats. Ids 1
    // and 2 still hold others and are left out; 4 counts because its parameter is just a literal.
    EXPECT_EQ(std::vector<unsigned>(ids.begin(), ids.end()), (std::vector<unsigned>{3, 4, 3}));
    // Key 7 is written with a leading zero digit, 0x8100 0x107. The high bit right after the id
    // marks a key; a lone 0x107 there would be parameter tag 7.
    EXPECT_EQ(CParser::FindKey(storage.data(), term, 1), 7u);
    EXPECT_EQ(CParser::FindKey(storage.data(), term, 3), 9u);   // the last one decides
    // Id 2 occurs but has no key, which is answered with 0.
    EXPECT_EQ(CParser::FindKey(storage.data(), term, 2), 0u);
}

TEST(TextCoded, SubstituteInnermostFirst) {
    TextContextScope scope;
    TextWordArray inner, outer;
    Encode(&inner, 2, 1, 3u, 0);
    Encode(&outer, 1, 10, inner.Ptr(), 0);
    // Appends to outer, which now reads 1 [10: 2 [1: 3]] followed by 2 [1: 1].
    Encode(&outer, 2, 1, 1u, 0);
    TArray<unsigned> ids;
    CParser::CollectIds(outer.Ptr(), outer.end(), &ids);
    EXPECT_EQ(std::vector<unsigned>(ids.begin(), ids.end()), (std::vector<unsigned>{2, 2}));

    // Both segments of id 2 are ready: both are replaced, and id 1 becomes ready.
    TextWordArray step1;
    ids.SetCount(0);
    // The template is filled once per matching segment with that segment's own parameters: 3 gives
    // the plural form, 1 the singular. Each result goes in as a literal run, and for the second
    // one CONCAT_LITERAL takes the place of CONCAT_CODED.
    CParser::Substitute(outer.Ptr(), outer.end(), 2, L"<%num1%>", &step1, &ids);
    EXPECT_EQ(std::vector<unsigned>(ids.begin(), ids.end()), (std::vector<unsigned>{1}));
    Words expected = Words{0x101, 0x10A, CONCAT_LITERAL} + Chars("<3[plur]>") +
                     Words{TERM_INTERMEDIATE, TERM_INTERMEDIATE, CONCAT_LITERAL} + Chars("<1[sing]>") +
                     Words{TERM_INTERMEDIATE, TERM_FINAL};
    EXPECT_EQ(ToWords(step1), expected);
    // The intermediate result must itself be a valid coded string, because the next step parses it
    // again.
    EXPECT_EQ(CParser::Validate(step1.Ptr(), step1.end(), false), step1.end());

    TextWordArray step2;
    ids.SetCount(0);
    // Parameter 10 now holds only a literal, so %str1% can take its text. No id is reported
    // afterwards: what remains is literal runs, and the substitution is finished.
    CParser::Substitute(step1.Ptr(), step1.end(), 1, L"(%str1%)", &step2, &ids);
    EXPECT_EQ(ids.Count(), 0u);
    expected = Words{CONCAT_LITERAL} + Chars("(<3[plur]>)") + Words{TERM_INTERMEDIATE, CONCAT_LITERAL} +
               Chars("<1[sing]>") + Words{TERM_INTERMEDIATE, TERM_FINAL};
    EXPECT_EQ(ToWords(step2), expected);

    // A segment whose nested string still holds a segment is not replaced.
    TextWordArray same;
    CParser::Substitute(outer.Ptr(), outer.end(), 1, L"x", &same, &ids);
    EXPECT_EQ(ToWords(same), ToWords(outer));
}

TEST(TextCoded, FillTemplate) {
    TextContextScope scope;
    TextWordArray nested;
    // The literal is split after \x3 because a hex escape takes in all following hex digits and
    // would swallow the letters a, b and c.
    nested.Set(L"\x3" L"ab\x1\x3" L"c\x1\x1", 8);     // two literal runs, nested end
    struct { const wchar_t* templ; const char* result; } cases[] = {
        {L"%num1% gold", "1[sep]234[sep]567[plur] gold"},
        {L"%NUM2%", "1[sing]"},
        {L"[%num3%]", "[0[plur]]"},
        {L"%num4%|%num6%", "1[sep]000[plur]|"},        // no sixth number
        {L"%num7%x%numbers%y", "xy"},                   // unknown names vanish with the name
        {L"100%% sure", "100% sure"},
        {L"%str1%/%str2%/%str3%", "a\\[b\\]/abc/"},
        {L"tail %num1", "tail "},
        {L"", ""},
    };
    // Tags 1 to 4 supply %num1% to %num4%, tag 7 supplies %str1% and tag 11 %str2%. There is no
    // fifth or sixth number and no third string.
    TextWordArray params;
    params.Set(L"\x101", 1);
    CEncoder::WriteNumber(&params, 1234567);
    params.Add(0x102);
    CEncoder::WriteNumber(&params, 1);
    params.Add(0x103);
    CEncoder::WriteNumber(&params, 0);
    params.Add(0x104);
    CEncoder::WriteNumber(&params, 1000);
    params.Add(0x10D);                                  // never shown
    CEncoder::WriteNumber(&params, 77);
    // The text is already escaped, and the filler copies it with its backslashes. The length 8
    // counts the tag, the six characters and the closing TERM_INTERMEDIATE.
    params.Append(L"\x107" L"a\\[b\\]\x1", 8);
    params.Add(0x10B);
    params.Append(nested.Ptr(), nested.Count());
    params.Add(TERM_FINAL);
    for (auto& k : cases) {
        TextWordArray dest;
        const wchar_t* end = CParser::FillTemplate(params.Ptr(), params.end(), k.templ, &dest);
        // All parameters are walked whatever the template uses, even an empty one, so the result
        // points at the TERM_FINAL word.
        EXPECT_EQ(end, params.end() - 1) << k.result;
        EXPECT_EQ(ToText(ToWords(dest)), ToText(Chars(k.result))) << k.result;
    }
}

namespace {
// Points at a local array of the test below, so it must be set before Filter runs and is good only
// during that test.
TextWordArray* s_resolved;
const wchar_t* ResolveOdd(unsigned value) { return value & 1 ? s_resolved->Ptr() : nullptr; }
}  // namespace

TEST(TextCoded, FilterTurnsIdsIntoNestedStrings) {
    TextContextScope scope;
    TextWordArray name, source, dest;
    Encode(&name, 500, 0);
    s_resolved = &name;
    // Tags 13 and 14 are the ones to resolve. Value 1 is odd and becomes nested string 10 holding
    // id 500 (0x2F4); value 2 resolves to null and becomes an empty literal under tag 8. Parameter
    // 1 = 3 is odd too, but its tag is not resolved, so it passes through like the nested name.
    Encode(&source, 9, 13, 1u, 14, 2u, 1, 3u, 10, name.Ptr(), 0);
    ASSERT_TRUE(CParser::Filter(source.Ptr(), source.end(), 13, 15, ResolveOdd, &dest));
    EXPECT_EQ(ToWords(dest), (Words{0x109, 0x10A, 0x2F4, TERM_INTERMEDIATE, 0x108, TERM_INTERMEDIATE, 0x101,
                                    0x103, 0x10A, 0x2F4, TERM_INTERMEDIATE, TERM_FINAL}));
    EXPECT_TRUE(TextValidateCoded(dest.Ptr()));

    // Malformed and too deeply nested strings fail.
    struct { const char* name; Words words; } bad[] = {
        {"cut number", {0x109, 0x10D, 0x8101, TERM_FINAL}},
        {"bad tag", {0x109, 0x120, TERM_FINAL}},
        {"no end", {0x109, 0x10A, 0x105, TERM_FINAL}},
        {"deep", Nested(TEXT_NESTING_MAX + 1)},
    };
    for (auto& k : bad) {
        std::wstring text = ToText(k.words);
        // Empties dest so that each case starts without the output of the one before.
        dest.SetCount(0);
        EXPECT_FALSE(CParser::Filter(text.data(), text.data() + text.size(), 13, 15, ResolveOdd, &dest)) << k.name;
    }
}
