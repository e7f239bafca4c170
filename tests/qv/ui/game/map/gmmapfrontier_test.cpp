// The faction frontier: the field at chosen points (a sample on a control
// point has no gradient instead of a NaN one), the traced border checked
// against an independent reference (every edge crossing of the sampled
// grid, paired cell by cell, its components read as rings and open
// chains; compared as sets, since where a ring is listed is the trace's
// own choice) for an open border ending at a region of zero samples, a
// closed border, a scatter of both sides with four-crossing cells, and
// world 2's missions; the ribbon's alphas, strips, closing quad and u
// wrapping on hand-made chains; lazy rebuilding; a NaN or oversized raster
// building nothing, logged once; and the ribbons on the real device with
// the device's answer to the two-stage material reported.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/gr/img/imgfmt.h"
#include "qv/const/constmission.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/ui/game/map/gmmapfrontier.h"
#include "qv/ui/game/map/gmmaphelpers.h"
#include "tests/engine/event/eventtest.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testsupport.h"

namespace {

struct FtPt {
    float x, y;
    bool operator<(const FtPt& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const FtPt& o) const { return x == o.x && y == o.y; }
};
typedef std::vector<FtPt> FtSeq;

// A chain's canonical form: an open chain in its smaller direction, a ring
// at its smallest rotation of either direction; rings are marked by a
// leading NaN-free sentinel flag in the pair.
std::pair<bool, FtSeq> FtCanon(bool ring, FtSeq s) {
    FtSeq best = s;
    if (!ring) {
        std::reverse(s.begin(), s.end());
        return {false, std::min(best, s)};
    }
    for (int dir = 0; dir < 2; ++dir) {
        for (size_t k = 0; k < s.size(); ++k) {
            FtSeq r(s.begin() + k, s.end());
            r.insert(r.end(), s.begin(), s.begin() + k);
            best = std::min(best, r);
        }
        std::reverse(s.begin(), s.end());
    }
    return {true, best};
}

typedef std::vector<std::pair<bool, FtSeq>> FtChains;

// The trace's chains, checking that the links agree both ways and that
// every node lies in exactly one listed chain.
FtChains FtFromTrace(const MapFrontierTrace& t) {
    FtChains out;
    std::vector<int> seen(t.nodes.Count(), 0);
    for (uint32_t start : t.chains) {
        FtSeq s;
        uint32_t n = start;
        bool ring = false;
        for (;;) {
            const MapFrontierCrossing& c = t.nodes[n];
            EXPECT_EQ(0, seen[n]++) << "node " << n << " in two chains";
            s.push_back({c.x, c.y});
            if (c.next == MAP_FRONTIER_NO_NODE)
                break;
            EXPECT_EQ(n, t.nodes[c.next].prev) << "links disagree at " << n;
            if (c.next == start) {
                ring = true;
                break;
            }
            n = c.next;
            if (s.size() > t.nodes.Count())
                break;
        }
        if (!ring) {
            EXPECT_TRUE(t.nodes[start].IsHead()) << "an open chain is listed by its head";
        }
        out.push_back(FtCanon(ring, s));
    }
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(1, seen[i]) << "node " << i << " in no listed chain";
    std::sort(out.begin(), out.end());
    return out;
}

// The reference: every crossing of the sampled grid, paired per cell (a
// cell of four crossings pairs bottom with left and top with right), and
// the components of those pairs.
FtChains FtReference(const CMapFrontier& f, unsigned side) {
    MapFrontierRaster r;
    EXPECT_TRUE(f.CalculateRasterBounds(&r));
    const float cell = f.CellSize();
    const unsigned W = r.columns, H = r.rows;
    std::vector<float> v((W + 1) * (H + 1), 0.0f);
    auto at = [&](unsigned row, unsigned col) -> float& { return v[row * (W + 1) + col]; };
    for (unsigned row = 1; row <= H; ++row)
        for (unsigned col = 1; col <= W; ++col)
            at(row, col) = f.SampleField(side, r.x0 + (float)col * cell, r.y0 + (float)row * cell).value;
    std::vector<FtPt> pts;
    std::map<std::pair<unsigned, unsigned>, int> vert, horz;   // (row, col) -> point index
    for (unsigned row = 1; row <= H; ++row)
        for (unsigned col = 1; col <= W; ++col) {
            const float x = r.x0 + (float)col * cell, y = r.y0 + (float)row * cell, here = at(row, col);
            const float below = at(row - 1, col), left = at(row, col - 1);
            if (below * here < 0) {
                float t = -below / (here - below);
                vert[{row, col}] = (int)pts.size();
                pts.push_back({x, y - (1.0f - t) * cell});
            }
            if (left * here < 0) {
                float t = -left / (here - left);
                horz[{row, col}] = (int)pts.size();
                pts.push_back({x - (1.0f - t) * cell, y});
            }
        }
    std::vector<std::vector<int>> adj(pts.size());
    auto find = [](const std::map<std::pair<unsigned, unsigned>, int>& m, unsigned row, unsigned col) {
        auto it = m.find({row, col});
        return it == m.end() ? -1 : it->second;
    };
    auto join = [&](int a, int b) {
        adj[a].push_back(b);
        adj[b].push_back(a);
    };
    for (unsigned row = 1; row <= H; ++row)
        for (unsigned col = 1; col <= W; ++col) {
            int bottom = find(horz, row - 1, col), left = find(vert, row, col - 1);
            int right = find(vert, row, col), top = find(horz, row, col);
            std::vector<int> e;
            for (int k : {bottom, left, right, top})
                if (k >= 0)
                    e.push_back(k);
            if (e.size() == 2) {
                join(e[0], e[1]);
            } else if (e.size() == 4) {
                join(bottom, left);
                join(top, right);
            } else {
                EXPECT_TRUE(e.size() < 2) << "a cell of 3 crossings";
            }
        }
    FtChains out;
    std::vector<bool> used(pts.size(), false);
    auto walk = [&](int s, bool ring) {
        FtSeq seq;
        int prev = -1, n = s;
        while (n >= 0 && !used[n]) {
            used[n] = true;
            seq.push_back(pts[n]);
            int next = -1;
            for (int m : adj[n])
                if (m != prev && !used[m])
                    next = m;
            prev = n;
            n = next;
        }
        out.push_back(FtCanon(ring, seq));
    };
    for (size_t i = 0; i < pts.size(); ++i)
        if (!used[i] && adj[i].size() < 2)
            walk((int)i, false);
    for (size_t i = 0; i < pts.size(); ++i)
        if (!used[i])
            walk((int)i, true);
    std::sort(out.begin(), out.end());
    return out;
}

struct FtCounts {
    unsigned rings = 0, open = 0;
};
FtCounts FtCount(const FtChains& c) {
    FtCounts n;
    for (const auto& k : c)
        (k.first ? n.rings : n.open)++;
    return n;
}

// A frontier with world 2's field parameters and points set by hand.
void FtWorldParameters(CMapFrontier* f) {
    f->SetFalloff(20.0f, 500.0f, 1000.0f, 0.0f);
    f->SetCellSize(25.0f);
    f->SetAlphaThresholds(0.17f, 0.18f);
}

void FtExpectFinite(const MapFrontierTrace& t) {
    for (const MapFrontierCrossing& c : t.nodes)
        ASSERT_TRUE(isfinite(c.x) && isfinite(c.y) && isfinite(c.dx) && isfinite(c.dy) && isfinite(c.other));
}

}  // namespace

