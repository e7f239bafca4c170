// Path search: point location agrees with a brute-force scan of the
// trapezoids on a grid; the tolerant location reaches 50 units; routes
// turn at the corridor's corners, cross planes at portals, stay on
// walkable ground and measure the same both ways through MapFindPath;
// closed portals, disabled planes, maxDistance and maxCount bound them.
#include <gtest/gtest.h>

#include <math.h>

#include "engine/map/mapquery.h"
#include "engine/map/path/path.h"
#include "tests/engine/map/path/pathfixture.h"
#include "tests/support/testsupport.h"

namespace {

TestPathPlane PathFindSlanted() {
    TestPathPlane p;
    TestPathTrap t0 = {0, -1000, -1000, 800, -1500, 1500};
    TestPathTrap t1 = {1000, 0, -1200, -300, -1000, -200};
    TestPathTrap t2 = {1000, 0, 100, 1100, 200, 800};
    TestPathTrap t3 = {1500, 1000, -900, 900, -1200, 1100};
    TestPathTrap t4 = {-1000, -1800, -600, 600, -300, 300};
    p.traps = {t0, t1, t2, t3, t4};
    return p;
}

// The smallest horizontal distance from (x, y) to a side of the plane's
// trapezoids at that height.
double PathFindSideDistance(const TestPathPlane& plane, float x, float y) {
    double best = 1e30;
    for (const TestPathTrap& t : plane.traps) {
        if (y < t.lowY || y > t.upY)
            continue;
        const double f = ((double)y - t.lowY) / ((double)t.upY - t.lowY);
        best = fmin(best, fabs(x - (t.lowXL + f * ((double)t.upXL - t.lowXL))));
        best = fmin(best, fabs(x - (t.lowXR + f * ((double)t.upXR - t.lowXR))));
    }
    return best;
}

TEST(MapPathFind, LocationAgreesWithABruteForceScan) {
    AssertCapture asserts;
    TestPathLayer layer;
    layer.planes = {PathFindSlanted()};
    IPath* path = PathLoadBytes(layer.Bloated());
    ASSERT_NE(nullptr, path);
    const TestPathPlane& plane = layer.planes[0];
    unsigned inside = 0, outside = 0;
    for (float y = -2100.5f; y < 2100.0f; y += 37.0f) {
        for (float x = -2100.5f; x < 2100.0f; x += 37.0f) {
            if (PathFindSideDistance(plane, x, y) < 0.01)
                continue;
            bool expected = false;
            for (const TestPathTrap& t : plane.traps)
                expected = expected || TestPathInside(t, x, y);
            const MapPoint p = {x, y, 0};
            const IPath::Trapezoid* found = FindTrapezoid(path, p);
            if (!expected) {
                EXPECT_EQ(nullptr, found) << x << ", " << y;
                ++outside;
                continue;
            }
            ++inside;
            ASSERT_NE(nullptr, found) << x << ", " << y;
            const TestPathTrap& t = plane.traps[found - path->staticData->map[0].trapezoids];
            EXPECT_TRUE(TestPathInside(t, x, y)) << x << ", " << y;
            EXPECT_EQ(found, FindBufferTrapezoid(path, p));
        }
    }
    EXPECT_GT(inside, 1000u);
    EXPECT_GT(outside, 1000u);
    // A plane the data do not hold, and nothing left behind in the cache.
    const MapPoint elsewhere = {0, 0, 5};
    EXPECT_EQ(nullptr, FindTrapezoid(path, elsewhere));
    EXPECT_EQ(nullptr, FindBufferTrapezoid(path, elsewhere));
    EXPECT_EQ(0u, path->nodeCache.Count());
    PathDestroy(path);
    EXPECT_EQ(0u, asserts.count());
}

// Map data can hold a cycle of query nodes: exact location gives up after
// 50,000 passes with its log line, the tolerant one visits each node once.
TEST(MapPathFind, LoopingLocationGraphIsCut) {
    AssertCapture asserts;
    TestLogLines log;
    TestPathLayer layer;
    layer.planes.resize(1);
    layer.planes[0].traps = {TestPathRect(-1000, -1000, 1000, 1000)};
    layer.edit = [](uint32_t plane, uint8_t tag, std::vector<uint8_t>& b, uint32_t&) {
        if (plane == 0 && tag == 5) {
            b[4] = b[5] = b[6] = 0;
            b[7] = 0x40;            // the root's upper child is the root
        }
    };
    IPath* path = PathLoadBytes(layer.Bloated());
    ASSERT_NE(nullptr, path);
    const MapPoint p = {0, 0, 0};
    EXPECT_EQ(nullptr, FindTrapezoid(path, p));
    EXPECT_TRUE(log.Saw(L"Path: FindTrapezoid loop count exceeded"));
    EXPECT_EQ(nullptr, FindBufferTrapezoid(path, p));
    EXPECT_EQ(0u, path->nodeStack.Count());
    PathDestroy(path);
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapPathFind, ToleranceOnPathPathableAndObstacles) {
    AssertCapture asserts;
    TestPathLayer layer;
    layer.planes.resize(1);
    layer.planes[0].traps = {TestPathRect(-1000, -1000, 1000, 1000)};
    layer.obstacleWidth = layer.obstacleHeight = 6;
    layer.obstacleCells.resize(36);
    layer.obstacleCells[3 * 6 + 3] = {{500, 0, 50}, {900, 0, 10}};
    layer.obstacleCells[3 * 6 + 4] = {{700, 0, 10}};       // stored only in the next cell
    PathMapFixture fixture;
    IPath* path = fixture.Load(layer);
    ASSERT_NE(nullptr, path);
    const MapRect rect = MapGetCurrent()->params.rect;

    struct {
        float x, y;
        bool onPath, pathable;
    } points[] = {
        {0, 0, true, true},        {1030, 0, true, false},   // 30 units off: on the path, not pathable
        {1049, 0, true, false},    {1051, 0, false, false},  // the tolerance is 50 units
        {500, -20, true, false},   {550, 0, true, true},     // in an obstacle; on its circle is outside
        {-1000, 0, true, true},
    };
    for (auto& k : points) {
        const MapPoint p = {k.x, k.y, 0};
        EXPECT_EQ(k.onPath, PathIsPositionOnPath(path, &p)) << k.x;
        EXPECT_EQ(k.pathable, PathIsPointPathable(path, &rect, &p)) << k.x;
    }
    // The search starts 49 units off and not 51.
    PathPoint out[4];
    unsigned count = 9;
    const MapPoint goal = {0, 500, 0}, nearBy = {1049, 0, 0}, farOff = {1051, 0, 0};
    PathFind(path, &nearBy, &goal, 10000, 4, &count, out);
    EXPECT_EQ(1u, count);
    PathFind(path, &farOff, &goal, 10000, 4, &count, out);
    EXPECT_EQ(0u, count);
    // A goal found only by the tolerance moves onto the trapezoid.
    const MapPoint start = {0, 0, 0}, off = {1030, 200, 0};
    PathFind(path, &start, &off, 10000, 4, &count, out);
    ASSERT_EQ(1u, count);
    EXPECT_NEAR(999.99f, out[0].point.x, 1e-3f);       // the side 0.01 in from the corners
    EXPECT_EQ(200.0f, out[0].point.y);

    // Obstacles along a movement.
    MathVec2 centre;
    float radius = 0;
    const MapPoint origin = {0, 0, 0}, overlapping = {480, 0, 0}, leaving = {540, 0, 0};
    const MathVec2 right = {1000, 0}, upRight = {1000, 200}, zero = {0, 0};
    EXPECT_NEAR(0.44f, PathFindObstacle(path, &rect, &origin, &right, 10, nullptr, &centre, &radius), 1e-5f);
    EXPECT_EQ(500.0f, centre.x);
    EXPECT_EQ(50.0f, radius);
    EXPECT_EQ(0.0f, PathFindObstacle(path, &rect, &overlapping, &right, 10, nullptr, &centre, &radius));
    // Overlapping but moving away from it, and past the others.
    EXPECT_TRUE(isinf(PathFindObstacle(path, &rect, &leaving, &upRight, 10, nullptr, &centre, &radius)));
    EXPECT_TRUE(isinf(PathFindObstacle(path, &rect, &origin, &zero, 10, nullptr, &centre, &radius)));
    // Past the first obstacle: the first cell's 900 wins over the nearer
    // 700 stored only in the next cell.
    const MapPoint beyond = {600, 0, 0};
    EXPECT_NEAR(0.28f, PathFindObstacle(path, &rect, &beyond, &right, 10, nullptr, &centre, &radius), 1e-5f);
    EXPECT_EQ(900.0f, centre.x);
    EXPECT_EQ(0u, asserts.count());
}

// Exact distance from (x, y) to a trapezoid (0 inside), in double.
double PathFindExactDistance(const IPath::Trapezoid& t, double x, double y) {
    const double c[4][2] = {{t.upperEdge.xLeft, t.upperEdge.y},
                            {t.upperEdge.xRight, t.upperEdge.y},
                            {t.lowerEdge.xRight, t.lowerEdge.y},
                            {t.lowerEdge.xLeft, t.lowerEdge.y}};
    if (y > t.lowerEdge.y && y < t.upperEdge.y) {
        const double f = (y - t.lowerEdge.y) / ((double)t.upperEdge.y - t.lowerEdge.y);
        const double l = t.lowerEdge.xLeft + f * ((double)t.upperEdge.xLeft - t.lowerEdge.xLeft);
        const double r = t.lowerEdge.xRight + f * ((double)t.upperEdge.xRight - t.lowerEdge.xRight);
        if (x >= l && x <= r)
            return 0.0;
    }
    double best = 1e30;
    for (int i = 0; i < 4; ++i) {
        const double ax = c[i][0], ay = c[i][1], bx = c[(i + 1) & 3][0], by = c[(i + 1) & 3][1];
        const double ex = bx - ax, ey = by - ay, len2 = ex * ex + ey * ey;
        double u = len2 > 0.0 ? ((x - ax) * ex + (y - ay) * ey) / len2 : 0.0;
        u = fmin(1.0, fmax(0.0, u));
        best = fmin(best, hypot(x - (ax + u * ex), y - (ay + u * ey)));
    }
    return best;
}

// Checks that every stretch of a route lies on walkable ground of the
// plane of its end or of its start.
void PathFindExpectWalkable(IPath* path, const MapPoint& start, const PathPoint* points, unsigned count) {
    MapPoint from = start;
    for (unsigned i = 0; i < count; ++i) {
        const MapPoint& to = points[i].point;
        for (int k = 0; k <= 20; ++k) {
            const float f = k / 20.0f;
            const MapPoint p = {from.x + f * (to.x - from.x), from.y + f * (to.y - from.y), to.plane};
            double best = 1e30;
            for (uint32_t plane : {to.plane, from.plane}) {
                const IPath::PathMap& m = path->staticData->map[plane];
                for (uint32_t t = 0; t < m.trapezoidCount; ++t)
                    best = fmin(best, PathFindExactDistance(m.trapezoids[t], p.x, p.y));
            }
            EXPECT_LT(best, 0.01) << "stretch " << i << " at " << p.x << ", " << p.y;
        }
        from = to;
    }
}

TEST(MapPathFind, RoutesCornersPortalsAndLimits) {
    AssertCapture asserts;
    TestLogLines log;
    // The U corridor: down, across, up.
    {
        TestPathLayer layer;
        layer.planes = {PathFixU()};
        PathMapFixture fixture;
        IPath* path = fixture.Load(layer);
        ASSERT_NE(nullptr, path);
        const MapPoint a = {-1500, 1800, 0}, b = {1500, 1800, 0};
        PathPoint out[8];
        unsigned count = 0;
        PathFind(path, &a, &b, 100000, 8, &count, out);
        ASSERT_EQ(3u, count);
        const float expected[3][2] = {{-1000, 1000}, {1000, 1000}, {1500, 1800}};
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_EQ(expected[i][0], out[i].point.x) << i;
            EXPECT_EQ(expected[i][1], out[i].point.y) << i;
        }
        PathFindExpectWalkable(path, a, out, count);
        // The same length both ways, nearBy the true one.
        const float ab = MapFindPath(&a, &b, 100000, false), ba = MapFindPath(&b, &a, 100000, false);
        EXPECT_EQ(ab, ba);
        EXPECT_NEAR(2000.0f + 2.0f * sqrtf(500.0f * 500.0f + 800.0f * 800.0f), ab, 40.0f);
        // maxDistance below the route: no route, the straight walk toward
        // the goal stops at the room's wall.
        PathFind(path, &a, &b, 1000, 8, &count, out);
        ASSERT_EQ(1u, count);
        EXPECT_EQ(-1000.0f, out[0].point.x);
        EXPECT_EQ(1001.0f, MapFindPath(&a, &b, 1000, false));
        // Nothing left over between searches.
        EXPECT_EQ(0u, path->open.Count());
        EXPECT_EQ(0u, path->createdNodes.Count());
        for (IPath::PathNode* node : path->nodeOfTrapezoid)
            EXPECT_EQ(nullptr, node);
    }
    // The bridge: a plane change at each portal, carrying the new plane.
    {
        PathMapFixture fixture;
        IPath* path = fixture.Load(PathFixBridge());
        ASSERT_NE(nullptr, path);
        const MapPoint a = {-1500, -1500, 0}, b = {1500, -1500, 0};
        PathPoint out[8];
        unsigned count = 0;
        PathFind(path, &a, &b, 100000, 8, &count, out);
        ASSERT_EQ(3u, count);
        const float expected[3][3] = {{-1000, -1500, 1}, {1000, -1500, 0}, {1500, -1500, 0}};
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_EQ(expected[i][0], out[i].point.x) << i;
            EXPECT_EQ(expected[i][1], out[i].point.y) << i;
            EXPECT_EQ((uint32_t)expected[i][2], out[i].point.plane) << i;
        }
        PathFindExpectWalkable(path, a, out, count);
        // From the bridge itself, back to P.
        const MapPoint onBridge = {0, -1200, 1}, inP = {-1500, -1200, 0};
        PathFind(path, &onBridge, &inP, 100000, 8, &count, out);
        ASSERT_EQ(2u, count);
        EXPECT_EQ(0u, out[0].point.plane);
        EXPECT_EQ(-1000.0f, out[0].point.x);
        // The bridge's plane switched off: no route; the straight walk
        // stops at P's side, which leads nowhere now.
        PathDisablePlane(path, 1);
        PathFind(path, &a, &b, 100000, 8, &count, out);
        ASSERT_EQ(1u, count);
        EXPECT_EQ(-1000.0f, out[0].point.x);
        EXPECT_EQ(0u, out[0].point.plane);
        PathEnablePlane(path, 1);
        PathFind(path, &a, &b, 100000, 8, &count, out);
        EXPECT_EQ(3u, count);
    }
    // A narrower bridge: the route turns at the portals' lower ends, one
    // point each, carrying the plane beyond.
    {
        TestPathLayer layer = PathFixBridge();
        layer.planes[1].traps[0] = TestPathRect(-1000, -1800, 1000, -1200);
        layer.planes[1].traps[0].portalLeft = 0;
        layer.planes[1].traps[0].portalRight = 1;
        PathMapFixture fixture;
        IPath* path = fixture.Load(layer);
        ASSERT_NE(nullptr, path);
        const MapPoint a = {-1500, -1950, 0}, b = {1500, -1950, 0};
        PathPoint out[8];
        unsigned count = 0;
        PathFind(path, &a, &b, 100000, 8, &count, out);
        ASSERT_EQ(3u, count);
        const float expected[3][3] = {{-1000, -1800, 1}, {1000, -1800, 0}, {1500, -1950, 0}};
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_EQ(expected[i][0], out[i].point.x) << i;
            EXPECT_EQ(expected[i][1], out[i].point.y) << i;
            EXPECT_EQ((uint32_t)expected[i][2], out[i].point.plane) << i;
        }
    }
    // A closed portal is never searched through: the result is the
    // straight walk, which walks portals whatever their flags and ends at
    // Q's farOff wall instead of the goal.
    {
        PathMapFixture fixture;
        IPath* path = fixture.Load(PathFixBridge(0x4));
        ASSERT_NE(nullptr, path);
        const MapPoint a = {-1500, -1500, 0}, b = {1500, -1500, 0};
        PathPoint out[8];
        unsigned count = 0;
        PathFind(path, &a, &b, 100000, 8, &count, out);
        ASSERT_GE(count, 1u);
        EXPECT_EQ(2000.0f, out[count - 1].point.x);
    }
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapPathFind, SnakeCornersAndMaxCount) {
    TestPathLayer layer;
    layer.planes.resize(1);
    layer.planes[0].traps = {
        TestPathRect(-2000, -2000, 2000, -1600), TestPathRect(1600, -1600, 2000, -1200),
        TestPathRect(-2000, -1200, 2000, -800),  TestPathRect(-2000, -800, -1600, -400),
        TestPathRect(-2000, -400, 2000, 0),      TestPathRect(1600, 0, 2000, 400),
        TestPathRect(-2000, 400, 2000, 800),
    };
    PathMapFixture fixture;
    IPath* path = fixture.Load(layer);
    ASSERT_NE(nullptr, path);
    const MapPoint a = {-1800, -1800, 0}, b = {-1800, 600, 0};
    PathPoint out[16];
    unsigned count = 0;
    PathFind(path, &a, &b, 100000, 16, &count, out);
    ASSERT_EQ(7u, count);
    const float corners[6][2] = {{1600, -1600}, {1600, -1200}, {-1600, -800},
                                 {-1600, -400}, {1600, 0},     {1600, 400}};
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(corners[i][0], out[i].point.x) << i;
        EXPECT_EQ(corners[i][1], out[i].point.y) << i;
    }
    EXPECT_EQ(-1800.0f, out[6].point.x);
    PathFindExpectWalkable(path, a, out, count);
    // maxCount 3: the first three.
    PathPoint three[3];
    PathFind(path, &a, &b, 100000, 3, &count, three);
    ASSERT_EQ(3u, count);
    EXPECT_EQ(-1600.0f, three[2].point.x);
    // A goal on the same trapezoid: exactly the goal.
    const MapPoint nearBy = {0, -1700, 0};
    PathFind(path, &a, &nearBy, 100000, 16, &count, out);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(0.0f, out[0].point.x);
}

}  // namespace
