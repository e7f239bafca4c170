// Movement and rotation of an agent: the integer stop rule, arrival across
// the 32-bit wrap and a computed 0 stored as 1, a target within 1 unit,
// facing codes, rotations with their clamps, endless turns, persistent
// rotations, stops with their tags, invisibility re-placing the agent, and
// the async twin copied from its sync agent.
#include "tests/engine/agent/agenttest.h"

#include <math.h>

namespace {

TEST_F(AgentTest, StopTimeRuleAndArrival) {
    struct {
        uint32_t start;
        float distance;
        uint32_t stop;
    } cases[] = {
        {1000, 250, 3500},
        {1000, 0.5f, 1001},                     // within 1 unit: 1 ms
        {0xFFFFF63Cu, 250, 1},                  // T + 2500 is 0: stored as 1
        {0xFFFFFF00u, 100, 0x2E8},              // across the wrap
    };
    for (const auto& c : cases) {
        SetTime(c.start);
        Log().records.clear();
        CAgent* agent = Enter(1, Traits());
        ASSERT_NE(nullptr, agent);
        RunAsync(0);
        AgentMoveToPoint(1, Pt(c.distance, 0), 1.0f, 1, 77);
        EXPECT_EQ(c.stop, agent->m_timeStopMovement) << c.start;
        const uint32_t duration = c.stop - c.start;
        RunAsync(duration - 1);
        EXPECT_EQ(nullptr, Log().Last(1, AGENT_NOTIFY_MOVE_REACHED)) << c.start;
        if (duration > 2) {
            const AgentVec2 mid = AgentGetPosition2d(1);
            EXPECT_NEAR(c.distance * (duration - 1) / duration, mid.x, 0.2f) << c.start;
        }
        RunAsync(1);
        RunAsync(0);
        const AgentNotification* reached = Log().Last(1, AGENT_NOTIFY_MOVE_REACHED);
        ASSERT_NE(nullptr, reached) << c.start;
        EXPECT_EQ(77u, reached->value);
        EXPECT_EQ(0u, reached->otherId);
        EXPECT_EQ(c.distance, AgentGetPosition2d(1).x);
        EXPECT_EQ(0.0f, AgentGetVelocity(1).x);
        EXPECT_EQ(0u, agent->m_moveTag);
        AgentDestroyAll(true);
    }
}

TEST_F(AgentTest, FacingCodes) {
    const float k = 1.0f / sqrtf(5.0f), h = 1.0f / sqrtf(2.0f);
    struct {
        uint32_t code;
        float x, y;
    } cases[] = {
        {0, 0, 1}, {1, 1, 0}, {2, 2 * k, -k}, {3, 2 * k, k}, {4, -1, 0}, {5, -h, -h},
        {6, -h, h}, {7, 0, -1}, {8, 0, 1}, {9, 0, 1}, {15, 0, 1},
    };
    CAgent* agent = Enter(1, Traits());
    ASSERT_NE(nullptr, agent);
    for (const auto& c : cases) {
        AgentSetFacing(1, AgentVec2{0, 1}, 1);
        AgentMoveToPoint(1, Pt(agent->PositionAt(agent->WorldTime()).x + 100, 0), 0.5f, c.code, 0);
        const AgentVec2 facing = AgentGetFacingVector(1);
        EXPECT_NEAR(c.x, facing.x, 1e-5f) << c.code;
        EXPECT_NEAR(c.y, facing.y, 1e-5f) << c.code;
        AgentStopMoving(1, 0);
    }
    // Code 4 on a vector given directly.
    AgentSetFacing(1, AgentVec2{3, 4}, 4);
    EXPECT_NEAR(-0.6f, AgentGetFacingVector(1).x, 1e-6f);
    EXPECT_NEAR(-0.8f, AgentGetFacingVector(1).y, 1e-6f);
}

TEST_F(AgentTest, RotationsAndTheirStops) {
    SetTime(1000);
    CAgent* agent = Enter(1, Traits());
    ASSERT_NE(nullptr, agent);
    RunAsync(0);
    struct {
        float target, rate;
        float storedRate;
        uint32_t stop;
    } cases[] = {
        {1.0f, 100.0f, 62.831856f, 1000 + 15},
        {1.0f, 0.001f, 0.03141593f, 1000 + 31830},
        {INFINITY, 1.0f, 1.0f, 1000 + 0x1FFFFFFF},
        {-INFINITY, 1.0f, 1.0f, 1000 + 0x1FFFFFFF},
    };
    for (const auto& c : cases) {
        AssertCapture asserts;
        AgentSetFacing(1, AgentVec2{1, 0}, 1);
        AgentRotateTo(1, c.target, c.rate, 5);
        EXPECT_EQ(c.storedRate, agent->m_rotationRate);
        EXPECT_EQ(c.stop, agent->m_timeStopRotation) << c.target;
        EXPECT_EQ(0u, asserts.count());
        AgentStopRotating(1, 6);
        EXPECT_EQ(0u, agent->m_timeStopRotation);
    }
    RunAsync(0);
    const AgentNotification* stopped = Log().Last(1, AGENT_NOTIFY_ROTATE_STOPPED);
    ASSERT_NE(nullptr, stopped);
    EXPECT_EQ(6u, stopped->value);

    // An endless turn at 1 rad/s: half a second later the facing has turned
    // by half a radian; a finite one ends at its target with kind 7.
    AgentSetFacing(1, AgentVec2{1, 0}, 1);
    AgentRotateTo(1, INFINITY, 1.0f, 0);
    RunAsync(500);
    EXPECT_NEAR(cosf(0.5f), AgentGetFacingVector(1).x, 1e-4f);
    EXPECT_NEAR(sinf(0.5f), AgentGetFacingVector(1).y, 1e-4f);
    AgentStopRotating(1, 0);
    AgentRotateTo(1, -AGENT_PI / 2, 2.0f, 8);
    RunAsync(2000);
    EXPECT_NEAR(0.0f, AgentGetFacingVector(1).x, 1e-6f);
    EXPECT_NEAR(-1.0f, AgentGetFacingVector(1).y, 1e-6f);
    const AgentNotification* reached = Log().Last(1, AGENT_NOTIFY_ROTATE_REACHED);
    ASSERT_NE(nullptr, reached);
    EXPECT_EQ(8u, reached->value);

    // A moving agent turns only with the persistent flag, and then keeps
    // turning through a new segment.
    AgentMoveToPoint(1, Pt(1000, 0), 1.0f, 0, 0);
    AgentRotateTo(1, 0.0f, 1.0f, 0);
    EXPECT_EQ(0u, agent->m_timeStopRotation);
    AgentStopMoving(1, 0);
    agent->SetFlags(AGENT_FLAG_PATHING | AGENT_FLAG_PERSISTENT_ROTATION);
    AgentMoveToPoint(1, Pt(1000, 0), 1.0f, 0, 0);
    AgentRotateTo(1, 0.0f, 1.0f, 0);
    const uint32_t stop = agent->m_timeStopRotation;
    EXPECT_NE(0u, stop);
    AgentMoveToPoint(1, Pt(-1000, 0), 1.0f, 0, 0);
    EXPECT_EQ(stop, agent->m_timeStopRotation);
}

TEST_F(AgentTest, StopsAndTeamTokenNotifyFromTheAsyncWorld) {
    CAgent* agent = Enter(1, Traits());
    ASSERT_NE(nullptr, agent);
    AgentMoveToPoint(1, Pt(1000, 0), 1.0f, 1, 31);
    RunAsync(1000);
    AgentStopMoving(1, 32);
    EXPECT_FALSE(agent->IsMoving());
    EXPECT_NEAR(100.0f, AgentGetPosition2d(1).x, 0.01f);
    // The sync copy says nothing of movement or team tokens.
    Sync(1)->OrderMove(Pt(500, 0), 0, -1);
    Sync(1)->Halt();
    Sync(1)->SetTeamToken(0x61626364);
    agent->SetTeamToken(0x7778797A);
    RunAsync(0);
    const std::vector<uint32_t> kinds = Log().KindsOf(1);
    EXPECT_EQ(std::vector<uint32_t>({AGENT_NOTIFY_ENTERED, AGENT_NOTIFY_MOVE_STOPPED, AGENT_NOTIFY_TEAM_TOKEN}),
              kinds);
    EXPECT_EQ(32u, Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED)->value);
    EXPECT_EQ(0x7778797Au, Log().Last(1, AGENT_NOTIFY_TEAM_TOKEN)->value);
    EXPECT_EQ(0x7778797Au, AgentGetTeamToken(1));
}

