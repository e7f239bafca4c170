// Text functions: lengths, bounded copies and appends, comparisons, searches,
// formatted printing into fixed buffers, hashes, UTF-8, numbers and tokens.
//
// Text is UTF-16 ("wide", wchar_t) by default; a function that also exists for
// 8-bit text has a narrow twin whose name ends in A.  A code unit is one
// character everywhere (surrogate pairs get no special handling).
//
// Every function that writes into a caller buffer takes its capacity in
// characters (16-bit units for wide text, bytes for narrow and UTF-8 text),
// terminator included.  With a capacity above 0 the result is always
// terminated (cut when it does not fit); with a capacity of 0 nothing is
// written.
//
// Comparisons, hashes, StrChr and StrUtf8Bytes take a maximum number of
// characters to examine; STR_ALL examines everything up to the terminator.
//
// Growable-buffer functions (StrBufPrintfW, StrTokenize, ...) are declared in
// base/rtl/strbuf.h.
#pragma once
#include <stdarg.h>
#include <wchar.h>

enum : unsigned { STR_ALL = 0xFFFFFFFFu };

#if defined(__GNUC__) && defined(__MINGW_PRINTF_FORMAT)
#define STR_PRINTF_FORMAT(fmt, args) __attribute__((format(__MINGW_PRINTF_FORMAT, fmt, args)))
#else
#define STR_PRINTF_FORMAT(fmt, args)
#endif

// Lengths, copies and duplicates -------------------------------------------

unsigned StrLen(const wchar_t* text);                 // characters before the terminator
unsigned StrLenA(const char* text);
unsigned StrBytes(const wchar_t* text);               // (length + 1) * 2
unsigned StrBytesA(const char* text);                 // length + 1

// Copies at most chars - 1 characters and terminates.
void StrCopy(wchar_t* dest, const wchar_t* source, unsigned chars);
void StrCopyA(char* dest, const char* source, unsigned chars);
// As StrCopy; returns the characters copied (terminator not counted).
unsigned StrCopyCount(wchar_t* dest, const wchar_t* source, unsigned chars);
// As StrCopy, mapping A-Z to a-z on the way.
void StrCopyLower(wchar_t* dest, const wchar_t* source, unsigned chars);
// Maps A-Z to a-z in place over at most chars - 1 characters, stopping after
// the terminator; writes no terminator.
void StrLowerInPlace(wchar_t* text, unsigned chars);
// Appends so that the whole stays within chars - 1 characters, terminated.
void StrAppend(wchar_t* dest, const wchar_t* source, unsigned chars);
void StrAppendA(char* dest, const char* source, unsigned chars);
// A new heap copy (MemAlloc); the caller frees it with MemFree.
wchar_t* StrDup(const wchar_t* text);
char* StrDupA(const char* text);

// Comparisons and searches ---------------------------------------------------

// 1 when a sorts after b, -1 before, 0 equal (within maxChars characters).
// Wide characters compare as unsigned 16-bit values, narrow ones as signed
// bytes (bytes 0x80-0xFF sort before ASCII).
int StrCmp(const wchar_t* a, const wchar_t* b, unsigned maxChars = STR_ALL);
int StrCmpA(const char* a, const char* b, unsigned maxChars = STR_ALL);
// As above with A-Z mapped to a-z on both sides (ASCII only).
int StrCmpI(const wchar_t* a, const wchar_t* b, unsigned maxChars = STR_ALL);
int StrCmpIA(const char* a, const char* b, unsigned maxChars = STR_ALL);

// First position holding ch within the first maxChars characters (the
// terminator itself can be found), else null.
const wchar_t* StrChr(const wchar_t* text, wchar_t ch, unsigned maxChars = STR_ALL);
const char* StrChrA(const char* text, char ch, unsigned maxChars = STR_ALL);
// Last position holding ch before the terminator, else null.
const wchar_t* StrRChr(const wchar_t* text, wchar_t ch);
const char* StrRChrA(const char* text, char ch);
// First occurrence of pattern (an empty pattern gives text), else null.
const wchar_t* StrStr(const wchar_t* text, const wchar_t* pattern);
const char* StrStrA(const char* text, const char* pattern);
// As above with A-Z and a-z equal.
const wchar_t* StrStrI(const wchar_t* text, const wchar_t* pattern);
const char* StrStrIA(const char* text, const char* pattern);