TEST(QvUiGameMapFrontier, FieldAtChosenPoints) {
    CMapFrontier f;
    FtWorldParameters(&f);
    f.SetControlPoint(1, 0, 0.0f, 0.0f);
    const float near100 = 1.0f / 6.0f;                    // 1 / (0.05 x 100 + 1)
    const float lin700 = (1.0f / 26.0f) * 300.0f / 500.0f;
    struct {
        unsigned side;
        float x, y;
        float value, dx, other;
    } cases[] = {
        // On the point itself: influence 1, no gradient (not NaN).
        {0, 0, 0, 0.5f, 0.0f, 0.0f},
        {1, 0, 0, -0.5f, 0.0f, 1.0f},
        // 100 units right: g points away from the point.
        {0, 100, 0, 1 - 1 / (1 + near100), (near100 * near100 * 0.05f) / (1 + near100), 0.0f},
        {1, 100, 0, -(1 - 1 / (1 + near100)), -(near100 * near100 * 0.05f) / (1 + near100), near100},
        // Linear part, and past the end distance nothing.
        {0, 700, 0, 1 - 1 / (1 + lin700), (1.0f / 26 / 500) / (1 + lin700), 0.0f},
        {0, 1000, 0, 0, 0, 0},
        {1, 0, 1200, 0, 0, 0},
    };
    for (const auto& k : cases) {
        MapFrontierSample s = f.SampleField(k.side, k.x, k.y);
        EXPECT_NEAR(k.value, s.value, 1e-6) << k.side << " at " << k.x << "," << k.y;
        EXPECT_NEAR(k.dx, s.dx, 1e-7) << k.side << " at " << k.x << "," << k.y;
        EXPECT_NEAR(0.0f, s.dy, 1e-7);
        EXPECT_NEAR(k.other, s.other, 1e-6);
    }
    // The bias moves the whole field; a far point reads -bias.
    f.SetFalloff(20.0f, 500.0f, 1000.0f, 0.25f);
    EXPECT_NEAR(-0.25f, f.SampleField(0, 5000, 5000).value, 1e-6);
    EXPECT_NEAR(0.25f, f.SampleField(0, 0, 0).value, 1e-6);
}

