// Character objects over the game connection: control handed by the
// server, monster flags and views, the timed turn of the standing
// character and its velocity poll sharing one timer element, keyboard
// walking and click moving on a path map, and the messages that tell the
// server how the character turns.
#include <gtest/gtest.h>

#include <math.h>

#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliobserver.h"
#include "support/testsupport.h"
#include "tests/engine/map/path/pathfixture.h"
#include "tests/qv/char/cli/charclitest.h"

namespace {

class QvCharObj : public CharCliServerTest {
protected:
    // The rotation messages (0x47) the server received: (angle, rate).
    std::vector<std::pair<float, float>> Rotations(unsigned atLeast) {
        std::vector<std::pair<float, float>> out;
        for (const TestLoginMsg& m : Received(0x47, atLeast))
            out.emplace_back(CharCliTestFloat(m.U32(4)), CharCliTestFloat(m.U32(8)));
        return out;
    }
};

// Row y -500..0: twelve strips of 100 from x 0; row y 0..500: three
// strips, a barrier at x 300.
TestPathLayer CharObjPathLayer() {
    TestPathLayer layer;
    TestPathPlane plane;
    for (int i = 0; i < 12; ++i)
        plane.traps.push_back(TestPathRect(100.0f * i, -500, 100.0f * (i + 1), 0));
    for (int i = 0; i < 3; ++i)
        plane.traps.push_back(TestPathRect(100.0f * i, 0, 100.0f * (i + 1), 500));
    layer.planes = {plane};
    return layer;
}

class QvCharObjWalk : public QvCharObj {
protected:
    void LoadMap() override { ASSERT_NE(nullptr, m_map.Load(CharObjPathLayer())); }
    PathMapFixture m_map;
};

}  // namespace

// Control comes with the server's value (bit 0x1) or, once the player is
// known, with the entry of the player's character; a removal ends it but
// keeps the player.  A team token that differs is logged, not fatal.
TEST_F(QvCharObj, ControlComesFromTheServer) {
    CharClientContext* context = CharCliGetContext();
    TeamToken(kTeam);
    EnterChar(5, CHAR_CLASS_PLAYER_BASE + 3);
    CharClientBase* object = Object(5);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(object, context->charList.Head());
    EXPECT_EQ(5u, object->m_timerTie);
    EXPECT_EQ(46u, object->m_weaponType);
    EXPECT_EQ(1u, object->m_moveFacing);
    EXPECT_EQ(1.0f, object->m_moveSpeed);
    EXPECT_TRUE(isinf(object->m_path[7].x));
    EXPECT_EQ(1.0f, object->m_faceDirection[0]);
    EXPECT_EQ(0u, CharCliGetControlledAgent());

    ServerValue(5, 1);
    EXPECT_EQ(5u, CharCliGetControlledAgent());
    EXPECT_EQ(3u, context->playerControlledId);
    EXPECT_TRUE(object->m_flags & CHAR_OBJ_FLAG_CONTROLLED);

    Leave(5);
    EXPECT_EQ(0u, CharCliGetControlledAgent());
    EXPECT_EQ(3u, context->playerControlledId);
    EXPECT_TRUE(context->charList.IsEmpty());

    TestLogLines log;
    EnterChar(6, CHAR_CLASS_PLAYER_BASE + 3, 0x616E696D);
    EXPECT_EQ(6u, CharCliGetControlledAgent());
    EXPECT_TRUE(log.Saw(L"CharCliNotify: agent 6 has team token 0x616E696D, the player's is 0x6F776E74"));
    EXPECT_TRUE(log.Saw(L"AgentViewCreateCharView2(agent 6, value 0x30000003, extra 3): no view"));

    // Only a player's character can be taken.
    CharCliMonsterClassGrow(context, 1, "test");
    EnterChar(7, CHAR_CLASS_MONSTER_BASE + 1);
    ServerValue(7, 1);
    EXPECT_TRUE(log.Saw(L"CharObjApplyPlayerFlags: agent 7 of class 0x20000001 is not a player: not controlled"));
    EXPECT_EQ(6u, CharCliGetControlledAgent());
}

