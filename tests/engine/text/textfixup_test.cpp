// Grammar fix-ups: the rule table against the hashes of its tag names, and
// the fix-up pass over literal runs in each language, with the examples of
// articles, suffixes, feminine forms, particles, separators and escapes.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/str.h"
#include "engine/text/textfixup.h"
#include "engine/text/textint.h"
#include "texttest.h"

namespace {

// Exercises the fix-up pass and the rule table behind it. Fix wraps a text as one literal run
// between the marker words 3 and 1, applies CTextFixup and returns the result up to its
// terminator, which it also expects to be the array's last word. The first test queries the table
// directly by hash, language and position; the others go through Fix or, for a source of several
// runs, call Apply themselves. Languages are plain numbers: 0 English, 1 Korean, 2 French, 3
// German, 4 Italian, 5 Spanish. Tests that run the pass first set up a TextContextScope, so that
// no text context is shared between them.
std::wstring Fix(const std::wstring& text, unsigned language, unsigned param = 0) {
    std::wstring source = L"\x3" + text + L"\x1";
    TextWordArray dest;
    CTextFixup().Apply(&dest, source.c_str(), language, param);
    EXPECT_TRUE(dest.Count() && dest.Top() == 0);
    return std::wstring(dest.Ptr());
}

}  // namespace

// Rows are ordered by hash, not by name, so a new rule goes in at the place its hash gives it, and
// its tag at the same index of s_tags. A tag with several rules repeats: s fills rows 13 to 16 and
// un rows 22 to 24.
TEST(TextFixup, RuleTableHoldsTheHashesOfItsTags) {
    // Tag text (quoted tags up to their first quote) of every row, in order.
    static const wchar_t* const s_tags[FIXUP_RULES] = {
        L"m", L"proper", L"u", L"e", L"e", L"\xACFC\xC640", L"einem", L"pn", L"pf", L"den", L"mref", L"an",
        L"nosep", L"s", L"s", L"s", L"s", L"_", L"f", L"rbracket", L"\xC740\xB294", L"en", L"un", L"un", L"un",
        L"plur", L"a", L"eines", L"el", L"lbracket", L"hi", L"i", L"\xC73C\xB85C\xB85C", L"er", L"sep", L"der",
        L"f:\"", L"des", L"einen", L"null", L"n", L"n", L"sing", L"le", L"p", L"es", L"ein", L"the", L"al", L"pm",
        L"dem", L"\xC774\xAC00", L"il", L"\"", L"b", L"\xC744\xB97C", L"pl:\"", L"fref", L"x",
    };
    for (unsigned i = 0; i < FIXUP_RULES; ++i) {
        EXPECT_EQ(g_fixupRules[i].fixup, StrHashI(s_tags[i])) << i;
        // The first row has no predecessor. Equal neighbours are allowed because the rows of one
        // tag share a hash.
        if (i) {
            EXPECT_LE(g_fixupRules[i - 1].fixup, g_fixupRules[i].fixup) << i;
        }
    }
    // Row is the expected index into g_fixupRules, -1 for no rule. The same tag gives different
    // rows by language (s is row 15 for 2 and row 16 for 3) and by position (n in language 3 is
    // row 40 at 0 and row 41 at 1).
    struct { const wchar_t* tag; unsigned language, position; int row; } cases[] = {
        {L"s", 2, 0, 15}, {L"s", 3, 0, 16}, {L"s", 1, 0, -1}, {L"s", 0, 1, -1},
        {L"n", 3, 0, 40}, {L"n", 3, 1, 41}, {L"n", 0, 0, -1}, {L"un", 4, 1, 24},
        {L"plur", 5, 0, 25}, {L"e", 3, 2, 4}, {L"e", TEXT_LANGUAGE_ANY, 0, 3},
    };
    for (auto& k : cases) {
        // A missing rule comes back as null, which is mapped to -1 before the comparison;
        // otherwise the pointer difference is the row index.
        const FixupRule* rule = TextFixupFindRule(StrHashI(k.tag), k.language, k.position);
        EXPECT_EQ(rule ? (int)(rule - g_fixupRules) : -1, k.row) << k.row;
    }
}

