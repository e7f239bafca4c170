// The colour block encoder, included by imgdxt.cpp once per instruction
// set inside a namespace of its own: DXT_ISA is 2 for SSE2, 41 for SSE4.1
// and 256 for AVX2 (each compiled for its set and chosen at run time by the
// processor).  Every form gives the same bytes; see imgdxt.cpp for the
// search and where its time goes.

inline __m128i Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Select4(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
#if DXT_ISA >= 41
inline __m128i Min4(__m128i a, __m128i b) { return _mm_min_epi32(a, b); }
inline __m128i Max4(__m128i a, __m128i b) { return _mm_max_epi32(a, b); }
inline __m128i AbsDiff4(__m128i a, __m128i b) { return _mm_abs_epi32(_mm_sub_epi32(a, b)); }
#else
inline __m128i Min4(__m128i a, __m128i b) { return Select4(_mm_cmpgt_epi32(a, b), b, a); }
inline __m128i Max4(__m128i a, __m128i b) { return Select4(_mm_cmpgt_epi32(a, b), a, b); }
inline __m128i AbsDiff4(__m128i a, __m128i b) {
    const __m128i d = _mm_sub_epi32(a, b);
    const __m128i s = _mm_srai_epi32(d, 31);
    return _mm_sub_epi32(_mm_xor_si128(d, s), s);
}
#endif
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
    int sums[3];            // blue, green, red of the considered pixels
};

// The triples of four pixels.  Y = 13992 R + 47053 G + 4748 B and the
// chroma sums are built from 16-bit products (a weight above 32767 split
// into a shift and a remainder): each lane holds the exact 32-bit result.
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

