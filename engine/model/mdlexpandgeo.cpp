// Expansion of a model file's geometry section (3000 -> 4000).
//
// The stored section is a 48-byte header and the sections its flags name;
// the expanded one keeps the header, adds 36 bytes of section counts, and
// turns every stored geoset into the renderer's interleaved vertices with
// up to two reduced detail levels.  Cloth goes through the cloth expansion.
// Every count read from the file is checked against the bytes left before
// it is used, and a header field narrower than its count refuses it: a
// stored file arrives by download, so nothing here trusts it.
#include "engine/model/mdldecomp.h"
#include <windows.h>
#include <math.h>
#include <string.h>
#include "base/rtl/log.h"
#include "engine/gr/grfvf.h"
#include "engine/model/mdldecompcloth.h"
#include "engine/model/mdldecompint.h"
#include "engine/model/mdlfvf.h"

using namespace MdlDecomp;

namespace {

enum : unsigned {
    BLOAT_GROWTH_INDICES = 256,
    GEO_STORED_HEADER_BYTES = 48,
    // The stored 48 bytes plus 36 bytes of counts; the last count, two bytes at 0x52, ends exactly
    // at 84. A new count field needs this size raised with it.
    GEO_EXPANDED_HEADER_BYTES = 84,
    GEOSET_STORED_HEAD_BYTES = 32,

    GEO_SECTION_GROUPS = 0x1,       // every vertex carries a group index
    GEO_SECTION_LIGHTS = 0x2,
    GEO_SECTION_PARTICLES = 0x4,
    GEO_SECTION_GEOSETS = 0x8,
    GEO_SECTION_COLLISION = 0x10,
    GEO_SECTION_CLOTH = 0x20,
    GEO_SECTION_LIGHT_ANIMS = 0x40,
    GEO_SECTION_LIGHTNING = 0x80,
    GEO_SECTION_VIS_ACTIONS = 0x100,
    GEO_SECTION_STREAKS = 0x200,
    GEO_SECTION_MESHES2 = 0x400,

    GEO_MAX_LIGHTS = 4,
    GEO_MAX_GEOSETS = 254,
    GEO_MAX_STREAKS = 32,
    // The count goes into a single header byte, so 255 is the largest value that survives PatchU8.
    GEO_MAX_STREAK_EMITTERS = 255,
    GEO_MAX_MATERIALS = 254,
    GEO_MAX_LAYERS = 127,
    GEO_MAX_SLOT_CODES = 7,
    GEO_MAX_BINARY_COUNT = 255,     // constants, transforms

    GEOSET_TANGENTS = 0x8,
    GEOSET_BITANGENTS = 0x10,
    GEOSET_STORED_FLAG0 = 0x20,     // becomes bit 0 of the expanded flags
    GEOSET_MAX_TEXSETS = 8,

    // Offsets of the counts in the expanded header.
    HDR_LIGHTS = 0x30,
    HDR_STREAKS = 0x31,
    // This is one byte wide, so the byte at 0x33 before the next field stays zero.
    HDR_STREAK_EMITTERS = 0x32,
    HDR_PARTICLE_BYTES = 0x34,
    HDR_CLOUDS = 0x38,
    HDR_EMITTERS = 0x3c,
    HDR_OBSTACLES = 0x40,
    HDR_GEOSETS = 0x44,
    HDR_VIS_ACTIONS = 0x48,
    HDR_COLLISION = 0x4c,
    HDR_MESHES2 = 0x4e,
    HDR_LIGHT_ANIMS = 0x50,
    HDR_LIGHTNINGS = 0x52,
};

// The unit-vector check allows this much from a length of 1 (squared).
const float UNIT_VECTOR_TOLERANCE = 0.14f;

// Reads the stored section, never past its end.
struct GeoReader {
    // The rule p <= end must hold after any change to p, because Left casts the difference to an
    // unsigned value and a negative one would look like a huge remainder.
    const uint8_t* p;
    const uint8_t* end;

