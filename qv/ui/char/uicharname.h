// Character names as the login server's records carry them: fields of 20
// UTF-16 characters, zero-padded.  A field that holds 20 characters and no
// terminator is read as its first 19, never running into the next field.
#pragma once
#include <string.h>
#include <wchar.h>

enum : unsigned { UI_CHAR_NAME_CHARS = 20 };

// Copies a name of at most chars characters (a field or a caller's buffer)
// into dst (dstChars characters), zero-filling the rest; at most
// min(chars, dstChars) - 1 characters are taken.
inline void UiCharNameCopy(wchar_t* dst, unsigned dstChars, const wchar_t* src, unsigned chars) {
    if (!dst || !dstChars)
        return;
    memset(dst, 0, dstChars * sizeof(wchar_t));
    if (!src)
        return;
    const unsigned limit = (chars < dstChars ? chars : dstChars) - 1;
    for (unsigned i = 0; i < limit && src[i]; ++i)
        dst[i] = src[i];
}

// Compares two name fields of 20 characters as they would be read.
inline int UiCharNameCompare(const wchar_t* a, const wchar_t* b) {
    wchar_t x[UI_CHAR_NAME_CHARS], y[UI_CHAR_NAME_CHARS];
    UiCharNameCopy(x, UI_CHAR_NAME_CHARS, a, UI_CHAR_NAME_CHARS);
    UiCharNameCopy(y, UI_CHAR_NAME_CHARS, b, UI_CHAR_NAME_CHARS);
    return wcscmp(x, y);
}
