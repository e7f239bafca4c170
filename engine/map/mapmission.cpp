// Mission start points (see mapmission.h).
#include "engine/map/mapmission.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"

namespace {

const uint32_t MISSION_MAGIC = 0x40010020;
const uint8_t MISSION_VERSION = 10;
const unsigned MISSION_HEAD_BYTES = 29;
const unsigned MISSION_START_BYTES = 13;
const unsigned MISSION_POINT_BYTES = 8;

uint32_t MissionU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0.
float MissionF32(const uint8_t* p) {
    const uint32_t bits = MissionU32(p);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

void MissionReadVec3(const uint8_t* p, MathVec3* out) {
    out->x = MissionF32(p);
    out->y = MissionF32(p + 4);
    out->z = MissionF32(p + 8);
}

// One list of type-0 or type-1 starts; the cursor moves past what was read.
void MissionReadStarts(const uint8_t** cursor, const uint8_t* end, TArray<MapMissionStart>* starts) {
    // Also the way out after a cut list, whose cursor already stands at the end, so the next list
    // stays empty.
    if (end - *cursor < 2)
        return;
    const unsigned count = (unsigned)(*cursor)[0] | (unsigned)(*cursor)[1] << 8;
    *cursor += 2;
    if ((size_t)(end - *cursor) < (size_t)count * MISSION_START_BYTES) {
        // A list cut short: the rest cannot be told apart from its records.
        *cursor = end;
        return;
    }
    for (unsigned i = 0; i < count; ++i, *cursor += MISSION_START_BYTES) {
        const uint8_t* p = *cursor;
        MapMissionStart start;
        start.x = (float)(int32_t)MissionU32(p);
        start.y = (float)(int32_t)MissionU32(p + 4);
        // The signed cast lets the code turn both ways: 127 gives pi, -127 gives -pi, and -128
        // falls slightly beyond -pi.
        start.angle = (float)(int8_t)p[8] * 3.1415927f / 127.0f;
        start.value = MissionU32(p + 9);
        starts->Add(start);
    }
}

}  // namespace

// Clearing before adding means a repeated call still leaves exactly one start per type.
void MapMissionCreate(MapMission* mission) {
    const MapMissionStart zero = {0.0f, 0.0f, 0.0f, 0};
    for (TArray<MapMissionStart>& starts : mission->starts) {
        starts.Clear();
        starts.Add(zero);
    }
    mission->eye = {0.0f, 0.0f, -7000.0f};
    mission->target = {0.0f, 1.0f, 0.0f};
}

bool MapMissionLoad(MapMission* mission, unsigned size, const uint8_t* data) {
    // Every test comes before the first write, so a rejected layer leaves the record as it was.
    if (size < MISSION_HEAD_BYTES || !data || MissionU32(data) != MISSION_MAGIC || data[4] != MISSION_VERSION)
        return false;
    // This also drops the zero starts from MapMissionCreate, so a list that is missing or cut
    // short ends up empty.
    for (TArray<MapMissionStart>& starts : mission->starts)
        starts.Clear();
    MissionReadVec3(data + 5, &mission->eye);
    MissionReadVec3(data + 17, &mission->target);
    const uint8_t* cursor = data + MISSION_HEAD_BYTES;
    const uint8_t* end = data + size;
    // The lists carry no offsets: each begins where the cursor stopped after the previous one, so
    // they must be read in file order.
    MissionReadStarts(&cursor, end, &mission->starts[0]);
    MissionReadStarts(&cursor, end, &mission->starts[1]);
    if (end - cursor >= 2) {
        const unsigned count = (unsigned)cursor[0] | (unsigned)cursor[1] << 8;
        cursor += 2;
        // Two points need 16 bytes after the count; with fewer, no point is added and the load
        // still succeeds.
        if (count && (size_t)(end - cursor) >= (size_t)count * MISSION_POINT_BYTES) {
            for (unsigned i = 0; i < count; ++i, cursor += MISSION_POINT_BYTES) {
                // These records hold only a position, so angle and value are set to zero.
                const MapMissionStart start = {MissionF32(cursor), MissionF32(cursor + 4), 0.0f, 0};
                mission->starts[2].Add(start);
            }
        }
    }
    return true;
}

// The result points into the current map's own list, so it must not be kept across a
// MapMissionLoad or MapMissionCreate on that record.
const MapMissionStart* MapGetMissionStart(unsigned type, unsigned index) {
    if (!(type < MAP_MISSION_START_TYPES)) {
        AssertFail("type < MAP_MISSION_START_TYPES", __FILE__, __LINE__);
        // If AssertFail returns, this keeps a bad type from indexing past the three lists.
        return nullptr;
    }
    Map* map = MapGetCurrent();
    if (!map || index >= map->mission.starts[type].Count())
        return nullptr;
    return &map->mission.starts[type][index];
}

unsigned MapGetMissionStartCount(unsigned type) {
    if (!(type < MAP_MISSION_START_TYPES)) {
        AssertFail("type < MAP_MISSION_START_TYPES", __FILE__, __LINE__);
        return 0;
    }
    Map* map = MapGetCurrent();
    // Having no map counts as zero starts, without an assert.
    return map ? map->mission.starts[type].Count() : 0;
}

void MapGetLoadingCamera(MathVec3* outEye, MathVec3* outTarget) {
    Map* map = MapGetCurrent();
    if (!map) {
        AssertFail("map", __FILE__, __LINE__);
        // Both outputs stay untouched here, so a caller that may run without a map must set them
        // beforehand.
        return;
    }
    *outEye = map->mission.eye;
    *outTarget = map->mission.target;
}