    uint64_t Left() const { return (uint64_t)(end - p); }
    // Sizes come in as 64 bits so that a 32-bit count times a record size cannot wrap before the
    // comparison. On failure p stays where it was and null is returned; a request for zero bytes
    // succeeds even at the very end, so null means failure and not emptiness.
    const uint8_t* Take(uint64_t bytes) {
        if (bytes > Left())
            return nullptr;
        const uint8_t* at = p;
        p += bytes;
        return at;
    }
    // On failure *v is left as it was, which is why callers initialise their variables and test
    // the result first.
    bool U32(uint32_t* v) {
        const uint8_t* at = Take(4);
        if (at)
            *v = ReadU32(at);
        return at != nullptr;
    }
    bool U16(uint16_t* v) {
        const uint8_t* at = Take(2);
        if (at)
            *v = (uint16_t)(at[0] | (at[1] << 8));
        return at != nullptr;
    }
    // Copies `bytes` to out.
    bool Copy(uint64_t bytes, TArray<uint8_t>* out) {
        const uint8_t* at = Take(bytes);
        if (!at)
            return false;
        out->Append(at, (unsigned)bytes);
        return true;
    }
};

// The Patch helpers overwrite bytes that already exist: at + width must lie within the array. They
// store low byte first, one byte at a time, so the offset needs no alignment.
void PatchU8(TArray<uint8_t>* out, unsigned at, uint32_t v) {
    out->Ptr()[at] = (uint8_t)v;
}
void PatchU16(TArray<uint8_t>* out, unsigned at, uint32_t v) {
    out->Ptr()[at] = (uint8_t)v;
    out->Ptr()[at + 1] = (uint8_t)(v >> 8);
}
void PatchU32(TArray<uint8_t>* out, unsigned at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out->Ptr()[at + i] = (uint8_t)(v >> (8 * i));
}

void PutU16(TArray<uint8_t>* out, uint32_t v) {
    const uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
    out->Append(b, 2);
}

// Why a geometry section was refused, once per section.
bool Refuse(const char* what) {
    // The constant false result lets a caller log and fail in one return statement.
    LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: geometry %s", what);
    return false;
}

// count stored 16-bit values, copied out so that they are aligned.
bool ReadU16Array(GeoReader& in, uint64_t count, TArray<uint16_t>* out) {
    const uint8_t* at = in.Take(count * 2);
    if (!at)
        return false;
    // A count of zero is a success with nothing appended, so a null result from Grow is an error
    // just when something was asked for.
    uint16_t* dest = out->Grow((unsigned)count);
    if (count && !dest)
        return false;
    for (uint64_t i = 0; i < count; ++i)
        dest[i] = (uint16_t)(at[2 * i] | (at[2 * i + 1] << 8));
    return true;
}

} // namespace

// Decodes count packed unit vectors.  A vector whose decoded length is far
// from 1 (x and y beyond the unit circle) is damage: false.
static bool MdlUnpackUnitVectors(const uint8_t* packed, unsigned count, float (*out)[3]) {
    for (unsigned i = 0; i < count; ++i) {
        MdlUnpackUnitVector(packed + (size_t)i * 4, out[i]);
        float magXyzSq = out[i][0] * out[i][0] + out[i][1] * out[i][1] + out[i][2] * out[i][2];
        // The test is written negated so that a NaN length, for which any comparison is false, is
        // refused as well. A squared length of 1.13 passes and 1.15 does not, which allows lengths
        // from about 0.93 to 1.07.
        if (!(fabsf(magXyzSq - 1.0f) < UNIT_VECTOR_TOLERANCE)) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: packed unit vector %u has squared length %g", i,
                   (double)magXyzSq);
            return false;
        }
    }
    return true;
}

