// Vertex formats: sizes, the generic converter, the fast-path registry and
// the per-vertex helpers.
//
// The generic path and the fast paths share the per-part arithmetic below,
// so a fast path writes exactly the bytes the generic path would.  A fast
// path is the same walk with the formats fixed at compile time: offsets are
// constants and no part is tested per vertex.
#include "engine/gr/grfvf.h"
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "base/os/win32/exe/errdump/ederror.h"

namespace {

// The three unpacked vectors a packed tangent frame is made from. The test against it demands all
// three bits at once, since a frame cannot be packed from one or two of them.
const unsigned FVF_NTB = GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT;

// Vertex size by bit groups: bits 0-3, 4-6, 8-11 and 12-15.
constexpr unsigned s_sizeLow[16] = {0, 12, 4, 16, 12, 24, 16, 28, 4, 16, 8, 20, 16, 28, 20, 32};
// Bits 4 to 6 each stand for three 32-bit values, so the table is 12 times the number of set bits.
constexpr unsigned s_sizeMid[8] = {0, 12, 12, 24, 12, 24, 24, 36};
constexpr unsigned s_sizeTex[16] = {0, 8, 8, 16, 8, 16, 16, 24, 8, 16, 16, 24, 16, 24, 24, 32};

// Adds up one table entry per bit group, so it works both as a compile-time constant in Layout and
// as a run-time lookup in ConvertFvf, and the two cannot disagree. Bit 7 is masked out and adds
// nothing. For 0x305 the sum is 24 + 0 + 16 + 0 = 40 bytes.
constexpr unsigned VertexSize(unsigned fvf) {
    return s_sizeLow[fvf & 0xF] + s_sizeMid[(fvf >> 4) & 0x7] + s_sizeTex[(fvf >> 8) & 0xF] +
           s_sizeTex[(fvf >> 12) & 0xF];
}

// Each round clears the lowest set bit, so the loop runs once per set bit: 0xB becomes 0xA, 0x8, 0
// and gives 3.
constexpr unsigned FvfBitCount(unsigned v) {
    unsigned n = 0;
    for (; v; v &= v - 1)
        ++n;
    return n;
}

// FvfRegistry of the fast paths: built on first use, which is the first
// registration, before main.
struct ConverterRegistry {
    ConverterRegistry() { table.Init(); }
    THashTable<GrFvfConverter, GrFvfConverterKey> table;
};

// The function-local static lets a converter register from its own static constructor, whatever
// the order of the other statics. It is complete before the first such constructor returns, so at
// exit it is destroyed after the converters.
ConverterRegistry& FvfRegistry() {
    static ConverterRegistry s_registry;
    return s_registry;
}

// The text of a conversion without a fast path goes to this hook, which
// keeps nothing.
void FvfTrace(const char* format, unsigned sourceFvf, unsigned destFvf, const char* transform) {
    (void)format;
    (void)sourceFvf;
    (void)destFvf;
    (void)transform;
}

// ---- per-part arithmetic, shared by every path ----

inline void XformPoint(float* out, const GrMatrix* matrix, const float* p) {
    // Rows of the matrix are dotted with (x, y, z, 1), so the translation sits in column 3 and row
    // 3 is not read. The sums run from left to right; XPointV adds in the same order, and
    // regrouping either one could change the last bit of a result.
    const float(*m)[4] = matrix->m;
    float x = p[0], y = p[1], z = p[2];
    out[0] = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
    out[1] = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
    out[2] = m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3];
}

// Same as XformPoint without the translation, which must not shift a direction. The result is not
// normalised, so a scaling matrix also scales the vector.
inline void XformDir(float* out, const GrMatrix* matrix, const float* v) {
    const float(*m)[4] = matrix->m;
    float x = v[0], y = v[1], z = v[2];
    out[0] = m[0][0] * x + m[0][1] * y + m[0][2] * z;
    out[1] = m[1][0] * x + m[1][1] * y + m[1][2] * z;
    out[2] = m[2][0] * x + m[2][1] * y + m[2][2] * z;
}

