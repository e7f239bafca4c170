// Level arithmetic of images.
#include "engine/gr/img/imgcalc.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/mathutil.h"

namespace {

// A level side: at least 1, rounded up to a whole number of blocks.
bool LevelSide(unsigned side, unsigned multiple, unsigned level, uint64_t* out) {
    if (!multiple) {
        AssertFail("multiple", __FILE__, __LINE__);
        return false;
    }
    if (!MathIsPow2(multiple)) {
        AssertFail("MathIsPow2(multiple)", __FILE__, __LINE__);
        return false;
    }
    // A shift by 32 or more is undefined for a 32-bit side, so such levels are taken as 0 here and
    // raised to 1 below. Side 5 at level 1 gives 2, which a multiple of 4 rounds up to 4; the mask
    // does this only for powers of two, hence the check above.
    uint64_t v = level < 32 ? side >> level : 0;
    if (!v)
        v = 1;
    *out = (v + multiple - 1) & ~(uint64_t)(multiple - 1);
    return true;
}

} // namespace

unsigned ImgCalcLevelCount(const Coord2u& dims) {
    if (!dims.x) {
        AssertFail("dims.x", __FILE__, __LINE__);
        return 0;
    }
    if (!dims.y) {
        AssertFail("dims.y", __FILE__, __LINE__);
        return 0;
    }
    unsigned n = dims.x > dims.y ? dims.x : dims.y;
    unsigned h = MathHighBitPos(n);
    // For 640 (h = 9, bit 8 clear) the count is 10; for 768 (bit 8 set) it is 11. Testing h first
    // keeps a side of 1 from shifting by a negative amount.
    if (h && !MathIsPow2(n) && (n >> (h - 1)) & 1)
        return h + 2;
    return h + 1;
}

uint64_t ImgCalcLevelSize64(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned level) {
    uint64_t w, h;
    if (!LevelSide(dims.x, blockSize.x, level, &w) || !LevelSide(dims.y, blockSize.y, level, &h))
        return 0;
    // Sides of up to 2^32 and 32 bits per pixel can pass 64 bits: such a
    // size saturates, which no allocation check lets through.
    const uint64_t top = ~(uint64_t)0;
    // LevelSide gives at least 1, so w can't be zero in this division.
    if (h > top / w)
        return top;
    uint64_t pixels = w * h;
    // The 4 taken off leaves room for the remainder term added below, which is less than bitCount.
    // A bitCount of 0 skips the division.
    if (bitCount && pixels / 8 > top / bitCount - 4)
        return top;
    // Dividing before multiplying keeps pixels * bitCount from overflowing. 13 pixels at 4 bits
    // give 1 * 4 + 5 * 4 / 8 = 6 bytes.
    return pixels / 8 * bitCount + (pixels % 8) * bitCount / 8;
}

uint32_t ImgCalcLevelSize(unsigned bitCount, const Coord2u& blockSize, const Coord2u& dims, unsigned level) {
    return (uint32_t)ImgCalcLevelSize64(bitCount, blockSize, dims, level);
}

uint32_t ImgCalcFormatLevelSize(unsigned format, const Coord2u& dims, unsigned level) {
    if (!((int)format < (int)GR_FORMATS)) {
        AssertFail("format < GR_FORMATS", __FILE__, __LINE__);
        return 0;
    }
    return ImgCalcLevelSize(ImgFmtGetBitsPerPixel(format), ImgFmtGetBlockSize(format), dims, level);
}
