// Terrain segment, line and basic queries: where a segment first meets the
// full-resolution ground (and, with createFlags bit 0, the floor at height
// 0), the polyline that follows the drawn mesh between two points, the
// sample nearest to a point, the sample rectangles.
#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "base/rtl/handle.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/map/terrain/terrainint.h"
#include "engine/services/partition.h"

namespace {

const float kSegmentReach = 40000.0f;

// The plane against the segment a -> b (direction n): only a plane facing
// against the direction counts.
bool SegmentPlane(const MathPlane& p, const MathVec3& a, const MathVec3& b, const MathVec3& n, float* t) {
    if (p.nx * n.x + p.ny * n.y + p.nz * n.z > 0.0f)
        return false;
    const float e = p.nx * a.x + p.ny * a.y + p.nz * a.z + p.w;
    const float f = p.nx * b.x + p.ny * b.y + p.nz * b.z + p.w;
    if ((e > 0.0f && f > 0.0f) || (e < 0.0f && f < 0.0f))
        return false;
    *t = e == f ? 0.0f : e / (e - f);
    return *t >= 0.0f;
}

// The first tile of a chunk, in walk order, whose triangles the segment
// meets.
bool SegmentChunk(ITerrain* terrain, const uint32_t coord[2], const MathVec3& a, const MathVec3& b,
                  const MathVec3& n, float* t) {
    float box[6];
    TerrainMapChunkBounds(terrain, coord, box);
    const float lo[3] = {fminf(a.x, b.x), fminf(a.y, b.y), fminf(a.z, b.z)};
    const float hi[3] = {fmaxf(a.x, b.x), fmaxf(a.y, b.y), fmaxf(a.z, b.z)};
    const float blo[3] = {box[0], box[1], box[4]}, bhi[3] = {box[2], box[3], box[5]};
    for (unsigned i = 0; i < 3; ++i)
        if (hi[i] < blo[i] || lo[i] > bhi[i])
            return false;
    PartitionWalker walk;
    const unsigned cells[2] = {CHUNK_SIZE, CHUNK_SIZE};
    walk.Init({box[0], box[1], box[2], box[3]}, cells);
    if (!walk.InitSegment({a.x, a.y}, {b.x, b.y}))
        return false;
    TerrainBlockGrid* heights = &terrain->mapMgr.heights;
    const MathVec3 d = {b.x - a.x, b.y - a.y, b.z - a.z};
    do {
        const uint32_t i = CHUNK_SIZE * coord[0] + walk.m_cell[0], j = CHUNK_SIZE * coord[1] + walk.m_cell[1];
        const float x0 = box[0] + (float)(XY_DIST * walk.m_cell[0]), x1 = x0 + XY_DIST;
        const float y1 = box[3] - (float)(XY_DIST * walk.m_cell[1]), y0 = y1 - XY_DIST;
        const MathVec3 tl = {x0, y1, *TerrainHeightAt(heights, i, j)};
        const MathVec3 tr = {x1, y1, *TerrainHeightAt(heights, i + 1, j)};
        const MathVec3 bl = {x0, y0, *TerrainHeightAt(heights, i, j + 1)};
        const MathVec3 br = {x1, y0, *TerrainHeightAt(heights, i + 1, j + 1)};
        MathPlane p;
        float s;
        GrMathPlaneFromPoints(&p, &tl, &tr, &bl);
        if (SegmentPlane(p, a, b, n, &s)) {
            const float X = a.x + s * d.x, Y = a.y + s * d.y;
            if (X >= x0 && Y <= y1 && Y - y1 >= X - x1) {
                *t = s;
                return true;
            }
        }
        GrMathPlaneFromPoints(&p, &bl, &tr, &br);
        if (SegmentPlane(p, a, b, n, &s)) {
            const float X = a.x + s * d.x, Y = a.y + s * d.y;
            if (X <= x1 && Y >= y0 && Y - y0 <= X - x0) {
                *t = s;
                return true;
            }
        }
    } while (walk.Next());
    return false;
}

bool SegmentHit(ITerrain* terrain, const MathVec3& a, const MathVec3& b, float* t) {
    *t = 0.0f;
    const float* r = terrain->mapRect;
    PartitionWalker walk;
    walk.Init({r[0], r[1], r[2], r[3]}, terrain->gridDims);
    if (!walk.InitSegment({a.x, a.y}, {b.x, b.y}))
        return false;
    const MathVec3 d = {b.x - a.x, b.y - a.y, b.z - a.z};
    MathVec3 n;
    MathNormalize3(&n, d);
    float floorT = INFINITY;
    if (terrain->createFlags & 1) {
        const MathPlane floorPlane = {0.0f, 0.0f, -1.0f, 0.0f};
        float s;
        if (SegmentPlane(floorPlane, a, b, n, &s)) {
            const float X = a.x + s * d.x, Y = a.y + s * d.y;
            if (X >= r[0] && X < r[2] && Y >= r[1] && Y < r[3])
                floorT = s;
        }
    }
    do {
        const uint32_t coord[2] = {walk.m_cell[0], walk.m_cell[1]};
        float s;
        if (SegmentChunk(terrain, coord, a, b, n, &s)) {
            *t = s < floorT ? s : floorT;
            return true;
        }
    } while (walk.Next());
    if (floorT != INFINITY) {
        *t = floorT;
        return true;
    }
    return false;
}

}  // namespace

