// Grammar fix-ups.
//
// The source is split into spans: bracket tags, angle-bracket mark-up, runs
// of word characters and runs of everything else (separators, escapes, the
// literal-run markers).  Each tag is looked up by the hash of its text, its
// language and whether it follows a word; a tag that matches no rule is
// logged and shown as written.  Writing then copies the plain spans
// (dropping escaping backslashes and the markers) and lets each tag act:
// escapes and separators write characters, attributes write nothing and are
// only read by the tags around them, and articles, suffixes and particles
// write the form their language's handler picks from the attributes and
// words near them.
#include "engine/text/textfixup.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/charclass.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/text/textint.h"

namespace {

// Tag hashes (StrHashI of the text inside the brackets; quoted tags up to
// and including their first double quote).
enum : uint32_t {
    // The values ascend as the rows of g_fixupRules do, but only the order of the table matters to
    // the search.
    FIX_M = 0x0B81B762,
    FIX_PROPER = 0x0C5AEFEC,
    FIX_U = 0x0EE05402,
    FIX_E = 0x0EE05432,
    FIX_KO_GWA = 0x0F42F2A2,
    FIX_EINEM = 0x16B35BF5,
    FIX_PN = 0x1BFFDE88,
    FIX_PF = 0x25A194EB,
    FIX_DEN = 0x2BF9BD5E,
    FIX_MREF = 0x2C78FB71,      // [mref]: the text refers to a man
    FIX_AN = 0x2D1887E4,
    FIX_NOSEP = 0x2F8DE7BE,
    FIX_S = 0x33A5EAC2,
    FIX_UNDERSCORE = 0x37CA9163,
    FIX_F = 0x41CD9892,
    FIX_RBRACKET = 0x45FB21B0,
    FIX_KO_EUN = 0x46E6B73D,
    FIX_EN = 0x47988030,
    FIX_UN = 0x47988080,
    FIX_PLUR = 0x48D633B8,
    FIX_A = 0x5B0236BF,
    FIX_EINES = 0x5EAF9055,
    FIX_EL = 0x66DDF346,
    FIX_LBRACKET = 0x69D5F712,
    FIX_HI = 0x6E0D3F25,
    FIX_I = 0x6F0D9D1D,
    FIX_KO_EURO = 0x733972C1,
    FIX_ER = 0x7754090C,
    FIX_SEP = FIXUP_ESCAPE_AUTO_DIGIT_SEPARATOR,
    FIX_DER = 0x7A253792,
    FIX_FEM_TEXT = 0x81FF8DB2,
    FIX_DES = 0x820B988D,
    FIX_EINEN = 0x86A175A2,
    FIX_NULL = 0x9439A742,
    FIX_N = 0x9BB7CEB3,
    FIX_SING = 0x9F439ECD,
    FIX_LE = 0x9FAFBBCC,
    FIX_P = 0x9FFDDB59,
    FIX_ES = 0xAF66AC63,
    FIX_EIN = 0xB3910700,
    FIX_THE = 0xC067241E,
    FIX_AL = 0xCFDDB272,
    FIX_PM = 0xD2D31168,
    FIX_DEM = 0xDBEFE72D,
    FIX_KO_I = 0xE55CD33A,
    FIX_IL = 0xE7DD7DAA,
    FIX_QUOTE_TEXT = 0xE87B47C7,
    FIX_B = 0xE87B47E7,
    FIX_KO_EUL = 0xF29C088E,
    FIX_PL_TEXT = 0xF327AD12,
    FIX_FREF = 0xF59E0E17,      // [fref]: the text refers to a woman
    FIX_X = 0xF86832CC,
};

enum : unsigned { ANY = TEXT_LANGUAGE_ANY, POS_ANY = TEXT_POSITION_ANY };

}  // namespace

