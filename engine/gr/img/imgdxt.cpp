// DXT block codec (see imgdxt.h for the block layouts).
//
// Encoding a colour block: the considered pixels (alpha at or above the
// threshold) become luma/chroma triples; the endpoints are first fitted
// along the triples' widest axis, quantised c0 down and c1 up, then refined
// one 565 field at a time: a move that lowers the block's error is kept and
// tried again, one that does not passes to the next of the six moves.  The
// search ends after the sixth move fails or once the average distance per
// pixel is small.  Nothing here allocates or keeps state.
#include "engine/gr/img/imgdxt.h"
#include <emmintrin.h>
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/gr/img/imgprec.h"

namespace {

uint32_t LoadWord(const uint8_t* p) {
    return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

inline unsigned Red(uint32_t c) { return (c >> 16) & 0xFF; }
inline unsigned Green(uint32_t c) { return (c >> 8) & 0xFF; }
inline unsigned Blue(uint32_t c) { return c & 0xFF; }
inline unsigned Alpha(uint32_t c) { return c >> 24; }
inline uint32_t Pack(unsigned a, unsigned r, unsigned g, unsigned b) {
    return (uint32_t)a << 24 | r << 16 | g << 8 | b;
}

// ---- luma/chroma triples ----
struct Triple {
    uint32_t v[3];  // Y, Cb, Cr
};

inline Triple ToTriple(unsigned r, unsigned g, unsigned b) {
    Triple t;
    t.v[0] = 13992u * r + 47053u * g + 4748u * b;
    t.v[1] = (uint32_t)(32897 * (int32_t)b - 7540 * (int32_t)r - 25356 * (int32_t)g + 8388480);
    t.v[2] = (uint32_t)(32897 * (int32_t)r - 29881 * (int32_t)g - 3015 * (int32_t)b + 8388480);
    return t;
}

unsigned ClampByte(int64_t sum) {
    int64_t v = sum >> 32;  // floor: arithmetic shift
    return v < 0 ? 0u : v > 255 ? 255u : (unsigned)v;
}

void FromTriple(const Triple& t, unsigned* r, unsigned* g, unsigned* b) {
    const int64_t y = (int64_t)t.v[0] * 65536, cb = t.v[1], cr = t.v[2];
    *r = ClampByte(y + 103197 * cr - ((int64_t)201 << 32 | 0x8E600000));
    *g = ClampByte(y - 12272 * cb - 30688 * cr + ((int64_t)83 << 32 | 0xE8400000));
    *b = ClampByte(y + 121613 * cb - ((int64_t)237 << 32 | 0x86500000));
}

inline uint32_t AbsDiff(uint32_t a, uint32_t b) {
    return a > b ? a - b : b - a;
}

inline uint32_t Distance(const Triple& a, const Triple& b) {
    return 2 * AbsDiff(a.v[0], b.v[0]) + AbsDiff(a.v[1], b.v[1]) + AbsDiff(a.v[2], b.v[2]);
}

// ---- palettes ----
uint32_t Widen565(unsigned c) {
    return Pack(0, EQ_UP(8, 5, c >> 11), EQ_UP(8, 6, (c >> 5) & 63), EQ_UP(8, 5, c & 31));
}

} // namespace

void ImgDxtColorPalette(uint32_t* palette4, uint32_t endpoints, bool oneBitAlpha) {
    const unsigned c0 = endpoints & 0xFFFF, c1 = endpoints >> 16;
    const uint32_t p0 = Widen565(c0), p1 = Widen565(c1);
    palette4[0] = p0;
    palette4[1] = p1;
    // Red, green and blue in 10-bit lanes: no lane reaches the next.
    const uint32_t l0 = Red(p0) << 20 | Green(p0) << 10 | Blue(p0);
    const uint32_t l1 = Red(p1) << 20 | Green(p1) << 10 | Blue(p1);
    const uint32_t one = 0x100401;
    auto lanes = [](uint32_t v, unsigned d) {
        return Pack(0, ((v >> 20) & 0x3FF) / d, ((v >> 10) & 0x3FF) / d, (v & 0x3FF) / d);
    };
    if (c0 > c1) {
        palette4[2] = lanes(2 * l0 + l1 + one, 3);
        palette4[3] = lanes(l0 + 2 * l1 + one, 3);
    } else {
        palette4[2] = palette4[3] = lanes(l0 + l1 + one, 2);
    }
    if (oneBitAlpha) {
        for (unsigned i = 0; i < 4; ++i)
            palette4[i] |= 0xFF000000;
        if (c0 <= c1)
            palette4[3] &= 0x00FFFFFF;
    }
}

void ImgDxtAlphaPalette(unsigned* palette8, uint32_t word0) {
    const unsigned a0 = word0 & 0xFF, a1 = (word0 >> 8) & 0xFF;
    palette8[0] = a0;
    palette8[1] = a1;
    if (a0 > a1) {
        for (unsigned k = 1; k <= 6; ++k)
            palette8[k + 1] = ((7 - k) * a0 + k * a1 + 3) / 7;
    } else {
        for (unsigned k = 1; k <= 4; ++k)
            palette8[k + 1] = ((5 - k) * a0 + k * a1 + 2) / 5;
        palette8[6] = 0;
        palette8[7] = 255;
    }
}

bool ImgDxtGetSettings(unsigned format, unsigned* alphaEnc, unsigned* transform) {
    static const uint8_t s_settings[8][2] = {
        {DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE},         {DXT_ALPHA_EXPLICIT, DXT_TRANSFORM_PREMULTIPLY},
        {DXT_ALPHA_EXPLICIT, DXT_TRANSFORM_NONE},     {DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_PREMULTIPLY},
        {DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_NONE}, {DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_ALPHA_ONLY},
        {DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_LUMINANCE}, {DXT_ALPHA_INTERPOLATED, DXT_TRANSFORM_NONE},
    };
    if (format < GR_FORMAT_DXT1 || format > GR_FORMAT_DXTN)
        return false;
    *alphaEnc = s_settings[format - GR_FORMAT_DXT1][0];
    *transform = s_settings[format - GR_FORMAT_DXT1][1];
    return true;
}

// ---- alpha halves ----
namespace {

// Division of x < 2^16 by d (1 to 255) as a multiplication: with
// m = floor((2^32 - 1) / d) + 1, m d - 2^32 < d, so x m / 2^32 lies below
// x / d + 1 / d and its integer part is that of x / d.
inline uint64_t Reciprocal(unsigned d) { return 0xFFFFFFFFu / d + 1ull; }
inline unsigned Divide(unsigned x, uint64_t reciprocal) { return (unsigned)((x * reciprocal) >> 32); }

} // namespace

void ImgDxtEncodeAlphaBlock(uint32_t* half, const uint32_t* pixels) {
    static const unsigned remapTable[8] = {1, 7, 6, 5, 4, 3, 2, 0};
    static const unsigned sixRemap[6] = {0, 2, 3, 4, 5, 1};
    unsigned lo = 255, hi = 0, minA = 255, maxA = 0;
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned a = Alpha(pixels[i]);
        lo = a < lo ? a : lo;
        hi = a > hi ? a : hi;
        if (a != 0 && a < minA)
            minA = a;
        if (a != 255 && a > maxA)
            maxA = a;
    }
    uint64_t codes = 0;
    unsigned a0, a1;
    if (maxA > minA && (hi - lo) * 5 <= (maxA - minA) * 7) {
        a0 = hi;
        a1 = lo;
        const uint64_t inverse = Reciprocal(hi - lo);
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned a = Alpha(pixels[i]);
            unsigned index = Divide(((hi - lo) / 14 + a - lo) * 7, inverse);
            if (!(index < 8)) {
                AssertFail("index < arrsize(remapTable)", __FILE__, __LINE__);
                index = 7;
            }
            codes |= (uint64_t)remapTable[index] << (3 * i);
        }
    } else {
        const unsigned e = minA < 254 ? minA : 254;
        const unsigned f = maxA > e + 1 ? maxA : e + 1;
        a0 = e;
        a1 = f;
        const uint64_t inverse = Reciprocal(f - e);
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned a = Alpha(pixels[i]);
            unsigned code;
            if (a == 0) {
                code = 6;
            } else if (a == 255) {
                code = 7;
            } else {
                unsigned index = Divide(((f - e) / 10 + a - e) * 5, inverse);
                if (!(index <= 5)) {
                    AssertFail("index <= 5", __FILE__, __LINE__);
                    index = 5;
                }
                code = sixRemap[index];
            }
            codes |= (uint64_t)code << (3 * i);
        }
    }
    half[0] = a0 | a1 << 8 | (uint32_t)(codes & 0xFFFF) << 16;
    half[1] = (uint32_t)(codes >> 16);
}