TEST(QvUiGameMapFrontier, BordersMatchTheReference) {
    struct Point {
        unsigned side;
        float x, y;
    };
    struct Case {
        const char* name;
        std::vector<Point> points;
        unsigned rings, open;   // expected for side 0 (~0u: not fixed)
    };
    // Open: the lens between two points 1510 apart, whose border ends where
    // both influences end (samples of exactly 0).  Ring: a point of side 1
    // inside six of side 0.  Both put their points on grid samples.
    std::vector<Case> cases = {
        {"open", {{0, 0, 0}, {1, 1510, 0}}, 0, 1},
        {"ring", {{1, 0, 0}, {0, 600, 0}, {0, 300, 520}, {0, -300, 520}, {0, -600, 0}, {0, -300, -520},
                  {0, 300, -520}}, 1, 0},
    };
    Case scatter = {"scatter", {}, ~0u, ~0u};
    uint32_t seed = 12345;
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1103515245u + 12345u;
        float x = (float)(seed >> 8 & 2047) * 1.37f;
        seed = seed * 1103515245u + 12345u;
        float y = -(float)(seed >> 8 & 2047) * 1.13f;
        seed = seed * 1103515245u + 12345u;
        scatter.points.push_back({seed >> 20 & 1, x, y});
    }
    cases.push_back(scatter);
    for (const Case& k : cases) {
        CMapFrontier f;
        FtWorldParameters(&f);
        unsigned id = 0;
        for (const Point& p : k.points)
            f.SetControlPoint(id++, p.side, p.x, p.y);
        for (unsigned side = 0; side < 2; ++side) {
            MapFrontierTrace t;
            ASSERT_TRUE(f.TraceBorder(side, &t)) << k.name;
            FtExpectFinite(t);
            FtChains got = FtFromTrace(t), want = FtReference(f, side);
            EXPECT_EQ(want.size(), got.size()) << k.name << " side " << side;
            EXPECT_TRUE(want == got) << k.name << " side " << side;
            FtCounts n = FtCount(got);
            if (side == 0 && k.rings != ~0u) {
                EXPECT_EQ(k.rings, n.rings) << k.name;
                EXPECT_EQ(k.open, n.open) << k.name;
            }
            if (side == 0 && k.rings == ~0u) {
                EXPECT_GT(n.rings + n.open, 2u) << "the scatter should make several chains";
            }
        }
    }
}

