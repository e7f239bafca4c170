// Terrain altitude queries: the highest ground inside a circle (the
// smallest z, since z grows downward) and the average normal of the ground
// it touched, on the full-resolution surface.  Every tile is two clockwise
// triangles split along its top-right to bottom-left diagonal: (top-left,
// top-right, bottom-left) and (top-right, bottom-right, bottom-left).
#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/mathutil.h"
#include "engine/map/terrain/terrainint.h"
#include "engine/map/terrain/terraintables.h"

namespace {

// Request bits. QueryTriCircle touches altitude or normal only when the matching bit is set, so
// the pointer for the other may be null.
enum { QUERY_ALTITUDE = 1, QUERY_NORMAL = 2 };

// x and y are relative to the circle's centre, which lets the tests put the disc at the origin; z
// stays the terrain's own height.
struct QueryPoint {
    float x, y, z;
};

inline float QueryMin(float a, float b) {
    return b < a ? b : a;
}

inline bool QueryInside(const QueryPoint& p, float r) {
    return p.x * p.x + p.y * p.y < r * r;
}

// ((b - a) x (p - a)).z: above 0 when p lies left of the edge a->b.
inline float QueryCross(const QueryPoint& a, const QueryPoint& b, float px, float py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// The segment from s to s + v against the disc of radius r around the
// origin; top takes the heights where it runs inside.  An end inside the
// disc counts with its own height, so that a corner that is the highest
// ground inside the circle is found even when the edge leaves the disc.
bool QueryEdgeTop(const QueryPoint& s, const QueryPoint& v, float r, float* top) {
    const QueryPoint e = {s.x + v.x, s.y + v.y, s.z + v.z};
    const bool sIn = QueryInside(s, r), eIn = QueryInside(e, r);
    if (sIn && eIn) {
        *top = QueryMin(*top, QueryMin(s.z, e.z));
        return true;
    }
    bool hit = false;
    if (sIn) {
        *top = QueryMin(*top, s.z);
        hit = true;
    }
    if (eIn) {
        *top = QueryMin(*top, e.z);
        hit = true;
    }
    // Solves |s + t v| = r in plan for t. An edge from x = -100 to 100 through the centre with r =
    // 50 gives A = 40000, B = -40000, C = 7500 and t = 0.75 and 0.25. If its height runs from 0 to
    // -40, the crossings stand at -30 and -10, and top takes -30.
    const float A = v.x * v.x + v.y * v.y;
    const float B = 2.0f * (s.x * v.x + s.y * v.y);
    const float C = s.x * s.x + s.y * s.y - r * r;
    const float D = B * B - 4.0f * A * C;
    // The line misses the disc, or the edge has no length in plan and would divide by zero below.
    // hit may already be set by an end inside.
    if (!(D >= 0.0f) || A == 0.0f)
        return hit;
    const float q = sqrtf(D);
    const float roots[2] = {(q - B) / (2.0f * A), (-B - q) / (2.0f * A)};
    for (float t : roots)
        if (t >= 0.0f && t <= 1.0f) {
            *top = QueryMin(*top, s.z + t * v.z);
            hit = true;
        }
    return hit;
}

// (p2 - p1) x (p0 - p1), unnormalised.
void QueryCrossNormal(const QueryPoint& p0, const QueryPoint& p1, const QueryPoint& p2, float n[3]) {
    const float a[3] = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    const float b[3] = {p0.x - p1.x, p0.y - p1.y, p0.z - p1.z};
    n[0] = a[1] * b[2] - a[2] * b[1];
    n[1] = a[2] * b[0] - a[0] * b[2];
    n[2] = a[0] * b[1] - a[1] * b[0];
}

// The point of the circle of radius r where the plane n . P + d = 0 is
// highest (smallest z).
QueryPoint QueryPlaneDiscTop(const float n[3], float d, float r) {
    // c must not be 0, so the plane may not be vertical. For the normal (3, 4, -5) with d = 0 and
    // r = 10, k is 4/3 and m is -10, so z is -10 at x = -6, y = -8, a point on the rim.
    const float a = n[0], b = n[1], c = n[2];
    QueryPoint X;
    // k below divides by a. With a at 0 the slope runs along y alone, so the point lies at x = 0.
    // A level plane has no single highest point, and the caller keeps it out.
    if (a == 0.0f) {
        ASSERT_MSG(b != 0.0f, "plane.y");
        const float z1 = b * r / c - d / c, z2 = -(b * r / c) - d / c;
        X.z = QueryMin(z1, z2);
        X.x = 0.0f;
        X.y = b != 0.0f ? -(d + c * X.z) / b : 0.0f;
        return X;
    }
    const float k = b / a;
    const float m = (a + b * k) * r / (c * sqrtf(k * k + 1.0f));
    X.z = QueryMin(m - d / c, -m - d / c);
    X.x = -(d + c * X.z) / (a + b * k);
    X.y = k * X.x;
    return X;
}

// Lowers altitude to the triangle's highest point inside the disc and adds the triangle's unit
// normal to normal, so callers start them at infinity and zero. Corners must run clockwise, for
// the inside tests and the normal alike. Returns false, with both outputs untouched, when triangle
// and disc do not meet.
bool QueryTriCircle(const QueryPoint P[3], float r, unsigned requests, float* altitude, MathVec3* normal) {
    float top = INFINITY;
    bool hit = false;
    for (unsigned i = 0; i < 3; ++i) {
        const QueryPoint& s = P[i];
        const QueryPoint& e = P[(i + 1) % 3];
        const QueryPoint v = {e.x - s.x, e.y - s.y, e.z - s.z};
        hit |= QueryEdgeTop(s, v, r, &top);
    }
    bool centreInside = false;
    bool skipPlane = false;
    if (!hit) {
        if (QueryInside(P[0], r) || QueryInside(P[1], r) || QueryInside(P[2], r)) {
            if (requests & QUERY_ALTITUDE)
                *altitude = QueryMin(*altitude, QueryMin(P[0].z, QueryMin(P[1].z, P[2].z)));
            skipPlane = true;
        } else {
            // No edge meets the disc, so it lies wholly outside the triangle or wholly within it,
            // and its centre decides. A positive value is left of a clockwise edge, hence outside.
            for (unsigned i = 0; i < 3; ++i)
                if (QueryCross(P[i], P[(i + 1) % 3], 0.0f, 0.0f) > 0.0f)
                    return false;
            centreInside = true;
        }
    }
    if (!skipPlane && (requests & QUERY_ALTITUDE)) {
        *altitude = QueryMin(*altitude, top);
        float n[3];
        QueryCrossNormal(P[0], P[1], P[2], n);
        const float len = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& c : n)
            c /= len;
        if (n[0] == 0.0f && n[1] == 0.0f) {
            *altitude = QueryMin(*altitude, P[0].z);
        } else {
            const float d = -(n[0] * P[0].x + n[1] * P[0].y + n[2] * P[0].z);
            const QueryPoint X = QueryPlaneDiscTop(n, d, r);
            // The plane's highest rim point counts only if it lies on the triangle. With the
            // centre inside and no edge hit the whole rim does, so the test is skipped.
            bool inside = centreInside;
            if (!inside) {
                inside = true;
                for (unsigned i = 0; i < 3; ++i)
                    if (QueryCross(P[i], P[(i + 1) % 3], X.x, X.y) > 0.0f)
                        inside = false;
            }
            if (inside)
                *altitude = QueryMin(*altitude, X.z);
        }
    }
    if (requests & QUERY_NORMAL) {
        float n[3];
        QueryCrossNormal(P[0], P[1], P[2], n);
        // Each touched triangle adds a normal of about length 1, so one barely touched weighs as
        // much as one fully covered.
        float len = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        MathRsqrtEstimate(&len);
        normal->x += n[0] * len;
        normal->y += n[1] * len;
        normal->z += n[2] * len;
    }
    return true;
}

}  // namespace

