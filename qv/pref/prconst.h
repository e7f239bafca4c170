// Descriptor tables of the preference store: for every preference its key
// (the number it is stored under in account and character data), its
// location and, by kind, its value table, comparison rule, clamp procedure
// or mapping procedure.  Names are the keys of the machine profile and are
// only read and written for local preferences.
#pragma once
#include <stdint.h>

#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcontext.h"

enum : unsigned {
    PREF_STRING_CASE_SENSITIVE = 0x1,   // PrefStringInfo::flags
    PREF_VALUE_CLIENT_CHECK = 0x1,      // PrefValueInfo::flags: client values must be in range
    PREF_WINDOW_INFO_VISIBLE = 0x1,     // PrefWindowInfo::flags: visible by default
    PREF_FLAG_DEFAULT_NONE = 0xFFFFFFFFu,
};

// {client value, stored value}; the first pair's client value is the
// preference's default.  The game view owns the tables.
typedef GmTypeIndex PrefMapping;

typedef unsigned (*PrefClampProc)(unsigned pref, unsigned value);
typedef void (*PrefMappingProc)(unsigned pref, const PrefMapping** table, unsigned* tableSize);
typedef const wchar_t* (*PrefNormalizeProc)(const wchar_t* text, wchar_t* scratch);

struct PrefFlagInfo {
    const wchar_t* name;
    uint32_t key;
    uint32_t location;
    uint32_t defaultValue;      // PREF_FLAG_DEFAULT_NONE: in no default set (or computed)
};

struct PrefEnumInfo {
    const wchar_t* name;
    uint32_t count;
    const int* values;
    uint32_t key;
    uint32_t location;
};

struct PrefStringInfo {
    const wchar_t* name;
    uint32_t flags;
    PrefNormalizeProc normalizeProc;
    uint32_t key;
    uint32_t location;
};

struct PrefValueInfo {
    const wchar_t* name;
    uint32_t flags;
    uint32_t key;
    uint32_t location;
    PrefClampProc clampProc;
    PrefMappingProc getMappingProc;
};

struct PrefWindowInfo {
    const wchar_t* name;
    uint32_t key;
    uint32_t location;
    uint32_t flags;
};

extern const PrefFlagInfo s_flagInfo[PREF_FLAGS];
extern const PrefEnumInfo s_enumInfo[PREF_ENUMS];
extern const PrefStringInfo s_stringInfo[PREF_STRINGS];
extern const PrefValueInfo s_valueInfo[PREF_VALUES];
extern const PrefWindowInfo s_windowInfo[PREF_WINDOWS];

// Clamp procedures.  The range rule: a value outside the id's bounds becomes
// the lower bound.
unsigned PrefClampRange(unsigned pref, unsigned value);
unsigned PrefClampLanguage(unsigned pref, unsigned value);
unsigned PrefClampLanguageAudio(unsigned pref, unsigned value);
