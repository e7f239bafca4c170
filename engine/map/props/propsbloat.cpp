// Props bloat: the Stripped layer (20-byte records with angle bytes and a
// scale code) into the Bloated one (48-byte records with vectors), followed
// by the tables that the path builder needs, which the collision
// computation (propscollision.cpp) derives from the props' model files.
//
// Eight converters in order, the first failure ending the bloat: header,
// props (and the computation), collision points, plane table, portal
// points, keys, textures (optional), end.  The Stripped cursor never leaves
// the data; the version written is always 17.
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/map/props/props.h"

namespace {

// Little-endian and unchecked: each caller tests the two bytes with BloatRemains first.
uint16_t BloatReadU16(const uint8_t* p) {
    return (uint16_t)(p[0] | p[1] << 8);
}

// The byte count is 64-bit so a count times a record size cannot wrap. The order test comes first
// because a cursor past the end would give a negative difference, which the cast turns into a huge
// one.
bool BloatRemains(const uint8_t* cursor, const uint8_t* end, uint64_t bytes) {
    return cursor <= end && (uint64_t)(end - cursor) >= bytes;
}

void PutBytes(TArray<uint8_t>* out, const void* data, unsigned bytes) {
    if (bytes)
        out->Append(static_cast<const uint8_t*>(data), bytes);
}
void PutU8(TArray<uint8_t>* out, uint8_t v) {
    out->Add(v);
}
void PutU16(TArray<uint8_t>* out, uint32_t v) {
    const uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
    PutBytes(out, b, 2);
}
void PutU32(TArray<uint8_t>* out, uint32_t v) {
    const uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    PutBytes(out, b, 4);
}
void PutF32(TArray<uint8_t>* out, float f) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

// A Stripped sub-chunk header of tag; the cursor stays put when it is not
// there.
bool ReadStrippedTag(const uint8_t** cursor, const uint8_t* end, unsigned tag) {
    // The optional textures depend on this restore: when tag 6 is absent, the end tag is looked
    // for at the same position.
    const uint8_t* start = *cursor;
    if (MsChunkRead(MAP_STAGE_STRIP, cursor, end, tag, nullptr))
        return true;
    *cursor = start;
    return false;
}

// Filled by PropsComputeCollision inside BloatProps and written by PropsBloat as chunks 1 to 3.
// With no props the tables stay empty and the chunks are still written, with a count of 0.
struct BloatTables {
    TArray<PropCollisionPoint> collision{65536};
    TArray<uint16_t> planes{128};
    TArray<MathVec3> portalPairs{32};
};

// Works in two passes: first every record is expanded into out, then PropsComputeCollision walks
// the expanded bytes, fills the tables and overwrites each record's radius in place.
bool BloatProps(const uint8_t** cursor, const uint8_t* end, const wchar_t* deps, MsProgress* progress,
                TArray<uint8_t>* out, BloatTables* tables) {
    if (!ReadStrippedTag(cursor, end, 0) || !BloatRemains(*cursor, end, 2))
        return false;
    unsigned slot;
    MsChunkWrite(MAP_STAGE_BLOAT, 0, 0, &slot, out);
    const unsigned n = BloatReadU16(*cursor);
    *cursor += 2;
    PutU16(out, n);
    if (n) {
        // Kept as an index, not a pointer, because out grows during the loop and its storage may
        // move.
        const unsigned first = out->Count();
        out->Reserve(first + n * PROPS_BLOATED_RECORD_BYTES);
        for (unsigned i = 0; i < n; ++i) {
            if (!BloatRemains(*cursor, end, PROPS_STRIPPED_RECORD_BYTES))
                return false;
            PropsBloatedRecord r;
            PropsConvertStripped(*cursor, &r);
            *cursor += PROPS_STRIPPED_RECORD_BYTES;
            // The order of these writes is the record layout that PropsComputeCollision reads by
            // fixed offsets: file index 0, position 2, up 14, forward 26, scale 38, radius 42,
            // flags 46, outline count 47, 48 bytes in all. A change here must be made there too.
            PutU16(out, r.fileIndex);
            for (float v : r.position)
                PutF32(out, v);
            for (float v : r.up)
                PutF32(out, v);
            for (float v : r.forward)
                PutF32(out, v);
            PutF32(out, r.scale);
            PutF32(out, r.radius);
            PutU8(out, r.flags);
            PutU8(out, r.outlineCount);
            if (!BloatRemains(*cursor, end, (uint64_t)r.outlineCount * 4))
                return false;
            // Outline points are signed 16-bit offsets from the prop and become absolute floats,
            // so 4 bytes grow to 8. With the prop at x 1000, a stored 0xFFF6 is -10 and gives 990.
            for (unsigned k = 0; k < r.outlineCount; ++k) {
                const int16_t dx = (int16_t)BloatReadU16(*cursor + 4 * k), dy = (int16_t)BloatReadU16(*cursor + 4 * k + 2);
                PutF32(out, r.position[0] + (float)dx);
                PutF32(out, r.position[1] + (float)dy);
            }
            *cursor += (size_t)r.outlineCount * 4;
        }
        // Runs after the last append, so the pointer stays valid while the records are patched.
        // The size covers the outlines as well as the records.
        if (!PropsComputeCollision(n, out->Count() - first, out->Ptr() + first, deps, progress, &tables->collision,
                                   &tables->planes, &tables->portalPairs))
            return false;
    }
    MsChunkEnd(MAP_STAGE_BLOAT, slot, out);
    return true;
}

// The count is in elements, not bytes. The elements are copied as they lie in memory, so the
// layout of T is the stored format.
template <class T>
void WriteTable(unsigned tag, const TArray<T>& table, TArray<uint8_t>* out) {
    unsigned slot;
    MsChunkWrite(MAP_STAGE_BLOAT, tag, 0, &slot, out);
    PutU32(out, table.Count());
    PutBytes(out, table.Ptr(), (unsigned)table.Bytes());
    MsChunkEnd(MAP_STAGE_BLOAT, slot, out);
}

}  // namespace

