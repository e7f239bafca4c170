// Vertex formats: sizes, the registry of fast paths, every fast path against
// the generic path on random vertices (same bytes), and the conversions'
// edge cases worked out by hand.
#include "engine/gr/grfvf.h"

#include <string.h>
#include <vector>

#include "engine/gr/grddi.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

// The arguments GrFvfFindConverter takes to look a converter up: destination format first, then
// source, then whether positions and normals go through a matrix.
struct FastPath {
    unsigned dest, source;
    int transform;
};

// One row for each converter the registry must hold. The registry test compares the registry's
// count with 44 and then looks up each row, so a converter added or removed has to change this
// table, its size and that number together.
const FastPath s_fastPaths[44] = {
    {0x001, 0x005, 0}, {0x005, 0x001, 0}, {0x005, 0x007, 1}, {0x101, 0x105, 0}, {0x105, 0x101, 0},
    {0x105, 0x105, 1}, {0x101, 0x103, 1}, {0x105, 0x107, 1}, {0x301, 0x305, 0}, {0x305, 0x301, 0},
    {0x305, 0x305, 1}, {0x305, 0x307, 1}, {0x701, 0x705, 0}, {0x705, 0x701, 0}, {0x705, 0x705, 1},
    {0x705, 0x707, 1}, {0xF01, 0xF05, 0}, {0xF05, 0xF01, 0}, {0xF05, 0xF05, 1}, {0xF05, 0xF07, 1},
    {0x005, 0x105, 0}, {0x005, 0x305, 0}, {0x005, 0x705, 0}, {0x005, 0xF05, 0}, {0x005, 0x107, 1},
    {0x005, 0x307, 1}, {0x005, 0x707, 1}, {0x005, 0xF07, 1}, {0x705, 0x105, 0}, {0x705, 0x305, 0},
    {0x105, 0x305, 0}, {0x705, 0x105, 1}, {0x705, 0x305, 1}, {0x105, 0x305, 1}, {0x141, 0x135, 0},
    {0x341, 0x335, 0}, {0x341, 0x337, 1}, {0x343, 0x337, 0}, {0x741, 0x735, 0}, {0x741, 0x737, 1},
    {0x743, 0x737, 0}, {0xF41, 0xF37, 1}, {0xF43, 0xF37, 0}, {0xF41, 0xF35, 0},
};

// A xorshift generator with a fixed seed: each test run sees the same vertices, so a mismatch can
// be reproduced. The state must not be seeded with zero, which the shifts would map to zero for
// ever.
struct Rng {
    uint32_t x = 12345;
    uint32_t Next() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    // The low 16 bits are scaled to the range: 0 gives -1, and 65535 / 32767.5 - 1 gives 1.
    float Unit() { return (float)(Next() & 0xFFFF) / 32767.5f - 1.0f; }   // -1 .. 1
};

// Random vertices of a format: floats in -1..1 (positions scaled up), group
// indices 0..2 with random high bits above the low byte.
std::vector<uint8_t> RandomVertices(unsigned fvf, unsigned count, Rng* rng) {
    unsigned size = GrFvfGetVertexSize(fvf);
    std::vector<uint8_t> bytes((size_t)size * count);
    for (unsigned i = 0; i < count; ++i) {
        uint8_t* v = &bytes[(size_t)i * size];
        // Every word is first filled as a float, the position's three scaled by 50; the group and
        // colour words are then overwritten below, so this loop has to come first.
        for (unsigned w = 0; w < size / 4; ++w) {
            float f = rng->Unit() * (w < 3 ? 50.0f : 1.0f);
            memcpy(v + 4 * w, &f, 4);
        }
        // The group word follows the 12-byte position. Values 0..2 match the three matrices of the
        // fast path test, and bit 8 is set at random so that a converter using the whole word
        // instead of its low byte would pick a wrong matrix.
        if (fvf & GR_FVF_GROUP) {
            uint32_t group = (rng->Next() % 3) | ((rng->Next() & 1) << 8);
            memcpy(v + 12, &group, 4);
        }
        // The colour lies behind whichever of position, group and normal the format has, so
        // masking with 0x7 and taking the size gives its offset: 0x109 leaves 0x1, hence byte 12.
        if (fvf & GR_FVF_DIFFUSE) {
            uint32_t color = rng->Next();
            memcpy(v + GrFvfGetVertexSize(fvf & 0x7) , &color, 4);
        }
    }
    return bytes;
}