void ImgDxtDecodeAlphaBlock(uint32_t* pixels, const uint32_t* half) {
    unsigned palette[8];
    ImgDxtAlphaPalette(palette, half[0]);
    const uint64_t codes = (half[0] >> 16) | (uint64_t)half[1] << 16;
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFF) | (uint32_t)palette[(codes >> (3 * i)) & 7] << 24;
}

void ImgDxtEncodeAlphaSolid(uint32_t* half, unsigned alpha) {
    if (!(alpha <= 0xff)) {
        AssertFail("alpha <= 0xff", __FILE__, __LINE__);
        alpha = 0xff;
    }
    half[0] = alpha | alpha << 8;
    half[1] = 0;
}

// ---- colour blocks ----
//
// The colour encoder works on four pixels at a time in SSE2 lanes (both
// builds compile the module with SSE2).  Every step is integer arithmetic
// with exact results, apart from the line fit, whose double-precision
// operations are those of a plain per-channel least-squares loop, one for
// one and in the same order: the block encodes to the same bytes however
// it is computed.
namespace {

inline __m128i Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Select4(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
inline __m128i Min4(__m128i a, __m128i b) { return Select4(_mm_cmpgt_epi32(a, b), b, a); }
inline __m128i Max4(__m128i a, __m128i b) { return Select4(_mm_cmpgt_epi32(a, b), a, b); }
inline __m128i AbsDiff4(__m128i a, __m128i b) {
    const __m128i d = _mm_sub_epi32(a, b);
    const __m128i s = _mm_srai_epi32(d, 31);
    return _mm_sub_epi32(_mm_xor_si128(d, s), s);
}
inline uint32_t Lane0(__m128i v) { return (uint32_t)_mm_cvtsi128_si32(v); }
inline __m128i Swap64(__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)); }
inline __m128i Swap32(__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)); }
inline uint32_t HorizontalSum(__m128i v) {
    v = _mm_add_epi32(v, Swap64(v));
    return Lane0(_mm_add_epi32(v, Swap32(v)));
}
inline uint32_t HorizontalMin(__m128i v) {
    v = Min4(v, Swap64(v));
    return Lane0(Min4(v, Swap32(v)));
}
inline uint32_t HorizontalMax(__m128i v) {
    v = Max4(v, Swap64(v));
    return Lane0(Max4(v, Swap32(v)));
}
inline unsigned PopCount16(unsigned v) {
    v = v - ((v >> 1) & 0x5555);
    v = (v & 0x3333) + ((v >> 2) & 0x3333);
    v = (v + (v >> 4)) & 0x0F0F;
    return (v + (v >> 8)) & 0x1F;
}