bool TerrainIntersectSegmentNear(ITerrain* terrain, const MathVec3* from, const MathVec3* to, float* outT) {
    ASSERT_MSG(terrain, "terrain");
    *outT = 0.0f;
    return terrain && SegmentHit(terrain, *from, *to, outT);
}

bool TerrainIntersectSegment(ITerrain* terrain, const MathVec3* origin, const MathVec3* dir, float* inOutT) {
    ASSERT_MSG(terrain, "terrain");
    if (!terrain)
        return false;
    const float T = *inOutT < kSegmentReach ? *inOutT : kSegmentReach;
    const MathVec3 end = {origin->x + T * dir->x, origin->y + T * dir->y, origin->z + T * dir->z};
    float t;
    if (!SegmentHit(terrain, *origin, end, &t))
        return false;
    *inOutT = t * T;
    return true;
}

bool TerrainGetTileCoord(ITerrain* terrain, float x, float y, uint32_t outCoord[2]) {
    ASSERT_MSG(outCoord, "coord");
    if (!TerrainCheck(terrain) || !outCoord)
        return false;
    const float dx = x - terrain->mapRect[0], dy = terrain->mapRect[3] - y;
    const float half = XY_DIST / 2;
    if (!(dx >= -half) || !(dy >= -half) || !(dx < (float)(TERRAIN_CHUNK_UNITS * terrain->gridDims[0]) + half) ||
        !(dy < (float)(TERRAIN_CHUNK_UNITS * terrain->gridDims[1]) + half))
        return false;
    const int cx = MathRoundToInt(dx / XY_DIST), cy = MathRoundToInt(dy / XY_DIST);
    outCoord[0] = cx < 0 ? 0 : (uint32_t)cx;
    outCoord[1] = cy < 0 ? 0 : (uint32_t)cy;
    return true;
}

void TerrainGetVertexRect(uint32_t out[4], ITerrain* terrain) {
    out[0] = out[1] = out[2] = out[3] = 0;
    if (!TerrainCheck(terrain))
        return;
    out[2] = terrain->dims[0] + 1;
    out[3] = terrain->dims[1] + 1;
}