void RandomMatrices(GrMatrix* m, unsigned count, Rng* rng) {
    for (unsigned i = 0; i < count; ++i) {
        for (auto& row : m[i].m)
            for (float& f : row)
                f = rng->Unit() * 2;
        m[i].flags = 0xF;
    }
}

// Copied rather than cast, since a byte buffer gives no right to read it through a float pointer.
float FloatAt(const std::vector<uint8_t>& bytes, size_t offset) {
    float f;
    memcpy(&f, &bytes[offset], 4);
    return f;
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t w;
    memcpy(&w, &bytes[offset], 4);
    return w;
}

} // namespace

TEST(GrFvf, SizesMakeAndPacking) {
    struct {
        unsigned fvf, size, sets;
    } cases[] = {{0x1, 12, 0}, {0x105, 32, 1}, {0x109, 24, 1}, {0x141, 32, 1}, {0x343, 44, 2},
                 {0xF37, 84, 4}, {0xFF01, 76, 8}, {0x7F, 68, 0}};
    for (auto& k : cases) {
        EXPECT_EQ(GrFvfGetVertexSize(k.fvf), k.size) << std::hex << k.fvf;
        EXPECT_EQ(GR_FVF_TEXCOORD_COUNT(k.fvf), k.sets) << std::hex << k.fvf;
    }
    unsigned fvf, size;
    // The second argument is a mask of texture sets: 2 added sets 0 and 1 here would be 0x3 in the
    // high byte, giving 12 + 12 + 16 = 40 bytes. A third argument of 1 leaves the group bit clear,
    // while 3 sets it and adds 4 bytes.
    GrFvfMake(1, 2, 1, &fvf, &size);
    EXPECT_EQ(fvf, 0x305u);
    EXPECT_EQ(size, 40u);
    GrFvfMake(0, 0, 3, &fvf, &size);
    EXPECT_EQ(fvf, 0x3u);
    EXPECT_EQ(size, 16u);

    const float x[3] = {-1, -0.5f, 0}, y[3] = {0.5f, 1, 0}, n[3] = {0, 0, 1};
    // Each component maps from -1..1 to 0..255, x in bits 16-23, y in 8-15 and z in 0-7, the top
    // byte staying zero. So -1 becomes 0x00, -0.5 becomes 0x40, 0 becomes 0x80, 0.5 becomes 0xBF
    // and 1 becomes 0xFF.
    EXPECT_EQ(GrFvfPackVector(x), 0x004080u);
    EXPECT_EQ(GrFvfPackVector(y), 0xBFFF80u);
    EXPECT_EQ(GrFvfPackVector(n), 0x008080FFu);
}

TEST(GrFvf, RegistryHoldsEveryFastPathBeforeMain) {
    EXPECT_EQ(GrFvfConverterHash(0x105, 0x107, 1), 0x31Au);
    EXPECT_EQ(GrFvfGetConverterCount(), 44u);
    for (auto& k : s_fastPaths) {
        GrFvfConverter* c = GrFvfFindConverter(k.dest, k.source, k.transform);
        ASSERT_NE(c, nullptr) << std::hex << k.dest << " " << k.source;
        EXPECT_EQ(c->destFvf, k.dest);
        EXPECT_EQ(c->sourceFvf, k.source);
        EXPECT_EQ(c->GetHash(), GrFvfConverterHash(k.dest, k.source, k.transform));
    }
    // The transform flag is part of the key: this pair is registered with 1 only.
    EXPECT_EQ(GrFvfFindConverter(0x105, 0x107, 0), nullptr);
    EXPECT_EQ(g_grDdiCallbacks.proc[GR_DDI_FVF_CONVERT_VERTICES], reinterpret_cast<GrDdiProc>(&GrFvfConvertVertices));
    EXPECT_EQ(g_grDdiCallbacks.proc[GR_DDI_FVF_PLANE_DISTANCES], reinterpret_cast<GrDdiProc>(&GrFvfPlaneDistances));
}

