// Text functions on growable buffers.
#include "base/rtl/strbuf.h"

#include <stdio.h>

#include "base/os/win32/exe/errdump/ederror.h"

// str.cpp: the token scan shared with StrGetToken.
bool StrTokenFind(const wchar_t** cursor, const wchar_t* separators, const wchar_t** start,
                  unsigned* length);

namespace {

// Largest work size tried: a formatter that keeps failing (a conversion it
// cannot do, not a lack of room) ends the doubling here.
const unsigned BUF_PRINT_MAX_WORK = 0x1000000;

inline int Format(wchar_t* dest, unsigned chars, const wchar_t* format, va_list args) {
    return _vsnwprintf(dest, chars, format, args);
}

inline int Format(char* dest, unsigned chars, const char* format, va_list args) {
    return _vsnprintf(dest, chars, format, args);
}

template <class C>
void BufPrint(TArray<C>* dest, const C* format, va_list args) {
    unsigned old = dest->Count();
    if (old && !dest->Ptr()[old - 1])
        old--;   // continue the old text
    int result = -1;
    for (unsigned work = 128;; work *= 2) {
        if (!dest->SetCount(old + work)) {
            result = -1;
            break;
        }
        va_list copy;
        va_copy(copy, args);
        result = Format(dest->Ptr() + old, work, format, copy);
        va_end(copy);
        if (result >= 0 && (unsigned)result < work)
            break;
        if (work >= BUF_PRINT_MAX_WORK) {
            // Keep what was formatted, cut and terminated.
            dest->Ptr()[old + work - 1] = 0;
            result = (int)work - 1;
            break;
        }
    }
    if (result < 0) {
        // No storage: the old text stays, terminated.
        if (dest->SetCount(old + 1))
            dest->Ptr()[old] = 0;
        return;
    }
    dest->SetCount(old + (unsigned)result + 1);
    ASSERT_MSG(!dest->Top(), "!*dest->Top()");
}

}  // namespace

void StrBufPrintfW(TArray<wchar_t>* dest, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    BufPrint(dest, format, args);
    va_end(args);
}

void StrBufPrintfA(TArray<char>* dest, const char* format, ...) {
    va_list args;
    va_start(args, format);
    BufPrint(dest, format, args);
    va_end(args);
}

void StrBufVPrintfA(TArray<char>* dest, const char* format, va_list args) {
    BufPrint(dest, format, args);
}

bool StrTokenize(const wchar_t** cursor, TArray<wchar_t>* destArray, const wchar_t* separators) {
    ASSERT(!destArray->Count());
    destArray->SetCount(0);
    const wchar_t* start;
    unsigned length;
    bool found = StrTokenFind(cursor, separators, &start, &length);
    destArray->Append(start, length);
    destArray->Add(0);
    return found;
}
