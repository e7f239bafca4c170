// Name rules of the game library: which names a player may give a character,
// a guild or a guild tag under each name mode (one per writing system), the
// e-mail account-name test and the normalizing of a typed name.
//
// Every checker copies its source into a destination of a given size,
// replaces each offending character in the copy by '#' and reports what
// failed as rule flags, so that the UI can show the marked copy and explain
// the failures.
#pragma once

// Name modes.
enum : unsigned {
    NAME_MODE_CHS = 0,          // simplified Chinese
    NAME_MODE_CHT = 1,          // traditional Chinese
    NAME_MODE_ENGLISH = 2,
    NAME_MODE_JPN = 3,
    NAME_MODE_KOR = 4,
    NAME_MODES = 5,
};

// Rule flags; the same bits report failures in failedRuleFlags.
enum : unsigned {
    NAME_RULE_FLAG_MAXIMUM_CHARS = 0x01,     // too long
    NAME_RULE_FLAG_MINIMUM_CHARS = 0x02,     // too short
    NAME_RULE_FLAG_NATIVE_CHARS = 0x04,      // no character of the mode's script
    NAME_RULE_FLAG_ENGLISH_WORDS = 0x08,     // English: empty, or one word where two are required
    NAME_RULE_FLAG_NO_FOREIGN_CHARS = 0x10,  // foreign character or bad sequence
    NAME_RULE_FLAG_NO_DIGITS = 0x20,
    NAME_RULE_FLAG_NO_SPACES = 0x40,

    // The sets each checker requires (the Korean one needs one of 0x13).
    NAME_RULE_FLAGS_ENGLISH_FORCE = 0x33,
    NAME_RULE_FLAGS_CHS_FORCE = 0x73,
    NAME_RULE_FLAGS_CHT_FORCE = 0x73,
    NAME_RULE_FLAGS_JPN_FORCE = 0x73,
    NAME_RULE_FLAGS_KOR_FORCE = 0x13,
};

// Checker flags (the flags argument of the NameCheck functions).
enum : unsigned {
    NAME_CHECK_FLAG_ONE_WORD = 0x1,      // no English two-word requirement
    NAME_CHECK_FLAG_ANY_CASE = 0x2,      // lower-case start, capitals anywhere
    NAME_CHECK_FLAG_SINGLE_WIDTH = 0x4,  // ideographs and kana count once
};

// Results of GameNameNormalize and GameNameValidateCopy.
enum : unsigned {
    GAME_NAME_OK = 0,
    GAME_NAME_INCOMPLETE = 27,   // too few characters, or the pattern not complete
    GAME_NAME_BAD_CHARS = 28,    // a character marked '#'
    GAME_NAME_TOO_LONG = 30,     // no room for the whole name
};

// Rule flags of character and guild names of a mode (0 beyond the last mode).
unsigned NameRuleGetFlags(unsigned nameMode);
// The rule flags of guild tags (0x73).
unsigned NameRuleGetDefaultFlags();
// Minimum and maximum counted characters of character names (A), guild
// names (B) and guild tags (C) of a mode; both 0 beyond the last mode.
void NameRuleGetCharLimitsA(unsigned nameMode, unsigned* minChars, unsigned* maxChars);
void NameRuleGetCharLimitsB(unsigned nameMode, unsigned* minChars, unsigned* maxChars);
void NameRuleGetCharLimitsC(unsigned nameMode, unsigned* minChars, unsigned* maxChars);
// The name modes offered in a territory (index 0-6; any other counts as 0)
// for character and guild names (A) and for guild tags (B).
const unsigned* NameRuleGetModesA(unsigned territoryIndex, unsigned* nameModeCount);
const unsigned* NameRuleGetModesB(unsigned territoryIndex, unsigned* nameModeCount);

// Character names, guild names and guild tags under a name mode.  dst
// receives the marked copy (cchMaxDst characters), failedRuleFlags the
// failures (0 when the name is accepted), vacantEnglishCount how many more
// single-width characters would fit.  True when nothing failed.
bool NameValidate(wchar_t* dst, const wchar_t* src, unsigned cchMaxDst, int nameMode,
                  unsigned* failedRuleFlags, unsigned* vacantEnglishCount);
bool NameValidateB(wchar_t* dst, const wchar_t* src, unsigned cchMaxDst, int nameMode,
                   unsigned* failedRuleFlags, unsigned* vacantEnglishCount);
bool NameValidateC(wchar_t* dst, const wchar_t* src, unsigned cchMaxDst, int nameMode,
                   unsigned* failedRuleFlags, unsigned* vacantEnglishCount);

// The checkers of the five modes.
bool NameCheckChs(wchar_t* dst, const wchar_t* src, unsigned maxDstChars, unsigned minChars,
                  unsigned maxValidChars, unsigned nameRules, unsigned flags,
                  unsigned* failedRuleFlags, unsigned* vacantEnglishCount);
bool NameCheckCht(wchar_t* dst, const wchar_t* src, unsigned maxDstChars, unsigned minChars,
                  unsigned maxValidChars, unsigned nameRules, unsigned flags,
                  unsigned* failedRuleFlags, unsigned* vacantEnglishCount);
bool NameCheckEnglish(wchar_t* dst, const wchar_t* src, unsigned maxDstChars, unsigned minChars,
                      unsigned maxValidChars, unsigned nameRules, unsigned flags,
                      unsigned* failedRuleFlags, unsigned* vacantEnglishCount);
bool NameCheckJpn(wchar_t* dst, const wchar_t* src, unsigned maxDstChars, unsigned minChars,
                  unsigned maxValidChars, unsigned nameRules, unsigned flags,
                  unsigned* failedRuleFlags, unsigned* vacantEnglishCount);
bool NameCheckKor(wchar_t* dst, const wchar_t* src, unsigned maxDstChars, unsigned minChars,
                  unsigned maxValidChars, unsigned nameRules, unsigned flags,
                  unsigned* failedRuleFlags, unsigned* vacantEnglishCount);

// In place: drops leading and trailing white space, joins the words with
// single spaces, capitalizes the first letter of each word and lower-cases
// the rest (ASCII letters only).  GAME_NAME_INCOMPLETE when fewer than two
// non-white characters remain, else GAME_NAME_OK.
unsigned GameNameNormalize(wchar_t* name);

// E-mail or account name: a lower-cased copy matched against "*@*.*" (or
// "*@*" with flag bit 1; with flag bit 2 a backslash counts as '@') into dst
// of cchMaxDst characters.  GAME_NAME_OK, GAME_NAME_INCOMPLETE,
// GAME_NAME_BAD_CHARS or GAME_NAME_TOO_LONG.
unsigned GameNameValidateCopy(wchar_t* dst, const wchar_t* src, unsigned cchMaxDst, unsigned flags);

// Characters of account names: '+', '-', '.', '0'-'9', '@', '_', 'a'-'z';
// with flag bit 2 also ';' and '\'.
bool NameIsCharAllowed(unsigned character, unsigned flags);
