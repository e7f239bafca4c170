// Colour ramps: coverage to texel tables of a text colour.
//
// A ramp turns each coverage value 0-255 into a texel of the page format
// for one colour and one font's four levels (alpha minimum and maximum,
// colour level, highlight level): below the colour level the colour is
// dimmed, above it brightened towards the highlight.  Besides the normal
// table it holds 16 tables of the same texels composited over a black
// shadow of growing coverage, which the shadow and outline converters
// index.  Ramps are cached by (format, colour, levels); a ramp not looked
// up for FONT_RAMP_MAX_AGE frame ends is freed by FontRampPurge(0).
#pragma once
#include <stdint.h>

enum : uint32_t {
    FONT_RAMP_NORMAL = 0,
    FONT_RAMP_BLENDED_BLACK = 256,
    FONT_RAMP_ENTRIES = 4352,       // 17 tables of 256
    FONT_RAMP_MAX_AGE = 6000,
};

// (pixel format, ARGB 8888 colour) -> texel value.
typedef uint32_t (*FontRampConvertProc)(unsigned format, uint32_t argb);

void FontRampSetConvertProc(FontRampConvertProc proc);
// color: blue, green, red, alpha.  levels01: alpha minimum | alpha maximum
// << 8; levels23: colour level | highlight level << 8.  The cached ramp's
// table, its age reset; null when it cannot be built.
const uint32_t* FontRampFind(unsigned format, const uint8_t* color, uint16_t levels01, uint16_t levels23);
// all == 0: one frame end (ramps past their age are freed); else every
// ramp is freed.
void FontRampPurge(unsigned all);
// Ramps in the cache.
unsigned FontRampCount();
// Fills a table of FONT_RAMP_ENTRIES texels; false when the levels need an
// interpolation between two equal levels (the table is then left partly
// filled).
bool FontRampBuild(uint32_t* ramp, unsigned format, const uint8_t* color, const uint8_t* levels,
                   FontRampConvertProc convert);
