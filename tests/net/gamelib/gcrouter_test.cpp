// Server connections and the router against a test server on 127.0.0.1:
// connect data, connected records, data, close (6 then 7), retries and the
// configured game port; and the id key hash against HashMix.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <string.h>
#include <string>
#include <vector>

#include "base/os/win32/hashmix.h"
#include "base/rtl/hashdword.h"
#include "base/rtl/log.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gcrouter.h"
#include "support/tcppeer.h"
#include "net/gamelib/gctrans.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// ---- the test's server on 127.0.0.1 ---------------------------------------------

using TestServer = TestListener;


std::wstring AddrText(unsigned port) {
    return L"127.0.0.1:" + std::to_wstring(port);
}

// ---- services that record what the router hands them ----------------------------

struct ServiceCall {
    unsigned protocol;
    unsigned code;
    unsigned value;
    std::string data;
    GcConnectedRecord record;
};

const unsigned ROUTER_RESULT_CODE = 77;

std::vector<ServiceCall> s_calls;
int s_connectResult = 1;
int s_dataResult = 1;
unsigned s_endOnCode = ~0u;     // the call of this code ends the router's entries

int Record(unsigned protocol, unsigned code, unsigned value, const void* data, uintptr_t* user) {
    ServiceCall call = {protocol, code, value, {}, {}};
    if (code == GC_SERVICE_CONNECTED && value == sizeof(GcConnectedRecord)) {
        memcpy(&call.record, data, sizeof(call.record));
        *user = 0x5EED;
    } else if (code == GC_SERVICE_DATA) {
        call.data.assign((const char*)data, value);
    }
    if (code != GC_SERVICE_CONNECTED && code != GC_SERVICE_CONNECT_FAILED) {
        EXPECT_EQ(*user, 0x5EEDu) << "user value of the entry";
    }
    s_calls.push_back(call);
    if (code == s_endOnCode)
        GcRouterShutdown();
    if (code == GC_SERVICE_CONNECTED)
        return s_connectResult;
    if (code == GC_SERVICE_DATA)
        return s_dataResult;
    return 0;
}
int AuthService(unsigned code, W9xSocket*, unsigned value, const void* data, uintptr_t* user) {
    return Record(GC_PROTOCOL_AUTH, code, value, data, user);
}
int GameService(unsigned code, W9xSocket*, unsigned value, const void* data, uintptr_t* user) {
    return Record(GC_PROTOCOL_GAME, code, value, data, user);
}

std::string Codes() {
    std::string out;
    for (const ServiceCall& c : s_calls)
        out += (char)('0' + c.code);
    return out;
}

class SvcRouter : public ::testing::Test {
protected:
    void SetUp() override {
        s_calls.clear();
        s_connectResult = 1;
        s_dataResult = 1;
        s_endOnCode = ~0u;
        m_log = LogQueueOpen(0);
        GcServices services = {};
        services.authService = AuthService;
        services.gameService = GameService;
        GcSetServices(&services);
        GcTransactionStartup(m_context.Get());
        GcConnInit(m_gamePort);
        GcRouterInit();
    }
    void TearDown() override {
        GcRouterCloseAll();
        GcConnShutdown();
        GcRouterShutdown();
        if (!m_waitHangs)
            GcConnWaitIdle();
        GcTransactionShutdown();
        GcSetServices(nullptr);
        LogQueueClose(m_log);
    }

    // Runs the client context's posted events until cond holds.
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
    unsigned LogCount(const wchar_t* text) {
        int severity;
        while (const wchar_t* line = LogQueueRead(m_log, &severity))
            m_lines.push_back(line);
        unsigned n = 0;
        for (const std::wstring& line : m_lines)
            n += line == text;
        return n;
    }

    EventTestContext m_context;
    LogQueue* m_log = nullptr;
    std::vector<std::wstring> m_lines;
    unsigned m_gamePort = 6112;
    bool m_waitHangs = false;
};