// The triples of the considered pixels into the rows, with their minima and
// maxima and the channel sums.
void LoadTriples(BlockRows* rows, const __m128i* px, uint32_t* minV, uint32_t* maxV) {
    __m128i lo[3], hi[3], sumBR = _mm_setzero_si128(), sumG = _mm_setzero_si128();
    #pragma GCC unroll 4
    for (unsigned c = 0; c < 3; ++c) {
        lo[c] = _mm_set1_epi32(0x7FFFFFFF);
        hi[c] = _mm_setzero_si128();
    }
    #pragma GCC unroll 4
    for (unsigned g = 0; g < 4; ++g) {
        const __m128i m = rows->considered[g];
        const __m128i p = _mm_and_si128(px[g], m);
        const __m128i br = _mm_and_si128(p, _mm_set1_epi32(0x00FF00FF));                // blue | red << 16
        const __m128i gr = _mm_and_si128(_mm_srli_epi32(p, 8), _mm_set1_epi32(0xFF));  // green
        sumBR = _mm_add_epi32(sumBR, br);
        sumG = _mm_add_epi32(sumG, gr);
        __m128i t[3];
        Triples4(br, gr, t);
        #pragma GCC unroll 4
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
    #pragma GCC unroll 4
    for (unsigned c = 0; c < 3; ++c) {
        minV[c] = HorizontalMin(lo[c]);
        maxV[c] = HorizontalMax(hi[c]);
    }
    const uint32_t br = HorizontalSum(sumBR);
    rows->sums[0] = (int)(br & 0xFFFF);
    rows->sums[1] = (int)HorizontalSum(sumG);
    rows->sums[2] = (int)(br >> 16);
}

// Least-squares values of the two channels other than the axis at the axis
// ends, in double precision: mean x = sum x / n, Sxx = sum (x - mean)^2,
// Sxv = sum (x - mean) v over the considered pixels in pixel order; when
// Sxx >= 1 and |Sxv / Sxx| <= 100 the slope is Sxv / Sxx and the offset
// (sum v - slope sum x) / n, else slope 0 and offset sum v / n.  The sums of
// values are exact (integers below 2^28), and Sxx is the same for both
// channels.  The three running sums are kept in two registers, each taking
// its terms in pixel order; a pixel not considered adds +0 (its x - mean is
// masked to +0), which leaves a sum that starts at +0 unchanged.
void FitChannels(const BlockRows& rows, unsigned axis, uint32_t axisMin, uint32_t axisMax, Triple* p0, Triple* p1) {
    const unsigned n = rows.n;
    const unsigned c1 = axis == 0 ? 1 : 0, c2 = axis == 2 ? 1 : 2;
    __m128i sx = _mm_setzero_si128(), s1 = _mm_setzero_si128(), s2 = _mm_setzero_si128();
    #pragma GCC unroll 4
    for (unsigned g = 0; g < 4; ++g) {  // pixels not considered hold 0
        sx = _mm_add_epi32(sx, rows.v[axis][g]);
        s1 = _mm_add_epi32(s1, rows.v[c1][g]);
        s2 = _mm_add_epi32(s2, rows.v[c2][g]);
    }
    const double sumX = HorizontalSum(sx);
    // x / 16 is x * 2^-4 exactly: no division for an opaque block.
    auto divN = [n](double x) { return n == 16 ? x * 0.0625 : x / n; };
    double sxx = 0, sxv1 = 0, sxv2 = 0;
    if (axisMin != axisMax) {  // else every x - mean is 0: Sxx = 0
        const __m128d mean = _mm_set1_pd(divN(sumX));
        __m128d sxxSxv1 = _mm_setzero_pd(), sxv2Low = _mm_setzero_pd();
        #pragma GCC unroll 4
        for (unsigned g = 0; g < 4; ++g) {
            const __m128i m = rows.considered[g];
            const __m128i x = rows.v[axis][g], a = rows.v[c1][g], b = rows.v[c2][g];
            #pragma GCC unroll 4
            for (unsigned h = 0; h < 2; ++h) {  // pixels 4g + 2h and 4g + 2h + 1
                const __m128i xh = h ? Swap64(x) : x, ah = h ? Swap64(a) : a, bh = h ? Swap64(b) : b;
                const __m128i mh = h ? Swap64(m) : m;
                const __m128d dx = _mm_and_pd(_mm_sub_pd(_mm_cvtepi32_pd(xh), mean),
                                              _mm_castsi128_pd(_mm_unpacklo_epi32(mh, mh)));
                const __m128d va = _mm_cvtepi32_pd(ah), vb = _mm_mul_pd(dx, _mm_cvtepi32_pd(bh));
                sxxSxv1 = _mm_add_pd(sxxSxv1, _mm_mul_pd(_mm_unpacklo_pd(dx, dx), _mm_unpacklo_pd(dx, va)));
                sxv2Low = _mm_add_sd(sxv2Low, vb);
                sxxSxv1 = _mm_add_pd(sxxSxv1, _mm_mul_pd(_mm_unpackhi_pd(dx, dx), _mm_unpackhi_pd(dx, va)));
                sxv2Low = _mm_add_sd(sxv2Low, _mm_unpackhi_pd(vb, vb));
            }
        }
        sxx = _mm_cvtsd_f64(sxxSxv1);
        sxv1 = _mm_cvtsd_f64(_mm_unpackhi_pd(sxxSxv1, sxxSxv1));
        sxv2 = _mm_cvtsd_f64(sxv2Low);
    }
    const uint32_t sumV1 = HorizontalSum(s1), sumV2 = HorizontalSum(s2);
    auto fit = [&](unsigned channel, uint32_t sumVi, double sxv) {
        const double sumV = sumVi;
        double slope = 0, offset = divN(sumV);
        if (sxx >= 1.0) {
            const double s = sxv / sxx;
            if (s <= 100.0 && s >= -100.0) {
                slope = s;
                offset = divN(sumV - slope * sumX);
            }
        }
        // Clamped to 0..2^32 - 1 without branches (maxsd gives 0 for a
        // NaN or a negative value, and -0 becomes +0, both truncating to 0).
        auto at = [&](uint32_t x) {
            const __m128d v = _mm_set_sd(slope * x + offset);
            const __m128d clamped = _mm_min_sd(_mm_max_sd(v, _mm_setzero_pd()), _mm_set_sd(4294967295.0));
            return (uint32_t)(int64_t)_mm_cvtsd_f64(clamped);
        };
        p0->v[channel] = at(axisMin);
        p1->v[channel] = at(axisMax);
    };
    fit(c1, sumV1, sxv1);
    fit(c2, sumV2, sxv2);
}

// The first candidate from the fitted endpoints' colours: P0 rounded down,
// P1 up, made different and ordered for the block's kind.
inline void QuantiseColors(unsigned r0, unsigned g0, unsigned b0, unsigned r1, unsigned g1, unsigned b1,
                           bool transparent, unsigned* e) {
    unsigned c0 = (31 * r0 / 255) << 11 | (63 * g0 / 255) << 5 | (31 * b0 / 255);
    unsigned c1 = ((31 * r1 + 254) / 255) << 11 | ((63 * g1 + 254) / 255) << 5 | ((31 * b1 + 254) / 255);
    if (c0 == c1) {
        if ((c1 & 31) == 31)
            --c0;
        else
            ++c1;
    }
    const unsigned low = c0 < c1 ? c0 : c1, high = c0 < c1 ? c1 : c0;  // the order varies: no branch
    c0 = transparent ? low : high;
    c1 = transparent ? high : low;
    e[0] = c0;
    e[1] = c1;
}

// The same from the fitted endpoint triples.
void QuantiseEndpoints(const Triple& p0, const Triple& p1, bool transparent, unsigned* e) {
    unsigned r0, g0, b0, r1, g1, b1;
    FromTriple(p0, &r0, &g0, &b0);
    FromTriple(p1, &r1, &g1, &b1);
    QuantiseColors(r0, g0, b0, r1, g1, b1, transparent, e);
}

void CheckOrder(unsigned e0, unsigned e1, bool transparent) {
    if (e0 != e1 && (e0 > e1) != !transparent)
        AssertFail("(endpoint[0] > endpoint[1]) == (!transparent)", __FILE__, __LINE__);
}

// Refinement by single field moves, from the first candidate e.  The
// search's Measure gives a candidate's error, Keep makes the candidate last
// measured the kept result, Sums gives the kept result's signed sums of
// blue, green and red (pixel minus entry).  A candidate equal to the result
// kept before the present one is known to be worse and is not measured
// again.  Leaves the kept endpoints in e.
template <class Search>
void Refine(unsigned* e, bool transparent, uint32_t enough, Search& search) {
    static const unsigned s_fieldShift[3] = {0, 5, 11};
    static const unsigned s_fieldMask[3] = {31, 63, 31};
    unsigned cand0 = e[0], cand1 = e[1], kept0 = 0, kept1 = 0;  // scalars: no store-to-load stalls
    uint32_t keptError = 0xFFFFFFFF;
    int keptSums[3] = {0, 0, 0};
    uint32_t earlier = 0;  // endpoints of the result kept before, once there is one
    bool hasEarlier = false;
    unsigned m = 0;
    for (;;) {
        if (!hasEarlier || (cand0 | cand1 << 16) != earlier) {
            CheckOrder(cand0, cand1, transparent);
            const uint32_t error = search.Measure(cand0, cand1);
            if (error < keptError) {
                hasEarlier = keptError != 0xFFFFFFFF;
                earlier = kept0 | kept1 << 16;
                kept0 = cand0;
                kept1 = cand1;
                keptError = error;
                search.Keep();
                if (keptError < enough)
                    break;
                search.Sums(keptSums);
                if (m > 0)
                    --m;
            }
        }
        if (m / 2 == 3)
            break;
        const unsigned channel = m / 2, which = m % 2;
        const unsigned shift = s_fieldShift[channel], mask = s_fieldMask[channel];
        const unsigned base = which ? kept1 : kept0;
        const unsigned field = (base >> shift) & mask;
        const unsigned moved = (keptSums[channel] >= 1 ? field + 1 : field - 1) & mask;
        const unsigned changed = (base & ~(mask << shift)) | moved << shift;
        cand0 = which ? kept0 : changed;
        cand1 = which ? changed : kept1;
        if ((cand0 < cand1) != transparent) {
            const unsigned t = cand0;
            cand0 = cand1;
            cand1 = t;
        }
        ++m;
    }
    e[0] = kept0;
    e[1] = kept1;
}

// A candidate's palette as ImgDxtColorPalette builds it (alpha aside), one
// entry per lane: blue | red << 16, and green.  The endpoints are widened
// by bit replication in lanes (the formula the precision table of
// imgprec.h holds and is checked against); entries 2 and 3 divide 16-bit
// sums below 2^11 by 3 as (x * 0xAAAB) >> 17, exact below 2^16.
struct Palette {
    __m128i br, g;
};

inline Palette BuildPalette(unsigned e0, unsigned e1) {
    const __m128i e = _mm_cvtsi32_si128((int)(e0 | e1 << 16));  // 16-bit lanes e0, e1
    const __m128i b5 = _mm_and_si128(e, _mm_set1_epi16(31));
    const __m128i g6 = _mm_and_si128(_mm_srli_epi16(e, 5), _mm_set1_epi16(63));
    const __m128i r5 = _mm_srli_epi16(e, 11);
    const __m128i b8 = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
    const __m128i g8 = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
    const __m128i r8 = _mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2));
    // Lanes: entry 0 blue | red << 16, entry 1 the same, entry 0 green, entry 1 green.
    const __m128i ends = _mm_unpacklo_epi64(_mm_unpacklo_epi16(b8, r8), _mm_unpacklo_epi16(g8, _mm_setzero_si128()));
    const __m128i sum = _mm_add_epi32(_mm_add_epi32(ends, Swap32(ends)), _mm_set1_epi32(0x00010001));  // c0 + c1 + 1
    __m128i mid;
    if (e0 > e1)  // (2 c0 + c1 + 1) / 3, (c0 + 2 c1 + 1) / 3
        mid = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi32(ends, sum), _mm_set1_epi16((short)0xAAAB)), 1);
    else  // (c0 + c1 + 1) / 2 twice
        mid = _mm_srli_epi16(sum, 1);
    Palette p;
    p.br = _mm_unpacklo_epi64(ends, mid);
    p.g = _mm_unpackhi_epi64(ends, mid);
    return p;
}