// Monster flags come from the class record; a class not received or of no
// known base gets no view; a monster's name entry goes with it.
TEST_F(QvCharObj, MonsterFlagsViewsAndRemoval) {
    CharClientContext* context = CharCliGetContext();
    TestLogLines log;
    EnterChar(8, CHAR_CLASS_MONSTER_BASE + 4);
    EXPECT_TRUE(log.Saw(L"CharCliNotify: agent 8 of monster class 4 not received: no view"));
    EnterChar(9, 0x10000001);
    EXPECT_TRUE(log.Saw(L"neither monster nor player: no view"));

    CharCliMonsterClassGrow(context, 4, "test")->record[4] = 0x1030;
    CharCliAgentEntryGrow(context, 10, "test")->name.Set(L"wolf");
    EnterChar(10, CHAR_CLASS_MONSTER_BASE + 4);
    ASSERT_NE(nullptr, Object(10));
    EXPECT_EQ(0x38u, Object(10)->m_flags);
    EXPECT_TRUE(log.Saw(L"AgentViewCreateCharView(agent 10, value 0x20000004): no view"));
    Leave(10);
    EXPECT_TRUE(context->agentTable[10].name.IsAbsent());
}

// The standing controlled character turns toward its facing direction 250
// ms after the change: 60 degrees and more at the full rate, less in
// proportion, nothing below 6 degrees; each turn is told to the server.
TEST_F(QvCharObj, FacingStepTurnsTheStandingCharacter) {
    CharClientBase* object = ControlledChar(5, 3);
    ASSERT_NE(nullptr, object);
    CharObjSetAutoFace(object, true);
    const struct {
        float degrees;
        float rate;     // 0: no turn
    } cases[] = {{90, 2.0943952f}, {60, 2.0943952f}, {-30, 1.0471976f}, {5, 0}};
    unsigned sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const float a = c.degrees * 3.14159265f / 180;
        CharObjSetFaceDirection(object, AgentVec2{cosf(a), sinf(a)});
        EXPECT_TRUE(object->m_timerFlags & CHAR_OBJ_TIMER_FACING);
        AgentTimerAdvance(WORLD_SYNC, 249);
        EXPECT_TRUE(object->m_timerFlags & CHAR_OBJ_TIMER_FACING);
        AgentTimerAdvance(WORLD_SYNC, 1);
        EXPECT_FALSE(object->m_timerFlags & CHAR_OBJ_TIMER_FACING);
        if (c.rate) {
            const auto rotations = Rotations(++sent);
            ASSERT_EQ(sent, rotations.size());
            EXPECT_NEAR(a, rotations.back().first, 1e-5);
            EXPECT_NEAR(c.rate, rotations.back().second, 1e-5);
            EXPECT_NEAR(c.rate, object->m_sentRate, 1e-5);
        } else {
            EXPECT_EQ(sent, Rotations(0).size());
        }
    }
    // Keyboard turning sends (+infinity, input) once.
    CharObjRotate(object, 0.5f);
    CharObjRotate(object, 0.5f);
    const auto rotations = Rotations(sent + 1);
    ASSERT_EQ(sent + 1, rotations.size());
    EXPECT_TRUE(isinf(rotations.back().first) && rotations.back().first > 0);
    EXPECT_EQ(0.5f, rotations.back().second);
}

