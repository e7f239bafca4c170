// The agent messages and the server clock, every message sent by the test
// game server over the client's real game connection: time steps and sets
// with the drift they leave, the client clock's rate, the lag messages on
// the wire, agents entering and leaving, the changes the client's own
// steering is spared, and records a broken server could send, which are
// logged and dropped without an assertion or a half-made agent.
#include <gtest/gtest.h>

#include <string.h>
#include <functional>
#include <vector>

#include "engine/agent/agint.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"
#include "qv/agentview/agentmsg.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/engine/agent/agenttest.h"
#include "tests/engine/event/eventtest.h"

namespace {

unsigned s_agentMsgSeen;

int AgentMsgCountHook(const void*, void*) {
    ++s_agentMsgSeen;
    return 1;
}

uint32_t AgentMsgWord(float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    return w;
}

// The unpacked agent-enters record of a resting agent.
struct AgentMsgEnter {
    uint32_t id = 1, classValue = 6, def = 6, flags = AGENT_FLAG_PATHING;
    float x = 0, y = 0;
    uint32_t plane = 0;
    float facingX = 1, facingY = 0;
    uint32_t facingCode = 1;
    float maxSpeed = 100, moveSpeed = 1, radius = 50;
    uint32_t team = 0;
    float teamRadius = 0;
    uint32_t stopTime = 0, rotationStopTime = 0, segmentStart = 0, detours = 0;
    float vx = 0, vy = 0, targetX = 0, targetY = 0;
    uint32_t targetPlane = 0, targetAgent = 0;
    float segX = 0, segY = 0;
    uint32_t segPlane = 0;

