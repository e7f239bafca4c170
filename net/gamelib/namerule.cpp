// Name rules of the game library (see namerule.h).
#include "net/gamelib/namerule.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/charclass.h"

// Checks and rewrites names typed by a user, marking each rejected character with '#' in the
// output copy. Validate picks limits, rules and flags for a character name, guild name or guild
// tag and calls the checker of the name mode. The five checkers differ only in the NameScript they
// pass to NameCheck, which sorts each character into a class bit, tests it against the class
// before it and turns the collected bits into failed rule flags. GameNameNormalize and
// GameNameValidateCopy work apart from this, on word capitals and on names of the form "*@*.*".
// The tables are constant, so calls share no changing state.
#define arrsize(a) (sizeof(a) / sizeof((a)[0]))

namespace {

// Rule sets and limits per name mode ---------------------------------------

const unsigned s_nameRuleFlags[NAME_MODES] = {0x77, 0x77, 0x3B, 0x77, 0x17};

// Both bounds are inclusive and are compared with the counted length of NameCheck, where a
// double-width character counts 2 unless NAME_CHECK_FLAG_SINGLE_WIDTH is set. With {4, 16}, two to
// eight ideographs fit.
struct CharLimits {
    unsigned minChars;
    unsigned maxChars;
};
// Rows are indexed by name mode in the order of s_nameCheckProcs, so the third row, {3, 19},
// belongs to NameCheckEnglish. This table serves character names, the next one guild names and the
// third guild tags.
const CharLimits s_charLimitsA[NAME_MODES] = {{4, 16}, {3, 16}, {3, 19}, {4, 16}, {3, 19}};
const CharLimits s_charLimitsB[NAME_MODES] = {{4, 16}, {3, 16}, {3, 31}, {4, 16}, {3, 31}};
const CharLimits s_charLimitsC[NAME_MODES] = {{2, 4}, {2, 4}, {2, 4}, {2, 4}, {2, 4}};

// One rule set serves the tags of all modes, so it has to satisfy the force flags of each script;
// in a mode where it does not, NameCheck asserts and rejects every tag.
const unsigned GUILD_TAG_RULE_FLAGS = 0x73;
const unsigned GUILD_TAG_CHECK_FLAGS = NAME_CHECK_FLAG_ANY_CASE | NAME_CHECK_FLAG_SINGLE_WIDTH;

// Name modes offered per territory index.
const unsigned TERRITORY_INDEXES = 7;
// Where count is 1 the second slot is zero-filled, which is not an end mark, so readers must stop
// at count.
struct ModeList {
    unsigned count;
    unsigned modes[2];
};
const ModeList s_modesA[TERRITORY_INDEXES] = {
    {1, {NAME_MODE_ENGLISH}},
    {2, {NAME_MODE_KOR, NAME_MODE_ENGLISH}},
    {1, {NAME_MODE_ENGLISH}},
    {2, {NAME_MODE_CHT, NAME_MODE_ENGLISH}},
    {2, {NAME_MODE_JPN, NAME_MODE_ENGLISH}},
    {2, {NAME_MODE_CHS, NAME_MODE_ENGLISH}},
    {2, {NAME_MODE_CHS, NAME_MODE_ENGLISH}},
};
// Same territory order as s_modesA, but with a single mode each: index 1 gives Korean alone
// instead of Korean and English.
const ModeList s_modesB[TERRITORY_INDEXES] = {
    {1, {NAME_MODE_ENGLISH}}, {1, {NAME_MODE_KOR}}, {1, {NAME_MODE_ENGLISH}}, {1, {NAME_MODE_CHT}},
    {1, {NAME_MODE_JPN}},     {1, {NAME_MODE_CHS}}, {1, {NAME_MODE_CHS}},
};

// Character classes of the checkers -----------------------------------------

enum : unsigned {
    // Each class is a bit of its own, so NameCheck can collect the classes seen in one word and
    // AllowedBefore can return a set of them.
    CLASS_OTHER = 0x01,         // also "start": the class before the first character
    CLASS_SPACE = 0x02,
    CLASS_LOWER = 0x04,
    CLASS_UPPER = 0x08,
    CLASS_DIGIT = 0x10,
    CLASS_HANGUL = 0x20,
    CLASS_IDEOGRAPH = 0x40,
    CLASS_KANA = 0x80,
    CLASS_MIDDLE_DOT = 0x100,
    CLASS_PROLONGED = 0x200,
    // Not a class of a character: NameCheck adds it to the collected classes when a character may
    // not follow the one before it.
    CLASS_BAD_SEQUENCE = 0x400,
    // Sharing the bit means that a letter after a foreign character is judged like the first
    // letter of a name, so one bad character does not get its neighbour marked too.
    CLASS_START = CLASS_OTHER,
};

// '#' is itself refused by NameCheck and by GameNameValidateCopy, so a marked copy fails when it
// is checked again.
const wchar_t MARK = L'#';
const unsigned CH_MIDDLE_DOT = 0x30FB;
const unsigned CH_PROLONGED = 0x30FC;

// What distinguishes the checkers of the five modes.
struct NameScript {
    unsigned mode;
    unsigned forceFlags;        // rule flags the checker requires
    bool forceAny;              // one of forceFlags suffices (Korean)
    const char* forceText;
    const char* dstText;        // assertion texts of the size checks
    const char* validText;
    // Used only by the assertions on a name that has passed; the rejecting is done by Classify,
    // AllowedBefore and the rule tests.
    unsigned mask;              // classes an accepted name may use
    unsigned cjkClassBit;       // CharCjkClass bit of the mode's ideographs (0: none)
    unsigned nativeClasses;     // classes of the mode's own script
    // No script lists CLASS_SPACE here, so a word after a space cannot begin with a lower-case
    // letter.
    unsigned lowerAfter;        // classes allowed before a lower-case letter
    unsigned upperAfterAnyCase; // more classes allowed before a capital with flag bit 1
};

const NameScript s_scriptChs = {
    NAME_MODE_CHS, NAME_RULE_FLAGS_CHS_FORCE, false,
    "(nameRules & NAME_RULE_FLAGS_CHS_FORCE) == NAME_RULE_FLAGS_CHS_FORCE",
    "1 < maxDstChars", "1 < maxValidChars",
    0x4C, CHAR_CJK_SIMPLIFIED, CLASS_IDEOGRAPH,
    CLASS_START | CLASS_LOWER | CLASS_UPPER | CLASS_IDEOGRAPH,
    CLASS_LOWER | CLASS_UPPER | CLASS_IDEOGRAPH,
};
const NameScript s_scriptCht = {
    NAME_MODE_CHT, NAME_RULE_FLAGS_CHT_FORCE, false,
    "(nameRules & NAME_RULE_FLAGS_CHT_FORCE) == NAME_RULE_FLAGS_CHT_FORCE",
    "1 < maxDstChars", "1 < maxValidChars",
    0x4C, CHAR_CJK_TRADITIONAL, CLASS_IDEOGRAPH,
    CLASS_START | CLASS_LOWER | CLASS_UPPER | CLASS_IDEOGRAPH,
    CLASS_LOWER | CLASS_UPPER | CLASS_IDEOGRAPH,
};
// English has no native classes, so a rule set with NAME_RULE_FLAG_NATIVE_CHARS could not be met
// in this mode.
const NameScript s_scriptEnglish = {
    NAME_MODE_ENGLISH, NAME_RULE_FLAGS_ENGLISH_FORCE, false,
    "(nameRules & NAME_RULE_FLAGS_ENGLISH_FORCE) == NAME_RULE_FLAGS_ENGLISH_FORCE",
    "1 < maxDstChars", "1 < maxValidChars",
    0x0E, 0, 0,
    CLASS_START | CLASS_LOWER | CLASS_UPPER,
    CLASS_LOWER | CLASS_UPPER,
};
const NameScript s_scriptJpn = {
    NAME_MODE_JPN, NAME_RULE_FLAGS_JPN_FORCE, false,
    "(nameRules & NAME_RULE_FLAGS_JPN_FORCE) == NAME_RULE_FLAGS_JPN_FORCE",
    "maxDstChars > 1", "maxValidChars > 1",
    0x3CE, CHAR_CJK_JAPANESE, CLASS_IDEOGRAPH | CLASS_KANA,
    CLASS_START | CLASS_LOWER | CLASS_UPPER | CLASS_IDEOGRAPH | CLASS_KANA,
    CLASS_LOWER | CLASS_UPPER | CLASS_IDEOGRAPH | CLASS_KANA,
};
// 0x3E is space, lower, upper, digit and Hangul (0x02 + 0x04 + 0x08 + 0x10 + 0x20). It is the only
// mask with the digit bit, as the other modes refuse digits under any rules.
const NameScript s_scriptKor = {
    NAME_MODE_KOR, NAME_RULE_FLAGS_KOR_FORCE, true,
    "nameRules & NAME_RULE_FLAGS_KOR_FORCE",
    "1 < maxDstChars", "1 < maxValidChars",
    0x3E, 0, CLASS_HANGUL,
    CLASS_START | CLASS_LOWER | CLASS_UPPER | CLASS_DIGIT | CLASS_HANGUL,
    CLASS_LOWER | CLASS_UPPER | CLASS_HANGUL,
};

bool IsChinese(const NameScript& script) {
    return script.mode == NAME_MODE_CHS || script.mode == NAME_MODE_CHT;
}

unsigned Classify(const NameScript& script, unsigned ch) {
    if (ch == ' ')
        return CLASS_SPACE;
    if (ch >= 'a' && ch <= 'z')
        return CLASS_LOWER;
    if (ch >= 'A' && ch <= 'Z')
        return CLASS_UPPER;
    if (ch >= '0' && ch <= '9')
        return CLASS_DIGIT;
    if (script.mode == NAME_MODE_KOR && ch >= 0xAC00 && ch <= 0xD7A3)
        return CLASS_HANGUL;
    // An ideograph that CharCjkClass does not assign to the mode's set is foreign, and then also
    // counts as one column instead of two.
    if (script.cjkClassBit && ch >= 0x4E00 && ch <= 0x9FA5)
        return (CharCjkClass(ch) & script.cjkClassBit) ? CLASS_IDEOGRAPH : CLASS_OTHER;
    if (script.mode == NAME_MODE_JPN) {
        // The middle dot and the prolonged mark lie inside the katakana range tested below, so
        // they must be picked out first to get their own sequence rules.
        if (ch == CH_MIDDLE_DOT)
            return CLASS_MIDDLE_DOT;
        if (ch == CH_PROLONGED)
            return CLASS_PROLONGED;
        if ((ch >= 0x3041 && ch <= 0x3094) || (ch >= 0x30A1 && ch <= 0x30FC))
            return CLASS_KANA;
    }
    return CLASS_OTHER;
}

// Ideographs, and in Japanese kana and their marks, take two columns.
bool IsDoubleWidth(const NameScript& script, unsigned charClass) {
    if (charClass == CLASS_IDEOGRAPH)
        return true;
    return script.mode == NAME_MODE_JPN &&
           (charClass & (CLASS_KANA | CLASS_MIDDLE_DOT | CLASS_PROLONGED));
}

unsigned Weight(const NameScript& script, unsigned charClass, unsigned flags) {
    // Affects only the counted length; NameCheck works out the vacant columns from the real width.
    if (flags & NAME_CHECK_FLAG_SINGLE_WIDTH)
        return 1;
    return IsDoubleWidth(script, charClass) ? 2 : 1;
}

bool SpaceAlwaysMarked(const NameScript& script, unsigned nameRules) {
    // Chinese and Japanese names refuse spaces whatever the rules say; English and Korean ones
    // only under NAME_RULE_FLAG_NO_SPACES.
    return IsChinese(script) || script.mode == NAME_MODE_JPN ||
           (nameRules & NAME_RULE_FLAG_NO_SPACES);
}

bool DigitAlwaysMarked(const NameScript& script, unsigned nameRules) {
    return script.mode != NAME_MODE_KOR || (nameRules & NAME_RULE_FLAG_NO_DIGITS);
}

// The classes allowed immediately before a character of the class.
unsigned AllowedBefore(const NameScript& script, unsigned charClass, unsigned flags) {
    switch (charClass) {
    case CLASS_SPACE:
        // Refuses the second of two spaces in a row.
        return ~(unsigned)CLASS_SPACE;
    case CLASS_LOWER:
        return script.lowerAfter;
    case CLASS_UPPER:
        // Without NAME_CHECK_FLAG_ANY_CASE a capital may only begin a word: in "McDonald" the D
        // follows a lower-case letter and is marked.
        return CLASS_START | CLASS_SPACE |
               ((flags & NAME_CHECK_FLAG_ANY_CASE) ? script.upperAfterAnyCase : 0);
    case CLASS_MIDDLE_DOT:
        return 0x30FC;
    case CLASS_PROLONGED:
        // The mark can neither open a name nor follow another prolonged mark.
        return CLASS_IDEOGRAPH | CLASS_KANA;
    default:    // digits (where not marked), Hangul, ideographs, kana
        return ~0u;
    }
}

void FailArguments(wchar_t* dst, unsigned maxDstChars, unsigned* failedRuleFlags,
                   unsigned* vacantEnglishCount) {
    // Runs when some of the pointers may be null, so each one is tested before it is written. The
    // name becomes empty and the seven low rule bits are all set, instead of one rule being
    // singled out.
    if (dst && maxDstChars)
        dst[0] = 0;
    if (failedRuleFlags)
        *failedRuleFlags = 0x7F;
    if (vacantEnglishCount)
        *vacantEnglishCount = 0;
}

bool NameCheck(const NameScript& script, wchar_t* dst, const wchar_t* src, unsigned maxDstChars,
               unsigned minChars, unsigned maxValidChars, unsigned nameRules, unsigned flags,
               unsigned* failedRuleFlags, unsigned* vacantEnglishCount) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(failedRuleFlags);
    ASSERT(vacantEnglishCount);
    bool ok = dst && src && failedRuleFlags && vacantEnglishCount;
    // The buffer must hold at least one character and the terminator.
    if (!(1 < maxDstChars)) {
        AssertFail(script.dstText, __FILE__, __LINE__);
        ok = false;
    }
    if (!(1 < maxValidChars)) {
        AssertFail(script.validText, __FILE__, __LINE__);
        ok = false;
    }
    // Korean needs only one of its force flags; the other scripts need all of theirs.
    bool forced = script.forceAny ? (nameRules & script.forceFlags) != 0
                                  : (nameRules & script.forceFlags) == script.forceFlags;
    if (!forced) {
        AssertFail(script.forceText, __FILE__, __LINE__);
        ok = false;
    }
    if (!ok) {
        FailArguments(dst, maxDstChars, failedRuleFlags, vacantEnglishCount);
        return false;
    }