// Clips the circle's bounding square to the map and gives half-open ranges: from [0], [1] up to
// but not including [2], [3]. Rows count downward from the map's top edge, rect[3]. The arrays are
// fully set only when the result is true.
bool TerrainCircleTileRect(ITerrain* terrain, const MathCircle* circle, uint32_t tileRect[4], uint32_t chunkRect[4]) {
    const float r = circle->radius;
    ASSERT_MSG(r != 0.0f, "circle.radius");
    const float* rect = terrain->mapRect;
    const float left = fmaxf(circle->x - r, rect[0]), right = fminf(circle->x + r, rect[2]);
    const float bottom = fmaxf(circle->y - r, rect[1]), top = fminf(circle->y + r, rect[3]);
    if (!(left < right) || !(bottom < top))
        return false;
    const float tile = (float)XY_DIST;
    tileRect[0] = (uint32_t)floorf((left - rect[0]) / tile);
    tileRect[1] = (uint32_t)floorf((rect[3] - top) / tile);
    tileRect[2] = (uint32_t)ceilf((right - rect[0]) / tile);
    tileRect[3] = (uint32_t)ceilf((rect[3] - bottom) / tile);
    for (unsigned i = 0; i < 2; ++i) {
        if (tileRect[2 + i] > terrain->dims[i])
            tileRect[2 + i] = terrain->dims[i];
        if (tileRect[i] >= tileRect[2 + i])
            return false;
    }
    // A chunk is 32 tiles wide and the end is rounded up: a tile range of 30 to 33 gives the chunk
    // range 0 to 2, that is chunks 0 and 1.
    chunkRect[0] = tileRect[0] >> 5;
    chunkRect[1] = tileRect[1] >> 5;
    chunkRect[2] = (tileRect[2] + 31) >> 5;
    chunkRect[3] = (tileRect[3] + 31) >> 5;
    return true;
}