    std::vector<uint32_t> Words() const {
        auto w = AgentMsgWord;
        return {0x21, id, classValue, def, flags, w(x), w(y), plane, w(facingX), w(facingY), facingCode,
                w(maxSpeed), w(moveSpeed), w(radius), team, w(teamRadius), stopTime, rotationStopTime,
                segmentStart, detours, w(vx), w(vy), w(targetX), w(targetY), targetPlane, targetAgent,
                w(segX), w(segY), segPlane};
    }
};

const uint32_t kAgentMsgStart = 0xFFFFFF00u;    // the clocks wrap during the tests

class AgentMsg : public ::testing::Test {
protected:
    void SetUp() override {
        AgentTestGetLog() = AgentTestLog();
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        MapRect rect;
        MapGetRect(&rect);
        AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
        AgentTestRegisterDefs();
        AgentMsgSetRecvHook(AgentMsgCountHook);
        m_session = new TestGameSession(m_context.Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        ASSERT_EQ(AgentGetGameConn(), GcGetGameConn());
        Deliver({0x20, kAgentMsgStart});
    }
    void TearDown() override {
        AgentDestroyAll(true);
        delete m_session;
        AgentMsgSetRecvHook(nullptr);
        MapClose();
    }

    // Sends a record and waits until the client has handled it.
    void Deliver(const std::vector<uint32_t>& words) {
        const unsigned seen = s_agentMsgSeen;
        m_server.SendWords(words);
        ASSERT_TRUE(m_session->RunUntil([&] { return s_agentMsgSeen > seen; })) << "message " << words[0];
    }
    void Enter(const AgentMsgEnter& e) { Deliver(e.Words()); }
    // A frame of the client: its lag messages leave at once.
    void Frame(unsigned ms) {
        AgentUpdate(ms);
        MsgFlushQueueFlush(m_session->flushQueue);
    }
    static uint32_t SyncTime() { return AgentTimerGetTime(WORLD_SYNC); }
    static uint32_t AsyncTime() { return AgentTimerGetTime(WORLD_ASYNC); }
    static AgentContext* Context() { return AgentGetContext(); }
    static CAgent* Sync(uint32_t id) { return AgentFind(WORLD_SYNC, id); }
    static CAgent* Async(uint32_t id) { return AgentFind(WORLD_ASYNC, id); }
    static AgentTestLog& Log() { return AgentTestGetLog(); }

    TestGameServer m_server;
    EventTestContext m_context;
    TestGameSession* m_session = nullptr;
};

TEST_F(AgentMsg, TimeSetSetsBothClocksAndClearsTheDrift) {
    Frame(100);
    Deliver({0x1f, 400});
    EXPECT_EQ(300, Context()->drift);
    Deliver({0x20, 5});
    EXPECT_EQ(5u, SyncTime());
    EXPECT_EQ(5u, AsyncTime());
    EXPECT_EQ(0, Context()->drift);
    EXPECT_EQ(0u, Context()->msSinceStep);
}

// A step measures the drift; small drifts are left to the rate control,
// a client clock more than a second behind jumps, one more than ten
// seconds ahead runs out half the range and is realigned by the next step.
TEST_F(AgentMsg, TimeStepsAndTheDrift) {
    const struct {
        unsigned frame, step;
        int32_t storedDrift;
        uint32_t asyncAfter;    // from the start
    } cases[] = {
        {100, 1000, 900, 100},        // 900 behind: nothing advanced
        {100, 1101, 0, 1101},         // 1001 behind: advanced at once
        {100, 100, 0, 100},
        {200, 149, -51, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Deliver({0x20, kAgentMsgStart});
        Frame(c.frame);
        Deliver({0x1f, c.step});
        EXPECT_EQ(kAgentMsgStart + c.step, SyncTime());
        EXPECT_EQ(c.storedDrift, Context()->drift);
        EXPECT_EQ(kAgentMsgStart + c.asyncAfter, AsyncTime());
    }

    // Ahead by more than 10 s: frames of a second with empty steps between.
    Deliver({0x20, kAgentMsgStart});
    bool jumped = false;
    for (int i = 0; i < 20 && !jumped; ++i) {
        Frame(1000);
        const uint32_t before = AsyncTime();
        Deliver({0x1f, 0});
        jumped = AsyncTime() != before;
        if (jumped) {
            EXPECT_LT((int32_t)(SyncTime() - before), -10000);
            EXPECT_EQ(before + 0x7FFFFFFFu, AsyncTime());
        }
    }
    ASSERT_TRUE(jumped);
    EXPECT_EQ(0, Context()->drift);
    Deliver({0x1f, 0});
    EXPECT_EQ(SyncTime(), AsyncTime());
}

TEST_F(AgentMsg, ClientClockRate) {
    // Without steps the clock slows from 1250 ms and stops at 3250 ms.
    const struct {
        unsigned ms;
        uint32_t rate;
    } slow[] = {{1249, 32}, {1999, 21}, {2250, 16}, {3249, 1}, {3250, 0}};
    for (const auto& c : slow) {
        SCOPED_TRACE(c.ms);
        Deliver({0x20, kAgentMsgStart});
        const uint32_t carry = Context()->track.carry;
        Frame(c.ms);
        EXPECT_EQ(kAgentMsgStart + (c.rate * c.ms + carry) / 32, AsyncTime());
    }

    // 31/32 while the client is more than 50 ms ahead: 32 frames of 1 ms
    // give 31 ms, the first none.
    Deliver({0x20, kAgentMsgStart});
    Frame(100);
    Deliver({0x1f, 0});
    ASSERT_EQ(-100, Context()->drift);
    Context()->track.carry = 0;
    const uint32_t start = AsyncTime();
    Frame(1);
    EXPECT_EQ(start, AsyncTime());
    for (int i = 1; i < 32; ++i)
        Frame(1);
    EXPECT_EQ(start + 31, AsyncTime());

    // 33/32 while it is more than 250 ms behind: 60 frames of 16 ms give 990.
    Deliver({0x20, kAgentMsgStart});
    Frame(100);
    Deliver({0x1f, 1000});
    ASSERT_EQ(900, Context()->drift);
    Context()->track.carry = 0;
    const uint32_t behind = AsyncTime();
    for (int i = 0; i < 60; ++i)
        Frame(16);
    EXPECT_EQ(behind + 990, AsyncTime());
}

// 0xc on the frame that crosses 1250 ms without a step, 0xd on the first
// frame after the next step; each the bare id on the wire, and nothing
// while there is no connection.
TEST_F(AgentMsg, LagMessages) {
    Frame(1000);
    Frame(249);
    Frame(1);
    Frame(500);
    ASSERT_TRUE(m_session->RunUntil([this] { return m_server.Has(AGENT_MSG_LAG_BEGIN); }));
    Deliver({0x1f, 10});
    Frame(10);
    Frame(10);
    ASSERT_TRUE(m_session->RunUntil([this] { return m_server.Has(AGENT_MSG_LAG_END); }));

    MsgConn* conn = AgentGetGameConn();
    AgentSetGameConn(nullptr);
    Frame(1300);
    Deliver({0x1f, 10});
    Frame(10);
    AgentSetGameConn(conn);
    Frame(1300);
    ASSERT_TRUE(m_session->RunUntil([this] { return m_server.Count(AGENT_MSG_LAG_BEGIN) == 2; }));
    std::vector<unsigned> ids;
    for (const TestLoginMsg& m : m_server.Messages()) {
        if (m.id == AGENT_MSG_LAG_BEGIN || m.id == AGENT_MSG_LAG_END) {
            ids.push_back(m.id);
            EXPECT_EQ(2u, m.wireBytes);
        }
    }
    EXPECT_EQ((std::vector<unsigned>{0xc, 0xd, 0xc}), ids);
}

TEST_F(AgentMsg, StepsOf2To31MsOrMoreAreRefused) {
    TestLogLines log;
    Deliver({0x1f, 0x80000000u});
    EXPECT_EQ(kAgentMsgStart, SyncTime());
    EXPECT_TRUE(log.Saw(L"a time step of 2^31 ms or more"));
}

TEST_F(AgentMsg, EnterMovesTheServerTimesOntoEachClock) {
    Frame(100);                             // async 100 ms ahead
    AgentMsgEnter e;
    e.stopTime = kAgentMsgStart + 156;      // 0 on the sync clock + 100 -> 1 on the async clock
    e.vx = 10;
    e.targetX = e.segX = 2.56f;
    e.rotationStopTime = kAgentMsgStart + 10;
    e.segmentStart = kAgentMsgStart - 5;
    Deliver({0x1f, 0});
    Enter(e);
    // The step measured -100: nothing advanced.
    ASSERT_TRUE(Sync(1) && Async(1));
    EXPECT_EQ(kAgentMsgStart + 156, Sync(1)->m_timeStopMovement);
    EXPECT_EQ(1u, Async(1)->m_timeStopMovement);
    EXPECT_EQ(kAgentMsgStart + 10, Sync(1)->m_timeStopRotation);
    EXPECT_EQ(kAgentMsgStart + 110, Async(1)->m_timeStopRotation);
    EXPECT_EQ(kAgentMsgStart - 5, Async(1)->m_timeSegmentStart);     // not converted
    EXPECT_EQ((std::vector<uint32_t>{AGENT_NOTIFY_ENTERED}), Log().KindsOf(1));
}

// Every refused record leaves no agent in either world.
TEST_F(AgentMsg, EnterIsCheckedWhole) {
    // The client modules register definitions 1-5 in every context: 3 is
    // taken back here to stand for a definition without a factory.
    AgentDefRegister(3, nullptr);
    const float nan = NAN, inf = INFINITY;
    const struct {
        const char* what;
        std::function<void(AgentMsgEnter&)> change;
    } cases[] = {
        {"id 0", [](AgentMsgEnter& e) { e.id = 0; }},
        {"id past the limit", [](AgentMsgEnter& e) { e.id = AGENT_ID_LIMIT; }},
        {"definition 0", [](AgentMsgEnter& e) { e.def = 0; }},
        {"definition 9", [](AgentMsgEnter& e) { e.def = 9; }},
        {"definition without factory", [](AgentMsgEnter& e) { e.def = 3; }},
        {"invalid position", [inf](AgentMsgEnter& e) { e.x = e.y = inf; }},
        {"outside the world", [](AgentMsgEnter& e) { e.x = 1e6f; }},
        {"NaN position", [nan](AgentMsgEnter& e) { e.y = nan; }},
        {"facing code 16", [](AgentMsgEnter& e) { e.facingCode = 16; }},
        {"NaN facing", [nan](AgentMsgEnter& e) { e.facingX = nan; }},
        {"negative max speed", [](AgentMsgEnter& e) { e.maxSpeed = -1; }},
        {"infinite radius", [inf](AgentMsgEnter& e) { e.radius = inf; }},
        {"team radius above radius", [](AgentMsgEnter& e) { e.teamRadius = 60; }},
        {"move speed 0", [](AgentMsgEnter& e) { e.moveSpeed = 0; }},
        {"move speed above 1", [](AgentMsgEnter& e) { e.moveSpeed = 1.5f; }},
        {"moving to nowhere", [inf](AgentMsgEnter& e) { e.stopTime = 5; e.segX = e.targetX = inf; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestLogLines log;
        AgentMsgEnter e;
        e.id = 7;
        c.change(e);
        Enter(e);
        EXPECT_EQ(nullptr, Sync(e.id));
        EXPECT_EQ(nullptr, Async(e.id));
        EXPECT_EQ(nullptr, Sync(7));
        EXPECT_TRUE(log.Saw(L"message 0x21"));
    }
    // An id in use keeps its agent.
    AgentMsgEnter e;
    Enter(e);
    e.x = 500;
    Enter(e);
    EXPECT_EQ(0.0f, Sync(1)->m_point.x);
    EXPECT_EQ(1u, Log().factoryCalls);
}

// Messages for an agent that does not exist or is being removed are logged
// and dropped; 0x23 alone ignores a missing agent silently.
TEST_F(AgentMsg, MessagesForMissingAgentsAreDropped) {
    AgentMsgEnter e;
    e.id = 2;
    Enter(e);
    Deliver({0x23, 0, 0});      // all removed, not yet delivered
    ASSERT_TRUE(Sync(2) && (Sync(2)->m_flags & INTERNAL_FLAG_DESTROYING));
    const std::vector<std::vector<uint32_t>> records = {
        {0x22, 9}, {0x24, 9, 0}, {0x25, 9, 1}, {0x26, 9, AgentMsgWord(1), 0, 1}, {0x27, 9, 0},
        {0x28, 9, AgentMsgWord(1)}, {0x29, 9}, {0x2a, 9, 0, 0, 0, 0}, {0x2b, 9, 0, 0, 0, 0, 2},
        {0x2c, 9, AgentMsgWord(1), 1}, {0x2d, 9, 0, 0, 0}, {0x2e, 9}, {0x2f, 9, 0, AgentMsgWord(1)},
        {0x30, 9, 5},
    };
    for (uint32_t id : {9u, 2u}) {
        for (std::vector<uint32_t> words : records) {
            SCOPED_TRACE(words[0]);
            words[1] = id;
            TestLogLines log;
            Deliver(words);
            EXPECT_TRUE(log.Saw(id == 9 ? L"no such agent" : L"the agent is being removed"));
        }
    }
    TestLogLines log;
    Deliver({0x23, 9, 4});
    EXPECT_FALSE(log.Saw(L"AgentMsg"));
    // A time set delivers the waiting removals first.
    EXPECT_TRUE(Log().KindsOf(2).size() == 1);
    Deliver({0x20, 77});
    EXPECT_EQ((std::vector<uint32_t>{AGENT_NOTIFY_ENTERED, AGENT_NOTIFY_REMOVED}), Log().KindsOf(2));
    EXPECT_EQ(nullptr, Sync(2));
}

TEST_F(AgentMsg, ServerValueRemovalAndTeamToken) {
    Enter(AgentMsgEnter());
    Deliver({0x23, 1, 0xABC});
    const AgentNotification* value = Log().Last(1, AGENT_NOTIFY_SERVER_VALUE);
    ASSERT_TRUE(value);
    EXPECT_EQ(1u, value->otherId);
    EXPECT_EQ(0xABCu, value->value);
    Deliver({0x25, 1, 44});
    EXPECT_EQ(44u, Sync(1)->m_classValue);
    EXPECT_EQ(44u, Async(1)->m_classValue);
    Deliver({0x30, 1, 0x616E696Du});
    EXPECT_EQ((uint32_t)0x616E696Du, AgentGetTeamToken(1));
    ASSERT_TRUE(Log().Last(1, AGENT_NOTIFY_TEAM_TOKEN));
    Deliver({0x22, 1});
    EXPECT_EQ(nullptr, Sync(1));
    EXPECT_EQ(nullptr, Async(1));
    EXPECT_EQ(AGENT_NOTIFY_REMOVED, Log().KindsOf(1).back());
}

TEST_F(AgentMsg, PositionCheck) {
    AgentMsgEnter e;
    e.x = 100;
    e.y = -200;
    e.plane = 3;
    Enter(e);
    const uint32_t good = AgentMsgWord(100) ^ AgentMsgWord(-200) ^ 3u ^ AgentMsgWord(0) ^ AgentMsgWord(0);
    const struct {
        uint32_t check;
        bool pathingOutOfSync;
        bool logged;
    } cases[] = {{good, false, false}, {good ^ 1, false, true}, {good ^ 1, true, false}};
    for (const auto& c : cases) {
        TestLogLines log;
        if (c.pathingOutOfSync)
            AgentSetPathingOutOfSync();
        Deliver({0x24, 1, c.check});
        EXPECT_EQ(c.logged, log.Saw(L"Agent 1 position out of sync with server"));
    }
}

// The async twin of an agent the client steers (or steered last) keeps its
// own facing and rotation; the sync agent takes the server's.
TEST_F(AgentMsg, ChangesSpareTheAgentTheClientSteers) {
    Enter(AgentMsgEnter());
    AgentMsgEnter other;
    other.id = 2;
    other.x = 1000;
    Enter(other);
    AgentSetFacing(1, AgentVec2{0, 1}, 1);
    const std::vector<uint32_t> facing = {0x26, 0, AgentMsgWord(-1), AgentMsgWord(0), 1};
    for (uint32_t id : {1u, 2u}) {
        std::vector<uint32_t> words = facing;
        words[1] = id;
        Deliver(words);
    }
    EXPECT_EQ(-1.0f, Sync(1)->m_facing.x);
    EXPECT_EQ(1.0f, Async(1)->m_facing.y);
    EXPECT_EQ(-1.0f, Async(2)->m_facing.x);
    // Released, but still the agent last steered.
    AgentReleaseClientControl(1);
    Deliver({0x2f, 1, AgentMsgWord(1.0f), AgentMsgWord(2.0f)});
    EXPECT_NE(0u, Sync(1)->m_timeStopRotation);
    EXPECT_EQ(0u, Async(1)->m_timeStopRotation);
    // A teleport ends the client's control and reaches both.
    AgentSetFacing(2, AgentVec2{0, 1}, 1);
    Deliver({0x2d, 2, AgentMsgWord(300), AgentMsgWord(0), 0});
    EXPECT_FALSE(AgentTrackIsControlled(2));
    EXPECT_EQ(300.0f, Async(2)->m_point.x);
    EXPECT_EQ(300.0f, Sync(2)->m_point.x);
}

TEST_F(AgentMsg, MovementOrdersAndTheirRefusals) {
    Enter(AgentMsgEnter());
    const float nan = NAN;
    const struct {
        const char* what;
        std::vector<uint32_t> words;
    } refused[] = {
        {"target outside the world", {0x2a, 1, AgentMsgWord(1e6f), 0, 0, 0}},
        {"NaN target", {0x2b, 1, AgentMsgWord(nan), 0, 0, 0, 0}},
        {"move speed 0", {0x2c, 1, AgentMsgWord(0), 1}},
        {"NaN move speed", {0x2c, 1, AgentMsgWord(nan), 1}},
        {"facing code 16", {0x2c, 1, AgentMsgWord(0.5f), 16}},
        {"NaN max speed", {0x28, 1, AgentMsgWord(nan)}},
        {"NaN facing", {0x26, 1, AgentMsgWord(nan), 0, 1}},
        {"infinite rotation", {0x2f, 1, AgentMsgWord(INFINITY), AgentMsgWord(1)}},
        {"teleport outside", {0x2d, 1, 0, AgentMsgWord(-1e6f), 0}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        TestLogLines log;
        Deliver(c.words);
        EXPECT_TRUE(log.Saw(L"refused"));
        EXPECT_FALSE(Sync(1)->IsMoving());
        EXPECT_EQ(1.0f, Sync(1)->m_moveSpeed);
        EXPECT_EQ(100.0f, Sync(1)->m_maxSpeed);
    }
    Deliver({0x2c, 1, AgentMsgWord(0.5f), 1});
    Deliver({0x2a, 1, AgentMsgWord(500), AgentMsgWord(0), 0, 0});
    ASSERT_TRUE(Sync(1)->IsMoving());
    EXPECT_EQ(50.0f, Sync(1)->m_velocity.x);
    // Invisibility may not change while the agent moves.
    TestLogLines log;
    Deliver({0x27, 1, AGENT_FLAG_PATHING | AGENT_FLAG_INVISIBLE});
    EXPECT_TRUE(log.Saw(L"visibility change while moving"));
    EXPECT_FALSE(Sync(1)->m_flags & AGENT_FLAG_INVISIBLE);
    Deliver({0x29, 1});
    EXPECT_FALSE(Sync(1)->IsMoving());
    Deliver({0x27, 1, AGENT_FLAG_PATHING | AGENT_FLAG_INVISIBLE});
    EXPECT_TRUE(Sync(1)->m_flags & AGENT_FLAG_INVISIBLE);
    EXPECT_TRUE(Async(1)->m_flags & AGENT_FLAG_INVISIBLE);
}

}  // namespace
