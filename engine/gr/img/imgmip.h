// Mip-map generation: lower levels built from the lowest level present, one
// level at a time, by the filters registered per pixel format.
#pragma once
#include "base/rtl/hashtable.h"
#include "engine/gr/img/imgfmt.h"

// A registered filter set of one format (key and hash: the format).  Each
// routine takes the destination pixels, its pitch and dims, the source
// pixels and its pitch; a pitch of 0 means packed rows.  The source is twice
// as wide and/or high as the destination in the halved directions.
class ImgMipEntry : public THashTableNode<ImgMipEntry, THashKeyVal<unsigned>> {
public:
    virtual ~ImgMipEntry();
    virtual void ReduceBoth(void* dest, unsigned destPitch, const Coord2u& destDims, const void* source,
                            unsigned sourcePitch) const = 0;
    virtual void ReduceWidth(void* dest, unsigned destPitch, const Coord2u& destDims, const void* source,
                             unsigned sourcePitch) const = 0;
    virtual void ReduceHeight(void* dest, unsigned destPitch, const Coord2u& destDims, const void* source,
                              unsigned sourcePitch) const = 0;

    unsigned m_format;
};

// Registers an entry (static initialisation only).
void ImgMipRegisterEntry(ImgMipEntry* entry, unsigned format);
const ImgMipEntry* ImgMipFindEntry(unsigned format);

// Builds levels levelsProvided .. levelsRequested - 1 of the image whose
// level 0 is levelTable[0] with dims, in place.  The table and the pitch
// table (null: packed levels) may describe a rectangle of a larger image.
// Asserts "shrink" and builds nothing for a format without a filter.
void ImgMipGenerate(void* const* levelTable, unsigned format, const Coord2u& dims, const unsigned* pitches,
                    unsigned levelsProvided, unsigned levelsRequested);
