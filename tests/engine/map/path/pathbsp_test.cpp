// Path BSP: the cuts of a new wall against the walls before it, exactly in
// doubles: a first wall, a proper crossing (a new vertex), a start on an
// earlier endpoint and a pass through one (no new vertex), a wall lying
// wholly on an earlier collinear one (no cuts, not stored), an overlap of
// the middle third (its cut inside the covered third dropped).
#include <gtest/gtest.h>

#include <vector>

#include "engine/map/path/pathbsp.h"

namespace {

PathSegment BspSeg(double x0, double y0, double x1, double y1) {
    PathSegment s = {};
    s.x0 = x0;
    s.y0 = y0;
    s.x1 = x1;
    s.y1 = y1;
    s.dx = x1 - x0;
    s.dy = y1 - y0;
    s.portal = -1;
    return s;
}

unsigned BspCountNodes(const IPathBspNode* n) {
    return n ? 1 + BspCountNodes(n->child[0]) + BspCountNodes(n->child[1]) : 0;
}

TEST(MapPathBsp, CutsOfTheNewSegment) {
    struct Case {
        const char* name;
        std::vector<PathSegment> earlier;
        PathSegment added;
        std::vector<PathBspCut> cuts;
        bool stored;
    } cases[] = {
        {"first", {}, BspSeg(10, 10, 0, 0), {{0, 1}, {1, 1}}, true},
        {"crossing in the middle", {BspSeg(0, 10, 0, -10)}, BspSeg(-5, 5, 5, -5), {{0, 1}, {0.5, 1}, {1, 1}}, true},
        {"start on an earlier endpoint", {BspSeg(10, 0, 0, 0)}, BspSeg(0, 0, 5, -10), {{0, 0}, {1, 1}}, true},
        {"end on an earlier endpoint", {BspSeg(10, 0, 0, 0)}, BspSeg(-5, 10, 0, 0), {{0, 1}, {1, 0}}, true},
        {"through an earlier endpoint", {BspSeg(10, 0, 0, 0)}, BspSeg(0, 10, 0, -10), {{0, 1}, {0.5, 0}, {1, 1}},
         true},
        {"on an earlier collinear one", {BspSeg(0, 10, 0, -10)}, BspSeg(0, 5, 0, -5), {}, false},
        {"the same as an earlier one", {BspSeg(3, 7, 1, 2)}, BspSeg(3, 7, 1, 2), {}, false},
        {"overlapping its middle third", {BspSeg(0, 20, 0, 10)}, BspSeg(0, 30, 0, 0),
         {{0, 1}, {1.0 / 3, 0}, {2.0 / 3, 0}, {1, 1}}, true},
        {"a crossing inside the covered third", {BspSeg(0, 20, 0, 10), BspSeg(5, 15, -5, 15)}, BspSeg(0, 30, 0, 0),
         {{0, 1}, {1.0 / 3, 0}, {2.0 / 3, 0}, {1, 1}}, true},
        {"overlapping its upper end", {BspSeg(4, 24, 1, 12)}, BspSeg(3, 20, 0, 8), {{2.0 / 3, 0}, {1, 1}},
         true},
        {"two disjoint covers", {BspSeg(0, 30, 0, 25), BspSeg(0, 5, 0, 0)}, BspSeg(0, 30, 0, 0),
         {{0, 0}, {1.0 / 6, 0}, {5.0 / 6, 0}, {1, 0}}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PathBsp* bsp = PathBspCreate();
        PathSegment clipped;
        TArray<PathBspCut> cuts;
        for (const PathSegment& s : k.earlier)
            PathBspInsert(bsp, s, &clipped, &cuts);
        const unsigned before = BspCountNodes(bsp->root);
        PathBspInsert(bsp, k.added, &clipped, &cuts);
        ASSERT_EQ(k.cuts.size(), cuts.Count());
        for (unsigned i = 0; i < cuts.Count(); ++i) {
            EXPECT_EQ(k.cuts[i].t, cuts[i].t) << i;
            EXPECT_EQ(k.cuts[i].isVertex, cuts[i].isVertex) << i;
        }
        EXPECT_EQ(k.stored, BspCountNodes(bsp->root) > before);
        if (cuts.Count()) {
            EXPECT_EQ(k.added.x0 + cuts[0].t * k.added.dx, clipped.x0);
            EXPECT_EQ(k.added.y0 + cuts.Top().t * k.added.dy, clipped.y1);
        }
        PathBspDestroy(bsp);
    }
}

}  // namespace