// Both pending steps share one queue element at the earlier due time,
// compared across the wrap of the clock; the poll lasts 2000 ms after the
// last move; with nothing pending the element leaves the queue.
TEST_F(QvCharObj, StepsShareOneTimerElementAcrossTheWrap) {
    CharClientBase* object = ControlledChar(5, 3);
    ASSERT_NE(nullptr, object);
    Deliver({0x20, 0xFFFFFFA0u});
    CharObjSetAutoFace(object, true);
    CharObjMarkMoved(object);
    ASSERT_TRUE(object->IsLinked());
    EXPECT_EQ(0x3u, object->m_timerFlags);
    EXPECT_EQ(0x9Au, object->m_timerDue[0]);
    EXPECT_EQ(0x04u, object->m_timerDue[1]);
    EXPECT_EQ(0x04u, object->GetTargetMs());
    AgentTimerAdvance(WORLD_SYNC, 100);
    EXPECT_EQ(0x68u, object->GetTargetMs());        // the next poll, before the turn
    AgentTimerAdvance(WORLD_SYNC, 150);
    EXPECT_EQ(0x2u, object->m_timerFlags);          // the turn ran
    AgentTimerAdvance(WORLD_SYNC, 1650);
    EXPECT_TRUE(object->m_timerFlags & CHAR_OBJ_TIMER_POLL);
    AgentTimerAdvance(WORLD_SYNC, 100);
    EXPECT_EQ(0u, object->m_timerFlags);
    EXPECT_FALSE(object->IsLinked());

    // The scheduler itself: mask 0 unlinks, the earliest of the masked times.
    const uint32_t now = AgentGetTime();
    const uint32_t times[3] = {now + 100, now + 50, now + 300};
    AgentTimerSetEarliest(object, 0x3, 3, times);
    EXPECT_EQ(now + 50, object->GetTargetMs());
    AgentTimerSetEarliest(object, 0x5, 3, times);
    EXPECT_EQ(now + 100, object->GetTargetMs());
    AgentTimerSetEarliest(object, 0, 3, times);
    EXPECT_FALSE(object->IsLinked());
}

// Keyboard walking: the walk ends at the barrier, the base speed follows the
// facing code; each arrival starts the next stored leg with a new tag, an
// arrival of another tag ends the path; a dead character only gives up its
// client control.
TEST_F(QvCharObjWalk, KeyboardWalkLegsAndSpeeds) {
    CharClientBase* object = ControlledChar(5, 3, 50, 250);
    ASSERT_NE(nullptr, object);
    const struct {
        uint32_t facing;
        float speed;
    } speeds[] = {{5, 0.66f}, {8, 0.75f}, {1, 1.0f}};
    for (const auto& s : speeds) {
        SCOPED_TRACE(s.facing);
        EXPECT_TRUE(CharObjMoveDirection(object, AgentPoint{50, 250, 0, 0}, AgentVec2{1, 0}, AgentVec2{1000, 0},
                                         s.facing));
        EXPECT_EQ(s.speed, object->m_moveSpeed);
        EXPECT_EQ(s.facing, object->m_moveFacing);
        EXPECT_EQ(0u, object->m_pathFacing);
        EXPECT_NEAR(100 * s.speed, AgentGetVelocity(5).x, 0.5f);
    }
    // A walk that ends within 1 of its start has nowhere to go.
    const uint32_t before = object->m_pathTag;
    EXPECT_FALSE(CharObjMoveDirection(object, AgentPoint{50, 250, 0, 0}, AgentVec2{1, 0}, AgentVec2{0.1f, 0}, 1));
    EXPECT_EQ(before, object->m_pathTag);
    ASSERT_TRUE(CharObjMoveDirection(object, AgentPoint{50, 250, 0, 0}, AgentVec2{1, 0}, AgentVec2{1000, 0}, 1));
    // Two more legs after the walk's end at the barrier (x 300).
    object->m_path[0] = {200, 400, 0, 0};
    object->m_path[1] = {100, 400, 0, 0};
    const uint32_t tag = object->m_pathTag;
    AgentTimerAdvance(WORLD_ASYNC, 3000);       // 250 units at 100 a second, then on
    AgentTimerAdvance(WORLD_ASYNC, 0);
    EXPECT_EQ(tag + 1, object->m_pathTag);
    EXPECT_EQ(100.0f, object->m_path[0].x);
    EXPECT_TRUE(isinf(object->m_path[1].x));

    AgentNotification other = {AGENT_NOTIFY_MOVE_REACHED, 5, QV_AGENTDEF_CHAR, object, 0, 0, nullptr, 99};
    CharCliNotify(&other);
    EXPECT_EQ(0u, object->m_pathTag);
    EXPECT_TRUE(isinf(object->m_path[0].x));

    CharObjStop(object);
    CharObjSetStatus(object, CHAR_STATUS_DEAD);
    EXPECT_TRUE(CharObjMoveDirection(object, AgentPoint{50, 250, 0, 0}, AgentVec2{1, 0}, AgentVec2{1000, 0}, 1));
    EXPECT_EQ(0u, object->m_pathTag);
    EXPECT_TRUE(CharObjMoveToPosition(object, AgentPoint{250, 250, 0, 0}));
    EXPECT_EQ(0u, object->m_pathTag);
}

