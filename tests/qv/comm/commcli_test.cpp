// The communication client: chat lines leave as game message 107 (cut to
// 137 characters) and land in the 16-slot history, the 17th replacing the
// first; message 265 from the game server is decoded and keeps the
// connection whatever its index; the resend forwards a history text to the
// login server (login message 17), while an index of 16 or more or an
// empty slot sends nothing.  Also the result-text map.
#include <gtest/gtest.h>

#include <string>

#include "net/msg/msgconn.h"
#include "qv/comm/commcli.h"
#include "support/testgamesrv.h"
#include "tests/engine/event/eventtest.h"
#include "tests/net/gamelib/loginfixture.h"

namespace {

class QvCommGame : public ::testing::Test {
protected:
    void SetUp() override {
        CommCliResetHistory();
        m_session = new TestGameSession(m_context.Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
    }
    void TearDown() override {
        delete m_session;
        m_session = nullptr;
        CommCliResetHistory();
    }
    bool Sent(unsigned msgId, unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(msgId) >= count;
        });
    }

    TestGameServer m_server;
    EventTestContext m_context;
    TestGameSession* m_session = nullptr;
};

// The resend over the login connection; the game server's message is
// handed to the module's receive handler as the message layer unpacks it.
class QvCommLogin : public QvLoginFixture {
protected:
    void SetUp() override {
        QvLoginFixture::SetUp();
        CommCliResetHistory();
        StartWelcomed();
    }
    void TearDown() override {
        CommCliResetHistory();
        QvLoginFixture::TearDown();
    }
    static void Resend(uint32_t index) {
        const uint32_t record[2] = {COMM_MSG_RESEND, index};
        EXPECT_EQ(1, CommCliRecvResend(record, nullptr));
    }
};

}  // namespace

TEST_F(QvCommGame, SeventeenthLineReplacesTheFirst) {
    for (unsigned i = 1; i <= 17; ++i)
        CommSendChat((L"line " + std::to_wstring(i)).c_str(), i);
    ASSERT_TRUE(Sent(COMM_MSG_CHAT, 17));
    const TestLoginMsg last = m_server.Last(COMM_MSG_CHAT);
    EXPECT_EQ(17u, last.U32(4));
    EXPECT_EQ(std::wstring(L"line 17"), last.Text(8));
    EXPECT_EQ(std::wstring(L"line 17"), CommCliGetHistoryText(0));
    EXPECT_EQ(std::wstring(L"line 2"), CommCliGetHistoryText(1));
    EXPECT_EQ(nullptr, CommCliGetHistoryText(16));
}

TEST_F(QvCommGame, LongLineIsCutTo137Characters) {
    const std::wstring text(200, L'x');
    CommSendChat(text.c_str(), 0);
    ASSERT_TRUE(Sent(COMM_MSG_CHAT, 1));
    EXPECT_EQ(text.substr(0, 137), m_server.Last(COMM_MSG_CHAT).Text(8));
    EXPECT_EQ(text, CommCliGetHistoryText(0));       // the history keeps it whole
}

TEST_F(QvCommGame, ResendRequestsKeepTheConnection) {
    CommSendChat(L"kept", 0);
    for (uint32_t index : {0u, 5u, 16u, 0xFFFFFFFFu})
        m_server.SendWords({COMM_MSG_RESEND, index});
    CommSendChat(L"after", 0);
    ASSERT_TRUE(Sent(COMM_MSG_CHAT, 2));
    m_session->RunUntil([] { return false; }, 200);
    EXPECT_FALSE(m_session->Destroyed());
    EXPECT_EQ(0u, m_server.PeerClosed());
}

TEST_F(QvCommLogin, ResendForwardsOnlyAFilledSlot) {
    for (unsigned i = 1; i <= 17; ++i)
        CommSendChat((L"line " + std::to_wstring(i)).c_str(), 0);     // no game connection: kept only
    Resend(16);
    Resend(0);
    ASSERT_TRUE(RunUntil([&] { return m_server->Count(17) >= 1; }));
    EXPECT_EQ(std::wstring(L"line 17"), m_server->Last(17).Text(4));

    CommCliClearHistory();
    CommSendChat(L"after", 0);      // the write position was kept: slot 1
    EXPECT_EQ(std::wstring(L"after"), CommCliGetHistoryText(1));
    Resend(0);                      // freed by the clear
    Resend(3);
    Resend(1);
    ASSERT_TRUE(RunUntil([&] { return m_server->Count(17) >= 2; }));
    EXPECT_EQ(2u, m_server->Count(17));
    EXPECT_EQ(std::wstring(L"after"), m_server->Last(17).Text(4));
}

TEST(QvCommResultText, CodesAndUnknown) {
    const struct {
        unsigned code, textId;
    } cases[] = {{2, 1646}, {118, 1646}, {123, 1294}, {231, 83574}, {65, 1924}, {0, 0}, {3, 0}, {1000, 0}};
    for (const auto& k : cases)
        EXPECT_EQ(k.textId, CommGetResultTextId(k.code)) << k.code;
}
