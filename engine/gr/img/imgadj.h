// Colour adjustment: the registry of the per-format routines that apply a
// 3 x 4 colour matrix (16.16 fixed point) to every pixel of a level.
#pragma once
#include <stdint.h>
#include "base/rtl/hashtable.h"
#include "engine/gr/img/imgfmt.h"

// A registered colour-adjust routine (key and hash: the format).
class ImgAdjEntry : public THashTableNode<ImgAdjEntry, THashKeyVal<unsigned>> {
public:
    virtual ~ImgAdjEntry();
    // Adjusts one level of dims.x by dims.y pixels (block formats: whole
    // blocks) stored without gaps; fixedMatrix holds 12 values, row by row.
    virtual void Adjust(void* bits, const Coord2u& dims, const int32_t* fixedMatrix) const = 0;

    unsigned m_format;
};

// Registers an entry (static initialisation only).
void ImgAdjRegisterEntry(ImgAdjEntry* entry, unsigned format);
const ImgAdjEntry* ImgAdjFindEntry(unsigned format);
