// The character client's tests over the client's real game connection: the
// test game server enters character agents (definition 1, player and
// monster classes), names their team tokens and hands the player control,
// and receives what the client sends.
#pragma once
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "engine/agent/agent.h"
#include "engine/agent/agtimer.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "net/msg/msgconn.h"
#include "qv/agentview/agentmsg.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobj.h"
#include "support/testgamesrv.h"
#include "tests/engine/event/eventtest.h"

inline uint32_t CharCliTestBits(float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    return w;
}

inline float CharCliTestFloat(uint32_t w) {
    float f;
    memcpy(&f, &w, 4);
    return f;
}

class CharCliServerTest : public ::testing::Test {
protected:
    enum : uint32_t { kTeam = 0x6F776E74, kStartTime = 1000 };

    void SetUp() override {
        m_events = new EventTestContext;
        LoadMap();
        MapRect rect;
        MapGetRect(&rect);
        AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
        AgentMsgSetRecvHook(CountHook);
        CharCliSetRecvHook(CountHook);
        m_session = new TestGameSession(m_events->Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        Deliver({0x20, kStartTime});
    }
    void TearDown() override {
        AgentDestroyAll(true);
        delete m_session;
        m_session = nullptr;
        AgentMsgSetRecvHook(nullptr);
        CharCliSetRecvHook(nullptr);
        MapClose();
        delete m_events;
        m_events = nullptr;
    }
    // The map the agents walk on (a map without path data unless a test
    // fixture loads its own).
    virtual void LoadMap() { ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr)); }

    // Sends one record and waits until the client has handled it.
    void Deliver(const std::vector<uint32_t>& words) {
        const unsigned seen = Seen();
        m_server.SendWords(words);
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; })) << "message " << words[0];
    }
    void DeliverRecord(const TestRecord& record) {
        const unsigned seen = Seen();
        m_server.Send(record);
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
    }
    // A resting character agent of a class at (x, y), facing +x.
    void EnterChar(uint32_t agent, uint32_t classId, uint32_t team = kTeam, float x = 0, float y = 0) {
        auto w = CharCliTestBits;
        Deliver({0x21, agent, classId, QV_AGENTDEF_CHAR, AGENT_FLAG_PATHING, w(x), w(y), 0, w(1), w(0), 1, w(100),
                 w(1), w(50), team, w(0), 0, 0, kStartTime, 0, w(0), w(0), w(0), w(0), 0, 0, w(0), w(0), 0});
    }
    void TeamToken(uint32_t token) { Deliver({0xF3, token}); }
    void ServerValue(uint32_t agent, uint32_t value) { Deliver({0x23, agent, value}); }
    void Leave(uint32_t agent) { Deliver({0x22, agent}); }
    // The player's character: the token, the agent, the server's word.
    CharClientBase* ControlledChar(uint32_t agent, uint32_t playerId, float x = 0, float y = 0) {
        TeamToken(kTeam);
        EnterChar(agent, CHAR_CLASS_PLAYER_BASE + playerId, kTeam, x, y);
        ServerValue(agent, 1);
        return CharCliGetContext()->playerControlledChar;
    }
    // The messages of an id that the server has received after a flush.
    std::vector<TestLoginMsg> Received(unsigned msgId, unsigned atLeast) {
        m_session->RunUntil(
            [&] {
                MsgFlushQueueFlush(m_session->flushQueue);
                return m_server.Count(msgId) >= atLeast;
            },
            atLeast ? 10000 : 200);
        std::vector<TestLoginMsg> out;
        for (const TestLoginMsg& m : m_server.Messages())
            if (m.id == msgId)
                out.push_back(m);
        return out;
    }
    static CharClientBase* Object(uint32_t agent) {
        uint32_t def = 0;
        void* user = nullptr;
        return AgentGetDefInfo(agent, &def, &user) && def == QV_AGENTDEF_CHAR ? (CharClientBase*)user : nullptr;
    }

    static unsigned& Seen() {
        static unsigned seen;
        return seen;
    }
    static int CountHook(const void*, void*) {
        ++Seen();
        return 1;
    }

    EventTestContext* m_events = nullptr;
    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
};