TEST(QvUiGameMapFrontier, RibbonAlphasStripsAndWrapping) {
    CMapFrontier f;
    f.SetAlphaThresholds(0.17f, 0.18f);
    auto chain = [](MapFrontierTrace* t, const std::vector<std::vector<float>>& nodes, bool ring) {
        uint32_t first = t->nodes.Count();
        for (size_t i = 0; i < nodes.size(); ++i) {
            MapFrontierCrossing c = {MAP_FRONTIER_NO_NODE, MAP_FRONTIER_NO_NODE, nodes[i][0], nodes[i][1],
                                     0.0f, 2.0f, nodes[i][2]};
            if (i)
                c.prev = first + (uint32_t)i - 1;
            if (i + 1 < nodes.size())
                c.next = first + (uint32_t)i + 1;
            *t->nodes.Grow(1) = c;
        }
        if (ring) {
            t->nodes[first].prev = t->nodes.Count() - 1;
            t->nodes[t->nodes.Count() - 1].next = first;
        }
        *t->chains.Grow(1) = first;
    };
    // A straight chain along x with D = (0, 2): outer points 32 below.
    // Alphas 0, 0, 127, 255, 0, 0, 255: the first and fifth segments are
    // skipped and split the ribbon into two strips.
    {
        MapFrontierTrace t;
        chain(&t, {{0, 0, 0.10f}, {64, 0, 0.17f}, {128, 0, 0.175f}, {192, 0, 0.5f}, {256, 0, 0.1f},
                   {320, 0, 0.1f}, {384, 0, 0.2f}}, false);
        TArray<MapFrontierVertex> v;
        TArray<uint16_t> ix;
        f.BuildRibbon(0, t, &v, &ix);
        // Strip 1: nodes 1-4 (three quads), strip 2: nodes 5-6 (one quad).
        ASSERT_EQ(12u, v.Count());
        ASSERT_EQ(24u, ix.Count());
        const uint8_t alphas[6] = {0, 127, 255, 0, 0, 255};
        const float xs[6] = {64, 128, 192, 256, 320, 384};
        for (unsigned i = 0; i < 6; ++i) {
            const MapFrontierVertex& outer = v[2 * i];
            const MapFrontierVertex& inner = v[2 * i + 1];
            EXPECT_EQ((uint32_t)alphas[i] << 24 | 0xFFFFFF, outer.color) << i;
            EXPECT_EQ(outer.color, inner.color);
            EXPECT_EQ(xs[i], inner.x);
            EXPECT_EQ(0.0f, inner.y);
            EXPECT_EQ(xs[i], outer.x);
            EXPECT_EQ(-32.0f, outer.y);
            EXPECT_EQ(1.0f, outer.v);
            EXPECT_EQ(0.0f, inner.v);
            EXPECT_EQ(outer.u, inner.u);
            EXPECT_EQ(0.0f, outer.z);
            // u: 64 units along a 32-wide ribbon is 2 per segment (scale
            // 1), skipped segments included.
            EXPECT_FLOAT_EQ(xs[i] / 32.0f, outer.u) << i;
        }
        const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
        for (unsigned q = 0; q < 4; ++q) {
            const unsigned base = q < 3 ? 2 * q : 8;
            for (unsigned k = 0; k < 6; ++k)
                EXPECT_EQ(base + quad[k], ix[6 * q + k]) << q;
        }
    }
    // A closed square: four quads, the last ending on the first node again.
    {
        MapFrontierTrace t;
        chain(&t, {{0, 0, 1}, {100, 0, 1}, {100, 100, 1}, {0, 100, 1}}, true);
        TArray<MapFrontierVertex> v;
        TArray<uint16_t> ix;
        f.BuildRibbon(0, t, &v, &ix);
        ASSERT_EQ(10u, v.Count());
        EXPECT_EQ(24u, ix.Count());
        EXPECT_EQ(v[0].x, v[8].x);
        EXPECT_EQ(v[1].y, v[9].y);
        EXPECT_FLOAT_EQ(4 * 100.0f / 32.0f, v[9].u);
    }
    // u wraps past 1000 (16000 units a segment: 500 each) and starts a new
    // strip there.
    {
        MapFrontierTrace t;
        chain(&t, {{0, 0, 1}, {16000, 0, 1}, {32000, 0, 1}, {48000, 0, 1}, {64000, 0, 1}}, false);
        TArray<MapFrontierVertex> v;
        TArray<uint16_t> ix;
        f.BuildRibbon(0, t, &v, &ix);
        // Segments 1-3 in one strip (u 0, 500, 1000, 1500), then u is 500
        // again before segment 4, which starts a strip of its own.
        ASSERT_EQ(12u, v.Count());
        EXPECT_EQ(24u, ix.Count());
        const float us[6] = {0, 500, 1000, 1500, 500, 1000};
        for (unsigned i = 0; i < 6; ++i)
            EXPECT_NEAR(us[i], v[2 * i].u, 0.01f) << i;
        EXPECT_EQ(48000.0f, v[6].x);
        EXPECT_EQ(48000.0f, v[8].x);
    }
    // Nodes without a gradient: no offset, and the nominal width for u.
    {
        MapFrontierTrace t;
        chain(&t, {{0, 0, 1}, {100, 0, 1}}, false);
        t.nodes[0].dy = t.nodes[1].dy = 0;
        TArray<MapFrontierVertex> v;
        TArray<uint16_t> ix;
        f.BuildRibbon(0, t, &v, &ix);
        ASSERT_EQ(4u, v.Count());
        EXPECT_EQ(v[0].y, v[1].y);
        EXPECT_EQ(v[2].x, v[3].x);
        EXPECT_FLOAT_EQ(100.0f / 32.0f, v[3].u);
    }
}