TEST_F(SvcRouter, LoginConnectionDataAndClose) {
    TestServer server;
    ASSERT_TRUE(GcSetAuthServer(AddrText(server.port).c_str()));
    EXPECT_EQ(LogCount((L"AuthSrv (" + AddrText(server.port) + L")").c_str()), 1u);
    EXPECT_TRUE(GcAuthServerConnect(GC_AUTH_SET_LOOKUP, nullptr));   // switched from set 1
    EXPECT_EQ(GcAuthServerStatus(), NET_PENDING);

    SOCKET peer = server.Accept();
    ASSERT_NE(peer, INVALID_SOCKET);
    // Connect data: 0x000C0400, build, program id, 4.
    std::string hello = TestReadPeer(peer, 16);
    const uint8_t expected[16] = {0x00, 0x04, 0x0C, 0x00, 0xC4, 0x90, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0};
    ASSERT_EQ(hello, std::string((const char*)expected, 16));

    ASSERT_TRUE(RunUntil([] { return !s_calls.empty(); }));
    ASSERT_EQ(Codes(), "1");
    const GcConnectedRecord& record = s_calls[0].record;
    EXPECT_EQ(s_calls[0].protocol, (unsigned)GC_PROTOCOL_AUTH);
    EXPECT_EQ(s_calls[0].value, sizeof(GcConnectedRecord));
    EXPECT_EQ(record.protocol, (unsigned)GC_PROTOCOL_AUTH);
    EXPECT_NE(record.connId, 0u);
    EXPECT_EQ(NetAddrGetPort(&record.addr), server.port);
    EXPECT_NE(record.socket, nullptr);
    // While it is up no second login connection is made.
    EXPECT_FALSE(GcAuthServerConnect(GC_AUTH_SET_LOOKUP, nullptr));
    EXPECT_EQ(GcAuthServerStatus(), NET_PENDING);

    ASSERT_EQ(send(peer, "hello", 5, 0), 5);
    ASSERT_TRUE(RunUntil([] { return s_calls.size() >= 2; }));
    EXPECT_EQ(Codes(), "14");
    EXPECT_EQ(s_calls[1].data, "hello");

    // The peer's close: service code 2, then 3 one step later.
    closesocket(peer);
    ASSERT_TRUE(RunUntil([] { return Codes().find('3') != std::string::npos; }));
    EXPECT_EQ(Codes(), "1423");
    // No attempt in progress any more; the address is known.
    EXPECT_EQ(GcAuthServerStatus(), 58);
    EXPECT_EQ(LogCount(L"Retrying auth server connection"), 0u);
}

TEST_F(SvcRouter, RefusedLoginConnectRetriesOnceThenFails) {
    unsigned port = TestRefusedPort();
    ASSERT_TRUE(GcSetAuthServer(AddrText(port).c_str()));
    GcAuthServerConnect(GC_AUTH_SET_LOOKUP, nullptr);
    ASSERT_TRUE(RunUntil([] { return !s_calls.empty(); }));
    ASSERT_EQ(Codes(), "0");
    EXPECT_EQ(s_calls[0].protocol, (unsigned)GC_PROTOCOL_AUTH);
    EXPECT_EQ(s_calls[0].value, (unsigned)GC_PROTOCOL_AUTH);
    EXPECT_EQ(LogCount(L"Retrying auth server connection"), 1u);
    EXPECT_EQ(GcAuthServerStatus(), 58);
}

class LoginTrans : public GcTransaction {
public:
    void Complete() override {
        uint32_t record[1] = {0};
        PostResult(ROUTER_RESULT_CODE, record, sizeof(record));
    }
};

std::vector<unsigned> s_routerResults;

void ResultHandler(const EventHdr& hdr, const void* data) {
    const EventPostedRecord* rec = (const EventPostedRecord*)data;
    if (hdr.bytes >= sizeof(*rec) + 4 && rec->code == ROUTER_RESULT_CODE)
        s_routerResults.push_back(*(const uint32_t*)(rec + 1));
}

TEST_F(SvcRouter, WaitingLoginTransactionFailsAfterTheLastRetry) {
    // Without a login service the transaction reads the connection status
    // of this module: pending through the connect and its retry, then 58
    // at the pump the router runs after code 4.
    GcServices services = *GcGetServices();
    services.authService = nullptr;
    GcSetServices(&services);
    s_routerResults.clear();
    EventSetHandler(EVENT_POSTED, ResultHandler, 1);

    ASSERT_TRUE(GcSetAuthServer(AddrText(TestRefusedPort()).c_str()));
    GcAuthServerConnect(GC_AUTH_SET_LOOKUP, nullptr);
    LoginTrans* t = new LoginTrans;
    GcTransactionInit(t, 0x80000011, GC_PROTOCOL_AUTH);
    unsigned id = t->m_transId;
    GcTransactionPump();
    // The refused connect and its retry may both be over by the first pump
    // (the transaction then makes an attempt of its own, retried once too);
    // otherwise the transaction waits, ready, for the connection.
    if (GcTransactionFind(id) == t) {
        EXPECT_EQ(t->m_state, (unsigned)GC_TRANS_READY);
    }
    ASSERT_TRUE(RunUntil([] { return !s_routerResults.empty(); }));
    EXPECT_EQ(s_routerResults, (std::vector<unsigned>{GC_ERROR_NO_CONNECTION}));
    EXPECT_EQ(GcTransactionFind(id), nullptr);
    const unsigned retries = LogCount(L"Retrying auth server connection");
    EXPECT_GE(retries, 1u);
    EXPECT_LE(retries, 2u);
    EventRemoveHandler(EVENT_POSTED, ResultHandler);
}

