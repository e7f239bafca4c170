// Obstacles, detours and the way test on a map with path data: a walkable
// field north of a barrier strip, two rooms south of it joined to a bridge
// on a second plane, and obstacle circles, loaded as the current map with
// the agent worlds sized to it.
#include <math.h>

#include "tests/engine/agent/agenttest.h"
#include "tests/engine/map/path/pathfixture.h"

namespace {

// Obstacles of the field (x, y, radius).
const TestPathCircle kObstacleAhead = {1000, 1000, 100};    // on the row y = 1000
const TestPathCircle kObstacleWay = {-2000, 2000, 100};     // for the way test
const TestPathCircle kObstacleUnder = {2000, 2500, 100};    // an agent stands on its centre

// Stores a circle in every 1024-unit obstacle cell within 400 units of it
// (the search looks only at the cells its ray crosses).
void ObstacleFixAdd(TestPathLayer* layer, const TestPathCircle& c) {
    const float margin = c.radius + 300.0f;
    auto clampCell = [](float v) { return v < 0 ? 0 : v > 5 ? 5 : (int)v; };
    const int c0 = clampCell(floorf((c.x - margin + 3072.0f) / 1024.0f));
    const int c1 = clampCell(floorf((c.x + margin + 3072.0f) / 1024.0f));
    const int r0 = clampCell(floorf((3072.0f - (c.y + margin)) / 1024.0f));
    const int r1 = clampCell(floorf((3072.0f - (c.y - margin)) / 1024.0f));
    for (int r = r0; r <= r1; ++r)
        for (int col = c0; col <= c1; ++col)
            layer->obstacleCells[r * 6 + col].push_back(c);
}

// Plane 0: the field F (y 0 to 3000), the barrier strip y -200 to 0 (no
// trapezoid), the west room W and the east room E (y -3000 to -200) side by
// side at x = 0, where W's right side is a portal onto the bridge of plane
// 1 (x 0 to 1000 over E).
TestPathLayer ObstacleFixLayer() {
    TestPathLayer layer;
    TestPathPlane ground;
    ground.traps = {TestPathRect(-3000, 0, 3000, 3000), TestPathRect(-3000, -3000, 0, -200),
                    TestPathRect(0, -3000, 3000, -200)};
    ground.traps[1].portalRight = 0;
    ground.portals.resize(1);
    ground.portals[0].traps = {1};
    ground.portals[0].otherMap = 1;
    ground.portals[0].pairId = 1;
    TestPathPlane bridge;
    bridge.traps = {TestPathRect(0, -3000, 1000, -200)};
    bridge.traps[0].portalLeft = 0;
    bridge.portals.resize(1);
    bridge.portals[0].traps = {0};
    bridge.portals[0].otherMap = 0;
    bridge.portals[0].pairId = 1;
    layer.planes = {ground, bridge};
    layer.planeProps = {0, 12};
    layer.obstacleWidth = layer.obstacleHeight = 6;
    layer.obstacleCells.resize(36);
    for (const TestPathCircle& c : {kObstacleAhead, kObstacleWay, kObstacleUnder})
        ObstacleFixAdd(&layer, c);
    return layer;
}

class AgentObstacle : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        ASSERT_NE(nullptr, m_map.Load(ObstacleFixLayer()));
        MapRect rect;
        MapGetRect(&rect);
        AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
        SetTime(1000);
    }

    // An agent moving from (x, y) to the target at 100 units a second.
    static CAgent* Walker(uint32_t id, float x, float y, const AgentPoint& target, uint32_t flags = AGENT_FLAG_PATHING,
                          uint32_t tag = 0) {
        Traits t;
        t.x = x;
        t.y = y;
        t.flags = flags;
        CAgent* agent = Enter(id, t);
        if (!agent)
            return nullptr;
        RunAsync(0);
        AgentMoveToPoint(id, target, 1.0f, 1, tag);
        return agent;
    }

    PathMapFixture m_map;
};

