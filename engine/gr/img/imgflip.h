// Flips: the registry of the routines that mirror one level in place.
//
// The key's kind is the bits per pixel (8, 16, 24, 32) of a plain format,
// or the block family of a compressed one (0 DXT1; 1 DXT2, DXT3; 2 DXT4,
// DXT5, DXTL; 3 DXTA).
#pragma once
#include "base/rtl/hashtable.h"
#include "engine/gr/img/imgfmt.h"

struct ImgFlipKey {
    unsigned kind, flipX, flipY;
    bool operator==(const ImgFlipKey& o) const { return kind == o.kind && flipX == o.flipX && flipY == o.flipY; }
};

// A registered flip routine; its hash is (flipY + flipX) xor (kind << 2)
// xor (the highest set bit of kind, for kinds of 8 and more).
class ImgFlipEntry : public THashTableNode<ImgFlipEntry, THashKeyVal<ImgFlipKey>> {
public:
    virtual ~ImgFlipEntry();
    // Mirrors dims.x by dims.y pixels; pitch is the exact byte count of one
    // row of pixels (or of blocks).
    virtual void Flip(void* bits, const Coord2u& dims, unsigned pitch) const = 0;
};

// Registers an entry (static initialisation only).
void ImgFlipRegisterEntry(ImgFlipEntry* entry, unsigned kind, unsigned flipX, unsigned flipY);
const ImgFlipEntry* ImgFlipFindEntry(unsigned kind, unsigned flipX, unsigned flipY);

// Mirrors levels 0 .. levels - 1 in place (dims: level 0's); nothing
// happens when both flags are 0.  Whole levels go to the registered
// routines, levels inside one block are mirrored there, and block levels
// that are neither go through ARGB 8888.
void ImgFlip(void* const* levelTable, unsigned format, unsigned dimsX, unsigned dimsY, unsigned levels,
             unsigned flipX, unsigned flipY);
// Mirrors the texels of a level of 1 to 4 by 1 to 4 texels inside its one
// block of the block format.
void ImgFlipSubBlock(void* block, unsigned format, const Coord2u& dims, unsigned flipX, unsigned flipY);
