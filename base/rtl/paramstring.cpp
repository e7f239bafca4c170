// Command-line parameter store: texts.
#include "base/rtl/param.h"

#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

// Holds one fixed buffer per text id, empty at start; the getter hands out the buffer itself, so a
// later set changes the text behind a pointer already returned.
wchar_t s_strings[PARAM_STRINGS][PARAM_STRING_CHARS];

}  // namespace

const wchar_t* ParamGetString(unsigned string) {
    // One unsigned comparison covers both ends: id 50 gives index 11, while 38 wraps to 0xFFFFFFFF
    // and fails.
    if (!(string - PARAM_STRING_FIRST < (sizeof(s_strings) / sizeof((s_strings)[0])))) {
        AssertFail("string - PARAM_STRING_FIRST < (sizeof(s_strings) / sizeof((s_strings)[0]))",
                   __FILE__, __LINE__);
        return nullptr;
    }
    return s_strings[string - PARAM_STRING_FIRST];
}

bool ParamSetString(unsigned string, const wchar_t* text) {
    if (!(string - PARAM_STRING_FIRST < (sizeof(s_strings) / sizeof((s_strings)[0])))) {
        AssertFail("string - PARAM_STRING_FIRST < (sizeof(s_strings) / sizeof((s_strings)[0]))",
                   __FILE__, __LINE__);
        return false;
    }
    wchar_t* buffer = s_strings[string - PARAM_STRING_FIRST];
    size_t length = text ? wcslen(text) : 0;
    // Leaves room for the terminator: 260 characters are cut to 259.
    if (length >= PARAM_STRING_CHARS)
        length = PARAM_STRING_CHARS - 1;
    wmemcpy(buffer, text ? text : L"", length);
    buffer[length] = 0;
    return true;
}
