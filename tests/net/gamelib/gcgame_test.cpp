// The game-server connection against a test game server on 127.0.0.1 (the
// server side of a message connection): connect, key exchange, the agents'
// connection, goodbye and close with code 31, and the messages of the
// connection itself; the server's close at awkward points of its stream.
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
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgutil.h"
#include "support/tcppeer.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

const char s_serverOwner = 0;

// The server's view of the game messages: it sends 10-14 and receives 9
// and 11.
const MsgFieldCmd kS10[] = {10, 0x404, 0x404};
const MsgFieldCmd kS11[] = {11, 0x404};
const MsgFieldCmd kS12[] = {12};
const MsgFieldCmd kS13[] = {13, 0x404};
const MsgFieldCmd kS14[] = {14, 0x404, 0x404, 0x10017, 0x10017};
const MsgFieldCmd kC9[] = {9};
const MsgFieldCmd kC11[] = {11, 0x404};

// Messages the server received: id and first field.
std::vector<std::pair<unsigned, unsigned>> s_serverMsgs;

int ServerRecv(const void* msg, void*) {
    const uint32_t* m = (const uint32_t*)msg;
    s_serverMsgs.push_back({m[0], m[0] == 11 ? m[1] : 0});
    return 1;
}

int ServerCallback(void*, unsigned) {
    return 1;
}

void SendToSocket(void* param, const void* data, unsigned bytes) {
    send(*(SOCKET*)param, (const char*)data, (int)bytes, 0);
}

void AppendTo(void* param, const void* data, unsigned bytes) {
    const uint8_t* p = (const uint8_t*)data;
    ((std::vector<uint8_t>*)param)->insert(((std::vector<uint8_t>*)param)->end(), p, p + bytes);
}

void RegisterOnce() {
    static bool done = false;
    if (done)
        return;
    done = true;
    const MsgSendDef send[] = {{kS10, 3}, {kS11, 2}, {kS12, 1}, {kS13, 2}, {kS14, 5}};
    const MsgRecvDef recv[] = {{kC9, 1, ServerRecv}, {kC11, 2, ServerRecv}};
    MsgChannelRegister(MSG_PROTOCOL_GAME, &s_serverOwner, send, 5, recv, 2);
}

// Results of the test transaction and the codes posted to the client context.
std::vector<unsigned> s_results;
std::vector<std::pair<unsigned, std::vector<uint8_t>>> s_posted;
const unsigned RESULT_CODE = 78;

void PostedHandler(const EventHdr& hdr, const void* data) {
    const EventPostedRecord* rec = (const EventPostedRecord*)data;
    if (hdr.bytes < sizeof(*rec) || rec->bytes > hdr.bytes - sizeof(*rec))
        return;
    const uint8_t* payload = (const uint8_t*)(rec + 1);
    if (rec->code == RESULT_CODE && rec->bytes >= 4)
        s_results.push_back(*(const uint32_t*)payload);
    else if (rec->code == GC_CODE_GAME_CLOSED || rec->code == GC_CODE_GAME_NOTICE ||
             rec->code == GC_CODE_LATENCY)
        s_posted.push_back({rec->code, std::vector<uint8_t>(payload, payload + rec->bytes)});
}

// The game-server connection transaction as far as this module serves it.
class GameTrans : public GcTransaction {
public:
    NetAddr addr = {};
    bool Connect() override {
        uint8_t record[GC_GAME_CONNECT_RECORD_BYTES];
        for (unsigned i = 0; i < sizeof(record); ++i)
            record[i] = (uint8_t)(i + 1);
        GcGameConnect(m_transId, &addr, sizeof(record), record);
        return true;
    }
    void Complete() override {
        uint32_t result[1] = {0};
        PostResult(RESULT_CODE, result, sizeof(result));
    }
};

