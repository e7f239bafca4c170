// Glyph bands: the coverage image of a string cut into bands and pages.
//
// A text model's string is laid out into a pixel image of w x h (w the
// measured width, h the font's cell height; row 0 the top of the cell),
// clipped to the caller's rectangle.  The visible columns are rendered one
// band at a time into an 8-bit coverage buffer whose sides are powers of
// two from 4 to 256; adjacent bands share two columns so that filtering at
// their seams sees the same texels.  Bands are stacked on 256 x 256 pages
// (FONT_MAX_CY rows), bandsPerPage = 256 / band height per page; only the
// last page is smaller, never wider than eight times its height.
#pragma once
#include <stdint.h>
#include "engine/gr/img/imgfmt.h"

enum : uint32_t { FONT_MAX_CY = 256 };

struct FontBandPageLayout {
    uint32_t pageCount;
    Coord2u fullDims;           // every page but the last
    uint32_t fullLevels;
    Coord2u lastDims;
    uint32_t lastLevels;
};

class FontBand {
public:
    FontBand();
    ~FontBand();
    FontBand(const FontBand&) = delete;
    FontBand& operator=(const FontBand&) = delete;

    // height: the cell's height in world units; position (x, y): the lower
    // left corner of the text; clip {min x, min y, max x, max y}; textDims:
    // the string's pixel image (w, h).  False when the buffer cannot be had.
    bool Setup(float height, const float* position, const float* clip, const Coord2u& textDims);
    // Band i's dimensions, clip {left, top, right, bottom} in string pixels
    // and the next band's clip left; false when there is no band i.
    // The first band's clip left is -1: column 0 of every band is the seam
    // column it shares with the band before it (blank for the first).
    bool GetRect(unsigned index, Coord2u* bandDims, int32_t* bandClip, int32_t* nextClipLeft) const;
    // Page of band i and the origin of its slot on that page.
    void GetSlot(unsigned index, unsigned* page, Coord2u* origin) const;
    void GetPageLayout(FontBandPageLayout* layout) const;
    // Zeroes level 0 of the coverage buffer and returns it.
    uint8_t* Clear();

    Coord2u m_bandDims;
    uint8_t* m_buffer;          // one block: level pointers, then the levels
    uint8_t** m_levels;
    uint32_t m_levelCount;
    uint32_t m_clip[4];         // left, top, right, bottom; all 0 when nothing shows
};

// Smallest power of two >= value (1 for 0).
uint32_t FontNextPow2(uint32_t value);
unsigned FontLog2(uint32_t pow2);

// Blits a glyph record into a band with max(): glyph columns x0 up to
// min(x1, width), cell rows max(y0, top) up to min(y1, top + height);
// glyph column x0 goes to band column destX and cell row y0 to band row 0.
// Nothing is written outside the band.  False when the record is malformed.
bool FontBlitGlyph(const uint8_t* data, uint32_t bytes, uint32_t offset, uint8_t* band, const Coord2u& bandDims,
                   unsigned destX, const uint32_t* clip);