    const bool english = script.mode == NAME_MODE_ENGLISH;
    const bool korean = script.mode == NAME_MODE_KOR;
    const bool spaceMarked = SpaceAlwaysMarked(script, nameRules);
    const bool digitMarked = DigitAlwaysMarked(script, nameRules);

    unsigned vacant = maxValidChars;
    unsigned failed = 0;
    unsigned allFlags = 0;
    unsigned counted = 0;       // L: counted length
    unsigned chars = 0;         // n: characters before the terminator
    // Starting as if after a space makes the first letter a capital: "bob" has its first b marked,
    // "Bob" passes this test. With NAME_CHECK_FLAG_ANY_CASE either case may come first.
    unsigned prevClass = (flags & NAME_CHECK_FLAG_ANY_CASE) ? CLASS_START : CLASS_SPACE;
    bool terminated = false;

    // Reads at most maxDstChars characters of src. A source without a terminator among them leaves
    // terminated false and counts as too long.
    for (unsigned i = 0; i < maxDstChars; ++i) {
        unsigned ch = src[i];
        dst[i] = (wchar_t)ch;
        if (!ch) {
            terminated = true;
            break;
        }
        ++chars;
        unsigned charClass = Classify(script, ch);
        bool marked;
        // The order matters: a space or digit that the rules always refuse is marked without
        // adding CLASS_BAD_SEQUENCE, so it reports its own rule and not foreign characters as
        // well.
        if (charClass == CLASS_OTHER)
            marked = true;
        else if (charClass == CLASS_SPACE && spaceMarked)
            marked = true;
        else if (charClass == CLASS_DIGIT && digitMarked)
            marked = true;
        else if (!(AllowedBefore(script, charClass, flags) & prevClass)) {
            marked = true;
            allFlags |= CLASS_BAD_SEQUENCE;
        } else
            marked = false;
        // Only the copy is changed; the tests after the loop still read the real characters from
        // src.
        if (marked)
            dst[i] = MARK;
        allFlags |= charClass;
        counted += Weight(script, charClass, flags);
        unsigned used = IsDoubleWidth(script, charClass) ? 2 : 1;
        // Stops at 0 instead of wrapping below it. With a maximum of 16, three ideographs leave
        // 10.
        vacant = vacant > used ? vacant - used : 0;
        // A digit in an English name is already marked. Treating it as a start keeps the next
        // letter clean: in "A1b" only the 1 is marked, while CLASS_DIGIT would make the b a bad
        // sequence too.
        prevClass = (english && charClass == CLASS_DIGIT) ? CLASS_START : charClass;
    }