class SvcGame : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterOnce();
        GcGameInit();
        s_results.clear();
        s_posted.clear();
        s_serverMsgs.clear();
        GcServices services = {};
        services.gameService = GcGameService;
        services.gameGetStatus = GcGameGetStatus;
        services.gameClose = GcGameConnPoll;
        GcSetServices(&services);
        GcTransactionStartup(m_context.Get());
        EventSetHandler(EVENT_POSTED, PostedHandler, 1);
        m_flushQueue = MsgFlushQueueCreate(16);
        GcGameSetFlushQueue(m_flushQueue);
        GcConnInit(m_listener.port);
        GcRouterInit();
    }
    void TearDown() override {
        if (m_server)
            MsgConnFree(m_server, 0, 0);
        if (m_peer != INVALID_SOCKET)
            closesocket(m_peer);
        GcRouterCloseAll();
        GcConnShutdown();
        GcRouterShutdown();
        GcConnWaitIdle();
        GcTransactionShutdown();
        EventRemoveHandler(EVENT_POSTED, PostedHandler);
        GcSetServices(nullptr);
        GcGameSetFlushQueue(nullptr);
        MsgFlushQueueDestroy(m_flushQueue);
        GcGameShutdown();
    }

    template <class Cond>
    bool RunUntil(Cond cond, unsigned timeoutMs = 10000) {
        for (unsigned waited = 0;; waited += 2) {
            EventContextRunPosted(m_context.Get(), false);
            if (cond())
                return true;
            if (waited >= timeoutMs)
                return false;
            Sleep(2);
        }
    }

    // Starts the transaction; returns its id.
    unsigned StartTransaction() {
        GameTrans* t = new GameTrans;
        EXPECT_TRUE(NetAddrParse(&t->addr, L"127.0.0.1", 6112));
        GcTransactionInit(t, 0xC0000010, GC_PROTOCOL_GAME);
        unsigned id = t->m_transId;
        GcTransactionPump();
        return id;
    }

    // Feeds what the client sent to the server side until cond holds.
    template <class Cond>
    bool ServerReadUntil(Cond cond) {
        char buffer[2048];
        while (!cond()) {
            int n = recv(m_peer, buffer, (int)sizeof(buffer), 0);
            if (n <= 0)
                return false;
            if (!MsgConnReceive(m_server, buffer, (unsigned)n, nullptr))
                return false;
        }
        return true;
    }

    // Connect, key exchange and the transaction's answer.
    void Connect() {
        unsigned id = StartTransaction();
        EXPECT_TRUE(GcGameConnPending());
        EXPECT_EQ(GcGameGetStatus(), 0u);
        m_peer = m_listener.Accept();
        ASSERT_NE(m_peer, INVALID_SOCKET);
        DWORD timeout = 5000;
        setsockopt(m_peer, SOL_SOCKET, SO_RCVTIMEO, (const char*)&timeout, sizeof(timeout));
        std::string record = TestReadPeer(m_peer, GC_GAME_CONNECT_RECORD_BYTES);
        ASSERT_EQ(record.size(), (size_t)GC_GAME_CONNECT_RECORD_BYTES);
        EXPECT_EQ((uint8_t)record[0], 1);
        EXPECT_EQ((uint8_t)record[63], 64);

        ASSERT_TRUE(RunUntil([] { return GcGetGameConn() != nullptr; }));
        EXPECT_EQ(AgentGetGameConn(), nullptr);     // not before the key exchange
        unsigned blockBytes = 0;
        const void* block = MsgGetKeyExchangeBlock(&blockBytes);
        MsgConnOptions options = {&s_serverOwner, sizeof(kTestServerSecret), kTestServerSecret,
                                  SendToSocket, &m_peer};
        m_server = MsgConnCreateEx(nullptr, MSG_PROTOCOL_GAME, ServerCallback, blockBytes, block, 0,
                                   nullptr, &options);
        ASSERT_TRUE(m_server);
        ASSERT_TRUE(ServerReadUntil([this] { return m_server->mode == MSGCONN_MODE_ENCRYPTED; }));
        ASSERT_TRUE(RunUntil([] { return !s_results.empty(); }));
        EXPECT_EQ(s_results, std::vector<unsigned>{0u});
        EXPECT_EQ(GcTransactionFind(id), nullptr);
        EXPECT_EQ(AgentGetGameConn(), GcGetGameConn());
    }

    void ServerSend(std::vector<uint32_t> words) {
        MsgConnSendPacked(m_server, (unsigned)(words.size() * 4), words.data());
        MsgConnFlush(m_server);
    }

    // The server's next message as it would go on the wire, not sent.
    std::vector<uint8_t> ServerWire(std::vector<uint32_t> words) {
        std::vector<uint8_t> wire;
        MsgConnOutputProc output = m_server->output;
        void* param = m_server->outputParam;
        m_server->output = AppendTo;
        m_server->outputParam = &wire;
        ServerSend(words);
        m_server->output = output;
        m_server->outputParam = param;
        return wire;
    }
    // Plain bytes encrypted as the server's next ones (what the server's
    // definitions cannot encode).
    std::vector<uint8_t> ServerWireRaw(std::vector<uint8_t> plain) {
        std::vector<uint8_t> wire(plain.size());
        MsgCipherCrypt(&m_server->sendCipher, wire.data(), plain.data(), (unsigned)plain.size());
        return wire;
    }

    // The code-31 statuses posted so far.
    std::vector<unsigned> Closes() {
        std::vector<unsigned> out;
        for (auto& p : s_posted)
            if (p.first == GC_CODE_GAME_CLOSED && p.second.size() == 4)
                out.push_back(*(const uint32_t*)p.second.data());
        return out;
    }
    bool Destroyed() {
        return !GcGameConnPending() && !GcGetGameConn();
    }

    TestListener m_listener;
    EventTestContext m_context;
    SOCKET m_peer = INVALID_SOCKET;
    MsgConn* m_server = nullptr;
    MsgFlushQueue* m_flushQueue = nullptr;
};

