// Terrain codecs.
//
// Built so far: the shadow codec, run lengths of bit rows.  Each row is a
// list of run bytes starting with the bit value 0: a byte b from 0 to 254
// stands for b bits of the current value, after which the value flips; 255
// stands for 254 bits without a flip.  The runs of a row add up exactly to
// its width; the next row starts again at 0.  The height codec, the packed
// lists and the bit streams come with the layer data.
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/map/terrain/terrainint.h"

namespace {

inline unsigned RowBit(const uint8_t* row, unsigned i) {
    return (row[i >> 3] >> (7 - (i & 7))) & 1;
}

struct ShadowOut {
    uint8_t* out;
    uint32_t capacity, count;
    void Put(uint8_t b) {
        if (count < capacity)
            out[count] = b;
        ++count;
    }
    void Run(unsigned n) {
        ASSERT_MSG(n, "run");
        while (n > 254) {
            Put(255);
            n -= 254;
        }
        Put((uint8_t)n);
    }
};

}  // namespace

bool TerrainShadowEncode(const uint8_t* bits, uint32_t widthBits, uint32_t pitchBytes, uint32_t rows,
                         uint32_t capacity, uint8_t* out, uint32_t* outCount) {
    ShadowOut o = {out, capacity, 0};
    for (uint32_t r = 0; r < rows && widthBits; ++r) {
        const uint8_t* row = bits + (size_t)r * pitchBytes;
        unsigned value = RowBit(row, 0), run = 1;
        if (value)
            o.Put(0);
        for (uint32_t i = 1; i < widthBits; ++i) {
            if (RowBit(row, i) == value) {
                ++run;
            } else {
                o.Run(run);
                value = !value;
                run = 1;
            }
        }
        o.Run(run);
    }
    *outCount = o.count < capacity ? o.count : capacity;
    return true;
}

bool TerrainShadowDecode(const uint8_t* coded, uint32_t codedCount, uint8_t* bits, uint32_t widthBits,
                         uint32_t pitchBytes, uint32_t rows) {
    uint32_t pos = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        uint8_t* row = bits + (size_t)r * pitchBytes;
        memset(row, 0, (widthBits + 7) / 8);
        unsigned value = 0;
        uint32_t sum = 0;
        while (sum < widthBits && pos < codedCount) {
            const uint8_t a = coded[pos++];
            const uint32_t b = a == 255 ? 254 : a;
            if (sum + b > widthBits)
                return false;
            if (value)
                for (uint32_t i = sum; i < sum + b; ++i)
                    row[i >> 3] |= (uint8_t)(0x80 >> (i & 7));
            sum += b;
            if (a != 255)
                value = !value;
        }
        if (sum != widthBits)
            return false;
    }
    return true;
}