// Maps c from -1..1 to a byte by moving it into 1..2, where the float exponent is constant and the
// top eight mantissa bits are the answer: -1 gives 0, 0 gives 1.5 and so 128, 1 gives 255. The
// factor is just below 0.5 because exactly 0.5 would turn 1 into 2.0, whose mantissa is zero, and
// the byte would wrap to 0. Inputs have to stay within -1..1 for the same reason.
inline uint32_t PackByte(float c) {
    float f = c * 0.4999995231628418f + 1.5f;
    uint32_t bits;
    memcpy(&bits, &f, 4);
    return (bits >> 15) & 0xFF;
}

// One vector per word, with x in bits 16-23, y in 8-15 and z in 0-7; the top byte stays zero. (0,
// 0, 1) packs to 0x8080FF.
inline uint32_t Pack(const float* v) {
    return PackByte(v[0]) << 16 | PackByte(v[1]) << 8 | PackByte(v[2]);
}

// The frame words of a normal, tangent and bitangent, rotated first when a
// matrix is given.
inline void PackFrame(uint8_t* out, const float* n, const float* t, const float* b, const GrMatrix* rotate) {
    // Word 0 holds the normal, word 1 the tangent and word 2 the bitangent. StoreFrameV has to
    // keep this order.
    uint32_t words[3];
    const float* v[3] = {n, t, b};
    for (unsigned i = 0; i < 3; ++i) {
        if (rotate) {
            float r[3];
            XformDir(r, rotate, v[i]);
            words[i] = Pack(r);
        } else {
            words[i] = Pack(v[i]);
        }
    }
    memcpy(out, words, 12);
}

// Without a matrix the bytes are copied untouched, so even unusual float bit patterns survive.
// With one, the values pass through local arrays, so neither pointer needs float alignment. The
// point flag decides whether the translation applies.
inline void Copy3(uint8_t* d, const uint8_t* s, const GrMatrix* m, bool point) {
    if (!m) {
        memcpy(d, s, 12);
        return;
    }
    float in[3], out[3];
    memcpy(in, s, 12);
    if (point)
        XformPoint(out, m, in);
    else
        XformDir(out, m, in);
    memcpy(d, out, 12);
}

// ---- fast paths ----

#if defined(__SSE2__)
// The same arithmetic four lanes at a time: each lane multiplies and adds in
// the same order as the scalar code, so the bytes are the same.
struct Prepared {
    __m128 c0, c1, c2, c3;              // columns, lane 3 zero
};

// Turns the three matrix rows into columns, so that a transform becomes x * c0 + y * c1 + z * c2 +
// c3 over whole registers. The zero fourth row is what leaves lane 3 of every column zero.
inline void Prepare(Prepared* p, const GrMatrix* matrix) {
    __m128 r0 = _mm_loadu_ps(matrix->m[0]), r1 = _mm_loadu_ps(matrix->m[1]), r2 = _mm_loadu_ps(matrix->m[2]);
    __m128 r3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    p->c0 = r0;
    p->c1 = r1;
    p->c2 = r2;
    p->c3 = r3;
}

// x, y, z and a zero lane, reading exactly 12 bytes.
inline __m128 Load3(const uint8_t* p) {
    // Two partial loads instead of one of 16 bytes, which would read beyond the buffer at the last
    // vertex of a position-only format.
    __m128 xy = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
    return _mm_movelh_ps(xy, _mm_load_ss(reinterpret_cast<const float*>(p + 8)));
}

// Writes exactly 12 bytes, the counterpart of Load3; a 16-byte store could run past the end of the
// last vertex. Only bits are moved, so StoreFrameV can also pass packed integers through it.
inline void Store3(uint8_t* p, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    _mm_store_ss(reinterpret_cast<float*>(p + 8), _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)));
}

// Spreads x, y and z over a register each and adds the scaled columns in the order XformDir adds
// its products.
inline __m128 XDirV(const Prepared& p, __m128 v) {
    __m128 r = _mm_mul_ps(p.c0, _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0)));
    r = _mm_add_ps(r, _mm_mul_ps(p.c1, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1))));
    return _mm_add_ps(r, _mm_mul_ps(p.c2, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2))));
}

