// Image scaling: the halving weights, the wrap of negative taps by unsigned
// modulo, colour weighted by alpha only between clear and opaque, clamped
// results, and the halving path agreeing with the general one.
#include <gtest/gtest.h>
#include <math.h>
#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/img/imgscale.h"
#include "support/testsupport.h"

namespace {

// The general filter of one destination pixel in double precision, from
// the weights' definition (row index wrap by unsigned modulo).
uint32_t Reference(const std::vector<uint32_t>& src, Coord2u sd, Coord2u dd, unsigned x, unsigned y, double s) {
    // Weights of the four taps around a position t, 0 to 1, past the second tap. They sum to 1 for
    // any s, so a flat area keeps its value; the outer two are zero or negative and deepen as s
    // grows. At t = 0.5 and s = 1 they are -0.125, 0.625, 0.625, -0.125.
    auto w = [s](double t, double* o) {
        o[0] = -s * t + 2 * s * t * t - s * t * t * t;
        o[1] = 1 + (s - 3) * t * t + (2 - s) * t * t * t;
        o[2] = s * t + (3 - 2 * s) * t * t + (s - 2) * t * t * t;
        o[3] = -s * t * t + s * t * t * t;
    };
    // Pixel centres are mapped, not corners: 16 to 8 puts x = 0 at 0.5, midway between texels 0
    // and 1, and 4 to 8 puts it at -0.25. floor turns that into k = -1 and t = 0.75, where a bare
    // cast would give 0 and a negative t.
    const double sy = (y + 0.5) * sd.y / dd.y - 0.5, sx = (x + 0.5) * sd.x / dd.x - 0.5;
    const int ky = (int)floor(sy), kx = (int)floor(sx);
    double wy[4], wx[4];
    w(sy - ky, wy);
    w(sx - kx, wx);
    double a = 0, c[3] = {0, 0, 0}, cw[3] = {0, 0, 0};
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const uint32_t p = src[((unsigned)(ky - 1 + j) % sd.y) * sd.x + (unsigned)(kx - 1 + i) % sd.x];
            const double k = wy[j] * wx[i], pa = p >> 24;
            a += k * pa;
            for (int ch = 0; ch < 3; ++ch) {
                c[ch] += k * ((p >> (8 * ch)) & 255);
                cw[ch] += k * pa * ((p >> (8 * ch)) & 255);
            }
        }
    }
    // Negative taps can carry the sum outside 0..255. The division below uses this clamped but
    // unrounded alpha, and only when ra is 1 to 254, so it never divides by zero.
    a = a < 0 ? 0 : a > 255 ? 255 : a;
    const unsigned ra = (unsigned)lround(a);
    uint32_t out = ra << 24;
    for (int ch = 0; ch < 3; ++ch) {
        double v = (ra == 0 || ra == 255) ? c[ch] : cw[ch] / a;
        v = v < 0 ? 0 : v > 255 ? 255 : v;
        out |= (uint32_t)lround(v) << (8 * ch);
    }
    return out;
}

// Compares channel by channel and allows one step each, since the two sides may round a value near
// a half differently.
void ExpectClose(uint32_t want, uint32_t got, const char* what) {
    for (int ch = 0; ch < 32; ch += 8)
        EXPECT_NEAR((int)((want >> ch) & 255), (int)((got >> ch) & 255), 1) << what << std::hex << " " << want << " " << got;
}

