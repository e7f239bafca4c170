// The client world track: what is recorded and when, the async agent pulled
// back onto the server's path (re-ordered near it, put back far from it),
// the client keeping or losing control of an agent it steers, and history
// blocks reused whole with every pointer into them cleared.
#include "tests/engine/agent/agenttest.h"
#include "tests/engine/map/path/pathfixture.h"

namespace {

// One walkable field, 6000 units square, so walking distances are straight.
TestPathLayer TrackFixField() {
    TestPathLayer layer;
    TestPathPlane ground;
    ground.traps = {TestPathRect(-3000, -3000, 3000, 3000)};
    layer.planes = {ground};
    layer.planeProps = {0};
    layer.obstacleWidth = layer.obstacleHeight = 6;
    layer.obstacleCells.resize(36);
    return layer;
}

class AgentTrackTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        ASSERT_NE(nullptr, m_map.Load(TrackFixField()));
        MapRect rect;
        MapGetRect(&rect);
        AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
    }
    PathMapFixture m_map;

    static AgentTrackState& State(uint32_t id) { return AgentGetContext()->track.states.Ptr()[id]; }
    static unsigned Blocks() { return AgentGetContext()->track.blocks.Count(); }
    // One frame that only reconciles (the clocks are set by the test).
    static void Reconcile() { AgentTrackReconcile(); }
};

TEST_F(AgentTrackTest, UnchangedStateIsRecordedAgainOnlyWhenOld) {
    SetTime(1000);
    ASSERT_TRUE(Enter(1, Traits()));
    Sync(1)->Teleport(Pt(100, 0));
    AgentHistoryNode* first = State(1).history;
    ASSERT_TRUE(first);
    EXPECT_EQ(1000u, first->time);
    SetTime(3400);
    Sync(1)->Teleport(Pt(100, 0));          // unchanged within 2500 ms
    EXPECT_EQ(first, State(1).history);
    EXPECT_EQ(3400u, State(1).lastEndTime);
    SetTime(4333);
    Reconcile();                            // 3333 ms: not yet
    EXPECT_EQ(first, State(1).history);
    SetTime(4334);
    Reconcile();
    ASSERT_NE(first, State(1).history);
    EXPECT_EQ(4334u, State(1).history->time);
    EXPECT_EQ(first, State(1).history->older);
    // Async changes of an agent the server steers are not recorded.
    AgentHistoryNode* newest = State(1).history;
    Async(1)->Teleport(Pt(300, 0));
    EXPECT_EQ(newest, State(1).history);
}

