// Model file chunks: the on-disk records of the stored (3000-3009) and
// expanded (4000-4014) model file chunks.
//
// Every record is packed little-endian: a field follows the previous one
// with no padding, so a 23-byte sequence record is 23 bytes.  Each record
// lists its fields once, in file order, in a Serialize template; the same
// list reads a record (MdlRecordRead), writes it (MdlRecordWrite) and counts
// its bytes at compile time (MdlRecordBytes), which the static_asserts below
// hold against the sizes the format states.  The in-memory structs are
// ordinary aligned C++ records; only the byte stream is packed.
//
// MdlReader is the bounded cursor every chunk parser reads with: it never
// reads past its end, and a failed read leaves it failed (every later read
// fails too), so a parser checks once per section instead of once per field.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string.h>

// ---- chunk ids and fixed values ----
enum : unsigned {
    // Packed and expanded ids do not differ by a fixed amount, so one cannot be computed from the
    // other: geometry goes from 3000 to 4000, but collision from 3002 to 4004 and spawns from 3009
    // to 4014.
    MDL_CHUNK_GEOMETRY_PACKED = 3000,
    MDL_CHUNK_SKELETON_PACKED = 3001,
    MDL_CHUNK_COLLISION_PACKED = 3002,
    MDL_CHUNK_TEXTURES_PACKED = 3003,
    MDL_CHUNK_SOUNDS_PACKED = 3004,
    MDL_CHUNK_LINEAGE_PACKED = 3005,
    MDL_CHUNK_PAYLOAD_PACKED = 3006,
    MDL_CHUNK_PLANES_PACKED = 3007,
    MDL_CHUNK_MATERIALS_PACKED = 3008,
    MDL_CHUNK_SPAWNS_PACKED = 3009,
    MDL_CHUNK_GEOMETRY = 4000,
    MDL_CHUNK_SKELETON = 4001,
    MDL_CHUNK_UI_IMAGE = 4003,
    MDL_CHUNK_COLLISION = 4004,
    MDL_CHUNK_TEXTURES = 4005,
    MDL_CHUNK_SOUNDS = 4006,
    MDL_CHUNK_CYLINDERS = 4007,
    MDL_CHUNK_LINEAGE = 4008,
    MDL_CHUNK_PAYLOAD = 4009,
    MDL_CHUNK_UI_IMAGE2 = 4010,
    MDL_CHUNK_PLANES = 4011,
    MDL_CHUNK_CLASS_FLAGS = 4012,
    MDL_CHUNK_MATERIALS = 4013,
    MDL_CHUNK_SPAWNS = 4014,

    MDL_STREAM_STORED = 0,
    MDL_STREAM_UI_IMAGE = 1,
    MDL_STREAM_EXPANDED = 2,
    MDL_STREAM_COLLISION = 11,
    MDL_STREAM_UI_IMAGE2 = 12,

    MDL_FILE_VERSION = 38,
};

// Geometry section flags (word 0x08 of the geometry header).
enum : unsigned {
    // These are single bits that combine in one word: a sectionFlags value of 0xA means lights
    // (0x2) together with geosets (0x8).
    MDL_GEO_FLAG_GROUP_ALWAYS = 0x1,
    MDL_GEO_FLAG_LIGHTS = 0x2,
    MDL_GEO_FLAG_PARTICLES = 0x4,
    MDL_GEO_FLAG_GEOSETS = 0x8,
    MDL_GEO_FLAG_COLLISION = 0x10,
    MDL_GEO_FLAG_CLOTH = 0x20,
    MDL_GEO_FLAG_LIGHT_ANIMS = 0x40,
    MDL_GEO_FLAG_LIGHTNING = 0x80,
    MDL_GEO_FLAG_VIS_ACTIONS = 0x100,
    MDL_GEO_FLAG_STREAKS = 0x200,
    MDL_GEO_FLAG_MESHES2 = 0x400,
};

// Skeleton section flags (word 0x08 of the skeleton header).
enum : unsigned {
    MDL_SKEL_FLAG_COMPOSITED = 0x1,
    // Two bits form one field here, unlike the single-bit flags around it. The masked value is 0,
    // 2, 4 or 6, so a test for one exact setting has to compare that value, not just check for
    // nonzero.
    MDL_SKEL_FLAG_IMPOSTOR_MASK = 0x6,
    MDL_SKEL_FLAG_ATTACHMENTS = 0x8,
    MDL_SKEL_FLAG_BONES = 0x10,
    MDL_SKEL_FLAG_TEX_ANIMS = 0x20,
    MDL_SKEL_FLAG_COLOR_TRACKS = 0x40,
    MDL_SKEL_FLAG_VIS_TRACKS = 0x80,
    MDL_SKEL_FLAG_EVENTS = 0x100,
    MDL_SKEL_FLAG_SOUNDS = 0x200,
    MDL_SKEL_FLAG_COLOR2_TRACKS = 0x400,
    MDL_SKEL_FLAG_FLOAT_TRACKS = 0x800,
    MDL_SKEL_FLAG_VEC4_TRACKS = 0x1000,
    MDL_SKEL_FLAG_BYTE_TRACKS = 0x2000,
    MDL_SKEL_FLAG_DEFORMERS = 0x4000,
    MDL_SKEL_FLAG_SPAWNS = 0x8000,
};

