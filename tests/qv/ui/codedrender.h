// Coded strings read back into their ids and parameters for comparison:
// "1240(10=1253,8='058')" (parameter type = value; literals quoted, nested
// strings in place), concatenated segments joined by " + ".
#pragma once
#include <string>

#include "engine/text/textcoded.h"

namespace codedrender {

// Base-WORD_DIGIT_BASE digits, most significant first: d1 then d2 gives d1 * WORD_DIGIT_BASE + d2.
// A word without WORD_BIT_MORE is the last digit, and p is left just past it.
inline unsigned ReadNumber(const wchar_t*& p) {
    unsigned value = 0;
    for (;;) {
        unsigned w = (uint16_t)*p++;
        value = value * WORD_DIGIT_BASE + ((w & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
        if (!(w & WORD_BIT_MORE))
            return value;
    }
}

inline std::string Narrow(const std::wstring& text) {
    std::string out;
    // Distinct characters from 128 up all become '?', so they compare equal in the output.
    for (wchar_t ch : text)
        out += ch < 128 ? (char)ch : '?';
    return out;
}

inline std::string Literal(const wchar_t*& p) {
    std::wstring text;
    while (*p && *p != TERM_INTERMEDIATE) {
        // The character after a backslash is taken as text, even when it equals TERM_INTERMEDIATE.
        if (*p == L'\\')
            ++p;
        text += *p++;
    }
    // A final zero is not consumed, so that ReadString still meets it and ends there.
    if (*p)
        ++p;
    return "'" + Narrow(text) + "'";
}

// Declared ahead because Segment and ReadString call each other for nested strings.
inline std::string ReadString(const wchar_t*& p);

inline std::string Segment(const wchar_t*& p) {
    std::string out = std::to_string(ReadNumber(p));
    std::string params;
    while (IsParam((uint16_t)*p)) {
        // The type is kept without WORD_VALUE_BASE for printing; the tests below add it back,
        // since they take the raw word.
        unsigned type = (uint16_t)*p++ - WORD_VALUE_BASE;
        params += (params.empty() ? "" : ",") + std::to_string(type) + "=";
        if (IsParamLiteral(type + WORD_VALUE_BASE))
            params += Literal(p);
        else if (IsParamSegment(type + WORD_VALUE_BASE))
            params += ReadString(p);
        else
            params += std::to_string(ReadNumber(p));
    }
    return params.empty() ? out : out + "(" + params + ")";
}

// A string up to its terminator (final or intermediate), which is consumed.
inline std::string ReadString(const wchar_t*& p) {
    std::string out = Segment(p);
    for (;;) {
        unsigned w = (uint16_t)*p++;
        if (w == CONCAT_CODED)
            out += " + " + Segment(p);
        else if (w == CONCAT_LITERAL)
            out += " + " + Literal(p);
        else
            return out;
    }
}

inline std::string Render(const wchar_t* coded) {
    if (!coded)
        return "(null)";
    return ReadString(coded);
}

}  // namespace codedrender

using codedrender::Render;