// Heading for a point within the obstacle's reach (50 + 100): a stop where
// it touches with kind 4, or, with AGENT_FLAG_NO_OBSTACLE_STOP, no stop and
// arrival through it.
TEST_F(AgentObstacle, StopShortOfAnObstacle) {
    for (uint32_t flags : {0u, (uint32_t)AGENT_FLAG_NO_OBSTACLE_STOP}) {
        Log().records.clear();
        AssertCapture asserts;
        const uint32_t start = AgentTimerGetTime(WORLD_ASYNC);
        CAgent* a = Walker(1, 0, 1000, Pt(1100, 1000), AGENT_FLAG_PATHING | flags, 31);
        ASSERT_NE(nullptr, a);
        EXPECT_EQ(start + 8500, a->m_timeObstacleCheck) << flags;    // 850 units to touching
        RunAsync(8500);
        if (!flags) {
            const AgentNotification* stop = Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED);
            ASSERT_NE(nullptr, stop);
            EXPECT_EQ(31u, stop->value);
            EXPECT_EQ(0u, stop->otherId);
            EXPECT_FALSE(a->IsMoving());
            EXPECT_NEAR(850.0f, AgentGetPosition2d(1).x, 0.1f);
            EXPECT_NEAR(850.0f, a->m_lastPathablePoint.x, 0.1f);     // outside the circle: pathable
        } else {
            EXPECT_EQ(nullptr, Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED));
            EXPECT_TRUE(a->IsMoving());
            EXPECT_EQ(1100.0f, a->m_segmentPoint.x);        // no way round a circle holding the target
            RunAsync(3000);
            EXPECT_EQ(nullptr, Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED));
            ASSERT_NE(nullptr, Log().Last(1, AGENT_NOTIFY_MOVE_REACHED));
            EXPECT_EQ(1100.0f, AgentGetPosition2d(1).x);
        }
        EXPECT_EQ(0u, asserts.count());
        AgentDestroyAll(true);
    }
}

// The detour count: the sixth detour of a movement is taken; after six the
// agent keeps its segment into the obstacle with no further check time.
TEST_F(AgentObstacle, SixDetoursAtMost) {
    for (uint32_t taken : {5u, 6u}) {
        Log().records.clear();
        CAgent* a = Walker(1, 0, 1000, Pt(2000, 1000));
        ASSERT_NE(nullptr, a);
        a->m_detourCount = taken;
        RunAsync(8500);
        EXPECT_EQ(taken + 1, a->m_detourCount);
        EXPECT_TRUE(a->IsMoving());
        EXPECT_EQ(nullptr, Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED)) << taken;
        if (taken < 6) {
            EXPECT_NEAR(850.0f, a->m_segmentPoint.x, 0.5f);
            EXPECT_NEAR(1160.0f, a->m_segmentPoint.y, 0.5f);
            EXPECT_TRUE(a->m_flags & INTERNAL_FLAG_TARGET_BEYOND);
        } else {
            EXPECT_EQ(2000.0f, a->m_segmentPoint.x);
            EXPECT_EQ(1000.0f, a->m_segmentPoint.y);
            EXPECT_EQ(0u, a->m_timeObstacleCheck);
            RunAsync(300);           // inside the circle now
            EXPECT_NEAR(1000.0f, AgentGetPosition(1).y, 0.01f);
        }
        RunAsync(20000);
        EXPECT_EQ(nullptr, Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED)) << taken;
        EXPECT_NE(nullptr, Log().Last(1, AGENT_NOTIFY_MOVE_REACHED)) << taken;
        EXPECT_EQ(2000.0f, AgentGetPosition2d(1).x);
        AgentDestroyAll(true);
    }
}