inline __m128 XPointV(const Prepared& p, __m128 v) {
    return _mm_add_ps(XDirV(p, v), p.c3);
}

// PackByte on four lanes; the factor, the bias and the shift have to match it for both paths to
// give equal bytes.
inline __m128i PackBytesV(__m128 v) {
    __m128 f = _mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(0.4999995231628418f)), _mm_set1_ps(1.5f));
    return _mm_and_si128(_mm_srli_epi32(_mm_castps_si128(f), 15), _mm_set1_epi32(0xFF));
}

// The three frame words of a normal, tangent and bitangent, stored at p.
inline void StoreFrameV(uint8_t* p, __m128 n, __m128 t, __m128 b) {
    // After the transpose each register holds one component of all three vectors, so a single
    // shift and OR builds the three words side by side: lane 0 the normal's, lane 1 the tangent's,
    // lane 2 the bitangent's.
    __m128 w = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(n, t, b, w);      // n: the x of all three, t: the y, b: the z
    __m128i words = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(PackBytesV(n), 16), _mm_slli_epi32(PackBytesV(t), 8)),
                                 PackBytesV(b));
    Store3(p, _mm_castsi128_ps(words));
}
#endif

template <unsigned FVF>
struct Layout {
    // Each offset below is the end of the part before it, so it is meaningful only if the format
    // has that part. For 0x337 they come to group 12, normal 16, tangent 28, bitangent 40 and tex
    // 52, and with two sets the size is 68.
    static constexpr unsigned size = VertexSize(FVF);
    static constexpr unsigned group = (FVF & GR_FVF_POSITION) ? 12 : 0;
    static constexpr unsigned normal = group + ((FVF & GR_FVF_GROUP) ? 4 : 0);
    static constexpr unsigned diffuse = normal + ((FVF & GR_FVF_NORMAL) ? 12 : 0);
    static constexpr unsigned tangent = diffuse + ((FVF & GR_FVF_DIFFUSE) ? 4 : 0);
    static constexpr unsigned bitangent = tangent + ((FVF & GR_FVF_TANGENT) ? 12 : 0);
    static constexpr unsigned frame = bitangent + ((FVF & GR_FVF_BITANGENT) ? 12 : 0);
    static constexpr unsigned tex = frame + ((FVF & GR_FVF_TANGENT_FRAME) ? 12 : 0);
};

// The fast paths' texture sets: those of both formats run from set 0, and
// those of the destination alone follow them.
constexpr bool TexSetsContiguous(unsigned d, unsigned s) {
    // Convert moves the shared sets with one memcpy and clears the rest with one memset, which
    // works only for unbroken runs. From 0x105 to 0x705 the common mask is 1 and the
    // destination-only mask 6; 6 >> 1 is 3, a full run of two, so it passes. From 0x105 to 0x405
    // the mask 4 leaves a gap and is refused.
    unsigned common = (d & s) >> 8 & 0xFF;
    unsigned destOnly = (d & ~s) >> 8 & 0xFF;
    return ((common + 1) & common) == 0 && (destOnly == 0 || (destOnly >> FvfBitCount(common)) + 1 ==
                                                                 (1u << FvfBitCount(destOnly)));
}

template <unsigned D, unsigned S, int X>
class FastConverter : public GrFvfConverter {
    static_assert(TexSetsContiguous(D, S), "texture sets of a fast path");
    static_assert((D & GR_FVF_POSITION) && (S & GR_FVF_POSITION), "fast paths carry positions");

public:
    // The registry receives this pointer and hands it out again from lookups, so instances need
    // static lifetime.
    FastConverter() { GrFvfConverterInit(this, D, S, X); }