TEST_F(SvcRouter, GameConnectUsesTheConfiguredPortAndRefusal) {
    TestServer server;
    GcConnShutdown();
    GcConnWaitIdle();
    GcConnInit(server.port);
    NetAddr addr;
    ASSERT_TRUE(NetAddrParse(&addr, L"127.0.0.1:1", 6112));
    s_connectResult = 0;        // the game service refuses
    GcGameServerConnect(GC_PROTOCOL_GAME, &addr, "GAME", 4);
    SOCKET peer = server.Accept();
    ASSERT_NE(peer, INVALID_SOCKET);
    EXPECT_EQ(TestReadPeer(peer, 4), "GAME");
    ASSERT_TRUE(RunUntil([] { return Codes().find('3') != std::string::npos; }));
    EXPECT_EQ(Codes(), "123");
    EXPECT_EQ(s_calls[0].protocol, (unsigned)GC_PROTOCOL_GAME);
    EXPECT_EQ(s_calls[0].record.protocol, (unsigned)GC_PROTOCOL_GAME);
    EXPECT_EQ(NetAddrGetPort(&s_calls[0].record.addr), server.port);
    // The refusal shut the connection down: the peer sees the end.
    EXPECT_EQ(TestReadPeer(peer, 1), "");
    closesocket(peer);
}

TEST_F(SvcRouter, GameConnectRefusedRetriesTwice) {
    GcConnShutdown();
    GcConnWaitIdle();
    GcConnInit(TestRefusedPort());
    NetAddr addr;
    ASSERT_TRUE(NetAddrParse(&addr, L"127.0.0.1", 6112));
    GcGameServerConnect(GC_PROTOCOL_GAME, &addr, nullptr, 0);
    ASSERT_TRUE(RunUntil([] { return !s_calls.empty(); }));
    EXPECT_EQ(Codes(), "0");
    EXPECT_EQ(s_calls[0].protocol, (unsigned)GC_PROTOCOL_GAME);
    EXPECT_EQ(LogCount(L"Retrying game server connection"), 2u);
}

TEST_F(SvcRouter, DataRefusedByTheServiceDropsTheConnection) {
    TestServer server;
    ASSERT_TRUE(GcSetAuthServer(AddrText(server.port).c_str()));
    GcAuthServerConnect(GC_AUTH_SET_LOOKUP, nullptr);
    SOCKET peer = server.Accept();
    ASSERT_NE(peer, INVALID_SOCKET);
    ASSERT_EQ(TestReadPeer(peer, 16).size(), 16u);
    s_dataResult = 0;
    ASSERT_EQ(send(peer, "x", 1, 0), 1);
    ASSERT_TRUE(RunUntil([] { return Codes().find('3') != std::string::npos; }));
    EXPECT_EQ(Codes(), "1423");
    closesocket(peer);
}

