// Path plane inputs: collision points walked into walls (oriented from the
// greater y), polylines ended by 0x2, degenerate walls dropped with their
// log line, portal definitions with their sides, anchors from records and
// from start points (rounded, quartered toward zero, times 4); start points
// beyond +-131071 refused.  The plane writer: planes built in turn, and a
// gap in the numbering or too few planes failing with the long message.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "engine/map/path/pathinput.h"
#include "engine/map/props/props.h"
#include "tests/support/testsupport.h"

namespace {

// A level map of 8 x 8 tiles from (-384, -384) to (384, 384).
struct GatherWorld {
    std::vector<float> altitudes = std::vector<float>(64, 0.0f);
    std::vector<MathVec2> starts = {{-6.6f, 9.4f}};
    std::vector<PropCollisionPoint> points;
    bool Gather(TArray<PathSegment>* segments, TArray<PathPortalDef>* defs, TArray<PathAnchor>* anchors) const {
        PathGatherSources src = {};
        src.altitudes = altitudes.data();
        src.tilesX = src.tilesY = 8;
        src.x0 = -384;
        src.y1 = 384;
        src.startCount = (unsigned)starts.size();
        src.starts = starts.data();
        src.pointCount = (unsigned)points.size();
        src.points = points.data();
        return PathGatherInputs(src, segments, defs, anchors);
    }
};

PropCollisionPoint GatherPoint(float x, float y, uint32_t plane, uint32_t flags, uint16_t pair = 0,
                               uint16_t other = 0) {
    return PropCollisionPoint{x, y, 0.0f, plane, flags, pair, other};
}

struct GatherCase {
    const char* what;
    std::vector<PropCollisionPoint> points;
    // The walls of plane 1: x0, y0, x1, y1, portal.
    std::vector<std::vector<double>> walls;
    std::vector<uint8_t> sides;     // of the portal definitions, in order
};

}  // namespace

TEST(MapPathInput, CollisionPointsBecomeWallsAnchorsAndPortals) {
    AssertCapture asserts;
    const GatherCase cases[] = {
        {"same y: the greater x starts", {GatherPoint(10, 5, 1, 0), GatherPoint(3, 5, 1, 0x2)}, {{10, 5, 3, 5, -1}}, {}},
        {"the greater y starts", {GatherPoint(3, 5, 1, 0), GatherPoint(10, 8, 1, 0x2)}, {{10, 8, 3, 5, -1}}, {}},
        {"0x2 ends a polyline",
         {GatherPoint(0, 0, 1, 0), GatherPoint(0, 50, 1, 0x2), GatherPoint(70, 0, 1, 0), GatherPoint(80, 0, 1, 0x2)},
         {{0, 50, 0, 0, -1}, {80, 0, 70, 0, -1}},
         {}},
        {"a degenerate wall is dropped",
         {GatherPoint(3, 5, 1, 0), GatherPoint(3, 5, 1, 0), GatherPoint(9, 9, 1, 0x2)},
         {{9, 9, 3, 5, -1}},
         {}},
        // Sides: 0x8 gives 2 when the next record starts the wall, else 1;
        // 0x10 the other way round.
        {"portals and their sides",
         {GatherPoint(0, 0, 1, 0x4 | 0x8, 7, 2), GatherPoint(0, 40, 1, 0x4 | 0x10, 8, 3),
          GatherPoint(40, 40, 1, 0x4 | 0x8 | 0x10, 9, 2), GatherPoint(40, 0, 1, 0x2)},
         {{0, 40, 0, 0, 0}, {40, 40, 0, 40, 1}, {40, 40, 40, 0, 2}},
         {2, 1, 3}},
    };
    for (const GatherCase& c : cases) {
        GatherWorld world;
        world.points = c.points;
        TArray<PathSegment> segments;
        TArray<PathPortalDef> defs;
        TArray<PathAnchor> anchors;
        TestLogLines log;
        ASSERT_TRUE(world.Gather(&segments, &defs, &anchors)) << c.what;
        std::vector<std::vector<double>> walls;
        unsigned outline = 0;
        for (const PathSegment& s : segments) {
            if (s.map == 0) {
                ++outline;
                EXPECT_EQ(0u, walls.size()) << "plane 0 comes first";
                continue;
            }
            EXPECT_EQ(1, s.map);
            EXPECT_EQ(s.x1 - s.x0, s.dx);
            walls.push_back({s.x0, s.y0, s.x1, s.y1, (double)s.portal});
        }
        EXPECT_GT(outline, 0u) << c.what;
        EXPECT_EQ(c.walls, walls) << c.what;
        ASSERT_EQ(c.sides.size(), defs.Count()) << c.what;
        for (unsigned i = 0; i < defs.Count(); ++i) {
            EXPECT_EQ(c.sides[i], defs[i].sides) << c.what << " " << i;
            EXPECT_EQ(1, defs[i].map);
            EXPECT_EQ(c.points[i].portal, defs[i].pairId);
            EXPECT_EQ(c.points[i].portalPlane, defs[i].otherMap);
        }
        EXPECT_EQ(strcmp(c.what, "a degenerate wall is dropped") == 0, log.Saw(L"Degenerate pathing segment at (3, 5)"))
            << c.what;
    }

    // Anchors: the start point (-6.6, 9.4) rounded to (-7, 9), quartered
    // toward zero (-1, 2), times 4; then anchor records of their planes.
    GatherWorld world;
    world.starts.push_back({2.5f, -10.5f});         // half to even: (2, -10) -> (0, -8)
    world.points = {GatherPoint(12, 13, 2, 0x1)};
    TArray<PathSegment> segments;
    TArray<PathPortalDef> defs;
    TArray<PathAnchor> anchors;
    ASSERT_TRUE(world.Gather(&segments, &defs, &anchors));
    ASSERT_EQ(3u, anchors.Count());
    EXPECT_EQ(-4.0, anchors[0].x);
    EXPECT_EQ(8.0, anchors[0].y);
    EXPECT_EQ(0u, anchors[0].map);
    EXPECT_EQ(0.0, anchors[1].x);
    EXPECT_EQ(-8.0, anchors[1].y);
    EXPECT_EQ(12.0, anchors[2].x);
    EXPECT_EQ(2u, anchors[2].map);
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapPathInput, StartPointsBeyondTheLimitFailTheBloat) {
    AssertCapture asserts;
    const MathVec2 cases[] = {{131071.0f, 0.0f}, {0.0f, -131071.0f}, {NAN, 0.0f}, {200000.0f, 5.0f}};
    for (const MathVec2& p : cases) {
        GatherWorld world;
        world.starts.push_back(p);
        TArray<PathSegment> segments;
        TArray<PathPortalDef> defs;
        TArray<PathAnchor> anchors;
        TestLogLines log;
        EXPECT_FALSE(world.Gather(&segments, &defs, &anchors)) << p.x << "," << p.y;
        EXPECT_TRUE(log.Saw(L"131071"));
    }
    // Just inside, and outside the map: clamped for the outline, anchored
    // where it lies.
    GatherWorld world;
    world.starts.push_back({131070.0f, 0.0f});
    TArray<PathSegment> segments;
    TArray<PathPortalDef> defs;
    TArray<PathAnchor> anchors;
    EXPECT_TRUE(world.Gather(&segments, &defs, &anchors));
    EXPECT_EQ(131068.0, anchors[1].x);
    EXPECT_EQ(0u, asserts.count());
}