    if (!terminated) {
        // The end of the name was not seen, so no other rule is judged.
        failed = NAME_RULE_FLAG_MAXIMUM_CHARS;
    } else {
        if (counted < minChars)
            failed |= NAME_RULE_FLAG_MINIMUM_CHARS;
        // An empty name reports the missing words or native characters here, besides the minimum
        // length, and skips the tests below, which need a last character.
        if (chars == 0) {
            failed |= english ? NAME_RULE_FLAG_ENGLISH_WORDS : NAME_RULE_FLAG_NATIVE_CHARS;
        } else {
            if (counted > maxValidChars)
                failed |= NAME_RULE_FLAG_MAXIMUM_CHARS;
            // A wrong capital or a double space is reported under this same flag, as there is no
            // separate one for sequences.
            if (allFlags & (CLASS_OTHER | CLASS_BAD_SEQUENCE))
                failed |= NAME_RULE_FLAG_NO_FOREIGN_CHARS;
            if ((allFlags & CLASS_DIGIT) && (!korean || (nameRules & NAME_RULE_FLAG_NO_DIGITS)))
                failed |= NAME_RULE_FLAG_NO_DIGITS;
            if (allFlags & CLASS_SPACE) {
                if (!(english || korean) || (nameRules & NAME_RULE_FLAG_NO_SPACES))
                    failed |= NAME_RULE_FLAG_NO_SPACES;
            }
            unsigned last = src[chars - 1];
            // A trailing space follows a letter and so passes the sequence test; it can only be
            // caught once the end is known.
            if ((english || korean) && !(nameRules & NAME_RULE_FLAG_NO_SPACES) && last == ' ') {
                dst[chars - 1] = MARK;
                failed |= NAME_RULE_FLAG_NO_FOREIGN_CHARS;
            }
            // A middle dot has to stand between characters, so it may not end the name.
            if (script.mode == NAME_MODE_JPN && (last == ' ' || last == CH_MIDDLE_DOT)) {
                dst[chars - 1] = MARK;
                failed |= NAME_RULE_FLAG_NO_FOREIGN_CHARS;
            }
            if ((nameRules & NAME_RULE_FLAG_NATIVE_CHARS) && !(allFlags & script.nativeClasses))
                failed |= NAME_RULE_FLAG_NATIVE_CHARS;
            // Where spaces are permitted, an English name needs at least two words: "Bob" fails
            // and "Bob Smith" passes, unless NAME_CHECK_FLAG_ONE_WORD is given.
            if (english && !(nameRules & NAME_RULE_FLAG_NO_SPACES) &&
                !(allFlags & CLASS_SPACE) && !(flags & NAME_CHECK_FLAG_ONE_WORD))
                failed |= NAME_RULE_FLAG_ENGLISH_WORDS;
        }
    }

