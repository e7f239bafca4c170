// Command-line parameter store of the client shell: flags 0-38, strings
// 39-50 of 260 characters, values 51-54.  A getter returns an empty value or
// 0 when the parameter was never set.
#pragma once

enum : unsigned {
    PARAM_FLAG_FIRST = 0,
    PARAM_FLAG_BMP = 2,         // "bmp": screenshots are written as BMP
    PARAM_FLAG_NOFQDN = 8,      // "nofqdn"
    PARAM_FLAG_FQDN = 9,        // "fqdn": host names end in "."
    PARAM_FLAGS = 39,
    PARAM_STRING_FIRST = 39,
    PARAM_STRING_PORTAL = 49,   // "portal": the portal server, "host[:port]"
    PARAM_STRINGS = 12,
    PARAM_STRING_CHARS = 260,
    PARAM_VALUE_FIRST = 51,
    PARAM_VALUES = 4,
};

// Value parameter id (51-54); 0 when never set.  Another id asserts and
// gives 0 (ParamSetValue then does nothing).
unsigned ParamGetValue(unsigned id);
void ParamSetValue(unsigned id, unsigned value);

// Text id (39-50): its 260-character buffer, empty when never set.  Another
// id asserts and gives null (ParamSetString then does nothing and returns
// false).  A longer text is cut.
const wchar_t* ParamGetString(unsigned id);
bool ParamSetString(unsigned id, const wchar_t* text);

// Flag id (0-38); 0 when never set.  Another id asserts and gives 0
// (ParamSetFlag then does nothing and returns false).
unsigned ParamGetFlag(unsigned flag);
bool ParamSetFlag(unsigned flag, unsigned value);
