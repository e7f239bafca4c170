// Clock display: the pie's triangles for elapsed times over the rectangle
// (0, 0, 2, 2), the square-only edge formulas kept on a wide rectangle, a
// total of 0 and a full turn leaving the last triangles, the advance's
// answer, and the shared material living from the first clock to the last.
#include <math.h>

#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grdyn.h"
#include "qv/ui/game/gmclock.h"
#include "tests/engine/gr/grtest.h"

namespace {

struct ClockPoint {
    float x, y;
};

// The dynaset's vertices, three per triangle.
std::vector<ClockPoint> ClockVertices(const GmClock& clock) {
    std::vector<ClockPoint> out;
    GrDynaset* d = static_cast<GrDynaset*>(IGrGeometryResolve(clock.dynaset));
    if (!d)
        return out;
    for (unsigned i = 0; i < d->m_vertexCount; ++i) {
        const float* v = reinterpret_cast<const float*>(d->m_vertex.Ptr() + i * d->m_vertexSize);
        out.push_back({v[0], v[1]});
    }
    return out;
}

bool ClockNear(ClockPoint p, float x, float y) {
    return fabsf(p.x - x) < 1e-4f && fabsf(p.y - y) < 1e-4f;
}

class QvGmClock : public GrTest {};

TEST_F(QvGmClock, PieTrianglesByElapsedTime) {
    GmClock clock;
    GmClockCreate(&clock, 8.0f);
    const FrameRectF square = {0, 0, 2, 2};
    HGrModel model = GmClockSetArea(&clock, &square);
    ASSERT_NE(model, nullptr);
    // elapsed, triangles, the sweep point, then the corners in order.
    const struct {
        float elapsed;
        unsigned triangles;
        ClockPoint sweep;
    } cases[] = {
        {0.0f, 5, {1, 2}},        // from the top centre all the way round
        {2.0f, 4, {2, 1}},        // a quarter: from the right edge's middle
        {4.0f, 3, {1, 0}},        // a half: from the bottom centre
        {7.5f, 1, {1.0f + tanf(7.5f / 8.0f * 2.0f * 3.1415927f), 2}},   // the last eighth
    };
    const ClockPoint corners[5] = {{2, 2}, {2, 0}, {0, 0}, {0, 2}, {1, 2}};
    for (const auto& k : cases) {
        GmClockSetTime(&clock, k.elapsed, 8.0f);
        std::vector<ClockPoint> v = ClockVertices(clock);
        ASSERT_EQ(v.size(), 3u * k.triangles) << k.elapsed;
        EXPECT_NEAR(v[1].x, k.sweep.x, 1e-3f) << k.elapsed;
        EXPECT_NEAR(v[1].y, k.sweep.y, 1e-3f) << k.elapsed;
        for (unsigned t = 0; t < k.triangles; ++t) {
            EXPECT_TRUE(ClockNear(v[3 * t], 1, 1)) << k.elapsed << " centre " << t;
            const ClockPoint c = corners[5 - k.triangles + t];
            EXPECT_TRUE(ClockNear(v[3 * t + 2], c.x, c.y)) << k.elapsed << " corner " << t;
            if (t) {
                EXPECT_TRUE(ClockNear(v[3 * t + 1], v[3 * t - 1].x, v[3 * t - 1].y)) << k.elapsed;
            }
        }
    }
    HandleClose(model);
    GmClockRelease(&clock);
}

TEST_F(QvGmClock, NoTimeAndFullTurnKeepTheLastTriangles) {
    GmClock clock;
    GmClockCreate(&clock, 4.0f);
    const FrameRectF square = {0, 0, 2, 2};
    HGrModel model = GmClockSetArea(&clock, &square);
    GmClockSetTime(&clock, 2.0f, 4.0f);
    ASSERT_EQ(ClockVertices(clock).size(), 9u);
    // A total of 0 (the angle would be 0/0) and a full turn build nothing.
    GmClockSetTime(&clock, 0.0f, 0.0f);
    EXPECT_EQ(ClockVertices(clock).size(), 9u);
    GmClockSetTime(&clock, 4.0f, 4.0f);
    EXPECT_EQ(ClockVertices(clock).size(), 9u);
    // The advance stops at the total and says no time remains.
    GmClockSetTime(&clock, 1.0f, 4.0f);
    EXPECT_TRUE(GmClockAdvance(&clock, 2.5f));
    EXPECT_FLOAT_EQ(clock.elapsed, 3.5f);
    EXPECT_FALSE(GmClockAdvance(&clock, 10.0f));
    EXPECT_FLOAT_EQ(clock.elapsed, 4.0f);
    EXPECT_EQ(ClockVertices(clock).size(), 3u);
    HandleClose(model);
    GmClockRelease(&clock);
}

TEST_F(QvGmClock, WideRectangleKeepsTheSquareAngles) {
    // On a 4 x 2 rectangle the eighth-turn corner of the table is still
    // reached on the upper edge at cx + hy, not at the rectangle's corner.
    const FrameRectF wide = {0, 0, 4, 2};
    const FramePointF p = GmClockEdgePoint(&wide, 3, 1.0f);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    const FramePointF q = GmClockEdgePoint(&wide, 2, -1.0f);
    EXPECT_FLOAT_EQ(q.x, 4.0f);
    EXPECT_FLOAT_EQ(q.y, -1.0f);
}

TEST_F(QvGmClock, SharedMaterialFromFirstToLast) {
    const unsigned before = GmClockGetCount();
    GmClock a, b;
    GmClockCreate(&a, 1.0f);
    GmClockCreate(&b, 1.0f);
    EXPECT_EQ(GmClockGetCount(), before + 2);
    GmClockRelease(&a);
    GmClockRelease(&b);
    EXPECT_EQ(GmClockGetCount(), before);
    EXPECT_EQ(a.dynaset, nullptr);
}

}  // namespace