    if (failed & NAME_RULE_FLAG_MAXIMUM_CHARS) {
        // Mark the tail that does not fit.
        unsigned end = chars < maxDstChars - 1 ? chars : maxDstChars - 1;
        // An unterminated source filled the whole buffer, so its last copied character gives way
        // to the terminator. With maxDstChars 4, "Abcdef" ends as "Abc".
        dst[end] = 0;
        unsigned total = 0;
        for (unsigned i = 0; i < end; ++i)
            total += Weight(script, Classify(script, src[i]), flags);
        // Marks from the end backwards until the rest fits: 20 single-width characters with a
        // maximum of 16 get their last four marked. Weights come from src, because dst may already
        // hold marks.
        for (unsigned i = end; i-- > 0 && total > maxValidChars;) {
            total -= Weight(script, Classify(script, src[i]), flags);
            dst[i] = MARK;
        }
    }

    if (!failed) {
        // A class outside the mask must have raised a failure flag above, so a new class or script
        // needs its mask and its rule tests changed together.
        ASSERT(!(allFlags & ~script.mask));
        ASSERT(allFlags & script.mask);
    }
    *failedRuleFlags = failed;
    *vacantEnglishCount = vacant;
    return failed == 0;
}

typedef bool (*NameCheckProc)(wchar_t*, const wchar_t*, unsigned, unsigned, unsigned, unsigned,
                              unsigned, unsigned*, unsigned*);
