// Contacts and cells on the default map (no path data, so no obstacles and
// no pathable detour points): the head-on contact time, touching stops
// with kind 4, arrival at a target agent with kind 5, the combined-radius
// rules, team mates and invisible agents passed, cell-crossing times with
// their cap, and agents found only through the grid's cells.
#include "tests/engine/agent/agenttest.h"

namespace {

TEST_F(AgentTest, HeadOnContactStopsBoth) {
    SetTime(1000);
    Traits a, b;
    a.def = 6;
    a.x = 300;          // both in cell 0: each finds the other at once
    b.def = 7;
    b.x = 700;
    CAgent* first = Enter(1, a);
    CAgent* second = Enter(2, b);
    ASSERT_TRUE(first && second);
    RunAsync(0);
    AgentMoveToPoint(1, Pt(3000, 0), 1.0f, 1, 11);
    EXPECT_EQ(1000u + 3000u, first->m_timeRadiusEvent);    // toward a resting agent
    AgentMoveToPoint(2, Pt(-3000, 0), 1.0f, 1, 12);
    EXPECT_EQ(1000u + 1500u, first->m_timeRadiusEvent);    // both moving: 300 units at 200 a second
    EXPECT_EQ(1000u + 1500u, second->m_timeRadiusEvent);

    RunAsync(1499);
    EXPECT_EQ(nullptr, Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED));
    RunAsync(1);
    RunAsync(0);
    // No detour point is pathable here: both stop where they touch.
    const AgentNotification* stopA = Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED);
    const AgentNotification* stopB = Log().Last(2, AGENT_NOTIFY_MOVE_STOPPED);
    ASSERT_TRUE(stopA && stopB);
    EXPECT_EQ(11u, stopA->value);
    EXPECT_EQ(12u, stopB->value);
    EXPECT_EQ(0u, stopA->otherId);
    EXPECT_EQ(450.0f, AgentGetPosition2d(1).x);
    EXPECT_EQ(550.0f, AgentGetPosition2d(2).x);
    EXPECT_FALSE(first->IsMoving());
    EXPECT_FALSE(second->IsMoving());
    EXPECT_EQ(300.0f, Sync(1)->PositionAt(AgentGetTime()).x);  // the sync world saw none of it
}

TEST_F(AgentTest, TargetAgentReached) {
    SetTime(1000);
    Traits a, b;
    b.x = 500;
    CAgent* mover = Enter(1, a);
    CAgent* target = Enter(2, b);
    ASSERT_TRUE(mover && target);
    RunAsync(0);
    mover->m_moveTag = 21;
    mover->OrderMove(Pt(500, 0), 2, -1);
    // Same definition: 50 + 50 + the spacing 56 apart.
    EXPECT_EQ(1000u + 3440u, mover->m_timeRadiusEvent);
    RunAsync(5000);
    const AgentNotification* reached = Log().Last(1, AGENT_NOTIFY_MOVE_REACHED);
    ASSERT_NE(nullptr, reached);
    EXPECT_EQ(2u, reached->otherId);
    EXPECT_EQ(6u, reached->otherDef);
    EXPECT_EQ(21u, reached->value);
    EXPECT_NEAR(344.0f, AgentGetPosition2d(1).x, 0.2f);
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_EQ(0u, target->m_timeRadiusEvent);               // a resting agent is never tested
}

TEST_F(AgentTest, CombinedRadiusRules) {
    struct {
        uint32_t defB;
        uint32_t teamA, teamB;
        bool aTargetsB;
        float radius;
    } cases[] = {
        {6, 5, 5, false, 2 * 20.0f},            // team mates: twice the smaller team radius
        {6, 5, 5, true, 50 + 60 + 56.0f},       // unless one heads for the other
        {6, 5, 6, false, 50 + 60 + 56.0f},
        {6, 0, 0, false, 50 + 60 + 56.0f},
        {7, 5, 5, false, 50 + 60.0f},           // other definitions: the radii alone
    };
    uint32_t id = 1;
    for (const auto& c : cases) {
        Traits a, b;
        a.team = c.teamA;
        a.teamRadius = 20;
        b.def = c.defB;
        b.team = c.teamB;
        b.radius = 60;
        b.teamRadius = 30;
        b.x = 1000;
        CAgent* first = Enter(id++, a);
        CAgent* second = Enter(id++, b);
        ASSERT_TRUE(first && second);
        first->m_targetAgent = c.aTargetsB ? second->m_agentId : 0;
        EXPECT_EQ(c.radius * c.radius, AgentCombinedRadiusSq(first, second)) << c.defB << " " << c.teamB;
        EXPECT_EQ(c.radius * c.radius, AgentCombinedRadiusSq(second, first)) << c.defB << " " << c.teamB;
    }
    // The contact solve: never for no relative speed, 0 when touching.
    EXPECT_EQ(INFINITY, AgentContactTime(160000, 0, 0, 10000));
    EXPECT_EQ(0.0f, AgentContactTime(9999, 40000, -80000, 10000));
    EXPECT_EQ(1.5f, AgentContactTime(160000, 40000, -80000, 10000));
    EXPECT_EQ(INFINITY, AgentContactTime(160000, 40000, -10000, 10000));   // passes by
}