TEST(TextFixup, Languages) {
    TextContextScope scope;
    // Param picks the form of a noun with an f: tag: 1 gives Freundin and 0 Freund, unless [fref]
    // or [mref] decides instead. A count affects an article only from between article and noun:
    // "[le][f] 3[plur]" gives les, while the count after the noun leaves la. Literals are split
    // after \xE9 where an e follows, since e is a hex digit and would be read as part of the
    // escape.
    struct { const wchar_t* text; unsigned language; unsigned param; const wchar_t* result; } cases[] = {
        // English
        {L"[an] apple", 0, 0, L"an apple"},
        {L"[an] pear", 0, 0, L"a pear"},
        {L"[an] 8", 0, 0, L"an 8"},
        {L"take [an]", 0, 0, L"take a(n)"},
        {L"[an] [u]water", 0, 0, L"water"},
        {L"[the] [proper]Bob", 0, 0, L"Bob"},
        {L"[the] sword", 0, 0, L"the sword"},
        {L"3[plur] sword[s]", 0, 0, L"3 swords"},
        {L"1[sing] sword[s]", 0, 0, L"1 sword"},
        {L"1[sep]234[plur]", 0, 0, L"1,234"},
        {L"1[sep]234[plur]", 3, 0, L"1.234"},
        {L"[nosep]1[sep]234", 0, 0, L"1234"},
        // Korean, with the English rules as fallback
        {L"\xCC45[\xC744\xB97C]", 1, 0, L"\xCC45\xC744"},
        {L"\xB098\xBB34[\xC744\xB97C]", 1, 0, L"\xB098\xBB34\xB97C"},
        {L"a[\xC744\xB97C]", 1, 0, L"a\xC744(\xB97C)"},
        {L"3[\xC774\xAC00]", 1, 0, L"3\xC774"},
        {L"[\xC73C\xB85C\xB85C]", 1, 0, L"(\xC73C)\xB85C"},
        {L"[the] x", 1, 0, L"the x"},
        // French
        {L"[le][f] 3[plur] \xE9p\xE9" L"e[s]", 2, 0, L"les 3 \xE9p\xE9" L"es"},
        {L"[le][f] \xE9p\xE9" L"e 3[plur]", 2, 0, L"la \xE9p\xE9" L"e 3"},
        {L"[le] arbre", 2, 0, L"l'arbre"},
        {L"[un][f] porte", 2, 0, L"une porte"},
        {L"[un] chose", 2, 0, L"un(e) chose"},
        {L"[un][p] portes", 2, 0, L"des portes"},
        {L"[le] [u]Paris", 2, 0, L"Paris"},
        {L"2[plur] bijou[x]", 2, 0, L"2 bijoux"},
        {L"2[plur] cheval[al]", 2, 0, L"2 chevaux"},
        {L"2[plur] journal[al]", 2, 0, L"2 journaux"},
        {L"1[sing] cheval[al]", 2, 0, L"1 cheval"},
        // German
        {L"[der][f] T\xFCr", 3, 0, L"die T\xFCr"},
        {L"[der][n] Haus", 3, 0, L"das Haus"},
        {L"[dem][f] Frau", 3, 0, L"der Frau"},
        {L"[ein][m] Hund", 3, 0, L"ein Hund"},
        {L"[ein] [p]Hunde", 3, 0, L"Hunde"},
        {L"[einen] [proper][m]Otto", 3, 0, L"den Otto"},
        {L"2[plur] Hund[e]", 3, 0, L"2 Hunde"},
        {L"2[plur] Kugel[n]", 3, 0, L"2 Kugeln"},
        {L"2[plur] Kind[er]", 3, 0, L"2 Kinder"},
        {L"2[plur] Frau[en]", 3, 0, L"2 Frauen"},
        {L"2[plur] Auto[s]", 3, 0, L"2 Autos"},
        {L"Freund[f:\"Freundin\"]", 3, 1, L"Freundin"},
        {L"Freund[f:\"Freundin\"]", 3, 0, L"Freund"},
        {L"[mref]Freund[f:\"Freundin\"]", 3, 1, L"Freund"},
        {L"[fref]Freund[f:\"Freundin\"]", 3, 0, L"Freundin"},
        {L"2[plur] Maus[\"M\xE4use\"]", 3, 0, L"2 M\xE4use"},
        // Italian
        {L"[il][m] libro", 4, 0, L"il libro"},
        {L"[il] [m]amico", 4, 0, L"l'amico"},
        {L"[il][m] amico", 4, 0, L"l' amico"},          // the space must follow the tag
        {L"[il][m] zio", 4, 0, L"lo zio"},
        {L"[un] [f]amica", 4, 0, L"un'amica"},
        {L"[il][m] 2[plur] libri", 4, 0, L"i 2 libri"},
        {L"[un][m] ieri", 4, 0, L"uno ieri"},
        {L"2[plur] libro[i]", 4, 0, L"2 libri"},
        {L"2[plur] casa[e]", 4, 0, L"2 case"},
        {L"2[plur] uovo[a]", 4, 0, L"2 uova"},
        {L"2[plur] cuoco[hi]", 4, 0, L"2 cuochi"},
        {L"1[sing] cuoco[hi]", 4, 0, L"1 cuoco"},
        // Spanish
        {L"[el][f] casa", 5, 0, L"la casa"},
        {L"[el][pf] casas", 5, 0, L"las casas"},
        {L"[un][m] 2[plur] perros", 5, 0, L"unos 2 perros"},
        {L"2[plur] flor[es]", 5, 0, L"2 flores"},
        // Escapes and mark-up
        {L"[lbracket]sep[rbracket][null]", 0, 0, L"[sep]"},
        {L"a\\[b\\]\\\\", 0, 0, L"a[b]\\"},
        {L"<b>[the]</b> x", 0, 0, L"<b>the</b> x"},
    };
    // The label narrows each wide character to a char, so accented and Korean letters are not
    // readable in it; the comparison itself uses the wide strings.
    for (auto& k : cases)
        EXPECT_EQ(Fix(k.text, k.language, k.param), k.result) << std::string(k.text, k.text + StrLen(k.text));
}

TEST(TextFixup, UnknownTagsAreShownAndLogged) {
    TextContextScope scope;
    // The capture has to be open before the pass runs, because it reads only lines written while
    // it lives.
    LogCapture log;
    // [s] after a space is looked up at position 1, where it has no rule.
    EXPECT_EQ(Fix(L"the [s]", 0), L"the [s]");
    EXPECT_TRUE(log.Saw(L"Invalid text fixup [s]"));
    // Saw keeps the lines it has drained from the queue, so this second search still finds the
    // line the first one read.
    EXPECT_TRUE(log.Saw(L"language 0 position 1"));
    // An empty tag and an unknown one both stay in the text with their brackets.
    EXPECT_EQ(Fix(L"[]x[nothing]", 3), L"[]x[nothing]");
    // Markers between literal runs are never shown.
    std::wstring source = L"\x3" L"a\x1\x3" L"b\x1";
    // Two runs, "a" and "b", follow each other here, which Fix cannot build because it wraps its
    // whole text as a single run.
    TextWordArray dest;
    CTextFixup().Apply(&dest, source.c_str(), 0, 0);
    EXPECT_EQ(std::wstring(dest.Ptr()), L"ab");
}