// Indexed by name mode; the rule flag and limit tables must keep the same order.
const NameCheckProc s_nameCheckProcs[NAME_MODES] = {
    NameCheckChs, NameCheckCht, NameCheckEnglish, NameCheckJpn, NameCheckKor,
};

enum NameKind { NAME_KIND_CHARACTER, NAME_KIND_GUILD, NAME_KIND_GUILD_TAG };

bool Validate(NameKind kind, wchar_t* dst, const wchar_t* src, unsigned cchMaxDst, int nameMode,
              unsigned* failedRuleFlags, unsigned* vacantEnglishCount) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(cchMaxDst);
    ASSERT(failedRuleFlags);
    ASSERT(vacantEnglishCount);
    // The cast turns a negative mode into a large number, so one comparison covers both ends of
    // the range.
    ASSERT((unsigned)nameMode < NAME_MODES);
    if (!dst || !src || !cchMaxDst || !failedRuleFlags || !vacantEnglishCount ||
        !((unsigned)nameMode < NAME_MODES)) {
        // A cchMaxDst of 0 leaves dst untouched. A value of 1 gets past this test and is refused
        // by NameCheck, which needs room for a character.
        FailArguments(dst, cchMaxDst, failedRuleFlags, vacantEnglishCount);
        return false;
    }
    unsigned rules = s_nameRuleFlags[nameMode];
    unsigned flags = 0;
    const CharLimits* limits = &s_charLimitsA[nameMode];
    if (kind == NAME_KIND_GUILD) {
        limits = &s_charLimitsB[nameMode];
    } else if (kind == NAME_KIND_GUILD_TAG) {
        limits = &s_charLimitsC[nameMode];
        // Tags replace both the rules and the flags of the mode: letters may be in any case and
        // each character counts 1.
        rules = GUILD_TAG_RULE_FLAGS;
        flags = GUILD_TAG_CHECK_FLAGS;
    }
    return s_nameCheckProcs[nameMode](dst, src, cchMaxDst, limits->minChars, limits->maxChars,
                                      rules, flags, failedRuleFlags, vacantEnglishCount);
}

