// Grid line culling: the frustum's outline on the ground and the cells of
// each grid row under it.
//
// Seen from above, a frustum is a convex polygon whose sides are frustum
// edges between a plane facing up and one facing down (or standing
// vertical).  Edges between two planes facing the same way lie inside the
// outline; all edges of a vertical face fall on one ground line, which only
// the face's longest edge adds.  Horizontal ground lines (a = 0) are left
// out: the rows above and below the frustum's bounding box are cut by the
// box itself.  A row's span starts as the box's x extent and each line
// narrows it at the row edge where the line lets it reach farthest, so a
// span never misses a cell the outline touches.
#include "engine/gr/grcull.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/gr/grtrans.h"

namespace {

// The slack allowed when a row's span comes out inverted by rounding.
const float CULL_TOLERANCE = 0.1f;

float Dist2(const MathVec3& p, const MathVec3& q) {
    float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return dx * dx + dy * dy + dz * dz;
}

// Whether the edge from a to b is at least as long as its face's other
// edges, the face being closed by the alternative points.
bool LongestOfFace(const MathVec3& a, const MathVec3& b, const MathVec3* points, const unsigned alt[2]) {
    float edge = Dist2(a, b);
    for (unsigned k = 0; k < 2; ++k) {
        const MathVec3& x = points[alt[k]];
        if (edge < Dist2(a, x) || edge < Dist2(b, x))
            return false;
    }
    return true;
}

}  // namespace

const GrCullEdge g_grCullEdges[8] = {
    {0, 1, 0, 1, {4, 4}, {2, 2}}, {1, 2, 0, 2, {1, 1}, {3, 3}}, {2, 3, 0, 3, {2, 2}, {4, 4}},
    {3, 0, 0, 4, {3, 3}, {1, 1}}, {0, 4, 1, 4, {0, 0}, {3, 2}}, {1, 4, 2, 1, {0, 0}, {4, 4}},
    {2, 4, 3, 2, {0, 0}, {1, 4}}, {3, 4, 4, 3, {0, 0}, {2, 1}},
};

void GrCullAddSilhouetteLine(unsigned* lineCount, GrCullLine* lines, const MathPlane* planes, const MathVec3* points,
                             const GrCullEdge* edge) {
    const MathVec3& A = points[edge->from];
    const MathVec3& B = points[edge->to];
    const MathPlane& na = planes[edge->planeA];
    const MathPlane& nb = planes[edge->planeB];
    if (A.x == B.x && A.y == B.y)
        return;                                 // seen end on
    if ((na.nz < 0.0f && nb.nz < 0.0f) || (na.nz > 0.0f && nb.nz > 0.0f))
        return;                                 // inside the outline
    if (na.nz == 0.0f && !LongestOfFace(A, B, points, edge->altA))
        return;
    if (nb.nz == 0.0f && !LongestOfFace(A, B, points, edge->altB))
        return;

    GrCullLine line;
    line.a = A.y - B.y;
    line.b = B.x - A.x;
    float scale = line.a * line.a + line.b * line.b;
    MathRsqrtEstimate(&scale);
    line.a *= scale;
    line.b *= scale;
    line.c = -(line.a * A.x + line.b * A.y);
    if (line.a == 0.0f)
        return;

    // Turn the normal outwards, to the side the two planes face.
    float sx = na.nx + nb.nx, sy = na.ny + nb.ny;
    float wx = B.x - A.x, wy = B.y - A.y;
    if ((sx * wy - sy * wx > 0.0f) != (line.a * wy - line.b * wx > 0.0f)) {
        line.a = -line.a;
        line.b = -line.b;
        line.c = -line.c;
    }

    for (unsigned k = 0; k < *lineCount; ++k)
        if (lines[k].a == line.a && lines[k].b == line.b && lines[k].c == line.c)
            return;
    if (*lineCount >= GR_CULL_MAX_LINES) {
        AssertFail("*lineCount < MAX_LINE_COUNT", __FILE__, __LINE__);
        return;
    }
    lines[(*lineCount)++] = line;
}

void GrCullGridLines(const float gridStep[2], const int horzLineRange[2], int* horzLineData, int* overallBounds) {
    if (!(gridStep[0] > 0.0f)) {
        AssertFail("gridStep.x > 0", __FILE__, __LINE__);
        return;
    }
    if (!(gridStep[1] > 0.0f)) {
        AssertFail("gridStep.y > 0", __FILE__, __LINE__);
        return;
    }
    if (!horzLineData && horzLineRange[0] != horzLineRange[1]) {
        AssertFail("horzLineData || (horzLineRange.min == horzLineRange.max)", __FILE__, __LINE__);
        return;
    }
    if (!horzLineData && !overallBounds) {
        AssertFail("horzLineData || overallBounds", __FILE__, __LINE__);
        return;
    }
    GrFrustum* frustum = GrTransformGetSnapshot();
    if (!frustum)
        return;
    const MathPlane* planes;
    const MathVec3* points;
    GrTransformSnapshotGetPlanes(frustum, &planes, &points);

    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (unsigned k = 1; k < 5; ++k) {
        if (points[k].x < minX) minX = points[k].x;
        if (points[k].x > maxX) maxX = points[k].x;
        if (points[k].y < minY) minY = points[k].y;
        if (points[k].y > maxY) maxY = points[k].y;
    }
    const float stepX = 1.0f / gridStep[0], stepY = 1.0f / gridStep[1];
    const int firstColumn = MathFloorToInt(minX * stepX);
    const int firstRow = MathFloorToInt(minY * stepY);
    const int endColumn = MathCeilToInt(maxX * stepX);
    const int endRow = MathCeilToInt(maxY * stepY);

    GrCullLine lines[GR_CULL_MAX_LINES];
    unsigned lineCount = 0;
    for (const GrCullEdge& edge : g_grCullEdges)
        GrCullAddSilhouetteLine(&lineCount, lines, planes, points, &edge);

    if (horzLineData) {
        for (int r = horzLineRange[0]; r < horzLineRange[1]; ++r) {
            int* out = horzLineData + 2 * (r - horzLineRange[0]);
            out[0] = out[1] = 0;
            if (r < firstRow || r >= endRow)
                continue;
            float x0 = minX, x1 = maxX;
            for (unsigned k = 0; k < lineCount; ++k) {
                const GrCullLine* curr = &lines[k];
                if (curr->a == 0.0f) {
                    AssertFail("curr->x", __FILE__, __LINE__);
                    continue;
                }
                float y = (float)(curr->b > 0.0f ? r : r + 1) * gridStep[1];
                float x = (-curr->b * y - curr->c) / curr->a;
                if (curr->a >= 0.0f) {
                    if (x < x1) x1 = x;
                } else if (x > x0) {
                    x0 = x;
                }
            }
            if (!(x1 + CULL_TOLERANCE >= x0)) {
                // A row the outline misses stays empty, never inverted.
                AssertFail("x1 + TOLERANCE >= x0", __FILE__, __LINE__);
                continue;
            }
            out[0] = MathFloorToInt(x0 * stepX);
            out[1] = MathCeilToInt(x1 * stepX);
        }
    }
    if (overallBounds) {
        overallBounds[0] = firstColumn;
        overallBounds[1] = firstRow;
        overallBounds[2] = endColumn;
        overallBounds[3] = endRow;
    }
}
