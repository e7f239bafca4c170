// Grid line culling against frusta built with the transform stacks: a
// camera looking straight down (the far edges outline it, rows outside give
// (0, 0), cells go negative), tilted and horizontal cameras checked row by
// row against the exact ground shadow of the frustum, the bounds-only call
// and the refused arguments.
#include "engine/gr/grcull.h"

#include <math.h>
#include <vector>

#include "engine/gr/grtrans.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

class GrCull : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        BareDevice();                           // frustum records need a device
        for (unsigned t = 0; t < GR_TRANSFORMS; ++t) {
            const GrTransformStack* st = IGrTransformGetStack(t);
            if (st->m_pushIndex)
                GrTransformPop(t, st->m_pushIndex);
            GrTransformLoadIdentity(t);
        }
    }
    // A perspective camera whose far rectangle (at the far distance) is rect.
    void Camera(const GrRect& rect, float farDistance, MathVec3 eye, MathVec3 target, MathVec3 up) {
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, farDistance);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    }
    unsigned Outline(GrCullLine* lines) {
        const MathPlane* planes;
        const MathVec3* points;
        GrTransformSnapshotGetPlanes(GrTransformGetSnapshot(), &planes, &points);
        unsigned count = 0;
        for (const GrCullEdge& edge : g_grCullEdges)
            GrCullAddSilhouetteLine(&count, lines, planes, points, &edge);
        return count;
    }
    const MathVec3* Points() {
        const MathPlane* planes;
        const MathVec3* points;
        GrTransformSnapshotGetPlanes(GrTransformGetSnapshot(), &planes, &points);
        return points;
    }
    std::vector<int> Rows(float step, int first, int end, int* bounds = nullptr) {
        std::vector<int> data(2 * (end - first), 12345);
        const float grid[2] = {step, step};
        const int range[2] = {first, end};
        GrCullGridLines(grid, range, data.data(), bounds);
        return data;
    }
};

// The x extent of the frustum's ground shadow (the hull of its five points)
// within the strip y0..y1: extreme points of the hull in a strip are hull
// points inside it or crossings of segments between points with its edges.
bool ShadowSpan(const MathVec3* p, float y0, float y1, float* x0, float* x1) {
    bool any = false;
    auto take = [&](float x) {
        if (!any || x < *x0) *x0 = x;
        if (!any || x > *x1) *x1 = x;
        any = true;
    };
    for (unsigned i = 0; i < 5; ++i) {
        if (p[i].y >= y0 && p[i].y <= y1)
            take(p[i].x);
        for (unsigned j = i + 1; j < 5; ++j)
            for (float y : {y0, y1}) {
                float dy = p[j].y - p[i].y;
                if (dy == 0.0f)
                    continue;
                float t = (y - p[i].y) / dy;
                if (t >= 0.0f && t <= 1.0f)
                    take(p[i].x + t * (p[j].x - p[i].x));
            }
    }
    return any;
}

TEST_F(GrCull, CameraLookingDownIsOutlinedByItsFarEdges) {
    // Eye 100 above (40, 40); the far rectangle on the ground spans -60..140
    // in x and y, turned about the vertical so that no side is horizontal.
    const float c = 0.6f, s = 0.8f;
    Camera({-100, -100, 100, 100}, 100, {40, 40, 100}, {40, 40, 0}, {c, s, 0});
    GrCullLine lines[GR_CULL_MAX_LINES];
    ASSERT_EQ(Outline(lines), 4u);                       // edges 5-8 only
    const MathVec3* p = Points();
    for (unsigned k = 0; k < 4; ++k) {
        // Each line runs through two far corners and has them on its edge.
        unsigned on = 0;
        for (unsigned i = 1; i <= 4; ++i) {
            float d = lines[k].a * p[i].x + lines[k].b * p[i].y + lines[k].c;
            EXPECT_LE(d, 0.01f);                         // normals point outwards
            on += fabsf(d) < 0.01f;
        }
        EXPECT_EQ(on, 2u);
        EXPECT_NEAR(lines[k].a * lines[k].a + lines[k].b * lines[k].b, 1.0f, 1e-2f);   // root estimate
    }

    // Not turned, the rectangle's top and bottom are horizontal lines and
    // are left to the bounding box: every row is the full width, and the
    // cells go negative.  Rows -4, -3 and 5, 6 lie outside.
    Camera({-100, -100, 100, 100}, 100, {40, 40, 100}, {40, 40, 0}, {0, 1, 0});
    EXPECT_EQ(Outline(lines), 2u);
    int bounds[4];
    std::vector<int> rows = Rows(32, -4, 7, bounds);
    EXPECT_EQ(std::vector<int>({-2, -2, 5, 5}), std::vector<int>(bounds, bounds + 4));
    for (int r = -4; r < 7; ++r) {
        bool inside = r >= -2 && r < 5;
        EXPECT_EQ(rows[2 * (r + 4)], inside ? -2 : 0) << r;
        EXPECT_EQ(rows[2 * (r + 4) + 1], inside ? 5 : 0) << r;
    }
}

