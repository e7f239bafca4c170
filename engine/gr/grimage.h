// The renderer's image front: image blocks, whole-level conversion, scaling
// and the image files in memory, over the image library.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "engine/gr/img/imgfmt.h"

// A new image block (levels 0: the full chain); *palette (may be null)
// receives the block's palette for P 8 and null otherwise.
void** GrImageAlloc(unsigned format, const Coord2u& dims, unsigned levels, uint32_t** palette);
// Frees an image block; null is allowed.
void GrImageFree(void* image);
// The full mip chain of the dimensions.
unsigned GrImageCalcLevelCount(const Coord2u& dims);
// Converts the first levels (all when 0, at most the chain of the dims).
void GrImageBlt(void* const* destBits, const uint32_t* destPalette, unsigned destFormat, const void* const* sourceBits,
                const uint32_t* sourcePalette, unsigned sourceFormat, const Coord2u& dims, unsigned levels,
                unsigned bltFlags);
// Scales one level between any formats, through ARGB 8888.
void GrImageScale(void* destBits, const uint32_t* destPalette, unsigned destFormat, const Coord2u& destDims,
                  const void* sourceBits, const uint32_t* sourcePalette, unsigned sourceFormat,
                  const Coord2u& sourceDims, float sharpness);
// Decodes an image file by content into a new image block of all levels;
// *levels receives the number of levels the file provided.  Every out may
// be null; palette only with bits.  False (outs cleared, format 23) for
// data no detector accepts.
bool GrImageDecode(unsigned bytes, const void* data, void*** bits, uint32_t** palette, unsigned* format,
                   Coord2u* dims, unsigned* levels);
// Writes an image as a file into fileData, the writer chosen by the name's
// extension; the writer's result, 0 for an unknown extension.
int GrImageSaveMemory(TArray<uint8_t>* fileData, const char* name, const void* const* bits, const uint32_t* palette,
                      unsigned format, const Coord2u& dims, unsigned levels);
// Encodes into a fresh buffer (writer chosen by the extension, compared
// without case) and writes it as the file; false on any failure.
bool GrImageSaveFile(const wchar_t* path, const void* const* bits, const uint32_t* palette, unsigned format,
                     const Coord2u& dims, unsigned levels);
// GrImageDecode of a file's whole contents (disk path or archive
// pseudo-path); a file that cannot be opened decodes as nothing.
bool GrImageLoadFile(const wchar_t* path, void*** bits, uint32_t** palette, unsigned* format, Coord2u* dims,
                     unsigned* levels);
// A DDS cube map into a new cube block (six face level tables); false for
// anything else.
bool GrImageDecodeCube(unsigned bytes, const void* data, void**** bits, unsigned* format, Coord2u* dims,
                       unsigned* levels);
// Converts a rectangle on every level (all when 0, at most the shorter
// chain); positions, sizes and rectangle on the destination's blocks,
// power-of-two images.
void GrImageBltRect(void* const* destBits, const uint32_t* destPalette, unsigned destFormat, const Coord2u& destPos,
                    const Coord2u& destDims, const void* const* sourceBits, const uint32_t* sourcePalette,
                    unsigned sourceFormat, const Rect2u& sourceRect, const Coord2u& sourceDims, unsigned levels,
                    unsigned bltFlags);
// Builds levels levelsProvided .. wanted - 1 (the chain when 0), each
// scaled in ARGB 8888 from the one above.
void GrImageBuildMips(void* const* bits, const uint32_t* palette, unsigned format, const Coord2u& dims,
                      unsigned levelsProvided, unsigned levelsWanted, float sharpness);
// Expands a downloaded texture file when it is a "ZTEX" file (see
// ImgZtexBloat); 0 for other data.
int GrImageIsZtex(unsigned bytes, const void* data, TArray<uint8_t>* out, void** state);