// The palette's triples, scaled as the rows' (8 Y, 4 Cb, 4 Cr).
inline void PaletteTriples(const Palette& p, __m128i* t) {
    Triples4(p.br, p.g, t);
    t[0] = _mm_slli_epi32(t[0], 3);
    t[1] = _mm_slli_epi32(t[1], 2);
    t[2] = _mm_slli_epi32(t[2], 2);
}

// Index assignment: each considered pixel takes the entry at the least
// distance (the first on ties); the error is the sum of those distances.
// Each pixel's key for entry k is 4 d + k (d below 2^26, so the key below
// 2^28): the least key gives both the least distance and the first entry at
// it.  Fills best with each pixel's key (its entry in the low two bits) and
// returns the error.  Without SSE4.1's unsigned minimum the least key is
// taken as a single-precision minimum: keys offset by 0x3F800000 are the
// bit patterns of normal positive floats, which order as their integers do.
#if DXT_ISA >= 256
// The rows in AVX2 registers' width, eight pixels each (copied once per
// block: a 256-bit load of two 128-bit stores just made would stall).
struct WideRows {
    __m256i scaled[3][2];
    __m256i considered[2];
};

inline void WidenRows(WideRows* w, const BlockRows& rows) {
#pragma GCC unroll 4
    for (unsigned h = 0; h < 2; ++h) {
#pragma GCC unroll 4
        for (unsigned c = 0; c < 3; ++c)
            w->scaled[c][h] = _mm256_inserti128_si256(_mm256_castsi128_si256(rows.scaled[c][2 * h]), rows.scaled[c][2 * h + 1], 1);
        w->considered[h] =
            _mm256_inserti128_si256(_mm256_castsi128_si256(rows.considered[2 * h]), rows.considered[2 * h + 1], 1);
    }
}

