// Chat text limits: which characters a chat text may hold per territory.
#pragma once

enum : unsigned {
    CHAT_TEXT_TERRITORIES = 8,              // index 7 allows everything

    // Failure flags of ChatTextValidate.
    CHAT_TEXT_FAIL_TOO_LONG = 0x01,         // cut at the destination's size
    CHAT_TEXT_FAIL_INVALID_CHAR = 0x02,     // control character or no known range
    CHAT_TEXT_FAIL_TERRITORY = 0x08,        // not allowed in the territory

    CHAT_TEXT_INVALID = 138,                // result when any failure is set
};

// Copies src into dst (maxDstChars characters), marking each character that
// the territory (index 0-7; any other counts as 0) does not allow with '#';
// with unrestricted set every character is allowed.  failureFlags receives
// the CHAT_TEXT_FAIL_ bits.  CHAT_TEXT_INVALID when any failure is set, else 0.
unsigned ChatTextValidate(wchar_t* dst, const wchar_t* src, unsigned maxDstChars,
                          unsigned territoryIndex, bool unrestricted, unsigned* failureFlags);
