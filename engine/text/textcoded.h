// Coded strings: the language-neutral form of display text.
//
// A coded string is a zero-terminated array of 16-bit words naming string
// ids of the per-language string files, each id with its parameters
// (numbers, literal text, nested coded strings), joined by concatenation
// markers.  CEncoder writes them; CParser validates them, collects their
// string ids and keys, fills templates, rewrites them step by step while
// they are decoded, and filters coded strings received from outside.
//
// Words:
//   0 TERM_FINAL         ends a top-level string, always its last word
//   1 TERM_INTERMEDIATE  ends a literal run and a nested string
//   2 CONCAT_CODED       a further segment follows
//   3 CONCAT_LITERAL     a literal run follows, ended by TERM_INTERMEDIATE
//   4-9                  never valid
//   10 and up            literal characters (inside literal runs only)
//   (w & 0x7FFF) >= 0x100  one digit of a number: d = (w & 0x7FFF) - 0x100,
//                        base 0x7F00, most significant first; every word
//                        but the last carries WORD_BIT_MORE.
//
// A segment is a string id, an optional 64-bit key (a second number whose
// first word carries WORD_BIT_MORE) and parameters, each a tag 0x100 + type
// and its payload: types 1-6 and 13-15 a number, 7-9 a literal run, 10-12 a
// nested coded string ended by TERM_INTERMEDIATE.
//
// Nesting is bounded: a string nested deeper than TEXT_NESTING_MAX levels
// is malformed, so no parser operation recurses without bound on strings
// that servers or players sent.
#pragma once
#include <stdarg.h>
#include <stdint.h>
#include <wchar.h>

#include "base/rtl/array.h"

enum : unsigned {
    TERM_FINAL = 0,
    TERM_INTERMEDIATE = 1,
    CONCAT_CODED = 2,
    CONCAT_LITERAL = 3,
    STRING_CHAR_FIRST = 10,
    WORD_VALUE_BASE = 0x100,
    WORD_BIT_MORE = 0x8000,
    WORD_DIGIT_BASE = 0x7F00,       // numbers are written in this base

    // Parameter types (tag = WORD_VALUE_BASE + type).
    TEXT_PARAM_NUM1 = 1,            // 1-6: "%num1%" to "%num6%"
    TEXT_PARAM_STR1 = 7,            // 7-9: literal texts for "%str1%" to "%str3%"
    TEXT_PARAM_CODED1 = 10,         // 10-12: nested coded strings for "%str1%" to "%str3%"
    TEXT_PARAM_ID1 = 13,            // 13-15: ids the receiver turns into nested strings
    TEXT_PARAM_LAST = 15,

    TEXT_NESTING_MAX = 16,          // deepest nesting a valid string may have
    TEXT_CHAR_INVALID = 0x1A,       // stands for characters below STRING_CHAR_FIRST in texts
};

typedef TArray<wchar_t> TextWordArray;

inline bool IsValueWord(unsigned w) { return (w & ~WORD_BIT_MORE) >= WORD_VALUE_BASE; }
inline bool IsParam(unsigned w) { return w >= 0x101 && w <= 0x10F; }
inline bool IsParamSegment(unsigned w) { return w >= 0x10A && w <= 0x10C; }
inline bool IsParamLiteral(unsigned w) { return w >= 0x107 && w <= 0x109; }
inline bool IsParamNumeric(unsigned w) { return (w >= 0x101 && w <= 0x106) || (w >= 0x10D && w <= 0x10F); }

// Turns a numeric parameter value into a coded string (or null) for
// CParser::Filter.
typedef const wchar_t* (*TextFilterResolver)(unsigned value);

// Writer of coded strings into a caller's word array.  Every operation
// continues a string the buffer already holds (its TERM_FINAL becomes
// CONCAT_CODED) and ends with TERM_FINAL.  Parameter lists are (type,
// value) pairs ended by type 0: an unsigned for types 1-6 and 13-15, a
// zero-terminated text for 7-9, a coded string for 10-12.
class CEncoder {
public:
    explicit CEncoder(TextWordArray* buffer) : m_buffer(buffer) {}
    void EncodeIdArgs(unsigned stringId, va_list args);
    void AppendCoded(const wchar_t* codedString);
    // The first segment's id and key of codedString with new parameters.
    void EncodeCodedIdArgs(const wchar_t* codedString, va_list args);

    // Appends a number (one to three words for 32 bits).
    static void WriteNumber(TextWordArray* buffer, unsigned value);

private:
    void Begin();
    void WriteParams(va_list args);
    void Finish();
    TextWordArray* m_buffer;
};

// Readers of coded strings over a range [begin, term), term just past the
// terminator (for a top-level string begin + StrLen(begin) + 1).
class CParser {
public:
    // The position just past the string's terminator when [begin, term)
    // holds one well-formed string, else null (quiet) or an assertion
    // after a dump of the range (strict).
    static const wchar_t* Validate(const wchar_t* begin, const wchar_t* term, bool strict);
    // Appends the id of every leaf segment (none of whose nested strings
    // still holds a segment), in reading order, duplicates kept.
    static void CollectIds(const wchar_t* begin, const wchar_t* term, TArray<unsigned>* ids);
    // The key of the last segment with this id in reading order, 0 if none.
    static uint64_t FindKey(const wchar_t* begin, const wchar_t* term, unsigned stringId);
    // Writes the string with every ready segment of stringId replaced by the
    // filled template; appends the ids of segments that became ready.
    static void Substitute(const wchar_t* begin, const wchar_t* term, unsigned stringId,
                           const wchar_t* templateText, TextWordArray* dest, TArray<unsigned>* ids);
    // Writes templateText with its placeholders filled from the parameters
    // at params; returns the position just past those parameters.
    static const wchar_t* FillTemplate(const wchar_t* params, const wchar_t* term,
                                       const wchar_t* templateText, TextWordArray* dest);
    // Copies the string, turning numeric parameters of types firstType to
    // lastType into nested strings from the resolver (empty literals when it
    // answers null).  False on malformed input (dest then holds a part).
    static bool Filter(const wchar_t* begin, const wchar_t* term, unsigned firstType,
                       unsigned lastType, TextFilterResolver resolver, TextWordArray* dest);
};

// Whether a zero-terminated coded string is a well-formed top-level string
// that begins with a string id.
bool TextValidateCoded(const wchar_t* codedString);
