// Locations (see locations.h).
#include "engine/map/locations/locations.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

// Reads map location records from a chunked byte stream and widens their compact form into the one
// the loader takes. LocationsBloat turns 11-byte records into 16-byte ones behind an unchanged
// header. LocationsLoad accepts only the 16-byte layout, so compact data has to be bloated first.
// Both walk the chunks until the end tag and give up on the first malformed one.
const uint32_t LOCATIONS_MAGIC = 0x090923F8;
const unsigned LOCATIONS_BLOATED_BYTES = 16;
const unsigned LOCATIONS_STRIPPED_BYTES = 11;

uint32_t LocationsU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

float LocationsF32(const uint8_t* p) {
    const uint32_t bits = LocationsU32(p);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// Copies the float in the machine's own byte order; LocationsF32 reads it back low byte first, so
// the two agree on a little-endian machine.
void LocationsPutF32(TArray<uint8_t>* dst, float f) {
    uint8_t bytes[4];
    memcpy(bytes, &f, 4);
    dst->Append(bytes, 4);
}

// The cursor moves past the eight header bytes only on success; null data, a short buffer or a
// nonzero second word is refused.
bool LocationsHead(const uint8_t** cursor, const uint8_t* end) {
    if (!*cursor || end - *cursor < 8 || LocationsU32(*cursor) != LOCATIONS_MAGIC || LocationsU32(*cursor + 4) != 0)
        return false;
    *cursor += 8;
    return true;
}

bool LocationsReadCount(const uint8_t** cursor, const uint8_t* end, unsigned* count) {
    if (end - *cursor < 2)
        return false;
    *count = (unsigned)(*cursor)[0] | (unsigned)(*cursor)[1] << 8;
    *cursor += 2;
    return true;
}

}  // namespace

ILocations* LocationsCreate() {
    return new ILocations();
}

ILocations* LocationsLoad(unsigned size, const uint8_t* data) {
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    if (!LocationsHead(&cursor, end))
        return nullptr;
    ILocations* locations = LocationsCreate();
    for (;;) {
        unsigned tag = 0;
        uint32_t length = 0;
        if (!MsChunkReadHeader(MAP_STAGE_BLOAT, &cursor, end, &tag, &length))
            break;
        if (tag == MS_CHUNK_END_TAG)
            return locations;
        unsigned count = 0;
        if (tag >= MAP_LOCATION_KINDS || !LocationsReadCount(&cursor, end, &count))
            break;
        // Checks the whole chunk once, so the record loop reads without further tests. The count
        // is 16 bits, so the product stays at or below 1,048,560.
        if ((size_t)(end - cursor) < (size_t)count * LOCATIONS_BLOATED_BYTES)
            break;
        TArray<MapLocation>& kind = locations->kinds[tag];
        // A tag may occur more than once: later records are added behind the earlier ones.
        kind.Reserve(kind.Count() + count);
        for (unsigned i = 0; i < count; ++i, cursor += LOCATIONS_BLOATED_BYTES) {
            const MapLocation location = {LocationsF32(cursor), LocationsF32(cursor + 4), LocationsF32(cursor + 8),
                                          LocationsF32(cursor + 12)};
            kind.Add(location);
        }
        kind.SetAlloc(kind.Count());
    }
    // Each break above lands here, so a stream without an end tag yields null and the partly
    // filled lists are freed.
    LocationsDestroy(locations);
    return nullptr;
}

void LocationsDestroy(ILocations* locations) {
    if (!locations) {
        AssertFail("locations", __FILE__, __LINE__);
        return;
    }
    delete locations;
}

// On a false return past the header check, dst keeps what was appended so far.
bool LocationsBloat(unsigned size, const uint8_t* data, TArray<uint8_t>* dst) {
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    if (!LocationsHead(&cursor, end))
        return false;
    dst->Append(data, 8);
    for (;;) {
        unsigned tag = 0;
        uint32_t length = 0;
        if (!MsChunkReadHeader(MAP_STAGE_STRIP, &cursor, end, &tag, &length))
            return false;
        if (tag == MS_CHUNK_END_TAG) {
            MsChunkWrite(MAP_STAGE_BLOAT, MS_CHUNK_END_TAG, 0, nullptr, dst);
            return true;
        }
        unsigned count = 0;
        if (tag >= MAP_LOCATION_KINDS || !LocationsReadCount(&cursor, end, &count))
            return false;
        if ((size_t)(end - cursor) < (size_t)count * LOCATIONS_STRIPPED_BYTES)
            return false;
        unsigned slot = 0;
        MsChunkWrite(MAP_STAGE_BLOAT, tag, 0, &slot, dst);
        // The count just read is copied unchanged, since widening keeps the number of records.
        dst->Append(cursor - 2, 2);
        for (unsigned i = 0; i < count; ++i, cursor += LOCATIONS_STRIPPED_BYTES) {
            dst->Append(cursor, 8);
            // One byte becomes a float: 128 gives about 3.1416, 255 about 6.2586.
            LocationsPutF32(dst, (float)cursor[8] * 0.024543693f);
            // The low byte comes first; 65535 gives about 65534.
            LocationsPutF32(dst, (float)((unsigned)cursor[9] | (unsigned)cursor[10] << 8) * 0.99998474f);
        }
        MsChunkEnd(MAP_STAGE_BLOAT, slot, dst);
    }
}