TEST(GrFvf, EveryFastPathWritesTheGenericBytes) {
    Rng rng;
    GrMatrix matrices[3];
    RandomMatrices(matrices, 3, &rng);
    const unsigned count = 37, first = 2;
    for (auto& k : s_fastPaths) {
        std::vector<uint8_t> source = RandomVertices(k.source, count, &rng);
        unsigned destSize = GrFvfGetVertexSize(k.dest);
        // The two buffers start with different fill bytes, so a destination byte that both paths
        // leave unwritten still shows up as a difference.
        std::vector<uint8_t> fast((size_t)destSize * (count + first), 0xCD), generic((size_t)destSize * count, 0xEE);
        ConvertFvf(fast.data(), first, k.dest, source.data(), k.source, count, matrices, k.transform);
        IGrFvfConvertGeneric(generic.data(), k.dest, source.data(), k.source, count, matrices, k.transform);
        // Comparing bytes demands float results equal to the last bit, so a fast path may not
        // reorder its arithmetic in a way that rounds differently.
        EXPECT_EQ(memcmp(fast.data() + (size_t)destSize * first, generic.data(), generic.size()), 0)
            << std::hex << k.dest << " from " << k.source;
        for (size_t i = 0; i < (size_t)destSize * first; ++i)
            ASSERT_EQ(fast[i], 0xCD) << "vertices before firstDest are untouched";
    }
}

TEST(GrFvf, ConversionEdgeCases) {
    // 0x107 to 0x105 without asking transforms all the same (the group is
    // dropped); the group's low byte alone picks the matrix.
    GrMatrix m[2];
    GrMatrixIdentity(&m[0]);
    GrMatrixIdentity(&m[1]);
    m[1].m[0][3] = 10;
    m[1].m[1][1] = 2;
    // Group 0x101 has low byte 1 and so picks m[1], which takes (1, 2, 3) to (1 + 10, 2 * 2, 3) =
    // (11, 4, 3).
    struct { float p[3]; uint32_t group; float n[3]; float uv[2]; } grouped = {{1, 2, 3}, 0x101, {0, 1, 0}, {5, 6}};
    std::vector<uint8_t> out(32);
    ConvertFvf(out.data(), 0, 0x105, &grouped, 0x107, 1, m, 0);
    EXPECT_EQ(FloatAt(out, 0), 11.0f);
    EXPECT_EQ(FloatAt(out, 4), 4.0f);
    EXPECT_EQ(FloatAt(out, 16), 2.0f);          // normal rotated, not renormalised
    EXPECT_EQ(FloatAt(out, 24), 5.0f);

    // Same format without transform: a copy, whatever the matrices.
    struct { float p[3]; float n[3]; float uv[2]; } plain = {{1, 2, 3}, {0, 1, 0}, {5, 6}};
    ConvertFvf(out.data(), 0, 0x105, &plain, 0x105, 1, m + 1, 0);
    EXPECT_EQ(memcmp(out.data(), &plain, 32), 0);
    // A source without groups uses the first matrix it is handed, here m[1].
    ConvertFvf(out.data(), 0, 0x105, &plain, 0x105, 1, m + 1, 1);
    EXPECT_EQ(FloatAt(out, 0), 11.0f);

    // Parts the source lacks are zero; sets keep their index.
    struct { float p[3]; float uv[2]; } bare = {{1, 2, 3}, {7, 8}};
    // Prefilled with 0xAB so that the zeros must really be written: the normal at 12-23 and the
    // colour at 24-27, with the texture set after them at 28.
    std::vector<uint8_t> wide(GrFvfGetVertexSize(0x10D), 0xAB);
    ConvertFvf(wide.data(), 0, 0x10D, &bare, 0x101, 1, nullptr, 0);
    for (unsigned off = 12; off < 28; off += 4)
        EXPECT_EQ(WordAt(wide, off), 0u) << off;
    EXPECT_EQ(FloatAt(wide, 28), 7.0f);
    struct { float p[3]; float uv0[2]; float uv1[2]; } twoSets = {{1, 2, 3}, {1, 1}, {9, 9}};
    std::vector<uint8_t> setTwo(GrFvfGetVertexSize(0x201));
    ConvertFvf(setTwo.data(), 0, 0x201, &twoSets, 0x301, 1, nullptr, 0);
    EXPECT_EQ(FloatAt(setTwo, 12), 9.0f);       // set 1 stays set 1
    std::vector<uint8_t> setOne(GrFvfGetVertexSize(0x101));
    struct { float p[3]; float uv1[2]; } onlySet1 = {{1, 2, 3}, {9, 9}};
    ConvertFvf(setOne.data(), 0, 0x101, &onlySet1, 0x201, 1, nullptr, 0);
    EXPECT_EQ(FloatAt(setOne, 12), 0.0f);       // ... and never lands in set 0

    // Tangent frames: packed from normal, tangent and bitangent, else zero.
    struct { float p[3]; float n[3]; float t[3]; float b[3]; float uv[2]; } ntb = {
        {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {-1, -0.5f, 0.5f}, {0, 0}};
    std::vector<uint8_t> frame(GrFvfGetVertexSize(0x141));
    ConvertFvf(frame.data(), 0, 0x141, &ntb, 0x135, 1, nullptr, 0);
    EXPECT_EQ(WordAt(frame, 12), 0x008080FFu);
    EXPECT_EQ(WordAt(frame, 16), 0x00FF8080u);
    EXPECT_EQ(WordAt(frame, 20), 0x000040BFu);
    // Format 0x315 has a normal and a tangent but no bitangent; the packed normal is then zero
    // too, although its source is there.
    struct { float p[3]; float n[3]; float t[3]; float uv[4]; } noBitangent = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {}};
    std::vector<uint8_t> frame2(GrFvfGetVertexSize(0x341), 0xAB);
    ConvertFvf(frame2.data(), 0, 0x341, &noBitangent, 0x315, 1, nullptr, 0);
    EXPECT_EQ(WordAt(frame2, 12), 0u);
    EXPECT_EQ(WordAt(frame2, 20), 0u);

    // A transform into a format that keeps its group is refused by an assertion, and the
    // destination stays as it was.
    AssertCapture capture;
    std::vector<uint8_t> untouched(64, 0x5A);
    ConvertFvf(untouched.data(), 0, 0x107, &plain, 0x105, 1, m, 1);
    EXPECT_TRUE(capture.saw("!transform || !(destFvf & GR_FVF_GROUP)"));
    EXPECT_EQ(untouched[0], 0x5A);
}