// Rows must stay sorted by ascending unsigned hash, because TextFixupFindRule searches by halving.
// Rows sharing a hash stand together and are told apart by language and position: FIX_N is a
// suffix for language 3 at position 0 and an attribute for any language at position 1. A new row
// goes in at its sorted place, and FIXUP_RULES must match the number of rows.
const FixupRule g_fixupRules[FIXUP_RULES] = {
    {ANY, FIXUP_TYPE_ATTRIBUTE, FIX_M, 1},
    {ANY, FIXUP_TYPE_ATTRIBUTE, FIX_PROPER, 1},
    {ANY, FIXUP_TYPE_ATTRIBUTE, FIX_U, 1},
    {4, FIXUP_TYPE_PLURAL, FIX_E, 0},
    {3, FIXUP_TYPE_PLURAL, FIX_E, 0},
    {1, FIXUP_TYPE_PARTICLE, FIX_KO_GWA, POS_ANY},
    {3, FIXUP_TYPE_ARTICLE, FIX_EINEM, POS_ANY},
    {ANY, FIXUP_TYPE_ATTRIBUTE, FIX_PN, 1},
    {ANY, FIXUP_TYPE_ATTRIBUTE, FIX_PF, 1},
    {3, FIXUP_TYPE_ARTICLE, FIX_DEN, POS_ANY},
    {ANY, FIXUP_TYPE_ATTRIBUTE, FIX_MREF, 1},
    {0, FIXUP_TYPE_ARTICLE, FIX_AN, POS_ANY},
    {ANY, FIXUP_TYPE_ATTRIBUTE, FIX_NOSEP, 1},
    {5, FIXUP_TYPE_PLURAL, FIX_S, 0},
    {0, FIXUP_TYPE_PLURAL, FIX_S, 0},
    {2, FIXUP_TYPE_PLURAL, FIX_S, 0},
    {3, FIXUP_TYPE_PLURAL, FIX_S, 0},
    {4, FIXUP_TYPE_PLURAL, FIX_UNDERSCORE, 0},
    {ANY, FIXUP_TYPE_ATTRIBUTE, FIX_F, 1},
    {ANY, FIXUP_TYPE_ESCAPE, FIX_RBRACKET, POS_ANY},
    {1, FIXUP_TYPE_PARTICLE, FIX_KO_EUN, POS_ANY},
    {3, FIXUP_TYPE_PLURAL, FIX_EN, 0},
    {5, FIXUP_TYPE_ARTICLE, FIX_UN, POS_ANY},
    {2, FIXUP_TYPE_ARTICLE, FIX_UN, POS_ANY},
    {4, FIXUP_TYPE_ARTICLE, FIX_UN, POS_ANY},
    {ANY, FIXUP_TYPE_ATTRIBUTE, FIX_PLUR, POS_ANY},
    {4, FIXUP_TYPE_PLURAL, FIX_A, 0},
    {3, FIXUP_TYPE_ARTICLE, FIX_EINES, POS_ANY},
    {5, FIXUP_TYPE_ARTICLE, FIX_EL, POS_ANY},
    {ANY, FIXUP_TYPE_ESCAPE, FIX_LBRACKET, POS_ANY},
    {4, FIXUP_TYPE_PLURAL, FIX_HI, 0},
    {4, FIXUP_TYPE_PLURAL, FIX_I, 0},
    {1, FIXUP_TYPE_PARTICLE, FIX_KO_EURO, POS_ANY},
    {3, FIXUP_TYPE_PLURAL, FIX_ER, 0},
    {ANY, FIXUP_TYPE_ESCAPE, FIX_SEP, POS_ANY},
    {3, FIXUP_TYPE_ARTICLE, FIX_DER, POS_ANY},
    {ANY, FIXUP_TYPE_FEMININE, FIX_FEM_TEXT, 0},
    {3, FIXUP_TYPE_ARTICLE, FIX_DES, POS_ANY},
    {3, FIXUP_TYPE_ARTICLE, FIX_EINEN, POS_ANY},
    {ANY, FIXUP_TYPE_ESCAPE, FIX_NULL, POS_ANY},
    {3, FIXUP_TYPE_PLURAL, FIX_N, 0},
    {ANY, FIXUP_TYPE_ATTRIBUTE, FIX_N, 1},
    {ANY, FIXUP_TYPE_ATTRIBUTE, FIX_SING, POS_ANY},
    {2, FIXUP_TYPE_ARTICLE, FIX_LE, POS_ANY},
    {ANY, FIXUP_TYPE_ATTRIBUTE, FIX_P, 1},
    {5, FIXUP_TYPE_PLURAL, FIX_ES, 0},
    {3, FIXUP_TYPE_ARTICLE, FIX_EIN, POS_ANY},
    {0, FIXUP_TYPE_ARTICLE, FIX_THE, POS_ANY},
    {2, FIXUP_TYPE_PLURAL, FIX_AL, 0},
    {ANY, FIXUP_TYPE_ATTRIBUTE, FIX_PM, 1},
    {3, FIXUP_TYPE_ARTICLE, FIX_DEM, POS_ANY},
    {1, FIXUP_TYPE_PARTICLE, FIX_KO_I, POS_ANY},
    {4, FIXUP_TYPE_ARTICLE, FIX_IL, POS_ANY},
    {ANY, FIXUP_TYPE_PLURAL, FIX_QUOTE_TEXT, 0},
    {ANY, FIXUP_TYPE_BOUNDARY, FIX_B, POS_ANY},
    {1, FIXUP_TYPE_PARTICLE, FIX_KO_EUL, POS_ANY},
    {ANY, FIXUP_TYPE_PLURAL, FIX_PL_TEXT, 0},
    {ANY, FIXUP_TYPE_ATTRIBUTE, FIX_FREF, 1},
    {2, FIXUP_TYPE_PLURAL, FIX_X, 0},
};

const FixupRule* TextFixupFindRule(unsigned fixup, unsigned language, unsigned position) {
    // Finds the first row whose hash is not below the wanted one, so a run of equal hashes is
    // entered at its start. With no such row, lo ends at FIXUP_RULES and the loop below does not
    // run.
    unsigned lo = 0, hi = FIXUP_RULES;
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        if (g_fixupRules[mid].fixup < fixup)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (; lo < FIXUP_RULES && g_fixupRules[lo].fixup == fixup; ++lo) {
        const FixupRule& rule = g_fixupRules[lo];
        // The wildcard works from both sides: a rule may apply to any language, and a caller may
        // ask for any. The first fitting row wins. Asking for FIX_N with language 3 and position 1
        // passes over the suffix row and returns the attribute row.
        bool languageOk = rule.language == language || rule.language == ANY || language == ANY;
        bool positionOk = rule.position == position || rule.position == POS_ANY || position == POS_ANY;
        if (languageOk && positionOk)
            return &rule;
    }
    return nullptr;
}

