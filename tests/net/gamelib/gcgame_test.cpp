// The game-server connection against the test game server on 127.0.0.1:
// connect, key exchange, the agents' connection, goodbye and close with
// code 31, and the messages of the connection itself; the server's close at
// awkward points of its stream.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <string.h>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gcgame.h"
#include "net/gamelib/gcrouter.h"
#include "net/gamelib/gctrans.h"
#include "net/msg/msgconn.h"
#include "support/tcppeer.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

class SvcGame : public ::testing::Test {
protected:
    void SetUp() override { m_session = new TestGameSession(m_context.Get(), m_server.Port()); }
    void TearDown() override { delete m_session; }

    // Connect, key exchange and the transaction's answer.
    void Connect() {
        unsigned id = m_session->StartTransaction();
        EXPECT_TRUE(GcGameConnPending());
        EXPECT_EQ(GcGameGetStatus(), 0u);
        const size_t before = m_session->results.size();
        ASSERT_TRUE(RunUntil([&] { return m_session->results.size() > before && GcGetGameConn(); }));
        EXPECT_EQ(m_session->results.back(), 0u);
        EXPECT_EQ(GcTransactionFind(id), nullptr);
        EXPECT_EQ(AgentGetGameConn(), GcGetGameConn());
        std::vector<uint8_t> record = m_server.ConnectRecord();
        ASSERT_EQ(record.size(), (size_t)GC_GAME_CONNECT_RECORD_BYTES);
        EXPECT_EQ(record[0], 1);
        EXPECT_EQ(record[63], 64);
    }
    bool RunUntil(const std::function<bool()>& cond) { return m_session->RunUntil(cond); }
    std::vector<unsigned> Closes() { return m_session->Closes(); }
    bool Destroyed() { return m_session->Destroyed(); }

    TestGameServer m_server;
    EventTestContext m_context;
    TestGameSession* m_session = nullptr;
};

TEST_F(SvcGame, LossAfterTheAnswerPostsCode31WithStatus7) {
    Connect();
    m_server.CloseConnection();
    ASSERT_TRUE(RunUntil([this] { return Destroyed(); }));
    EXPECT_EQ(Closes(), std::vector<unsigned>{7u});
    EXPECT_EQ(GcGameGetStatus(), 7u);
    EXPECT_EQ(AgentGetGameConn(), nullptr);
}

TEST_F(SvcGame, ServerStatusWordIsTheClosingStatus) {
    Connect();
    m_server.SendWords({11, 3});
    m_server.SendWords({11, 9});        // the first reason stays
    ASSERT_TRUE(RunUntil([] { return GcGameGetStatus() != 0; }));
    m_server.CloseConnection();
    ASSERT_TRUE(RunUntil([this] { return Destroyed(); }));
    EXPECT_EQ(Closes(), std::vector<unsigned>{3u});
}

TEST_F(SvcGame, CloseRequestSaysGoodbyeThenShutsDownAfterFourSeconds) {
    Connect();
    GcTransactionCancel(GC_CANCEL_PLAY_AND_GAME);
    EXPECT_EQ(GcGameGetStatus(), 1u);
    ASSERT_TRUE(RunUntil([this] { return m_server.Has(9); }));
    GcGameConnPoll();           // a second request sends no second goodbye
    // Still up before the delay; shut down once the timer is due.
    m_context.Step(1000 + 3900);
    EventContextRunPosted(m_context.Get(), false);
    EXPECT_NE(GcGetGameConn(), nullptr);
    m_context.Step(1000 + 4100);
    ASSERT_TRUE(RunUntil([this] { return Destroyed(); }));
    EXPECT_EQ(Closes(), std::vector<unsigned>{1u});
    EXPECT_EQ(AgentGetGameConn(), nullptr);
    // The server saw the goodbye once, then the end of the stream.
    ASSERT_TRUE(RunUntil([this] { return m_server.PeerClosed() == 1; }));
    EXPECT_EQ(m_server.Count(9), 1u);
    EXPECT_EQ(m_server.Last(9).wireBytes, 2u);
}

