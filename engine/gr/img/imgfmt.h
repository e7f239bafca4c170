// Pixel formats: class bits, bits per pixel, alpha depth, channel layout and
// block size of the GR_FORMATS formats.
#pragma once
#include <stdint.h>

enum : unsigned {
    GR_FORMAT_ARGB_8888 = 0,
    GR_FORMAT_XRGB_8888 = 1,
    GR_FORMAT_ARGB_4444 = 2,
    GR_FORMAT_ARGB_1555 = 3,
    GR_FORMAT_RGB_888 = 4,
    GR_FORMAT_RGB_565 = 5,
    GR_FORMAT_RGB_555 = 6,
    GR_FORMAT_R_32F = 7,
    GR_FORMAT_AL_88 = 8,
    GR_FORMAT_AL_44 = 9,
    GR_FORMAT_AL_8 = 10,
    GR_FORMAT_L_8 = 11,
    GR_FORMAT_A_8 = 12,
    GR_FORMAT_P_8 = 13,
    GR_FORMAT_VU_88 = 14,
    GR_FORMAT_DXT1 = 15,
    GR_FORMAT_DXT2 = 16,
    GR_FORMAT_DXT3 = 17,
    GR_FORMAT_DXT4 = 18,
    GR_FORMAT_DXT5 = 19,
    GR_FORMAT_DXTA = 20,
    GR_FORMAT_DXTL = 21,
    GR_FORMAT_DXTN = 22,
    GR_FORMATS = 23,                  // also: no format
};

// Class bits.
enum : unsigned {
    IMG_FMT_COMPRESSED = 0x1,
    IMG_FMT_PACKED_COLOR = 0x2,
    IMG_FMT_PACKED_LUMINANCE = 0x4,
    IMG_FMT_PALETTED = 0x8,
    IMG_FMT_COLOR = 0x10,
    IMG_FMT_ALPHA = 0x20,
    IMG_FMT_ALPHA_1BIT = 0x40,
    IMG_FMT_ALPHA_MULTIBIT = 0x80,
    IMG_FMT_LUMINANCE = 0x100,
    IMG_FMT_DXTN = 0x200,
    IMG_FMT_VU = 0x400,
};

// Dimensions, positions and block sizes.
struct Coord2u {
    unsigned x, y;
};
// x1 and y1 exclusive.
struct Rect2u {
    unsigned x0, y0, x1, y1;
};

// Channel masks in the order blue, green, red, alpha.
struct ImgFmtMasks {
    uint32_t blue, green, red, alpha;
};

// Every query asserts "format < GR_FORMATS"; an invalid format answers 0
// (a 1 x 1 block size, null name, zero masks).
unsigned ImgFmtClassify(unsigned format);
unsigned ImgFmtGetBitsPerPixel(unsigned format);
unsigned ImgFmtGetAlphaBits(unsigned format);
Coord2u ImgFmtGetBlockSize(unsigned format);
const wchar_t* ImgFmtGetName(unsigned format);
ImgFmtMasks ImgFmtGetMasks(unsigned format);
// The first packed format (luminance ones when luminance != 0, colour ones
// otherwise) whose masks equal masks; GR_FORMATS when none does.
unsigned ImgFmtFromMasks(const ImgFmtMasks& masks, unsigned luminance);
// One packed pixel value converted between two packed formats.
uint32_t ImgFmtConvertColor(unsigned destFormat, unsigned sourceFormat, uint32_t value);