// Click moving walks toward the target at full speed facing forward.
TEST_F(QvCharObjWalk, ClickMoveWalksTowardTheTarget) {
    CharClientBase* object = ControlledChar(5, 3, 50, -250);
    ASSERT_NE(nullptr, object);
    object->m_moveDirection[0] = 1;
    EXPECT_TRUE(CharObjMoveToPosition(object, AgentPoint{1150, -250, 0, 0}));
    EXPECT_EQ(1u, object->m_pathTag);
    EXPECT_EQ(0.0f, object->m_moveDirection[0]);
    EXPECT_EQ(1u, object->m_pathFacing);
    EXPECT_EQ(1.0f, object->m_faceDirection[0]);
    EXPECT_TRUE(object->m_timerFlags & CHAR_OBJ_TIMER_POLL);
    EXPECT_NEAR(100.0f, AgentGetVelocity(5).x, 0.5f);
    // Within 1 of the target: nothing to walk.
    const uint32_t tag = object->m_pathTag;
    EXPECT_TRUE(CharObjMoveToPosition(object, AgentPoint{50.5f, -250, 0, 0}));
    EXPECT_EQ(tag, object->m_pathTag);
}

// The server's words for a character: a new team token re-tells the view
// its allegiance, bit 0x2 of the value starts a new map view, value
// messages lock the character and record who acted on it, and stat
// increments float their numbers over the controlled character.
TEST_F(QvCharObj, ServerWordsForTheCharacter) {
    CharClientContext* context = CharCliGetContext();
    CharClientBase* object = ControlledChar(5, 3);
    ASSERT_NE(nullptr, object);
    EnterChar(6, CHAR_CLASS_PLAYER_BASE + 4, kTeam, 300, 400);
    TestLogLines log;
    Deliver({0x30, 6, 0x616E696D});
    // The allegiance goes to the agent's character view (none here).
    EXPECT_FALSE(log.Saw(L"AgentViewCharQueueEffect8"));

    context->keyedTextArray.push_back({});
    context->lastSentPosition = {1, 2, 0, 0};
    ServerValue(5, 2);
    EXPECT_TRUE(context->keyedTextArray.empty());
    EXPECT_TRUE(isinf(context->lastSentPosition.x));

    CharObjApplyValue(object, 8, 0, 1);
    EXPECT_TRUE(object->m_flags & CHAR_OBJ_FLAG_LOCKED);
    CharObjRotate(object, 1.0f);
    EXPECT_EQ(0.0f, object->m_rotateInput);
    CharObjApplyValue(object, 8, 0, 0);
    EXPECT_FALSE(object->m_flags & CHAR_OBJ_FLAG_LOCKED);
    CharObjApplyFloat(object, 51, 2.5f);
    CharObjApplyValue(object, 4, 6, 0);
    EXPECT_EQ(300.0f, object->m_sourcePoint.x);
    EXPECT_EQ(400.0f, object->m_sourcePoint.y);
    EXPECT_NE(0u, object->m_engageTime);
    EXPECT_EQ(0.0f, object->m_valueF);
    CharObjApplyValue(object, 13, 0, 0x5);
    EXPECT_EQ(0x5u, object->m_hiddenParts);

    Deliver({0xEF, 1, 5});
    Deliver({0xEF, 0, 7});
    Deliver({0xEF, 11, 0xFFFFFFFFu});
    // The numbers go to the controlled character's view (none here).
    EXPECT_FALSE(log.Saw(L"not built"));
}
