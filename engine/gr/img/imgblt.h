// Format conversion through registered blit routines.
//
// Each blit routine is a static entry that registers itself, before the
// program starts, under its key (destination format, source format, blit
// flags) and leaves the registry at exit.  Conversions without a direct
// routine run in two passes through ARGB 8888.
#pragma once
#include <stdint.h>
#include "base/rtl/hashtable.h"
#include "engine/gr/img/imgfmt.h"

enum : unsigned {
    GR_BLT_BLEND = 0x1,
    GR_BLT_PRESERVE_DEST_ALPHA = 0x2,
    GR_BLT_PRESERVE_DEST_RGB = 0x4,
};

enum : unsigned { MAX_LEVEL_COUNT = 13 };

// A registered blit routine; its key value packs (destination format,
// source format << 8, blit flags << 16).
class ImgBltEntry : public THashTableNode<ImgBltEntry, THashKeyVal<unsigned>> {
public:
    virtual ~ImgBltEntry();
    // Converts dims.x by dims.y pixels from source to destination; the
    // pitches are bytes per row of blocks; palettes are 256 ARGB 8888
    // entries of P 8 images or null.
    virtual void Blt(void* destBits, const uint32_t* destPalette, const uint8_t* inversePalette,
                     unsigned destPitch, const void* sourceBits, const uint32_t* sourcePalette,
                     unsigned sourcePitch, const Coord2u& dims) const = 0;

    unsigned m_destFormat;
    unsigned m_sourceFormat;
    unsigned m_bltFlags;
};

// Registers an entry under its key (static initialisation only).
void ImgBltRegisterEntry(ImgBltEntry* entry, unsigned destFormat, unsigned sourceFormat, unsigned bltFlags);
const ImgBltEntry* ImgBltFindEntry(unsigned destFormat, unsigned sourceFormat, unsigned bltFlags);
// One direct routine (*passTwo null) or two through ARGB 8888; both null
// (after an assertion) when the conversion has no routines.
void ImgBltFindRoutines(unsigned destFormat, unsigned sourceFormat, unsigned bltFlags, bool palettesEqual,
                        const ImgBltEntry** passOne, const ImgBltEntry** passTwo);
// Bytes per row of blocks of each level of an image whose top width is width.
void ImgBltCalcPitches(unsigned format, unsigned width, unsigned levels, unsigned* pitches);
// Converts levels 0 .. levels - 1 of a whole image; dims are the top
// level's; pitch tables may be null; *passes (may be null) receives 1 or 2.
void ImgBltLevels(void* const* destBits, const uint32_t* destPalette, unsigned destFormat,
                  const unsigned* destPitches, const void* const* sourceBits, const uint32_t* sourcePalette,
                  unsigned sourceFormat, const unsigned* sourcePitches, const Coord2u& dims, unsigned levels,
                  unsigned bltFlags, unsigned* passes);
