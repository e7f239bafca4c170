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
// Expands a downloaded texture file when it is a "ZTEX" file (see
// ImgZtexBloat); 0 for other data.
int GrImageIsZtex(unsigned bytes, const void* data, TArray<uint8_t>* out, void** state);
