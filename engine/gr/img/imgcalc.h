// Level arithmetic of images: the length of a mip chain and the byte size
// of one level.
#pragma once
#include <stdint.h>
#include "engine/gr/img/imgfmt.h"

// Full mip chain length of an image of these top dimensions: with n the
// larger side and h its highest set bit, h + 2 when n is not a power of two
// and bit h - 1 is set (a side of at least one and a half times a power of
// two rounds up), else h + 1.  Asserts "dims.x" and "dims.y" (0 then).
unsigned ImgCalcLevelCount(const Coord2u& dims);
// Byte size of level `level`: its sides (each at least 1) rounded up to
// whole blocks, times bitCount / 8.  The 64-bit form is exact; the 32-bit
// form is its low half, exact for every image that ImgMemFits accepts.
// Both assert "multiple" and "MathIsPow2(multiple)" on each block side.
uint64_t ImgCalcLevelSize64(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned level);
uint32_t ImgCalcLevelSize(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned level);
// ImgCalcLevelSize with the format's bits per pixel and block size.
uint32_t ImgCalcFormatLevelSize(unsigned format, const Coord2u& dims, unsigned level);