void GetLimits(const CharLimits* table, unsigned nameMode, unsigned* minChars,
               unsigned* maxChars) {
    // An unknown mode yields the limits 0 and 0, and either output pointer may be null.
    const CharLimits none = {0, 0};
    const CharLimits& limits = nameMode < NAME_MODES ? table[nameMode] : none;
    if (minChars)
        *minChars = limits.minChars;
    if (maxChars)
        *maxChars = limits.maxChars;
}

const unsigned* GetModes(const ModeList* table, unsigned territoryIndex, unsigned* nameModeCount) {
    // An index out of range falls back to territory 0, so the result is never null. It points into
    // a constant table and must not be freed.
    if (territoryIndex >= TERRITORY_INDEXES)
        territoryIndex = 0;
    if (nameModeCount)
        *nameModeCount = table[territoryIndex].count;
    return table[territoryIndex].modes;
}

bool IsWhite(wchar_t ch) {
    // The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage
    // return; other Unicode spaces count as ordinary characters.
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

}  // namespace

// Rule tables -----------------------------------------------------------------

unsigned NameRuleGetFlags(unsigned nameMode) {
    return nameMode < NAME_MODES ? s_nameRuleFlags[nameMode] : 0;
}

unsigned NameRuleGetDefaultFlags() {
    // These are the rules that NameValidateC applies to guild tags, whatever the mode.
    return GUILD_TAG_RULE_FLAGS;
}

void NameRuleGetCharLimitsA(unsigned nameMode, unsigned* minChars, unsigned* maxChars) {
    // The limits NameValidate applies to character names; the next two functions give those for
    // guild names and guild tags.
    GetLimits(s_charLimitsA, nameMode, minChars, maxChars);
}

void NameRuleGetCharLimitsB(unsigned nameMode, unsigned* minChars, unsigned* maxChars) {
    GetLimits(s_charLimitsB, nameMode, minChars, maxChars);
}

void NameRuleGetCharLimitsC(unsigned nameMode, unsigned* minChars, unsigned* maxChars) {
    GetLimits(s_charLimitsC, nameMode, minChars, maxChars);
}

