// DXT block codec (see imgdxt.h for the block layouts).
//
// Encoding a colour block: the considered pixels (alpha at or above the
// threshold) become luma/chroma triples; the endpoints are first fitted
// along the triples' widest axis, quantised c0 down and c1 up, then refined
// one 565 field at a time: a move that lowers the block's error is kept and
// tried again, one that does not passes to the next of the six moves.  The
// search ends after the sixth move fails or once the average distance per
// pixel is small.  Nothing here allocates; the one piece of state is the
// instruction set the colour encoder runs in, chosen once (see colour
// blocks below).
#include "engine/gr/img/imgdxt.h"
#include <cpuid.h>
#include <emmintrin.h>
#include <immintrin.h>
#include <string.h>

#include <atomic>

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
//
// The interpolated half works on the 16 alphas as bytes and 16-bit lanes
// (SSE2).  A pixel's step floor(N / d) (N below 2^11, d from 1 to 255) is
// the truncated single-precision quotient: exact, as the rounded quotient
// of an exact multiple is that integer, and any other lies at least 1 / d
// below the next integer, far more than the rounding error (N 2^-24).  The
// step is capped one past the largest, for the check that it stays in its
// table.
namespace {

inline __m128i MinBytes(__m128i v) {
    v = _mm_min_epu8(v, _mm_srli_si128(v, 8));
    v = _mm_min_epu8(v, _mm_srli_si128(v, 4));
    v = _mm_min_epu8(v, _mm_srli_si128(v, 2));
    return _mm_min_epu8(v, _mm_srli_si128(v, 1));
}

inline __m128i MaxBytes(__m128i v) {
    v = _mm_max_epu8(v, _mm_srli_si128(v, 8));
    v = _mm_max_epu8(v, _mm_srli_si128(v, 4));
    v = _mm_max_epu8(v, _mm_srli_si128(v, 2));
    return _mm_max_epu8(v, _mm_srli_si128(v, 1));
}

// The steps floor(n / d) of the 16-bit lanes of n (0 where n is
// negative), at most `limit`.
inline __m128i Steps(__m128i n, unsigned d, unsigned limit) {
    const __m128 divisor = _mm_set1_ps((float)d);
    const __m128i sign = _mm_srai_epi16(n, 15);
    const __m128i lo = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(n, sign)), divisor));
    const __m128i hi = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(n, sign)), divisor));
    const __m128i s = _mm_max_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
    return _mm_min_epi16(s, _mm_set1_epi16((short)limit));
}

// Sixteen 3-bit codes in 16-bit lanes (pixels 0-7, 8-15) into 48 bits,
// pixel 0 lowest: pairs, fours and eights joined by multiply-adds.
inline uint64_t PackCodes(__m128i lo, __m128i hi) {
    const __m128i p = _mm_packs_epi32(_mm_madd_epi16(lo, _mm_set1_epi32(8 << 16 | 1)),
                                      _mm_madd_epi16(hi, _mm_set1_epi32(8 << 16 | 1)));  // 6 bits each
    const __m128i q = _mm_madd_epi16(p, _mm_set1_epi32(64 << 16 | 1));                    // 12 bits each
    const __m128i r = _mm_madd_epi16(_mm_packs_epi32(q, q), _mm_set1_epi32(4096 << 16 | 1));  // 24 bits each
    const uint32_t r0 = (uint32_t)_mm_cvtsi128_si32(r), r1 = (uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(r, 4));
    return r0 | (uint64_t)r1 << 24;
}

} // namespace