// The unsigned underlying type matters for MDL_SOUND_NO_SEQUENCE: 0xD3BDF2C9 does not fit a signed
// 32-bit integer, and as unsigned it compares directly with a sequenceId read from a file.
enum : unsigned {
    MDLEXP_GEOANIMFLAG_POPCOUNTMASK = 0xFF,
    MDLEXP_CHUNKFLAG_LASTPOPCOUNTMASK = 0xFF,
    MDLEXP_PIXELSHADER_ZMAT = 8,
    // Several limits are tighter than the header fields that carry the counts: lightCount is a
    // byte and can hold 255 where the limit is 4, and binaryConstCount has 16 bits against a limit
    // of 255. Reading a header record does not compare its counts with these values.
    MDL_MAX_GEOSETS = 254,
    MDL_MAX_LIGHTS = 4,
    MDL_MAX_STREAKS = 32,
    MDL_MAX_STREAK_EMITTERS = 255,
    MDL_MAX_LAYERED_MTLS = 254,
    MDL_MAX_LAYERS = 127,
    MDL_MAX_SLOT_CODES = 7,
    MDL_MAX_BINARY_MTLS = 254,
    MDL_MAX_BINARY_CONSTS = 255,
    MDL_MAX_BINARY_TRANSFORMS = 255,
    MDL_SOUND_EVENT_WIDE = 0x10000,     // bit 16 of the stored sound event word
    MDL_SOUND_NO_SEQUENCE = 0xD3BDF2C9,  // sequence id of an event without sequence
};

// ---- byte access ----
inline uint16_t MdlGet16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
// The bytes are widened to unsigned before the shift, since p[3] << 24 in signed int would
// overflow from 0x80 up. Bytes 78 56 34 12 give 0x12345678. Working byte by byte also allows
// unaligned addresses, which packed records produce.
inline uint32_t MdlGet32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
// memcpy moves the bit pattern without a numeric conversion and without breaking the aliasing
// rules: 0x3F800000 becomes 1.0.
inline float MdlGetFloat(const uint8_t* p) {
    uint32_t bits = MdlGet32(p);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}
inline void MdlPut16(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
// 0x12345678 is stored as 78 56 34 12 whatever the machine's byte order, so MdlGet32 gives the
// same value back.
inline void MdlPut32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}
inline void MdlPutFloat(uint8_t* p, float f) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    MdlPut32(p, bits);
}

// Bounded read cursor over a chunk.
class MdlReader {
public:
    // The reader borrows the bytes: the caller's buffer must outlive it and the pointers that Pos
    // and Take hand out. With zero bytes it is at its end from the start, and the first field read
    // fails.
    MdlReader(const void* data, size_t bytes)
        : m_pos((const uint8_t*)data), m_end((const uint8_t*)data + bytes), m_failed(false) {}
    bool Failed() const { return m_failed; }
    bool Ok() const { return !m_failed; }
    // Gives 0 after a failure although Pos still points at the place of the failed read, so a loop
    // driven by Left stops.
    size_t Left() const { return m_failed ? 0 : (size_t)(m_end - m_pos); }
    // Tells a chunk consumed to its last byte from a failed one: it is false after a failure even
    // when the cursor stands at the end.
    bool AtEnd() const { return !m_failed && m_pos == m_end; }
    const uint8_t* Pos() const { return m_pos; }
    // Lets a parser put its own objection to a value in the same flag as a short read, so that one
    // check covers both.
    void Fail() { m_failed = true; }
    // True when count items of size bytes each remain, computed in 64 bits
    // so that no count from the file can wrap the test.  Fails otherwise.
    bool Need(uint64_t count, uint64_t size) {
        // A product can wrap even in 64 bits and look small to the first comparison; the division
        // then rejects it. The size test keeps that division from dividing by zero. A count of
        // 0x40000000 with size 16 gives 0x400000000 here, where a 32-bit product would be 0.
        if (m_failed || count * size > (uint64_t)(m_end - m_pos) || (size && count > UINT64_MAX / size))
            m_failed = true;
        return !m_failed;
    }
    // The next bytes, or null (and failed) when they do not fit.
    const uint8_t* Take(uint64_t bytes) {
        if (!Need(bytes, 1))
            return nullptr;
        const uint8_t* p = m_pos;
        // The cast loses nothing where size_t has 32 bits, because Need has shown that bytes is no
        // more than what remains. On failure the cursor does not move.
        m_pos += (size_t)bytes;
        return p;
    }
    // A failed read yields 0, which is also a legal value, so the caller has to look at Failed
    // before relying on it. The same goes for U16, U32 and F32.
    uint8_t U8() {
        const uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }
    uint16_t U16() {
        const uint8_t* p = Take(2);
        return p ? MdlGet16(p) : 0;
    }
    uint32_t U32() {
        const uint8_t* p = Take(4);
        return p ? MdlGet32(p) : 0;
    }
    float F32() {
        const uint8_t* p = Take(4);
        return p ? MdlGetFloat(p) : 0.0f;
    }
    // Clears the destination on failure, so a record read from short data holds zeros instead of
    // leftover memory.
    void Bytes(void* dest, size_t bytes) {
        const uint8_t* p = Take(bytes);
        if (p)
            memcpy(dest, p, bytes);
        else
            memset(dest, 0, bytes);
    }

