// Text functions on growable buffers: a TArray of characters whose count
// includes the terminator.
#pragma once
#include <stdarg.h>
#include <wchar.h>
#include "base/rtl/array.h"
#include "base/rtl/str.h"

// Append formatted text to the buffer's text (the format syntax of StrPrintf).
void StrBufPrintfW(TArray<wchar_t>* dest, const wchar_t* format, ...);
void StrBufPrintfA(TArray<char>* dest, const char* format, ...) STR_PRINTF_FORMAT(2, 3);
void StrBufVPrintfA(TArray<char>* dest, const char* format, va_list args);

// As StrGetToken, appending the whole token and a terminator to dest, which
// must be empty on entry.
bool StrTokenize(const wchar_t** cursor, TArray<wchar_t>* dest, const wchar_t* separators);