// A service that ends its own entry from inside one of its calls (the
// connect, data it refuses, the close): the entry outlives the call, gets
// code 3 once when the call has returned, and nothing that follows (data,
// the close, the destroy step) finds it again.  Ended at its connect, the
// entry's reference goes first, so the server connection and its socket
// are freed from inside the socket's own close notification.
TEST_F(SvcRouter, ServiceEndsItsOwnEntryFromInsideACall) {
    const struct {
        unsigned code;
        const char* codes;
    } cases[] = {
        {GC_SERVICE_CONNECTED, "13"},
        {GC_SERVICE_DATA, "143"},
        {GC_SERVICE_CLOSED, "1423"},
    };
    TestServer server;
    ASSERT_TRUE(GcSetAuthServer(AddrText(server.port).c_str()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        s_calls.clear();
        s_endOnCode = c.code;
        s_dataResult = c.code == GC_SERVICE_DATA ? 0 : 1;
        GcAuthServerConnect(GC_AUTH_SET_LOOKUP, nullptr);
        SOCKET peer = server.Accept();
        ASSERT_NE(peer, INVALID_SOCKET);
        ASSERT_EQ(TestReadPeer(peer, 16).size(), 16u);
        ASSERT_TRUE(RunUntil([] { return !s_calls.empty(); }));
        ASSERT_EQ(send(peer, "x", 1, 0), 1);
        if (c.code == GC_SERVICE_DATA) {
            ASSERT_TRUE(RunUntil([] { return Codes().find('3') != std::string::npos; }));
            EXPECT_EQ(TestReadPeer(peer, 1), "");   // the refusal shut the socket down
        } else {
            RunUntil([] { return false; }, 50);
        }
        closesocket(peer);
        ASSERT_TRUE(RunUntil([] { return GcAuthServerStatus() != NET_PENDING; }));
        const std::string expected = c.codes;
        EXPECT_TRUE(RunUntil([&] { return Codes() == expected; }));
        RunUntil([] { return false; }, 50);
        EXPECT_EQ(Codes(), expected);
    }
}

// The connected record is posted, but the client context stops before the
// router takes it (a shut-down right after the connect): the reference it
// carries must not keep the wait for idle waiting for ever.
unsigned s_connectedSeen;
void SwallowConnected(const EventHdr& hdr, const void* data) {
    const EventPostedRecord* rec = (const EventPostedRecord*)data;
    if (hdr.bytes >= sizeof(*rec) && rec->code == GC_CODE_CONNECTED) {
        ++s_connectedSeen;
        *hdr.stop = 1;                          // the router never sees it
    }
}

DWORD WINAPI WaitIdleThread(void*) {
    GcConnWaitIdle();
    return 0;
}

TEST_F(SvcRouter, ShutDownBeforeTheRouterTookTheConnection) {
    TestServer server;
    ASSERT_TRUE(GcSetAuthServer(AddrText(server.port).c_str()));
    s_connectedSeen = 0;
    EventSetHandler(EVENT_POSTED, SwallowConnected, 1);
    GcAuthServerConnect(GC_AUTH_SET_LOOKUP, nullptr);
    SOCKET peer = server.Accept();
    ASSERT_NE(peer, INVALID_SOCKET);
    ASSERT_EQ(TestReadPeer(peer, 16).size(), 16u);
    ASSERT_TRUE(RunUntil([] { return s_connectedSeen != 0; }));
    EventRemoveHandler(EVENT_POSTED, SwallowConnected);

    GcRouterCloseAll();
    GcConnShutdown();
    GcRouterShutdown();
    HANDLE thread = CreateThread(nullptr, 0, WaitIdleThread, nullptr, 0, nullptr);
    ASSERT_TRUE(thread);
    m_waitHangs = WaitForSingleObject(thread, 10000) != WAIT_OBJECT_0;
    EXPECT_FALSE(m_waitHangs) << "GcConnWaitIdle never returned";
    CloseHandle(thread);
    EXPECT_EQ(TestReadPeer(peer, 1, 5000), "");     // the socket went with the connection
    closesocket(peer);
    EXPECT_EQ(Codes(), "");
}

TEST_F(SvcRouter, InvalidAuthServerText) {
    EXPECT_FALSE(GcSetAuthServer(L"not an address"));
    EXPECT_EQ(LogCount(L"AuthSrv invalid (not an address)"), 1u);
}

TEST_F(SvcRouter, HashDwordIsHashMixOfTheKeyBytes) {
    EXPECT_EQ(g_hashMixTable[0], 0x2EB3C21Du);
    EXPECT_EQ(g_hashMixTable[1], 0xA6F1D482u);
    EXPECT_EQ(g_hashMixTable[2], 0xBE24628Fu);
    EXPECT_EQ(g_hashMixTable[3], 0x35699E30u);
    const unsigned keys[] = {0, 1, 0x100, 0x12345678, 0x80000000, 0xFFFFFFFF};
    for (unsigned key : keys) {
        const uint8_t bytes[4] = {(uint8_t)key, (uint8_t)(key >> 8), (uint8_t)(key >> 16),
                                  (uint8_t)(key >> 24)};
        EXPECT_EQ(HashDword(key), (unsigned)HashMix(bytes, 4)) << key;
    }
    EXPECT_NE(HashDword(1), HashDword(0x100));

    // Lookups stay right as the table grows.
    struct Node : THashTableNode<Node, THashKeyVal<unsigned>> {};
    THashTable<Node, THashKeyVal<unsigned>> table;
    std::vector<Node> nodes(200);
    for (unsigned i = 0; i < nodes.size(); ++i) {
        nodes[i].SetValue(i * 7919 + 1);
        HashAddDword(&table, &nodes[i]);
    }
    EXPECT_GT(table.Buckets(), 8u);
    for (unsigned i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(HashFindDword(&table, i * 7919 + 1), &nodes[i]);
    EXPECT_EQ(HashFindDword(&table, 2u), nullptr);
    table.Destroy();
}

}  // namespace