    // Serialize visitor: reads into the fields.
    void Field(uint8_t& v) { v = U8(); }
    void Field(int8_t& v) { v = (int8_t)U8(); }
    void Field(uint16_t& v) { v = U16(); }
    void Field(int16_t& v) { v = (int16_t)U16(); }
    void Field(uint32_t& v) { v = U32(); }
    void Field(int32_t& v) { v = (int32_t)U32(); }
    void Field(float& v) { v = F32(); }
    template <size_t N>
    void Field(float (&v)[N]) {
        // Elements are read one at a time, so a short array keeps those that fit: with 8 bytes
        // left, a float[3] gets two values and then 0, and the reader is failed.
        for (size_t i = 0; i < N; ++i)
            v[i] = F32();
    }
    template <size_t N>
    void Field(uint8_t (&v)[N]) {
        // Unlike a float array, a byte array is taken whole or not at all: with 40 bytes left, a
        // 60-byte field is zeroed in full.
        Bytes(v, N);
    }

private:
    // Stays at or before m_end; Left and Need cast the difference to an unsigned type and would
    // see a huge remainder otherwise.
    const uint8_t* m_pos;
    const uint8_t* m_end;
    // No method clears this, so a fresh attempt needs a new reader.
    bool m_failed;
};

// Serialize visitor: appends the fields to a byte buffer (at most capacity).
class MdlWriter {
public:
    // The writer borrows dest and does not grow it. With a capacity of 0 it touches no memory and
    // merely counts.
    MdlWriter(uint8_t* dest, size_t capacity) : m_dest(dest), m_pos(0), m_capacity(capacity) {}
    // Counts the bytes offered, including those that found no room: a result above the capacity
    // means the output was cut short.
    size_t Written() const { return m_pos; }
    void Field(uint8_t v) { Put(&v, 1); }
    // The signed overloads reuse the unsigned ones. The conversion keeps the bit pattern, so -2 is
    // stored as FE and the reader's cast turns it back into -2.
    void Field(int8_t v) { Field((uint8_t)v); }
    void Field(uint16_t v) {
        uint8_t b[2];
        MdlPut16(b, v);
        Put(b, 2);
    }
    void Field(int16_t v) { Field((uint16_t)v); }
    void Field(uint32_t v) {
        uint8_t b[4];
        MdlPut32(b, v);
        Put(b, 4);
    }
    void Field(int32_t v) { Field((uint32_t)v); }
    void Field(float v) {
        uint8_t b[4];
        MdlPutFloat(b, v);
        Put(b, 4);
    }
    template <size_t N>
    void Field(const float (&v)[N]) {
        for (size_t i = 0; i < N; ++i)
            Field(v[i]);
    }
    template <size_t N>
    void Field(const uint8_t (&v)[N]) {
        Put(v, N);
    }

private:
    void Put(const void* p, size_t n) {
        // A piece goes in whole or not at all. Once one does not fit, m_pos lies beyond the
        // capacity and later pieces are refused too, so the buffer holds an unbroken run from its
        // start. With a capacity of 6, two 32-bit fields store the first alone, and a byte after
        // them is skipped although two bytes are free.
        if (m_pos + n <= m_capacity)
            memcpy(m_dest + m_pos, p, n);
        m_pos += n;
    }
    uint8_t* m_dest;
    size_t m_pos;
    size_t m_capacity;
};