    // Writes position, group, normal, packed frame and texture sets, and nothing else. A
    // destination with diffuse, tangent or bitangent bits would keep stale bytes there, so no
    // entry of the list below may have them. A destination with a group word needs a source with
    // one.
    void Convert(void* dest, void* destEnd, const void* source, unsigned count, const GrMatrix* matrices) override {
        typedef Layout<D> LD;
        typedef Layout<S> LS;
        constexpr unsigned commonTex = FvfBitCount((D & S) >> 8 & 0xFF);
        constexpr unsigned destTex = FvfBitCount((D & ~S) >> 8 & 0xFF);
        uint8_t* d = static_cast<uint8_t*>(dest);
        const uint8_t* s = static_cast<const uint8_t*>(source);
#if defined(__SSE2__)
        Prepared prep = {};
        // Null means that no columns have been built yet. ConvertFvf refuses a null matrix array
        // when there are vertices to transform, so the first vertex always triggers Prepare.
        const GrMatrix* prepared = nullptr;
        for (unsigned i = 0; i < count; ++i, d += LD::size, s += LS::size) {
            if constexpr (X != 0) {
                // Vertices come group after group: columns are rebuilt only
                // when the matrix changes.
                const GrMatrix* m = (S & GR_FVF_GROUP) ? matrices + s[12] : matrices;
                if (m != prepared) {
                    Prepare(&prep, m);
                    prepared = m;
                }
                Store3(d, XPointV(prep, Load3(s)));
                if constexpr ((D & GR_FVF_NORMAL) != 0) {
                    if constexpr ((S & GR_FVF_NORMAL) != 0)
                        Store3(d + LD::normal, XDirV(prep, Load3(s + LS::normal)));
                    else
                        memset(d + LD::normal, 0, 12);
                }
            } else {
                // Untransformed parts are copied as bytes, without passing through float
                // arithmetic.
                memcpy(d, s, 12);
                if constexpr ((D & GR_FVF_NORMAL) != 0) {
                    if constexpr ((S & GR_FVF_NORMAL) != 0)
                        memcpy(d + LD::normal, s + LS::normal, 12);
                    else
                        memset(d + LD::normal, 0, 12);
                }
            }
            if constexpr ((D & GR_FVF_GROUP) != 0)
                memcpy(d + LD::group, s + LS::group, 4);
            if constexpr ((D & GR_FVF_TANGENT_FRAME) != 0) {
                static_assert((S & FVF_NTB) == FVF_NTB, "frames of fast paths are packed");
                // The vectors are read from the source, not from the normal just written, as the
                // destination may have no normal and they must be rotated exactly once.
                __m128 n = Load3(s + LS::normal), t = Load3(s + LS::tangent), b = Load3(s + LS::bitangent);
                if constexpr (X != 0) {
                    n = XDirV(prep, n);
                    t = XDirV(prep, t);
                    b = XDirV(prep, b);
                }
                StoreFrameV(d + LD::frame, n, t, b);
            }
            if constexpr (commonTex != 0)
                memcpy(d + LD::tex, s + LS::tex, 8 * commonTex);
            if constexpr (destTex != 0)
                memset(d + LD::tex + 8 * commonTex, 0, 8 * destTex);
        }
#else
        for (unsigned i = 0; i < count; ++i, d += LD::size, s += LS::size) {
            // A null matrix makes Copy3 and PackFrame plain, so one body serves both values of X.
            const GrMatrix* m = nullptr;
            if constexpr (X != 0)
                m = (S & GR_FVF_GROUP) ? matrices + s[12] : matrices;
            Copy3(d, s, m, true);
            if constexpr ((D & GR_FVF_GROUP) != 0)
                memcpy(d + LD::group, s + LS::group, 4);
            if constexpr ((D & GR_FVF_NORMAL) != 0) {
                if constexpr ((S & GR_FVF_NORMAL) != 0)
                    Copy3(d + LD::normal, s + LS::normal, m, false);
                else
                    memset(d + LD::normal, 0, 12);
            }
            if constexpr ((D & GR_FVF_TANGENT_FRAME) != 0) {
                static_assert((S & FVF_NTB) == FVF_NTB, "frames of fast paths are packed");
                float v[3][3];
                memcpy(v[0], s + LS::normal, 12);
                memcpy(v[1], s + LS::tangent, 12);
                memcpy(v[2], s + LS::bitangent, 12);
                PackFrame(d + LD::frame, v[0], v[1], v[2], m);
            }
            if constexpr (commonTex != 0)
                memcpy(d + LD::tex, s + LS::tex, 8 * commonTex);
            if constexpr (destTex != 0)
                memset(d + LD::tex + 8 * commonTex, 0, 8 * destTex);
        }
#endif
        // Checks that count strides of this layout end where the caller expects the destination to
        // end.
        if (d != destEnd)
            AssertFail("dest == destTerm", __FILE__, __LINE__);
    }
};