const unsigned* NameRuleGetModesA(unsigned territoryIndex, unsigned* nameModeCount) {
    return GetModes(s_modesA, territoryIndex, nameModeCount);
}

const unsigned* NameRuleGetModesB(unsigned territoryIndex, unsigned* nameModeCount) {
    return GetModes(s_modesB, territoryIndex, nameModeCount);
}

// Checkers --------------------------------------------------------------------

bool NameCheckChs(wchar_t* dst, const wchar_t* src, unsigned maxDstChars, unsigned minChars,
                  unsigned maxValidChars, unsigned nameRules, unsigned flags,
                  unsigned* failedRuleFlags, unsigned* vacantEnglishCount) {
    // maxDstChars includes the terminator, whereas minChars and maxValidChars limit the counted
    // length without it.
    return NameCheck(s_scriptChs, dst, src, maxDstChars, minChars, maxValidChars, nameRules, flags,
                     failedRuleFlags, vacantEnglishCount);
}

bool NameCheckCht(wchar_t* dst, const wchar_t* src, unsigned maxDstChars, unsigned minChars,
                  unsigned maxValidChars, unsigned nameRules, unsigned flags,
                  unsigned* failedRuleFlags, unsigned* vacantEnglishCount) {
    return NameCheck(s_scriptCht, dst, src, maxDstChars, minChars, maxValidChars, nameRules, flags,
                     failedRuleFlags, vacantEnglishCount);
}

bool NameCheckEnglish(wchar_t* dst, const wchar_t* src, unsigned maxDstChars, unsigned minChars,
                      unsigned maxValidChars, unsigned nameRules, unsigned flags,
                      unsigned* failedRuleFlags, unsigned* vacantEnglishCount) {
    return NameCheck(s_scriptEnglish, dst, src, maxDstChars, minChars, maxValidChars, nameRules,
                     flags, failedRuleFlags, vacantEnglishCount);
}

bool NameCheckJpn(wchar_t* dst, const wchar_t* src, unsigned maxDstChars, unsigned minChars,
                  unsigned maxValidChars, unsigned nameRules, unsigned flags,
                  unsigned* failedRuleFlags, unsigned* vacantEnglishCount) {
    return NameCheck(s_scriptJpn, dst, src, maxDstChars, minChars, maxValidChars, nameRules, flags,
                     failedRuleFlags, vacantEnglishCount);
}

bool NameCheckKor(wchar_t* dst, const wchar_t* src, unsigned maxDstChars, unsigned minChars,
                  unsigned maxValidChars, unsigned nameRules, unsigned flags,
                  unsigned* failedRuleFlags, unsigned* vacantEnglishCount) {
    return NameCheck(s_scriptKor, dst, src, maxDstChars, minChars, maxValidChars, nameRules, flags,
                     failedRuleFlags, vacantEnglishCount);
}

// Character names, guild names and guild tags ----------------------------------

bool NameValidate(wchar_t* dst, const wchar_t* src, unsigned cchMaxDst, int nameMode,
                  unsigned* failedRuleFlags, unsigned* vacantEnglishCount) {
    return Validate(NAME_KIND_CHARACTER, dst, src, cchMaxDst, nameMode, failedRuleFlags,
                    vacantEnglishCount);
}

bool NameValidateB(wchar_t* dst, const wchar_t* src, unsigned cchMaxDst, int nameMode,
                   unsigned* failedRuleFlags, unsigned* vacantEnglishCount) {
    return Validate(NAME_KIND_GUILD, dst, src, cchMaxDst, nameMode, failedRuleFlags,
                    vacantEnglishCount);
}

bool NameValidateC(wchar_t* dst, const wchar_t* src, unsigned cchMaxDst, int nameMode,
                   unsigned* failedRuleFlags, unsigned* vacantEnglishCount) {
    // Four ideographs reach the tag maximum of 4, but the vacant count is still in columns and is
    // already 0 after two of them.
    return Validate(NAME_KIND_GUILD_TAG, dst, src, cchMaxDst, nameMode, failedRuleFlags,
                    vacantEnglishCount);
}

// Typed names -----------------------------------------------------------------

