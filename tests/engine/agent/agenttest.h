// Agent engine tests: a property context of the test's own holding the
// default map ("(null)", 6144 units square) as the current map and the
// agent worlds sized to it; the free definitions 6-8 registered with a
// factory that records every notification; agents entered in both worlds
// as the server's agent-enters message does.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/prop.h"
#include "engine/agent/agent.h"
#include "engine/agent/agint.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "tests/support/testsupport.h"

struct AgentTestLog {
    std::vector<AgentNotification> records;
    unsigned factoryCalls = 0;
    bool giveNoProc = false;
    // Kinds of one agent, in delivery order.
    std::vector<uint32_t> KindsOf(uint32_t agentId) const {
        std::vector<uint32_t> kinds;
        for (const AgentNotification& n : records)
            if (n.agentId == agentId)
                kinds.push_back(n.kind);
        return kinds;
    }
    const AgentNotification* Last(uint32_t agentId, uint32_t kind) const {
        for (size_t i = records.size(); i-- > 0;)
            if (records[i].agentId == agentId && records[i].kind == kind)
                return &records[i];
        return nullptr;
    }
};

AgentTestLog& AgentTestGetLog();
// Registers the free definitions 6-8 with the recording factory in the
// current property context.
void AgentTestRegisterDefs();

class AgentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    struct Traits {
        uint32_t def = 6;
        float x = 0, y = 0;
        uint32_t flags = AGENT_FLAG_PATHING;
        float maxSpeed = 100.0f;
        float radius = 50.0f;
        uint32_t team = 0;
        float teamRadius = 0.0f;
        uint32_t creationParam = 0;
    };
    // Enters an agent in the sync world, then its async twin; returns the
    // async agent.
    static CAgent* Enter(uint32_t id, const Traits& traits);
    static CAgent* Async(uint32_t id) { return AgentFind(WORLD_ASYNC, id); }
    static CAgent* Sync(uint32_t id) { return AgentFind(WORLD_SYNC, id); }
    static AgentPoint Pt(float x, float y) { return AgentPoint{x, y, 0, 0}; }
    // Both worlds' clocks to a time.
    static void SetTime(uint32_t time) {
        AgentTimerSetTime(WORLD_SYNC, time);
        AgentTimerSetTime(WORLD_ASYNC, time);
    }
    static AgentTestLog& Log() { return AgentTestGetLog(); }
    // Runs the async world's own clock (its timer queue) by ms: the agents'
    // movement without the server clock's rate control and the track's
    // reconciliation, which their own tests drive through AgentUpdate.
    static void RunAsync(unsigned ms) { AgentTimerAdvance(WORLD_ASYNC, ms); }

    PropContext* m_previous = nullptr;
    PropContext* m_context = nullptr;
};