// Serialize visitor that counts bytes at compile time.
class MdlSizer {
public:
    constexpr MdlSizer() : m_bytes(0) {}
    constexpr unsigned Bytes() const { return m_bytes; }
    // The overloads look at a field's type and not at its value, so an empty record is enough to
    // measure a layout.
    constexpr void Field(const uint8_t&) { m_bytes += 1; }
    constexpr void Field(const int8_t&) { m_bytes += 1; }
    constexpr void Field(const uint16_t&) { m_bytes += 2; }
    constexpr void Field(const int16_t&) { m_bytes += 2; }
    constexpr void Field(const uint32_t&) { m_bytes += 4; }
    constexpr void Field(const int32_t&) { m_bytes += 4; }
    constexpr void Field(const float&) { m_bytes += 4; }
    // Arrays are supported for float and uint8_t alone. The reader, writer and sizer have no
    // overload for a uint32_t array, which is why records holding one list its elements
    // separately.
    template <size_t N>
    constexpr void Field(const float (&)[N]) {
        m_bytes += 4 * N;
    }
    template <size_t N>
    constexpr void Field(const uint8_t (&)[N]) {
        m_bytes += N;
    }

private:
    unsigned m_bytes;
};

// Runs the record's own Serialize over a value-initialized instance. The result is the packed
// size, not sizeof, and is the distance to use when stepping through records in a file.
template <class R>
constexpr unsigned MdlRecordBytes() {
    R r{};
    MdlSizer s;
    r.Serialize(s);
    return s.Bytes();
}
// Returns no status: the caller checks the reader afterwards, and fields that did not fit hold 0.
// Because failure sticks, one check after several records is enough.
template <class R>
inline void MdlRecordRead(MdlReader& in, R* r) {
    r->Serialize(in);
}
// Writes the record's MdlRecordBytes<R>() bytes to dest.
template <class R>
inline void MdlRecordWrite(const R& r, uint8_t* dest) {
    // The capacity equals the record size, so the last field ends exactly at the limit; dest must
    // have room for that many bytes.
    MdlWriter out(dest, MdlRecordBytes<R>());
    // Serialize is not const because MdlReader fills the fields through it. MdlWriter takes its
    // fields by value or const reference, so the record stays unchanged.
    const_cast<R&>(r).Serialize(out);
}

// The argument order sets the file layout; the order of the member declarations does not. A member
// left out of the list is neither read, written nor counted. Serialize is constexpr so that a
// static_assert can run it through MdlSizer.
#define MDL_FIELDS(...)                     \
    template <class IO>                     \
    constexpr void Serialize(IO& io) {      \
        MdlFieldList(io, __VA_ARGS__);      \
    }
template <class IO>
constexpr void MdlFieldList(IO&) {}
// Hands the first field to the overload for its type, then recurses on the rest until the empty
// list ends it. Fields travel as references so that MdlReader can store into them.
template <class IO, class F, class... Rest>
constexpr void MdlFieldList(IO& io, F& f, Rest&... rest) {
    io.Field(f);
    MdlFieldList(io, rest...);
}

// ---- geometry (3000 / 4000) ----
struct MdlStoredGeometryHeader {   // chunk 3000; also the first 48 bytes of 4000
    // The six words fill bytes 0 to 23, with sectionFlags at byte 8.
    uint32_t version, word04, sectionFlags, skelSignature, visSignature, word14;
    // The counts on these lines fill bytes 24 to 31. The 16-bit ones fall on even offsets, 26 and
    // 30, so slotCodes starts at byte 32 without padding.
    uint8_t layeredMtlCount, binaryMtlCount;
    uint16_t binaryConstCount;
    uint8_t layerCount, binaryTexCount;
    uint16_t binaryTransformCount;
    uint32_t slotCodes, classFlags;
    float lodError1, lodError2;
    MDL_FIELDS(version, word04, sectionFlags, skelSignature, visSignature, word14, layeredMtlCount, binaryMtlCount,
               binaryConstCount, layerCount, binaryTexCount, binaryTransformCount, slotCodes, classFlags, lodError1,
               lodError2)
};

struct MdlGeometryHeader {   // 48 stored bytes + 36 expanded ones
    // Repeats MdlStoredGeometryHeader field for field, so that the first 48 bytes mean the same in
    // both chunks. A change to one list has to be made in the other; the static_asserts check the
    // sizes but not the order.
    uint32_t version, word04, sectionFlags, skelSignature, visSignature, word14;
    uint8_t layeredMtlCount, binaryMtlCount;
    uint16_t binaryConstCount;
    uint8_t layerCount, binaryTexCount;
    uint16_t binaryTransformCount;
    uint32_t slotCodes, classFlags;
    float lodError1, lodError2;
    // expanded additions
    uint8_t lightCount, streakCount, streakEmitterCount, pad33;
    uint32_t particleBytes, cloudCount, emitterCount, obstacleCount, geosetCount, visActionCount;
    uint16_t collisionCount, mesh2Count, lightAnimCount, lightningCount;
    MDL_FIELDS(version, word04, sectionFlags, skelSignature, visSignature, word14, layeredMtlCount, binaryMtlCount,
               binaryConstCount, layerCount, binaryTexCount, binaryTransformCount, slotCodes, classFlags, lodError1,
               lodError2, lightCount, streakCount, streakEmitterCount, pad33, particleBytes, cloudCount,
               emitterCount, obstacleCount, geosetCount, visActionCount, collisionCount, mesh2Count,
               lightAnimCount, lightningCount)
};
enum : unsigned { MDL_GEOMETRY_STORED_HEADER_BYTES = 48, MDL_GEOMETRY_HEADER_BYTES = 84 };
static_assert(MdlRecordBytes<MdlStoredGeometryHeader>() == MDL_GEOMETRY_STORED_HEADER_BYTES,
              "stored geometry header is 48 bytes");
