// File slots of the worker back end.
#include "base/os/win32/exe/w9x/w9xint.h"

#include "base/os/win32/exe/errdump/ederror.h"

// The disk-file operations are not built yet: each slot fails the assertion
// "Not implemented" and returns its failure value.
W9xFile* W9xFileOpen(const wchar_t*, ExeFileNotifyProc, unsigned* error, unsigned, uintptr_t,
                     uint64_t*, uint64_t*) {
    ASSERT_MSG(false, "Not implemented");
    if (error)
        *error = 3;
    return nullptr;
}

W9xFile* W9xFileOpenEx(const wchar_t*, ExeFileNotifyProc, unsigned* error, unsigned, unsigned,
                       unsigned, unsigned, uintptr_t, uint64_t*, uint64_t*) {
    ASSERT_MSG(false, "Not implemented");
    if (error)
        *error = 3;
    return nullptr;
}

void W9xFileClose(W9xFile*, uint64_t) { ASSERT_MSG(false, "Not implemented"); }

unsigned W9xFileRead(W9xFile*, uint64_t, void*, unsigned, unsigned, unsigned) {
    ASSERT_MSG(false, "Not implemented");
    return 0;
}

unsigned W9xFileWrite(W9xFile*, uint64_t, const void*, unsigned, unsigned, unsigned) {
    ASSERT_MSG(false, "Not implemented");
    return 0;
}

unsigned W9xFileFlush(W9xFile*, unsigned, uint64_t, unsigned) {
    ASSERT_MSG(false, "Not implemented");
    return 0;
}

unsigned W9xFileMarker(W9xFile*, unsigned, unsigned) {
    ASSERT_MSG(false, "Not implemented");
    return 0;
}

bool W9xFileSetTime(W9xFile*, uint64_t) {
    ASSERT_MSG(false, "Not implemented");
    return false;
}