// Tests the tiles common to tileRect and this chunk; with none in common the loops do not run and
// the result is false. The outputs accumulate from chunk to chunk.
bool TerrainChunkQueryTiles(ITerrain* terrain, const uint32_t chunk[2], const uint32_t tileRect[4],
                            const MathCircle* circle, unsigned requests, float* altitude, MathVec3* normal) {
    TerrainBlockGrid* heights = &terrain->mapMgr.heights;
    const uint32_t x0 = tileRect[0] > 32 * chunk[0] ? tileRect[0] : 32 * chunk[0];
    const uint32_t x1 = tileRect[2] < 32 * chunk[0] + 32 ? tileRect[2] : 32 * chunk[0] + 32;
    const uint32_t y0 = tileRect[1] > 32 * chunk[1] ? tileRect[1] : 32 * chunk[1];
    const uint32_t y1 = tileRect[3] < 32 * chunk[1] + 32 ? tileRect[3] : 32 * chunk[1] + 32;
    bool found = false;
    for (uint32_t j = y0; j < y1; ++j) {
        const float top = terrain->mapRect[3] - (float)(XY_DIST * j) - circle->y;
        for (uint32_t i = x0; i < x1; ++i) {
            const float left = terrain->mapRect[0] + (float)(XY_DIST * i) - circle->x;
            // Heights belong to tile corners, so i + 1 and j + 1 go one past the last tile: the
            // grid is read up to index dims.
            const QueryPoint tl = {left, top, *TerrainHeightAt(heights, i, j)};
            const QueryPoint tr = {left + XY_DIST, top, *TerrainHeightAt(heights, i + 1, j)};
            const QueryPoint bl = {left, top - XY_DIST, *TerrainHeightAt(heights, i, j + 1)};
            const QueryPoint br = {left + XY_DIST, top - XY_DIST, *TerrainHeightAt(heights, i + 1, j + 1)};
            const QueryPoint t0[3] = {tl, tr, bl}, t1[3] = {tr, br, bl};
            found |= QueryTriCircle(t0, circle->radius, requests, altitude, normal);
            found |= QueryTriCircle(t1, circle->radius, requests, altitude, normal);
        }
    }
    return found;
}