// The considered pixels of a colour block as rows of their triples' values
// (each below 2^24; 0 for a pixel not considered), the same scaled for the
// distance keys (8 Y, 4 Cb, 4 Cr), the mask, and the channel sums.
struct BlockRows {
    __m128i v[3][4];        // Y, Cb, Cr
    __m128i scaled[3][4];   // 8 Y, 4 Cb, 4 Cr
    __m128i considered[4];  // all bits set for a considered pixel
    unsigned mask;          // bit i set for a considered pixel i
    unsigned n;
    bool transparent;
    bool uniform;   // every considered pixel has the same colour
    Triple first;   // the triple of the first considered pixel, when uniform
    int sums[3];    // blue, green, red of the considered pixels
};

// Sets the mask and count of the pixels whose alpha is at least threshold.
void LoadMask(BlockRows* rows, const uint32_t* pixels, unsigned threshold) {
    const __m128i below = _mm_set1_epi32((int)threshold - 1);
    unsigned mask = 0;
    for (unsigned g = 0; g < 4; ++g) {
        rows->considered[g] = _mm_cmpgt_epi32(_mm_srli_epi32(Load4(pixels + 4 * g), 24), below);
        mask |= (unsigned)_mm_movemask_ps(_mm_castsi128_ps(rows->considered[g])) << (4 * g);
    }
    rows->mask = mask;
    rows->n = PopCount16(mask);
    rows->transparent = rows->n < 16;
}

// The triples of the considered pixels into the rows, with their minima and
// maxima.  Y = 13992 R + 47053 G + 4748 B and the chroma sums are built from
// 16-bit products (a weight above 32767 split into a shift and a
// remainder): each lane holds the exact 32-bit result.
inline void Triples4(__m128i br, __m128i gr, __m128i* t) {
    const __m128i bias = _mm_set1_epi32(8388480), low16 = _mm_set1_epi32(0xFFFF);
    const __m128i kY = _mm_set_epi16(13992, 4748, 13992, 4748, 13992, 4748, 13992, 4748);
    const __m128i kCb = _mm_set_epi16(-7540, 129, -7540, 129, -7540, 129, -7540, 129);
    const __m128i kCr = _mm_set_epi16(129, -3015, 129, -3015, 129, -3015, 129, -3015);
    const __m128i kYg = _mm_set1_epi32(-18483 & 0xFFFF), kCbg = _mm_set1_epi32(-25356 & 0xFFFF),
                  kCrg = _mm_set1_epi32(-29881 & 0xFFFF);
    t[0] = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(br, kY), _mm_madd_epi16(gr, kYg)), _mm_slli_epi32(gr, 16));
    t[1] = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(br, kCb), _mm_madd_epi16(gr, kCbg)),
                         _mm_add_epi32(_mm_slli_epi32(_mm_and_si128(br, low16), 15), bias));
    t[2] = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(br, kCr), _mm_madd_epi16(gr, kCrg)),
                         _mm_add_epi32(_mm_slli_epi32(_mm_srli_epi32(br, 16), 15), bias));
}

