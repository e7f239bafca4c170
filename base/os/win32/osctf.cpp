// Text Services Framework binding.
//
// The text store, its sinks and the UI-element handling are not built yet:
// CtfInitialize reports the text services unavailable, which leaves imm32
// in charge of every keyboard layout (osime.cpp), and the remaining calls
// do nothing (they are only reached while the text services are active).
// The candidate re-paging rule is here already.
#include "base/os/win32/osctf.h"

#include "base/rtl/log.h"

bool CtfInitialize() {
    LogMsg(LOG_SEVERITY_NOTE, "Text services binding not built; imm32 handles input methods");
    return false;
}

void CtfAttach(HWND) {}
void CtfShutdown() {}
void CtfEnable() {}
void CtfDisable() {}
void CtfSetFocus(bool) {}
void CtfSetText(const wchar_t*, unsigned) {}
void CtfSetCaret(unsigned, unsigned, unsigned) {}
void CtfSetRect(int, int, int, int) {}
void CtfSelectCandidate(unsigned) {}
void CtfCloseCandidates() {}
void CtfEndComposition() {}
void ImeSetTsfUiVisible(bool) {}

unsigned CtfRepage(const unsigned* pageStarts, unsigned pageCount, unsigned count, unsigned* starts,
                   unsigned maxPages, unsigned* pageSize) {
    unsigned size = 9;
    for (unsigned p = 0; p < pageCount; ++p) {
        unsigned start = pageStarts[p];
        unsigned end = p + 1 < pageCount ? pageStarts[p + 1] : count;
        if (end > start && end - start >= 10)
            size = 10;
    }
    unsigned pages = 0;
    for (unsigned start = 0; start < count && pages < maxPages; start += size)
        starts[pages++] = start;
    if (pageSize)
        *pageSize = size;
    return pages;
}