bool TerrainGetVertices(ITerrain* terrain, const float r[4], unsigned alignment, uint32_t vertexRect[4],
                        uint32_t centre[2], uint32_t size[2]) {
    ASSERT_MSG(terrain, "terrain");
    ASSERT_MSG(vertexRect, "vertexRect");
    ASSERT_MSG(r[2] >= r[0], "worldRect.x1 >= worldRect.x0");
    ASSERT_MSG(r[3] >= r[1], "worldRect.y1 >= worldRect.y0");
    ASSERT_MSG(alignment && !(alignment & (alignment - 1)), "MathBitCount(alignment) == 1");
    if (!terrain || !vertexRect)
        return false;
    const float d = (float)XY_DIST;
    const float hx = (r[2] - r[0]) / 2, hy = (r[3] - r[1]) / 2;
    const float cx = d * (float)MathRoundToInt((r[0] + hx) / d), cy = d * (float)MathRoundToInt((r[1] + hy) / d);
    const float left = cx - hx, right = cx + hx, bottom = cy - hy, top = cy + hy;
    if (size) {
        size[0] = (uint32_t)(MathRoundToInt(right / d) - MathRoundToInt(left / d) + 1);
        size[1] = (uint32_t)(MathRoundToInt(top / d) - MathRoundToInt(bottom / d) + 1);
    }
    const float X0 = terrain->mapRect[0], Y0 = terrain->mapRect[1], X1 = terrain->mapRect[2], Y1 = terrain->mapRect[3];
    uint32_t x0 = MathRoundToUnsigned((fmaxf(left, X0) - X0) / d);
    uint32_t x1 = MathRoundToUnsigned((fminf(right, X1) - X0) / d) + 1;
    uint32_t y0 = MathRoundToUnsigned((Y1 - fminf(top, Y1)) / d);
    uint32_t y1 = MathRoundToUnsigned((Y1 - fmaxf(bottom, Y0)) / d) + 1;
    if (alignment > 1) {
        x0 &= ~(alignment - 1);
        y0 &= ~(alignment - 1);
        x1 = (x1 + alignment - 1) & ~(alignment - 1);
        y1 = (y1 + alignment - 1) & ~(alignment - 1);
        x1 = x1 < terrain->dims[0] ? x1 : terrain->dims[0];
        y1 = y1 < terrain->dims[1] ? y1 : terrain->dims[1];
    }
    vertexRect[0] = x0;
    vertexRect[1] = y0;
    vertexRect[2] = x1;
    vertexRect[3] = y1;
    if (centre) {
        centre[0] = MathRoundToUnsigned((cx - X0) / d);
        centre[1] = MathRoundToUnsigned((Y1 - cy) / d);
    }
    return x0 < x1 && y0 < y1;
}

bool TerrainIsFullyLit(ITerrain* terrain, float x, float y) {
    if (!TerrainCheck(terrain))
        return false;
    const float* r = terrain->mapRect;
    if (!(x >= r[0] && x < r[2] && y >= r[1] && y < r[3]))
        return false;
    const float fx = (x - r[0]) * 0.00032552084f, fy = (r[3] - y) * 0.00032552084f;
    const float cx = floorf(fx), cy = floorf(fy);
    const uint32_t tile[2] = {CHUNK_SIZE * (uint32_t)cx, CHUNK_SIZE * (uint32_t)cy};
    int level = 0;
    HGrTexture__* texture = TerrainGetLightTexture(terrain, tile, &level);
    if (!texture)
        return false;
    const Coord2f at = {fx - cx, fy - cy};
    const unsigned alpha = GrTextureSampleAlpha(texture, at, level > 1 ? 0u : (unsigned)(2 - level));
    HandleClose(texture);
    return alpha == 255;
}

// ---- the line over the drawn mesh ----