void LoadTriples(BlockRows* rows, const uint32_t* pixels, uint32_t* minV, uint32_t* maxV) {
    __m128i lo[3], hi[3], sumBR = _mm_setzero_si128(), sumG = _mm_setzero_si128();
    for (unsigned c = 0; c < 3; ++c) {
        lo[c] = _mm_set1_epi32(0x7FFFFFFF);
        hi[c] = _mm_setzero_si128();
    }
    for (unsigned g = 0; g < 4; ++g) {
        const __m128i m = rows->considered[g];
        const __m128i px = _mm_and_si128(Load4(pixels + 4 * g), m);
        const __m128i br = _mm_and_si128(px, _mm_set1_epi32(0x00FF00FF));      // blue | red << 16
        const __m128i gr = _mm_and_si128(_mm_srli_epi32(px, 8), _mm_set1_epi32(0xFF));  // green
        sumBR = _mm_add_epi32(sumBR, br);
        sumG = _mm_add_epi32(sumG, gr);
        __m128i t[3];
        Triples4(br, gr, t);
        for (unsigned c = 0; c < 3; ++c) {
            const __m128i v = _mm_and_si128(t[c], m);
            rows->v[c][g] = v;
            lo[c] = Min4(lo[c], Select4(m, v, _mm_set1_epi32(0x7FFFFFFF)));
            hi[c] = Max4(hi[c], v);
        }
        rows->scaled[0][g] = _mm_slli_epi32(rows->v[0][g], 3);
        rows->scaled[1][g] = _mm_slli_epi32(rows->v[1][g], 2);
        rows->scaled[2][g] = _mm_slli_epi32(rows->v[2][g], 2);
    }
    rows->uniform = true;
    for (unsigned c = 0; c < 3; ++c) {
        minV[c] = HorizontalMin(lo[c]);
        maxV[c] = HorizontalMax(hi[c]);
        rows->uniform = rows->uniform && minV[c] == maxV[c];
        rows->first.v[c] = minV[c];
    }
    const uint32_t br = HorizontalSum(sumBR);
    rows->sums[0] = (int)(br & 0xFFFF);
    rows->sums[1] = (int)HorizontalSum(sumG);
    rows->sums[2] = (int)(br >> 16);
}

inline uint32_t RowValue(const __m128i* row, unsigned i) {
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), row[i / 4]);
    return lanes[i % 4];
}

// Least-squares values of the two channels other than the axis at the axis
// ends, in double precision: mean x = sum x / n, Sxx = sum (x - mean)^2,
// Sxv = sum (x - mean) v over the considered pixels in pixel order; when
// Sxx >= 1 and |Sxv / Sxx| <= 100 the slope is Sxv / Sxx and the offset
// (sum v - slope sum x) / n, else slope 0 and offset sum v / n.  The sums of
// values are exact (integers below 2^28), and Sxx is the same for both
// channels.
void FitChannels(const BlockRows& rows, unsigned axis, uint32_t axisMin, uint32_t axisMax, Triple* p0, Triple* p1) {
    const unsigned n = rows.n;
    const unsigned c1 = axis == 0 ? 1 : 0, c2 = axis == 2 ? 1 : 2;
    alignas(16) uint32_t x[16], v1[16], v2[16];
    for (unsigned g = 0; g < 4; ++g) {
        _mm_store_si128(reinterpret_cast<__m128i*>(x + 4 * g), rows.v[axis][g]);
        _mm_store_si128(reinterpret_cast<__m128i*>(v1 + 4 * g), rows.v[c1][g]);
        _mm_store_si128(reinterpret_cast<__m128i*>(v2 + 4 * g), rows.v[c2][g]);
    }
    uint32_t sumXi = 0, sumV1 = 0, sumV2 = 0;  // pixels not considered hold 0
    for (unsigned i = 0; i < 16; ++i) {
        sumXi += x[i];
        sumV1 += v1[i];
        sumV2 += v2[i];
    }
    const double sumX = sumXi;
    double sxx = 0, sxv1 = 0, sxv2 = 0;
    if (axisMin != axisMax) {  // else every x - mean is 0: Sxx = 0
        const double meanX = sumX / n;
        for (unsigned i = 0; i < 16; ++i) {
            if (rows.mask >> i & 1) {
                const double dx = x[i] - meanX;
                sxx += dx * dx;
                sxv1 += dx * v1[i];
                sxv2 += dx * v2[i];
            }
        }
    }
    const unsigned channels[2] = {c1, c2};
    const uint32_t sumsV[2] = {sumV1, sumV2};
    const double sxv[2] = {sxv1, sxv2};
    for (unsigned k = 0; k < 2; ++k) {
        const double sumV = sumsV[k];
        double slope = 0, offset = sumV / n;
        if (sxx >= 1.0) {
            const double s = sxv[k] / sxx;
            if (s <= 100.0 && s >= -100.0) {
                slope = s;
                offset = (sumV - slope * sumX) / n;
            }
        }
        auto at = [&](uint32_t x) {
            double v = slope * x + offset;
            if (!(v >= 0.0))
                v = 0.0;
            if (v > 4294967295.0)
                v = 4294967295.0;
            return (uint32_t)v;
        };
        p0->v[channels[k]] = at(axisMin);
        p1->v[channels[k]] = at(axisMax);
    }
}