// Detours taken: around the obstacle on the row y = 1000 and around a
// resting agent of another definition; each sidesteps by the combined
// radius + 10 to the left of its heading, then goes on to its target.
TEST_F(AgentObstacle, DetourAroundObstacleAndAgent) {
    struct {
        const char* name;
        float y;
        bool blocker;
        uint32_t due;
        float detourX, detourY;
    } cases[] = {
        {"obstacle", 1000, false, 8500, 850, 1000 + 150 + 10},
        {"agent", 2000, true, 9001, -100, 2000 + 100 + 10},
    };
    for (const auto& c : cases) {
        Log().records.clear();
        AssertCapture asserts;
        if (c.blocker) {
            Traits b;
            b.def = 7;
            b.x = 0;
            b.y = c.y;
            ASSERT_NE(nullptr, Enter(2, b)) << c.name;
        }
        CAgent* a = Walker(1, c.blocker ? -1000.0f : 0.0f, c.y, Pt(c.blocker ? 1000.0f : 2000.0f, c.y), AGENT_FLAG_PATHING, 41);
        ASSERT_NE(nullptr, a) << c.name;
        RunAsync(c.due);
        EXPECT_EQ(nullptr, Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED)) << c.name;
        EXPECT_EQ(1u, a->m_detourCount) << c.name;
        EXPECT_NEAR(c.detourX, a->m_segmentPoint.x, 0.5f) << c.name;
        EXPECT_NEAR(c.detourY, a->m_segmentPoint.y, 0.5f) << c.name;
        EXPECT_EQ(0u, a->m_segmentPoint.plane);
        RunAsync(30000);
        EXPECT_EQ(nullptr, Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED)) << c.name;
        const AgentNotification* reached = Log().Last(1, AGENT_NOTIFY_MOVE_REACHED);
        ASSERT_NE(nullptr, reached) << c.name;
        EXPECT_EQ(41u, reached->value);
        EXPECT_EQ(c.y, AgentGetPosition2d(1).y) << c.name;
        EXPECT_EQ(0u, asserts.count()) << c.name;
        AgentDestroyAll(true);
    }
}

// A sidestep that is pathable on the mover's plane and free, but whose walk
// crosses the portal onto the bridge: refused, so the mover stops with kind
// 4 where it touches the other agent.
TEST_F(AgentObstacle, DetourRefusedOntoAnotherPlane) {
    // The fixture as the refusal needs it: the sidestep (10, -1400) lies in
    // room E, but walking there from room W leads onto plane 1.
    const MapPoint side = {10, -1400, 0}, from = {-100, -1400, 0};
    EXPECT_TRUE(MapIsPointPathable(&side));
    const MathVec2 dir = {110, 0};
    PathPoint walk[4];
    unsigned count = 0;
    MapPathWalk(&from, &dir, 1, 4, &count, walk);
    ASSERT_GE(count, 1u);
    EXPECT_EQ(1u, walk[count - 1].point.plane);

    Traits b;
    b.def = 7;
    b.x = -100;
    b.y = -1500;
    ASSERT_NE(nullptr, Enter(2, b));
    CAgent* a = Walker(1, -100, -1000, Pt(-100, -2800), AGENT_FLAG_PATHING, 51);
    ASSERT_NE(nullptr, a);
    RunAsync(4001);
    const AgentNotification* stop = Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED);
    ASSERT_NE(nullptr, stop);
    EXPECT_EQ(51u, stop->value);
    EXPECT_EQ(1u, a->m_detourCount);
    EXPECT_FALSE(a->IsMoving());
    EXPECT_NEAR(-1400.0f, AgentGetPosition2d(1).y, 0.2f);
    EXPECT_EQ(-100.0f, AgentGetPosition2d(1).x);
}

