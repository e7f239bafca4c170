// Conversions between UTF-16 and the system's narrow (ANSI) code page.
#include "base/os/win32/osstr.h"

#include <windows.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"

// Converts text in two stages. Each function first converts straight into the caller's buffer,
// which succeeds when the text and its terminator fit. Otherwise it converts the whole text into a
// heap block, copies the longest prefix that does not split a character, terminates it and frees
// the block. Null or empty sources give an empty string and 0.
unsigned StrWideToAnsi(char* dest, const wchar_t* source, unsigned destBytes) {
    ASSERT_MSG(destBytes != (unsigned)-1, "destChars != (unsigned)-1");
    ASSERT_MSG(dest != NULL, "dest != NULL");
    if (!dest || !destBytes || destBytes == (unsigned)-1)
        return 0;
    if (!source || !*source) {
        *dest = 0;
        return 0;
    }
    int written = WideCharToMultiByte(CP_ACP, 0, source, -1, dest, (int)destBytes, nullptr, nullptr);
    if (written > 0)
        return (unsigned)written - 1;

    // Does not fit: convert the whole text aside and keep what fits, never
    // half of a double-byte character.
    dest[0] = 0;
    int needed = WideCharToMultiByte(CP_ACP, 0, source, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return 0;
    char* whole = (char*)ALLOC((size_t)needed, 0);
    if (!WideCharToMultiByte(CP_ACP, 0, source, -1, whole, needed, nullptr, nullptr)) {
        FREE(whole);
        return 0;
    }
    unsigned keep = 0;
    while (keep < destBytes - 1) {
        // With destBytes 4, one single-byte and one double-byte character fill the 3 usable bytes.
        // Two single-byte characters before a double-byte one stop at 2, since 2 + 2 exceeds 3.
        unsigned step = IsDBCSLeadByte((BYTE)whole[keep]) ? 2 : 1;
        if (keep + step > destBytes - 1)
            break;
        keep += step;
    }
    memcpy(dest, whole, keep);
    dest[keep] = 0;
    FREE(whole);
    return keep;
}

unsigned StrAnsiToWide(wchar_t* dest, const char* source, unsigned destChars) {
    ASSERT_MSG(destChars != (unsigned)-1, "destChars != (unsigned)-1");
    ASSERT_MSG(dest != NULL, "dest != NULL");
    if (!dest || !destChars || destChars == (unsigned)-1)
        return 0;
    if (!source || !*source) {
        *dest = 0;
        return 0;
    }
    int written = MultiByteToWideChar(CP_ACP, 0, source, -1, dest, (int)destChars);
    if (written > 0)
        return (unsigned)written - 1;

    // Does not fit: keep the first destChars - 1 characters.
    dest[0] = 0;
    int needed = MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0);
    if (needed <= 0)
        return 0;
    wchar_t* whole = (wchar_t*)ALLOC((size_t)needed * sizeof(wchar_t), 0);
    if (!MultiByteToWideChar(CP_ACP, 0, source, -1, whole, needed)) {
        FREE(whole);
        return 0;
    }
    unsigned keep = destChars - 1;
    // With destChars 3 and a text of "a" plus a surrogate pair, keep starts at 2, whole[1] is a
    // high surrogate, and only "a" is kept.
    if (keep && whole[keep - 1] >= 0xD800 && whole[keep - 1] <= 0xDBFF)
        --keep;     // no lone half of a surrogate pair
    memcpy(dest, whole, keep * sizeof(wchar_t));
    dest[keep] = 0;
    FREE(whole);
    return keep;
}
