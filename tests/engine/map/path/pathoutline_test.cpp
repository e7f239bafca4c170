// The terrain's walkable outline: the seeded shuffle as a table; a level
// map outlined along its edges (level ground has slope 0, not pi); a
// steep column reached by a small enough step of slope and not by a larger
// one, by content level; a blocked start point flooding nothing while the
// earlier flood's edges are collected again; an odd portal-point count.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "engine/map/path/pathinput.h"
#include "tests/support/testsupport.h"

namespace {

// A map of tx x ty tiles from (0, 0) to (96 tx, 96 ty); column vertex
// altitudes (the same in every row).
struct OutlineMap {
    unsigned tx, ty;
    std::vector<float> altitudes;
    OutlineMap(unsigned x, unsigned y, const std::vector<float>& columns = {}) : tx(x), ty(y) {
        altitudes.assign((size_t)x * y, 0.0f);
        for (unsigned r = 0; r < y; ++r)
            for (unsigned c = 0; c < x && c < columns.size(); ++c)
                altitudes[(size_t)r * x + c] = columns[c];
    }
    bool Outline(unsigned level, const std::vector<MathVec2>& starts, TArray<PathSegment>* out,
                 const std::vector<MathVec2>& portals = {}) const {
        PathOutlineInput in = {};
        in.contentLevel = level;
        in.altitudes = altitudes.data();
        in.tilesX = tx;
        in.tilesY = ty;
        in.x0 = 0;
        in.y1 = 96.0f * (float)ty;
        in.startCount = (unsigned)starts.size();
        in.starts = starts.data();
        in.portalPointCount = (unsigned)portals.size();
        in.portalPoints = portals.data();
        return PathTerrainOutline(in, out);
    }
};

float OutlineMaxX(const TArray<PathSegment>& s) {
    float m = -1e30f;
    for (const PathSegment& g : s)
        m = fmaxf(m, (float)fmax(g.x0, g.x1));
    return m;
}

}  // namespace

TEST(MapPathOutline, ShuffleTakesTheGeneratorModuloTheCount) {
    const std::vector<std::vector<unsigned>> cases = {{1, 0}, {0, 2, 1}, {3, 0, 1, 2}};
    for (const std::vector<unsigned>& expected : cases) {
        std::vector<PathSegment> s(expected.size());
        for (unsigned i = 0; i < s.size(); ++i)
            s[i].map = (uint16_t)i;
        PathShuffleSegments(s.data(), (unsigned)s.size());
        std::vector<unsigned> got;
        for (const PathSegment& g : s)
            got.push_back(g.map);
        EXPECT_EQ(expected, got);
    }
}

TEST(MapPathOutline, LevelMapOutlinedAlongItsEdges) {
    AssertCapture asserts;
    const OutlineMap map(8, 8);
    TArray<PathSegment> s;
    ASSERT_TRUE(map.Outline(0, {{384, 384}}, &s));
    ASSERT_GE(s.Count(), 4u);
    for (const PathSegment& g : s) {
        EXPECT_EQ(0, g.map);
        EXPECT_EQ(-1, g.portal);
        // Start at the greater y (the greater x on equal y).
        EXPECT_TRUE(g.y0 > g.y1 || (g.y0 == g.y1 && g.x0 > g.x1));
        EXPECT_EQ(g.x1 - g.x0, g.dx);
        EXPECT_EQ(g.y1 - g.y0, g.dy);
        for (double v : {g.x0, g.y0, g.x1, g.y1}) {
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 768.0);
            EXPECT_EQ(v, floor(v));
        }
    }
    // The walls run near the map's edges: the outline spans it.
    EXPECT_GT(OutlineMaxX(s), 600.0f);
    // Closed: every end point is shared by an even number of segments.
    for (const PathSegment& g : s) {
        unsigned uses = 0;
        for (const PathSegment& h : s)
            uses += (h.x0 == g.x0 && h.y0 == g.y0) + (h.x1 == g.x0 && h.y1 == g.y0);
        EXPECT_EQ(0u, uses % 2) << g.x0 << "," << g.y0;
    }
    EXPECT_EQ(0u, asserts.count());
}

// Column cells 1-5 level, 6 at slope a, 7 at 0.55 (steep at content
// levels 0 and 1, not at 2), then level again: at content level 0 the
// steep column is flooded from a step of 0.2 (below 15 degrees) and not
// from one of 0.3, which leaves the far side unreached.
TEST(MapPathOutline, SteepStepLimitByContentLevel) {
    AssertCapture asserts;
    struct StepCase {
        float a;
        unsigned level;
        bool farSide;
    };
    const StepCase cases[] = {{0.35f, 0, true}, {0.25f, 0, false}, {0.25f, 2, true}};
    for (const StepCase& c : cases) {
        std::vector<float> columns(12, 0.0f);
        const float v6 = -96.0f * tanf(c.a), v7 = v6 - 96.0f * tanf(0.55f);
        columns[5] = 0;
        columns[6] = v6;
        for (unsigned i = 7; i < 12; ++i)
            columns[i] = v7;
        const OutlineMap map(12, 6, columns);
        TArray<PathSegment> s;
        ASSERT_TRUE(map.Outline(c.level, {{100, 288}}, &s));
        ASSERT_GT(s.Count(), 0u);
        EXPECT_EQ(c.farSide, OutlineMaxX(s) > 900.0f) << c.a << " level " << c.level << ": " << OutlineMaxX(s);
        if (!c.farSide) {
            EXPECT_LE(OutlineMaxX(s), 576.0f);
        }
    }
    EXPECT_EQ(0u, asserts.count());
}

TEST(MapPathOutline, BlockedStartFloodsNothingAndEdgesComeAgain) {
    AssertCapture asserts;
    const OutlineMap map(8, 8);
    TArray<PathSegment> one, blockedOnly, both;
    ASSERT_TRUE(map.Outline(0, {{384, 384}}, &one));
    // Beyond the map: clamped into the blocked border.
    ASSERT_TRUE(map.Outline(0, {{-5000, 384}}, &blockedOnly));
    EXPECT_EQ(0u, blockedOnly.Count());
    ASSERT_TRUE(map.Outline(0, {{384, 384}, {-5000, 384}}, &both));
    EXPECT_EQ(2 * one.Count(), both.Count());

    // An odd portal-point count: the last point dropped, logged.
    TestLogLines log;
    TArray<PathSegment> withPortals;
    ASSERT_TRUE(map.Outline(0, {{384, 384}}, &withPortals, {{100, 100}, {300, 100}, {500, 500}}));
    EXPECT_TRUE(log.Saw(L"portal points"));
    EXPECT_GT(withPortals.Count(), 0u);

    // A terrain too small to outline fails with a log line.
    const OutlineMap tiny(1, 1);
    TArray<PathSegment> none;
    EXPECT_FALSE(tiny.Outline(0, {{10, 10}}, &none));
    EXPECT_TRUE(log.Saw(L"cannot be outlined"));
    EXPECT_EQ(0u, asserts.count());
}
