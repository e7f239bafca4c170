// Countries (ISO 3166 two-letter codes) and US states and territories.
#pragma once
#include <wchar.h>

enum : unsigned { CONST_COUNTRIES = 196, CONST_STATES = 61 };

// The two-letter code; null (0) from CONST_COUNTRIES / CONST_STATES on.
const char* ConstCountryGetCode(unsigned index);
const char* ConstStateGetCode(unsigned index);
// The coded name; the "no text" string past the end.
const wchar_t* ConstCountryGetName(unsigned index);
const wchar_t* ConstStateGetName(unsigned index);