// A candidate's palette as ImgDxtColorPalette builds it (alpha aside):
// blue, green and red of each entry.
void BuildPalette(unsigned (*p)[3], unsigned e0, unsigned e1) {
    p[0][0] = EQ_UP(8, 5, e0 & 31);
    p[0][1] = EQ_UP(8, 6, (e0 >> 5) & 63);
    p[0][2] = EQ_UP(8, 5, e0 >> 11);
    p[1][0] = EQ_UP(8, 5, e1 & 31);
    p[1][1] = EQ_UP(8, 6, (e1 >> 5) & 63);
    p[1][2] = EQ_UP(8, 5, e1 >> 11);
    if (e0 > e1) {
        for (unsigned c = 0; c < 3; ++c) {
            p[2][c] = (2 * p[0][c] + p[1][c] + 1) / 3;
            p[3][c] = (p[0][c] + 2 * p[1][c] + 1) / 3;
        }
    } else {
        for (unsigned c = 0; c < 3; ++c)
            p[2][c] = p[3][c] = (p[0][c] + p[1][c] + 1) / 2;
    }
}

// An evaluated candidate: palette, error and each pixel's entry (3 for a
// pixel not considered).
struct Evaluation {
    unsigned rgb[4][3];
    uint32_t error;
    __m128i best[4];
};

// Index assignment: each considered pixel takes the entry at the least
// distance (the first on ties); the error is the sum of those distances.
// Each pixel's key for entry k is 4 d + k (d below 2^26, so the key below
// 2^28): the least key gives both the least distance and the first entry
// at it.
template <unsigned ENTRIES>
void Assign(Evaluation* ev, const BlockRows& rows) {
    const unsigned (*p)[3] = ev->rgb;
    __m128i t[3];
    Triples4(_mm_set_epi32((int)(p[3][0] | p[3][2] << 16), (int)(p[2][0] | p[2][2] << 16),
                           (int)(p[1][0] | p[1][2] << 16), (int)(p[0][0] | p[0][2] << 16)),
             _mm_set_epi32((int)p[3][1], (int)p[2][1], (int)p[1][1], (int)p[0][1]), t);
    t[0] = _mm_slli_epi32(t[0], 3);
    t[1] = _mm_slli_epi32(t[1], 2);
    t[2] = _mm_slli_epi32(t[2], 2);
    __m128i pt[4][3];
    for (unsigned c = 0; c < 3; ++c) {
        pt[0][c] = _mm_shuffle_epi32(t[c], 0x00);
        pt[1][c] = _mm_shuffle_epi32(t[c], 0x55);
        pt[2][c] = _mm_shuffle_epi32(t[c], 0xAA);
        pt[3][c] = _mm_shuffle_epi32(t[c], 0xFF);
    }
    __m128i error = _mm_setzero_si128();
    for (unsigned g = 0; g < 4; ++g) {
        const __m128i y = rows.scaled[0][g], cb = rows.scaled[1][g], cr = rows.scaled[2][g];
        __m128i key = _mm_add_epi32(AbsDiff4(y, pt[0][0]), _mm_add_epi32(AbsDiff4(cb, pt[0][1]), AbsDiff4(cr, pt[0][2])));
        for (unsigned k = 1; k < ENTRIES; ++k) {
            const __m128i d = _mm_add_epi32(_mm_add_epi32(AbsDiff4(y, pt[k][0]), _mm_set1_epi32((int)k)),
                                            _mm_add_epi32(AbsDiff4(cb, pt[k][1]), AbsDiff4(cr, pt[k][2])));
            key = _mm_xor_si128(key, _mm_and_si128(_mm_xor_si128(key, d), _mm_cmpgt_epi32(key, d)));
        }
        const __m128i considered = rows.considered[g];
        error = _mm_add_epi32(error, _mm_and_si128(_mm_srli_epi32(key, 2), considered));
        ev->best[g] = _mm_or_si128(_mm_and_si128(key, _mm_set1_epi32(3)), _mm_andnot_si128(considered, _mm_set1_epi32(3)));
    }
    ev->error = HorizontalSum(error);
}