TEST(GrImgScale, HalvingOneColourAndAgreementWithTheGeneralPath) {
    // Each tap wraps onto the same colour, so the result must match exactly, even though alpha
    // 0x80 takes the alpha-weighted branch.
    std::vector<uint32_t> flat(4, 0x80336699), out(1);
    ImgScale(out.data(), Coord2u{1, 1}, flat.data(), Coord2u{2, 2}, 1.0f);
    EXPECT_EQ(0x80336699u, out[0]);
    std::vector<uint32_t> src(16 * 8);
    uint32_t seed = 3;
    for (auto& p : src) {
        seed = seed * 1664525u + 1013904223u;
        p = seed;
    }
    std::vector<uint32_t> halve(8 * 4), cubic(8 * 4);
    ImgScaleHalve(halve.data(), Coord2u{8, 4}, src.data(), Coord2u{16, 8}, 1.0f);
    ImgScaleCubic(cubic.data(), Coord2u{8, 4}, src.data(), Coord2u{16, 8}, 1.0f);
    for (size_t i = 0; i < halve.size(); ++i) {
        ExpectClose(cubic[i], halve[i], "halve vs cubic");
        ExpectClose(Reference(src, Coord2u{16, 8}, Coord2u{8, 4}, (unsigned)i % 8, (unsigned)i / 8, 1.0), halve[i],
                    "reference");
    }
}

TEST(GrImgScale, GeneralPathWrapsAndWeightsByAlpha) {
    struct {
        Coord2u sd, dd;
        float sharpness;
    } cases[] = {
        {{4, 4}, {8, 8}, 0.5f},   // upscaling: the first row reads row -1, the last row
        {{6, 6}, {3, 3}, 1.0f},   // row -1 is (2^32 - 1) mod 6 = 3
        {{5, 3}, {7, 2}, 2.0f},   // sharp: clamped lobes
    };
    uint32_t seed = 11;
    for (auto& k : cases) {
        std::vector<uint32_t> src(k.sd.x * k.sd.y), dst(k.dd.x * k.dd.y);
        for (auto& p : src) {
            seed = seed * 1664525u + 1013904223u;
            // Clear pixels keep random colour bits, which count in the plain sum but weigh nothing
            // in the alpha-weighted one. The others get alpha 128 to 255.
            p = (seed >> 8) % 3 == 0 ? (seed & 0x00FFFFFF) : seed | 0x80000000;  // some fully clear
        }
        ImgScale(dst.data(), k.dd, src.data(), k.sd, k.sharpness);
        for (unsigned y = 0; y < k.dd.y; ++y)
            for (unsigned x = 0; x < k.dd.x; ++x)
                ExpectClose(Reference(src, k.sd, k.dd, x, y, k.sharpness), dst[y * k.dd.x + x], "general");
    }
    // A clear red pixel gives no colour to a half-covered result.
    std::vector<uint32_t> two = {0x00FF0000, 0xFF00FF00};
    std::vector<uint32_t> one(3);
    // The middle pixel samples x = 0.5 with weights -0.0625, 0.5625, 0.5625, -0.0625. Wrapped
    // modulo 2 they give each source pixel one half, so alpha is about 128 and the colour must be
    // pure green.
    ImgScale(one.data(), Coord2u{3, 1}, two.data(), Coord2u{2, 1}, 0.5f);
    for (uint32_t p : one) {
        const unsigned a = p >> 24;
        if (a > 0 && a < 255) {
            EXPECT_EQ(0u, (p >> 16) & 0xFF) << std::hex << p;
        }
    }
}

TEST(GrImgScale, FrontConvertsOtherFormats) {
    // RGB 565 to RGB 565 through ARGB 8888.
    std::vector<uint16_t> src(4 * 4, 0xF800), dst(2 * 2, 0);
    GrImageScale(dst.data(), nullptr, GR_FORMAT_RGB_565, Coord2u{2, 2}, src.data(), nullptr, GR_FORMAT_RGB_565,
                 Coord2u{4, 4}, 1.0f);
    for (uint16_t p : dst)
        EXPECT_EQ(0xF800u, p);
    AssertCapture capture;
    // A destination side of 0 must raise an assertion that names the side, so the capture has to
    // exist before this call.
    GrImageScale(dst.data(), nullptr, GR_FORMAT_RGB_565, Coord2u{0, 2}, src.data(), nullptr, GR_FORMAT_RGB_565,
                 Coord2u{4, 4}, 1.0f);
    EXPECT_TRUE(capture.saw("destDims.x"));
}

} // namespace