// Either output may be null and is then not computed. Both are cleared before the early returns,
// so a failed query leaves height 0 and a zero normal.
bool TerrainQueryAltitude(ITerrain* terrain, const MathCircle* circle, float* outAltitude, MathVec3* outNormal) {
    ASSERT_MSG(terrain, "terrain");
    ASSERT_MSG(circle && circle->radius >= 0.0f, "circle.radius >= 0");
    if (outAltitude)
        *outAltitude = 0.0f;
    if (outNormal)
        *outNormal = {0.0f, 0.0f, 0.0f};
    if (!terrain || !circle)
        return false;
    MathCircle c = *circle;
    // Negated so that NaN becomes 1 as well; the tile rectangle needs a radius other than 0.
    if (!(c.radius >= 1.0f))
        c.radius = 1.0f;
    uint32_t tileRect[4], chunkRect[4];
    if (!TerrainCircleTileRect(terrain, &c, tileRect, chunkRect))
        return false;
    float altitude = INFINITY;
    MathVec3 normal = {0.0f, 0.0f, 0.0f};
    const unsigned requests = (outAltitude ? QUERY_ALTITUDE : 0) | (outNormal ? QUERY_NORMAL : 0);
    bool found = false;
    for (uint32_t cy = chunkRect[1]; cy < chunkRect[3]; ++cy)
        for (uint32_t cx = chunkRect[0]; cx < chunkRect[2]; ++cx) {
            const uint32_t chunk[2] = {cx, cy};
            found |= TerrainChunkQueryTiles(terrain, chunk, tileRect, &c, requests, &altitude, &normal);
        }
    if (found && outNormal) {
        float len = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
        if (len > 0.0f) {
            MathRsqrtEstimate(&len);
            normal.x *= len;
            normal.y *= len;
            normal.z *= len;
        }
        *outNormal = normal;
    }
    // With bit 0 of createFlags set, ground below z = 0 is answered as a level surface at 0.
    // Infinity passes the test too, so finding no ground also returns true here. The outAltitude
    // check matters because a normal-only query leaves altitude infinite and would otherwise lose
    // its normal.
    if (outAltitude && altitude > 0.0f && (terrain->createFlags & 1)) {
        *outAltitude = 0.0f;
        if (outNormal)
            *outNormal = {0.0f, 0.0f, -1.0f};
        return true;
    }
    if (outAltitude)
        *outAltitude = found ? altitude : 0.0f;
    return found;
}

// ---- the drawn mesh ----