// Forms for writable text.
inline wchar_t* StrChr(wchar_t* text, wchar_t ch, unsigned maxChars = STR_ALL) {
    return const_cast<wchar_t*>(StrChr(const_cast<const wchar_t*>(text), ch, maxChars));
}
inline char* StrChrA(char* text, char ch, unsigned maxChars = STR_ALL) {
    return const_cast<char*>(StrChrA(const_cast<const char*>(text), ch, maxChars));
}
inline wchar_t* StrRChr(wchar_t* text, wchar_t ch) {
    return const_cast<wchar_t*>(StrRChr(const_cast<const wchar_t*>(text), ch));
}
inline char* StrRChrA(char* text, char ch) {
    return const_cast<char*>(StrRChrA(const_cast<const char*>(text), ch));
}
inline wchar_t* StrStr(wchar_t* text, const wchar_t* pattern) {
    return const_cast<wchar_t*>(StrStr(const_cast<const wchar_t*>(text), pattern));
}
inline char* StrStrA(char* text, const char* pattern) {
    return const_cast<char*>(StrStrA(const_cast<const char*>(text), pattern));
}
inline wchar_t* StrStrI(wchar_t* text, const wchar_t* pattern) {
    return const_cast<wchar_t*>(StrStrI(const_cast<const wchar_t*>(text), pattern));
}
inline char* StrStrIA(char* text, const char* pattern) {
    return const_cast<char*>(StrStrIA(const_cast<const char*>(text), pattern));
}

// Formatted printing ---------------------------------------------------------
// The format syntax is the C run time's printf: in wide formats %s takes wide
// text and %S narrow text; in narrow formats %s takes narrow text and %S wide
// text.  The result is the number of characters written (terminator not
// counted); a text that does not fit is cut to chars - 1 characters,
// terminated, and chars - 1 is returned.  chars == 0 writes nothing, returns 0.

int StrPrintf(wchar_t* dest, unsigned chars, const wchar_t* format, ...);
int StrPrintfA(char* dest, unsigned chars, const char* format, ...) STR_PRINTF_FORMAT(3, 4);
int StrVPrintf(wchar_t* dest, unsigned chars, const wchar_t* format, va_list args);
int StrVPrintfA(char* dest, unsigned chars, const char* format, va_list args);

// Hashes (hash tables with string keys, token tables) -----------------------

unsigned StrHash(const wchar_t* text, unsigned maxChars = STR_ALL);
unsigned StrHashA(const char* text, unsigned maxChars = STR_ALL);   // bytes enter sign-extended
unsigned StrHashI(const wchar_t* text, unsigned maxChars = STR_ALL); // a-z taken as A-Z

// UTF-8 (sequences of one to three bytes) ------------------------------------

// Bytes written, terminator not counted; a character whose sequence does not
// fit (one byte kept for the terminator) ends the conversion.
unsigned StrWideToUtf8(char* dest, const wchar_t* source, unsigned destBytes);
// Bytes needed for the UTF-8 form of at most maxChars characters, terminator
// included.
unsigned StrUtf8Bytes(const wchar_t* source, unsigned maxChars = STR_ALL);
// Characters written, terminator not counted.
unsigned StrUtf8ToWide(wchar_t* dest, const char* source, unsigned destChars);

// Numbers (the C run time's wcstod, strtol, strtoul) ------------------------

float StrToFloatW(const wchar_t* text, wchar_t** end);
int StrToIntA(const char* text, char** end, int base);
int StrToIntW(const wchar_t* text, wchar_t** end, int base);
unsigned StrToUnsignedA(const char* text, char** end, int base);
unsigned StrToUnsignedW(const wchar_t* text, wchar_t** end, int base);

// Tokens and string blocks ---------------------------------------------------

// Skips separators at *cursor and copies the next token (cut to chars - 1
// characters) into dest, moving *cursor past it.  A double quote among the
// separators also opens quoting: a quoted token ends only at the next double
// quote.  False when nothing but separators was left.
bool StrGetToken(const wchar_t** cursor, wchar_t* dest, unsigned chars, const wchar_t* separators);

// In a block of back-to-back terminated strings ending at end: the string at
// *cursor, with *cursor moved past its terminator; null (cursor unchanged)
// when no terminator lies before end.
const wchar_t* StrBlockNext(const wchar_t** cursor, const wchar_t* end);
const char* StrBlockNextA(const char** cursor, const char* end);
