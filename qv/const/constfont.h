// UI fonts: the font records the interface defines at start-up and the
// table of character ranges their glyph pages cover.
#pragma once
#include <stdint.h>

enum : unsigned {
    CONST_FONTS = 120,         // font records
    CONST_FONT_RANGES = 13,    // character ranges, one glyph page each
    CONST_FONT_INDICES = 8,    // font indices of a family at one size step
    CONST_FONT_STEPS = 3,      // size steps (the UI scale)
};

// One font: family (the frame system's font set: the text language whose
// characters it draws), size step, font index, a reserved word, the cell in
// pixels and one archive pseudo-path per character range of the range table
// ("" where the font has no page for that range).
struct ConstFontRecord {
    uint32_t family;
    uint32_t style;            // size step
    uint32_t variant;          // font index
    uint32_t reserved;         // always 0
    uint32_t height;
    uint32_t width;
    const wchar_t* pages[CONST_FONT_RANGES];
};

// Character range {first, last}, both inclusive.  Same layout as the frame
// system's FrameFontRange.
struct ConstFontRange {
    uint32_t first, last;
};

// Font record index (below CONST_FONTS; asserts and answers record 0 for
// one out of range).
const ConstFontRecord* ConstFontGet(unsigned index);
// The CONST_FONT_RANGES character ranges.
const ConstFontRange* ConstFontGetTable();
// The archive file id of a font's glyph page for a range, 0 where it has
// none (the same id as its pseudo-path names).
unsigned ConstFontGetPageId(unsigned index, unsigned range);