// The 44 fast paths, registered in this order before main.
FastConverter<0x001, 0x005, 0> s_fast1;
// Template arguments are destination, source and transform flag. Here the source has no normal, so
// the destination's normals are zeroed.
FastConverter<0x005, 0x001, 0> s_fast2;
// The group word is dropped, so the transform flag must be 1: each vertex goes through its group's
// matrix on the way.
FastConverter<0x005, 0x007, 1> s_fast3;
FastConverter<0x101, 0x105, 0> s_fast4;
FastConverter<0x105, 0x101, 0> s_fast5;
// Equal formats are useful here only with a transform; without one ConvertFvf copies the block and
// never looks for a converter.
FastConverter<0x105, 0x105, 1> s_fast6;
FastConverter<0x101, 0x103, 1> s_fast7;
FastConverter<0x105, 0x107, 1> s_fast8;
FastConverter<0x301, 0x305, 0> s_fast9;
FastConverter<0x305, 0x301, 0> s_fast10;
FastConverter<0x305, 0x305, 1> s_fast11;
FastConverter<0x305, 0x307, 1> s_fast12;
FastConverter<0x701, 0x705, 0> s_fast13;
FastConverter<0x705, 0x701, 0> s_fast14;
FastConverter<0x705, 0x705, 1> s_fast15;
FastConverter<0x705, 0x707, 1> s_fast16;
FastConverter<0xF01, 0xF05, 0> s_fast17;
FastConverter<0xF05, 0xF01, 0> s_fast18;
FastConverter<0xF05, 0xF05, 1> s_fast19;
FastConverter<0xF05, 0xF07, 1> s_fast20;
// The source's texture sets are simply stepped over by its larger stride.
FastConverter<0x005, 0x105, 0> s_fast21;
FastConverter<0x005, 0x305, 0> s_fast22;
FastConverter<0x005, 0x705, 0> s_fast23;
FastConverter<0x005, 0xF05, 0> s_fast24;
FastConverter<0x005, 0x107, 1> s_fast25;
FastConverter<0x005, 0x307, 1> s_fast26;
FastConverter<0x005, 0x707, 1> s_fast27;
FastConverter<0x005, 0xF07, 1> s_fast28;
// Sets the source lacks are zeroed: here set 0 is copied and sets 1 and 2 become 0.
FastConverter<0x705, 0x105, 0> s_fast29;
FastConverter<0x705, 0x305, 0> s_fast30;
FastConverter<0x105, 0x305, 0> s_fast31;
FastConverter<0x705, 0x105, 1> s_fast32;
FastConverter<0x705, 0x305, 1> s_fast33;
FastConverter<0x105, 0x305, 1> s_fast34;
// From here on the separate normal, tangent and bitangent, 36 bytes, shrink to a 12-byte frame.
// This entry turns 56-byte vertices into 32-byte ones.
FastConverter<0x141, 0x135, 0> s_fast35;
FastConverter<0x341, 0x335, 0> s_fast36;
FastConverter<0x341, 0x337, 1> s_fast37;
// The group word is kept, so the position and the packed frame stay untransformed.
FastConverter<0x343, 0x337, 0> s_fast38;
FastConverter<0x741, 0x735, 0> s_fast39;
FastConverter<0x741, 0x737, 1> s_fast40;
FastConverter<0x743, 0x737, 0> s_fast41;
FastConverter<0xF41, 0xF37, 1> s_fast42;
FastConverter<0xF43, 0xF37, 0> s_fast43;
FastConverter<0xF41, 0xF35, 0> s_fast44;

} // namespace

// ---------------------------------------------------------------------------
// Formats

unsigned GrFvfGetVertexSize(unsigned fvf) {
    return VertexSize(fvf);
}

