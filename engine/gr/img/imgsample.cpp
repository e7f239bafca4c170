// Texel sampling: the texel under uv rounded down, its block and its
// 3-bit code, and the code through the block's interpolated alpha palette.
#include "engine/gr/img/imgsample.h"
#include "base/os/win32/exe/errdump/ederror.h"

unsigned ImgSampleDxt5Alpha(const void* bits, unsigned format, const Coord2u& dims, const Coord2f& uv) {
    if (!bits) {
        AssertFail("bits", __FILE__, __LINE__);
        return 255;
    }
    if (format != GR_FORMAT_DXT5) {
        AssertFail("format == GR_FORMAT_DXT5", __FILE__, __LINE__);
        return 255;
    }
    if (!(dims.x && dims.y)) {
        AssertFail("dims.x && dims.y", __FILE__, __LINE__);
        return 255;
    }
    if (!(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1)) {
        AssertFail("uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1", __FILE__, __LINE__);
        return 255;
    }
    const unsigned x = (unsigned)((float)(dims.x - 1) * uv.x);
    const unsigned y = (unsigned)((float)(dims.y - 1) * uv.y);
    // Rows of blocks are (width + 3) / 4 blocks long: a width that is not a
    // multiple of 4 still ends each row in a whole block.
    const size_t blockIndex = (size_t)(y >> 2) * ((dims.x + 3) >> 2) + (x >> 2);
    const uint8_t* block = static_cast<const uint8_t*>(bits) + blockIndex * 16;
    const unsigned a0 = block[0], a1 = block[1];
    const unsigned t = (y & 3) * 4 + (x & 3);
    const uint8_t* codes = t < 8 ? block + 2 : block + 5;
    const unsigned shift = t < 8 ? 3 * t : 3 * t - 24;
    const unsigned packed = codes[0] | (unsigned)codes[1] << 8 | (unsigned)codes[2] << 16;
    const unsigned c = (packed >> shift) & 7;
    if (c == 0)
        return a0;
    if (c == 1)
        return a1;
    if (a0 > a1)
        return ((8 - c) * a0 + (c - 1) * a1 + 3) / 7;
    if (c == 6)
        return 0;
    if (c == 7)
        return 255;
    return ((6 - c) * a0 + (c - 1) * a1 + 3) / 5;
}
