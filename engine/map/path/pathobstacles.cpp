// Path obstacles (see pathobstacles.h): reading the stored grid and the two
// run-time queries.  Every cell's entries lie consecutively in one array;
// the reader checks that each cell's run lies within it, so the queries
// index without further checks.
#include "engine/map/path/pathobstacles.h"

#include <math.h>
#include <string.h>

#include "engine/map/mapparams.h"
#include "engine/map/zones/zones.h"
#include "base/rtl/log.h"
#include "engine/services/partition.h"

namespace {

// Copies from the cursor and advances it. When fewer than the wanted bytes remain, nothing is
// copied and the cursor stays where it was.
bool ObstReadBytes(const uint8_t** cursor, const uint8_t* end, void* out, size_t bytes) {
    // Compares the bytes left instead of forming *cursor + bytes, which could point past the
    // buffer.
    if ((size_t)(end - *cursor) < bytes)
        return false;
    memcpy(out, *cursor, bytes);
    *cursor += bytes;
    return true;
}

// Assembled byte by byte, so the result depends neither on the host's byte order nor on alignment:
// the bytes 34 12 (hex) give 0x1234.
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

// Checks the sizes against the remaining data, copies the entries, then turns each cell's first
// index into a pointer. Any failure leaves the set empty; the cursor reaches the end of the
// payload on success alone.
bool PathObstaclesRead(ObstacleSet* set, const uint8_t** cursor, const uint8_t* end) {
    PathObstaclesClear(set);
    uint8_t head[6];
    if (!ObstReadBytes(cursor, end, head, 6))
        return false;
    const unsigned width = ObstU16(head), height = ObstU16(head + 2), count = ObstU16(head + 4);
    // Computed in 64 bits: the largest grid the header can name needs 65535 * 65535 * 3 bytes,
    // which does not fit in 32. The cell count by itself still does, so width * height below
    // cannot wrap.
    const uint64_t cellBytes = (uint64_t)width * height * 3, entryBytes = (uint64_t)count * 12;
    // Tested before the arrays are sized, so a header that promises more than the data hold causes
    // no allocation.
    if ((uint64_t)(end - *cursor) < cellBytes + entryBytes)
        return false;
    const uint8_t* cellData = *cursor;
    const uint8_t* entryData = cellData + cellBytes;
    // The entries get their final size before any cell takes a pointer into them; resizing them
    // later would leave the cells pointing at old storage.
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
        // With count 10, first 8 and n 2 is accepted, while n 3 gives 11 and is refused. An empty
        // cell's first index is not looked at.
        if (n && first + n > count) {     // a cell past the entries: the data cannot be used
            PathObstaclesClear(set);
            return false;
        }
        set->cells[i] = {n, n ? set->obstacles.Ptr() + first : nullptr};
    }
    // Set last: until here both sides are 0 from the clear, which the queries treat as a grid
    // without cells.
    set->width = width;
    set->height = height;
    *cursor = entryData + entryBytes;
    return true;
}

// Looks into the one cell that holds the point. This suffices because a circle is listed in every
// cell it touches.
bool PathObstaclesContain(const ObstacleSet* set, const MapRect& rect, const MathVec2& p) {
    // Points on the rectangle's edge count as outside. The negated form also turns away NaN
    // coordinates, which fail every comparison.
    if (!(rect.x0 < p.x && p.x < rect.x1 && rect.y0 < p.y && p.y < rect.y1))
        return false;
    // Rows count downwards from y1. With x0 = 0 and y1 = 4096, the point (1500, 1000) gives column
    // floor(1.46) = 1 and row floor(3.02) = 3.
    const float fc = floorf((p.x - rect.x0) / (float)PATH_OBSTACLE_CELL);
    const float fr = floorf((rect.y1 - p.y) / (float)PATH_OBSTACLE_CELL);
    // The grid's size comes from the set and not from rect, so it may cover less than the
    // rectangle. The test is made in float, before the conversion to unsigned.
    if (!(fc >= 0.0f && fr >= 0.0f && fc < (float)set->width && fr < (float)set->height))
        return false;
    const PathObstacleCell& cell = set->cells.Ptr()[(unsigned)fr * set->width + (unsigned)fc];
    for (unsigned i = 0; i < cell.count; ++i) {
        const MathCircle& o = cell.first[i];
        const float dx = p.x - o.x, dy = p.y - o.y;
        // Squared distances avoid the root. The comparison is strict, so a point on the circle is
        // not inside it.
        if (o.radius * o.radius > dx * dx + dy * dy)
            return true;
    }
    return false;
}