TEST_F(SvcGame, LossAfterTheAnswerPostsCode31WithStatus7) {
    Connect();
    closesocket(m_peer);
    m_peer = INVALID_SOCKET;
    ASSERT_TRUE(RunUntil([this] { return Destroyed(); }));
    EXPECT_EQ(Closes(), std::vector<unsigned>{7u});
    EXPECT_EQ(GcGameGetStatus(), 7u);
    EXPECT_EQ(AgentGetGameConn(), nullptr);
}

TEST_F(SvcGame, ServerStatusWordIsTheClosingStatus) {
    Connect();
    ServerSend({11, 3});
    ServerSend({11, 9});        // the first reason stays
    ASSERT_TRUE(RunUntil([] { return GcGameGetStatus() != 0; }));
    closesocket(m_peer);
    m_peer = INVALID_SOCKET;
    ASSERT_TRUE(RunUntil([this] { return Destroyed(); }));
    EXPECT_EQ(Closes(), std::vector<unsigned>{3u});
}

TEST_F(SvcGame, CloseRequestSaysGoodbyeThenShutsDownAfterFourSeconds) {
    Connect();
    GcTransactionCancel(GC_CANCEL_PLAY_AND_GAME);
    EXPECT_EQ(GcGameGetStatus(), 1u);
    ASSERT_TRUE(ServerReadUntil([] { return !s_serverMsgs.empty(); }));
    EXPECT_EQ(s_serverMsgs[0].first, 9u);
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
    char c;
    EXPECT_LE(recv(m_peer, &c, 1, 0), 0);
    ASSERT_EQ(s_serverMsgs.size(), 1u);
}

