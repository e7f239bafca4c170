// Image-file protocol: every image file format of the library provides a
// detector, a reader and a writer over whole files in memory.
//
// The detector accepts or refuses data by its content, without side
// effects; files come from downloads and disks, so a detector accepts only
// what its reader can read without passing the data's end and within one
// image block (ImgMemFits); the decoder then holds the size to the ceiling
// of decoded images (imgmem.h) before it allocates, since several formats
// let a few bytes claim a large image.  The reader fills an image block of
// exactly the detected format, dimensions and levels (and the palette of a
// P 8 image when one is asked for).  A writer fills a byte array with a
// whole file and returns 1, or returns 0 for an image its format cannot
// carry.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "engine/gr/img/imgfmt.h"

typedef bool (*ImgFileDetectProc)(const void* data, unsigned bytes, unsigned* format, Coord2u* dims,
                                  unsigned* levels);
typedef void (*ImgFileReadProc)(const void* data, unsigned bytes, unsigned format, const Coord2u& dims,
                                unsigned levels, void* const* levelTable, uint32_t* palette);
typedef int (*ImgFileWriteProc)(const void* const* levelTable, const uint32_t* palette, unsigned format,
                                const Coord2u& dims, unsigned levels, TArray<uint8_t>* out);

// Little-endian field access for the readers and writers.
inline uint32_t ImgFileLoad16(const uint8_t* p) {
    return p[0] | (uint32_t)p[1] << 8;
}
inline uint32_t ImgFileLoad32(const uint8_t* p) {
    return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
inline void ImgFileStore16(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
inline void ImgFileStore32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

// ---- BMP and RLE8 bitmaps (imgbmp) ----
bool ImgBmpDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels);
void ImgBmpRead(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                void* const* levelTable, uint32_t* palette);
// "bmp": uncompressed (bit fields for XRGB 8888 and RGB 565); "rle": P 8 run
// length encoded when that is smaller.
int ImgBmpWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out);
int ImgRleWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out);
// RLE8 rows into a P 8 level (top row first), from the image's last row up.
void ImgBmpReadRle8(uint8_t* dest, const uint8_t* data, const uint8_t* dataEnd, const Coord2u& dims);
// RLE8 of a P 8 level, its last row first; never writes at or past destEnd;
// returns the bytes written.
unsigned ImgBmpEncodeRle8(uint8_t* dest, uint8_t* destEnd, const uint8_t* source, const Coord2u& dims);

// ---- ZTEX and ZTTX texture files (imgztex) ----
bool ImgZtexDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels);
void ImgZtexRead(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                 void* const* levelTable, uint32_t* palette);
int ImgZtexWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                 unsigned levels, TArray<uint8_t>* out);
int ImgZttxWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                 unsigned levels, TArray<uint8_t>* out);
// A stored texture file into the file with every level.  state null: all
// in one call, the writer's result.  Otherwise one step per call, 1 while
// steps remain; the last (or failing) step frees *state and nulls it.
int ImgZtexBloat(unsigned bytes, const void* data, TArray<uint8_t>* out, void** state);

// ---- DDS files (imgdds) ----
// kind: 0 plain, 1 volume, 2 cube map (all six faces present).
bool ImgDdsDetectKind(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels,
                      unsigned* kind);
bool ImgDdsDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels);
void ImgDdsRead(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                void* const* levelTable, uint32_t* palette);
// The six faces (+X, -X, +Y, -Y, +Z, -Z) into their level tables.
void ImgDdsReadCube(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                    void* const* const* faceTables);
int ImgDdsWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out);
unsigned ImgDdsCalcDataSize(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned levels);

// ---- PSD files (imgpsd) ----
bool ImgPsdDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels);
void ImgPsdRead(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                void* const* levelTable, uint32_t* palette);
// ARGB 8888, RGB 888, L 8 and P 8, uncompressed.
int ImgPsdWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out);
// "raw": level 0 of a non-paletted image as it is held, no header.
int ImgRawWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out);

// ---- JPEG files, written only (imgjpeg) ----
// XRGB 8888, one level, through the system's GDI+ encoder at quality 95;
// 0 (and an empty array) when GDI+ or its encoder is missing or fails.
int ImgJpegWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                 unsigned levels, TArray<uint8_t>* out);

// ---- TGA files (imgtga) ----
bool ImgTgaDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels);
void ImgTgaRead(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                void* const* levelTable, uint32_t* palette);
// A colour map of `length` entries of entryBits (15, 16, 24 or 32) from
// index `first` into 256 ARGB entries; the rest opaque black.
void ImgTgaReadPalette(uint32_t* palette, const uint8_t* map, unsigned first, unsigned length, unsigned entryBits);
int ImgTgaWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out);
// Run-length packets of a level, its last row first, continuing across
// rows; never writes at or past destEnd; returns the bytes written.
unsigned ImgTgaEncodeRle(uint8_t* dest, uint8_t* destEnd, const uint8_t* source, unsigned bytesPerPixel,
                         const Coord2u& dims);

// ---- PCX and DCX files (imgpcx) ----
bool ImgPcxDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels);
void ImgPcxRead(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                void* const* levelTable, uint32_t* palette);
int ImgPcxWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out);
// One PCX page per mip level, page k holding level k.
bool ImgDcxDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels);
void ImgDcxRead(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                void* const* levelTable, uint32_t* palette);
int ImgDcxWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out);
