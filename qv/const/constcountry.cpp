// Countries and US states.  The codes are generated (consttextdata.cpp).
#include "qv/const/constcountry.h"

#include "engine/text/text.h"
#include "qv/const/constdata.h"

namespace {
// Turns a country or state index into its two-letter code or its encoded name. Names need no
// table, because their text ids run on from one first id. An index past the end gets a null code,
// but a name encoded from this id.
const unsigned TEXT_NONE = 100298;
}

const char* ConstCountryGetCode(unsigned index) {
    return index < CONST_COUNTRIES ? g_constCountryCode[index] : nullptr;
}

const char* ConstStateGetCode(unsigned index) {
    return index < CONST_STATES ? g_constStateCode[index] : nullptr;
}

const wchar_t* ConstCountryGetName(unsigned index) {
    return TextEncodeId(index < CONST_COUNTRIES ? g_constCountryTextFirst + index : TEXT_NONE);
}

const wchar_t* ConstStateGetName(unsigned index) {
    return TextEncodeId(index < CONST_STATES ? g_constStateTextFirst + index : TEXT_NONE);
}
