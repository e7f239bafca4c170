// Camera geometry over the terrain.  The clearance drops a sphere from far
// above the point onto the terrain triangles under it (two per 96 x 96 cell
// of the vertex height grid, read through a tile-grid cursor so that cells
// on either side of a tile border are read alike) and lifts the point to
// where the sphere first touches them.
#include "qv/ui/game/gmcammath.h"

#include <math.h>

#include <vector>

#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/map/terrain/terrain.h"

namespace {

const float kGmCamMathCell = 96.0f;
const float kGmCamMathDrop = 10000.0f;

inline float GmCamMathDot(const MathVec3& a, const MathVec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

bool GmCamSweptSphereTriangle(const GmCamSphere& sphere, const MathVec3& d, float maxT, const MathVec3& v0,
                              const MathVec3& v1, const MathVec3& v2, float* outT) {
    const MathVec3& c = sphere.centre;
    const float radius = sphere.radius;
    const MathVec3 a = {v2.x - v1.x, v2.y - v1.y, v2.z - v1.z};
    const MathVec3 b = {v0.x - v1.x, v0.y - v1.y, v0.z - v1.z};
    MathVec3 n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    MathNormalize3(&n, n);
    const float k = -GmCamMathDot(n, v0);
    if (GmCamMathDot(n, c) + k < radius)
        return false;       // the sphere does not start in front of the plane
    const MathVec3 q = {c.x - radius * n.x, c.y - radius * n.y, c.z - radius * n.z};
    const float qd = GmCamMathDot(n, q) + k;
    const float nd = GmCamMathDot(n, d);
    if (!(qd / maxT <= -nd) || nd == 0.0f)
        return false;
    float t = -qd / nd;
    const MathVec3 h = {q.x + t * d.x, q.y + t * d.y, q.z + t * d.z};
    MathVec2 uv;
    MathTriangleBarycentric(&uv, v0, v1, v2, h);
    if (uv.x < 0.0f || uv.y < 0.0f || uv.x + uv.y > 1.0f) {
        // The plane is met outside the triangle: the sphere can only touch
        // an edge; the nearest edge point decides.
        MathVec3 e;
        MathClosestPointOnTriangleEdges(&e, h, v0, v1, v2);
        const MathVec3 w = {e.x - c.x, e.y - c.y, e.z - c.z};
        const float bb = -GmCamMathDot(d, w);
        const float ee = GmCamMathDot(w, w) - radius * radius;
        if (ee > 0.0f && bb > 0.0f)
            return false;
        const float disc = bb * bb - ee;
        if (disc < 0.0f)
            return false;
        t = -bb - sqrtf(disc);
    }
    if (!(t < maxT))
        return false;
    *outT = t;
    return true;
}

MathVec3 GmCamTerrainClearance(const MathVec3& p, float r) {
    MapRect rect;
    MapGetRect(&rect);
    if (!(p.x > rect.x0 && p.y > rect.y0 && p.x < rect.x1 && p.y < rect.y1))
        return p;
    uint32_t vertexRect[4];
    if (!MapGetTerrainVertexRect(vertexRect))
        return p;
    // Cells (columns i, rows j counted down from the top edge), ends
    // exclusive, cut to the terrain's cells.
    const float left = p.x - rect.x0, top = rect.y1 - p.y;
    uint32_t i0 = (uint32_t)floorf(fmaxf(left - r, 0.0f) / kGmCamMathCell);
    uint32_t i1 = (uint32_t)ceilf(fmaxf(left + r, 0.0f) / kGmCamMathCell);
    uint32_t j0 = (uint32_t)floorf(fmaxf(top - r, 0.0f) / kGmCamMathCell);
    uint32_t j1 = (uint32_t)ceilf(fmaxf(top + r, 0.0f) / kGmCamMathCell);
    const uint32_t dimX = vertexRect[2] ? vertexRect[2] - 1 : 0, dimY = vertexRect[3] ? vertexRect[3] - 1 : 0;
    i0 = i0 > vertexRect[0] ? i0 : vertexRect[0];
    j0 = j0 > vertexRect[1] ? j0 : vertexRect[1];
    i1 = i1 < dimX ? i1 : dimX;
    j1 = j1 < dimY ? j1 : dimY;
    if (i0 >= i1 || j0 >= j1)
        return p;

    // The heights of the range's vertices, row by row.
    const uint32_t cols = i1 - i0 + 1, rows = j1 - j0 + 1;
    std::vector<float> heights(cols * rows);
    TerrainCursor cursor;
    const uint32_t vr[4] = {i0, j0, i1 + 1, j1 + 1};
    if (!MapTerrainCursorInit(&cursor, vr))
        return p;
    for (uint32_t j = 0; j < rows; ++j) {
        TileGridCursorSet(&cursor, i0, j0 + j);
        for (uint32_t i = 0; i < cols; ++i) {
            const float* h = TerrainCursorNext(&cursor);
            if (!h)
                return p;
            heights[j * cols + i] = *h;
        }
    }

    const GmCamSphere sphere = {{p.x, p.y, p.z - kGmCamMathDrop}, r};
    const MathVec3 down = {0.0f, 0.0f, 1.0f};
    bool hit = false;
    float best = kGmCamMathDrop;
    for (uint32_t j = 0; j + 1 < rows; ++j)
        for (uint32_t i = 0; i + 1 < cols; ++i) {
            const float x = rect.x0 + kGmCamMathCell * (float)(i0 + i);
            const float y = rect.y1 - kGmCamMathCell * (float)(j0 + j);
            const MathVec3 a = {x, y, heights[j * cols + i]};
            const MathVec3 b = {x + kGmCamMathCell, y, heights[j * cols + i + 1]};
            const MathVec3 c = {x, y - kGmCamMathCell, heights[(j + 1) * cols + i]};
            const MathVec3 d = {x + kGmCamMathCell, y - kGmCamMathCell, heights[(j + 1) * cols + i + 1]};
            float t;
            if (GmCamSweptSphereTriangle(sphere, down, kGmCamMathDrop, a, b, c, &t) && (!hit || t < best)) {
                hit = true;
                best = t;
            }
            if (GmCamSweptSphereTriangle(sphere, down, kGmCamMathDrop, c, b, d, &t) && (!hit || t < best)) {
                hit = true;
                best = t;
            }
        }
    if (!hit)
        return p;
    return MathVec3{p.x, p.y, p.z - kGmCamMathDrop + best};
}
