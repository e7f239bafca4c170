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

Triple ToTriple(unsigned r, unsigned g, unsigned b) {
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
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned a = Alpha(pixels[i]);
            unsigned index = ((hi - lo) / 14 + a - lo) * 7 / (hi - lo);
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
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned a = Alpha(pixels[i]);
            unsigned code;
            if (a == 0) {
                code = 6;
            } else if (a == 255) {
                code = 7;
            } else {
                unsigned index = ((f - e) / 10 + a - e) * 5 / (f - e);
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
namespace {

struct Candidate {
    unsigned endpoint[2];
    uint32_t indices;
    uint32_t error;
    int sums[3];  // blue, green, red: pixel minus palette entry
};

// Palette and index assignment of a candidate over the considered pixels.
void Evaluate(Candidate* cand, const uint32_t* pixels, const Triple* triples, const bool* considered, unsigned n) {
    const bool transparent = n < 16;
    if (cand->endpoint[0] != cand->endpoint[1] && (cand->endpoint[0] > cand->endpoint[1]) != !transparent)
        AssertFail("(endpoint[0] > endpoint[1]) == (!transparent)", __FILE__, __LINE__);
    uint32_t palette[4];
    ImgDxtColorPalette(palette, cand->endpoint[0] | cand->endpoint[1] << 16, false);
    const unsigned entries = transparent ? 3 : 4;
    Triple pt[4];
    for (unsigned k = 0; k < entries; ++k)
        pt[k] = ToTriple(Red(palette[k]), Green(palette[k]), Blue(palette[k]));
    cand->indices = 0;
    cand->error = 0;
    cand->sums[0] = cand->sums[1] = cand->sums[2] = 0;
    for (unsigned i = 0; i < 16; ++i) {
        unsigned best = 3;
        if (considered[i]) {
            uint32_t bestDistance = Distance(triples[i], pt[0]);
            best = 0;
            for (unsigned k = 1; k < entries; ++k) {
                const uint32_t d = Distance(triples[i], pt[k]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = k;
                }
            }
            cand->error += bestDistance;
            cand->sums[0] += (int)Blue(pixels[i]) - (int)Blue(palette[best]);
            cand->sums[1] += (int)Green(pixels[i]) - (int)Green(palette[best]);
            cand->sums[2] += (int)Red(pixels[i]) - (int)Red(palette[best]);
        }
        cand->indices |= best << (2 * i);
    }
}

// Least-squares value of one channel at the axis ends.
void FitChannel(const Triple* triples, const bool* considered, unsigned n, unsigned axis, unsigned channel,
                uint32_t axisMin, uint32_t axisMax, Triple* p0, Triple* p1) {
    double sumX = 0, sumV = 0;
    for (unsigned i = 0; i < 16; ++i) {
        if (considered[i]) {
            sumX += triples[i].v[axis];
            sumV += triples[i].v[channel];
        }
    }
    const double meanX = sumX / n;
    double sxx = 0, sxv = 0;
    for (unsigned i = 0; i < 16; ++i) {
        if (considered[i]) {
            const double dx = triples[i].v[axis] - meanX;
            sxx += dx * dx;
            sxv += dx * triples[i].v[channel];
        }
    }
    double slope = 0, offset = sumV / n;
    if (sxx >= 1.0) {
        const double s = sxv / sxx;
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
    p0->v[channel] = at(axisMin);
    p1->v[channel] = at(axisMax);
}

void EncodeColorBlock(uint32_t* words, const uint32_t* pixels, unsigned threshold) {
    bool considered[16];
    unsigned n = 0;
    for (unsigned i = 0; i < 16; ++i) {
        considered[i] = Alpha(pixels[i]) >= threshold;
        n += considered[i];
    }
    const bool transparent = n < 16;
    if (n == 0) {
        const unsigned q = EQ_DN(5, 8, Red(pixels[0])) << 11 | EQ_DN(6, 8, Green(pixels[0])) << 5 |
                           EQ_DN(5, 8, Blue(pixels[0]));
        words[0] = q ? (q - 1) | q << 16 : 0x00010000;
        words[1] = 0xFFFFFFFF;
        return;
    }
    Triple triples[16];
    uint32_t minV[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, maxV[3] = {0, 0, 0};
    for (unsigned i = 0; i < 16; ++i) {
        if (!considered[i])
            continue;
        triples[i] = ToTriple(Red(pixels[i]), Green(pixels[i]), Blue(pixels[i]));
        for (unsigned c = 0; c < 3; ++c) {
            minV[c] = triples[i].v[c] < minV[c] ? triples[i].v[c] : minV[c];
            maxV[c] = triples[i].v[c] > maxV[c] ? triples[i].v[c] : maxV[c];
        }
    }

    // Endpoint fit along the widest axis.
    const uint32_t dY = 2 * (maxV[0] - minV[0]), dCb = maxV[1] - minV[1], dCr = maxV[2] - minV[2];
    unsigned axis = 0;
    if (dY < dCb)
        axis = 1;
    if ((dY > dCb ? dY : dCb) < dCr)
        axis = 2;
    Triple p0, p1;
    p0.v[axis] = minV[axis];
    p1.v[axis] = maxV[axis];
    for (unsigned c = 0; c < 3; ++c) {
        if (c != axis)
            FitChannel(triples, considered, n, axis, c, minV[axis], maxV[axis], &p0, &p1);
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
    if ((c0 < c1) != transparent) {
        const unsigned t = c0;
        c0 = c1;
        c1 = t;
    }

    // Refinement by single field moves.
    static const unsigned s_fieldShift[3] = {0, 5, 11};
    static const unsigned s_fieldMask[3] = {31, 63, 31};
    Candidate cand{{c0, c1}, 0, 0, {0, 0, 0}};
    Candidate kept{{0, 0}, 0, 0xFFFFFFFF, {0, 0, 0}};
    unsigned m = 0;
    for (;;) {
        Evaluate(&cand, pixels, triples, considered, n);
        if (cand.error < kept.error) {
            kept = cand;
            if (kept.error < n * 524288u)
                break;
            if (m > 0)
                --m;
        }
        if (m / 2 == 3)
            break;
        const unsigned channel = m / 2, which = m % 2;
        cand = kept;
        const unsigned shift = s_fieldShift[channel], mask = s_fieldMask[channel];
        const unsigned field = (cand.endpoint[which] >> shift) & mask;
        const unsigned moved = (kept.sums[channel] >= 1 ? field + 1 : field - 1) & mask;
        cand.endpoint[which] = (cand.endpoint[which] & ~(mask << shift)) | moved << shift;
        if ((cand.endpoint[0] < cand.endpoint[1]) != transparent) {
            const unsigned t = cand.endpoint[0];
            cand.endpoint[0] = cand.endpoint[1];
            cand.endpoint[1] = t;
        }
        ++m;
    }
    words[0] = kept.endpoint[0] | kept.endpoint[1] << 16;
    words[1] = kept.indices;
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