static_assert(MdlRecordBytes<MdlGeometryHeader>() == MDL_GEOMETRY_HEADER_BYTES, "geometry header is 84 bytes");

struct MdlLight {
    uint8_t kind;
    uint8_t rgb[3];
    float intensity, nearRange, farRange;
    float vector[3];
    MDL_FIELDS(kind, rgb, intensity, nearRange, farRange, vector)
};
static_assert(MdlRecordBytes<MdlLight>() == 28, "light records are 28 bytes");

struct MdlLightAnimHead {
    uint32_t light, value, colorCount, intensityCount, nearCount, farCount;
    MDL_FIELDS(light, value, colorCount, intensityCount, nearCount, farCount)
};
static_assert(MdlRecordBytes<MdlLightAnimHead>() == 24, "light animation heads are 24 bytes");

// value starts at byte 2 in the file but at offset 4 in memory, where the compiler aligns it.
// Copying file bytes straight over the struct would therefore misplace it; use MdlRecordRead.
struct MdlLayeredMtlRecord {
    uint8_t flags, sortCode;
    uint32_t value;
    uint8_t pixelShaderId, layerCount;
    MDL_FIELDS(flags, sortCode, value, pixelShaderId, layerCount)
};
static_assert(MdlRecordBytes<MdlLayeredMtlRecord>() == 8, "layered material records are 8 bytes");

// The odd size leaves later records unaligned: the second one starts at byte 9 and its value at
// byte 11.
struct MdlBinaryMtlRecord {
    uint8_t flags, mtlFileIndex;
    uint32_t value;
    uint8_t texCount, constCount, transformCount;
    MDL_FIELDS(flags, mtlFileIndex, value, texCount, constCount, transformCount)
};
static_assert(MdlRecordBytes<MdlBinaryMtlRecord>() == 9, "binary material records are 9 bytes");

// Numbers in field names are byte offsets in the file: f16 is at 16 and value20 at 20. params fill
// bytes 24 to 39, and the two counts follow at 40 and 44.
struct MdlLightningRecord {
    uint32_t flags, mtlIndex;
    float range[2];
    float f16;
    uint32_t value20;
    float params[4];
    uint32_t sourceCount, endCount;
    MDL_FIELDS(flags, mtlIndex, range, f16, value20, params, sourceCount, endCount)
};
static_assert(MdlRecordBytes<MdlLightningRecord>() == 48, "lightning records are 48 bytes");

struct MdlLightningSource {
    uint32_t word0, kind;
    float value8;
    float range[2];
    uint32_t value20;
    MDL_FIELDS(word0, kind, value8, range, value20)
};
static_assert(MdlRecordBytes<MdlLightningSource>() == 24, "lightning source points are 24 bytes");

struct MdlLightningEnd {
    uint32_t word0, kind;
    float range[2];
    MDL_FIELDS(word0, kind, range)
};
static_assert(MdlRecordBytes<MdlLightningEnd>() == 16, "lightning end points are 16 bytes");

struct MdlStoredGeosetHead {
    uint32_t flags;
    uint16_t mtlIndex, word06;
    uint32_t indexCount, vertexCount, texSetCount, groupCount, matrixIndexCount, lockedCount;
    MDL_FIELDS(flags, mtlIndex, word06, indexCount, vertexCount, texSetCount, groupCount, matrixIndexCount,
               lockedCount)
};
static_assert(MdlRecordBytes<MdlStoredGeosetHead>() == 32, "stored geoset heads are 32 bytes");

// This is not a longer form of the stored head: mtlIndex comes first, flags has 16 bits instead of
// 32, one index count becomes three, and fileFvf stands in place of texSetCount. Going from one to
// the other has to be done field by field.
struct MdlGeosetHead {
    uint16_t mtlIndex, flags;
    uint32_t indexCount[3];
    uint32_t vertexCount, fileFvf, groupCount, matrixIndexCount, lockedCount;
    MDL_FIELDS(mtlIndex, flags, indexCount[0], indexCount[1], indexCount[2], vertexCount, fileFvf, groupCount,
               matrixIndexCount, lockedCount)
};
static_assert(MdlRecordBytes<MdlGeosetHead>() == 36, "expanded geoset heads are 36 bytes");