namespace {

// The order is relied on. The first three values index the three-form article tables, each plural
// lies exactly three above its singular, and the column table in Italian is listed in this order.
enum Gender { GENDER_M, GENDER_F, GENDER_N, GENDER_PM, GENDER_PF, GENDER_PN };

// Word characters are what remains: ASCII digits, ASCII letters and everything from 192 up, which
// includes accented letters and Hangul. The literal-run markers also fall under separators.
bool IsSeparator(unsigned c) {
    return c <= 47 || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 191);
}

// Besides the plain vowels this takes the grave and diaeresis forms of a, e, i, o and u. A zero,
// which NextWordChar returns past the end of a word, is no vowel.
bool IsItalianVowel(unsigned c) {
    c = CharToLower(c);
    switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u':
    case 0xE0: case 0xE4: case 0xE8: case 0xEB: case 0xEC: case 0xEF: case 0xF2: case 0xF6: case 0xF9: case 0xFC:
        return true;
    default:
        return false;
    }
}

// One run over one source string. Split fills spans, Match attaches rules to the tags, and
// WriteSpans appends the result to dest; the tests and scans between them read spans and source
// only. Apply initialises the members by position, so their order matters.
struct Fixer {
    TextWordArray* dest;
    const wchar_t* source;
    unsigned language;
    unsigned fixupParam;
    TArray<TextSpan>& spans;
    // Set when CopyChars has swallowed a backslash and the character it protects is still to come.
    // That character is then copied whatever it is, so a doubled backslash writes one.
    bool escapePending = false;

    // ---- span tests ----
    bool IsTag(unsigned i, uint32_t fixup) const {
        const TextSpan& s = spans[i];
        return s.spanType == SPAN_TYPE_FIXUP && s.fixupData && s.fixupData->fixup == fixup;
    }
    // The type test matters because a hash alone is ambiguous: FIX_N may have matched the German
    // plural suffix, which says nothing about gender.
    bool IsAttr(unsigned i, uint32_t fixup) const {
        return IsTag(i, fixup) && spans[i].fixupData->type == FIXUP_TYPE_ATTRIBUTE;
    }
    // A boundary tag or the next article closes the scope, so an article does not pick up
    // attributes that belong to a later noun.
    bool EndsScope(unsigned i) const {
        const TextSpan& s = spans[i];
        return s.spanType == SPAN_TYPE_FIXUP && s.fixupData &&
               (s.fixupData->type == FIXUP_TYPE_BOUNDARY || s.fixupData->type == FIXUP_TYPE_ARTICLE);
    }
    // One past the last span of the scope of tag i.
    unsigned ScopeEnd(unsigned i) const {
        // Starts after the tag itself, since an article would otherwise end its own scope at once.
        // Without a closing tag the scope runs to the end of the text.
        unsigned j = i + 1;
        while (j < spans.Count() && !EndsScope(j))
            ++j;
        return j;
    }
    // A number such as "3" in front of a noun is a word span too, but must not count as the noun.
    bool WordNotDigit(unsigned i) const {
        const TextSpan& s = spans[i];
        return s.spanType == SPAN_TYPE_WORD && !(source[s.first] >= '0' && source[s.first] <= '9');
    }