// The field and ribbons with world 2's missions, their sides from the
// mission records and the guild client's location batch value.
// The guild client's batch value is set to the middle of the missions'
// thresholds, so that both sides hold missions and a border exists.
unsigned FtMiddleThreshold() {
    unsigned count = 0;
    const uint32_t* missions = ConstMissionGetWorldMissions(MAP_FRONTIER_WORLD, &count);
    std::vector<uint32_t> thresholds;
    for (unsigned i = 0; i < count; ++i) {
        const ConstMission* m = ConstMissionGet(missions[i]);
        if (m->data10[1] == 4 && m->data10[0])
            thresholds.push_back(m->data10[0]);
    }
    std::sort(thresholds.begin(), thresholds.end());
    return thresholds.empty() ? 0 : thresholds[thresholds.size() / 2];
}

// World 2's mission points held west of the world's middle by side 0 and
// east of it by side 1 (the tables give every mission one side).
void FtSplitWorld(CMapFrontier* f) {
    unsigned count = 0;
    const uint32_t* missions = ConstMissionGetWorldMissions(MAP_FRONTIER_WORLD, &count);
    const float middle = (float)ConstWorldGet(MAP_FRONTIER_WORLD)->width / 2;
    for (unsigned i = 0; i < count; ++i) {
        const ConstMission* m = ConstMissionGet(missions[i]);
        if (m->mapPosition[0] && m->mapPosition[1])
            f->SetControlPoint(missions[i], (float)m->mapPosition[0] < middle ? 0 : 1, (float)m->mapPosition[0],
                               -(float)m->mapPosition[1]);
    }
}

class QvUiGameMapFrontierWorld : public ::testing::Test {
protected:
    void SetUp() override { GuildCliEndLocations(1, FtMiddleThreshold()); }
    void TearDown() override { GuildCliReset(); }
    EventTestContext m_context;
};

