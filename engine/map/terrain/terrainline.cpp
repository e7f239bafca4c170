// Terrain segment and basic queries: where a segment first meets the
// full-resolution ground (and, with createFlags bit 0, the floor at height
// 0), the sample nearest to a point, the sample rectangles.
#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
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
