// The agent tests' shared fixture (agenttest.h).
#include "tests/engine/agent/agenttest.h"

#include "base/rtl/rtltime.h"

namespace {

// Gives each agent test its own property context, with the map loaded, and one shared log that the
// factory and the notify procedure write to. SetUp makes the context current before loading the
// map, sizing the worlds and registering definitions, and TearDown unwinds this.
AgentTestLog s_agentTestLog;
int s_agentTestUser[AGENT_MAX_DEF_COUNT];

void AgentTestNotify(const AgentNotification* notification) {
    s_agentTestLog.records.push_back(*notification);
}

void AgentTestFactory(uint32_t, uint32_t classValue, uint32_t, AgentNotifyProc* outProc, void** outUser,
                      float visibilityRadius[3], uint32_t visibilityDefMask[3]) {
    ++s_agentTestLog.factoryCalls;
    // The factory leaves both arrays unwritten, so they must arrive zeroed.
    EXPECT_EQ(0.0f, visibilityRadius[0]);
    EXPECT_EQ(0u, visibilityDefMask[0]);
    *outProc = s_agentTestLog.giveNoProc ? nullptr : AgentTestNotify;
    *outUser = &s_agentTestUser[classValue < AGENT_MAX_DEF_COUNT ? classValue : 0];
}

}  // namespace

AgentTestLog& AgentTestGetLog() {
    return s_agentTestLog;
}

void AgentTestRegisterDefs() {
    for (uint32_t def = 6; def <= 8; ++def)
        AgentDefRegister(def, AgentTestFactory);
}

void AgentTest::SetUp() {
    // The log is a global and would otherwise carry over records and counts from the previous
    // test.
    s_agentTestLog = AgentTestLog();
    m_previous = PropContextGet();
    // The client's own context, where the map (with its lights) is loaded.
    m_context = PropContextCreate(PROP_CREATE_INTERACTIVE);
    PropContextSet(m_context);
    // 10000000 ticks of 100 ns times 86400 s is one day; the product needs 64 bits.
    TimeSetContextTime(TIME_FILETIME_2001 + 10000000ull * 86400, 1000);
    ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    MapRect rect;
    MapGetRect(&rect);
    // The default map's -3072 to 3072 becomes -4096 to 4096 here.
    AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
    AgentTestRegisterDefs();
}

void AgentTest::TearDown() {
    AgentDestroyAll(true);
    MapClose();
    // Switched back first, so the current context is never a destroyed one.
    PropContextSet(m_previous);
    PropContextDestroy(m_context);
}

CAgent* AgentTest::Enter(uint32_t id, const Traits& traits) {
    AgentCreateParams params = {};
    params.agentId = id;
    params.creationParam = traits.creationParam;
    params.agentDef = traits.def;
    params.classValue = traits.def;
    params.flags = traits.flags;
    params.point = AgentPoint{traits.x, traits.y, 0, 0};
    params.facing = AgentVec2{1, 0};
    params.facingCode = 1;
    params.maxSpeed = traits.maxSpeed;
    params.moveSpeed = 1.0f;
    params.boundingRadius = traits.radius;
    params.teamToken = traits.team;
    params.teamRadius = traits.teamRadius;
    params.targetPoint = AgentPointInvalid();
    params.segmentPoint = AgentPointInvalid();
    params.segmentStartTime = AgentTimerGetTime(WORLD_SYNC);
    if (!AgentCreate(WORLD_SYNC, params))
        return nullptr;
    // The two clocks can differ, so the async copy's segment starts at its own world's time.
    params.segmentStartTime = AgentTimerGetTime(WORLD_ASYNC);
    return AgentCreate(WORLD_ASYNC, params);
}