namespace {

// Mesh vertices lie on height samples, so the vertex number becomes a column and row in the same
// grid the tile queries read.
float MeshHeightAtVertex(ITerrain* terrain, const uint32_t coord[2], unsigned vertex) {
    unsigned x, y;
    TerrainTriVertex(vertex, &x, &y);
    return *TerrainHeightAt(&terrain->mapMgr.heights, CHUNK_SIZE * coord[0] + x, CHUNK_SIZE * coord[1] + y);
}

// A box's square against the circle: covered boxes (all corners inside)
// lower the altitude by their highest sample.
bool MeshBoxCircleTest(ITerrain* terrain, const TerrainChunk* chunk, unsigned box, const MathCircle* c,
                       bool* covered, float* altitude) {
    const TerrainBoxEntry& e = TerrainBoxTable()[box];
    const float d = (float)XY_DIST;
    const float left = chunk->origin[0] + d * e.pos[0] - c->x, top = chunk->origin[1] - d * e.pos[1] - c->y;
    const float right = left + d * e.size, bottom = top - d * e.size;
    const float r = c->radius;
    const QueryPoint corners[4] = {{left, top, 0}, {right, top, 0}, {left, bottom, 0}, {right, bottom, 0}};
    unsigned inside = 0;
    for (const QueryPoint& p : corners)
        inside += QueryInside(p, r);
    // A disc is convex: with all four corners inside, the whole square is, and the box's triangles
    // need no test.
    if (inside == 4) {
        *covered = true;
        TerrainBlockGrid* heights = &terrain->mapMgr.heights;
        const uint32_t x = CHUNK_SIZE * chunk->coord[0] + e.pos[0], y = CHUNK_SIZE * chunk->coord[1] + e.pos[1];
        if (e.size == 1) {
            for (unsigned k = 0; k < 4; ++k)
                *altitude = QueryMin(*altitude, *TerrainHeightAt(heights, x + (k & 1), y + (k >> 1)));
        } else if (chunk->m_peakField && box < TERRAIN_SPLIT_BOXES) {
            uint16_t vertex;
            // Two bytes per box hold a vertex number; memcpy reads them without relying on
            // alignment.
            memcpy(&vertex, chunk->m_peakField + 2 * box, 2);
            *altitude = QueryMin(*altitude, MeshHeightAtVertex(terrain, chunk->coord, vertex));
        }
        return true;
    }
    *covered = false;
    if (inside)
        return true;
    // Compares with the disc's bounding square, so a box near one of its corners may pass without
    // touching the disc; QueryTriCircle settles that later.
    return fminf(right, r) > fmaxf(left, -r) && fmaxf(bottom, -r) < fminf(top, r);
}

bool MeshChunkQuery(ITerrain* terrain, const uint32_t coord[2], const uint32_t tileRect[4], const MathCircle* c,
                    float* altitude) {
    // The chunk's boxes and flags are read only after TerrainUpdateEnsureChunk has run on it.
    TerrainChunk* chunk = ChunkMgrGet(&terrain->chunkMgr, coord);
    if (chunk)
        TerrainUpdateEnsureChunk(terrain, chunk, TERRAIN_BURST_DEFAULT);
    // No record, or no mesh yet: the full-resolution tiles.
    if (!chunk || !chunk->currentBoxes || chunk->FlagTest(CHUNK_FLAG_UNTRIANGULATED))
        return TerrainChunkQueryTiles(terrain, coord, tileRect, c, QUERY_ALTITUDE, altitude, nullptr);
    const TerrainChunkBox* boxes = chunk->currentBoxes;
    TArray<uint16_t> leaves, stack;
    if (!TerrainChunkBoxIsSplit(boxes, 0)) {
        leaves.Add(0);
    } else {
        for (unsigned k = 4; k >= 1; --k)
            stack.Add((uint16_t)k);
        while (stack.Count()) {
            const unsigned b = stack.Pop();
            bool covered = false;
            if (!MeshBoxCircleTest(terrain, chunk, b, c, &covered, altitude) || covered)
                continue;
            if (b < TERRAIN_SPLIT_BOXES && TerrainChunkBoxIsSplit(boxes, b)) {
                for (unsigned k = 4; k >= 1; --k)
                    stack.Add((uint16_t)(4 * b + k));
            } else {
                leaves.Add((uint16_t)b);
            }
        }
    }
    // Room for one leaf at a time: two triangles of three vertex numbers for each tile of a chunk.
    // All calls share it, so they must not overlap.
    static uint16_t s_meshTris[6 * CHUNK_SIZE * CHUNK_SIZE];
    const float d = (float)XY_DIST;
    bool found = false;
    for (uint16_t leaf : leaves) {
        const unsigned n = TerrainBoxEmitTriangles(chunk, leaf, s_meshTris);
        for (unsigned i = 0; i + 2 < n; i += 3) {
            QueryPoint P[3];
            for (unsigned k = 0; k < 3; ++k) {
                unsigned x, y;
                TerrainTriVertex(s_meshTris[i + k], &x, &y);
                P[k] = {chunk->origin[0] + d * x - c->x, chunk->origin[1] - d * y - c->y,
                        MeshHeightAtVertex(terrain, coord, s_meshTris[i + k])};
            }
            found |= QueryTriCircle(P, c->radius, QUERY_ALTITUDE, altitude, nullptr);
        }
    }
    return found;
}

}  // namespace