TEST_F(AgentTest, WhoIsPassedAndWhoStops) {
    struct {
        const char* name;
        uint32_t teamB;
        uint32_t flagsB;
        float offsetY;
        bool stop;
        bool otherReaches;
    } cases[] = {
        {"team mates 30 apart", 5, AGENT_FLAG_PATHING, 30, false, true},
        {"strangers 30 apart", 6, AGENT_FLAG_PATHING, 30, true, false},
        {"not pathing", 6, 0, 0, false, true},
        // Nobody meets an invisible agent; it still meets the others.
        {"invisible", 6, AGENT_FLAG_PATHING | AGENT_FLAG_INVISIBLE, 0, false, false},
    };
    for (const auto& c : cases) {
        Log().records.clear();
        Traits a, b;
        a.x = -500;
        a.team = 5;
        a.teamRadius = 10;
        b.x = 500;
        b.y = c.offsetY;
        b.team = c.teamB;
        b.teamRadius = 10;
        b.flags = c.flagsB;
        ASSERT_TRUE(Enter(1, a) && Enter(2, b)) << c.name;
        AgentMoveToPoint(1, Pt(500, 0), 1.0f, 1, 0);
        AgentMoveToPoint(2, Pt(-500, c.offsetY), 1.0f, 1, 0);
        RunAsync(12000);
        EXPECT_EQ(c.stop, Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED) != nullptr) << c.name;
        EXPECT_EQ(!c.stop, Log().Last(1, AGENT_NOTIFY_MOVE_REACHED) != nullptr) << c.name;
        EXPECT_EQ(c.otherReaches, Log().Last(2, AGENT_NOTIFY_MOVE_REACHED) != nullptr) << c.name;
        AgentDestroyAll(true);
    }
}

TEST_F(AgentTest, OnlyAgentsAheadWithin60Degrees) {
    struct {
        float bx, by;
        bool stop;
    } cases[] = {
        {300, 90, false},       // touching, but beside
        {260, -90, false},      // touching, behind
        {350, 80, true},        // touching, 58 degrees off the heading
    };
    for (const auto& c : cases) {
        Log().records.clear();
        Traits a, b;
        a.x = 300;
        b.def = 7;
        b.x = c.bx;
        b.y = c.by;
        ASSERT_TRUE(Enter(1, a) && Enter(2, b));
        AgentMoveToPoint(1, Pt(1500, 0), 1.0f, 1, 0);
        RunAsync(13000);
        EXPECT_EQ(c.stop, Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED) != nullptr) << c.bx << "," << c.by;
        EXPECT_EQ(!c.stop, Log().Last(1, AGENT_NOTIFY_MOVE_REACHED) != nullptr) << c.bx << "," << c.by;
        AgentDestroyAll(true);
    }
}

TEST_F(AgentTest, CellCrossingTimes) {
    SetTime(1000);
    Traits fast, slow;
    slow.maxSpeed = 10;
    slow.y = 1000;
    CAgent* a = Enter(1, fast);
    CAgent* b = Enter(2, slow);
    ASSERT_TRUE(a && b);
    RunAsync(0);
    // Resting: no crossing, obstacle or contact time.
    EXPECT_EQ(0u, a->m_timeCellCrossing);
    EXPECT_EQ(0u, a->m_timeObstacleCheck);
    EXPECT_EQ(0u, a->m_timeRadiusEvent);
    EXPECT_FALSE(a->IsLinked());
    AgentMoveToPoint(1, Pt(3000, 0), 1.0f, 1, 0);
    AgentMoveToPoint(2, Pt(3000, 1000), 1.0f, 1, 0);
    // Reach 50 + 28 from x = 0 to the cell edge at 2048, at 100 a second.
    EXPECT_EQ(1000u + 19700u, a->m_timeCellCrossing);
    EXPECT_EQ(1000u + 60000u, b->m_timeCellCrossing);       // capped
    const AgentCellRect before = a->m_cells[0];
    RunAsync(19700);
    EXPECT_EQ(before.x1 + 1, a->m_cells[0].x1);
    EXPECT_TRUE(BitArrayTest(AgentGetContext()->world[WORLD_ASYNC].grid.Cell(0, 1, 0), 1));
}

TEST_F(AgentTest, OnlyGridNeighboursMeet) {
    SetTime(1000);
    Traits a, b;
    a.x = -3500;
    b.def = 7;
    b.x = 3500;
    CAgent* left = Enter(1, a);
    CAgent* right = Enter(2, b);
    ASSERT_TRUE(left && right);
    AgentMoveToPoint(2, Pt(-3900, 0), 1.0f, 1, 0);
    AgentMoveToPoint(1, Pt(3900, 0), 1.0f, 1, 0);
    EXPECT_EQ(0u, left->m_timeRadiusEvent);     // too far: not in each other's cells
    EXPECT_EQ(0u, right->m_timeRadiusEvent);
    RunAsync(40000);
    ASSERT_NE(nullptr, Log().Last(1, AGENT_NOTIFY_MOVE_STOPPED));
    ASSERT_NE(nullptr, Log().Last(2, AGENT_NOTIFY_MOVE_STOPPED));
    EXPECT_NEAR(-50.0f, AgentGetPosition2d(1).x, 0.2f);
    EXPECT_NEAR(50.0f, AgentGetPosition2d(2).x, 0.2f);
}

}  // namespace