void ImgDxtEncodeAlphaBlock(uint32_t* half, const uint32_t* pixels) {
    __m128i a32[4];
    for (unsigned g = 0; g < 4; ++g)
        a32[g] = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4 * g)), 24);
    const __m128i lo16 = _mm_packs_epi32(a32[0], a32[1]), hi16 = _mm_packs_epi32(a32[2], a32[3]);  // pixels 0-7, 8-15
    const __m128i bytes = _mm_packus_epi16(lo16, hi16);
    const __m128i zero = _mm_setzero_si128();
    const unsigned lo = (unsigned)_mm_cvtsi128_si32(MinBytes(bytes)) & 0xFF;
    const unsigned hi = (unsigned)_mm_cvtsi128_si32(MaxBytes(bytes)) & 0xFF;
    if (lo == hi) {
        // One alpha v (the common opaque block): a six-value half.  v = 0
        // has no minA (255) and v = 255 no maxA (0), so both give e = 254,
        // f = 255 and code 6 or 7; any other v gives e = v, f = v + 1 and
        // step 0, code 0.
        const bool edge = lo == 0 || lo == 255;
        const unsigned e = edge ? 254 : lo;
        const uint64_t codes = 0xFFFFFFFFFFFFull / 7 * (lo == 0 ? 6 : lo == 255 ? 7 : 0);
        half[0] = e | (e + 1) << 8 | (uint32_t)(codes & 0xFFFF) << 16;
        half[1] = (uint32_t)(codes >> 16);
        return;
    }
    // minA: the least alpha other than 0 (255 when none); maxA: the largest other than 255 (0 when none).
    const unsigned minA = (unsigned)_mm_cvtsi128_si32(MinBytes(_mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, zero)))) & 0xFF;
    const unsigned maxA =
        (unsigned)_mm_cvtsi128_si32(MaxBytes(_mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(-1)), bytes))) & 0xFF;
    unsigned a0, a1;
    __m128i code[2];
    bool outOfTable;
    if (maxA > minA && (hi - lo) * 5 <= (maxA - minA) * 7) {
        // Eight values: a0 = hi, a1 = lo; step s = ((hi - lo) / 14 + a - lo) 7 / (hi - lo),
        // code {1, 7, 6, 5, 4, 3, 2, 0}[s]: 8 - s, but 1 for step 0 and 0 for step 7.
        a0 = hi;
        a1 = lo;
        const unsigned d = hi - lo;
        const __m128i bias = _mm_set1_epi16((short)(d / 14 - lo));
        __m128i over = zero;
        for (unsigned h = 0; h < 2; ++h) {
            const __m128i a = h ? hi16 : lo16;
            const __m128i n = _mm_mullo_epi16(_mm_add_epi16(a, bias), _mm_set1_epi16(7));
            const __m128i s = Steps(n, d, 8);
            over = _mm_or_si128(over, _mm_cmpgt_epi16(s, _mm_set1_epi16(7)));
            __m128i c = _mm_sub_epi16(_mm_set1_epi16(8), s);
            c = _mm_add_epi16(c, _mm_cmpeq_epi16(s, _mm_set1_epi16(7)));
            c = _mm_sub_epi16(c, _mm_and_si128(_mm_cmpeq_epi16(s, zero), _mm_set1_epi16(7)));
            code[h] = c;
        }
        outOfTable = _mm_movemask_epi8(over) != 0;
        if (outOfTable)
            AssertFail("index < arrsize(remapTable)", __FILE__, __LINE__);
    } else {
        // Six values: a0 = e, a1 = f; alpha 0 code 6, 255 code 7, others
        // step s = ((f - e) / 10 + a - e) 5 / (f - e), code {0, 2, 3, 4, 5, 1}[s].
        const unsigned e = minA < 254 ? minA : 254;
        const unsigned f = maxA > e + 1 ? maxA : e + 1;
        a0 = e;
        a1 = f;
        const unsigned d = f - e;
        const __m128i bias = _mm_set1_epi16((short)(d / 10 - e));
        __m128i over = zero;
        for (unsigned h = 0; h < 2; ++h) {
            const __m128i a = h ? hi16 : lo16;
            const __m128i n = _mm_mullo_epi16(_mm_add_epi16(a, bias), _mm_set1_epi16(5));
            const __m128i s = Steps(n, d, 6);
            const __m128i zeroA = _mm_cmpeq_epi16(a, zero), fullA = _mm_cmpeq_epi16(a, _mm_set1_epi16(255));
            const __m128i extreme = _mm_or_si128(zeroA, fullA);
            over = _mm_or_si128(over, _mm_andnot_si128(extreme, _mm_cmpgt_epi16(s, _mm_set1_epi16(5))));
            __m128i c = _mm_add_epi16(_mm_add_epi16(s, _mm_set1_epi16(1)), _mm_cmpeq_epi16(s, zero));
            c = _mm_sub_epi16(c, _mm_and_si128(_mm_cmpeq_epi16(s, _mm_set1_epi16(5)), _mm_set1_epi16(5)));
            c = _mm_or_si128(_mm_andnot_si128(extreme, c),
                             _mm_or_si128(_mm_and_si128(zeroA, _mm_set1_epi16(6)), _mm_and_si128(fullA, _mm_set1_epi16(7))));
            code[h] = c;
        }
        outOfTable = _mm_movemask_epi8(over) != 0;
        if (outOfTable)
            AssertFail("index <= 5", __FILE__, __LINE__);
    }
    if (outOfTable) {  // keep every code within 3 bits after a failed check
        code[0] = _mm_and_si128(code[0], _mm_set1_epi16(7));
        code[1] = _mm_and_si128(code[1], _mm_set1_epi16(7));
    }
    const uint64_t codes = PackCodes(code[0], code[1]);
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
// The colour encoder (imgdxtcolor.inl) works on four pixels at a time in
// SSE2 lanes (both builds compile the module with SSE2).  It is compiled
// twice more, for SSE4.1 (absolute values and 32-bit minima in one
// instruction each) and for AVX2 (eight pixels a lane row), and the first
// block encoded picks the widest form the processor has.  Every step is
// integer arithmetic with exact results, apart from the line fit, whose
// double-precision operations are those of a plain per-channel
// least-squares loop, one for one and in the same order: the block encodes
// to the same bytes in every form, on every processor.
//
// Where the time goes: a block of one colour (common in real textures)
// takes its own short path; for the others the line fit is a chain of
// dependent double additions, and the search measures a few candidates
// (about ten on noise), each one a palette and the distances from every
// pixel to every entry.  A candidate depends on the one before, so the
// search is bound by that chain more than by the work in it: the code
// keeps the chain free of memory round trips and branches on data.
namespace {
namespace sse2 {
#define DXT_ISA 2
#include "engine/gr/img/imgdxtcolor.inl"
#undef DXT_ISA
} // namespace sse2
} // namespace

