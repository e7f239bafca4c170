// Image blocks: one heap allocation holding an image's level table, its
// palette (paletted formats, when asked for) and its mip levels.
//
// A plain block starts with its level table: levelSlots = max(levels + 5,
// 12) pointers, level 0 first, the spare slots null.  The 1024-byte palette
// follows when there is one, then the levels smallest first, each on a
// 4-byte boundary, level 0 last.  Adding a top level twice as large (or
// removing it) leaves every other level at its offset, so a block can grow
// or shrink by its top level in place.  A cube block holds six face
// pointers followed by six such faces without palette.  Blocks are freed
// with one MemFree; level pointers point into the block, so a block is
// never copied byte for byte to another address.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "engine/gr/img/imgfmt.h"

enum : unsigned {
    IMG_MEM_MIN_LEVEL_SLOTS = 12,
    IMG_MEM_SPARE_LEVEL_SLOTS = 5,
    IMG_MEM_PALETTE_BYTES = 256 * 4,
    IMG_MEM_CUBE_FACES = 6,
    // Validation accepts a heap block up to this much larger than needed.
    IMG_MEM_VALIDATE_SLACK = 4096,
};

struct ImgMemLayout {
    size_t tableBytes;      // levelSlots pointers
    size_t paletteBytes;    // 1024 or 0
    uint64_t levelBytes;    // every level rounded up to 4 bytes
};

// Asserts "levelSlots > levels"; false (and a zero layout) on failure.
bool ImgMemCalcLayout(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels,
                      unsigned levelSlots, bool withPalette, ImgMemLayout* layout);

// Whether an image of this format, top dimensions and level count (0 = the
// full chain; larger counts are cut) fits one block below MAX_ALLOC, palette
// included for paletted formats, so that no level size is cut to 32 bits.
// Readers of image files ask this before they allocate; it asserts nothing
// (zero sides and bad formats answer false).
bool ImgMemFits(unsigned format, const Coord2u& dims, unsigned levels);

// The ceiling on images decoded from outside data (downloaded and disk
// files, the archive): each side at most IMG_FILE_MAX_SIDE texels, the
// largest texture side the Direct3D 9 devices the renderer runs on take,
// and the whole block (level table, palette, every level, or the six faces
// of a cube) at most IMG_FILE_MAX_BYTES.  That holds a 4096 x 4096 ARGB
// 8888 image or a 2048 x 2048 ARGB 8888 cube with every level, and refuses
// an 8192 x 8192 image of 24 or 32 bits.  Readers that allocate for file
// data check this before they allocate; the README's notes state it too.
enum : unsigned {
    IMG_FILE_MAX_SIDE = 8192,
    IMG_FILE_MAX_BYTES = 192u << 20,
};
// Whether a block for this image (levels as ImgMemFits; cube: six faces)
// stays within the ceiling.  Asserts nothing.
bool ImgMemWithinCeiling(unsigned format, const Coord2u& dims, unsigned levels, bool cube);

// Plain blocks.  levels 0 means the full chain; a larger count is cut to
// it.  palette: when given for a paletted format, palette space is reserved
// and its address stored there; for another format null is stored.
void** ImgMemAlloc(unsigned format, const Coord2u& dims, unsigned levels, uint32_t** palette);
// As ImgMemAlloc for sizes from outside data (decoded files): null without
// an assertion or out-of-memory report when the block passes the ceiling
// above or the heap cannot give it.
void** ImgMemTryAlloc(unsigned format, const Coord2u& dims, unsigned levels, uint32_t** palette);
// The same for cube blocks.
void*** ImgMemTryAllocCube(unsigned format, const Coord2u& dims, unsigned levels);
void** ImgMemAllocBlocks(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels,
                         uint32_t** palette);
// Cube blocks (formats without palette): six face pointers, each to a face's
// level table.
void*** ImgMemAllocCube(unsigned format, const Coord2u& dims, unsigned levels);
void*** ImgMemAllocCubeBlocks(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels);

// The block for new top dimensions and level count (block without
// palette), in place when the heap allows, else moved: the levels both
// blocks hold keep their bytes, matched from the smallest level up.  Null
// (the old block untouched) when the new size cannot be allocated.
void** ImgMemResize(void** block, unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels);
void** ImgMemResizeFormat(void** block, unsigned format, const Coord2u& dims, unsigned levels);

// Whether a caller's buffer is a well-formed block of this format,
// dimensions and level count (palette given: counted for paletted formats).
// Never fails loudly on the buffer: every mismatch answers false.
bool ImgMemValidate(const void* block, unsigned format, const Coord2u& dims, unsigned levels, const void* palette);
bool ImgMemValidateCube(const void* block, unsigned format, const Coord2u& dims, unsigned levels);
bool ImgMemValidateCubeBlocks(const void* block, unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims,
                              unsigned levels);