// The index assignment in AVX2 lanes, eight pixels at a time.
template <unsigned ENTRIES>
uint32_t Assign(const WideRows& rows, const __m128i* t, __m128i* best) {
    __m256i pt[ENTRIES][3];
    #pragma GCC unroll 4
    for (unsigned c = 0; c < 3; ++c) {  // the four entries in both halves, then each one in every lane
        const __m256i both = _mm256_broadcastsi128_si256(t[c]);
        pt[0][c] = _mm256_shuffle_epi32(both, 0x00);
        pt[1][c] = _mm256_shuffle_epi32(both, 0x55);
        pt[2][c] = _mm256_shuffle_epi32(both, 0xAA);
        if (ENTRIES == 4)
            pt[ENTRIES - 1][c] = _mm256_shuffle_epi32(both, 0xFF);
    }
    __m256i error = _mm256_setzero_si256();
    #pragma GCC unroll 4
    for (unsigned h = 0; h < 2; ++h) {
        const __m256i y = rows.scaled[0][h], cb = rows.scaled[1][h], cr = rows.scaled[2][h];
        auto keyOf = [&](unsigned k) {
            return _mm256_add_epi32(
                _mm256_add_epi32(_mm256_abs_epi32(_mm256_sub_epi32(y, pt[k][0])), _mm256_set1_epi32((int)k)),
                _mm256_add_epi32(_mm256_abs_epi32(_mm256_sub_epi32(cb, pt[k][1])),
                                 _mm256_abs_epi32(_mm256_sub_epi32(cr, pt[k][2]))));
        };
        // The least key as a tree of minima: the keys carry their entry, so
        // the order of the comparisons does not matter.
        const __m256i key01 = _mm256_min_epu32(keyOf(0), keyOf(1));
        const __m256i key = _mm256_min_epu32(key01, ENTRIES == 4 ? _mm256_min_epu32(keyOf(2), keyOf(ENTRIES - 1)) : keyOf(2));
        error = _mm256_add_epi32(error, _mm256_and_si256(_mm256_srli_epi32(key, 2), rows.considered[h]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(&best[2 * h]), key);
    }
    return HorizontalSum(_mm_add_epi32(_mm256_castsi256_si128(error), _mm256_extracti128_si256(error, 1)));
}
#else
template <unsigned ENTRIES>
uint32_t Assign(const BlockRows& rows, const __m128i* t, __m128i* best) {
#if DXT_ISA >= 41
    const __m128i offset = _mm_setzero_si128();
#else
    const __m128i offset = _mm_set1_epi32(0x3F800000);
#endif
    __m128i pt[ENTRIES][3];
    #pragma GCC unroll 4
    for (unsigned c = 0; c < 3; ++c) {
        pt[0][c] = _mm_shuffle_epi32(t[c], 0x00);
        pt[1][c] = _mm_shuffle_epi32(t[c], 0x55);
        pt[2][c] = _mm_shuffle_epi32(t[c], 0xAA);
        if (ENTRIES == 4)
            pt[ENTRIES - 1][c] = _mm_shuffle_epi32(t[c], 0xFF);
    }
    __m128i error = _mm_setzero_si128();
    #pragma GCC unroll 4
    for (unsigned g = 0; g < 4; ++g) {
        const __m128i y = rows.scaled[0][g], cb = rows.scaled[1][g], cr = rows.scaled[2][g];
        __m128i key = _mm_add_epi32(_mm_add_epi32(AbsDiff4(y, pt[0][0]), offset),
                                    _mm_add_epi32(AbsDiff4(cb, pt[0][1]), AbsDiff4(cr, pt[0][2])));
        #pragma GCC unroll 4
        for (unsigned k = 1; k < ENTRIES; ++k) {
            const __m128i d = _mm_add_epi32(_mm_add_epi32(AbsDiff4(y, pt[k][0]), _mm_add_epi32(offset, _mm_set1_epi32((int)k))),
                                            _mm_add_epi32(AbsDiff4(cb, pt[k][1]), AbsDiff4(cr, pt[k][2])));
#if DXT_ISA >= 41
            key = _mm_min_epu32(key, d);
#else
            key = _mm_castps_si128(_mm_min_ps(_mm_castsi128_ps(key), _mm_castsi128_ps(d)));
#endif
        }
        key = _mm_sub_epi32(key, offset);
        error = _mm_add_epi32(error, _mm_and_si128(_mm_srli_epi32(key, 2), rows.considered[g]));
        best[g] = key;
    }
    return HorizontalSum(error);
}
#endif

// The search over a block of several colours.  Each measured candidate
// leaves its palette and every pixel's key (entry in the low two bits) in
// one of two buffers; keeping it only flips the buffers.
class RowSearch {
public:
    explicit RowSearch(const BlockRows& rows) : m_rows(rows) {
#if DXT_ISA >= 256
        WidenRows(&m_wide, rows);
#endif
    }

    uint32_t Measure(unsigned e0, unsigned e1) {
        m_palette[m_current] = BuildPalette(e0, e1);
        __m128i t[3];
        PaletteTriples(m_palette[m_current], t);
        __m128i* best = m_best[m_current];
#if DXT_ISA >= 256
        return m_rows.transparent ? Assign<3>(m_wide, t, best) : Assign<4>(m_wide, t, best);
#else
        return m_rows.transparent ? Assign<3>(m_rows, t, best) : Assign<4>(m_rows, t, best);
#endif
    }

    void Keep() { m_current ^= 1; }

    // The kept result's signed sums over the considered pixels of blue,
    // green and red minus those of the pixel's entry.
    void Sums(int* sums) const {
        const Palette& p = m_palette[m_current ^ 1];
        const __m128i* best = m_best[m_current ^ 1];
#if DXT_ISA >= 256
        // Each pixel's entry picked from the palette lanes by its index.
        const __m256i br = _mm256_broadcastsi128_si256(p.br), g = _mm256_broadcastsi128_si256(p.g);
        __m256i sumBR = _mm256_setzero_si256(), sumG = _mm256_setzero_si256();
        #pragma GCC unroll 4
        for (unsigned h = 0; h < 2; ++h) {
            const __m256i key = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&best[2 * h]));
            const __m256i m = m_wide.considered[h];
            const __m256i index = _mm256_and_si256(key, _mm256_set1_epi32(3));
            sumBR = _mm256_add_epi32(sumBR, _mm256_and_si256(_mm256_permutevar8x32_epi32(br, index), m));
            sumG = _mm256_add_epi32(sumG, _mm256_and_si256(_mm256_permutevar8x32_epi32(g, index), m));
        }
        const uint32_t sbr = HorizontalSum(_mm_add_epi32(_mm256_castsi256_si128(sumBR), _mm256_extracti128_si256(sumBR, 1)));
        const uint32_t sg = HorizontalSum(_mm_add_epi32(_mm256_castsi256_si128(sumG), _mm256_extracti128_si256(sumG, 1)));
#else
        // The entries' counts come from byte compares summed by psadbw;
        // the entries' channels weighted by them in 16-bit products (at
        // most 16 x 255 each).
        const __m128i bytes = Bytes(best);
        const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
        __m128i c[4];
        #pragma GCC unroll 4
        for (unsigned k = 0; k < 4; ++k)
            c[k] = _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8((char)k)), one), zero);
        const __m128i c01 = _mm_or_si128(c[0], _mm_slli_epi64(c[1], 32));
        const __m128i c23 = _mm_or_si128(c[2], _mm_slli_epi64(c[3], 32));
        const __m128i counts = _mm_add_epi32(_mm_unpacklo_epi64(c01, c23), _mm_unpackhi_epi64(c01, c23));
        const uint32_t sbr = HorizontalSum(_mm_mullo_epi16(p.br, _mm_or_si128(counts, _mm_slli_epi32(counts, 16))));
        const uint32_t sg = HorizontalSum(_mm_mullo_epi16(p.g, counts));