// Works like TerrainQueryAltitude without the normal, but on the selected boxes where a chunk has
// a mesh, so coarse ground may give a height that differs from the full-resolution one.
bool TerrainQueryMeshAltitude(ITerrain* terrain, const MathCircle* circle, float* outAltitude) {
    ASSERT_MSG(circle && circle->radius >= 0.0f, "circle.radius >= 0");
    *outAltitude = 0.0f;
    if (!TerrainCheck(terrain) || !circle)
        return false;
    MathCircle c = *circle;
    if (!(c.radius >= 1.0f))
        c.radius = 1.0f;
    uint32_t tileRect[4], chunkRect[4];
    if (!TerrainCircleTileRect(terrain, &c, tileRect, chunkRect))
        return false;
    float altitude = INFINITY;
    bool found = false;
    for (uint32_t cy = chunkRect[1]; cy < chunkRect[3]; ++cy)
        for (uint32_t cx = chunkRect[0]; cx < chunkRect[2]; ++cx) {
            const uint32_t coord[2] = {cx, cy};
            found |= MeshChunkQuery(terrain, coord, tileRect, &c, &altitude);
        }
    // Infinity passes this test too, so a circle over the map that met no triangle also gives
    // height 0 and true.
    if (altitude > 0.0f && (terrain->createFlags & 1)) {
        *outAltitude = 0.0f;
        return true;
    }
    *outAltitude = found ? altitude : 0.0f;
    return found;
}

// ---- normals ----

namespace {

// A zero vector comes out as zero, which keeps the reciprocal square root away from 0.
void NormalEstimate(float n[3], MathVec3* out) {
    float len = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (len > 0.0f)
        MathRsqrtEstimate(&len);
    *out = {n[0] * len, n[1] * len, n[2] * len};
}

}  // namespace

void TerrainQueryNormal(ITerrain* terrain, float x, float y, MathVec3* outNormal) {
    *outNormal = {0.0f, 0.0f, -1.0f};
    if (!TerrainCheck(terrain))
        return;
    // Agent positions can lie off the terrain: take the nearest tile.
    const float d = (float)XY_DIST;
    float fu = (x - terrain->mapRect[0]) / d, fv = (terrain->mapRect[3] - y) / d;
    const float maxU = (float)terrain->dims[0], maxV = (float)terrain->dims[1];
    // The clamp has to come before the conversion, since a negative or NaN float has no defined
    // unsigned value. NaN fails the first comparison and becomes 0.
    fu = fu >= 0.0f ? (fu <= maxU ? fu : maxU) : 0.0f;
    fv = fv >= 0.0f ? (fv <= maxV ? fv : maxV) : 0.0f;
    uint32_t i = (uint32_t)floorf(fu), j = (uint32_t)floorf(fv);
    // A point on the right or bottom edge floors to dims, one past the last tile; it is moved into
    // that tile, with u or v then equal to d.
    i = i < terrain->dims[0] ? i : terrain->dims[0] - 1;
    j = j < terrain->dims[1] ? j : terrain->dims[1] - 1;
    const float u = (fu - (float)i) * d, v = (fv - (float)j) * d;
    TerrainBlockGrid* heights = &terrain->mapMgr.heights;
    const float tl = *TerrainHeightAt(heights, i, j), tr = *TerrainHeightAt(heights, i + 1, j);
    const float bl = *TerrainHeightAt(heights, i, j + 1), br = *TerrainHeightAt(heights, i + 1, j + 1);
    float n[3];
    // u runs right and v down from the tile's top-left corner, so a sum below d means the top-left
    // triangle. n holds the plane's slopes times d * d: if tr - tl is d and tl equals bl, n is (d
    // * d, 0, -d * d), leaning towards +x, where the ground falls.
    if (u + v < d) {
        n[0] = d * (tr - tl);
        n[1] = d * (tl - bl);
    } else {
        n[0] = d * (br - bl);
        n[1] = d * (tr - br);
    }
    n[2] = -d * d;
    NormalEstimate(n, outNormal);
}

