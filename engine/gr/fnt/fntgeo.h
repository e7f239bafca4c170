// Glyph placement and text quads.
//
// GrFontProfile: where a glyph has ink in each of the four horizontal bands
// of the cell (band b holds the cell rows y with 4y / cell height = b).
// GrFontPen: the layout pen; it keeps, besides its x, the right edge of the
// ink laid so far in each band, so that a letter may tuck under the
// overhang of the one before it (kerning by profile).  Glyphs that are not
// letters carry a box profile and abut.
// FontGeoBuild: one quad per band of a text model, with page-relative
// texture coordinates.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "engine/gr/fnt/fntband.h"

struct GrFontProfile {
    uint32_t m_left[4];         // first ink column per band; 0xFFFFFFFF without ink
    uint32_t m_extent[4];       // ink columns per band; 0 without ink
    uint32_t m_profiled;
};

// Profiles the record at offset with the given ink threshold; the cell is
// cellHeight rows.  False when the record is malformed or its rows leave
// the cell.
bool GrFontProfileBuild(GrFontProfile* profile, const uint8_t* data, uint32_t bytes, uint32_t offset,
                        uint32_t cellHeight, uint32_t threshold);
void GrFontProfileBox(GrFontProfile* profile, uint32_t width);

// All arithmetic unsigned.
struct GrFontPen {
    uint32_t m_x;
    uint32_t m_edge[4];

    void Start(uint32_t x);
    // The glyph's origin.
    uint32_t Place(const GrFontProfile& profile, uint32_t spacing, uint32_t force);
    // The width laid out so far.
    uint32_t Finish(const GrFontProfile& profile, uint32_t spacing);
    // The start of the space.
    uint32_t Space(uint32_t width);
};

// Vertex of a text model: position and one texture-coordinate set.
struct FontVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(FontVertex) == 20, "text vertices are 20 bytes");

// height: cell height in world units; position (x, y, z); clip {min x, min
// y, max x, max y}; textDims (w, h).  Appends four vertices and six
// indices per band; pageStarts receives page count + 1 vertex starts.
void FontGeoBuild(float height, const float* position, const float* clip, const Coord2u& textDims,
                  const FontBand& band, unsigned bandCount, TArray<FontVertex>* vertices, TArray<uint16_t>* indices,
                  TArray<uint32_t>* pageStarts);
