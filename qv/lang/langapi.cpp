// Languages by index.
//
// One table row per language the client knows (0-10 and 17) carries its
// two name text ids and whether the client accepts it as its language.
// The user's language comes from the Windows locale (OsGetUserLanguage,
// which already folds Catalan, Basque and Galician into Spanish and splits
// Chinese by its sublanguage); it is read once at static initialization,
// where the enumeration for pick lists is built: the user's language first
// (English when it has no row), then the other eleven in table order.
#include "qv/lang/langapi.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ossysteminfo.h"

namespace {

struct LangRow {
    unsigned index;
    bool accepted;
    unsigned textId;
    unsigned secondTextId;
};

const LangRow s_langs[LANG_ENUM_COUNT] = {
    {0, true, 2563, 57796},    {1, true, 2564, 57797},    {2, true, 2565, 57798},
    {3, true, 2566, 57799},    {4, true, 2567, 57800},    {5, true, 2568, 57801},
    {6, false, 2569, 57802},   {7, true, 2570, 57803},    {8, false, 57795, 57804},
    {9, false, 44179, 57805},  {10, false, 58781, 58782}, {17, false, 2572, 57806},
};

unsigned s_userLanguage;
unsigned s_langEnumLUT[LANG_ENUM_COUNT];

const LangRow* FindRow(unsigned index) {
    for (const LangRow& row : s_langs) {
        if (row.index == index)
            return &row;
    }
    return nullptr;
}

struct LangStartup {
    LangStartup() { LangInitialize(OsGetUserLanguage()); }
};
const LangStartup s_langStartup;

}  // namespace

void LangInitialize(unsigned userLanguage) {
    s_userLanguage = userLanguage;
    unsigned first = 0;
    for (unsigned i = 0; i < LANG_ENUM_COUNT; ++i) {
        if (s_langs[i].index == userLanguage) {
            first = i;
            break;
        }
    }
    unsigned position = 0;
    s_langEnumLUT[position++] = s_langs[first].index;
    for (unsigned i = 0; i < LANG_ENUM_COUNT; ++i) {
        if (i != first)
            s_langEnumLUT[position++] = s_langs[i].index;
    }
}

unsigned LangIsValid(unsigned index) {
    const LangRow* row = FindRow(index);
    return row && row->accepted ? 1 : 0;
}

unsigned LangResolveIndex(unsigned index) {
    if (LangIsValid(index))
        return index;
    if (LangIsValid(s_userLanguage))
        return s_userLanguage;
    return 0;
}

unsigned LangGetEnumCount() { return LANG_ENUM_COUNT; }

unsigned LangGetEnum(unsigned position) {
    if (!(position < LANG_ENUM_COUNT)) {
        AssertFail("index < arrsize(s_langEnumLUT)", __FILE__, __LINE__);
        return 0;
    }
    return s_langEnumLUT[position];
}

unsigned LangGetTextId(unsigned index) {
    const LangRow* row = FindRow(index);
    return row ? row->textId : LANG_TEXT_NONE;
}

unsigned LangGetSecondTextId(unsigned index) {
    const LangRow* row = FindRow(index);
    return row ? row->secondTextId : LANG_TEXT_NONE;
}