TEST_F(GrCull, RowSpansCoverTheGroundShadow) {
    struct Case {
        const char* name;
        GrRect rect;
        float farDistance;
        MathVec3 eye, target, up;
        float step;
        unsigned minLines;
    } cases[] = {
        // Tilted down over negative ground, turned.
        {"tilted", {-80, -60, 80, 60}, 200, {-300, -250, 120}, {-180, -150, 0}, {0, 0, 1}, 24, 3},
        // Looking along +x at eye height: the left and right faces stand
        // vertical; the flat far rectangle makes its side edges the longest
        // of those faces, and they project on the ground as the face's line.
        {"horizontal", {-100, -20, 100, 20}, 100, {-10, 5, 10}, {90, 5, 10}, {0, 0, 1}, 2, 2},
        // Looking along the diagonal, slightly down, on a coarse grid.
        {"diagonal", {-50, -50, 50, 50}, 300, {0, 0, 50}, {200, 200, 0}, {0, 0, 1}, 96, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Camera(k.rect, k.farDistance, k.eye, k.target, k.up);
        GrCullLine lines[GR_CULL_MAX_LINES];
        unsigned count = Outline(lines);
        EXPECT_GE(count, k.minLines);
        EXPECT_LE(count, (unsigned)GR_CULL_MAX_LINES);

        const MathVec3* p = Points();
        int bounds[4];
        const int first = -40, end = 40;
        std::vector<int> rows = Rows(k.step, first, end, bounds);
        unsigned covered = 0;
        for (int r = first; r < end; ++r) {
            const int* span = &rows[2 * (r - first)];
            float x0, x1;
            bool inside = r >= bounds[1] && r < bounds[3];
            if (!inside || !ShadowSpan(p, r * k.step, (r + 1) * k.step, &x0, &x1)) {
                EXPECT_EQ(span[0], 0) << r;
                EXPECT_EQ(span[1], 0) << r;
                continue;
            }
            ++covered;
            // Never a cell of the shadow missed, never one outside the box.
            EXPECT_LE(span[0], (int)floorf(x0 / k.step)) << r;
            EXPECT_GE(span[1], (int)ceilf(x1 / k.step)) << r;
            EXPECT_GE(span[0], bounds[0]) << r;
            EXPECT_LE(span[1], bounds[2]) << r;
        }
        EXPECT_GT(covered, 1u);
    }
}

TEST_F(GrCull, CellsOfASpanAndTheBoundsOnly) {
    // A flat camera over the strip x -10 .. 200: the span of a row is
    // (floor(-10 / 96), ceil(200 / 96)) = (-1, 3).
    Camera({-105, -1000, 105, 1000}, 1000, {95, 0, 1000}, {95, 0, 0}, {0, 1, 0});
    std::vector<int> rows = Rows(96, 0, 1);
    EXPECT_EQ(rows[0], -1);
    EXPECT_EQ(rows[1], 3);

    // An empty range without rows fills the bounds alone.
    int bounds[4] = {7, 7, 7, 7};
    const float grid[2] = {96, 96};
    const int empty[2] = {10, 10};
    GrCullGridLines(grid, empty, nullptr, bounds);
    EXPECT_EQ(std::vector<int>({-1, -11, 3, 11}), std::vector<int>(bounds, bounds + 4));

    AssertCapture capture;
    const float flat[2] = {96, 0};
    const int range[2] = {0, 1};
    GrCullGridLines(flat, range, nullptr, bounds);
    EXPECT_TRUE(capture.saw("gridStep.y > 0"));
    GrCullGridLines(grid, range, nullptr, bounds);
    EXPECT_TRUE(capture.saw("horzLineData || (horzLineRange.min == horzLineRange.max)"));
    GrCullGridLines(grid, empty, nullptr, nullptr);
    EXPECT_TRUE(capture.saw("horzLineData || overallBounds"));
    EXPECT_EQ(capture.count(), 3u);
}

}  // namespace