// The same for a block whose considered pixels all have one colour.
void AssignUniform(Evaluation* ev, const BlockRows& rows, unsigned entries) {
    uint32_t bestDistance = 0;
    unsigned best = 0;
    for (unsigned k = 0; k < entries; ++k) {
        const Triple t = ToTriple(ev->rgb[k][2], ev->rgb[k][1], ev->rgb[k][0]);
        const uint32_t d = Distance(rows.first, t);
        if (k == 0 || d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    for (unsigned g = 0; g < 4; ++g)
        ev->best[g] = Select4(rows.considered[g], _mm_set1_epi32((int)best), _mm_set1_epi32(3));
    ev->error = rows.n * bestDistance;
}

void Evaluate(Evaluation* ev, unsigned e0, unsigned e1, const BlockRows& rows) {
    if (e0 != e1 && (e0 > e1) != !rows.transparent)
        AssertFail("(endpoint[0] > endpoint[1]) == (!transparent)", __FILE__, __LINE__);
    BuildPalette(ev->rgb, e0, e1);
    if (rows.uniform)
        AssignUniform(ev, rows, rows.transparent ? 3 : 4);
    else if (rows.transparent)
        Assign<3>(ev, rows);
    else
        Assign<4>(ev, rows);
}

// The index word of an evaluation, and the signed sums over the considered
// pixels of the pixels' blue, green and red minus those of their entries.
uint32_t IndexWord(const Evaluation& ev, const BlockRows& rows, int* sums) {
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(ev.best[0], ev.best[1]), _mm_packs_epi32(ev.best[2], ev.best[3]));
    unsigned counts[4];
    for (unsigned k = 0; k < 4; ++k)
        counts[k] = PopCount16((unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8((char)k))) & rows.mask);
    for (unsigned c = 0; c < 3; ++c)
        sums[c] = rows.sums[c] - (int)(counts[0] * ev.rgb[0][c] + counts[1] * ev.rgb[1][c] +
                                       counts[2] * ev.rgb[2][c] + counts[3] * ev.rgb[3][c]);
    // Two bits per byte into two bits per pixel.
    uint64_t half[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(half), bytes);
    uint32_t indices = 0;
    for (unsigned h = 0; h < 2; ++h) {
        uint64_t t = half[h];
        t = (t | t >> 6) & 0x000F000F000F000Full;
        t = (t | t >> 12) & 0x000000FF000000FFull;
        t = (t | t >> 24) & 0xFFFF;
        indices |= (uint32_t)t << (16 * h);
    }
    return indices;
}

void EncodeColorBlock(uint32_t* words, const uint32_t* pixels, unsigned threshold) {
    BlockRows rows;
    LoadMask(&rows, pixels, threshold);
    const unsigned n = rows.n;
    if (n == 0) {
        const unsigned q = EQ_DN(5, 8, Red(pixels[0])) << 11 | EQ_DN(6, 8, Green(pixels[0])) << 5 |
                           EQ_DN(5, 8, Blue(pixels[0]));
        words[0] = q ? (q - 1) | q << 16 : 0x00010000;
        words[1] = 0xFFFFFFFF;
        return;
    }
    uint32_t minV[3], maxV[3];
    LoadTriples(&rows, pixels, minV, maxV);

    // Endpoint fit along the widest axis.
    const uint32_t dY = 2 * (maxV[0] - minV[0]), dCb = maxV[1] - minV[1], dCr = maxV[2] - minV[2];
    unsigned axis = 0;
    if (dY < dCb)
        axis = 1;
    if ((dY > dCb ? dY : dCb) < dCr)
        axis = 2;
    Triple p0, p1;
    if (rows.uniform) {
        // One colour: Sxx is 0, so each channel's fit is its mean, the
        // colour's own value (n v / n is exact).
        p0 = p1 = rows.first;
    } else {
        p0.v[axis] = minV[axis];
        p1.v[axis] = maxV[axis];
        FitChannels(rows, axis, minV[axis], maxV[axis], &p0, &p1);
    }
    unsigned r0, g0, b0, r1, g1, b1;
    FromTriple(p0, &r0, &g0, &b0);
    FromTriple(p1, &r1, &g1, &b1);
    unsigned c0 = (31 * r0 / 255) << 11 | (63 * g0 / 255) << 5 | (31 * b0 / 255);
    unsigned c1 = ((31 * r1 + 254) / 255) << 11 | ((63 * g1 + 254) / 255) << 5 | ((31 * b1 + 254) / 255);
    if (c0 == c1) {
        if ((c1 & 31) == 31)
            --c0;
        else
            ++c1;
    }
    if ((c0 < c1) != rows.transparent) {
        const unsigned t = c0;
        c0 = c1;
        c1 = t;
    }

    // Refinement by single field moves.  A candidate equal to the result
    // kept before the present one is known to be worse and is not measured
    // again.
    static const unsigned s_fieldShift[3] = {0, 5, 11};
    static const unsigned s_fieldMask[3] = {31, 63, 31};
    Evaluation ev;
    unsigned cand[2] = {c0, c1}, kept[2] = {0, 0};
    uint32_t keptError = 0xFFFFFFFF, keptIndices = 0;
    int keptSums[3] = {0, 0, 0};
    uint32_t earlier = 0;  // endpoints of the result kept before, once there is one
    bool hasEarlier = false;
    const uint32_t enough = n * 524288u;
    unsigned m = 0;
    for (;;) {
        if (!hasEarlier || (cand[0] | cand[1] << 16) != earlier) {
            Evaluate(&ev, cand[0], cand[1], rows);
            if (ev.error < keptError) {
                hasEarlier = keptError != 0xFFFFFFFF;
                earlier = kept[0] | kept[1] << 16;
                kept[0] = cand[0];
                kept[1] = cand[1];
                keptError = ev.error;
                if (keptError < enough) {
                    keptIndices = IndexWord(ev, rows, keptSums);
                    break;
                }
                keptIndices = IndexWord(ev, rows, keptSums);
                if (m > 0)
                    --m;
            }
        }
        if (m / 2 == 3)
            break;
        const unsigned channel = m / 2, which = m % 2;
        const unsigned shift = s_fieldShift[channel], mask = s_fieldMask[channel];
        cand[0] = kept[0];
        cand[1] = kept[1];
        const unsigned field = (cand[which] >> shift) & mask;
        const unsigned moved = (keptSums[channel] >= 1 ? field + 1 : field - 1) & mask;
        cand[which] = (cand[which] & ~(mask << shift)) | moved << shift;
        if ((cand[0] < cand[1]) != rows.transparent) {
            const unsigned t = cand[0];
            cand[0] = cand[1];
            cand[1] = t;
        }
        ++m;
    }
    words[0] = kept[0] | kept[1] << 16;
    words[1] = keptIndices;
}

} // namespace