// Averages the normals at the height samples inside the circle, weighted towards its centre. When
// the radius is under one tile or no inner samples are in range, the single triangle under the
// centre answers instead, still with true.
bool TerrainQueryGeometry(ITerrain* terrain, const MathCircle* circle, MathVec3* outNormal) {
    ASSERT_MSG(circle && circle->radius >= 0.0f, "circle.radius >= 0");
    *outNormal = {0.0f, 0.0f, -1.0f};
    if (!TerrainCheck(terrain) || !circle)
        return false;
    const float r = circle->radius, d = (float)XY_DIST;
    const float* rect = terrain->mapRect;
    const float left = fmaxf(circle->x - r, rect[0]), right = fminf(circle->x + r, rect[2]);
    const float bottom = fmaxf(circle->y - r, rect[1]), top = fminf(circle->y + r, rect[3]);
    // A circle off the terrain (positions come from the server) is answered
    // at the nearest point instead of failing.
    if (!(r >= d) || !(left < right) || !(bottom < top)) {
        TerrainQueryNormal(terrain, circle->x, circle->y, outNormal);
        return true;
    }
    uint32_t c0 = (uint32_t)floorf((left - rect[0]) / d), c1 = (uint32_t)ceilf((right - rect[0]) / d);
    uint32_t r0 = (uint32_t)floorf((rect[3] - top) / d), r1 = (uint32_t)ceilf((rect[3] - bottom) / d);
    // Keeps i and j at 1 or more and below dims - 1, so that the four neighbours read in the loop
    // exist.
    c0 = c0 ? c0 : 1;
    r0 = r0 ? r0 : 1;
    c1 = c1 < terrain->dims[0] ? c1 : terrain->dims[0] - 1;
    r1 = r1 < terrain->dims[1] ? r1 : terrain->dims[1] - 1;
    if (c0 >= c1 || r0 >= r1) {
        TerrainQueryNormal(terrain, circle->x, circle->y, outNormal);
        return true;
    }
    TerrainBlockGrid* heights = &terrain->mapMgr.heights;
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t j = r0; j < r1; ++j)
        for (uint32_t i = c0; i < c1; ++i) {
            const float dx = rect[0] + d * (float)i - circle->x, dy = rect[3] - d * (float)j - circle->y;
            // The weight is 1 at the centre, 0.75 half a radius out and 0 at the rim; beyond that
            // it is negative and the sample is skipped.
            const float w = 1.0f - (dx * dx + dy * dy) / (r * r);
            if (!(w >= 0.0f))
                continue;
            const float h = *TerrainHeightAt(heights, i, j);
            const float U[3] = {0.0f, d, *TerrainHeightAt(heights, i, j - 1) - h};
            const float R[3] = {d, 0.0f, *TerrainHeightAt(heights, i + 1, j) - h};
            const float D[3] = {0.0f, -d, *TerrainHeightAt(heights, i, j + 1) - h};
            const float L[3] = {-d, 0.0f, *TerrainHeightAt(heights, i - 1, j) - h};
            // The neighbours go clockwise, so each cross product points up. Summed, x comes to 2d
            // times the right height minus the left one, and y likewise to 2d times the upper
            // minus the lower.
            const float* pairs[4][2] = {{U, R}, {R, D}, {D, L}, {L, U}};
            float n[3] = {0.0f, 0.0f, 0.0f};
            for (auto& p : pairs) {
                n[0] += p[0][1] * p[1][2] - p[0][2] * p[1][1];
                n[1] += p[0][2] * p[1][0] - p[0][0] * p[1][2];
                n[2] += p[0][0] * p[1][1] - p[0][1] * p[1][0];
            }
            MathVec3 unit;
            NormalEstimate(n, &unit);
            sum[0] += w * unit.x;
            sum[1] += w * unit.y;
            sum[2] += w * unit.z;
        }
    NormalEstimate(sum, outNormal);
    return true;
}