// One stored geoset to its expanded record, appended to out.
static bool MdlExpandGeoset(GeoReader& in, TArray<uint8_t>* out, float error1, float error2, bool groupsAlways) {
    // A geoset has no stored length: its size follows from the counts in this head and the run
    // counts further on. The arrays must therefore be taken in exactly the stored order, and the
    // next geoset starts where this one stops.
    const uint8_t* head = in.Take(GEOSET_STORED_HEAD_BYTES);
    if (!head)
        return Refuse("geoset head past the section end");
    uint32_t flags = ReadU32(head + 0x00);
    uint16_t material = (uint16_t)(head[0x04] | (head[0x05] << 8));
    uint32_t I = ReadU32(head + 0x08), V = ReadU32(head + 0x0c), U = ReadU32(head + 0x10);
    uint32_t G = ReadU32(head + 0x14), K = ReadU32(head + 0x18), R = ReadU32(head + 0x1c);
    if (!I || !V)
        return Refuse("geoset without indices or vertices");
    if (U > GEOSET_MAX_TEXSETS)
        return Refuse("geoset with more than 8 coordinate sets");
    bool hasTangents = (flags & GEOSET_TANGENTS) != 0, hasBitangents = (flags & GEOSET_BITANGENTS) != 0;

    // The fixed part: indices, positions, normals, tangents, bitangents.
    uint64_t directions = 1 + (hasTangents ? 1 : 0) + (hasBitangents ? 1 : 0);
    // One check covers the whole fixed part, so the Take calls for it below cannot come back null.
    // With I = 300, V = 100 and tangents but no bitangents, it asks for 600 + 1200 + 800 = 2600
    // bytes.
    if ((uint64_t)I * 2 + (uint64_t)V * 12 + (uint64_t)V * 4 * directions > in.Left())
        return Refuse("geoset arrays past the section end");
    TArray<uint16_t> indices(BLOAT_GROWTH_INDICES);
    ReadU16Array(in, I, &indices);
    for (unsigned i = 0; i < I; ++i)
        if (indices[i] >= V)
            return Refuse("geoset index past its vertices");
    const uint8_t* positionBytes = in.Take((uint64_t)V * 12);
    // A braced list is evaluated left to right, so normals, tangents and bitangents are taken in
    // file order; as function arguments the order would not be guaranteed. A null entry marks an
    // absent kind and is skipped when decoding.
    const uint8_t* packed[3] = {in.Take((uint64_t)V * 4), hasTangents ? in.Take((uint64_t)V * 4) : nullptr,
                                hasBitangents ? in.Take((uint64_t)V * 4) : nullptr};

    // Texture coordinate runs.
    uint16_t A = 0, D = 0;
    if (!in.U16(&A) || !in.U16(&D))
        return Refuse("geoset runs past the section end");
    // Each axis has its own run count: uRuns and uInts hold A entries, vRuns and vInts hold D. The
    // fractions are not run-coded; there is one per axis for each coordinate.
    TArray<uint16_t> uRuns, vRuns, uInts, vInts;
    // The || operators read the four arrays in stored order and stop at the first that does not
    // fit.
    if (!ReadU16Array(in, A, &uRuns) || !ReadU16Array(in, D, &vRuns) || !ReadU16Array(in, A, &uInts) ||
        !ReadU16Array(in, D, &vInts))
        return Refuse("geoset runs past the section end");

    // Fractions, group counts, matrix counts and indices, locked records.
    uint64_t coordCount = (uint64_t)U * V;
    // A coordinate takes two 16-bit fractions, a group two bytes of vertex count and one of matrix
    // count, a matrix index one byte and a locked record 12. With U = 1, V = 100, G = 2, K = 3 and
    // R = 0 that is 400 + 6 + 3 = 409 bytes.
    if (coordCount * 4 + (uint64_t)G * 3 + K + (uint64_t)R * 12 > in.Left())
        return Refuse("geoset arrays past the section end");
    // The u and v fractions alternate, so the axis expansion below steps by 2 and starts at
    // element 0 for u and element 1 for v. The coordinates are written in the same pattern.
    TArray<uint16_t> fracs;
    ReadU16Array(in, coordCount * 2, &fracs);
    TArray<uint16_t> groupVertices;
    ReadU16Array(in, G, &groupVertices);
    const uint8_t* matrixCounts = in.Take(G);
    const uint8_t* matrixIndices = in.Take(K);
    const uint8_t* locked = in.Take((uint64_t)R * 12);

    // The stored form promises that the runs of each axis cover every
    // coordinate and the groups every vertex; a file that breaks it would
    // give coordinates and groups from outside its arrays.
    uint64_t groupSum = 0;
    for (uint16_t n : groupVertices)
        groupSum += n;
    // Groups of 40 and 60 fit V = 100. Since V is not zero here, a geoset with no groups at all is
    // refused by this too.
    if (groupSum != V)
        return Refuse("geoset group counts do not add up to its vertices");

    unsigned fileWord = 0, stride = 0;
    ModelFvfMake(true, hasTangents, hasBitangents, groupsAlways, U, G, &fileWord, &stride);
    unsigned grFvf = ModelFvfFromFile(fileWord);
    // The size that belongs to the file's format word and the one the renderer computes for its
    // own word must agree, because the vertices are written in the renderer's format at this
    // stride.
    if (!stride || stride != GrFvfGetVertexSize(grFvf))
        return Refuse("geoset vertex format has no size");
    // This also keeps the 32-bit product V * stride, used below to size the vertex array, from
    // wrapping.
    if ((uint64_t)V * stride > 0x7FFFFFFFu)
        return Refuse("geoset too large");

    // Decode every part into scratch arrays that live for this geoset only.
    TArray<float> positions, directionsOut[3], coords;
    if (!positions.Grow(V * 3) || (coordCount && !coords.Grow((unsigned)coordCount * 2)))
        return Refuse("geoset scratch cannot be had");
    // The positions may start at any byte offset in the section, so they are copied into a float
    // array and not read in place.
    memcpy(positions.Ptr(), positionBytes, (size_t)V * 12);
    for (int k = 0; k < 3; ++k) {
        if (!packed[k])
            continue;
        if (!directionsOut[k].Grow(V * 3))
            return Refuse("geoset scratch cannot be had");
        // The unpacking has already logged which vector failed, so this returns plain false and
        // adds no second message.
        if (!MdlUnpackUnitVectors(packed[k], V, reinterpret_cast<float(*)[3]>(directionsOut[k].Ptr())))
            return false;
    }
    // (Without coordinate sets there must be no runs either.)
    if (!MdlExpandTexCoordAxis((unsigned)coordCount, A, uRuns.Ptr(), reinterpret_cast<const int16_t*>(uInts.Ptr()),
                               fracs.Ptr(), 2, coords.Ptr(), 2) ||
        !MdlExpandTexCoordAxis((unsigned)coordCount, D, vRuns.Ptr(), reinterpret_cast<const int16_t*>(vInts.Ptr()),
                               fracs.Ptr() + (coordCount ? 1 : 0), 2, coords.Ptr() + (coordCount ? 1 : 0), 2))
        return Refuse("geoset coordinate runs do not add up to its coordinates");
    const float* sets[GEOSET_MAX_TEXSETS] = {};
    // The coordinates lie set after set, two floats per vertex: with V = 100, set 1 starts at
    // float 200. Entries from U upwards stay null.
    for (unsigned s = 0; s < U; ++s)
        sets[s] = coords.Ptr() + (size_t)s * V * 2;
    TArray<unsigned> perGroup;
    for (uint16_t n : groupVertices)
        perGroup.Add(n);

    TArray<uint8_t> vertices;
    if (!vertices.GrowZero(V * stride))
        return Refuse("geoset scratch cannot be had");
    // An empty array becomes a null pointer, which is how the vertex writer is told that tangents
    // or bitangents are absent.
    auto vectors = [](TArray<float>& a) {
        return a.Count() ? reinterpret_cast<const float(*)[3]>(a.Ptr()) : nullptr;
    };
    if (!ModelFvfWriteVertices(vertices.Ptr(), grFvf, stride, V, vectors(positions), vectors(directionsOut[0]),
                               vectors(directionsOut[1]), vectors(directionsOut[2]), sets, G, perGroup.Ptr()))
        return Refuse("geoset vertices do not fit their format");

    // Locked vertices: the low 16 bits of each record's first word.
    TArray<uint16_t> locks;
    for (uint32_t r = 0; r < R; ++r)
        locks.Add((uint16_t)(locked[(size_t)r * 12] | (locked[(size_t)r * 12 + 1] << 8)));

    // The mesh only points into the local arrays, so they must stay unchanged until the detail
    // levels are built.
    MdlDetailMesh mesh = {grFvf, stride, V, vertices.Ptr(), I, indices.Ptr(), R, locks.Ptr()};
    unsigned counts[2];
    TArray<uint16_t> level1(BLOAT_GROWTH_INDICES), level2(BLOAT_GROWTH_INDICES);
    MdlBuildDetailLevels(mesh, error1, error2, flags, counts, &level1, &level2);

    // Room for the whole record at once: the output grows in small steps.
    uint64_t recordBytes = 36 + 2 * ((uint64_t)I + (counts[0] != I ? counts[0] : 0) +
                                     (counts[1] != counts[0] ? counts[1] : 0)) +
                           (uint64_t)vertices.Count() + 4 * ((uint64_t)G + K) + 12 * (uint64_t)R;
    // The sum starts with 36 bytes for two 16-bit and eight 32-bit fields and must follow the
    // writes below. With I = 300, counts of 300 and 120, 3200 vertex bytes, G = 2, K = 3 and R = 0
    // it is 36 + 840 + 3200 + 20 = 4096. The limit is tested by subtraction so that adding the
    // current size cannot wrap.
    if (recordBytes > 0xFFFFFFFFu - out->Count() || !out->Reserve(out->Count() + (unsigned)recordBytes))
        return Refuse("geoset too large");
    PutU16(out, material);
    PutU16(out, (flags & GEOSET_STORED_FLAG0) ? 1 : 0);
    PutU32(out, I);
    PutU32(out, counts[0]);
    PutU32(out, counts[1]);
    PutU32(out, V);
    // The file's format word is stored, not the renderer's; a reader has to convert it with
    // ModelFvfFromFile as was done above.
    PutU32(out, fileWord);
    PutU32(out, G);
    PutU32(out, K);
    PutU32(out, R);
    for (uint16_t i : indices)
        PutU16(out, i);
    // A level with the same count as the one before it is not written, and a reader must detect
    // this from the counts in the head. With I = 300 and counts of 300 and 120, the full list is
    // followed directly by the 120 indices of the second level.
    if (counts[0] != I)
        for (uint16_t i : level1)
            PutU16(out, i);
    if (counts[1] != counts[0])
        for (uint16_t i : level2)
            PutU16(out, i);
    out->Append(vertices.Ptr(), vertices.Count());
    // Matrix counts and indices are single bytes in the stored form and 32-bit values in the
    // expanded one, hence the factor 4 in the record size.
    for (uint32_t g = 0; g < G; ++g)
        PutU32(out, matrixCounts[g]);
    for (uint32_t k = 0; k < K; ++k)
        PutU32(out, matrixIndices[k]);
    if (R)
        out->Append(locked, R * 12);
    return true;
}

