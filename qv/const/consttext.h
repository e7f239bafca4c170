// The string files of every text language: LANGUAGES records of
// CONST_TEXT_FILES archive pseudo-paths, the language's string files in
// order (string file k holds the strings 1024 k to 1024 k + 1023).
#pragma once

#include <stdint.h>

#include "engine/text/text.h"   // LANGUAGES

enum : unsigned {
    CONST_TEXT_FILES = 99,   // string files per language
    CONST_TEXT_STRING_COUNT = 100298,   // string ids the client knows
};

// The language's CONST_TEXT_FILES pseudo-paths; asserts the language and
// answers language 0's record for one out of range.
const wchar_t* const* ConstTextGetFileId(unsigned language);
// The bit table of secure string ids (bit i of word i / 32, for every id
// below CONST_TEXT_STRING_COUNT): the ids whose records are enciphered in
// the string files and readable only with the key a received coded string
// carries, so the client never writes them itself.
const uint32_t* ConstTextGetFileIdTable();
// The archive file id of one string file of a language (0 when out of range).
unsigned ConstTextGetFileIdNumber(unsigned language, unsigned file);
