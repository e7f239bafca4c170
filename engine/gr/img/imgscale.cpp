// Image scaling with a four-tap cubic filter per direction.
//
// The weights at fraction t between source pixels k and k + 1 are
// B0..B3(t, s) for pixels k - 1 .. k + 2; s = 0.5 is the Catmull-Rom
// spline, larger s sharper.  Samples past an edge come from the opposite
// edge (indices taken modulo the size as unsigned numbers).  Alpha is the
// plain weighted sum; colour is weighted by alpha unless the result is
// fully clear or fully opaque.  Sums run in single precision, row by row
// and column by column from the lowest index.
#include "engine/gr/img/imgscale.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/mathutil.h"

namespace {

float B0(float t, float s) { return -s * t + 2 * s * t * t - s * t * t * t; }
float B1(float t, float s) { return 1 + (s - 3) * t * t + (2 - s) * t * t * t; }
float B2(float t, float s) { return s * t + (3 - 2 * s) * t * t + (s - 2) * t * t * t; }
float B3(float t, float s) { return -s * t * t + s * t * t * t; }

float Clamp255(float v) {
    return v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v;
}

// One destination pixel from 16 taps with row and column weights.
uint32_t Filter(const uint32_t* const taps[4][4], const float* wy, const float* wx) {
    float alpha = 0.0f;
    for (unsigned j = 0; j < 4; ++j)
        for (unsigned i = 0; i < 4; ++i)
            alpha += wy[j] * wx[i] * (float)(*taps[j][i] >> 24);
    alpha = Clamp255(alpha);
    const unsigned a = MathRoundToUnsigned(alpha);
    const bool plain = a == 0 || a == 255;
    uint32_t result = a << 24;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        float sum = 0.0f;
        for (unsigned j = 0; j < 4; ++j) {
            for (unsigned i = 0; i < 4; ++i) {
                const uint32_t p = *taps[j][i];
                const float c = (float)((p >> shift) & 0xFF);
                sum += plain ? wy[j] * wx[i] * c : wy[j] * wx[i] * ((float)(p >> 24) * c);
            }
        }
        if (!plain)
            sum /= alpha;
        result |= MathRoundToUnsigned(Clamp255(sum)) << shift;
    }
    return result;
}

void Weights(float t, float s, float* w) {
    w[0] = B0(t, s);
    w[1] = B1(t, s);
    w[2] = B2(t, s);
    w[3] = B3(t, s);
}

} // namespace

void ImgScaleCubic(uint32_t* dest, const Coord2u& destDims, const uint32_t* source, const Coord2u& sourceDims,
                   float sharpness) {
    const float invH = 1.0f / (float)destDims.y, invW = 1.0f / (float)destDims.x;
    for (unsigned y = 0; y < destDims.y; ++y) {
        const float sy = ((float)y + 0.5f) * (float)sourceDims.y * invH - 0.5f;
        const int ky = MathFloorToInt(sy);
        float wy[4];
        Weights(sy - (float)ky, sharpness, wy);
        unsigned rows[4];
        for (unsigned j = 0; j < 4; ++j)
            rows[j] = (unsigned)(ky - 1 + (int)j) % sourceDims.y;
        for (unsigned x = 0; x < destDims.x; ++x) {
            const float sx = ((float)x + 0.5f) * (float)sourceDims.x * invW - 0.5f;
            const int kx = MathFloorToInt(sx);
            float wx[4];
            Weights(sx - (float)kx, sharpness, wx);
            const uint32_t* taps[4][4];
            for (unsigned j = 0; j < 4; ++j)
                for (unsigned i = 0; i < 4; ++i)
                    taps[j][i] = source + (size_t)rows[j] * sourceDims.x + (unsigned)(kx - 1 + (int)i) % sourceDims.x;
            dest[(size_t)y * destDims.x + x] = Filter(taps, wy, wx);
        }
    }
}

void ImgScaleHalve(uint32_t* dest, const Coord2u& destDims, const uint32_t* source, const Coord2u& sourceDims,
                   float sharpness) {
    const float b12 = (4.0f + sharpness) / 8.0f, b03 = -sharpness / 8.0f;
    if (!(b12 == B2(0.5f, sharpness)))
        AssertFail("b12 == B2(0.5f, sharpness)", __FILE__, __LINE__);
    if (!(b03 == B3(0.5f, sharpness)))
        AssertFail("b03 == B3(0.5f, sharpness)", __FILE__, __LINE__);
    const float w[4] = {b03, b12, b12, b03};
    const unsigned maskX = sourceDims.x - 1, maskY = sourceDims.y - 1;
    for (unsigned y = 0; y < destDims.y; ++y) {
        for (unsigned x = 0; x < destDims.x; ++x) {
            const uint32_t* taps[4][4];
            for (unsigned j = 0; j < 4; ++j)
                for (unsigned i = 0; i < 4; ++i)
                    taps[j][i] = source + (size_t)((2 * y + j - 1) & maskY) * sourceDims.x + ((2 * x + i - 1) & maskX);
            dest[(size_t)y * destDims.x + x] = Filter(taps, w, w);
        }
    }
}

void ImgScale(uint32_t* dest, const Coord2u& destDims, const uint32_t* source, const Coord2u& sourceDims,
              float sharpness) {
    if (!destDims.x || !destDims.y || !sourceDims.x || !sourceDims.y)
        return;
    if (MathIsPow2(destDims.x) && MathIsPow2(destDims.y) && sourceDims.x == 2 * destDims.x &&
        sourceDims.y == 2 * destDims.y)
        ImgScaleHalve(dest, destDims, source, sourceDims, sharpness);
    else
        ImgScaleCubic(dest, destDims, source, sourceDims, sharpness);
}