TEST_F(SvcGame, MessagesOfTheConnection) {
    Connect();
    ServerSend({12});
    // The answer waits in the client's flush queue.
    ASSERT_TRUE(RunUntil([this] { return !m_flushQueue->conns.IsEmpty(); }));
    MsgFlushQueueFlush(m_flushQueue);
    ASSERT_TRUE(ServerReadUntil([] { return !s_serverMsgs.empty(); }));
    EXPECT_EQ(s_serverMsgs[0], std::make_pair(11u, (unsigned)GC_GAME_FRAME_MS_DEFAULT));

    ServerSend({13, 300});
    ServerSend({13, 0});
    ServerSend({13, 100});
    ServerSend({13, 6000});     // posted, not recorded
    std::vector<uint32_t> notice(3 + 128 + 128, 0);   // two texts of 256 characters
    notice[0] = 14;
    notice[1] = 5;
    notice[2] = 6;
    memcpy(&notice[3], L"first", 12);
    memcpy(&notice[3 + 128], L"second", 14);
    ServerSend(notice);
    ASSERT_TRUE(RunUntil([] { return s_posted.size() >= 5; }));
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(s_posted[i].first, (unsigned)GC_CODE_LATENCY);
    EXPECT_EQ(*(const uint32_t*)s_posted[3].second.data(), 6000u);
    unsigned current = 0, average = 0;
    GcGetLatency(&current, &average);
    EXPECT_EQ(current, 100u);
    EXPECT_EQ(average, 100u);

    ASSERT_EQ(s_posted[4].first, (unsigned)GC_CODE_GAME_NOTICE);
    ASSERT_EQ(s_posted[4].second.size(), sizeof(GcGameNotice));
    const GcGameNotice* n = (const GcGameNotice*)s_posted[4].second.data();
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
    std::vector<uint32_t> notice(3 + 128 + 128, 0);
    notice[0] = 14;
    const wchar_t text[] = L"a notice that ends in its first text";
    memcpy(&notice[3], text, sizeof(text));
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
        s_results.clear();
        s_posted.clear();
        Connect();
        std::vector<uint8_t> wire = ServerWire({13, 300});
        if (c.badMessage) {
            // An id beyond every receive table, the client modules' included.
            std::vector<uint8_t> bad = ServerWireRaw({0xFF, 0xFF});
            wire.insert(wire.end(), bad.begin(), bad.end());
        }
        if (c.cutNoticeAt) {
            std::vector<uint8_t> cut = ServerWire(notice);
            ASSERT_GT(cut.size(), c.cutNoticeAt);
            wire.insert(wire.end(), cut.begin(), cut.begin() + c.cutNoticeAt);
        } else {
            std::vector<uint8_t> status = ServerWire({11, 3});
            wire.insert(wire.end(), status.begin(), status.end());
        }
        ASSERT_EQ(send(m_peer, (const char*)wire.data(), (int)wire.size(), 0), (int)wire.size());
        closesocket(m_peer);
        m_peer = INVALID_SOCKET;
        ASSERT_TRUE(RunUntil([this] { return Destroyed(); }));
        EXPECT_EQ(Closes(), std::vector<unsigned>{c.status});
        ASSERT_FALSE(s_posted.empty());
        EXPECT_EQ(s_posted[0].first, (unsigned)GC_CODE_LATENCY);   // the first message
        for (auto& p : s_posted)
            EXPECT_NE(p.first, (unsigned)GC_CODE_GAME_NOTICE);
        EXPECT_EQ(AgentGetGameConn(), nullptr);
        MsgConnFree(m_server, 0, 0);
        m_server = nullptr;
    }
}

TEST_F(SvcGame, CloseRequestWhileConnectingEndsTheTransactionWithoutGoodbye) {
    StartTransaction();
    GcGameConnPoll();
    EXPECT_EQ(GcGameGetStatus(), 1u);
    GcTransactionPump();
    ASSERT_TRUE(RunUntil([] { return !s_results.empty(); }));
    EXPECT_EQ(s_results, std::vector<unsigned>{1u});
    ASSERT_TRUE(RunUntil([this] { return Destroyed(); }));
    EXPECT_TRUE(Closes().empty());
}

TEST_F(SvcGame, RefusedConnectFailsTheTransactionWith5) {
    GcConnShutdown();
    GcConnWaitIdle();
    GcConnInit(TestRefusedPort());
    StartTransaction();
    ASSERT_TRUE(RunUntil([] { return !s_results.empty(); }));
    EXPECT_EQ(s_results, std::vector<unsigned>{5u});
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