namespace {

const unsigned kLineStepLimit = 1000;
const float kLineEndSquared = 10.0f;
const float kLineCollinear = 0.0001f;
const float kLineMerge = 0.1f;
const float kLineStanding = 0.01f;      // a crossing this near is where the walk stands

// The points of the walk, before the merge into the caller's array.
TArray<MathVec3> s_linePoints;

// One chunk's walk.  boxes is the chunk's current selection, or null when
// the chunk has no triangulation yet: then its full-resolution tiles serve.
struct LineWalk {
    ITerrain* terrain;
    const TerrainChunk* chunk;
    const TerrainChunkBox* boxes;
    float left, top;                    // the chunk's top-left corner
    float px, py;                       // the current point
    float rx, ry;                       // what remains of the line
    unsigned leaf, tri;
};

inline bool LineBoxSplit(const TerrainChunkBox* boxes, unsigned box) {
    if (TerrainBoxTable()[box].size == 1)
        return false;
    return !boxes || TerrainChunkBoxIsSplit(boxes, box);
}

// The leaf box under chunk-local (u right, v down), edges included:
// children tried bottom-right, bottom-left, top-right, top-left.
unsigned LineFindLeaf(const TerrainChunkBox* boxes, float u, float v) {
    const TerrainBoxEntry* table = TerrainBoxTable();
    unsigned box = 0;
    while (LineBoxSplit(boxes, box)) {
        unsigned next = 0;
        for (unsigned k = 4; k >= 1 && !next; --k) {
            const TerrainBoxEntry& e = table[4 * box + k];
            const float x0 = (float)(XY_DIST * e.pos[0]), y0 = (float)(XY_DIST * e.pos[1]);
            const float s = (float)(XY_DIST * e.size);
            if (u >= x0 && u <= x0 + s && v >= y0 && v <= y0 + s)
                next = 4 * box + k;
        }
        ASSERT_MSG(next, "found");
        if (!next)
            break;
        box = next;
    }
    return box;
}

// Corner k of triangle t of a leaf box, in the chunk's sample grid.
void LineTriCorner(unsigned leaf, unsigned t, unsigned k, unsigned* gx, unsigned* gy) {
    const TerrainBoxEntry& e = TerrainBoxTable()[leaf];
    const unsigned shift = CHUNK_SIZE_LOG2 - MathHighBitPos(e.size);
    unsigned x, y;
    TerrainTriVertex(TerrainTriTable()[t].vertex[k], &x, &y);
    *gx = (x >> shift) + e.pos[0];
    *gy = (y >> shift) + e.pos[1];
}

inline float LineCross(float ax, float ay, float bx, float by) {
    return ax * by - ay * bx;
}

bool LineTriContains(unsigned leaf, unsigned t, float u, float v) {
    float cu[3], cv[3];
    for (unsigned k = 0; k < 3; ++k) {
        unsigned gx, gy;
        LineTriCorner(leaf, t, k, &gx, &gy);
        cu[k] = (float)(XY_DIST * gx);
        cv[k] = (float)(XY_DIST * gy);
    }
    bool neg = false, pos = false;
    for (unsigned k = 0; k < 3; ++k) {
        const unsigned n = (k + 1) % 3;
        const float c = LineCross(cu[n] - cu[k], cv[n] - cv[k], u - cu[k], v - cv[k]);
        neg |= c < 0.0f;
        pos |= c > 0.0f;
    }
    return !(neg && pos);
}

// The triangle of a leaf's tree under the point: root 1 before root 0,
// child 2t + 2 before 2t + 3; the first containing one at the finest level
// or not split (triangle 0 when none contains the point).
unsigned LineFindTri(const TerrainChunkBox* boxes, unsigned leaf, float u, float v) {
    const TerrainBoxEntry& e = TerrainBoxTable()[leaf];
    const unsigned finest = 2u * e.size * e.size - 2;
    auto bit = [&](unsigned t) {
        const unsigned b = e.triBitOffset + t;
        return ((boxes->triMap[b >> 3] >> (b & 7)) & 1) != 0;
    };
    unsigned stack[2 * 12];
    unsigned depth = 0;
    stack[depth++] = 0;
    stack[depth++] = 1;
    while (depth) {
        const unsigned t = stack[--depth];
        if (!LineTriContains(leaf, t, u, v))
            continue;
        if (t >= finest || !boxes || !(bit(2 * t + 2) || bit(2 * t + 3)))
            return t;
        stack[depth++] = 2 * t + 3;
        stack[depth++] = 2 * t + 2;
    }
    return 0;
}

// The leaf and triangle under the current point (its chunk-local
// coordinates clamped into the chunk's square).
void LineLocate(const LineWalk& w, unsigned* leaf, unsigned* tri) {
    const float size = (float)TERRAIN_CHUNK_UNITS;
    float u = w.px - w.left, v = w.top - w.py;
    u = u > 0.0f ? (u < size ? u : size) : 0.0f;
    v = v > 0.0f ? (v < size ? v : size) : 0.0f;
    *leaf = LineFindLeaf(w.boxes, u, v);
    *tri = LineFindTri(w.boxes, *leaf, u, v);
}

struct LineCrossing {
    float s;                            // along the remaining line
    MathVec3 point;                     // on the edge, its height interpolated
};

// The segment p + s r against the edge a -> b in x and y: its crossings
// (both ends of the overlap when the edge lies on the line) appended.
void LineCrossEdge(const LineWalk& w, const MathVec3& a, const MathVec3& b, LineCrossing* out, unsigned* count) {
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float dx = a.x - w.px, dy = a.y - w.py;
    const float denom = LineCross(w.rx, w.ry, ex, ey);
    const float rLen = sqrtf(w.rx * w.rx + w.ry * w.ry), eLen = sqrtf(ex * ex + ey * ey);
    float s[2], e[2];
    unsigned n = 0;
    if (fabsf(denom) > 1e-6f * rLen * eLen) {
        const float sc = LineCross(dx, dy, ex, ey) / denom, wc = LineCross(dx, dy, w.rx, w.ry) / denom;
        if (!(sc >= 0.0f && sc <= 1.0f && wc >= 0.0f && wc <= 1.0f))
            return;
        s[0] = sc;
        e[0] = wc;
        n = 1;
    } else {
        // Parallel: it counts when the edge lies on the line, at both ends
        // of the overlap.
        if (!(rLen > 0.0f) || !(fabsf(LineCross(dx, dy, w.rx, w.ry)) / rLen <= kLineCollinear))
            return;
        const float r2 = rLen * rLen;
        const float sa = (dx * w.rx + dy * w.ry) / r2;
        const float sb = ((b.x - w.px) * w.rx + (b.y - w.py) * w.ry) / r2;
        const float lo = fmaxf(fminf(sa, sb), 0.0f), hi = fminf(fmaxf(sa, sb), 1.0f);
        if (!(lo <= hi) || sa == sb)
            return;
        s[0] = lo;
        s[1] = hi;
        e[0] = (lo - sa) / (sb - sa);
        e[1] = (hi - sa) / (sb - sa);
        n = 2;
    }
    for (unsigned i = 0; i < n; ++i)
        out[(*count)++] = {s[i], {a.x + e[i] * ex, a.y + e[i] * ey, a.z + e[i] * (b.z - a.z)}};
}

// Height of the plane through the three corners at (x, y).
float LinePlaneHeight(const MathVec3 c[3], float x, float y) {
    const float ux = c[1].x - c[0].x, uy = c[1].y - c[0].y, uz = c[1].z - c[0].z;
    const float vx = c[2].x - c[0].x, vy = c[2].y - c[0].y, vz = c[2].z - c[0].z;
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    if (nz == 0.0f)
        return c[0].z;
    return c[0].z - (nx * (x - c[0].x) + ny * (y - c[0].y)) / nz;
}

// One step; false when the chunk's walk ends.
bool LineStep(LineWalk* w) {
    MathVec3 c[3];
    TerrainBlockGrid* heights = &w->terrain->mapMgr.heights;
    for (unsigned k = 0; k < 3; ++k) {
        unsigned gx, gy;
        LineTriCorner(w->leaf, w->tri, k, &gx, &gy);
        c[k] = {w->left + (float)(XY_DIST * gx), w->top - (float)(XY_DIST * gy),
                *TerrainHeightAt(heights, CHUNK_SIZE * w->chunk->coord[0] + gx, CHUNK_SIZE * w->chunk->coord[1] + gy)};
    }
    LineCrossing crossings[6];
    unsigned n = 0;
    for (unsigned k = 0; k < 3; ++k)
        LineCrossEdge(*w, c[k], c[(k + 1) % 3], crossings, &n);
    // A walk that starts on a side (a later chunk's walk starts on the
    // chunk's border) meets that side where it stands: the point is in the
    // line already, and taking it as the nearest crossing would jump over
    // the side the line leaves by.  It counts only when nothing else does.
    const float len = sqrtf(w->rx * w->rx + w->ry * w->ry);
    const float standing = len > 0.0f ? kLineStanding / len : 0.0f;
    bool beyond = false;
    for (unsigned i = 0; i < n; ++i)
        beyond |= crossings[i].s > standing;
    float sMin = 0.0f, sMax = 0.0f;
    MathVec3 first = {0.0f, 0.0f, 0.0f};
    bool any = false;
    for (unsigned i = 0; i < n; ++i) {
        if (beyond && crossings[i].s <= standing)
            continue;
        if (!any || crossings[i].s < sMin) {
            sMin = crossings[i].s;
            first = crossings[i].point;
        }
        if (!any || crossings[i].s > sMax)
            sMax = crossings[i].s;
        any = true;
    }
    if (!any) {
        // The end lies in this triangle; an end off the chunk means the
        // walk stood beside its triangle (rounding at a border): no point.
        const float ex = w->px + w->rx, ey = w->py + w->ry;
        const float size = (float)TERRAIN_CHUNK_UNITS, margin = 0.5f;
        if (!(ex >= w->left - margin && ex <= w->left + size + margin && ey <= w->top + margin &&
              ey >= w->top - size - margin))
            return false;
        s_linePoints.Add({ex, ey, LinePlaneHeight(c, ex, ey)});
        w->px = ex;
        w->py = ey;
        w->rx = w->ry = 0.0f;
        return false;
    }
    s_linePoints.Add(first);
    w->px += sMax * w->rx;
    w->py += sMax * w->ry;
    w->rx *= 1.0f - sMax;
    w->ry *= 1.0f - sMax;
    float inverse = w->rx * w->rx + w->ry * w->ry;
    if (inverse > 0.0f) {
        // One unit on, into the next triangle.
        MathRsqrtEstimate(&inverse);
        const float ux = w->rx * inverse, uy = w->ry * inverse;
        w->px += ux;
        w->py += uy;
        w->rx -= ux;
        w->ry -= uy;
    }
    const float size = (float)TERRAIN_CHUNK_UNITS;
    if (!(w->px >= w->left && w->px <= w->left + size && w->py <= w->top && w->py >= w->top - size))
        return false;
    unsigned leaf, tri;
    LineLocate(*w, &leaf, &tri);
    if (leaf != w->leaf || tri != w->tri) {
        w->leaf = leaf;
        w->tri = tri;
    } else {
        w->px += w->rx;
        w->py += w->ry;
        w->rx = w->ry = 0.0f;
    }
    return true;
}

// The walk over one chunk from a point of the line inside its square.
void LineWalkChunk(ITerrain* terrain, TerrainChunk* chunk, const MathVec2& start, const MathVec3& to) {
    TerrainUpdateEnsureChunk(terrain, chunk, TERRAIN_BURST_DEFAULT);
    LineWalk w;
    w.terrain = terrain;
    w.chunk = chunk;
    w.boxes = chunk->currentBoxes && !chunk->FlagTest(CHUNK_FLAG_UNTRIANGULATED) ? chunk->currentBoxes : nullptr;
    w.left = chunk->origin[0];
    w.top = chunk->origin[1];
    w.px = start.x;
    w.py = start.y;
    w.rx = to.x - start.x;
    w.ry = to.y - start.y;
    LineLocate(w, &w.leaf, &w.tri);
    for (unsigned loop = 0;; ++loop) {
        if (w.rx * w.rx + w.ry * w.ry < kLineEndSquared)
            return;
        if (loop == kLineStepLimit) {
            LogMsg(LOG_SEVERITY_WARNING, "Terrain: line walk stopped after %u steps in chunk (%u, %u)",
                   kLineStepLimit, chunk->coord[0], chunk->coord[1]);
            return;
        }
        if (!LineStep(&w))
            return;
    }
}

inline bool LinePointsDiffer(const MathVec3& a, const MathVec3& b) {
    return fabsf(a.x - b.x) > kLineMerge || fabsf(a.y - b.y) > kLineMerge || fabsf(a.z - b.z) > kLineMerge;
}

}  // namespace