#endif
        sums[0] = m_rows.sums[0] - (int)(sbr & 0xFFFF);
        sums[1] = m_rows.sums[1] - (int)sg;
        sums[2] = m_rows.sums[2] - (int)(sbr >> 16);
    }

    // Two bits per byte into two bits per pixel.
    uint32_t IndexWord() const {
        uint64_t half[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(half), _mm_min_epu8(Bytes(m_best[m_current ^ 1]), _mm_set1_epi8(3)));
        uint32_t indices = 0;
        #pragma GCC unroll 4
        for (unsigned h = 0; h < 2; ++h) {
            uint64_t t = half[h];
            t = (t | t >> 6) & 0x000F000F000F000Full;
            t = (t | t >> 12) & 0x000000FF000000FFull;
            t = (t | t >> 24) & 0xFFFF;
            indices |= (uint32_t)t << (16 * h);
        }
        return indices;
    }

private:
    // Each pixel's entry as a byte, 4 for a pixel not considered.
    __m128i Bytes(const __m128i* best) const {
        __m128i b[4];
        #pragma GCC unroll 4
        for (unsigned g = 0; g < 4; ++g) {
            const __m128i m = m_rows.considered[g];
            b[g] = _mm_or_si128(_mm_and_si128(_mm_and_si128(best[g], _mm_set1_epi32(3)), m),
                                _mm_andnot_si128(m, _mm_set1_epi32(4)));
        }
        return _mm_packus_epi16(_mm_packs_epi32(b[0], b[1]), _mm_packs_epi32(b[2], b[3]));
    }

    const BlockRows& m_rows;