    // ---- scans ----
    bool PluralBefore(unsigned i) const {
        // Counts down from i - 1 to 0 without wrapping below zero; for i = 0 the body does not
        // run. The nearest deciding tag wins: a plural attribute answers true, while a singular
        // attribute, an article or a boundary answers false, as does reaching the start.
        for (unsigned j = i; j-- > 0;) {
            if (spans[j].spanType != SPAN_TYPE_FIXUP || !spans[j].fixupData)
                continue;
            if (EndsScope(j) || IsAttr(j, FIX_SING))
                return false;
            if (IsAttr(j, FIX_PN) || IsAttr(j, FIX_PF) || IsAttr(j, FIX_PLUR) || IsAttr(j, FIX_P) ||
                IsAttr(j, FIX_PM))
                return true;
        }
        return false;
    }
    // Looks ahead on behalf of an article and stops at the first deciding attribute. FIX_PLUR
    // counts only while no word other than a number has passed, so an article followed by "3",
    // FIX_PLUR and a noun is plural, but FIX_PLUR behind the noun is not. The other plural
    // attributes count on either side of the noun.
    bool PluralAfter(unsigned i) const {
        bool word = false;
        for (unsigned j = i + 1, end = ScopeEnd(i); j < end; ++j) {
            if (WordNotDigit(j))
                word = true;
            if (IsAttr(j, FIX_PN) || IsAttr(j, FIX_PF) || IsAttr(j, FIX_P) || IsAttr(j, FIX_PM))
                return true;
            if (IsAttr(j, FIX_PLUR) && !word)
                return true;
            if (IsAttr(j, FIX_SING))
                return false;
        }
        return false;
    }
    // Folds plural genders into their singular ones and answers neuter when nothing is found. The
    // result is thus 0 to 2, which callers use directly as an index into three forms.
    Gender GenderAfter(unsigned i) const {
        for (unsigned j = i + 1, end = ScopeEnd(i); j < end; ++j) {
            if (IsAttr(j, FIX_M) || IsAttr(j, FIX_PM))
                return GENDER_M;
            if (IsAttr(j, FIX_F) || IsAttr(j, FIX_PF))
                return GENDER_F;
            if (IsAttr(j, FIX_N) || IsAttr(j, FIX_PN))
                return GENDER_N;
        }
        return GENDER_N;
    }
    Gender GenderNumberAfter(unsigned i) const {
        // Stays negative until a gender is found, and the first one found is kept. Number works
        // the other way: the loop runs through the whole scope, and a later FIX_SING clears a
        // plural set earlier.
        int gender = -1;
        bool plural = false, word = false;
        static const struct { uint32_t fixup; Gender gender; } s_genders[] = {
            {FIX_M, GENDER_M}, {FIX_F, GENDER_F}, {FIX_N, GENDER_N},
            {FIX_PM, GENDER_PM}, {FIX_PF, GENDER_PF}, {FIX_PN, GENDER_PN},
        };
        for (unsigned j = i + 1, end = ScopeEnd(i); j < end; ++j) {
            if (WordNotDigit(j))
                word = true;
            for (auto& g : s_genders) {
                if (gender < 0 && IsAttr(j, g.fixup))
                    gender = g.gender;
            }
            if (IsAttr(j, FIX_P))
                plural = true;
            else if (IsAttr(j, FIX_PLUR) && !word)
                plural = true;
            else if (IsAttr(j, FIX_SING))
                plural = false;
        }
        if (gender < 0)
            gender = GENDER_N;
        // Moves a singular gender to its plural: GENDER_F (1) becomes GENDER_PF (4). A gender that
        // was plural from the start is above GENDER_N and must not be moved again.
        if (plural && gender <= GENDER_N)
            gender += GENDER_PM - GENDER_M;
        return (Gender)gender;
    }
    bool MarkerAfter(unsigned i, uint32_t fixup) const {
        for (unsigned j = i + 1, end = ScopeEnd(i); j < end; ++j) {
            if (IsAttr(j, fixup))
                return true;
        }
        return false;
    }
    // The first word span after i, or -1.
    int NextWord(unsigned i) const {
        // Unlike the attribute scans this is not limited to the tag's scope, and it accepts words
        // that start with a digit.
        for (unsigned j = i + 1; j < spans.Count(); ++j) {
            if (spans[j].spanType == SPAN_TYPE_WORD)
                return (int)j;
        }
        return -1;
    }
    // Returns the character in lower case, or 0 when no word follows or the word is too short. The
    // last index of a span is inclusive, hence the comparison with ">".
    unsigned NextWordChar(unsigned i, unsigned offset) const {
        int w = NextWord(i);
        if (w < 0 || spans[w].first + offset > spans[w].last)
            return 0;
        return CharToLower((uint16_t)source[spans[w].first + offset]);
    }

    // ---- writing ----
    void Write(const wchar_t* text) {
        for (; *text; ++text)
            dest->Add(*text);
    }
    // Removes the word just written so that a replacement can take its place: with "the hero" in
    // dest, "the " remains. It works on the output, so endings written by earlier tags go as well.
    void StripWord() {
        while (dest->Count() && !IsSeparator((uint16_t)dest->Top()))
            dest->Pop();
    }
    bool DestEndsWithVowel() const { return dest->Count() && IsItalianVowel((uint16_t)dest->Top()); }

    // Copies characters: no markers, escaping backslashes dropped.
    void CopyChars(unsigned first, unsigned end, bool dropSpace) {
        for (unsigned k = first; k < end; ++k) {
            unsigned c = (uint16_t)source[k];
            // Markers are skipped before dropSpace is looked at, so a marker between an article
            // and the space does not use up the request.
            if (c == TERM_INTERMEDIATE || c == CONCAT_LITERAL)
                continue;
            if (dropSpace) {
                // Only the first real character is considered; of two spaces the second stays.
                dropSpace = false;
                if (c == ' ')
                    continue;
            }
            if (c == '\\' && !escapePending) {
                escapePending = true;
                continue;
            }
            escapePending = false;
            ASSERT_MSG(c >= STRING_CHAR_FIRST, "ch >= STRING_CHAR_FIRST");
            // Lower values have other meanings in coded strings, so such a character is left out
            // even where the assertion lets execution continue.
            if (c >= STRING_CHAR_FIRST)
                dest->Add((wchar_t)c);
        }
    }
    // The argument of a quoted tag: between its first and its last quote.
    void WriteArgument(unsigned i) {
        const TextSpan& s = spans[i];
        // The opening quote is sought from the front and the closing one from the back, so quotes
        // inside the argument are part of it. With a single quote both searches meet on it, and
        // with none open passes the end; nothing is written in either case.
        unsigned open = s.first, close = s.last;
        while (open <= s.last && source[open] != '"')
            ++open;
        while (close > open && source[close] != '"')
            --close;
        if (open < close)
            CopyChars(open + 1, close, false);
    }

    // ---- tag actions ----
    bool SeparatorSuppressed(unsigned i) const {
        // The attribute must be reached through words and tags alone, so it covers the number it
        // is attached to. Several separators in one number are all suppressed by one attribute:
        // FIX_NOSEP, "1", FIX_SEP, "234" gives "1234".
        for (unsigned j = i; j-- > 0;) {
            if (IsAttr(j, FIX_NOSEP))
                return true;
            if (spans[j].spanType == SPAN_TYPE_OTHER || IsTag(j, FIX_B))
                return false;
        }
        return false;
    }
    // Reads the whole text from the start, wherever the asking tag stands. The first reference
    // attribute decides, and the caller's fixupParam is used only when there is none.
    bool FeminineApplies() const {
        for (unsigned j = 0; j < spans.Count(); ++j) {
            if (IsAttr(j, FIX_MREF))
                return false;
            if (IsAttr(j, FIX_FREF))
                return true;
        }
        return fixupParam != 0;
    }