// The key is kept as two words because the visitors have no 64-bit overload. It is rebuilt as
// seamKey[0] | (uint64_t)seamKey[1] << 32, so the words 5 and 1 give 0x100000005.
struct MdlLockedVertex {
    uint32_t vertex;
    uint32_t seamKey[2];   // 64-bit seam key, low word first
    MDL_FIELDS(vertex, seamKey[0], seamKey[1])
};
static_assert(MdlRecordBytes<MdlLockedVertex>() == 12, "locked vertex records are 12 bytes");

struct MdlStreakRecord {
    uint32_t word0, word4;
    // Signed, so a stored 0xFFFFFFFF reads as -1.
    int32_t transformIndex;
    uint32_t word12;
    MDL_FIELDS(word0, word4, transformIndex, word12)
};
static_assert(MdlRecordBytes<MdlStreakRecord>() == 16, "streak records are 16 bytes");

struct MdlStreakEmitterRecord {
    uint32_t flags, streakIndex;
    uint8_t body[60];      // bytes 8-67, copied unchanged
    // These follow the 60 raw bytes at byte 68, which puts colorKey at 80 and the end of the
    // record at 84.
    uint32_t params[3];
    uint32_t colorKey;
    MDL_FIELDS(flags, streakIndex, body, params[0], params[1], params[2], colorKey)
};
static_assert(MdlRecordBytes<MdlStreakEmitterRecord>() == 84, "streak emitter records are 84 bytes");

struct MdlVisAction {
    uint32_t type, index;
    MDL_FIELDS(type, index)
};
static_assert(MdlRecordBytes<MdlVisAction>() == 8, "visibility actions are 8 bytes");

// The numbers in the names can be used to check the layout: vec28 fills bytes 28 to 39, vec40
// bytes 40 to 51 and bytes52 bytes 52 to 59, so cellsX is at 60 and obstacleCount at 84.
struct MdlCloudRecord {
    uint32_t flags;
    int32_t transformIndex;
    uint32_t mtlIndex, scaleKey;
    float scale;
    uint32_t word20;
    float value24;
    float vec28[3], vec40[3];
    uint8_t bytes52[8];
    uint32_t cellsX, cellsY, firstCell, cellCount;
    float fps;
    uint32_t emitterCount, obstacleCount;
    MDL_FIELDS(flags, transformIndex, mtlIndex, scaleKey, scale, word20, value24, vec28, vec40, bytes52, cellsX,
               cellsY, firstCell, cellCount, fps, emitterCount, obstacleCount)
};
static_assert(MdlRecordBytes<MdlCloudRecord>() == 88, "cloud records are 88 bytes");

// params stays in file form: multi-byte values inside it have not been through MdlGet32 or
// MdlGetFloat, so code that needs one must extract it by offset.
struct MdlEmitterRecord {
    uint32_t bone;
    float position[3];
    uint32_t attachment, shape;
    float value24;
    uint8_t params[52];    // bytes 28-79: the emission parameters
    MDL_FIELDS(bone, position, attachment, shape, value24, params)
};
static_assert(MdlRecordBytes<MdlEmitterRecord>() == 80, "emitter records are 80 bytes");

struct MdlPlane {
    float normal[3];
    float distance;
    MDL_FIELDS(normal, distance)
};
static_assert(MdlRecordBytes<MdlPlane>() == 16, "planes are 16 bytes");

// ---- skeleton (3001 / 4001) ----
struct MdlStoredSkeletonHeader {   // chunk 3001; also the first 44 bytes of 4001
    // These eight words fill bytes 0 to 31; drawDistance, fileKey and fileScale follow at 32, 36
    // and 40.
    uint32_t version, word04, sectionFlags, skelSignature, visSignature, cylinderCount, sequenceCount, classFlags;
    float drawDistance;
    uint32_t fileKey;
    float fileScale;
    MDL_FIELDS(version, word04, sectionFlags, skelSignature, visSignature, cylinderCount, sequenceCount, classFlags,
               drawDistance, fileKey, fileScale)
};