#pragma GCC push_options
#pragma GCC target("sse4.1")
namespace {
namespace sse41 {
#define DXT_ISA 41
#include "engine/gr/img/imgdxtcolor.inl"
#undef DXT_ISA
} // namespace sse41
} // namespace
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx2")
namespace {
namespace avx2 {
#define DXT_ISA 256
#include "engine/gr/img/imgdxtcolor.inl"
#undef DXT_ISA
} // namespace avx2
} // namespace
#pragma GCC pop_options

namespace {

typedef void (*ColorEncoder)(uint32_t* words, const uint32_t* pixels, unsigned threshold);

bool HasSse41() {
    unsigned a, b, c, d;
    return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_SSE4_1) != 0;
}

// AVX2 also needs the system to save the 256-bit registers (XGETBV).
bool HasAvx2() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX))
        return false;
    unsigned lo, hi;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 6) == 6 && __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2) != 0;
}

const ColorEncoder s_colorEncoders[3] = {sse2::EncodeColorBlock, sse41::EncodeColorBlock, avx2::EncodeColorBlock};

unsigned TopLevel() {
    static const unsigned level = HasAvx2() ? 2 : HasSse41() ? 1 : 0;
    return level;
}

// The encoder in use starts as the chooser, so that a block encoded before
// this file's static initialisation still finds one.
void ChooseColorEncoder(uint32_t* words, const uint32_t* pixels, unsigned threshold);
std::atomic<ColorEncoder> s_colorEncoder{ChooseColorEncoder};

void ChooseColorEncoder(uint32_t* words, const uint32_t* pixels, unsigned threshold) {
    const ColorEncoder encoder = s_colorEncoders[TopLevel()];
    s_colorEncoder.store(encoder, std::memory_order_relaxed);
    encoder(words, pixels, threshold);
}

} // namespace

unsigned ImgDxtLimitEncoder(unsigned level) {
    level = level < TopLevel() ? level : TopLevel();
    s_colorEncoder.store(s_colorEncoders[level], std::memory_order_relaxed);
    return level;
}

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
    s_colorEncoder.load(std::memory_order_relaxed)(out + *wordCount, pixels, alphaEnc == DXT_ALPHA_1BIT ? 128 : 0);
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