    // Handles the tags whose rules hold for any language. Attributes and language-specific tags
    // fall through to default, and WriteSpans passes each tag on to Language afterwards.
    void Action(unsigned i) {
        switch (spans[i].fixupData->fixup) {
        case FIX_LBRACKET:
            dest->Add(L'[');
            break;
        case FIX_RBRACKET:
            dest->Add(L']');
            break;
        case FIX_SEP:
            ASSERT_MSG(spans[i].fixupData->type == FIXUP_TYPE_ESCAPE, "currSpan->fixupData->type == FIXUP_TYPE_ESCAPE");
            ASSERT_MSG(spans[i].fixupData->fixup == FIXUP_ESCAPE_AUTO_DIGIT_SEPARATOR,
                       "currSpan->fixupData->fixup == FIXUP_ESCAPE_AUTO_DIGIT_SEPARATOR");
            // Languages 2 to 5 group digits with a full stop, the others with a comma.
            if (!SeparatorSuppressed(i))
                dest->Add(language >= 2 && language <= 5 ? L'.' : L',');
            break;
        case FIX_FEM_TEXT:
            if (FeminineApplies()) {
                StripWord();
                WriteArgument(i);
            }
            break;
        case FIX_QUOTE_TEXT:
        case FIX_PL_TEXT:
            // The tag carries a whole replacement word for the plural. In the singular nothing
            // happens and the word already written stays.
            if (PluralBefore(i)) {
                StripWord();
                WriteArgument(i);
            }
            break;
        default:
            break;
        }
    }

    // Each returns true when the space after the tag is to be dropped.
    bool English(unsigned i, uint32_t fixup) {
        switch (fixup) {
        case FIX_AN: {
            // A noun marked this way takes no article. Returning true also removes the space after
            // the tag, so the article tag, " Bob" and FIX_PROPER give "Bob" without a leading
            // blank.
            if (MarkerAfter(i, FIX_PROPER) || MarkerAfter(i, FIX_U))
                return true;
            // With no word to judge by, both forms are offered.
            if (NextWord(i) < 0) {
                Write(L"a(n)");
                break;
            }
            unsigned c = NextWordChar(i, 0);
            // The choice goes by the first character, not by sound. The digit 8 is listed because
            // "eight" begins with a vowel: "an 8", "an 80".
            Write(c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == '8' ? L"an" : L"a");
            break;
        }
        case FIX_THE:
            if (MarkerAfter(i, FIX_PROPER) || MarkerAfter(i, FIX_U))
                return true;
            Write(L"the");
            break;
        case FIX_S:
            if (PluralBefore(i))
                Write(L"s");
            break;
        }
        return false;
    }

    bool French(unsigned i, uint32_t fixup) {
        static const wchar_t* const s_un[] = {L"un", L"une", L"un(e)"};
        static const wchar_t* const s_le[] = {L"le", L"la", L"le(la)"};
        switch (fixup) {
        case FIX_UN:
            if (MarkerAfter(i, FIX_U))
                return true;
            // A proper name takes the definite article even where the indefinite one was asked
            // for. The call goes one level deep, as the FIX_LE case does not look at FIX_PROPER.
            if (MarkerAfter(i, FIX_PROPER))
                return French(i, FIX_LE);
            // Plural must be settled first, because GenderAfter reports a plural gender as its
            // singular. A neuter or unknown gender then selects the form showing both endings.
            if (PluralAfter(i))
                Write(L"des");
            else
                Write(s_un[GenderAfter(i)]);
            break;
        case FIX_LE: {
            if (MarkerAfter(i, FIX_U))
                return true;
            // Tested before the vowel check, since "les" is not shortened before a vowel.
            if (PluralAfter(i)) {
                Write(L"les");
                break;
            }
            unsigned c = NextWordChar(i, 0);
            // Before these letters the article is elided and joined to the noun, so the space is
            // dropped: the tag followed by " arc" gives "l'arc". The first letter alone decides;
            // "h" keeps the full article.
            if (c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y') {
                Write(L"l'");
                return true;
            }
            Write(s_le[GenderAfter(i)]);
            break;
        }
        case FIX_S:
            if (PluralBefore(i))
                Write(L"s");
            break;
        case FIX_X:
            if (PluralBefore(i))
                Write(L"x");
            break;
        case FIX_AL:
            // cheval, chevaux: the "l" gives way to "ux" after the "a".
            if (PluralBefore(i) && dest->Count() && dest->Top() == L'l') {
                dest->Pop();
                Write(L"ux");
            }
            break;
        }
        return false;
    }

