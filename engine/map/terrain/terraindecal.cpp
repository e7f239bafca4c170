// Decal geometry of the terrain (see terraindecal.h).
#include "engine/map/terrain/terraindecal.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/handle.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/map/terrain/terrainint.h"

namespace {

// The vertices of the query under way (triangles are consecutive triples).
TArray<MathVec3> s_decalVertices(1024);
TArray<uint16_t> s_decalIndices(1024);
// Room for two triangles per tile over a whole chunk, the most one leaf can emit. Like the vertex
// list it is shared scratch, overwritten for each leaf, so two queries must not overlap.
uint16_t s_decalTris[6 * CHUNK_SIZE * CHUNK_SIZE];

// The shape a decal is cut to: a circle or a rectangle.
struct DecalShape {
    bool round;
    MathCircle circle;
    MathVec2 q[4];
};

// ---- shape tests ----

bool DecalPointInRect(const DecalShape& s, float x, float y) {
    // A point is inside when it lies strictly to the right of all four edges, which needs the
    // corners clockwise with y up. For (0,0), (0,2), (2,2), (2,0) and the point (1,1) the first
    // edge compares 2 > 0 and the second 0 > -2. A point on an edge counts as outside.
    for (unsigned i = 0; i < 4; ++i) {
        const MathVec2& a = s.q[i];
        const MathVec2& b = s.q[(i + 1) & 3];
        if (!((b.y - a.y) * (x - a.x) > (y - a.y) * (b.x - a.x)))
            return false;
    }
    return true;
}

// Whether the segment a -> b crosses or lies in the square (a slab clip).
bool DecalSegmentInSquare(const MathVec2& a, const MathVec2& b, float left, float bottom, float right, float top) {
    // t0 to t1 is the part of the segment within the slabs tested so far. From (0,0) to (10,0)
    // against x 2 to 4 and y -1 to 1, the x slab leaves 0.2 to 0.4 and the y slab changes nothing.
    float t0 = 0.0f, t1 = 1.0f;
    const float d[2] = {b.x - a.x, b.y - a.y};
    const float p[2] = {a.x, a.y};
    const float lo[2] = {left, bottom}, hi[2] = {right, top};
    for (int k = 0; k < 2; ++k) {
        // A segment parallel to the slab would divide by zero below; it either lies within the
        // slab or misses the square.
        if (d[k] == 0.0f) {
            if (p[k] < lo[k] || p[k] > hi[k])
                return false;
            continue;
        }
        float ta = (lo[k] - p[k]) / d[k], tb = (hi[k] - p[k]) / d[k];
        if (ta > tb) {
            const float t = ta;
            ta = tb;
            tb = t;
        }
        t0 = ta > t0 ? ta : t0;
        t1 = tb < t1 ? tb : t1;
        if (t0 > t1)
            return false;
    }
    return true;
}

// A box's square {left, bottom, right, top} against the shape.
bool DecalSquareMeets(const DecalShape& s, float left, float bottom, float right, float top) {
    // The circle is tested by its bounding square, so this can accept too much: radius 10 about
    // (0,0) passes the square from (8,8) to (9,9), whose nearest corner is 11.3 away. For meshes
    // DecalTriangleMeets makes the finer test later.
    if (s.round) {
        const MathCircle& c = s.circle;
        return fminf(right, c.x + c.radius) > fmaxf(left, c.x - c.radius) &&
               fminf(top, c.y + c.radius) > fmaxf(bottom, c.y - c.radius);
    }
    for (unsigned i = 0; i < 4; ++i)
        if (DecalSegmentInSquare(s.q[i], s.q[(i + 1) & 3], left, bottom, right, top))
            return true;
    // With no edge touching the square, it is either wholly inside the rectangle or wholly
    // outside, so one corner decides.
    return DecalPointInRect(s, right, top);
}

// Positive when (x, y) lies left of a -> b with y up, 0 on the line: a (0,0), b (1,0) and the
// point (0,1) give 1. Heights are ignored.
float DecalCross(const MathVec3& a, const MathVec3& b, float x, float y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

bool DecalPointInTriangle(const MathVec3 P[3], float x, float y) {
    return DecalCross(P[0], P[1], x, y) <= 0.0f && DecalCross(P[1], P[2], x, y) <= 0.0f &&
           DecalCross(P[2], P[0], x, y) <= 0.0f;
}

bool DecalTriangleMeets(const DecalShape& s, const MathVec3 P[3]) {
    if (s.round) {
        const MathCircle& c = s.circle;
        const float r2 = c.radius * c.radius;
        for (unsigned i = 0; i < 3; ++i) {
            const float dx = P[i].x - c.x, dy = P[i].y - c.y;
            if (dx * dx + dy * dy < r2)
                return true;
        }
        // The centre inside: all three edge products at most 0 (either
        // winding of the table's triangles is tried).
        if (DecalPointInTriangle(P, c.x, c.y))
            return true;
        const MathVec3 R[3] = {P[0], P[2], P[1]};
        if (DecalPointInTriangle(R, c.x, c.y))
            return true;
        // What remains is a circle that holds no corner and has its centre outside, yet may reach
        // in across an edge. t1 and t2 are required outputs and are not read.
        for (unsigned i = 0; i < 3; ++i) {
            const MathVec2 p = {P[i].x, P[i].y};
            const MathVec2 d = {P[(i + 1) % 3].x - P[i].x, P[(i + 1) % 3].y - P[i].y};
            float t1, t2;
            if (MathIntersectLineCircle(c, p, d, &t1, &t2))
                return true;
        }
        return false;
    }
    for (unsigned i = 0; i < 4; ++i) {
        const MathVec2 qa = s.q[i];
        const MathVec2 qd = {s.q[(i + 1) & 3].x - qa.x, s.q[(i + 1) & 3].y - qa.y};
        for (unsigned k = 0; k < 3; ++k) {
            const MathVec2 pa = {P[k].x, P[k].y};
            const MathVec2 pd = {P[(k + 1) % 3].x - P[k].x, P[(k + 1) % 3].y - P[k].y};
            if (MathIntersectSegments2d(qa, qd, pa, pd))
                return true;
        }
    }
    // No edges cross here, so one shape contains the other or they are apart. One rectangle corner
    // against the triangle, in both windings, and then one triangle corner against the rectangle
    // settle it.
    const MathVec3 R[3] = {P[0], P[2], P[1]};
    if (DecalPointInTriangle(P, s.q[0].x, s.q[0].y) || DecalPointInTriangle(R, s.q[0].x, s.q[0].y))
        return true;
    return DecalPointInRect(s, P[0].x, P[0].y);
}

// ---- collection ----

float DecalHeight(ITerrain* terrain, const uint32_t coord[2], unsigned x, unsigned y) {
    // Chunk-local samples become terrain-wide ones: in chunk column 2, x 5 is 2 * CHUNK_SIZE + 5.
    // x or y may equal CHUNK_SIZE, which is the first sample of the next chunk.
    return *TerrainHeightAt(&terrain->mapMgr.heights, CHUNK_SIZE * coord[0] + x, CHUNK_SIZE * coord[1] + y);
}

MathVec3 DecalPoint(ITerrain* terrain, const uint32_t coord[2], const float origin[2], unsigned x, unsigned y) {
    const float d = (float)XY_DIST;
    return {origin[0] + d * x, origin[1] - d * y, DecalHeight(terrain, coord, x, y)};
}

void DecalBoxSquare(const TerrainBoxEntry& e, const float origin[2], float* left, float* bottom, float* right,
                    float* top) {
    const float d = (float)XY_DIST;
    *left = origin[0] + d * e.pos[0];
    *top = origin[1] - d * e.pos[1];
    *right = *left + d * e.size;
    *bottom = *top - d * e.size;
}

// Full-resolution tiles: the quadtree walked depth first, top-left first.
void DecalCollectTiles(ITerrain* terrain, const uint32_t coord[2], const float origin[2], const DecalShape& s) {
    const TerrainBoxEntry* table = TerrainBoxTable();
    // Each split takes one box off and puts four on, a net gain of three per level, so from a
    // 32-tile chunk down to single tiles the stack holds at most 4 + 4 * 3 = 16 entries.
    uint16_t stack[64];
    unsigned depth = 0;
    for (unsigned k = 4; k >= 1; --k)
        stack[depth++] = (uint16_t)k;
    while (depth) {
        const unsigned b = stack[--depth];
        const TerrainBoxEntry& e = table[b];
        float left, bottom, right, top;
        DecalBoxSquare(e, origin, &left, &bottom, &right, &top);
        if (!DecalSquareMeets(s, left, bottom, right, top))
            continue;
        // The children of box b are 4b + 1 to 4b + 4, so box 3 leads to 13 to 16.
        if (e.size > 1) {
            for (unsigned k = 4; k >= 1; --k)
                stack[depth++] = (uint16_t)(4 * b + k);
            continue;
        }
        const unsigned x = e.pos[0], y = e.pos[1];
        const MathVec3 tl = DecalPoint(terrain, coord, origin, x, y), tr = DecalPoint(terrain, coord, origin, x + 1, y);
        const MathVec3 bl = DecalPoint(terrain, coord, origin, x, y + 1);
        const MathVec3 br = DecalPoint(terrain, coord, origin, x + 1, y + 1);
        const MathVec3 six[6] = {tl, tr, bl, br, tr, bl};
        // The tile goes in whole without a triangle test, so at the rim of the shape triangles may
        // lie outside it.
        s_decalVertices.Append(six, 6);
    }
}

// A built chunk: the leaves of its current boxes under the shape, and
// their triangles that meet it.
void DecalCollectMesh(ITerrain* terrain, TerrainChunk* chunk, const DecalShape& s) {
    const TerrainBoxEntry* table = TerrainBoxTable();
    const TerrainChunkBox* boxes = chunk->currentBoxes;
    TArray<uint16_t> leaves(64), stack(64);
    if (!TerrainChunkBoxIsSplit(boxes, 0)) {
        leaves.Add(0);
    } else {
        for (unsigned k = 4; k >= 1; --k)
            stack.Add((uint16_t)k);
        while (stack.Count()) {
            const unsigned b = stack.Pop();
            float left, bottom, right, top;
            DecalBoxSquare(table[b], chunk->origin, &left, &bottom, &right, &top);
            if (!DecalSquareMeets(s, left, bottom, right, top))
                continue;
            // Boxes from TERRAIN_SPLIT_BOXES on are single tiles without a split record, so the
            // range test has to come first.
            if (b < TERRAIN_SPLIT_BOXES && TerrainChunkBoxIsSplit(boxes, b)) {
                for (unsigned k = 4; k >= 1; --k)
                    stack.Add((uint16_t)(4 * b + k));
            } else {
                leaves.Add((uint16_t)b);
            }
        }
    }
    for (uint16_t leaf : leaves) {
        const unsigned n = TerrainBoxEmitTriangles(chunk, leaf, s_decalTris);
        for (unsigned i = 0; i + 2 < n; i += 3) {
            MathVec3 P[3];
            for (unsigned k = 0; k < 3; ++k) {
                unsigned x, y;
                TerrainTriVertex(s_decalTris[i + k], &x, &y);
                P[k] = DecalPoint(terrain, chunk->coord, chunk->origin, x, y);
            }
            if (DecalTriangleMeets(s, P))
                s_decalVertices.Append(P, 3);
        }
    }
}

void DecalEmpty(HGrGeoset* geoset, uint32_t* hash, int* changed) {
    *hash = 0;
    HandleCloseSafe(*geoset);
    *geoset = nullptr;
    *changed = 1;
}

void DecalMakeGeoset(HGrGeoset* geoset, uint32_t* hash, int* changed) {
    unsigned n = s_decalVertices.Count();
    if (!n) {
        DecalEmpty(geoset, hash, changed);
        return;
    }
    // Whole triangles up to the 16-bit index list.
    if (n > TERRAIN_DECAL_MAX_VERTICES) {
        // 16383 is 3 * 5461, so the cut falls between triangles; those collected last are dropped.
        n = TERRAIN_DECAL_MAX_VERTICES;
        s_decalVertices.Truncate(n);
    }
    uint32_t h = HashMixBytes(HASHMIX_START, s_decalVertices.Ptr(), n * (unsigned)sizeof(MathVec3));
    h = HashMixBytes(h, &n, sizeof(n));
    // An equal hash is not enough: the caller may hold no geoset, and a null one forces a rebuild.
    if (h == *hash && *geoset) {
        *changed = 0;
        return;
    }
    // The array is padded to an even length with index 0: 9 vertices give 10 entries.
    // GrGeosetCreate is still told n indices, so the padding belongs to no triangle.
    s_decalIndices.SetCount((n + 1) & ~1u);
    for (unsigned i = 0; i < s_decalIndices.Count(); ++i)
        s_decalIndices[i] = (uint16_t)(i < n ? i : 0);
    // No take flags are passed, so the scratch arrays stay with this file and serve the next
    // query. If creation fails the hash becomes 0 and the next call tries again.
    HandleCloseSafe(*geoset);
    *geoset = GrGeosetCreate(n, GR_FVF_POSITION, s_decalVertices.Ptr(), n, s_decalIndices.Ptr(), 0);
    *hash = *geoset ? h : 0;
    *changed = 1;
}

// The chunks under the world rectangle {x0, y0, x1, y1} (already inside
// the map), cut to the active rectangle, each giving its triangles.
void DecalCollect(ITerrain* terrain, const float r[4], const DecalShape& s) {
    const float* m = terrain->mapRect;
    const float size = (float)TERRAIN_CHUNK_UNITS;
    const uint32_t* active = terrain->updateMgr.activeRect;
    // Columns count from the left edge of the map, rows from its top. With chunks of 100 units and
    // a map starting at x 0 with its top at 1000, x 150 to 320 gives columns 1 to 3, and y 650 to
    // 780 gives rows 2 and 3. The upper bounds are exclusive.
    const float fx0 = floorf((r[0] - m[0]) / size), fy0 = floorf((m[3] - r[3]) / size);
    const float fx1 = ceilf((r[2] - m[0]) / size), fy1 = ceilf((m[3] - r[1]) / size);
    // Clamped as floats before the conversion. An area outside the active rectangle leaves the
    // start at or beyond the end, and the loops do nothing.
    const uint32_t x0 = (uint32_t)fmaxf(fx0, (float)active[0]), y0 = (uint32_t)fmaxf(fy0, (float)active[1]);
    const uint32_t x1 = (uint32_t)fminf(fx1, (float)active[2]), y1 = (uint32_t)fminf(fy1, (float)active[3]);
    for (uint32_t cy = y0; cy < y1; ++cy) {
        for (uint32_t cx = x0; cx < x1; ++cx) {
            const uint32_t coord[2] = {cx, cy};
            TerrainChunk* chunk = ChunkMgrGet(&terrain->chunkMgr, coord);
            // Has to run before the boxes and flags are looked at, so that the test below sees the
            // chunk as this call leaves it.
            if (chunk)
                TerrainUpdateEnsureChunk(terrain, chunk, TERRAIN_BURST_DEFAULT);
            if (chunk && chunk->currentBoxes && !chunk->FlagTest(CHUNK_FLAG_UNTRIANGULATED)) {
                DecalCollectMesh(terrain, chunk, s);
            } else {
                const float origin[2] = {m[0] + size * cx, m[3] - size * cy};
                DecalCollectTiles(terrain, coord, origin, s);
            }
        }
    }
}

}  // namespace

void TerrainGetChunkGeometry(ITerrain* terrain, const MathCircle* circle, HGrGeoset* geoset, uint32_t* hash,
                             int* changed) {
    // On failure the outputs are left untouched, *changed included.
    if (!TerrainCheck(terrain))
        return;
    s_decalVertices.Clear();
    const float* m = terrain->mapRect;
    const float r = circle->radius;
    if (r != 0.0f) {
        // The bounding square inside the map; a circle wholly off the
        // terrain (on any side) gives nothing.
        const float box[4] = {fmaxf(circle->x - r, m[0]), fmaxf(circle->y - r, m[1]), fminf(circle->x + r, m[2]),
                              fminf(circle->y + r, m[3])};
        if (box[0] < box[2] && box[1] < box[3]) {
            DecalShape s;
            s.round = true;
            s.circle = *circle;
            DecalCollect(terrain, box, s);
        }
    }
    DecalMakeGeoset(geoset, hash, changed);
}

void TerrainGetRectGeometry(ITerrain* terrain, const MathVec2 corners[4], HGrGeoset* geoset, uint32_t* hash,
                            int* changed) {
    if (!TerrainCheck(terrain))
        return;
    s_decalVertices.Clear();
    const float* m = terrain->mapRect;
    float box[4] = {corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (unsigned i = 1; i < 4; ++i) {
        box[0] = fminf(box[0], corners[i].x);
        box[1] = fminf(box[1], corners[i].y);
        box[2] = fmaxf(box[2], corners[i].x);
        box[3] = fmaxf(box[3], corners[i].y);
    }
    box[0] = fmaxf(box[0], m[0]);
    box[1] = fmaxf(box[1], m[1]);
    box[2] = fminf(box[2], m[2]);
    box[3] = fminf(box[3], m[3]);
    if (box[0] < box[2] && box[1] < box[3]) {
        DecalShape s;
        s.round = false;
        // The shape keeps the uncut corners. Only the box that chooses the chunks is clipped to
        // the map; clipped corners would change the slant of the edges.
        memcpy(s.q, corners, sizeof(s.q));
        DecalCollect(terrain, box, s);
    }
    DecalMakeGeoset(geoset, hash, changed);
}
