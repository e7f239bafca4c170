// Fonts and text models.
//
// A font (HGrFont, key 'grfo') turns UTF-16 strings into renderer models
// that show them as textured quads.  Its glyphs are run-length coded 8-bit
// coverage bitmaps (fnt/fntrle.h), one glyph file per character range,
// loaded on first use and released again after five idle minutes; the
// default font carries its single range in the program.  Building a text
// model lays the string out with the band-profile pen (fnt/fntgeo.h),
// renders it band by band into coverage buffers, converts the bands
// through a cached colour ramp and an effect converter into ARGB 4444 pages
// (fnt/fntband.h, fnt/fntcolor.h, fnt/fntconv.h), places the pages on
// shared 256 x 256 font sheets and builds one geoset and one material per
// page.
#pragma once
#include <stdint.h>

struct HGrFont__;
typedef HGrFont__* HGrFont;
struct HGrModel__;
typedef HGrModel__* HGrModel;

// Description flags: which levels the font derives from its glyphs.
enum : uint32_t {
    GR_FONT_DESC_AUTO_ALPHA_MIN = 0x1,
    GR_FONT_DESC_AUTO_ALPHA_MAX = 0x2,
    GR_FONT_DESC_AUTO_COLOR = 0x4,
    GR_FONT_DESC_AUTO_HIGHLIGHT = 0x8,
    GR_FONT_DESC_AUTO_SPACING = 0x10,
    GR_FONT_DESC_AUTO_SPACE = 0x20,
};

// Text flags of measuring and model building.
enum : uint32_t {
    GR_FONT_BOLD = 0x1,
    GR_FONT_ACCELERATOR = 0x2,
    GR_FONT_INVERSE = 0x4,
    GR_FONT_OUTLINE = 0x8,
    GR_FONT_SHADOW = 0x10,
    GR_FONT_SHADOW_UP_LEFT = 0x20,
    GR_FONT_SOFT_OUTLINE = 0x40,
    GR_FONT_STRIKEOUT = 0x80,
    GR_FONT_UNDERLINE = 0x100,
    GR_FONT_EFFECTS = 0x7D,
};

// Range states.
enum : uint32_t {
    GR_FONT_RANGE_LOADED = 0,
    GR_FONT_RANGE_FAILED = 1,
    GR_FONT_RANGE_ADDED = 2,
    GR_FONT_RANGE_MEMORY = 3,
    GR_FONT_RANGE_PURGED = 4,
};

enum : uint32_t { GR_FONT_RANGE_IDLE_MS = 300000 };

// automatic: levels, spacing and space width derived from the glyphs (else
// only spacing and space width).  metrics: maximum glyph width and cell
// height in pixels.
HGrFont GrFontCreate(int automatic, const uint32_t* metrics);
// The built-in font: metrics (18, 21), glyphs '!' to '~'.
HGrFont GrFontCreateDefault();
// Characters firstChar .. termChar - 1 come from the named glyph file.
void GrFontAddRange(HGrFont font, uint16_t firstChar, uint16_t termChar, const wchar_t* fileName);
void GrFontGetMetrics(uint32_t* out, HGrFont font);
// maxWidth and height in world units (height: the cell's).  chars receives
// the characters that fit, width their width in world units.
void GrFontMeasureText(HGrFont font, const wchar_t* text, unsigned count, float maxWidth, float height,
                       uint32_t flags, unsigned* chars, float* width);
// position: lower-left corner (x, y, z); clip {min x, min y, max x, max y};
// color: blue, green, red, alpha.
HGrModel GrFontBuildModel(HGrFont font, const wchar_t* text, unsigned count, float height, const float* position,
                          const float* clip, const uint8_t* color, uint32_t flags);
// Releases glyph data of ranges idle for GR_FONT_RANGE_IDLE_MS.
void GrFontPurgeRanges();
// Device frame end (and device destruction).
void GrFontEndFrame();
// Closing the handle (HandleClose) drops a reference.

// ---- for tests and diagnostics ----
struct GrFontLevels {
    uint8_t alphaMin, alphaMax, colorLevel, highlightLevel;
    uint32_t spacing, spaceWidth;
    uint8_t inkThreshold;
};
// The font's levels, brought up to date.
bool GrFontGetLevels(HGrFont font, GrFontLevels* out);
// State of the font's range that holds ch, or 0xFFFFFFFF when none does.
uint32_t GrFontGetRangeState(HGrFont font, uint16_t ch);
// Font sheets in the page pool.
unsigned GrFontGetSheetCount();
// Model builds since the last frame end.
unsigned GrFontGetBuildCount();

// The built-in glyph data (grfontdata.cpp, written by tools/fontgen).
extern const uint8_t GR_FONT_DEFAULT_GLYPHS[];
extern const unsigned GR_FONT_DEFAULT_GLYPH_BYTES;