// Walks the grid cells along the movement and solves, for each circle listed there, when the
// moving agent touches it. The result is not limited to 1: a circle beyond the vector's end can
// give a larger fraction, which the caller must compare itself.
float PathObstaclesFindNearest(const ObstacleSet* set, const MapRect& rect, const MathVec2& start,
                               const MathVec2& vector, float agentRadius, const MapRect& clipRect,
                               MathVec2* centre, float* radius) {
    *centre = {INFINITY, INFINITY};
    *radius = 0.0f;
    const float length2 = vector.x * vector.x + vector.y * vector.y;
    // A zero vector has no direction and would be divided by below.
    if (length2 == 0.0f || !set->width || !set->height)
        return INFINITY;
    PartitionWalker walker;
    const unsigned cells[2] = {set->width, set->height};
    walker.Init({rect.x0, rect.y0, rect.x1, rect.y1}, cells);
    const float length = sqrtf(length2);
    const MathVec2 unit = {vector.x / length, vector.y / length};
    // The walker gets the unit direction, but the equation below uses the unscaled vector, which
    // makes t a fraction of it and not a distance.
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
            // d is negative while the centre lies ahead. Circles behind are skipped even when they
            // overlap the agent, so an agent already inside one can still move out.
            const float d = w.x * vector.x + w.y * vector.y;
            if (d >= 0.0f)
                continue;               // the movement does not approach it
            const float r = agentRadius + o.radius;
            const float w2 = w.x * w.x + w.y * w.y;
            // Overlapping at the start and moving inwards: nothing can be touched earlier, so the
            // search ends with 0.
            if (r * r > w2) {
                *centre = {o.x, o.y};
                *radius = o.radius;
                return 0.0f;
            }
            // The smaller root of length2 * t^2 + 2 * d * t + c = 0. For start (0, 0), vector (10,
            // 0), agent radius 1 and a circle of radius 2 at (8, 0): d = -80, c = 64 - 9 = 55,
            // disc = 6400 - 5500 = 900, t = (80 - 30) / 100 = 0.5.
            const float c = w2 - r * r;
            const float disc = d * d - length2 * c;
            // A disc of 0 is a path that just grazes the circle and counts as a miss.
            float t = disc > 0.0f ? (-d - sqrtf(disc)) / length2 : INFINITY;
            if (t < 0.0f)
                t = INFINITY;
            // On equal fractions the circle listed first in the cell stays.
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

// ---- build and writer ----

namespace {

// The stored form's limits: a byte count per cell, u16 entry indices and
// counts, a u16 grid.
const unsigned kObstMaxPerCell = 255;
const unsigned kObstMaxEntries = 65535;
const unsigned kObstMaxSide = 65535;

// Keeps the low 16 bits, so callers check the range first.
void ObstPutU16(TArray<uint8_t>* buffer, unsigned v) {
    const uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
    buffer->Append(b, 2);
}

void ObstPutF32(TArray<uint8_t>* buffer, float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    const uint8_t b[4] = {(uint8_t)bits, (uint8_t)(bits >> 8), (uint8_t)(bits >> 16), (uint8_t)(bits >> 24)};
    buffer->Append(b, 4);
}

}  // namespace

// Works in two stages: the circles are first chained per cell, since a cell's final count is
// unknown until every placement is seen, then copied out cell by cell. Every failure leaves the
// set empty.
bool PathObstaclesBuild(const MapRect& rect, unsigned placementCount, const PathObstaclePlacement* placements,
                        ObstacleSet* set) {
    PathObstaclesClear(set);
    const float cellSize = (float)PATH_OBSTACLE_CELL;
    if (!(rect.x0 < rect.x1 && rect.y0 < rect.y1)) {
        LogMsg(LOG_SEVERITY_WARNING, "Path obstacles: the map rectangle (%g, %g)-(%g, %g) is empty", rect.x0, rect.y0,
               rect.x1, rect.y1);
        return false;
    }
    // Rounded up so that a partly covered last column or row gets cells too: a map 2500 units wide
    // has 3 columns.
    const float fw = ceilf((rect.x1 - rect.x0) / cellSize), fh = ceilf((rect.y1 - rect.y0) / cellSize);
    if (!(fw <= (float)kObstMaxSide && fh <= (float)kObstMaxSide)) {
        LogMsg(LOG_SEVERITY_WARNING, "Path obstacles: a grid of %g x %g cells exceeds %u x %u", fw, fh, kObstMaxSide,
               kObstMaxSide);
        return false;
    }
    const unsigned width = (unsigned)fw, height = (unsigned)fh;
    // The build lists: per cell the indices of its circles in placement
    // order, kept as one chain through the entries added.
    struct BuildEntry {
        MathCircle circle;
        unsigned next;
    };
    // Cannot collide with an entry index, as there are at most kObstMaxEntries of them.
    const unsigned kNone = ~0u;
    TArray<BuildEntry> entries;
    TArray<unsigned> head, tail, count;
    if (!head.SetCount(width * height) || !tail.SetCount(width * height) || !count.SetCount(width * height))
        return false;
    for (unsigned i = 0; i < width * height; ++i) {
        head[i] = tail[i] = kNone;
        count[i] = 0;
    }
    for (unsigned p = 0; p < placementCount; ++p) {
        const float cx = placements[p].x, cy = placements[p].y, r = placements[p].radius;
        // A placement without a radius is no obstacle and is passed over, unlike the bad values
        // below, which fail the build.
        if (r == 0.0f)
            continue;
        // Placement data come from model files: a negative or undefined
        // radius or position is refused, not asserted.
        if (!(r > 0.0f) || !isfinite(r) || !isfinite(cx) || !isfinite(cy)) {
            LogMsg(LOG_SEVERITY_WARNING, "Path obstacles: placement %u at (%g, %g) has radius %g", p, cx, cy, r);
            return false;
        }
        // The circle widened by 100 units, clipped to the map.
        const float xmin = fmaxf(cx - r - 100.0f, rect.x0), xmax = fminf(cx + r + 100.0f, rect.x1);
        const float ymin = fmaxf(cy - r - 100.0f, rect.y0), ymax = fminf(cy + r + 100.0f, rect.y1);
        if (!(xmin < xmax && ymin < ymax))
            continue;
        // Half-open ranges. With x0 = 0, a circle at x = 1000 of radius 50 widens to 850..1150, so
        // c0 = 0 and c1 = ceil(1.12) = 2: columns 0 and 1. The first row comes from ymax because
        // row 0 is at the top.
        const unsigned c0 = (unsigned)floorf((xmin - rect.x0) / cellSize);
        const unsigned c1 = (unsigned)ceilf((xmax - rect.x0) / cellSize);
        const unsigned r0 = (unsigned)floorf((rect.y1 - ymax) / cellSize);
        const unsigned r1 = (unsigned)ceilf((rect.y1 - ymin) / cellSize);
        for (unsigned row = r0; row < r1 && row < height; ++row)
            for (unsigned col = c0; col < c1 && col < width; ++col) {
                const unsigned cell = row * width + col;
                // The limit on all entries counts copies: a circle listed in four cells uses four.
                // Passing a limit fails the whole build instead of dropping circles.
                if (count[cell] == kObstMaxPerCell || entries.Count() == kObstMaxEntries) {
                    LogMsg(LOG_SEVERITY_WARNING,
                           "Path obstacles: cell (%u, %u) or the map exceeds the stored limits (%u a cell, %u in "
                           "all) at placement %u (%g, %g)",
                           col, row, kObstMaxPerCell, kObstMaxEntries, p, cx, cy);
                    return false;
                }
                const unsigned index = entries.Count();
                entries.Add({{cx, cy, r}, kNone});
                // Appending at the tail keeps placement order within a cell, on which the choice
                // between equal hits depends.
                if (tail[cell] == kNone)
                    head[cell] = index;
                else
                    entries[tail[cell]].next = index;
                tail[cell] = index;
                ++count[cell];
            }
    }
    // Flattened: each cell's circles consecutively, cells in index order.
    if (!set->obstacles.SetCount(entries.Count()) || !set->cells.SetCount(width * height)) {
        PathObstaclesClear(set);
        return false;
    }
    unsigned next = 0;
    for (unsigned cell = 0; cell < width * height; ++cell) {
        // The pointer is taken before the run is copied, while next is still the run's first
        // index.
        set->cells[cell] = {count[cell], count[cell] ? set->obstacles.Ptr() + next : nullptr};
        for (unsigned i = head[cell]; i != kNone; i = entries[i].next)
            set->obstacles[next++] = entries[i].circle;
    }
    set->width = width;
    set->height = height;
    return true;
}

// Writes the layout that PathObstaclesRead expects, appending to what buffer already holds.
bool PathObstaclesWrite(const ObstacleSet* set, TArray<uint8_t>* buffer) {
    const unsigned count = set->obstacles.Count();
    if (set->width > kObstMaxSide || set->height > kObstMaxSide || count > kObstMaxEntries ||
        set->cells.Count() != set->width * set->height) {
        LogMsg(LOG_SEVERITY_WARNING, "Path obstacles: a set of %u x %u cells and %u entries cannot be stored",
               set->width, set->height, count);
        return false;
    }
    ObstPutU16(buffer, set->width);
    ObstPutU16(buffer, set->height);
    ObstPutU16(buffer, count);
    for (const PathObstacleCell& cell : set->cells) {
        if (cell.count > kObstMaxPerCell) {
            LogMsg(LOG_SEVERITY_WARNING, "Path obstacles: a cell of %u entries cannot be stored", cell.count);
            return false;
        }
        // Recovers the stored index from the pointer, so the cells must point into this same set's
        // entries. Empty cells have a null pointer and store 0.
        const unsigned first = cell.count ? (unsigned)(cell.first - set->obstacles.Ptr()) : 0u;
        const uint8_t n = (uint8_t)cell.count;
        buffer->Append(&n, 1);
        ObstPutU16(buffer, first);
    }
    for (const MathCircle& o : set->obstacles) {
        ObstPutF32(buffer, o.x);
        ObstPutF32(buffer, o.y);
        ObstPutF32(buffer, o.radius);
    }
    return true;
}

// Without zones the placement list is empty, and a grid without circles is still built and
// written.
bool PathObstaclesBloat(const MapRect& rect, IZones* zones, TArray<uint8_t>* buffer) {
    TArray<PathObstaclePlacement> placements;
    if (zones) {
        TArray<IZones::Placement> found;
        ZonesGetPlacements(zones, 2, 1, &found);
        placements.SetAlloc(found.Count());
        for (const IZones::Placement& p : found)
            placements.Add({p.position.x, p.position.y, p.radius});
    }
    ObstacleSet set;
    const bool ok = PathObstaclesBuild(rect, placements.Count(), placements.Ptr(), &set) &&
                    PathObstaclesWrite(&set, buffer);
    PathObstaclesClear(&set);
    return ok;
}