#if DXT_ISA >= 256
    WideRows m_wide;
#endif
    unsigned m_current = 0;  // the buffer of the next candidate; the other holds the kept one
    Palette m_palette[2];
    __m128i m_best[2][4];
};

// The search over a block whose considered pixels all have one colour: one
// distance per entry, n times over, the four entries in lanes.
class UniformSearch {
public:
    UniformSearch(uint32_t color, unsigned n, bool transparent)
        : m_triple(ToTriple(Red(color), Green(color), Blue(color))), m_n(n), m_color(color) {
        m_y = _mm_set1_epi32((int)m_triple.v[0]);
        m_cb = _mm_set1_epi32((int)m_triple.v[1]);
        m_cr = _mm_set1_epi32((int)m_triple.v[2]);
        m_absent = _mm_set_epi32(transparent ? 0x7FFFFFFF : 0, 0, 0, 0);  // entry 3 of a three-colour block
    }

    const Triple& First() const { return m_triple; }

    // Keys 4 d + k as in the index assignment: the least gives the first
    // entry at the least distance.
    uint32_t Measure(unsigned e0, unsigned e1) {
        m_palette = BuildPalette(e0, e1);
        __m128i t[3];
        Triples4(m_palette.br, m_palette.g, t);
        const __m128i keys = _mm_add_epi32(
            _mm_add_epi32(_mm_slli_epi32(AbsDiff4(t[0], m_y), 3), _mm_set_epi32(3, 2, 1, 0)),
            _mm_slli_epi32(_mm_add_epi32(AbsDiff4(t[1], m_cb), AbsDiff4(t[2], m_cr)), 2));
        const uint32_t key = HorizontalMin(_mm_or_si128(keys, m_absent));
        m_best = key & 3;
        return m_n * (key >> 2);
    }