// Meshes of the collision list (withValue false) or of the second list:
// {value,} index count, vertex count, indices, positions, both counts
// non-zero.
static bool CopyMeshes(GeoReader& in, TArray<uint8_t>* out, TArray<uint8_t>* header, unsigned countAt,
                       bool withValue) {
    uint32_t n = 0;
    if (!in.U32(&n))
        return Refuse("mesh list past the section end");
    if (n > 0xFFFF)
        return Refuse("mesh list count does not fit its header field");
    for (uint32_t m = 0; m < n; ++m) {
        // The mesh is checked first and then copied unchanged from here, counts included. With a
        // value, 36 indices and 24 vertices it takes 12 + 72 + 288 = 372 bytes; without the value,
        // 368.
        const uint8_t* start = in.p;
        uint32_t value = 0, indexCount = 0, vertexCount = 0;
        if ((withValue && !in.U32(&value)) || !in.U32(&indexCount) || !in.U32(&vertexCount))
            return Refuse("mesh past the section end");
        if (!indexCount || !vertexCount)
            return Refuse("mesh without indices or vertices");
        if (!in.Take((uint64_t)indexCount * 2 + (uint64_t)vertexCount * 12))
            return Refuse("mesh past the section end");
        out->Append(start, (unsigned)(in.p - start));
    }
    PatchU16(header, countAt, n);
    return true;
}

