// Terrain altitude queries: the highest ground inside a circle (the
// smallest z, since z grows downward) and the average normal of the ground
// it touched, on the full-resolution surface.  Every tile is two clockwise
// triangles split along its top-right to bottom-left diagonal: (top-left,
// top-right, bottom-left) and (top-right, bottom-right, bottom-left).
#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/mathutil.h"
#include "engine/map/terrain/terrainint.h"

namespace {

enum { QUERY_ALTITUDE = 1, QUERY_NORMAL = 2 };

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
    const float A = v.x * v.x + v.y * v.y;
    const float B = 2.0f * (s.x * v.x + s.y * v.y);
    const float C = s.x * s.x + s.y * s.y - r * r;
    const float D = B * B - 4.0f * A * C;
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
    const float a = n[0], b = n[1], c = n[2];
    QueryPoint X;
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
        float len = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        MathRsqrtEstimate(&len);
        normal->x += n[0] * len;
        normal->y += n[1] * len;
        normal->z += n[2] * len;
    }
    return true;
}

}  // namespace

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
    chunkRect[0] = tileRect[0] >> 5;
    chunkRect[1] = tileRect[1] >> 5;
    chunkRect[2] = (tileRect[2] + 31) >> 5;
    chunkRect[3] = (tileRect[3] + 31) >> 5;
    return true;
}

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
