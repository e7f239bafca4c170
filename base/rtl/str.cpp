// Text functions on fixed buffers.
#include "base/rtl/str.h"

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"

namespace {

// Mixing table of the string hashes.
const unsigned s_hashTable[16] = {
    0x92B9A528, 0x25D4FC88, 0xEDCBEFB8, 0x51063A80, 0x91341C61, 0x0261229D, 0x726F48ED, 0xCE1C088C,
    0x76253EB5, 0x31E3A0DE, 0xA2AAD215, 0xCA7D6D27, 0xA5F98970, 0x0541C365, 0x3C14FF04, 0x5056AF4F,
};
// The three hash functions share these starting values and HashStep, so StrHash and StrHashA agree
// on ASCII text.
const unsigned HASH_H0 = 0xE2C15C9D;
const unsigned HASH_A0 = 0x2170A28A;
const unsigned HASH_R0 = 0x325D1EAE;

// Updates h and a in place, but the new r is only returned, so the caller must store it for the
// next step. The low four bits of h pick the table entry: with the starting h, 'A' (0x41) gives h
// = 0x160AE4A9 and entry 9. Because h shifts by 3 each step and a keeps a running sum, the order
// of characters affects the result.
inline unsigned HashStep(unsigned& h, unsigned& a, unsigned r, unsigned c) {
    h = (h << 3) ^ c;
    a = a + s_hashTable[h & 15];
    return r ^ (a + h);
}

template <class C>
inline C LowerAscii(C c) {
    return (c >= 'A' && c <= 'Z') ? (C)(c + ('a' - 'A')) : c;
}

template <class C>
unsigned Len(const C* text) {
    const C* p = text;
    while (*p)
        ++p;
    return (unsigned)(p - text);
}

// Copy rule shared by the copy and append functions: returns the characters
// copied before the terminator.
template <class C, bool LOWER>
unsigned Copy(C* dest, const C* source, unsigned chars) {
    C* d = dest;
    // Stops with one place left for the terminator: with chars 4, "hello" becomes "hel" and 3 is
    // returned. With chars 0 neither this loop nor the final write touches dest.
    while (chars > 1) {
        C c = *source++;
        *d = LOWER ? LowerAscii(c) : c;
        if (!c)
            break;
        ++d;
        --chars;
    }
    if (chars > 0)
        *d = 0;
    return (unsigned)(d - dest);
}

template <class C>
void Append(C* dest, const C* source, unsigned chars) {
    // Spends capacity on the text already there, so chars becomes the room left from its end. With
    // "ab" in a buffer of 4, chars drops to 2 and one more character fits.
    while (chars > 1 && *dest) {
        ++dest;
        --chars;
    }
    // A full destination leaves chars == 1: the copy only terminates it.
    Copy<C, false>(dest, source, chars);
}

// U compares the characters: unsigned for wide text, signed for narrow.
template <class U, bool FOLD, class C>
int Cmp(const C* a, const C* b, unsigned maxChars) {
    // A maxChars of 0 examines nothing and counts as equal.
    for (unsigned i = 0; i < maxChars; ++i) {
        U ca = (U)a[i];
        U cb = (U)b[i];
        if (FOLD) {
            ca = LowerAscii(ca);
            cb = LowerAscii(cb);
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Both characters are equal here, so testing one finds the end of both texts. A shorter
        // text has already differed at its terminator.
        if (!ca)
            break;
    }
    return 0;
}

template <class C>
const C* Chr(const C* text, C ch, unsigned maxChars) {
    for (unsigned i = 0; i < maxChars; ++i) {
        // The match is tested before the terminator, which is what lets a search for 0 succeed.
        if (text[i] == ch)
            return text + i;
        if (!text[i])
            break;
    }
    return nullptr;
}

template <class C>
const C* RChr(const C* text, C ch) {
    const C* found = nullptr;
    // Goes through the whole text to keep the last match. The terminator is never compared, so a
    // search for 0 gives null.
    for (; *text; ++text) {
        if (*text == ch)
            found = text;
    }
    return found;
}

template <bool FOLD, class C>
const C* Str(const C* text, const C* pattern) {
    if (!*pattern)
        return text;
    for (; *text; ++text) {
        const C* t = text;
        const C* p = pattern;
        // Each start position is compared afresh: for "ab" in "aab", position 0 fails on its
        // second character and position 1 matches.
        while (*t && *p && (FOLD ? LowerAscii(*t) == LowerAscii(*p) : *t == *p)) {
            ++t;
            ++p;
        }
        // Tested before the end of the text, because a match at the very end exhausts both at
        // once.
        if (!*p)
            return text;
        if (!*t)
            break;   // the rest of the text is shorter than the pattern
    }
    return nullptr;
}

// Bounded print on top of the run time's truncating formatter, which writes
// at most `chars` characters and returns the length of the whole text, or -1
// when it does not fit (a text of exactly `chars` characters is written
// without a terminator).
template <class C>
int Finish(C* dest, unsigned chars, int result) {
    // With chars 8, a result of -1 or 8 means no terminator was written, so dest[7] is cleared and
    // 7 returned. A result of 7 or less passes through unchanged. chars must be above 0, or the
    // index would wrap.
    if (result < 0 || result == (int)chars) {
        dest[chars - 1] = 0;
        return (int)chars - 1;
    }
    if (result > (int)chars) {
        // Only a formatter that reports the needed length gets here.
        AssertFail("result <= (int)count", __FILE__, __LINE__);
        dest[chars - 1] = 0;
        return (int)chars - 1;
    }
    return result;
}

}  // namespace

// Lengths, copies and duplicates -------------------------------------------

unsigned StrLen(const wchar_t* text) { return Len(text); }
unsigned StrLenA(const char* text) { return Len(text); }
unsigned StrBytes(const wchar_t* text) { return (Len(text) + 1) * (unsigned)sizeof(wchar_t); }
unsigned StrBytesA(const char* text) { return Len(text) + 1; }

void StrCopy(wchar_t* dest, const wchar_t* source, unsigned chars) {
    Copy<wchar_t, false>(dest, source, chars);
}

void StrCopyA(char* dest, const char* source, unsigned chars) {
    Copy<char, false>(dest, source, chars);
}

unsigned StrCopyCount(wchar_t* dest, const wchar_t* source, unsigned chars) {
    return Copy<wchar_t, false>(dest, source, chars);
}

void StrCopyLower(wchar_t* dest, const wchar_t* source, unsigned chars) {
    Copy<wchar_t, true>(dest, source, chars);
}

void StrLowerInPlace(wchar_t* text, unsigned chars) {
    for (; chars > 1; --chars, ++text) {
        if (!*text)
            break;
        *text = LowerAscii(*text);
    }
}

void StrAppend(wchar_t* dest, const wchar_t* source, unsigned chars) {
    Append(dest, source, chars);
}

void StrAppendA(char* dest, const char* source, unsigned chars) {
    Append(dest, source, chars);
}

wchar_t* StrDup(const wchar_t* text) {
    // The size includes the terminator, so the copied block needs no separate one.
    unsigned bytes = StrBytes(text);
    return (wchar_t*)ALLOCCOPY(text, bytes, 0);
}

char* StrDupA(const char* text) {
    unsigned bytes = StrBytesA(text);
    return (char*)ALLOCCOPY(text, bytes, 0);
}

// Comparisons and searches ---------------------------------------------------

int StrCmp(const wchar_t* a, const wchar_t* b, unsigned maxChars) {
    return Cmp<unsigned short, false>(a, b, maxChars);
}

int StrCmpA(const char* a, const char* b, unsigned maxChars) {
    // signed char is named explicitly because the signedness of plain char depends on the compiler
    // and its options, and the sort order would follow it.
    return Cmp<signed char, false>(a, b, maxChars);
}

int StrCmpI(const wchar_t* a, const wchar_t* b, unsigned maxChars) {
    return Cmp<unsigned short, true>(a, b, maxChars);
}

int StrCmpIA(const char* a, const char* b, unsigned maxChars) {
    return Cmp<signed char, true>(a, b, maxChars);
}

const wchar_t* StrChr(const wchar_t* text, wchar_t ch, unsigned maxChars) {
    return Chr(text, ch, maxChars);
}

const char* StrChrA(const char* text, char ch, unsigned maxChars) {
    return Chr(text, ch, maxChars);
}

const wchar_t* StrRChr(const wchar_t* text, wchar_t ch) { return RChr(text, ch); }
const char* StrRChrA(const char* text, char ch) { return RChr(text, ch); }
const wchar_t* StrStr(const wchar_t* text, const wchar_t* pattern) { return Str<false>(text, pattern); }
const char* StrStrA(const char* text, const char* pattern) { return Str<false>(text, pattern); }
const wchar_t* StrStrI(const wchar_t* text, const wchar_t* pattern) { return Str<true>(text, pattern); }
const char* StrStrIA(const char* text, const char* pattern) { return Str<true>(text, pattern); }

// Formatted printing ---------------------------------------------------------

int StrPrintf(wchar_t* dest, unsigned chars, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int result = StrVPrintf(dest, chars, format, args);
    va_end(args);
    return result;
}

int StrPrintfA(char* dest, unsigned chars, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = StrVPrintfA(dest, chars, format, args);
    va_end(args);
    return result;
}

// Counts above the formatter's int result are taken as that largest count.
const unsigned PRINT_MAX_CHARS = 0x7FFFFFFF;

int StrVPrintf(wchar_t* dest, unsigned chars, const wchar_t* format, va_list args) {
    // Finish writes dest[chars - 1], so a capacity of 0 has to leave before it.
    if (!chars)
        return 0;
    // Keeps (int)chars positive in Finish, whose comparisons and return value rely on it.
    if (chars > PRINT_MAX_CHARS)
        chars = PRINT_MAX_CHARS;
    return Finish(dest, chars, _vsnwprintf(dest, chars, format, args));
}

int StrVPrintfA(char* dest, unsigned chars, const char* format, va_list args) {
    if (!chars)
        return 0;
    // The same limit as in StrVPrintf, for the same conversion in Finish.
    if (chars > PRINT_MAX_CHARS)
        chars = PRINT_MAX_CHARS;
    return Finish(dest, chars, _vsnprintf(dest, chars, format, args));
}

// Hashes ---------------------------------------------------------------------

unsigned StrHash(const wchar_t* text, unsigned maxChars) {
    unsigned h = HASH_H0, a = HASH_A0, r = HASH_R0;
    // Stops before the terminator, so empty text, like a maxChars of 0, hashes to HASH_R0.
    for (unsigned i = 0; i < maxChars && text[i]; ++i)
        r = HashStep(h, a, r, (unsigned short)text[i]);
    return r;
}

unsigned StrHashA(const char* text, unsigned maxChars) {
    unsigned h = HASH_H0, a = HASH_A0, r = HASH_R0;
    // Byte 0xE9 enters as 0xFFFFFFE9, while StrHash takes the wide character 0x00E9 as it is;
    // beyond ASCII the two hashes are not interchangeable.
    for (unsigned i = 0; i < maxChars && text[i]; ++i)
        r = HashStep(h, a, r, (unsigned)(int)(signed char)text[i]);
    return r;
}

unsigned StrHashI(const wchar_t* text, unsigned maxChars) {
    unsigned h = HASH_H0, a = HASH_A0, r = HASH_R0;
    for (unsigned i = 0; i < maxChars && text[i]; ++i) {
        unsigned c = (unsigned short)text[i];
        // Folds up where StrCmpI folds down, but over the same 26 letters, so texts that StrCmpI
        // finds equal over their whole length also hash equal.
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        r = HashStep(h, a, r, c);
    }
    return r;
}

// UTF-8 ----------------------------------------------------------------------

unsigned StrWideToUtf8(char* dest, const wchar_t* source, unsigned destBytes) {
    unsigned written = 0;
    for (; *source; ++source) {
        unsigned v = (unsigned short)*source;
        // Each 16-bit unit is sized by itself, so either half of a surrogate pair takes three
        // bytes.
        unsigned need = v < 0x80 ? 1 : v < 0x800 ? 2 : 3;
        // Room is checked for the whole sequence plus the terminator, so no character is split: a
        // three-byte one needs destBytes of at least 4. The 64-bit sum cannot wrap for a destBytes
        // near the 32-bit limit.
        if ((unsigned long long)written + need + 1 > destBytes)
            break;
        if (need == 1) {
            dest[written++] = (char)v;
        } else if (need == 2) {
            dest[written++] = (char)(0xC0 | (v >> 6));
            dest[written++] = (char)(0x80 | (v & 0x3F));
        } else {
            // The bits are split 4, 6 and 6: 0x20AC becomes E2 82 AC.
            dest[written++] = (char)(0xE0 | (v >> 12));
            dest[written++] = (char)(0x80 | ((v >> 6) & 0x3F));
            dest[written++] = (char)(0x80 | (v & 0x3F));
        }
    }
    // The check in the loop always leaves a byte free, so this is false only when destBytes is 0.
    if (written < destBytes)
        dest[written] = 0;
    return written;
}

unsigned StrUtf8Bytes(const wchar_t* source, unsigned maxChars) {
    // Starts at 1 for the terminator. The size classes match those of StrWideToUtf8, so a buffer
    // of this many bytes takes the whole converted text.
    unsigned bytes = 1;
    for (unsigned i = 0; i < maxChars && source[i]; ++i) {
        unsigned v = (unsigned short)source[i];
        bytes += v <= 0x7F ? 1 : v <= 0x7FF ? 2 : 3;
    }
    return bytes;
}

unsigned StrUtf8ToWide(wchar_t* dest, const char* source, unsigned destChars) {
    const unsigned char* s = (const unsigned char*)source;
    unsigned written = 0;
    // The 2 covers the next character and the terminator, again summed in 64 bits against
    // wrapping.
    while (*s && (unsigned long long)written + 2 <= destChars) {
        unsigned lead = *s++;
        unsigned value;
        unsigned more;
        if ((lead & 0xF0) == 0xE0) {
            value = lead & 0x0F;
            more = 2;
        } else if ((lead & 0xE0) == 0xC0) {
            value = lead & 0x1F;
            more = 1;
        } else if (lead < 0x80) {
            value = lead;
            more = 0;
        } else {
            continue;   // stray continuation byte or a lead byte of 4+ bytes
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC. Testing *s
        // keeps a sequence cut short by the terminator from reading beyond it.
        for (; more && *s; --more) {
            unsigned c = *s++;
            if ((c & 0xC0) == 0x80)
                value = (value << 6) | (c & 0x3F);
        }
        dest[written++] = (wchar_t)value;
    }
    if (written < destChars)
        dest[written] = 0;
    return written;
}

// Numbers --------------------------------------------------------------------

float StrToFloatW(const wchar_t* text, wchar_t** end) { return (float)wcstod(text, end); }
// Input out of range comes back from strtol as the nearest limit of long, which on Windows has the
// same 32 bits as int.
int StrToIntA(const char* text, char** end, int base) { return (int)strtol(text, end, base); }
int StrToIntW(const wchar_t* text, wchar_t** end, int base) { return (int)wcstol(text, end, base); }

unsigned StrToUnsignedA(const char* text, char** end, int base) {
    // strtoul accepts a minus sign and negates the value, so "-1" gives 0xFFFFFFFF.
    return (unsigned)strtoul(text, end, base);
}

unsigned StrToUnsignedW(const wchar_t* text, wchar_t** end, int base) {
    return (unsigned)wcstoul(text, end, base);
}

// Tokens and string blocks ---------------------------------------------------

namespace {

inline bool IsSeparator(wchar_t c, const wchar_t* separators) {
    // StrChr can find a terminator, so without the test of c the end of the text would count as a
    // separator and the scan would run past it.
    return c && StrChr(separators, c);
}

}  // namespace

// Shared by StrGetToken and StrTokenize: finds the next token, returns its
// first character and length, whether quoting was on, and moves the cursor.
bool StrTokenFind(const wchar_t** cursor, const wchar_t* separators, const wchar_t** start,
                  unsigned* length) {
    const wchar_t* p = *cursor;
    bool quoting = false;
    // A quote opens quoting only if the separators contain it. With separators of comma, space and
    // quote, the text , "a b" c gives the token a b and leaves the cursor at the space before c.
    while (IsSeparator(*p, separators)) {
        if (*p++ == L'"') {
            quoting = true;
            break;
        }
    }
    *start = p;
    // Inside quotes the other separators are ordinary characters; an unclosed quote runs to the
    // end of the text.
    while (*p && (quoting ? *p != L'"' : !IsSeparator(*p, separators)))
        ++p;
    *length = (unsigned)(p - *start);
    // Steps over the closing quote, which the next call would otherwise take as an opening one.
    if (quoting && *p == L'"')
        ++p;
    *cursor = p;
    // An empty pair of quotes counts as a token of length 0. Without quoting, length 0 means the
    // end of the text was reached.
    return *length > 0 || quoting;
}

bool StrGetToken(const wchar_t** cursor, wchar_t* dest, unsigned chars, const wchar_t* separators) {
    const wchar_t* start;
    unsigned length;
    bool found = StrTokenFind(cursor, separators, &start, &length);
    // The cursor has already moved past the token here, though nothing is written to dest.
    if (!chars) {
        AssertFail("offset < chars", __FILE__, __LINE__);
        return found;
    }
    // Only the copy is cut: the cursor is past the whole token, so the part that did not fit is
    // not returned by the next call.
    unsigned offset = length < chars - 1 ? length : chars - 1;
    for (unsigned i = 0; i < offset; ++i)
        dest[i] = start[i];
    dest[offset] = 0;
    return found;
}

const wchar_t* StrBlockNext(const wchar_t** cursor, const wchar_t* end) {
    const wchar_t* text = *cursor;
    // Empty strings are returned like others: a block holding "a", "" and "b" yields all three,
    // then null. The scan is bounded by end, so an unterminated tail is neither returned nor read
    // beyond.
    for (const wchar_t* p = text; p < end; ++p) {
        if (!*p) {
            *cursor = p + 1;
            return text;
        }
    }
    return nullptr;
}

const char* StrBlockNextA(const char** cursor, const char* end) {
    const char* text = *cursor;
    // Same scan as StrBlockNext, over bytes; a cursor already at end gives null at once.
    for (const char* p = text; p < end; ++p) {
        if (!*p) {
            *cursor = p + 1;
            return text;
        }
    }
    return nullptr;
}