bool TerrainQueryLine(ITerrain* terrain, const MathVec3* from, const MathVec3* to, TArray<MathVec3>* out) {
    ASSERT_MSG(out, "lineVertices");
    if (!TerrainCheck(terrain) || !out || !from || !to)
        return false;
    const float* r = terrain->mapRect;
    PartitionWalker walk;
    walk.Init({r[0], r[1], r[2], r[3]}, terrain->gridDims);
    const bool walked = walk.InitSegment({from->x, from->y}, {to->x, to->y});
    if (walked) {
        s_linePoints.Truncate(0);
        // The walker moved its start to where the segment enters the map.
        const MathCircle at = {walk.m_pos.x, walk.m_pos.y, 0.0f};
        float altitude = 0.0f;
        TerrainQueryMeshAltitude(terrain, &at, &altitude);
        s_linePoints.Add({walk.m_pos.x, walk.m_pos.y, altitude});
        do {
            // Each chunk's walk starts where the line enters its square
            // (the start point in the first).
            const uint32_t coord[2] = {walk.m_cell[0], walk.m_cell[1]};
            TerrainChunk* chunk = ChunkMgrGet(&terrain->chunkMgr, coord);
            if (chunk)
                LineWalkChunk(terrain, chunk, walk.m_pos, *to);
        } while (walk.Next());
        const unsigned n = s_linePoints.Count();
        for (unsigned i = 0; i < n; ++i)
            if (n <= 2 || i + 1 == n || LinePointsDiffer(s_linePoints[i], s_linePoints[i + 1]))
                out->Add(s_linePoints[i]);
    }
    if (out->Count() < 2) {
        out->Truncate(0);
        out->Add({from->x, from->y, 0.0f});
        out->Add({to->x, to->y, 0.0f});
    }
    return walked;
}