// The server orders the agent away; its async twin, near or far from the
// start of that path, is ordered along it, put back first when far.
TEST_F(AgentTrackTest, AsyncAgentIsPulledOntoTheServerPath) {
    const struct {
        float offset;
        bool putBack;
    } cases[] = {{0, false}, {20, false}, {100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        AgentDestroyAll(true);
        SetTime(1000);
        ASSERT_TRUE(Enter(1, Traits()));
        Sync(1)->OrderMove(Pt(2000, 0), 0, -1);
        Async(1)->Teleport(Pt(0, c.offset));
        Reconcile();
        CAgent* a = Async(1);
        EXPECT_TRUE(a->IsMoving());
        EXPECT_EQ(2000.0f, a->m_targetPoint.x);
        EXPECT_EQ(c.putBack ? 0.0f : c.offset, a->m_point.y);
    }
}

TEST_F(AgentTrackTest, ControlIsKeptWhileTheServerAgrees) {
    SetTime(1000);
    Traits distant;
    distant.x = 2500;
    ASSERT_TRUE(Enter(1, Traits()));
    ASSERT_TRUE(Enter(2, distant));
    AgentMoveToPoint(1, Pt(1000, 0), 1.0f, 1, 0);
    ASSERT_TRUE(State(1).clientControlled);
    // The server follows the client's path.
    Sync(1)->OrderMove(Pt(1000, 50), 0, -1);
    EXPECT_TRUE(State(1).clientControlled);
    // Moving with facing code 9 never takes control away.
    Sync(1)->SetMoveSpeedAndFacing(1.0f, 9);
    Sync(1)->OrderMove(Pt(-3000, 0), 0, -1);
    AgentTimerAdvance(WORLD_SYNC, 10000);
    AgentTimerAdvance(WORLD_ASYNC, 10000);
    Sync(1)->OrderMove(Pt(-3000, 0), 0, -1);
    EXPECT_TRUE(State(1).clientControlled);
    // Off the client's path and beyond reach: control ends and every async
    // agent copies its sync twin.
    Sync(2)->OrderMove(Pt(2500, 1000), 0, -1);
    Async(2)->Teleport(Pt(2500, -500));
    Sync(1)->SetMoveSpeedAndFacing(1.0f, 1);
    Sync(1)->OrderMove(Pt(-3000, 0), 0, -1);
    EXPECT_FALSE(State(1).clientControlled);
    EXPECT_EQ(Sync(1)->m_point.x, Async(1)->PositionAt(Async(1)->WorldTime()).x);
    EXPECT_EQ(-3000.0f, Async(1)->m_targetPoint.x);
    EXPECT_EQ(1000.0f, Async(2)->m_targetPoint.y);
}

// The server puts the agent the client steers off the client's path (more
// than 100 units from it): control stays while the client's position can
// still be reached from the server's within 300 path units on a free way.
TEST_F(AgentTrackTest, ControlKeptWhenTheClientPositionIsWithinReach) {
    const struct {
        const char* what;
        float serverY;
        bool blocker;
        bool kept;
    } cases[] = {
        {"200 away, the way free", 200, false, true},
        {"299 away, the way free", 299, false, true},
        {"200 away, another agent in the way", 200, true, false},
        {"400 away", 400, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AgentDestroyAll(true);
        SetTime(1000);
        ASSERT_TRUE(Enter(1, Traits()));
        if (c.blocker) {
            Traits other;
            other.y = c.serverY - 80;
            ASSERT_TRUE(Enter(2, other));
        }
        AgentMoveToPoint(1, Pt(1000, 0), 1.0f, 1, 0);
        ASSERT_TRUE(State(1).clientControlled);
        Sync(1)->Teleport(Pt(0, c.serverY));
        EXPECT_EQ(c.kept, State(1).clientControlled != 0);
        // Kept, the client's agent goes on; lost, it copies the server's.
        EXPECT_EQ(c.kept, Async(1)->IsMoving());
        if (c.kept) {
            EXPECT_EQ(1000.0f, Async(1)->m_targetPoint.x);
        }
        EXPECT_EQ(c.kept ? 0.0f : c.serverY, Async(1)->m_point.y);
    }
}

// History times out of order (the server set its clock back under a moving
// agent) put the async agent at the last recorded end point, logged.
TEST_F(AgentTrackTest, HistoryOutOfOrderFallsBackToTheLastEndPoint) {
    SetTime(5000);
    ASSERT_TRUE(Enter(1, Traits()));
    Sync(1)->OrderMove(Pt(1000, 0), 0, -1);
    SetTime(1000);
    Sync(1)->OrderMove(Pt(0, 1000), 0, -1);
    Async(1)->Teleport(Pt(500, 500));
    TestLogLines log;
    Reconcile();
    EXPECT_TRUE(log.Saw(L"no usable history"));
    EXPECT_EQ(0.0f, Async(1)->m_point.x);
    EXPECT_EQ(1000.0f, Async(1)->m_point.y);
}

// A full block is reused once its newest node is 5001 ms old, and nothing
// points into it afterwards; younger, a new block is added.
TEST_F(AgentTrackTest, HistoryBlocksAreReusedWhole) {
    const struct {
        uint32_t later;
        unsigned blocks;
    } cases[] = {{5000, 2}, {5001, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.later);
        AgentDestroyAll(true);
        SetTime(1000);
        ASSERT_TRUE(Enter(1, Traits()));
        for (unsigned i = 0; i < AGENT_TRACK_BLOCK_NODES; ++i)
            Sync(1)->Teleport(Pt((float)(i % 2), 0));
        ASSERT_EQ(1u, Blocks());
        ASSERT_TRUE(State(1).history->older);
        SetTime(1000 + c.later);
        Sync(1)->Teleport(Pt(50, 0));
        EXPECT_EQ(c.blocks, Blocks());
        ASSERT_TRUE(State(1).history);
        EXPECT_EQ(c.blocks == 1, State(1).history->older == nullptr);
    }
    // The last agent gone, every block goes.
    AgentDestroyAll(true);
    EXPECT_EQ(0u, Blocks());
}

}  // namespace