    void Keep() {
        m_keptBest = m_best;
        m_keptPalette = m_palette;
    }

    void Sums(int* sums) const {
        alignas(16) uint32_t br[4], g[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(br), m_keptPalette.br);
        _mm_store_si128(reinterpret_cast<__m128i*>(g), m_keptPalette.g);
        sums[0] = (int)m_n * ((int)Blue(m_color) - (int)(br[m_keptBest] & 0xFFFF));
        sums[1] = (int)m_n * ((int)Green(m_color) - (int)g[m_keptBest]);
        sums[2] = (int)m_n * ((int)Red(m_color) - (int)(br[m_keptBest] >> 16));
    }

    // The kept entry for the considered pixels, 3 for the others.
    uint32_t IndexWord(unsigned mask) const {
        uint32_t m = mask;
        m = (m | m << 8) & 0x00FF00FF;
        m = (m | m << 4) & 0x0F0F0F0F;
        m = (m | m << 2) & 0x33333333;
        m = ((m | m << 1) & 0x55555555) * 3;
        return (m_keptBest * 0x55555555u & m) | ~m;
    }

private:
    Triple m_triple;
    unsigned m_n;
    uint32_t m_color;
    __m128i m_y, m_cb, m_cr, m_absent;
    Palette m_palette, m_keptPalette;
    unsigned m_best = 0, m_keptBest = 0;
};

