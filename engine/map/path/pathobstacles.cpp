// Path obstacles (see pathobstacles.h): reading the stored grid and the two
// run-time queries.  Every cell's entries lie consecutively in one array;
// the reader checks that each cell's run lies within it, so the queries
// index without further checks.
#include "engine/map/path/pathobstacles.h"

#include <math.h>
#include <string.h>

#include "engine/map/mapparams.h"
#include "engine/map/services/msinterim.h"
#include "engine/services/partition.h"

namespace {

bool ObstReadBytes(const uint8_t** cursor, const uint8_t* end, void* out, size_t bytes) {
    if ((size_t)(end - *cursor) < bytes)
        return false;
    memcpy(out, *cursor, bytes);
    *cursor += bytes;
    return true;
}

uint16_t ObstU16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

float ObstF32(const uint8_t* p) {
    uint32_t bits = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    float value;
    memcpy(&value, &bits, 4);
    return value;
}

}  // namespace

void PathObstaclesClear(ObstacleSet* set) {
    set->width = set->height = 0;
    set->cells.Clear();
    set->obstacles.Clear();
}

bool PathObstaclesRead(ObstacleSet* set, const uint8_t** cursor, const uint8_t* end) {
    PathObstaclesClear(set);
    uint8_t head[6];
    if (!ObstReadBytes(cursor, end, head, 6))
        return false;
    const unsigned width = ObstU16(head), height = ObstU16(head + 2), count = ObstU16(head + 4);
    const uint64_t cellBytes = (uint64_t)width * height * 3, entryBytes = (uint64_t)count * 12;
    if ((uint64_t)(end - *cursor) < cellBytes + entryBytes)
        return false;
    const uint8_t* cellData = *cursor;
    const uint8_t* entryData = cellData + cellBytes;
    if (!set->obstacles.SetCount(count) || !set->cells.SetCount(width * height)) {
        PathObstaclesClear(set);
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* e = entryData + i * 12;
        set->obstacles[i] = {ObstF32(e), ObstF32(e + 4), ObstF32(e + 8)};
    }
    for (unsigned i = 0; i < width * height; ++i) {
        const uint8_t* c = cellData + i * 3;
        const unsigned n = c[0], first = ObstU16(c + 1);
        if (n && first + n > count) {     // a cell past the entries: the data cannot be used
            PathObstaclesClear(set);
            return false;
        }
        set->cells[i] = {n, n ? set->obstacles.Ptr() + first : nullptr};
    }
    set->width = width;
    set->height = height;
    *cursor = entryData + entryBytes;
    return true;
}

bool PathObstaclesContain(const ObstacleSet* set, const MapRect& rect, const MathVec2& p) {
    if (!(rect.x0 < p.x && p.x < rect.x1 && rect.y0 < p.y && p.y < rect.y1))
        return false;
    const float fc = floorf((p.x - rect.x0) / (float)PATH_OBSTACLE_CELL);
    const float fr = floorf((rect.y1 - p.y) / (float)PATH_OBSTACLE_CELL);
    if (!(fc >= 0.0f && fr >= 0.0f && fc < (float)set->width && fr < (float)set->height))
        return false;
    const PathObstacleCell& cell = set->cells.Ptr()[(unsigned)fr * set->width + (unsigned)fc];
    for (unsigned i = 0; i < cell.count; ++i) {
        const MathCircle& o = cell.first[i];
        const float dx = p.x - o.x, dy = p.y - o.y;
        if (o.radius * o.radius > dx * dx + dy * dy)
            return true;
    }
    return false;
}

float PathObstaclesFindNearest(const ObstacleSet* set, const MapRect& rect, const MathVec2& start,
                               const MathVec2& vector, float agentRadius, const MapRect& clipRect,
                               MathVec2* centre, float* radius) {
    *centre = {INFINITY, INFINITY};
    *radius = 0.0f;
    const float length2 = vector.x * vector.x + vector.y * vector.y;
    if (length2 == 0.0f || !set->width || !set->height)
        return INFINITY;
    PartitionWalker walker;
    const unsigned cells[2] = {set->width, set->height};
    walker.Init({rect.x0, rect.y0, rect.x1, rect.y1}, cells);
    const float length = sqrtf(length2);
    const MathVec2 unit = {vector.x / length, vector.y / length};
    if (!walker.InitClipped(start, unit, {clipRect.x0, clipRect.y0, clipRect.x1, clipRect.y1}))
        return INFINITY;
    float best = INFINITY;
    do {
        if (walker.m_cell[0] >= set->width || walker.m_cell[1] >= set->height)
            break;
        const PathObstacleCell& cell = set->cells.Ptr()[walker.m_cell[1] * set->width + walker.m_cell[0]];
        for (unsigned i = 0; i < cell.count; ++i) {
            const MathCircle& o = cell.first[i];
            const MathVec2 w = {start.x - o.x, start.y - o.y};
            const float d = w.x * vector.x + w.y * vector.y;
            if (d >= 0.0f)
                continue;               // the movement does not approach it
            const float r = agentRadius + o.radius;
            const float w2 = w.x * w.x + w.y * w.y;
            if (r * r > w2) {
                *centre = {o.x, o.y};
                *radius = o.radius;
                return 0.0f;
            }
            const float c = w2 - r * r;
            const float disc = d * d - length2 * c;
            float t = disc > 0.0f ? (-d - sqrtf(disc)) / length2 : INFINITY;
            if (t < 0.0f)
                t = INFINITY;
            if (t < best) {
                best = t;
                *centre = {o.x, o.y};
                *radius = o.radius;
            }
        }
        if (best != INFINITY)
            return best;
    } while (walker.Next());
    return best;
}

// ---- build and writer: with the path-plane build ----

bool PathObstaclesBuild(const MapRect&, unsigned, const PathObstaclePlacement*, ObstacleSet*) {
    MS_NOT_BUILT("PathObstaclesBuild");
    return false;
}

bool PathObstaclesWrite(const ObstacleSet*, TArray<uint8_t>*) {
    MS_NOT_BUILT("PathObstaclesWrite");
    return false;
}

bool PathObstaclesBloat(const MapRect&, IZones*, TArray<uint8_t>*) {
    MS_NOT_BUILT("PathObstaclesBloat");
    return false;
}
