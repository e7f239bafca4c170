// The agent model: both worlds, the definitions and their notifications,
// the refusals of server ids and factories, the getters' absence answers,
// the world rectangle and its grid, and removal delivering kind 1 once and
// deleting both copies.
#include "tests/engine/agent/agenttest.h"

#include <math.h>

#include <algorithm>

namespace {

TEST_F(AgentTest, EnterNotifyAndRemove) {
    uint32_t def = 99;
    void* user = &def;
    EXPECT_FALSE(AgentGetDefInfo(5, &def, &user));      // beyond the array
    EXPECT_EQ(0u, def);
    EXPECT_EQ(nullptr, user);
    EXPECT_FALSE(AgentIsActive(5));

    Traits traits;
    traits.def = 7;
    traits.creationParam = 1234;
    ASSERT_NE(nullptr, Enter(5, traits));
    ASSERT_NE(nullptr, Enter(3, traits));
    EXPECT_EQ(2u, Log().factoryCalls);                  // the sync copy only
    def = 99;
    EXPECT_FALSE(AgentGetDefInfo(4, &def, &user));      // an empty slot
    EXPECT_EQ(0u, def);
    ASSERT_TRUE(AgentGetDefInfo(5, &def, &user));
    EXPECT_EQ(7u, def);
    EXPECT_NE(nullptr, user);

    RunAsync(0);     // delivers kind 0
    ASSERT_EQ(2u, Log().records.size());
    const AgentNotification* entered = Log().Last(5, AGENT_NOTIFY_ENTERED);
    ASSERT_NE(nullptr, entered);
    EXPECT_EQ(1234u, entered->value);
    EXPECT_EQ(7u, entered->agentDef);
    EXPECT_EQ(user, entered->user);

    // Removal begins: inactive at once, deleted when kind 1 is delivered.
    Sync(5)->BeginRemoval();
    Async(5)->BeginRemoval();
    EXPECT_FALSE(AgentIsActive(5));
    EXPECT_TRUE(AgentIsActive(3));
    // Anything said about it now is dropped.
    AgentTestGetLog().records.clear();
    AgentContext* context = AgentGetContext();
    context->notifyQueue.Post(AGENT_NOTIFY_SERVER_VALUE, 5, 5, 1);
    context->notifyQueue.Post(AGENT_NOTIFY_SERVER_VALUE, 3, 5, 1);
    AgentTimerAdvance(WORLD_SYNC, 0);
    EXPECT_EQ(std::vector<uint32_t>{AGENT_NOTIFY_REMOVED}, Log().KindsOf(5));
    EXPECT_TRUE(Log().KindsOf(3).empty());
    EXPECT_EQ(nullptr, Sync(5));
    EXPECT_EQ(nullptr, Async(5));
    EXPECT_FALSE(AgentGetDefInfo(5, &def, &user));

    // The id can enter again, and everything leaves with AgentDestroyAll.
    ASSERT_NE(nullptr, Enter(5, traits));
    EXPECT_EQ(0u, AgentDestroyAll(true));
    EXPECT_EQ(nullptr, Sync(3));
    EXPECT_EQ(nullptr, Async(5));
    const std::vector<uint32_t> kinds = Log().KindsOf(3);
    EXPECT_EQ(1, std::count(kinds.begin(), kinds.end(), (uint32_t)AGENT_NOTIFY_REMOVED));
}

// A sync copy whose async twin could not be made (the handler of the
// agent-enters message meets that only when memory runs out, which no test
// can bring about) is removed alone: kind 0 and kind 1 reach the view, the
// sync copy is deleted, and nothing asserts.  Removed the ordinary way, the
// missing twin is still a fault.
TEST_F(AgentTest, SyncCopyWithoutItsTwinIsRemovedAlone) {
    AgentCreateParams params = {};
    params.agentId = 4;
    params.agentDef = 6;
    params.classValue = 6;
    params.flags = AGENT_FLAG_PATHING;
    params.point = Pt(100, 200);
    params.facing = AgentVec2{1, 0};
    params.facingCode = 1;
    params.maxSpeed = 100.0f;
    params.moveSpeed = 1.0f;
    params.boundingRadius = 50.0f;
    params.targetPoint = AgentPointInvalid();
    params.segmentPoint = AgentPointInvalid();
    for (bool alone : {true, false}) {
        SCOPED_TRACE(alone ? "removed alone" : "removed as both");
        Log().records.clear();
        CAgent* sync = AgentCreate(WORLD_SYNC, params);
        ASSERT_NE(nullptr, sync);
        AssertCapture asserts;
        if (alone)
            AgentRemoveWithoutTwin(sync);
        else
            sync->BeginRemoval();
        AgentTimerAdvance(WORLD_SYNC, 0);
        EXPECT_EQ((std::vector<uint32_t>{AGENT_NOTIFY_ENTERED, AGENT_NOTIFY_REMOVED}), Log().KindsOf(4));
        EXPECT_EQ(nullptr, Sync(4));
        EXPECT_EQ(alone ? 0u : 1u, asserts.count());
        EXPECT_EQ(!alone, asserts.saw("agentPtr"));
        EXPECT_EQ(0u, AgentGetContext()->track.agentCount);
    }
}

TEST_F(AgentTest, GettersAssertOnAbsentAgents) {
    ASSERT_NE(nullptr, Enter(4, Traits()));
    struct {
        uint32_t id;
        const char* expression;
    } cases[] = {{40, "index < m_count"}, {2, "ptr"}};
    for (const auto& c : cases) {
        AssertCapture asserts;
        AgentGetPosition(c.id);
        AgentGetVelocity(c.id);
        AgentGetTeamToken(c.id);
        AgentStopMoving(c.id, 0);
        EXPECT_EQ(4u, asserts.count()) << c.id;
        EXPECT_TRUE(asserts.saw(c.expression)) << c.id;
        EXPECT_FALSE(AgentIsActive(c.id));
    }
}

TEST_F(AgentTest, RefusedAgentsAreLogged) {
    // The client modules register definitions 1-5 in every context: 5 is
    // taken back here to stand for a definition nobody registered.
    AgentDefRegister(5, nullptr);
    ASSERT_NE(nullptr, Enter(9, Traits()));
    struct {
        uint32_t id;
        uint32_t def;
        bool noProc;
        const wchar_t* line;
    } cases[] = {
        {0, 6, false, L"AgentCreate: agent id 0 refused"},
        {AGENT_ID_LIMIT, 6, false, L"refused (ids are 1 to"},
        {0xFFFFFFFFu, 6, false, L"AgentCreate: agent id 4294967295 refused"},
        {10, 5, false, L"definition 5, which is not registered"},
        {10, 12, false, L"definition 12, which is not registered"},
        {10, 6, true, L"gave agent 10 no procedure"},
        {9, 6, false, L"agent 9 exists already in world 0"},
    };
    for (const auto& c : cases) {
        AssertCapture asserts;
        TestLogLines log;
        Log().giveNoProc = c.noProc;
        Traits traits;
        traits.def = c.def;
        EXPECT_EQ(nullptr, Enter(c.id, traits)) << c.id;
        EXPECT_TRUE(log.Saw(c.line)) << c.id;
        EXPECT_EQ(0u, asserts.count()) << c.id;
        Log().giveNoProc = false;
    }
    EXPECT_EQ(nullptr, Sync(10));
    EXPECT_EQ(nullptr, Async(10));
    // Nothing was grown for the refused ids.
    EXPECT_LT(AgentGetContext()->world[WORLD_SYNC].agentArray.Count(), 11u);
}

TEST_F(AgentTest, WorldDimsAndGrid) {
    // The default map: (-3072, 3072) grown by 1024.
    const AgentRect& dims = AgentGetContext()->worldDims;
    EXPECT_EQ(-4096.0f, dims.x0);
    EXPECT_EQ(4096.0f, dims.y1);

    AgentSetWorldDims(AgentRect{-10000, -8000, 10000, 8000});
    const AgentCellRect& cells = AgentGetContext()->world[WORLD_ASYNC].grid.m_dims;
    EXPECT_EQ(-6, cells.x0);
    EXPECT_EQ(-5, cells.y0);
    EXPECT_EQ(6, cells.x1);
    EXPECT_EQ(5, cells.y1);
    EXPECT_EQ(12u * 10u, AgentGetContext()->world[WORLD_SYNC].grid.CellCount());

    // Cells beyond a signed byte: refused, the grid stays.
    TestLogLines log;
    AgentSetWorldDims(AgentRect{-1000, -1000, 300000, 1000});
    EXPECT_TRUE(log.Saw(L"AgentSetWorldDims: rectangle"));
    EXPECT_EQ(6, AgentGetContext()->world[WORLD_ASYNC].grid.m_dims.x1);
    EXPECT_EQ(-11024.0f, AgentGetContext()->worldDims.x0);
    AgentSetWorldDims(AgentRect{NAN, 0, 10, 10});
    EXPECT_EQ(-11024.0f, AgentGetContext()->worldDims.x0);
}

TEST_F(AgentTest, PositionClampedToTheWorld) {
    CAgent* agent = Enter(1, Traits());
    ASSERT_NE(nullptr, agent);
    // The grid reaches past the world rectangle; the position never does.
    agent->OrderMove(Pt(6000, 0), 0, -1);
    RunAsync(50000);
    const AgentPoint p = agent->PositionAt(AgentTimerGetTime(WORLD_ASYNC) - 1000);
    EXPECT_EQ(4096.0f, p.x);
}

}  // namespace