TEST(GrFvf, TextureTransformsAndPlaneDistances) {
    struct V { float p[3]; float uv0[2]; float uv1[2]; } v[2] = {{{0, 0, 0}, {1, 2}, {3, 4}}, {{0, 0, 0}, {5, 6}, {7, 8}}};
    GrMatrix m;
    GrMatrixIdentity(&m);
    GrFvfTransformTexCoords(v, 0, 0x301, 1, 2, &m);
    EXPECT_EQ(v[0].uv1[0], 3.0f);                // nothing to do
    m.m[0][3] = 0.5f;
    GrFvfTransformTexCoords(v, 1, 0x301, 1, 1, &m);
    EXPECT_EQ(v[1].uv1[0], 7.5f);
    EXPECT_EQ(v[0].uv1[0], 3.0f);                // before first: untouched
    m.m[0][0] = 2;
    m.m[0][1] = 100;                             // ignored under a pure scale
    m.m[1][1] = 3;
    m.flags = GR_MATRIX_SCALE;
    // Under the scale flag u = 2 * 1 + 0.5 = 2.5 and v = 3 * 2 = 6: the diagonal and the
    // translation count, while the 100 would have added 200 to u.
    GrFvfTransformTexCoords(v, 0, 0x301, 0, 1, &m);
    EXPECT_EQ(v[0].uv0[0], 2.5f);
    EXPECT_EQ(v[0].uv0[1], 6.0f);
    m.flags = GR_MATRIX_ROTATION;
    GrFvfTransformTexCoords(v, 1, 0x301, 0, 1, &m);
    EXPECT_EQ(v[1].uv0[0], 2 * 5 + 100 * 6 + 0.5f);
    {
        AssertCapture capture;
        GrFvfTransformTexCoords(v, 0, 0x301, 2, 1, &m);
        EXPECT_TRUE(capture.saw("texCoord < GR_FVF_TEXCOORD_COUNT(destFvf)"));
    }

    struct G { float p[3]; uint32_t group; } g[2] = {{{1, 2, 3}, 0}, {{1, 2, 3}, 1}};
    const float planes[2][4] = {{1, 0, 0, -1}, {0, 0, 2, 1}};
    float out[2];
    // Each vertex's group picks its plane: 1 * 1 - 1 = 0 for the first, 2 * 3 + 1 = 7 for the
    // second.
    GrFvfPlaneDistances(out, g, 0x3, 2, planes);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 7.0f);
    // Without the group bit the first plane passed is used. The count must stay 1, as format 0x1
    // steps 12 bytes and G is 16 bytes long.
    GrFvfPlaneDistances(out, g, 0x1, 1, planes + 1);
    EXPECT_EQ(out[0], 7.0f);
}