unsigned GameNameNormalize(wchar_t* name) {
    ASSERT(name);
    if (!name)
        return GAME_NAME_INCOMPLETE;
    // Works in place: a space is written only for white space already read, so out never overtakes
    // in. "  bOB   sMITH " becomes "Bob Smith".
    wchar_t* out = name;
    unsigned letters = 0;
    bool wordStart = true;
    bool pendingSpace = false;
    for (const wchar_t* in = name; *in; ++in) {
        wchar_t ch = *in;
        if (IsWhite(ch)) {
            // Leading white space is dropped because nothing has been written yet. A run leaves
            // one pending space, and at the end of the name that space is never written.
            if (out != name)
                pendingSpace = true;
            wordStart = true;
            continue;
        }
        if (pendingSpace) {
            *out++ = ' ';
            pendingSpace = false;
        }
        ch = (wchar_t)(wordStart ? CharToUpperAscii(ch) : CharToLowerAscii(ch));
        wordStart = false;
        *out++ = ch;
        // Counts every character that is not white space, digits and signs included. The name has
        // been rewritten even when the result is GAME_NAME_INCOMPLETE.
        ++letters;
    }
    *out = 0;
    return letters < 2 ? GAME_NAME_INCOMPLETE : GAME_NAME_OK;
}

bool NameIsCharAllowed(unsigned character, unsigned flags) {
    // Capitals are refused, so callers must lower the character first, as GameNameValidateCopy
    // does.
    if ((character >= 'a' && character <= 'z') || (character >= '0' && character <= '9'))
        return true;
    switch (character) {
    case '+':
    case '-':
    case '.':
    case '@':
    case '_':
        return true;
    case ';':
    case '\\':
        return (flags & 4) != 0;
    default:
        return false;
    }
}

unsigned GameNameValidateCopy(wchar_t* dst, const wchar_t* src, unsigned cchMaxDst,
                              unsigned flags) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(cchMaxDst);
    if (!dst || !src || !cchMaxDst) {
        // Bad arguments are reported as GAME_NAME_TOO_LONG, with dst emptied where it can be
        // written.
        if (dst && cchMaxDst)
            dst[0] = 0;
        return GAME_NAME_TOO_LONG;
    }

    // Pattern "*@*.*" (or "*@*"): 0 before the '@', 1 after it, 2 after a
    // following '.'.
    const unsigned complete = (flags & 2) ? 1 : 2;
    unsigned part = 0;
    unsigned result = GAME_NAME_OK;
    bool incomplete = false;     // a leading '@'
    unsigned prev = 0;
    for (unsigned i = 0;; ++i) {
        unsigned ch = CharToLowerAscii(src[i]);
        if (!ch) {
            dst[i] = 0;
            // An incomplete pattern takes precedence over marked characters: "a b" returns
            // GAME_NAME_INCOMPLETE although its space is marked.
            if (incomplete || part < complete)
                return GAME_NAME_INCOMPLETE;
            return result;
        }
        // Keeps the last place for the terminator, so at most cchMaxDst - 1 characters fit. The
        // end of src is tested first, which lets a name of exactly that length pass.
        if (i + 1 >= cchMaxDst) {
            dst[i] = 0;
            return GAME_NAME_TOO_LONG;
        }
        // With flag 4 a backslash separates the parts just like '@'.
        bool isAt = ch == '@' || ((flags & 4) && ch == '\\');
        bool prevSeparator = prev == '.' || prev == '@' || ((flags & 4) && prev == '\\');
        bool marked = !NameIsCharAllowed(ch, flags);
        if (isAt) {
            if (i == 0) {
                marked = true;
                incomplete = true;
            } else if (part != 0 || prevSeparator) {
                // Refuses a second '@' and one directly after a dot. A refused '@' still moves the
                // pattern on from part 0.
                marked = true;
            }
            if (part == 0)
                part = 1;
        } else if (ch == '.') {
            if (prevSeparator)
                marked = true;
            if (part == 1)
                part = 2;
        } else if (ch == '+' && part != 0) {
            // '+' is accepted only before the '@'.
            marked = true;
        }
        bool last = src[i + 1] == 0;
        // The name must end in a letter or digit, so a final separator or sign is marked even
        // where it is allowed elsewhere.
        if (last && !((ch >= '0' && ch <= '9') || CharIsLetter(ch)))
            marked = true;
        if (marked)
            result = GAME_NAME_BAD_CHARS;
        dst[i] = marked ? MARK : (wchar_t)ch;
        // Keeps the real character, not the mark, so the separator tests of the next pass still
        // see it.
        prev = ch;
    }
}