TEST_F(QvUiGameMapFrontierWorld, WorldTwoFromTheTables) {
    CMapFrontier f;
    f.Initialize(MAP_FRONTIER_WORLD);
    EXPECT_EQ(25.0f, f.CellSize());
    EXPECT_FLOAT_EQ(0.17f, f.AlphaLow());
    EXPECT_FLOAT_EQ(0.18f, f.AlphaHigh());
    // Control points: the world's missions with a point and a side.
    unsigned count = 0, expected = 0;
    const uint32_t* missions = ConstMissionGetWorldMissions(MAP_FRONTIER_WORLD, &count);
    for (unsigned i = 0; i < count; ++i) {
        const ConstMission* m = ConstMissionGet(missions[i]);
        if (m->mapPosition[0] && m->mapPosition[1] && GmMapGetMissionFactionSide(missions[i]) != 4)
            ++expected;
    }
    EXPECT_EQ(expected, f.ControlPointCount());
    ASSERT_GT(expected, 0u) << "world 2's table holds no faction missions";
    unsigned sides[2] = {0, 0};
    for (unsigned i = 0; i < count; ++i) {
        unsigned side = GmMapGetMissionFactionSide(missions[i]);
        if (side < 2)
            ++sides[side];
    }
    std::printf("[ frontier ] world 2: %u control points, %u and %u missions per side\n", expected, sides[0],
                sides[1]);
    // As the tables stand, and with the world split between the sides.
    for (int split = 0; split < 2; ++split) {
        if (split)
            FtSplitWorld(&f);
        for (unsigned side = 0; side < 2; ++side) {
            MapFrontierTrace t;
            ASSERT_TRUE(f.TraceBorder(side, &t));
            FtExpectFinite(t);
            FtChains got = FtFromTrace(t);
            EXPECT_TRUE(FtReference(f, side) == got) << "side " << side << " split " << split;
            // One side alone has no border.
            if (split || (sides[0] && sides[1])) {
                EXPECT_GT(got.size(), 0u) << "side " << side << " split " << split;
            } else {
                EXPECT_EQ(0u, got.size());
            }
        }
    }
    // A world other than 2 has no frontier.
    CMapFrontier other;
    other.Initialize(1);
    TArray<HGrModel> models;
    other.BuildModels(&models);
    EXPECT_EQ(0u, models.Count());
    EXPECT_EQ(0u, other.ControlPointCount());
}