struct MdlSkeletonHeader {   // 44 stored bytes + 44 expanded ones
    // As with the geometry headers, this part must stay identical to the stored header, here for
    // 44 bytes. boneCount then starts at byte 44.
    uint32_t version, word04, sectionFlags, skelSignature, visSignature, cylinderCount, sequenceCount, classFlags;
    float drawDistance;
    uint32_t fileKey;
    float fileScale;
    // expanded additions
    uint32_t boneCount, boneWord, attachmentCount, visTrackCount;
    // The two 16-bit counts share the word at byte 60, so the 32-bit counts resume at 64.
    uint16_t eventCount, spawnCount;
    uint32_t soundEventCount, keyedSoundCount, texAnimCount, texAnimWord;
    uint16_t colorTrackCount, deformerCount;
    // The order of these bytes differs from that of the section flags: byteTrackCount (byte 86)
    // comes before vec4TrackCount (byte 87), although MDL_SKEL_FLAG_VEC4_TRACKS is the lower bit.
    uint8_t color2TrackCount, floatTrackCount, byteTrackCount, vec4TrackCount;
    MDL_FIELDS(version, word04, sectionFlags, skelSignature, visSignature, cylinderCount, sequenceCount, classFlags,
               drawDistance, fileKey, fileScale, boneCount, boneWord, attachmentCount, visTrackCount, eventCount,
               spawnCount, soundEventCount, keyedSoundCount, texAnimCount, texAnimWord, colorTrackCount,
               deformerCount, color2TrackCount, floatTrackCount, byteTrackCount, vec4TrackCount)
};
enum : unsigned { MDL_SKELETON_STORED_HEADER_BYTES = 44, MDL_SKELETON_HEADER_BYTES = 88 };
static_assert(MdlRecordBytes<MdlStoredSkeletonHeader>() == MDL_SKELETON_STORED_HEADER_BYTES,
              "stored skeleton header is 44 bytes");
static_assert(MdlRecordBytes<MdlSkeletonHeader>() == MDL_SKELETON_HEADER_BYTES, "skeleton header is 88 bytes");

struct MdlCylinder {
    uint32_t slot;
    float values[3];
    MDL_FIELDS(slot, values)
};
static_assert(MdlRecordBytes<MdlCylinder>() == 16, "bounding cylinder records are 16 bytes");

struct MdlAttachment {
    uint32_t key;
    float position[3];
    uint32_t bone, visTrack;
    MDL_FIELDS(key, position, bone, visTrack)
};
static_assert(MdlRecordBytes<MdlAttachment>() == 24, "attachment point records are 24 bytes");

struct MdlBoneHead {          // expanded
    float pivot[3];
    uint32_t flags;
    MDL_FIELDS(pivot, flags)
};
static_assert(MdlRecordBytes<MdlBoneHead>() == 16, "bone heads are 16 bytes");

// Begins with the same 16 bytes as MdlBoneHead and adds three 16-bit counts. In memory the struct
// is padded to 24 bytes, so stepping by sizeof would run 2 bytes too far per head.
struct MdlPackedBoneHead {    // stored
    float pivot[3];
    uint32_t flags;
    uint16_t transCount, rotCount, scaleCount;
    MDL_FIELDS(pivot, flags, transCount, rotCount, scaleCount)
};
static_assert(MdlRecordBytes<MdlPackedBoneHead>() == 22, "packed bone heads are 22 bytes");

struct MdlStoredSequence {
    uint32_t id;
    int32_t start, end;
    uint8_t firstEvent, endEvent;
    float value;
    int32_t loopStart;
    MDL_FIELDS(id, start, end, firstEvent, endEvent, value, loopStart)
};
static_assert(MdlRecordBytes<MdlStoredSequence>() == 22, "stored sequences are 22 bytes");

// Besides the lineage byte in front, the last two fields trade places: the stored form has value
// at byte 14 and loopStart at 18, this one has loopStart at 15 and value at 19. Copying the 22
// stored bytes behind lineage would mix up a float and an integer.
struct MdlSequence {
    uint8_t lineage;
    uint32_t id;
    int32_t start, end;
    uint8_t firstEvent, endEvent;
    int32_t loopStart;
    float value;
    MDL_FIELDS(lineage, id, start, end, firstEvent, endEvent, loopStart, value)
};
static_assert(MdlRecordBytes<MdlSequence>() == 23, "expanded sequences are 23 bytes");

struct MdlDeformerHead {
    uint32_t word0, sequenceId, subKey, boneCount;
    MDL_FIELDS(word0, sequenceId, subKey, boneCount)
};
static_assert(MdlRecordBytes<MdlDeformerHead>() == 16, "deformer heads are 16 bytes");