// The header offsets count from the start of pass.out, so the array must be empty on entry. After
// a false result it may already hold the header and some sections, and *classFlags may be set, so
// the caller must not use either.
bool MdlExpandGeometry(const ChunkPass& pass, uint32_t* classFlags) {
    *classFlags = 0;
    // A section of at most 4 bytes counts as no geometry: success, nothing appended and class
    // flags of zero.
    if (pass.bytes <= 4)
        return true;
    if (pass.bytes < GEO_STORED_HEADER_BYTES)
        return Refuse("header past the section end");
    const uint8_t* h = pass.data;
    *classFlags = ReadU32(h + 0x24);
    TArray<uint8_t>* out = pass.out;
    out->Append(h, GEO_STORED_HEADER_BYTES);
    // The counts start at zero, so a section that its flag leaves out reads as empty without being
    // patched.
    if (!out->GrowZero(GEO_EXPANDED_HEADER_BYTES - GEO_STORED_HEADER_BYTES))
        return false;
    // The header is patched through out->Ptr() while sections are appended
    // behind it; offsets, not pointers, are kept.
    TArray<uint8_t>* header = out;

    // The bits say which sections are present, not where they are: the order is the one in which
    // the blocks below read them, which differs from the bit order. Moving a block would misread
    // everything after it.
    uint32_t sections = ReadU32(h + 0x08);
    // C and X are 16-bit fields while the other counts here are single bytes. Bytes 05 01 give C =
    // 261, which the limit of 255 below refuses.
    unsigned M = h[0x18], B = h[0x19], C = (unsigned)(h[0x1a] | (h[0x1b] << 8)), L = h[0x1c], T = h[0x1d];
    unsigned X = (unsigned)(h[0x1e] | (h[0x1f] << 8));
    uint32_t S = ReadU32(h + 0x20);
    float error1, error2;
    memcpy(&error1, h + 0x28, 4);
    memcpy(&error2, h + 0x2c, 4);
    GeoReader in = {pass.data + GEO_STORED_HEADER_BYTES, pass.data + pass.bytes};

    // 1. Lights and their animations.
    if (sections & GEO_SECTION_LIGHTS) {
        uint32_t n = 0;
        if (!in.U32(&n) || n > GEO_MAX_LIGHTS || !in.Copy((uint64_t)n * 28, out))
            return Refuse("lights damaged");
        PatchU8(header, HDR_LIGHTS, n);
    }
    if (sections & GEO_SECTION_LIGHT_ANIMS) {
        uint32_t n = 0;
        if (!in.U32(&n) || n > 0xFFFF)
            return Refuse("light animations damaged");
        for (uint32_t a = 0; a < n; ++a) {
            const uint8_t* record = in.p;
            const uint8_t* head = in.Take(24);
            if (!head)
                return Refuse("light animation past the section end");
            uint64_t c = ReadU32(head + 8), i = ReadU32(head + 12), nr = ReadU32(head + 16), f = ReadU32(head + 20);
            // The arrays' size comes from four counts in the record's head, added in 64 bits so
            // that large values cannot wrap. With c = 2, i = 1, nr = 0 and f = 3 they take 14 + 32
            // = 46 bytes, and the record 70.
            if (!in.Take(7 * c + 8 * (i + nr + f)))
                return Refuse("light animation past the section end");
            out->Append(record, (unsigned)(in.p - record));
        }
        PatchU16(header, HDR_LIGHT_ANIMS, n);
    }

    // 2. Material tables.
    if (M > GEO_MAX_MATERIALS || L > GEO_MAX_LAYERS || S > GEO_MAX_SLOT_CODES)
        return Refuse("layered material counts out of range");
    // A non-zero S adds one byte per layer here, and one byte per T entry in the binary table
    // below. With M = 2, L = 3 and S = 1 the table has 16 + 27 + 3 = 46 bytes. When M is zero
    // nothing is read, whatever L says.
    if (M && !in.Copy((uint64_t)M * 8 + (uint64_t)L * 9 + (S ? L : 0), out))
        return Refuse("layered material table past the section end");
    if (B > GEO_MAX_MATERIALS || C > GEO_MAX_BINARY_COUNT || X > GEO_MAX_BINARY_COUNT)
        return Refuse("binary material counts out of range");
    if (B) {
        const uint8_t* start = in.p;
        if (!in.Take((uint64_t)B * 9 + (uint64_t)T * (S ? 4 : 3) + (uint64_t)C * 8))
            return Refuse("binary material table past the section end");
        for (unsigned c = 0; c < C; ++c) {
            // The names have no stored length, so each is walked to its zero byte; the search is
            // limited to the bytes left. Stepping one past the terminator can reach the end of the
            // section but not pass it.
            const uint8_t* zero = static_cast<const uint8_t*>(memchr(in.p, 0, (size_t)in.Left()));
            if (!zero)
                return Refuse("binary material constant name without its end");
            in.p = zero + 1;
        }
        if (!in.Take((uint64_t)X * 8))
            return Refuse("binary material table past the section end");
        out->Append(start, (unsigned)(in.p - start));
    }

    // 3. Cloth, through the cloth expansion.
    if (sections & GEO_SECTION_CLOTH) {
        MdlClothSection cloth = {0, 0};
        if (!in.U32(&cloth.bytes) || !in.U32(&cloth.count) || !cloth.count)
            return Refuse("cloth head damaged");
        // Taking the whole block first puts the reader behind the cloth, however the expansion
        // goes through the records.
        const uint8_t* records = in.Take(cloth.bytes);
        if (!records)
            return Refuse("cloth past the section end");
        // The expanded size is known only afterwards, so a zero holds its place. An offset is kept
        // because appending may move the array.
        unsigned sizeAt = out->Count();
        PutU32(out, 0);
        PutU32(out, cloth.count);
        if (!MdlClothExpand(cloth, records, out))
            return false;
        // The size leaves out its own word and the count, 8 bytes together: a block at 200 that
        // ends at 1000 gets 792.
        PatchU32(out, sizeAt, out->Count() - sizeAt - 8);
    }

    // 4. Lightnings, geosets, meshes, streaks, visibility actions, particles.
    if (sections & GEO_SECTION_LIGHTNING) {
        uint32_t a = 0, b = 0, c = 0;
        // All three counts must be non-zero, but only a is kept, in a 16-bit header field; b and c
        // serve to size the copy and are not written out.
        if (!in.U32(&a) || !in.U32(&b) || !in.U32(&c) || !a || !b || !c || a > 0xFFFF)
            return Refuse("lightning counts damaged");
        if (!in.Copy((uint64_t)a * 48 + (uint64_t)b * 24 + (uint64_t)c * 16, out))
            return Refuse("lightning past the section end");
        PatchU16(header, HDR_LIGHTNINGS, a);
    }
    if (sections & GEO_SECTION_GEOSETS) {
        uint32_t n = 0;
        if (!in.U32(&n) || n > GEO_MAX_GEOSETS)
            return Refuse("geoset count damaged");
        bool groupsAlways = (sections & GEO_SECTION_GROUPS) != 0;
        // A failed geoset ends the whole expansion, since without its full length the start of the
        // next one is unknown.
        for (uint32_t g = 0; g < n; ++g)
            if (!MdlExpandGeoset(in, out, error1, error2, groupsAlways))
                return false;
        PatchU32(header, HDR_GEOSETS, n);
    }
    if ((sections & GEO_SECTION_COLLISION) && !CopyMeshes(in, out, header, HDR_COLLISION, false))
        return false;
    if ((sections & GEO_SECTION_MESHES2) && !CopyMeshes(in, out, header, HDR_MESHES2, true))
        return false;
    if (sections & GEO_SECTION_STREAKS) {
        uint32_t a = 0, b = 0;
        if (!in.U32(&a) || !in.U32(&b) || !a || a > GEO_MAX_STREAKS || !b || b > GEO_MAX_STREAK_EMITTERS)
            return Refuse("streak counts damaged");
        // The limits above keep this block to at most 32 * 16 + 255 * 84 = 21932 bytes.
        if (!in.Copy((uint64_t)a * 16 + (uint64_t)b * 84, out))
            return Refuse("streaks past the section end");
        PatchU8(header, HDR_STREAKS, a);
        PatchU8(header, HDR_STREAK_EMITTERS, b);
    }
    if (sections & GEO_SECTION_VIS_ACTIONS) {
        uint32_t n = 0;
        if (!in.U32(&n))
            return Refuse("visibility actions past the section end");
        // n needs no limit of its own: its header field is 32 bits wide and each round consumes at
        // least 4 bytes, so an inflated count fails as soon as the data runs out.
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t* start = in.p;
            uint32_t m = 0;
            if (!in.U32(&m) || !in.Take((uint64_t)m * 8))
                return Refuse("visibility actions past the section end");
            out->Append(start, (unsigned)(in.p - start));
        }
        PatchU32(header, HDR_VIS_ACTIONS, n);
    }
    if (sections & GEO_SECTION_PARTICLES) {
        uint32_t size = 0, clouds = 0, emitters = 0, obstacles = 0;
        if (!in.U32(&size) || !in.U32(&clouds) || !in.U32(&emitters) || !in.U32(&obstacles) || !clouds ||
            !emitters)
            return Refuse("particle counts damaged");
        // The four words read above are not part of the copied block; the header is the only place
        // that keeps them. Obstacles may be zero, clouds and emitters may not.
        if (!in.Copy(size, out))
            return Refuse("particles past the section end");
        PatchU32(header, HDR_PARTICLE_BYTES, size);
        PatchU32(header, HDR_CLOUDS, clouds);
        PatchU32(header, HDR_EMITTERS, emitters);
        PatchU32(header, HDR_OBSTACLES, obstacles);
    }

    // 5. The last section ends the chunk.
    if (in.Left())
        return Refuse("section ends before the chunk does");
    return true;
}