TEST_F(QvUiGameMapFrontierWorld, LazyRebuildAndRefusedRasters) {
    CMapFrontier f;
    f.Initialize(MAP_FRONTIER_WORLD);
    TArray<HGrModel> models;
    f.BuildModels(&models);
    for (HGrModel m : models)
        HandleClose(m);
    models.Clear();
    // Reset reads the tables again: the split points go back to their
    // table side (dirty), unchanged tables dirty nothing.
    FtSplitWorld(&f);
    f.BuildModels(&models);
    EXPECT_EQ(2u, models.Count());
    for (HGrModel m : models)
        HandleClose(m);
    models.Clear();
    f.Reset();
    EXPECT_TRUE(f.IsDirty(0));
    f.BuildModels(&models);
    for (HGrModel m : models)
        HandleClose(m);
    models.Clear();
    f.Reset();
    EXPECT_FALSE(f.IsDirty(0) || f.IsDirty(1));
    FtSplitWorld(&f);
    f.BuildModels(&models);
    EXPECT_FALSE(f.IsDirty(0));
    EXPECT_FALSE(f.IsDirty(1));
    for (HGrModel m : models)
        HandleClose(m);
    models.Clear();
    // Unchanged parameters, a move below 0.001: clean.
    f.SetFalloff(20.0f, 500.0f, 1000.0f, 0.0f);
    f.SetCellSize(25.005f);
    f.SetAlphaThresholds(0.175f, 0.185f);
    EXPECT_FALSE(f.IsDirty(0) || f.IsDirty(1));
    f.SetControlPoint(100000, 0, 10.0f, -10.0f);
    EXPECT_TRUE(f.IsDirty(0));
    f.BuildModels(&models);
    for (HGrModel m : models)
        HandleClose(m);
    models.Clear();
    f.SetControlPoint(100000, 0, 10.0005f, -10.0009f);
    EXPECT_FALSE(f.IsDirty(0));
    EXPECT_FALSE(f.IsDirty(1));
    f.SetControlPoint(100000, 0, 10.002f, -10.0f);
    EXPECT_TRUE(f.IsDirty(0) && f.IsDirty(1));
    f.BuildModels(&models);
    for (HGrModel m : models)
        HandleClose(m);
    models.Clear();
    f.SetControlPoint(100000, 1, 10.002f, -10.0f);          // a change of side dirties
    EXPECT_TRUE(f.IsDirty(0));
    f.RemoveControlPoint(100000);
    f.BuildModels(&models);
    for (HGrModel m : models)
        HandleClose(m);
    models.Clear();
    f.RemoveControlPoint(100000);                           // already gone: nothing
    EXPECT_FALSE(f.IsDirty(0));

    // A point far away makes a grid past the cap, one at infinity an
    // infinite one: no ribbon, no assertion, one log line for both.
    AssertCapture asserts;
    TestLogLines log;
    const float distant[][2] = {{1.0e6f, -1.0e6f}, {INFINITY, 0}};
    for (const auto& p : distant) {
        f.SetControlPoint(100001, 0, p[0], p[1]);
        MapFrontierTrace t;
        EXPECT_FALSE(f.TraceBorder(0, &t));
        EXPECT_EQ(0u, t.nodes.Count());
        f.BuildModels(&models);
        EXPECT_EQ(0u, models.Count());
        EXPECT_FALSE(f.IsDirty(0));
    }
    // Bounds of only infinite points are NaN: logged, nothing traced.
    CMapFrontier g;
    g.SetControlPoint(1, 0, INFINITY, INFINITY);
    MapFrontierTrace t;
    EXPECT_FALSE(g.TraceBorder(0, &t));
    EXPECT_EQ(0u, asserts.count());
    EXPECT_TRUE(log.Saw(L"NaN from CalculateRasterBounds"));
    unsigned capLines = 0;
    for (const std::wstring& line : log.lines)
        capLines += line.find(L"no ribbon") != std::wstring::npos;
    EXPECT_EQ(1u, capLines);
    // Back to a sane set: models again (the split world's border has other
    // influence above 0.18 somewhere along it).
    f.RemoveControlPoint(100001);
    f.BuildModels(&models);
    EXPECT_GT(models.Count(), 0u);
    for (HGrModel m : models)
        HandleClose(m);
}

// ---- on the real device ----

