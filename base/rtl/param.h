// Command-line parameter store of the program: flags 0-38, strings
// 39-50 of 260 characters, values 51-54.  ParamParse fills them once from
// the program's command line against the table of switches in param.cpp;
// ids that no switch names stay absent.  A getter returns an empty value or
// 0 when the parameter was never set.
#pragma once

enum : unsigned {
    PARAM_FLAG_FIRST = 0,
    PARAM_FLAG_BMP = 1,         // "bmp": screenshots are written as BMP
    PARAM_FLAG_DIAG = 3,
    PARAM_FLAG_DSOUND = 4,
    PARAM_FLAG_IMAGE = 5,
    PARAM_FLAG_DX8 = 6,
    PARAM_FLAG_NOFQDN = 8,      // "nofqdn"
    PARAM_FLAG_FQDN = 9,        // "fqdn": host names end in "."
    PARAM_FLAG_LODFULL = 12,
    PARAM_FLAG_MUTE = 15,
    PARAM_FLAG_NOSHADERS = 18,
    PARAM_FLAG_NOSOUND = 19,
    PARAM_FLAG_NOUI = 20,
    PARAM_FLAG_OLDFOV = 21,
    PARAM_FLAG_PERF = 22,
    PARAM_FLAG_OLDAUTH = 23,
    PARAM_FLAG_MCE = 25,
    PARAM_FLAG_REPAIR = 26,
    PARAM_FLAG_RESETMAP = 27,
    PARAM_FLAG_SNDASIO = 28,
    PARAM_FLAG_SNDFASTBUF = 29,
    PARAM_FLAG_SNDWINMM = 30,
    PARAM_FLAG_UNINSTALL = 33,
    PARAM_FLAG_UPDATE = 34,
    PARAM_FLAG_NEWAUTH = 35,
    PARAM_FLAG_WINDOWED = 36,
    PARAM_FLAG_PREFRESETLOCAL = 37,
    PARAM_FLAG_EXIT = 38,
    PARAM_FLAGS = 39,
    PARAM_STRING_FIRST = 39,
    PARAM_STRING_AUTHSRV = 40,
    PARAM_STRING_CHARACTER = 41,
    PARAM_STRING_EMAIL = 42,
    PARAM_STRING_MAP = 43,
    PARAM_STRING_PASSWORD = 45,
    PARAM_STRING_PORTALDLL = 48,
    PARAM_STRING_PORTAL = 49,   // "portal": the portal server, "host[:port]"
    PARAM_STRINGS = 12,
    PARAM_STRING_CHARS = 260,
    PARAM_VALUE_FIRST = 51,
    PARAM_VALUE_PORT = 51,
    PARAM_VALUE_FPS = 53,
    PARAM_VALUES = 4,
    PARAM_SWITCHES = 36,
};

// Parses the program's command line into the store, once per process (a
// second call does nothing).  A malformed command line is not reported: the
// client runs with whatever the parser took.
void ParamParse();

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