void GrFvfMake(int withNormal, unsigned texCoordCount, unsigned groupCount, unsigned* fvf, unsigned* vertexSize) {
    unsigned f = GR_FVF_TEXCOORDS(texCoordCount) | GR_FVF_POSITION;
    if (withNormal)
        f |= GR_FVF_NORMAL;
    // With at most one group all vertices share one matrix, so no per-vertex index is stored.
    if (groupCount > 1)
        f |= GR_FVF_GROUP;
    *fvf = f;
    *vertexSize = VertexSize(f);
}

uint32_t GrFvfPackVector(const float v[3]) {
    return Pack(v);
}

// ---------------------------------------------------------------------------
// FvfRegistry

unsigned GrFvfConverterKey::Hash(const GrFvfConverterKey& key) {
    // Forwards to the function that registration and lookup call directly, so that every route to
    // the table yields the same hash.
    return GrFvfConverterHash(key.destFvf, key.sourceFvf, key.transform);
}

unsigned GrFvfConverterHash(unsigned destFvf, unsigned sourceFvf, int transform) {
    // Not unique: the transform flag and bit 0 of destFvf flip the same bit, so a match still
    // depends on the key. For destination 0x005, source 0x007 and transform 1 the value is 0xE ^ 0
    // ^ 1 ^ 5 = 0xA.
    return (sourceFvf << 1) ^ (destFvf >> 4) ^ (unsigned)transform ^ destFvf;
}

void GrFvfConverterInit(GrFvfConverter* converter, unsigned destFvf, unsigned sourceFvf, int transform) {
    // Dropping the group word implies a transform, and ConvertFvf then looks up with the flag set
    // to 1. A converter registered with 0 for such a pair would never be found by it.
    if (!(transform || (destFvf & GR_FVF_GROUP) || !(sourceFvf & GR_FVF_GROUP)))
        AssertFail("transform || (destFvf & GR_FVF_GROUP) || !(sourceFvf & GR_FVF_GROUP)", __FILE__, __LINE__);
    converter->destFvf = destFvf;
    converter->sourceFvf = sourceFvf;
    converter->transform = transform;
    FvfRegistry().table.Add(converter, GrFvfConverterHash(destFvf, sourceFvf, transform));
}

// Pass transform as 0 or 1, the values the fast paths are registered with; another nonzero value
// changes the hash. Null means there is no fast path for the triple.
GrFvfConverter* GrFvfFindConverter(unsigned destFvf, unsigned sourceFvf, int transform) {
    GrFvfConverterKey key;
    key.destFvf = destFvf;
    key.sourceFvf = sourceFvf;
    key.transform = transform;
    return FvfRegistry().table.Find(GrFvfConverterHash(destFvf, sourceFvf, transform), key);
}

unsigned GrFvfGetConverterCount() {
    return FvfRegistry().table.Count();
}

// ---------------------------------------------------------------------------
// Conversion

