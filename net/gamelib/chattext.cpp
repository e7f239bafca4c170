// Chat text limits (see chattext.h).
#include "net/gamelib/chattext.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/charclass.h"

namespace {

// Character ranges (bit = range number of CharGetRange) and ideograph
// classes (CharCjkClass bits) each territory allows.
const unsigned s_rangeMask[CHAT_TEXT_TERRITORIES] = {
    0x1E, 0x17C76, 0x1E, 0x16A76, 0x1E9FE, 0x16856, 0x16856, 0xFFFFFFFF,
};
const unsigned s_ideographMask[CHAT_TEXT_TERRITORIES] = {
    0, 0x03, 0, 0x10, 0x0C, 0xC0, 0xC0, 0xFFFFFFFF,
};

// Characters of this range are judged by their ideograph class alone, so bit 11 of s_rangeMask is
// never consulted.
const int RANGE_IDEOGRAPHS = 11;

// Chat text arrives one line at a time from the same script: the last
// lookup is kept for the next character.
thread_local unsigned t_lastChar = 0;
thread_local int t_lastRange = 0;

int GetRange(unsigned ch) {
    // The initial pair of character 0 and range 0 counts as a cached lookup, so a 0 is answered
    // with 0 without calling CharGetRange. Both values belong to the thread, so no lock is needed.
    if (ch != t_lastChar) {
        t_lastChar = ch;
        t_lastRange = CharGetRange(ch);
    }
    return t_lastRange;
}

}  // namespace

unsigned ChatTextValidate(wchar_t* dst, const wchar_t* src, unsigned maxDstChars,
                          unsigned territoryIndex, bool unrestricted, unsigned* failureFlags) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(maxDstChars);
    ASSERT(failureFlags);
    if (!dst || !src || !maxDstChars || !failureFlags) {
        // A bad call still leaves an empty, terminated text in a usable destination.
        if (dst && maxDstChars)
            dst[0] = 0;
        if (failureFlags)
            *failureFlags = CHAT_TEXT_FAIL_TOO_LONG;
        return CHAT_TEXT_INVALID;
    }
    if (territoryIndex >= CHAT_TEXT_TERRITORIES)
        territoryIndex = 0;
    const unsigned rangeMask = s_rangeMask[territoryIndex];
    const unsigned ideographMask = s_ideographMask[territoryIndex];

    unsigned failed = 0;
    bool terminated = false;
    for (unsigned i = 0; i < maxDstChars; ++i) {
        unsigned ch = src[i];
        dst[i] = (wchar_t)ch;
        if (!ch) {
            terminated = true;
            break;
        }
        if (unrestricted)
            continue;
        int range = GetRange(ch);
        if (range <= 0) {
            dst[i] = L'#';
            failed |= CHAT_TEXT_FAIL_INVALID_CHAR;
        } else if (range == RANGE_IDEOGRAPHS) {
            if (!(CharCjkClass(ch) & ideographMask)) {
                dst[i] = L'#';
                failed |= CHAT_TEXT_FAIL_TERRITORY;
            }
        } else if (!(rangeMask & (1u << range))) {
            // With territory 0 the mask 0x1E allows ranges 1 to 4; a character of range 5 tests
            // bit 0x20, finds it clear and becomes '#'.
            dst[i] = L'#';
            failed |= CHAT_TEXT_FAIL_TERRITORY;
        }
    }
    // No terminator was met within maxDstChars characters, so the last one copied gives way to it:
    // "abcd" with a limit of 4 ends as "abc". A failure already noted for the dropped character
    // stays in the flags.
    if (!terminated) {
        dst[maxDstChars - 1] = 0;
        failed |= CHAT_TEXT_FAIL_TOO_LONG;
    }
    *failureFlags = failed;
    return failed ? (unsigned)CHAT_TEXT_INVALID : 0u;
}