// On failure dst keeps what was already appended, so a caller must go by the result and not by the
// buffer's contents.
bool PropsBloat(unsigned size, const uint8_t* data, const wchar_t* deps, MsProgress* progress, TArray<uint8_t>* dst) {
    ASSERT_MSG(size, "dataBytes");
    ASSERT_MSG(data, "data");
    ASSERT_MSG(dst, "buffer");
    if (!size || !data || !dst)
        return false;
    const uint8_t* c = data;
    const uint8_t* end = data + size;
    // 1. header
    if (!BloatRemains(c, end, 5))
        return false;
    const uint32_t signature = (uint32_t)c[0] | (uint32_t)c[1] << 8 | (uint32_t)c[2] << 16 | (uint32_t)c[3] << 24;
    if (signature != PROPS_SIGNATURE || (c[4] != PROPS_VERSION && c[4] != PROPS_VERSION_ALT))
        return false;
    c += 5;
    PutU32(dst, PROPS_SIGNATURE);
    PutU8(dst, PROPS_VERSION);
    // 2. props and the collision computation
    BloatTables tables;
    if (!BloatProps(&c, end, deps, progress, dst, &tables))
        return false;
    // 3-5. collision points, plane table, portal points
    WriteTable(1, tables.collision, dst);
    WriteTable(2, tables.planes, dst);
    // Only x and y are stored. The two ends of a portal stay next to each other, as the
    // computation added them.
    TArray<PropPortalPoint> portals(32);
    for (const MathVec3& p : tables.portalPairs)
        portals.Add({p.x, p.y});
    WriteTable(3, portals, dst);
    // 6. keys
    if (!ReadStrippedTag(&c, end, 4) || !BloatRemains(c, end, 2))
        return false;
    // The count is read without moving the cursor, so the copy below takes count and entries
    // together: 3 keys are 2 + 12 = 14 bytes.
    const unsigned keys = BloatReadU16(c);
    if (!BloatRemains(c + 2, end, (uint64_t)keys * 4))
        return false;
    unsigned slot;
    MsChunkWrite(MAP_STAGE_BLOAT, 4, 0, &slot, dst);
    PutBytes(dst, c, 2 + keys * 4);
    MsChunkEnd(MAP_STAGE_BLOAT, slot, dst);
    c += 2 + (size_t)keys * 4;
    // 7. textures (optional)
    if (ReadStrippedTag(&c, end, 6)) {
        // The byte before the count has to be 0; any other value fails the bloat.
        if (!BloatRemains(c, end, 3) || c[0] != 0)
            return false;
        const unsigned n = BloatReadU16(c + 1);
        if (!BloatRemains(c + 3, end, (uint64_t)n * 4))
            return false;
        MsChunkWrite(MAP_STAGE_BLOAT, 6, 0, &slot, dst);
        PutBytes(dst, c, 3 + n * 4);
        MsChunkEnd(MAP_STAGE_BLOAT, slot, dst);
        c += 3 + (size_t)n * 4;
    }
    // 8. end
    if (!ReadStrippedTag(&c, end, MS_CHUNK_END_TAG))
        return false;
    // The end chunk has no content, so it takes no slot and needs no MsChunkEnd.
    MsChunkWrite(MAP_STAGE_BLOAT, MS_CHUNK_END_TAG, 0, nullptr, dst);
    return true;
}
