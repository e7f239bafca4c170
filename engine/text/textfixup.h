// Grammar fix-ups: the last step of every decode, turning the literal runs
// of a fully substituted coded string into display text.  Bracket tags in
// templates and filled parameters are resolved against the text's language
// (articles, plural suffixes, feminine forms, Korean particles, digit
// separators, number agreement, escapes); angle-bracket mark-up passes
// through for the text controls.
#pragma once
#include <stdint.h>

#include "engine/text/textcoded.h"

enum : unsigned {
    FIXUP_TYPE_BOUNDARY = 0,
    FIXUP_TYPE_ESCAPE = 1,
    FIXUP_TYPE_FEMININE = 2,
    FIXUP_TYPE_PLURAL = 3,
    FIXUP_TYPE_ATTRIBUTE = 4,
    FIXUP_TYPE_ARTICLE = 5,
    FIXUP_TYPE_PARTICLE = 6,

    TEXT_LANGUAGE_ANY = 18,
    TEXT_POSITION_AFTER_WORD = 0,
    TEXT_POSITION_AFTER_SEPARATOR = 1,
    TEXT_POSITION_ANY = 2,

    FIXUP_RULES = 59,
};

// The fixup of [sep], the separator put between digit groups of numbers.
enum : uint32_t { FIXUP_ESCAPE_AUTO_DIGIT_SEPARATOR = 0x782D2CF2 };

struct FixupRule {
    uint32_t language;      // 0-5, or TEXT_LANGUAGE_ANY
    uint32_t type;          // FIXUP_TYPE_*
    uint32_t fixup;         // StrHashI of the tag text
    uint32_t position;      // TEXT_POSITION_*
};

// The rule table, sorted by fixup (unsigned); rows of equal fixup in the
// order lookups try them.
extern const FixupRule g_fixupRules[FIXUP_RULES];

// The rule of a tag, or null: the first row of that fixup whose language
// and position match (either side TEXT_LANGUAGE_ANY / TEXT_POSITION_ANY).
const FixupRule* TextFixupFindRule(unsigned fixup, unsigned language, unsigned position);

// The fix-up pass over a decoded string (literal runs with their markers,
// ended by 0); dest receives the display text and a 0.
class CTextFixup {
public:
    void Apply(TextWordArray* dest, const wchar_t* source, unsigned language, unsigned fixupParam);
};