// Server positions may put an agent on an obstacle's centre: it walks out
// with no obstacle in its way, even toward a point within the obstacle's
// reach, and nothing asserts.
TEST_F(AgentObstacle, AgentOnAnObstacleCentre) {
    AssertCapture asserts;
    CAgent* a = Walker(1, kObstacleUnder.x, kObstacleUnder.y, Pt(kObstacleUnder.x + 100, kObstacleUnder.y));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0u, a->m_timeObstacleCheck);
    RunAsync(1000);
    EXPECT_EQ(nullptr, Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED));
    EXPECT_NE(nullptr, Log().Last(1, AGENT_NOTIFY_MOVE_REACHED));
    EXPECT_EQ(kObstacleUnder.x + 100, AgentGetPosition2d(1).x);
    EXPECT_EQ(0u, asserts.count());
}

// An obstacle ahead gives a check time when it is met within 536870.9375 s;
// later it counts as none.  Agents crawl at 0.001 units a second.
TEST_F(AgentObstacle, ObstacleBeyondTheClockIsNone) {
    struct {
        float gap;      // from the touching point
        bool seen;
    } cases[] = {{500, true}, {600, false}};
    for (const auto& c : cases) {
        Traits t;
        t.x = kObstacleAhead.x - 150 - c.gap;
        t.y = kObstacleAhead.y;
        t.maxSpeed = 0.001f;
        CAgent* a = Enter(1, t);
        ASSERT_NE(nullptr, a);
        RunAsync(0);
        AgentMoveToPoint(1, Pt(2000, 1000), 1.0f, 1, 0);
        if (c.seen) {
            const int32_t ahead = (int32_t)(a->m_timeObstacleCheck - AgentTimerGetTime(WORLD_ASYNC));
            EXPECT_NEAR(500000000.0, (double)ahead, 50000.0);
        } else {
            EXPECT_EQ(0u, a->m_timeObstacleCheck) << c.gap;
        }
        AgentDestroyAll(true);
    }
}

// The way test: blocked by an obstacle touched now, or by an agent ahead
// closer than the combined radius; free away from both and when the
// obstacle is only met later.
TEST_F(AgentObstacle, WayTest) {
    Traits x, y;
    x.x = kObstacleWay.x;
    x.y = 1700;
    y.def = 7;
    y.x = -1500;
    y.y = 2000;
    CAgent* mover = Enter(1, x);
    ASSERT_NE(nullptr, mover);
    ASSERT_NE(nullptr, Enter(2, y));
    RunAsync(0);
    struct {
        float fromX, fromY, toX, toY;
        bool free;
    } cases[] = {
        {-2000, 1860, -2000, 1960, false},     // 140 from the centre, heading in
        {-2000, 1860, -2000, 1760, true},      // heading out
        {-2000, 1700, -2000, 1800, true},      // met in 1.5 s
        {-1580, 2000, -1400, 2000, false},     // the agent 80 ahead
        {-1580, 2000, -1700, 2000, true},      // behind
        {-1580, 1900, -1580, 1700, true},      // turning away
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.free, mover->IsWayFree(Pt(c.fromX, c.fromY), Pt(c.toX, c.toY)))
            << c.fromX << "," << c.fromY << " -> " << c.toX << "," << c.toY;
}

// The last pathable point follows placements onto the path only: not onto
// the barrier strip, an obstacle or off the map's trapezoids.
TEST_F(AgentObstacle, LastPathablePoint) {
    Traits t;
    t.x = 500;
    t.y = 500;
    CAgent* a = Enter(1, t);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(500.0f, a->m_lastPathablePoint.x);
    struct {
        float x, y;
        float lastX;
    } steps[] = {
        {-1000, -100, 500},                             // the barrier strip
        {kObstacleAhead.x + 20, kObstacleAhead.y, 500},  // inside an obstacle
        {-3050, 1000, 500},                             // west of every trapezoid
        {-1000, -1000, -1000},                          // room W
        {1500, 1500, 1500},
    };
    for (const auto& s : steps) {
        a->Teleport(Pt(s.x, s.y));
        EXPECT_EQ(s.lastX, a->m_lastPathablePoint.x) << s.x << "," << s.y;
    }
}

}  // namespace