void ImgDxtEncodeBlock(uint32_t* out, unsigned* wordCount, uint32_t* pixels, unsigned alphaEnc, unsigned transform) {
    *wordCount = 0;
    if (transform == DXT_TRANSFORM_LUMINANCE) {
        for (unsigned i = 0; i < 16; ++i) {
            unsigned m = Red(pixels[i]);
            m = Green(pixels[i]) > m ? Green(pixels[i]) : m;
            m = Blue(pixels[i]) > m ? Blue(pixels[i]) : m;
            pixels[i] = (pixels[i] & 0x00FFFFFF) | (uint32_t)m << 24;
        }
    }
    bool alphaHalf = false;
    if (alphaEnc == DXT_ALPHA_EXPLICIT) {
        uint64_t nibbles = 0;
        for (unsigned i = 0; i < 16; ++i)
            nibbles |= (uint64_t)((15 * Alpha(pixels[i]) + 128) / 255) << (4 * i);
        out[0] = (uint32_t)nibbles;
        out[1] = (uint32_t)(nibbles >> 32);
        alphaHalf = true;
    } else if (alphaEnc == DXT_ALPHA_INTERPOLATED) {
        ImgDxtEncodeAlphaBlock(out, pixels);
        alphaHalf = true;
    }
    if (alphaHalf)
        *wordCount = 2;
    if (transform == DXT_TRANSFORM_ALPHA_ONLY)
        return;
    if (transform != DXT_TRANSFORM_NONE) {
        if (alphaEnc == DXT_ALPHA_EXPLICIT) {
            const uint64_t nibbles = out[0] | (uint64_t)out[1] << 32;
            for (unsigned i = 0; i < 16; ++i)
                pixels[i] = (pixels[i] & 0x00FFFFFF) | (uint32_t)(17 * ((nibbles >> (4 * i)) & 15)) << 24;
        } else if (alphaEnc == DXT_ALPHA_INTERPOLATED) {
            ImgDxtDecodeAlphaBlock(pixels, out);
        }
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned a = Alpha(pixels[i]);
            unsigned c[3] = {Red(pixels[i]), Green(pixels[i]), Blue(pixels[i])};
            for (unsigned k = 0; k < 3; ++k) {
                if (transform == DXT_TRANSFORM_PREMULTIPLY) {
                    c[k] = (c[k] * a + 128) / 255;
                } else if (transform == DXT_TRANSFORM_LUMINANCE) {
                    if (a == 0) {
                        c[k] = 0;
                    } else {
                        const unsigned v = (255 * c[k] + a / 2) / a;
                        c[k] = v < 255 ? v : 255;
                    }
                }
            }
            pixels[i] = Pack(a, c[0], c[1], c[2]);
        }
    }
    EncodeColorBlock(out + *wordCount, pixels, alphaEnc == DXT_ALPHA_1BIT ? 128 : 0);
    *wordCount += 2;
}