void IGrFvfConvertGeneric(void* dest, unsigned destFvf, const void* source, unsigned sourceFvf, unsigned count,
                          const GrMatrix* matrices, int transform) {
    // Refused before anything is written: a transform uses up the group index, so the destination
    // may not carry it on.
    if (transform && (destFvf & GR_FVF_GROUP)) {
        AssertFail("!(destFvf & GR_FVF_GROUP)", __FILE__, __LINE__);
        return;
    }
    uint8_t* d = static_cast<uint8_t*>(dest);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    // Two cursors walk each vertex, d past the parts of the destination and s past those of the
    // source. From 0x305 to 0x10D position and normal are copied, diffuse is zeroed while s stands
    // still, set 0 is copied and set 1 skipped: d moves 36 bytes, s 40.
    for (unsigned i = 0; i < count; ++i) {
        // Must be chosen while s still points at the start of the vertex. The group index is the
        // byte right after the position, so a grouped source needs a position here, and indices
        // run from 0 to 255.
        const GrMatrix* m = nullptr;
        if (transform)
            m = (sourceFvf & GR_FVF_GROUP) ? matrices + s[12] : matrices;
        // Position, group, normal, diffuse, tangent, bitangent in order.
        const uint8_t* ntb[3] = {nullptr, nullptr, nullptr};
        // The order is the memory order of the parts and must agree with the offsets in Layout;
        // the bytes table runs parallel to it.
        static const unsigned parts[6] = {GR_FVF_POSITION, GR_FVF_GROUP, GR_FVF_NORMAL,
                                          GR_FVF_DIFFUSE, GR_FVF_TANGENT, GR_FVF_BITANGENT};
        static const unsigned bytes[6] = {12, 4, 12, 4, 12, 12};
        for (unsigned p = 0; p < 6; ++p) {
            unsigned bit = parts[p];
            if (destFvf & bit) {
                if (!(sourceFvf & bit))
                    memset(d, 0, bytes[p]);
                else if (bit == GR_FVF_GROUP || bit == GR_FVF_DIFFUSE)
                    memcpy(d, s, 4);
                else
                    Copy3(d, s, m, bit == GR_FVF_POSITION);
                d += bytes[p];
            }
            // Advances even when the destination lacks the part, or later parts would be read from
            // the wrong place. The frame follows these parts, so the start of each vector is
            // remembered for packing it.
            if (sourceFvf & bit) {
                if (bit == GR_FVF_NORMAL)
                    ntb[0] = s;
                else if (bit == GR_FVF_TANGENT)
                    ntb[1] = s;
                else if (bit == GR_FVF_BITANGENT)
                    ntb[2] = s;
                s += bytes[p];
            }
        }
        if (destFvf & GR_FVF_TANGENT_FRAME) {
            if (sourceFvf & GR_FVF_TANGENT_FRAME) {
                memcpy(d, s, 12);
            } else if ((sourceFvf & FVF_NTB) == FVF_NTB) {
                // Packs from the source vectors, which are still unrotated even if transformed
                // copies have already gone to d.
                float v[3][3];
                for (unsigned k = 0; k < 3; ++k)
                    memcpy(v[k], ntb[k], 12);
                PackFrame(d, v[0], v[1], v[2], m);
            } else {
                memset(d, 0, 12);
            }
            d += 12;
        }
        if (sourceFvf & GR_FVF_TANGENT_FRAME)
            s += 12;
        // Unlike the fast paths, this loop tests each of the eight sets by itself, so sets with
        // gaps between them work too.
        for (unsigned k = 0; k < 8; ++k) {
            unsigned bit = GR_FVF_TEXCOORD0 << k;
            if (destFvf & bit) {
                if (sourceFvf & bit)
                    memcpy(d, s, 8);
                else
                    memset(d, 0, 8);
                d += 8;
            }
            if (sourceFvf & bit)
                s += 8;
        }
    }
}

void ConvertFvf(void* dest, unsigned firstDest, unsigned destFvf, const void* source, unsigned sourceFvf,
                unsigned count, const GrMatrix* matrices, int transform) {
    unsigned destSize = VertexSize(destFvf);
    // firstDest counts vertices and moves only the destination; source already points at the first
    // vertex to convert. The cast keeps the product from wrapping at 32 bits where size_t is
    // wider.
    uint8_t* d = static_cast<uint8_t*>(dest) + (size_t)firstDest * destSize;
    // Equal formats without a transform keep their group words, so no matrices are needed and a
    // null array is fine. The count test avoids calling memcpy with null pointers for an empty
    // run.
    if (!transform && destFvf == sourceFvf) {
        if (count)
            memcpy(d, source, (size_t)count * destSize);
        return;
    }
    if (transform && (destFvf & GR_FVF_GROUP)) {
        AssertFail("!transform || !(destFvf & GR_FVF_GROUP)", __FILE__, __LINE__);
        return;
    }
    // Losing the group word forces the transform even when the caller passed 0, because the
    // vertices could not find their matrices afterwards. From 0x107 to 0x105 with transform 0 this
    // gives 1, selects s_fast8 and makes matrices mandatory.
    int effective = transform || ((sourceFvf & GR_FVF_GROUP) && !(destFvf & GR_FVF_GROUP)) ? 1 : 0;
    if (effective && count && !matrices) {
        AssertFail("matrices", __FILE__, __LINE__);
        return;
    }
    if (GrFvfConverter* converter = GrFvfFindConverter(destFvf, sourceFvf, effective)) {
        converter->Convert(d, d + (size_t)count * destSize, source, count, matrices);
        return;
    }
    FvfTrace("ConvertFvf(): No fast path for conversion from 0x%x to 0x%x transform %s", sourceFvf, destFvf,
             effective ? "true" : "false");
    IGrFvfConvertGeneric(d, destFvf, source, sourceFvf, count, matrices, effective);
}

