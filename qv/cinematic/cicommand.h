// Statements of cinematic scripts: the descriptor table and the parser that
// turns a received script into statement records and a text buffer.
//
// A script is a flag byte followed by statements back to back.  Each
// statement is the sequence of values its descriptor's rows name, the first
// of which is the statement number itself.  Values are little-endian and
// unaligned; a string value is zero-terminated UTF-16, which the parser
// appends to the text buffer, keeping its offset in code units.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

enum : unsigned {
    CINE_STATEMENTS = 95,

    // Value encodings of descriptor rows.
    CINE_ENC_BYTE = 0,
    CINE_ENC_WORD = 1,
    CINE_ENC_DWORD = 2,
    CINE_ENC_STRING = 3,
    CINE_ENC_DWORD_ALT = 4,     // read as CINE_ENC_DWORD
    CINE_ENC_END = 5,

    // Target fields with a meaning of their own.
    CINE_FIELD_STATEMENT = 0,
    CINE_FIELD_FLAGGED = 23,    // present only when the script's flag byte is set
    CINE_FIELD_END = 24,        // ends a descriptor

    CINE_STATEMENT_WORDS = 8,
};

// One row of a descriptor: {parameter number, target field, encoding}; the
// row {24, 24, 5} ends the list.
struct CineParamDesc {
    uint32_t param;
    uint32_t targetField;
    uint32_t encoding;
};

// A parsed statement: word 0 the statement number; the meaning of the other
// words is the cinematic player's.
union CineWord {
    uint32_t u;
    int32_t i;
    float f;
};
struct CineStatement {
    CineWord words[CINE_STATEMENT_WORDS];
};

// The descriptor of a statement number, or null (also for numbers of
// CINE_STATEMENTS and above).
const CineParamDesc* CineGetStatementDesc(unsigned statement);

// Parses a whole script, appending statement records and text.  Returns
// false, with the warning "Invalid cinematic script received", when the
// script is empty or a statement runs past its end or is unknown; the
// statements parsed before that stay.
bool CineParseScript(const uint8_t* script, unsigned bytes, TArray<CineStatement>* statements,
                     TArray<wchar_t>* text);