    bool German(unsigned i, uint32_t fixup) {
        // plural, masculine, feminine, neuter
        static const struct { uint32_t fixup; uint32_t definite; const wchar_t* forms[4]; } s_articles[] = {
            {FIX_DER, 0, {L"die", L"der", L"die", L"das"}},
            {FIX_DEN, 0, {L"die", L"den", L"die", L"das"}},
            {FIX_DEM, 0, {L"den", L"dem", L"der", L"dem"}},
            {FIX_DES, 0, {L"der", L"des", L"der", L"des"}},
            {FIX_EIN, FIX_DER, {nullptr, L"ein", L"eine", L"ein"}},
            {FIX_EINEN, FIX_DEN, {nullptr, L"einen", L"eine", L"ein"}},
            {FIX_EINEM, FIX_DEM, {nullptr, L"einem", L"einer", L"einem"}},
            {FIX_EINES, FIX_DES, {nullptr, L"eines", L"einer", L"eines"}},
        };
        static const struct { uint32_t fixup; const wchar_t* text; } s_suffixes[] = {
            {FIX_E, L"e"}, {FIX_S, L"s"}, {FIX_EN, L"en"}, {FIX_ER, L"er"}, {FIX_N, L"n"},
        };
        for (auto& a : s_articles) {
            if (a.fixup != fixup)
                continue;
            if (MarkerAfter(i, FIX_U))
                return true;
            // An indefinite article before a proper name becomes the definite one of the same
            // case, for example FIX_EINEM becomes FIX_DEM. The definite rows hold 0 here, so the
            // call does not repeat.
            if (a.definite && MarkerAfter(i, FIX_PROPER))
                return German(i, a.definite);
            if (PluralAfter(i)) {
                // The indefinite article has no plural: nothing is written, and the space after
                // the tag goes too.
                if (!a.forms[0])
                    return true;
                Write(a.forms[0]);
                return false;
            }
            // Index 0 is the plural, so genders start at 1. FIX_EIN before a feminine noun reads
            // forms[2], "eine".
            Write(a.forms[1 + GenderAfter(i)]);
            return false;
        }
        for (auto& s : s_suffixes) {
            // FIX_N arrives here only as the German suffix; the attribute with the same hash has a
            // rule for any language, which Language does not send to this method.
            if (s.fixup == fixup && PluralBefore(i))
                Write(s.text);
        }
        return false;
    }

    // Sorts the next word by its beginning, giving the row of the article tables: 0 for ordinary
    // consonants, 1 for vowels, 2 for beginnings that take "uno" and "lo", and 3 when there is no
    // word. "sole" is 0, "arco" is 1, "spada" and "gnomo" are 2.
    unsigned ItalianClass(unsigned i) const {
        int w = NextWord(i);
        if (w < 0)
            return 3;
        unsigned c0 = NextWordChar(i, 0), c1 = NextWordChar(i, 1);
        if (!c0)
            return 3;
        if (IsItalianVowel(c0) || c0 == 'h' || c0 == 'y') {
            // An "i" followed by another vowel acts as a consonant, so "iato" is class 2 while
            // "isola" is class 1. The test of c1 leaves a one-letter word in class 1.
            if ((c0 == 'i' || c0 == 0xEC || c0 == 0xEF) && c1 && IsItalianVowel(c1))
                return 2;
            return 1;
        }
        if (c0 == 'z' || c0 == 'x' || (c0 == 'g' && c1 == 'n') || (c0 == 'p' && (c1 == 'n' || c1 == 's')) ||
            (c0 == 's' && !IsItalianVowel(c1)))
            return 2;
        return 0;
    }

    bool Italian(unsigned i, uint32_t fixup) {
        // Columns: masculine or neuter, feminine, plural masculine, plural
        // feminine, plural neuter; a trailing apostrophe drops the space.
        static const wchar_t* const s_un[3][5] = {
            {L"un", L"una", L"dei", L"delle", L"un"},
            {L"un", L"un'", L"degli", L"delle", L"un"},
            {L"uno", L"una", L"degli", L"delle", L"uno"},
        };
        static const wchar_t* const s_il[3][5] = {
            {L"il", L"la", L"i", L"le", L"il"},
            {L"l'", L"l'", L"gli", L"le", L"l'"},
            {L"lo", L"la", L"gli", L"le", L"lo"},
        };
        static const struct { uint32_t fixup; const wchar_t* text; } s_suffixes[] = {
            {FIX_UNDERSCORE, L""}, {FIX_E, L"e"}, {FIX_A, L"a"}, {FIX_I, L"i"}, {FIX_HI, L"hi"},
        };
        if (fixup == FIX_UN || fixup == FIX_IL) {
            if (MarkerAfter(i, FIX_U))
                return true;
            // A proper name switches to the definite table; the rest of the lookup is the same for
            // both.
            if (fixup == FIX_UN && MarkerAfter(i, FIX_PROPER))
                fixup = FIX_IL;
            unsigned cls = ItalianClass(i);
            // Class 3 has no row in the tables. Nothing is written, and the following space is
            // kept.
            if (cls == 3)
                return false;
            static const unsigned s_column[] = {0, 1, 0, 2, 3, 4};     // by Gender
            // The row comes from the sound and the column from gender and number. For FIX_UN
            // before feminine "ascia" that is row 1, column 1: "un'", whose apostrophe then makes
            // the space go, giving "un'ascia".
            const wchar_t* text = (fixup == FIX_UN ? s_un : s_il)[cls][s_column[GenderNumberAfter(i)]];
            Write(text);
            return text[StrLen(text) - 1] == L'\'';
        }
        for (auto& s : s_suffixes) {
            // The plural ending replaces the final vowel: "spada" with FIX_E becomes "spade", and
            // "fuoco" with FIX_HI becomes "fuochi". FIX_UNDERSCORE only removes the vowel. A word
            // ending in anything else is left as it is.
            if (s.fixup == fixup && PluralBefore(i) && DestEndsWithVowel()) {
                dest->Pop();
                Write(s.text);
            }
        }
        return false;
    }