void ImgDxtDecodeBlock(uint32_t* pixels, const void* block, unsigned alphaEnc, unsigned transform) {
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    if (alphaEnc < DXT_ALPHA_1BIT || alphaEnc > DXT_ALPHA_INTERPOLATED) {
        AssertFail("No valid case for switch variable 'alphaEnc'", __FILE__, __LINE__);
        memset(pixels, 0, 16 * sizeof(uint32_t));
        return;
    }
    uint32_t palette[4] = {0, 0, 0, 0};
    uint32_t indices = 0;
    if (transform != DXT_TRANSFORM_ALPHA_ONLY) {
        const uint8_t* color = bytes + (alphaEnc == DXT_ALPHA_1BIT ? 0 : 8);
        ImgDxtColorPalette(palette, LoadWord(color), alphaEnc == DXT_ALPHA_1BIT);
        indices = LoadWord(color + 4);
    }
    for (unsigned i = 0; i < 16; ++i)
        pixels[i] = palette[(indices >> (2 * i)) & 3];
    if (alphaEnc == DXT_ALPHA_EXPLICIT) {
        const uint64_t nibbles = LoadWord(bytes) | (uint64_t)LoadWord(bytes + 4) << 32;
        for (unsigned i = 0; i < 16; ++i)
            pixels[i] |= (uint32_t)(17 * ((nibbles >> (4 * i)) & 15)) << 24;
    } else if (alphaEnc == DXT_ALPHA_INTERPOLATED) {
        const uint32_t half[2] = {LoadWord(bytes), LoadWord(bytes + 4)};
        ImgDxtDecodeAlphaBlock(pixels, half);
    }
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned a = Alpha(pixels[i]);
        unsigned c[3] = {Red(pixels[i]), Green(pixels[i]), Blue(pixels[i])};
        if (transform == DXT_TRANSFORM_PREMULTIPLY) {
            if (a == 0)
                continue;
            for (unsigned k = 0; k < 3; ++k) {
                const unsigned v = (255 * c[k] + a / 2) / a;
                c[k] = v < 255 ? v : 255;
            }
            pixels[i] = Pack(a, c[0], c[1], c[2]);
        } else if (transform == DXT_TRANSFORM_LUMINANCE) {
            for (unsigned k = 0; k < 3; ++k)
                c[k] = (c[k] * a + 128) / 255;
            pixels[i] = Pack(255, c[0], c[1], c[2]);
        }
    }
}

// ---- solid blocks ----
void ImgDxtEncodeSolid(uint32_t* block, uint32_t color, bool threeColorAllowed) {
    const unsigned bits[3] = {5, 6, 5};  // red, green, blue
    const unsigned shifts[3] = {11, 5, 0};
    const unsigned values[3] = {Red(color), Green(color), Blue(color)};
    unsigned a = 0, b = 0, k = 0, weights = 0;
    for (unsigned c = 0; c < 3; ++c) {
        const unsigned v = values[c];
        unsigned lo, wLo, wHi;
        if (bits[c] == 5) {
            lo = (v - v / 32) / 8;
            wLo = EQ_UP(8, 5, lo);
            wHi = lo + 1 < 32 ? EQ_UP(8, 5, lo + 1) : 264;
        } else {
            lo = (v - v / 64) / 4;
            wLo = EQ_UP(8, 6, lo);
            wHi = lo + 1 < 64 ? EQ_UP(8, 6, lo + 1) : 260;
        }
        const unsigned t = 12 * (v - wLo) / (wHi - wLo);
        unsigned first = lo, second = lo;
        if (t >= 10)
            first = second = lo + 1;
        else if (t >= 6)
            first = lo + 1;
        else if (t >= 2)
            second = lo + 1;
        a |= first << shifts[c];
        b |= second << shifts[c];
        if (first != second) {
            ++k;
            weights += first == lo ? t : 12 - t;
        }
    }
    unsigned avg = k ? (weights + k / 2) / k : 0;
    const bool three = threeColorAllowed && (k == 0 || avg == 5 || avg == 6);
    if (k == 0 && !three) {
        if (b == 0xFFFF) {
            --a;
            avg = 12;
        } else {
            ++b;
            avg = 0;
        }
    }
    unsigned c0 = a, c1 = b;
    if (three != (a <= b)) {
        c0 = b;
        c1 = a;
        avg = 12 - avg;
    }
    unsigned index;
    if (three)
        index = 2;
    else
        index = avg < 2 ? 0 : avg < 6 ? 2 : avg < 10 ? 3 : 1;
    block[0] = c0 | c1 << 16;
    block[1] = index * 0x55555555u;
}
