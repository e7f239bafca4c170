// Unpacking: the registry of the routines that split an alpha channel
// holding two 7-bit values, keyed by (format, key).
#pragma once
#include "base/rtl/hashtable.h"
#include "engine/gr/img/imgfmt.h"

struct ImgUnpackKey {
    unsigned format, key;
    bool operator==(const ImgUnpackKey& o) const { return format == o.format && key == o.key; }
};

// A registered unpack routine; its hash is format << (key != 0).
class ImgUnpackEntry : public THashTableNode<ImgUnpackEntry, THashKeyVal<ImgUnpackKey>> {
public:
    virtual ~ImgUnpackEntry();
    // Rewrites one level of dims.x by dims.y pixels in place.
    virtual void Unpack(void* bits, const Coord2u& dims) const = 0;
};

// Registers an entry (static initialisation only).
void ImgUnpackRegisterEntry(ImgUnpackEntry* entry, unsigned format, unsigned key);
const ImgUnpackEntry* ImgUnpackFindEntry(unsigned format, unsigned key);

// Rewrites the alpha of levels 0 .. levels - 1 (dims: level 0's) with the
// routine of (format, key); asserts "unpack" when there is none.  Key 1
// keeps the lower 7-bit value (doubled, 255 from 128 up), key 0 the upper.
void ImgUnpack(void* const* levelTable, unsigned format, const Coord2u& dims, unsigned levels, unsigned key);