TEST_F(SvcGame, MessagesOfTheConnection) {
    Connect();
    m_server.SendWords({12});
    // The answer waits in the client's flush queue.
    ASSERT_TRUE(RunUntil([this] { return !m_session->flushQueue->conns.IsEmpty(); }));
    MsgFlushQueueFlush(m_session->flushQueue);
    ASSERT_TRUE(RunUntil([this] { return m_server.Has(11); }));
    EXPECT_EQ(m_server.Last(11).U32(4), (unsigned)GC_GAME_FRAME_MS_DEFAULT);

    m_server.SendWords({13, 300});
    m_server.SendWords({13, 0});
    m_server.SendWords({13, 100});
    m_server.SendWords({13, 6000});     // posted, not recorded
    std::vector<uint32_t> notice(3 + 128 + 128, 0);   // two texts of 256 characters
    notice[0] = 14;
    notice[1] = 5;
    notice[2] = 6;
    memcpy(&notice[3], L"first", 12);
    memcpy(&notice[3 + 128], L"second", 14);
    m_server.SendWords(notice);
    auto& posted = m_session->posted;
    ASSERT_TRUE(RunUntil([&] { return posted.size() >= 5; }));
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(posted[i].first, (unsigned)GC_CODE_LATENCY);
    EXPECT_EQ(*(const uint32_t*)posted[3].second.data(), 6000u);
    unsigned current = 0, average = 0;
    GcGetLatency(&current, &average);
    EXPECT_EQ(current, 100u);
    EXPECT_EQ(average, 100u);

    ASSERT_EQ(posted[4].first, (unsigned)GC_CODE_GAME_NOTICE);
    ASSERT_EQ(posted[4].second.size(), sizeof(GcGameNotice));
    const GcGameNotice* n = (const GcGameNotice*)posted[4].second.data();
    EXPECT_EQ(n->value1, 5u);
    EXPECT_EQ(n->value2, 6u);
    EXPECT_STREQ(n->text1, L"first");
    EXPECT_STREQ(n->text2, L"second");
}

// The server closes right behind bytes that reach the client in one read:
// everything whole before the end is handled, the rest is not, and the
// connection goes with code 31 and nothing of it touched afterwards (the
// run's heap checks would see it).
TEST_F(SvcGame, ServerClosesAtAwkwardPoints) {
    TestRecord notice(14);
    notice.U32(0).U32(0);
    notice.Text(256, L"a notice that ends in its first text").Text(256, L"");
    const struct {
        const char* what;
        unsigned cutNoticeAt;   // wire bytes of the notice sent, 0: no notice
        bool badMessage;        // a message id the client has no handler for
        unsigned status;        // of code 31
    } cases[] = {
        {"between two messages of one read", 0, false, 3},
        {"in the middle of a message", 40, false, 7},     // inside the first text
        {"right after a message that drops the connection", 0, true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_session->results.clear();
        m_session->posted.clear();
        Connect();
        m_server.SendWords({13, 300});
        if (c.badMessage)
            m_server.SendRaw({0xFF, 0xFF});     // an id beyond every receive table
        if (c.cutNoticeAt) {
            m_server.SendCutAndClose(notice, c.cutNoticeAt);
        } else {
            m_server.SendWords({11, 3});
            m_server.CloseConnection();
        }
        ASSERT_TRUE(RunUntil([this] { return Destroyed(); }));
        EXPECT_EQ(Closes(), std::vector<unsigned>{c.status});
        auto& posted = m_session->posted;
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(posted[0].first, (unsigned)GC_CODE_LATENCY);   // the first message
        for (auto& p : posted)
            EXPECT_NE(p.first, (unsigned)GC_CODE_GAME_NOTICE);
        EXPECT_EQ(AgentGetGameConn(), nullptr);
    }
}

TEST_F(SvcGame, CloseRequestWhileConnectingEndsTheTransactionWithoutGoodbye) {
    m_session->StartTransaction();
    GcGameConnPoll();
    EXPECT_EQ(GcGameGetStatus(), 1u);
    GcTransactionPump();
    ASSERT_TRUE(RunUntil([this] { return !m_session->results.empty(); }));
    EXPECT_EQ(m_session->results, std::vector<unsigned>{1u});
    ASSERT_TRUE(RunUntil([this] { return Destroyed(); }));
    EXPECT_TRUE(Closes().empty());
}

TEST_F(SvcGame, RefusedConnectFailsTheTransactionWith5) {
    GcConnShutdown();
    GcConnWaitIdle();
    GcConnInit(TestRefusedPort());
    m_session->StartTransaction();
    ASSERT_TRUE(RunUntil([this] { return !m_session->results.empty(); }));
    EXPECT_EQ(m_session->results, std::vector<unsigned>{5u});
    EXPECT_FALSE(GcGameConnPending());
    EXPECT_TRUE(Closes().empty());
}

TEST_F(SvcGame, UnknownServiceCodeAsserts) {
    AssertCapture capture;
    uintptr_t user = 0;
    EXPECT_EQ(GcGameService(9, nullptr, 0, nullptr, &user), 0);
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'code'"));
}

}  // namespace
