// The game's languages by index: which of them the client accepts, the
// text ids of their names, and an enumeration for pick lists that puts the
// user's own language first.
//
// Indices: 0 English, 1 Korean, 2 French, 3 German, 4 Italian, 5 Spanish,
// 6 traditional Chinese, 7 simplified Chinese, 8 Japanese, 9 Polish,
// 10 Russian, and 17, a language no Windows locale maps to.
#pragma once

enum : unsigned {
    LANG_ENUM_COUNT = 12,    // positions of the enumeration
    LANG_TEXT_NONE = 100298, // the text id of "no text"
};

// 1 for the accepted languages 0-5 and 7, else 0.
unsigned LangIsValid(unsigned index);
// The index when it is accepted; else the user's language when that is
// accepted; else 0.
unsigned LangResolveIndex(unsigned index);
unsigned LangGetEnumCount();
// The language at an enumeration position (asserts the position; 0 for
// one out of range).
unsigned LangGetEnum(unsigned position);
unsigned LangGetTextId(unsigned index);
unsigned LangGetSecondTextId(unsigned index);

// The user's language (OsGetUserLanguage at start-up) and the enumeration
// built from it; called once at static initialization, and again whenever
// the language the enumeration is built for changes.
void LangInitialize(unsigned userLanguage);