namespace {

const unsigned FT_SIDE = 400;
const uint32_t FT_CLEAR = 0xFF404040u;

class QvUiGameMapFrontierScreen : public SceneWindowTest {
protected:
    QvUiGameMapFrontierScreen() : SceneWindowTest(FT_SIDE, FT_SIDE) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        m_frontier.Initialize(MAP_FRONTIER_WORLD);
        // Only two points, 110 apart: the border at x = 55 (between grid
        // samples), the other side's influence above 0.18 within about 91
        // units of its point.
        for (unsigned i = 0; i < MISSIONS; ++i)
            m_frontier.RemoveControlPoint(i);
        m_frontier.SetControlPoint(1, 0, 0.0f, 0.0f);
        m_frontier.SetControlPoint(2, 1, 110.0f, 0.0f);
        const uint32_t colours[2] = {0xFFFF0000u, 0xFF0000FFu};
        for (unsigned side = 0; side < 2; ++side) {
            std::vector<uint32_t> texels(16, colours[side]);
            void* bits[1] = {texels.data()};
            m_textures[side] = GrTextureCreate(bits, GR_FORMAT_ARGB_8888, {4, 4}, 1, GR_TEXTURE_NO_MIPMAPS);
            m_frontier.SetFactionTexture(side, m_textures[side]);
        }
        m_frontier.BuildModels(&m_models);
    }
    void TearDown() override {
        for (HGrModel m : m_models)
            HandleClose(m);
        m_models.Clear();
        m_frontier.Destroy();
        for (HGrTexture t : m_textures)
            HandleCloseSafe(t);
        GuildCliReset();
        SceneWindowTest::TearDown();
    }
    void DrawScene() override {
        GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &FT_CLEAR);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        const MathVec3 lift = {0.0f, 0.0f, 0.5f};
        GrTransformTranslate(GR_TRANSFORM_VIEW, &lift);
        const GrRect area = {-150.0f, -200.0f, 250.0f, 200.0f};
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, &area, 1.0f);
        if (m_models.Count()) {
            GrModelBindTransforms(m_models.Count(), m_models.Ptr());
            GrDeviceRenderModels(m_device, m_models.Count(), m_models.Ptr(), 0);
        }
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    uint32_t At(float x, float y) const {
        const int px = (int)(x + 150.0f), py = (int)(200.0f - y);
        return m_pixels[py * FT_SIDE + px];
    }
    CMapFrontier m_frontier;
    TArray<HGrModel> m_models;
    HGrTexture m_textures[2] = {};
};

bool FtReddish(uint32_t p) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r > 120 && r > g + 60 && r > b + 60;
}
bool FtBluish(uint32_t p) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return b > 120 && b > g + 60 && b > r + 60;
}

}  // namespace

TEST_F(QvUiGameMapFrontierScreen, RibbonsOnBothSidesOfTheBorder) {
    // The device's answer to the two-stage material, reported either way.
    for (unsigned side = 0; side < 2; ++side) {
        MapFrontierMaterialKind kind = m_frontier.MaterialKind(side);
        const char* said = kind == MAP_FRONTIER_MATERIAL_TWO_STAGE ? "two-stage material accepted"
                           : kind == MAP_FRONTIER_MATERIAL_ONE_LAYER ? "two-stage material REFUSED, one-layer fallback"
                                                                     : "no material";
        std::printf("[ frontier ] side %u: %s by the device\n", side, said);
        RecordProperty(side ? "frontier_material_1" : "frontier_material_0", said);
        EXPECT_NE(MAP_FRONTIER_MATERIAL_NONE, kind);
    }
    ASSERT_EQ(2u, m_models.Count());
    for (unsigned i = 0; i < 4; ++i)
        Step();
    m_readBack = true;
    Step();
    ASSERT_FALSE(m_readBack) << "the frame was not drawn";
    std::string path = TestBmpPath("map_frontier.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), FT_SIDE, FT_SIDE));
    }
    // Side 0's ribbon lies on its own side (x 23-55), side 1's on the other
    // (55-87), where the other side's influence passes 0.18.
    const float red[][2] = {{39, 0}, {39, 30}, {39, -40}};
    for (const auto& p : red)
        EXPECT_TRUE(FtReddish(At(p[0], p[1]))) << p[0] << "," << p[1] << std::hex << " " << At(p[0], p[1]);
    const float blue[][2] = {{71, 0}, {71, 30}, {71, -40}};
    for (const auto& p : blue)
        EXPECT_TRUE(FtBluish(At(p[0], p[1]))) << p[0] << "," << p[1] << std::hex << " " << At(p[0], p[1]);
    // Far along the border the other influence is below 0.17: nothing
    // drawn; and nothing away from the border.
    const float bare[][2] = {{45, 150}, {65, -150}, {0, 0}, {110, 0}, {-100, 100}, {200, -100}};
    for (const auto& p : bare)
        EXPECT_EQ(FT_CLEAR, At(p[0], p[1]) | 0xFF000000u) << p[0] << "," << p[1];
}