// A block whose considered pixels all have one colour: Sxx is 0, so each
// channel's fit is its mean, the colour's own value (n v / n is exact),
// both fitted endpoints are that colour, and every pixel is at the same
// distance from each entry.  Kept apart from the general search so that
// its small frame is all a flat block pays for.
__attribute__((noinline)) void EncodeUniformBlock(uint32_t* words, uint32_t color, unsigned mask, unsigned n) {
    const bool transparent = n < 16;
    UniformSearch search(color, n, transparent);
    unsigned r, g, b, e[2];
    FromTriple(search.First(), &r, &g, &b);
    QuantiseColors(r, g, b, r, g, b, transparent, e);
    Refine(e, transparent, n * 524288u, search);
    words[0] = e[0] | e[1] << 16;
    words[1] = search.IndexWord(mask);
}

void EncodeColorBlock(uint32_t* words, const uint32_t* pixels, unsigned threshold) {
    __m128i px[4], considered[4];
    unsigned mask = 0;
    const __m128i below = _mm_set1_epi32((int)threshold - 1);
    #pragma GCC unroll 4
    for (unsigned g = 0; g < 4; ++g) {
        px[g] = Load4(pixels + 4 * g);
        considered[g] = _mm_cmpgt_epi32(_mm_srli_epi32(px[g], 24), below);
        mask |= (unsigned)_mm_movemask_ps(_mm_castsi128_ps(considered[g])) << (4 * g);
    }
    if (mask == 0) {
        const unsigned q = EQ_DN(5, 8, Red(pixels[0])) << 11 | EQ_DN(6, 8, Green(pixels[0])) << 5 |
                           EQ_DN(5, 8, Blue(pixels[0]));
        words[0] = q ? (q - 1) | q << 16 : 0x00010000;
        words[1] = 0xFFFFFFFF;
        return;
    }
    const unsigned n = PopCount16(mask);

    const uint32_t first = pixels[__builtin_ctz(mask)];
    const __m128i colorBits = _mm_set1_epi32(0x00FFFFFF), firstColor = _mm_set1_epi32((int)first);
    __m128i other = _mm_setzero_si128();
    #pragma GCC unroll 4
    for (unsigned g = 0; g < 4; ++g)
        other = _mm_or_si128(other, _mm_and_si128(_mm_xor_si128(px[g], firstColor), _mm_and_si128(considered[g], colorBits)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(other, _mm_setzero_si128())) == 0xFFFF) {
        EncodeUniformBlock(words, first, mask, n);
        return;
    }

    BlockRows rows;
    #pragma GCC unroll 4
    for (unsigned g = 0; g < 4; ++g)
        rows.considered[g] = considered[g];
    rows.mask = mask;
    rows.n = n;
    rows.transparent = n < 16;
    const uint32_t enough = n * 524288u;
    unsigned e[2];

    // Endpoint fit along the widest axis.
    uint32_t minV[3], maxV[3];
    LoadTriples(&rows, px, minV, maxV);
    const uint32_t dY = 2 * (maxV[0] - minV[0]), dCb = maxV[1] - minV[1], dCr = maxV[2] - minV[2];
    unsigned axis = dY < dCb ? 1 : 0;  // data-dependent: selections, not branches
    axis = (dY > dCb ? dY : dCb) < dCr ? 2 : axis;
    Triple p0, p1;
    p0.v[axis] = minV[axis];
    p1.v[axis] = maxV[axis];
    FitChannels(rows, axis, minV[axis], maxV[axis], &p0, &p1);
    QuantiseEndpoints(p0, p1, rows.transparent, e);

    RowSearch search(rows);
    Refine(e, rows.transparent, enough, search);
    words[0] = e[0] | e[1] << 16;
    words[1] = search.IndexWord();
}