// Plane 0 from the outline; a square plane 2 after an empty plane 1 (a
// prop plane whose walls were all degenerate) cannot be numbered; with the
// square as plane 1 but three planes expected, too few are built.
TEST(MapPathInput, WriterFailsOnAGapOrTooFewPlanes) {
    AssertCapture asserts;
    GatherWorld world;
    TArray<PathSegment> segments;
    TArray<PathPortalDef> defs;
    TArray<PathAnchor> anchors;
    ASSERT_TRUE(world.Gather(&segments, &defs, &anchors));
    auto square = [](uint16_t plane, TArray<PathSegment>* s, TArray<PathAnchor>* a) {
        const double c[4][2] = {{100, 200}, {200, 200}, {200, 100}, {100, 100}};
        for (unsigned i = 0; i < 4; ++i) {
            const double* p = c[i];
            const double* q = c[(i + 1) % 4];
            const bool qFirst = q[1] > p[1] || (q[1] == p[1] && q[0] >= p[0]);
            const double* st = qFirst ? q : p;
            const double* en = qFirst ? p : q;
            s->Add({st[0], st[1], en[0], en[1], en[0] - st[0], en[1] - st[1], plane, -1});
        }
        a->Add({150, 150, plane});
    };
    struct WriterCase {
        const char* what;
        uint16_t plane;
        unsigned expected;
        bool ok;
    };
    const WriterCase cases[] = {
        {"planes 0 and 1", 1, 2, true},
        {"a gap before plane 2", 2, 3, false},
        {"three expected, two built", 1, 3, false},
    };
    for (const WriterCase& c : cases) {
        TArray<PathSegment> s;
        s.Append(segments.Ptr(), segments.Count());
        TArray<PathAnchor> a;
        a.Append(anchors.Ptr(), anchors.Count());
        square(c.plane, &s, &a);
        TArray<uint8_t> bytes;
        TestLogLines log;
        EXPECT_EQ(c.ok, PathWriteGathered(s, defs, a, c.expected, nullptr, &bytes)) << c.what;
        if (c.ok) {
            ASSERT_GE(bytes.Count(), 4u);
            EXPECT_EQ(2u, (unsigned)bytes[0] | (unsigned)bytes[1] << 8);
        } else {
            EXPECT_TRUE(log.Saw(L"pathing maps were built")) << c.what;
            EXPECT_TRUE(log.Saw(L"pathing.  For example")) << c.what;
            EXPECT_TRUE(log.Saw(L"error.Check MapEdit.log")) << c.what;
        }
    }
    EXPECT_EQ(0u, asserts.count());
}