TEST_F(AgentTest, InvisibilityReplacesTheAgent) {
    CAgent* agent = Enter(1, Traits());
    ASSERT_NE(nullptr, agent);
    CAgentGrid& grid = AgentGetContext()->world[WORLD_ASYNC].grid;
    ASSERT_TRUE(BitArrayTest(grid.Cell(0, 0, 0), 1));
    agent->SetFlags(AGENT_FLAG_PATHING | AGENT_FLAG_INVISIBLE);
    EXPECT_FALSE(BitArrayTest(grid.Cell(0, 0, 0), 1));      // no reach cells
    EXPECT_TRUE(BitArrayTest(grid.Cell(1, 0, 0), 1));       // the body stays
    agent->SetFlags(AGENT_FLAG_PATHING);
    EXPECT_TRUE(BitArrayTest(grid.Cell(0, 0, 0), 1));

    AgentMoveToPoint(1, Pt(1000, 0), 1.0f, 1, 0);
    AssertCapture asserts;
    agent->SetFlags(AGENT_FLAG_PATHING | AGENT_FLAG_INVISIBLE);
    EXPECT_TRUE(asserts.saw("!IsMoving()"));
}

TEST_F(AgentTest, CopyFromTheSyncAgent) {
    SetTime(1000);
    CAgent* agent = Enter(1, Traits());
    ASSERT_NE(nullptr, agent);
    CAgent* sync = Sync(1);
    sync->SetMoveSpeedAndFacing(0.5f, 4);
    sync->OrderMove(Pt(1000, 0), 0, -1);         // 50 units/s: stop at 21000
    AgentTimerAdvance(WORLD_SYNC, 1000);         // sync at 2000
    RunAsync(2000);                           // async ahead, at 3000
    agent->CopyFrom(sync, true);
    EXPECT_NEAR(100.0f, AgentGetPosition2d(1).x, 0.01f);
    EXPECT_TRUE(agent->IsMoving());
    EXPECT_EQ(4u, agent->m_facingCode);
    EXPECT_EQ(0.5f, agent->m_moveSpeed);
    EXPECT_NEAR(-1.0f, AgentGetFacingVector(1).x, 1e-6f);   // walking backwards
    RunAsync(19000);
    EXPECT_NE(nullptr, Log().Last(1, AGENT_NOTIFY_MOVE_REACHED));

    // A sync movement that ends before the async time: only the point.
    sync->OrderMove(Pt(1200, 0), 0, -1);         // from 50 at 2000: stop at 25000
    RunAsync(5000);                           // async at 27000
    agent->CopyFrom(sync, true);
    EXPECT_FALSE(agent->IsMoving());
    EXPECT_EQ(1200.0f, AgentGetPosition2d(1).x);
}

}  // namespace