    bool Spanish(unsigned i, uint32_t fixup) {
        switch (fixup) {
        case FIX_UN:
        case FIX_EL: {
            if (MarkerAfter(i, FIX_U))
                return true;
            // A proper name turns the indefinite article into the definite one, as in French and
            // Italian.
            bool definite = fixup == FIX_EL || MarkerAfter(i, FIX_PROPER);
            // Gender and number come back in one value. Whatever is not feminine or masculine
            // plural takes the last branch, so a noun without a gender attribute gets "el" or
            // "un".
            Gender g = GenderNumberAfter(i);
            if (g == GENDER_PF)
                Write(definite ? L"las" : L"unas");
            else if (g == GENDER_F)
                Write(definite ? L"la" : L"una");
            else if (g == GENDER_PM)
                Write(definite ? L"los" : L"unos");
            else
                Write(definite ? L"el" : L"un");
            break;
        }
        case FIX_S:
            if (PluralBefore(i))
                Write(L"s");
            break;
        case FIX_ES:
            if (PluralBefore(i))
                Write(L"es");
            break;
        }
        return false;
    }

    bool Korean(unsigned i, uint32_t fixup) {
        // The forms are, in order, the one after a final consonant, the one after a vowel, and a
        // spelling showing both for when the sound is unknown.
        static const struct { uint32_t fixup; const wchar_t* forms[3]; } s_particles[] = {
            {FIX_KO_EUN, {L"\xC740", L"\xB294", L"\xC740(\xB294)"}},
            {FIX_KO_I, {L"\xC774", L"\xAC00", L"\xC774(\xAC00)"}},
            {FIX_KO_EUL, {L"\xC744", L"\xB97C", L"\xC744(\xB97C)"}},
            {FIX_KO_GWA, {L"\xACFC", L"\xC640", L"\xACFC(\xC640)"}},
            {FIX_KO_EURO, {L"\xC73C\xB85C", L"\xB85C", L"(\xC73C)\xB85C"}},
        };
        unsigned cls = 2;       // index 2 stands for class 3
        // Only the nearest word before the particle counts. Its last character is read from the
        // source, not from dest, and the search ends there even when that character decides
        // nothing.
        for (unsigned j = i; j-- > 0;) {
            if (spans[j].spanType != SPAN_TYPE_WORD)
                continue;
            unsigned c = (uint16_t)source[spans[j].last];
            // Hangul syllables are laid out in blocks of 28, one per final consonant, with the
            // first having none. 0xAC00 leaves remainder 0 and ends in a vowel, class 1; 0xAC01
            // leaves 1 and ends in a consonant, class 0.
            if (c >= 0xAC00 && c <= 0xD7A3)
                cls = (c - 0xAC00) % 28 ? 0 : 1;
            else if (c == '0' || c == '1' || c == '3' || c == '6' || c == '7' || c == '8')
                cls = 0;
            else if (c == '2' || c == '4' || c == '5' || c == '9')
                cls = 1;
            break;
        }
        for (auto& p : s_particles) {
            if (p.fixup == fixup)
                Write(p.forms[cls]);
        }
        return false;
    }

    bool Language(unsigned i) {
        const FixupRule* rule = spans[i].fixupData;
        // Goes by the language of the matched rule, not of the text, because Match may have fallen
        // back to an English rule. Rules for any language end in default, having been served by
        // Action.
        switch (rule->language) {
        case TEXT_LANGUAGE_ENGLISH: return English(i, rule->fixup);
        case TEXT_LANGUAGE_KOREAN: return Korean(i, rule->fixup);
        case TEXT_LANGUAGE_FRENCH: return French(i, rule->fixup);
        case TEXT_LANGUAGE_GERMAN: return German(i, rule->fixup);
        case TEXT_LANGUAGE_ITALIAN: return Italian(i, rule->fixup);
        case TEXT_LANGUAGE_SPANISH: return Spanish(i, rule->fixup);
        default: return false;
        }
    }

    // ---- the pass ----
    void Split() {
        // Counts down at each character before it is tested, so the value 2 covers the backslash
        // and exactly one character after it. In a doubled backslash the second is therefore
        // protected and does not start an escape of its own.
        unsigned escape = 0;
        bool inBrackets = false, inAngle = false;
        for (unsigned k = 0; source[k]; ++k) {
            unsigned c = (uint16_t)source[k];
            unsigned type;
            bool startsTag = false;
            // Markers are not text: they leave the escape count and the bracket state alone, so a
            // backslash still protects the next real character when a marker lies between.
            if (c == TERM_INTERMEDIATE || c == CONCAT_LITERAL) {
                type = SPAN_TYPE_OTHER;
            } else {
                if (escape)
                    --escape;
                if (c == '\\' && !escape) {
                    escape = 2;
                    type = SPAN_TYPE_OTHER;
                } else if (escape) {
                    // Protected characters become plain text before the bracket tests, so an
                    // escaped "[" or "<" opens nothing.
                    type = SPAN_TYPE_OTHER;
                } else if (c == '[') {
                    type = SPAN_TYPE_FIXUP;
                    // Forces a new span, since two tags in a row would otherwise merge into one
                    // and be hashed as a single text.
                    inBrackets = startsTag = true;
                } else if (inBrackets) {
                    type = SPAN_TYPE_FIXUP;
                    if (c == ']')
                        inBrackets = false;
                } else if (c == '<') {
                    type = SPAN_TYPE_MARKUP;
                    inAngle = true;
                } else if (inAngle) {
                    type = SPAN_TYPE_MARKUP;
                    if (c == '>')
                        inAngle = false;
                } else {
                    type = IsSeparator(c) ? SPAN_TYPE_OTHER : SPAN_TYPE_WORD;
                }
            }
            if (spans.Count() && !startsTag && spans.Top().spanType == type) {
                // Both ends of a span are inclusive, so a single character has first equal to
                // last.
                spans.Top().last = k;
            } else {
                TextSpan span = {k, k, type, nullptr};
                spans.Add(span);
            }
        }
    }