struct MdlStoredSoundEvent {  // 20 bytes; 21 with a 16-bit sub-index
    // The field list describes the wide form. Reading a narrow event with MdlRecordRead would take
    // soundIndex as the high byte of subIndex and shift what follows by one byte, so narrow lists
    // need MdlStoredSoundEventRead.
    int32_t time;
    uint32_t sequenceId;
    uint16_t subIndex;    // 8 bits on disk unless the list is wide
    uint8_t soundIndex;
    float volume;
    int16_t x, y, z;
    MDL_FIELDS(time, sequenceId, subIndex, soundIndex, volume, x, y, z)
};
// This covers the wide size alone. The narrow size is a plain constant, to be kept in step by hand
// with the two functions below.
static_assert(MdlRecordBytes<MdlStoredSoundEvent>() == 21, "wide stored sound events are 21 bytes");
enum : unsigned { MDL_STORED_SOUND_EVENT_BYTES = 20, MDL_STORED_SOUND_EVENT_WIDE_BYTES = 21 };
// Consumes 20 or 21 bytes and returns no status; a short read shows in the reader and leaves the
// missing fields 0.
void MdlStoredSoundEventRead(MdlReader& in, bool wide, MdlStoredSoundEvent* e);
// dest needs room for 20 or 21 bytes. The narrow form stores the low byte of subIndex, so 300
// would become 44; larger values call for wide.
void MdlStoredSoundEventWrite(const MdlStoredSoundEvent& e, bool wide, uint8_t* dest);

// Compared with the stored event, the sequence id and sub-index are gone and soundIndex grows from
// 8 to 32 bits. Events lie 18 bytes apart in the file but 20 apart in an array, because the struct
// is padded.
struct MdlSoundEvent {
    int32_t time;
    uint32_t soundIndex;
    float volume;
    int16_t x, y, z;
    MDL_FIELDS(time, soundIndex, volume, x, y, z)
};
static_assert(MdlRecordBytes<MdlSoundEvent>() == 18, "expanded sound events are 18 bytes");

struct MdlKeyedSound {
    uint32_t soundIndex, value, key;
    MDL_FIELDS(soundIndex, value, key)
};
static_assert(MdlRecordBytes<MdlKeyedSound>() == 12, "keyed sounds are 12 bytes");

struct MdlTexAnimHead {       // expanded; the first 20 bytes of the stored head
    float base[3];
    uint32_t flags, value;
    MDL_FIELDS(base, flags, value)
};
static_assert(MdlRecordBytes<MdlTexAnimHead>() == 20, "texture animation heads are 20 bytes");

// The first 20 bytes match MdlTexAnimHead; the two 16-bit counts take bytes 20 to 23.
struct MdlPackedTexAnimHead {
    float base[3];
    uint32_t flags, value;
    uint16_t transCount, scaleCount;
    MDL_FIELDS(base, flags, value, transCount, scaleCount)
};
static_assert(MdlRecordBytes<MdlPackedTexAnimHead>() == 24, "packed texture animation heads are 24 bytes");

// The head does not say which kind of track it starts, so the reader has to know that from where
// it is in the chunk.
struct MdlTrackHead {         // colour, float, byte and four-float tracks
    uint32_t value, keyCount;
    MDL_FIELDS(value, keyCount)
};
static_assert(MdlRecordBytes<MdlTrackHead>() == 8, "track heads are 8 bytes");

// The third word makes this longer than MdlTrackHead; reading it as one would leave the cursor 4
// bytes short.
struct MdlVisTrackHead {
    uint32_t bitIndex, keyCount, offValue;
    MDL_FIELDS(bitIndex, keyCount, offValue)
};
static_assert(MdlRecordBytes<MdlVisTrackHead>() == 12, "visibility track heads are 12 bytes");

// ---- collision file (stream 11) ----
struct MdlClassFlags {
    uint32_t one, geometryClassFlags, skeletonClassFlags;
    MDL_FIELDS(one, geometryClassFlags, skeletonClassFlags)
};
static_assert(MdlRecordBytes<MdlClassFlags>() == 12, "class flags chunk is 12 bytes");

// The bytes are not interpreted here, so reading and writing a record reproduces them exactly.
struct MdlCollisionRecord {
    uint8_t bytes[16];
    MDL_FIELDS(bytes)
};
static_assert(MdlRecordBytes<MdlCollisionRecord>() == 16, "collision records are 16 bytes");

// Reading this head does not check the values of one and one2; a caller that depends on them has
// to compare them itself.
struct MdlUiImageHead {
    uint32_t one, word4, one2, offset;
    MDL_FIELDS(one, word4, one2, offset)
};
static_assert(MdlRecordBytes<MdlUiImageHead>() == 16, "interface image heads are 16 bytes");

// ---- name lists ----
// Reads a name list (32-bit count, then count zero-ended UTF-16 strings).
// names receives count pointers into one heap block holding the pointer
// table and the strings; null when the list is empty.  False (and nothing
// allocated) when the list is damaged: a count the bytes cannot hold or a
// name without its terminator.  Bytes after the last name are ignored.
bool MdlNameListRead(const void* data, unsigned bytes, unsigned* count, wchar_t*** names);
// Appends a name list to a byte buffer; returns the bytes written (dest may
// be null to measure).
unsigned MdlNameListWrite(unsigned count, const wchar_t* const* names, uint8_t* dest);