void GrFvfConvert(void* dest, unsigned firstDest, unsigned destFvf, const void* source, unsigned sourceFvf,
                  unsigned count, const GrMatrix* matrices, int transform) {
    ConvertFvf(dest, firstDest, destFvf, source, sourceFvf, count, matrices, transform);
}

void GrFvfConvertVertices(void* dest, unsigned destFvf, const void* source, unsigned sourceFvf, unsigned count,
                          const GrMatrix* matrices) {
    // The matrices matter only if the source has a group word and the destination has none;
    // otherwise they are ignored.
    ConvertFvf(dest, 0, destFvf, source, sourceFvf, count, matrices, 0);
}

// ---------------------------------------------------------------------------
// Per-vertex helpers

void GrFvfTransformTexCoords(void* vertices, unsigned first, unsigned fvf, unsigned texCoord, unsigned count,
                             const GrMatrix* matrix) {
    if (!(texCoord < GR_FVF_TEXCOORD_COUNT(fvf))) {
        AssertFail("texCoord < GR_FVF_TEXCOORD_COUNT(destFvf)", __FILE__, __LINE__);
        return;
    }
    const float(*m)[4] = matrix->m;
    // Flags of 0 mean that the matrix at most translates, so without an offset in u or v there is
    // nothing to change.
    if (matrix->flags == 0 && m[0][3] == 0.0f && m[1][3] == 0.0f)
        return;
    unsigned stride = VertexSize(fvf);
    // Masking with 0x7F leaves the parts before the texture sets, whose size is the offset of set
    // 0. The step of 8 per set assumes that the sets run from 0 without gaps. For 0x305 and set 1
    // the offset is 24 + 8 = 32, with a stride of 40.
    uint8_t* p = static_cast<uint8_t*>(vertices) + (size_t)first * stride + VertexSize(fvf & 0x7F) + 8 * texCoord;
    for (unsigned i = 0; i < count; ++i, p += stride) {
        float uv[2];
        memcpy(uv, p, 8);
        float u = uv[0], v = uv[1];
        // The flags alone choose how much of the matrix is used: the offset, the diagonal and
        // offset, or the full 2 x 2 part and offset. They must describe the matrix truthfully, as
        // terms they rule out are not read. Column 2 is not used in any case.
        if (matrix->flags == 0) {
            uv[0] = u + m[0][3];
            uv[1] = v + m[1][3];
        } else if (matrix->flags == GR_MATRIX_SCALE) {
            uv[0] = m[0][0] * u + m[0][3];
            uv[1] = m[1][1] * v + m[1][3];
        } else {
            uv[0] = m[0][0] * u + m[0][1] * v + m[0][3];
            uv[1] = m[1][0] * u + m[1][1] * v + m[1][3];
        }
        memcpy(p, uv, 8);
    }
}

// The format must begin with a position. A grouped format needs a plane for every group index that
// occurs, while an ungrouped one reads only planes[0].
void GrFvfPlaneDistances(float* out, const void* vertices, unsigned fvf, unsigned count, const float (*planes)[4]) {
    unsigned stride = VertexSize(fvf);
    const uint8_t* p = static_cast<const uint8_t*>(vertices);
    for (unsigned i = 0; i < count; ++i, p += stride) {
        float pos[3];
        memcpy(pos, p, 12);
        const float* plane = planes[0];
        if (fvf & GR_FVF_GROUP) {
            uint32_t group;
            memcpy(&group, p + 12, 4);
            plane = planes[group];
        }
        // The value is a true signed distance only if the plane's normal has unit length. The
        // plane (0, 0, 1, -5) and the point (1, 2, 8) give 3.
        out[i] = plane[0] * pos[0] + plane[1] * pos[1] + plane[2] * pos[2] + plane[3];
    }
}
