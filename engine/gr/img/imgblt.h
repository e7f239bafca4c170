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

// At most MAX_LEVEL_COUNT - 1 levels take part in a conversion.
enum : unsigned { MAX_LEVEL_COUNT = 13 };

// A registered blit routine; its key value packs (destination format,
// source format << 8, blit flags << 16) and its hash is
// ((source << 3) | destination) << 3 | flags.
class ImgBltEntry : public THashTableNode<ImgBltEntry, THashKeyVal<unsigned>> {
public:
    virtual ~ImgBltEntry();
    // Converts dims.x by dims.y pixels from source to destination.  The bits
    // point at the first pixel (block formats: the first 4 x 4 block) of the
    // rectangle; the pitches are bytes per row of pixels (or of blocks);
    // palettes are the 256 ARGB 8888 entries of P 8 images or null, and
    // inversePalette the destination palette's inverse table (imgpal) or
    // null.  Source and destination never overlap; nothing outside the
    // rectangle is read or written.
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
// The direct routine (*passTwo null) unless the formats are equal, there is
// no blending and the palettes differ; else two routines through ARGB 8888,
// asserting "*passOne" / "*passTwo" (both null then) when one is missing.
void ImgBltFindRoutines(unsigned destFormat, unsigned sourceFormat, unsigned bltFlags, bool palettesEqual,
                        const ImgBltEntry** passOne, const ImgBltEntry** passTwo);
// The same search without the assertion: false when a routine is missing
// (for formats that come from files, whose pairing no caller can promise).
bool ImgBltLookupRoutines(unsigned destFormat, unsigned sourceFormat, unsigned bltFlags, bool palettesEqual,
                          const ImgBltEntry** passOne, const ImgBltEntry** passTwo);
// Bytes per row of blocks of each level of an image whose top width is width.
void ImgBltCalcPitches(unsigned format, unsigned width, unsigned levels, unsigned* pitches);
// Converts levels 0 .. levels - 1 of a whole image; dims are the top
// level's; pitch tables may be null; *passes (may be null) receives 1 or 2.
void ImgBltLevels(void* const* destBits, const uint32_t* destPalette, unsigned destFormat,
                  const unsigned* destPitches, const void* const* sourceBits, const uint32_t* sourcePalette,
                  unsigned sourceFormat, const unsigned* sourcePitches, const Coord2u& dims, unsigned levels,
                  unsigned bltFlags, unsigned* passes);
// Converts the rectangle sourceRect of the source image into the
// destination image at destPos, on levels 0 .. levels - 1, and rebuilds from
// the level above whatever lower-level blocks the copy covers only in part.
// Both images have power-of-two sides of whole blocks; the rectangle is
// clipped to the destination.
void ImgBlt(void* const* destBits, const uint32_t* destPalette, unsigned destFormat, const Coord2u& destPos,
            const Coord2u& destDims, const unsigned* destPitches, const void* const* sourceBits,
            const uint32_t* sourcePalette, unsigned sourceFormat, const Rect2u& sourceRect,
            const Coord2u& sourceDims, const unsigned* sourcePitches, unsigned levels, unsigned bltFlags,
            unsigned* passes);
// Rebuilds rect (in blocks of level `level`, level > 0) of a destination
// image from level - 1 with the format's mip filter.
void ImgBltRebuildRect(void* const* destBits, unsigned destFormat, const Coord2u& destDims,
                       const unsigned* destPitches, const Coord2u& blockSize, unsigned blockBytes, const Rect2u& rect,
                       unsigned level);