    void Match() {
        // The start of the text counts as following a separator. A matched tag leaves the position
        // unchanged, so all tags in a row behind a word see that word; mark-up and plain
        // separators reset it.
        unsigned position = TEXT_POSITION_AFTER_SEPARATOR;
        for (TextSpan& s : spans) {
            if (s.spanType == SPAN_TYPE_WORD) {
                position = TEXT_POSITION_AFTER_WORD;
                continue;
            }
            if (s.spanType != SPAN_TYPE_FIXUP) {
                position = TEXT_POSITION_AFTER_SEPARATOR;
                continue;
            }
            unsigned first = s.first + 1;
            // A tag cut off by the end of the text or by an escape has no closing bracket. Its
            // hash then covers everything after the "[".
            bool closed = source[s.last] == ']' && s.last > s.first;
            unsigned end = closed ? s.last : s.last + 1;
            unsigned length = end - first;
            // A quoted tag is hashed without its argument, so one rule serves every argument. For
            // the tag text ab:"cd" the hash covers the four characters up to and including the
            // first quote. The scan is bounded because the text is known to end in a quote.
            if (closed && length >= 2 && source[end - 1] == '"') {
                unsigned quote = first;
                while (source[quote] != '"')
                    ++quote;
                length = quote - first + 1;
            }
            // An empty tag gets 0, which matches no row of the table, so it is reported and shown
            // as written.
            unsigned fixup = length ? StrHashI(source + first, length) : 0;
            const FixupRule* rule = TextFixupFindRule(fixup, language, position);
            // Other languages fall back to the English rules, so English tags left in a text still
            // act.
            if (!rule && language != TEXT_LANGUAGE_ENGLISH)
                rule = TextFixupFindRule(fixup, TEXT_LANGUAGE_ENGLISH, position);
            if (rule) {
                s.fixupData = rule;
                continue;
            }
            wchar_t tag[16];
            // Leaves room for the terminator: at most 15 characters of the tag are logged, with
            // the whole source on the next line.
            unsigned n = s.last - s.first + 1 < 15 ? s.last - s.first + 1 : 15;
            StrCopy(tag, source + s.first, n + 1);
            LogMsgW(LOG_SEVERITY_WARNING, L"Invalid text fixup %s hash %u language %u position %u", tag, fixup,
                    language, position);
            LogMsgW(LOG_SEVERITY_WARNING, L"in text string \"%s\"", source);
            // Turning the tag into plain text makes CopyChars write it with its brackets. It then
            // counts as a separator for the tags behind it.
            s.spanType = SPAN_TYPE_OTHER;
            position = TEXT_POSITION_AFTER_SEPARATOR;
        }
    }

    void WriteSpans() {
        bool dropSpace = false;
        for (unsigned i = 0; i < spans.Count(); ++i) {
            const TextSpan& s = spans[i];
            // The request to drop a space lasts for one span only. It is taken up when that span
            // is plain text; before a word or another tag it simply lapses.
            bool drop = dropSpace;
            dropSpace = false;
            if (s.spanType != SPAN_TYPE_FIXUP) {
                CopyChars(s.first, s.last + 1, drop && s.spanType == SPAN_TYPE_OTHER);
                continue;
            }
            // Rules for any language act in Action, the others in Language. Matching must be
            // finished for the whole text by now, because articles look at tags and words further
            // on.
            Action(i);
            dropSpace = Language(i);
        }
    }
};

}  // namespace

void CTextFixup::Apply(TextWordArray* dest, const wchar_t* source, unsigned language, unsigned fixupParam) {
    // The span array belongs to the thread's text context and is shared by all calls there, so one
    // Apply must not start inside another. The assertion below catches that.
    TArray<TextSpan>& spans = TextGetContext()->m_spanArray;
    ASSERT_MSG(!spans.Count(), "!m_spanArray.Count()");
    spans.SetCount(0);
    Fixer fixer = {dest, source, language, fixupParam, spans};
    fixer.Split();
    fixer.Match();
    fixer.WriteSpans();
    // Leaves the shared array empty, which the assertion at the start of the next call expects.
    spans.SetCount(0);
    // The result is appended to what dest already holds, and this zero terminates it.
    dest->Add(0);
}

void TextFixupApply(TextWordArray* dest, const wchar_t* source, unsigned language, unsigned fixupParam) {
    CTextFixup().Apply(dest, source, language, fixupParam);
}
