// Text styles: the named styles of the interface's text (font index, effect
// flags, colour), registered with the frame system at start-up.  The
// mark-up text refers to the named ones by their tag.
#pragma once
#include <stdint.h>

enum : unsigned { CONST_TEXT_STYLES = 15 };

struct ConstTextStyleRecord {
    uint32_t index;          // the style's number
    uint32_t font;           // font index
    uint32_t flags;          // text effect flags
    uint32_t red, green, blue;
    const wchar_t* name;     // mark-up tag, "" for none
};

// Style record (below CONST_TEXT_STYLES; asserts and answers record 0 for
// one out of range).
const ConstTextStyleRecord* ConstTextStyleGet(unsigned index);
