// Test support: legible glyph pages, rasterised from a TrueType font through
// GDI (Wine's own under the tests), for the development data set.
//
// A page holds the glyph records of one character range (the glyph record
// format of engine/gr/fnt/fntrle.h) for a font of the given cell: the font
// file is added privately (AddFontResourceExW, FR_PRIVATE), a GDI font made
// at the cell height (CreateFontW: the height of the cell, not of the em),
// and each character drawn with GetGlyphOutlineW (GGO_GRAY8_BITMAP, by its
// glyph index, so no other font stands in for a character the face lacks).
// Its record is as wide as the character's advance (at most the cell's
// width; the ink starts at its left side bearing), its rows are those of
// its ink inside the cell, placed under the cell's top by the font's ascent;
// the 65 grey levels are mapped onto the nearest coded level (runs of 0 and
// 255 alone: a two-level record).  A character with an advance and no ink
// (a space of the range) is a blank record of its advance.  Characters the
// face lacks are left out where the page format allows it, at the range's
// end (the page is shorter, the font lays them out as spaces); one the face
// lacks between two it has keeps its place with a blank record as wide as
// the font's space, and a page of no character the face has holds one such
// record (for the range's first) rather than none.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

// The Debian package fonts-dejavu-core's folder, as Wine sees it.
extern const wchar_t TEST_UI_FONT_FOLDER[];
// Its regular and bold faces (file names in TEST_UI_FONT_FOLDER).
extern const wchar_t TEST_UI_FONT_REGULAR[];
extern const wchar_t TEST_UI_FONT_BOLD[];

// The glyph page of characters first .. last (inclusive) for a cell of
// cellWidth x cellHeight pixels, in the bold face when bold is set; false
// (and a line on stderr) when the font file cannot be loaded or drawn.
bool TestUiLegibleGlyphPage(unsigned first, unsigned last, unsigned cellWidth, unsigned cellHeight, bool bold,
                            std::vector<uint8_t>* page);

// The coverage (0 .. 255, width x height, top row first) of text drawn in
// one line at a cell height of pixelHeight, centred in the box; false (and
// a line on stderr) when the font cannot be had.  For pictures of words in
// the development data (the logo).
bool TestUiTextCoverage(const wchar_t* text, unsigned pixelHeight, bool bold, unsigned width, unsigned height,
                        std::vector<uint8_t>* coverage);
