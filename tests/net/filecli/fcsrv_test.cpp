// The file-server connection: the opening record, server info, requests,
// acknowledgements and sequences on the wire, files in place and assembled,
// and every way a server can break the protocol, fall silent or vanish,
// each of which drops it without an assertion and tells the request layer.
#include <functional>

#include "net/filecli/fcsrvfixture.h"

namespace {

class FcSrvConn : public FcSrvFixture {
protected:
    // After the n-th drop the server may be tried again 10 s later.  The
    // close of the old connection may reach the layer only after the clock
    // moved, which counts as the drop's time: then it takes another 10 s.
    void Reconnect(unsigned drops, const TestFileServer& server) {
        ASSERT_TRUE(WaitDropped(drops));
        ASSERT_TRUE(WaitUntil([&] { return server.OpenConnections() == 0; }));
        TestSleepMs(10);
        ASSERT_TRUE(RunUntilCurrent(drops + 1, 10001));
    }
};

}  // namespace

TEST_F(FcSrvConn, OpeningRecordServerInfoAndWindowAnnouncement) {
    struct {
        uint32_t program, override, expectProgram;
    } cases[] = {{0x55, 0, 0x55}, {0x55, 0x77, 0x77}};
    for (auto& k : cases) {
        TestFileServer srv(2, Ports());
        srv.SetInfo(7, 0x1001, k.program, k.override);
        Use(0, srv);
        Start();
        ASSERT_TRUE(WaitCurrent()) << k.override;
        EXPECT_EQ(srv.Accepted(), 1u);
        EXPECT_EQ(srv.BadOpenings(), 0u);
        FcCall info = Rec().Last(FcCall::INFO);
        EXPECT_EQ(info.a, k.expectProgram);
        EXPECT_EQ(info.b, 0x1001u);
        EXPECT_EQ(info.c, 7u);
        EXPECT_EQ(FcSrvGetPort(), m_port1);

        // Mode 0 keeps the window the connection started with; mode 1
        // announces its own, once.
        FcSrvSetTransferMode(FCSRV_MODE_INTERACTIVE);
        FcSrvSetTransferMode(FCSRV_MODE_INTERACTIVE);
        FcSrvSetTransferMode(FCSRV_MODE_BULK);
        ASSERT_TRUE(WaitPackets(srv, T_WINDOW, 2));
        std::vector<TestFilePacket> packets = srv.Packets();
        ASSERT_EQ(packets.size(), 2u);
        EXPECT_EQ(packets[0].length, 12u);
        EXPECT_EQ(packets[0].U32(0), 4u);
        EXPECT_EQ(packets[0].U32(4), 512u);
        EXPECT_EQ(packets[1].U32(4), 16384u);
        Stop();
        Rec().Reset();
    }
}

// A request advances the sequence only when the server has caught up, and
// pending acknowledged bytes go out ahead of it; packets of type 1 and 9
// are accepted and ignored.
TEST_F(FcSrvConn, RequestsAcknowledgementsAndSequences) {
    TestFileServer srv(2, Ports());
    srv.SetInfo(1, 2, 3);
    srv.AddFile(0x20, Bytes(100), 300, 0xC0FFEE);
    Use(0, srv);
    Start();
    ASSERT_TRUE(WaitCurrent());
    srv.SendPacket(T_IGNORED, WordBytes({0}));
    srv.SendPacket(T_IGNORED_CURRENT, {});

    FcSrvSetOutstanding(true);
    Request(0x20);
    ASSERT_TRUE(WaitUntil([&] { return Rec().Count(FcCall::FILE) == 1; }));
    FcCall file = Rec().Last(FcCall::FILE);
    EXPECT_EQ(file.a, 0x20u);
    EXPECT_EQ(file.b, 0xC0FFEEu);
    EXPECT_EQ(file.c, 300u);
    EXPECT_EQ(file.d, 100u);
    EXPECT_EQ(file.data, Bytes(100));
    FcSrvProgress progress;
    FcSrvGetFileProgress(&progress);
    EXPECT_EQ(progress.fileBytes, 0u);
    EXPECT_EQ(progress.fileTotal, 0u);
    EXPECT_EQ(progress.runBytes, 100u);

    FcSrvRequest pairs[2] = {{0x21, 5}, {0x22, 0}};
    FcSrvSendRequest(2, pairs);       // caught up: advances, the 100 bytes first
    Request(0x23);                    // not caught up: same sequence
    FcSrvSendCancel();
    ASSERT_TRUE(WaitPackets(srv, T_CANCEL, 1));

    struct {
        unsigned type, seq, length;
    } expect[] = {
        {T_REQUEST, 0xF2, 12}, {T_ACK, 0xF3, 8}, {T_REQUEST, 0xF3, 20},
        {T_REQUEST, 0xF3, 12}, {T_CANCEL, 0xF3, 4},
    };
    std::vector<TestFilePacket> packets = srv.Packets();
    ASSERT_EQ(packets.size(), sizeof(expect) / sizeof(expect[0]));
    for (size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].type, expect[i].type) << i;
        EXPECT_EQ(packets[i].seq, expect[i].seq) << i;
        EXPECT_EQ(packets[i].length, expect[i].length) << i;
    }
    EXPECT_EQ(packets[0].U32(0), 0x20u);
    EXPECT_EQ(packets[1].U32(0), 100u);
    EXPECT_EQ(packets[2].U32(0), 0x21u);
    EXPECT_EQ(packets[2].U32(4), 5u);
    EXPECT_EQ(packets[2].U32(8), 0x22u);
    EXPECT_EQ(Rec().Dropped(), 0u);
}

// Packets up to 1460 bytes are parsed in place, longer ones assembled, up
// to the largest of 32772 bytes; the data arrives intact either way.
TEST_F(FcSrvConn, FilesInPlaceAndAssembled) {
    TestFileServer srv(2, Ports());
    srv.SetInfo(1, 2, 3);
    Use(0, srv);
    Start();
    ASSERT_TRUE(WaitCurrent());
    struct {
        unsigned payload, bytes;
    } cases[] = {{1456, 3000}, {1457, 3000}, {32768, 70000}, {1, 7}};
    uint32_t id = 0x100;
    for (auto& k : cases) {
        srv.SetPayloadBytes(k.payload);
        ++id;
        srv.AddFile(id, Bytes(k.bytes, id));
        Request(id);
        ASSERT_TRUE(WaitUntil([&] { return Rec().Last(FcCall::FILE).a == id; }, 10000))
            << k.payload;
        EXPECT_TRUE(Rec().Last(FcCall::FILE).data == Bytes(k.bytes, id)) << k.payload;
    }
    EXPECT_EQ(Rec().Dropped(), 0u);
}

TEST_F(FcSrvConn, ProtocolErrorsDropTheServer) {
    TestFileServer srv(2, Ports());
    srv.SetInfo(1, 2, 3);
    Use(0, srv);
    Start();
    ASSERT_TRUE(WaitCurrent());
    Rec().Reject(0x66);

    typedef std::function<void(TestFileServer&)> Send;
    auto header = [](uint32_t id, uint32_t output, uint32_t compressed) {
        return [=](TestFileServer& s) { s.SendPacket(T_FILE_HEADER, WordBytes({id, output, compressed, 0})); };
    };
    struct Case {
        const char* name;
        Send send;
    } cases[] = {
        {"sequence two ahead", [](TestFileServer& s) { s.SendPacket(T_IGNORED, WordBytes({0}), 0xF3); }},
        {"type 0", [](TestFileServer& s) { s.SendPacket(0, WordBytes({0})); }},
        {"type 4", [](TestFileServer& s) { s.SendPacket(4, WordBytes({0})); }},
        {"type 7", [](TestFileServer& s) { s.SendPacket(T_ACK, WordBytes({0})); }},
        {"type 12", [](TestFileServer& s) { s.SendPacket(12, WordBytes({0})); }},
        {"type 200", [](TestFileServer& s) { s.SendPacket(200, WordBytes({0})); }},
        {"length 3", [](TestFileServer& s) { s.SendRaw({0xF1, T_IGNORED, 3, 0}); }},
        {"length 32773", [](TestFileServer& s) { s.SendPacket(T_FILE_DATA, Bytes(16), -1, 32773); }},
        {"ignored packet of 7 bytes", [](TestFileServer& s) { s.SendPacket(T_IGNORED, Bytes(3)); }},
        {"server info of 31 bytes", [](TestFileServer& s) { s.SendPacket(T_SERVER_INFO, Bytes(27)); }},
        {"file header of 19 bytes", [](TestFileServer& s) { s.SendPacket(T_FILE_HEADER, Bytes(15)); }},
        {"cancel reply of 7 bytes", [](TestFileServer& s) { s.SendPacket(T_CANCEL, Bytes(3)); }},
        {"compressed size 0", header(0x61, 10, 0)},
        {"size 0", header(0x61, 0, 10)},
        {"size above the largest", header(0x61, 0x3F00001, 10)},
        {"compressed size above the largest", header(0x61, 10, 0x3F00001)},
        {"data without a file", [](TestFileServer& s) { s.SendPacket(T_FILE_DATA, Bytes(10)); }},
        {"data past the size",
         [](TestFileServer& s) {
             s.SendPacket(T_FILE_HEADER, WordBytes({0x62, 10, 10, 0}));
             s.SendPacket(T_FILE_DATA, Bytes(11));
         }},
        {"second header",
         [](TestFileServer& s) {
             s.SendPacket(T_FILE_HEADER, WordBytes({0x63, 10, 10, 0}));
             s.SendPacket(T_FILE_DATA, Bytes(4));
             s.SendPacket(T_FILE_HEADER, WordBytes({0x64, 10, 10, 0}));
         }},
        {"file nobody asked for",
         [](TestFileServer& s) {
             s.SendPacket(T_FILE_HEADER, WordBytes({0x66, 5, 5, 0}));
             s.SendPacket(T_FILE_DATA, Bytes(5));
         }},
    };
    unsigned drops = 0;
    for (auto& k : cases) {
        k.send(srv);
        ASSERT_TRUE(WaitDropped(drops + 1)) << k.name;
        ++drops;
        EXPECT_EQ(Rec().Dropped(), drops) << k.name;
        FcSrvProgress progress;
        FcSrvGetFileProgress(&progress);
        EXPECT_EQ(progress.fileTotal, 0u) << k.name;
        Reconnect(drops, srv);
        if (HasFatalFailure())
            return;
    }
    // Only the file nobody asked for reached the request layer (and was
    // refused there).
    EXPECT_EQ(Rec().Count(FcCall::FILE), 1u);
    EXPECT_EQ(Rec().Last(FcCall::FILE).a, 0x66u);
}

// A connection lost in the middle of a file, a stalled server while files
// are outstanding (30 s) and a quiet one without (keep-alive at 300 s, drop
// at 360 s).
TEST_F(FcSrvConn, LostAndSilentServersAreDropped) {
    TestFileServer srv(2, Ports());
    srv.SetInfo(1, 2, 3);
    srv.AddFile(0x30, Bytes(5000));
    srv.SetPayloadBytes(1000);
    srv.SetCloseAfterData(2000);
    Use(0, srv);
    Start();
    ASSERT_TRUE(WaitCurrent());
    FcSrvSetOutstanding(true);
    Request(0x30);
    ASSERT_TRUE(WaitDropped(1));
    EXPECT_EQ(Rec().Count(FcCall::FILE), 0u);
    FcSrvProgress progress;
    FcSrvGetFileProgress(&progress);
    EXPECT_EQ(progress.fileTotal, 0u);
    EXPECT_EQ(progress.runBytes, 2000u);

    srv.SetCloseAfterData(0);
    srv.SetStall(true);
    Reconnect(1, srv);
    FcSrvSetOutstanding(false);
    FcSrvSetOutstanding(true);        // the 30 s start now
    Request(0x30);
    ASSERT_TRUE(FakeTime::Run(29700));  // the timer runs every 300 ms
    EXPECT_EQ(Rec().Dropped(), 1u);
    ASSERT_TRUE(FakeTime::Run(300));
    ASSERT_TRUE(WaitDropped(2));

    Reconnect(2, srv);
    FcSrvSetOutstanding(false);
    ASSERT_TRUE(FakeTime::Run(300000));
    ASSERT_TRUE(WaitPackets(srv, T_KEEPALIVE, 1));
    EXPECT_EQ(srv.Last(T_KEEPALIVE).length, 4u);
    ASSERT_TRUE(FakeTime::Run(59700));
    EXPECT_EQ(Rec().Dropped(), 2u);
    ASSERT_TRUE(FakeTime::Run(300));
    ASSERT_TRUE(WaitDropped(3));
}

TEST_F(FcSrvConn, CancelReplyReachesTheRequestLayer) {
    TestFileServer srv(2, Ports());
    srv.SetInfo(1, 2, 3);
    srv.AddFile(0x41, Bytes(10));
    srv.AddFile(0x42, Bytes(10));
    Use(0, srv);
    Start();
    ASSERT_TRUE(WaitCurrent());
    FcSrvSetOutstanding(true);
    Request(0x41);
    ASSERT_TRUE(WaitUntil([&] { return Rec().Count(FcCall::FILE) == 1; }));
    srv.SetStall(true);
    Request(0x42);
    FcSrvSendCancel();
    ASSERT_TRUE(WaitUntil([&] { return Rec().Count(FcCall::CANCEL) == 1; }));
    EXPECT_EQ(Rec().Last(FcCall::CANCEL).a, 0x41u);
    EXPECT_EQ(Rec().Dropped(), 0u);
}

// Stopping closes every connection, frees every record and leaves the
// layer ready to start again.
TEST_F(FcSrvConn, StopLeavesNothingAndStartsAgain) {
    TestFileServer a(2, Ports());
    TestFileServer quiet(3, Ports());
    TestFileServer refusing(4, Ports(), true);
    a.SetInfo(1, 2, 3);
    quiet.SetInfoDelay(TestFileServer::NEVER);
    Use(0, a);
    Use(1, quiet);
    Use(2, refusing);
    Start();
    ASSERT_TRUE(WaitCurrent());
    Stop();
    EXPECT_EQ(FcSrvGetState(), (unsigned)FCSRV_STATE_CONNECT_FAILURE);
    EXPECT_EQ(Rec().Dropped(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return a.OpenConnections() == 0 && quiet.OpenConnections() == 0; }));

    Start();
    ASSERT_TRUE(WaitCurrent(2));
    EXPECT_EQ(a.Accepted(), 2u);
}

// The file-server setting names the one server asked, with its own port;
// a value that is no host name changes nothing (every name here resolves
// to nothing, so the layer finds no server).
TEST_F(FcSrvConn, ServerSettingNamesTheOnlyServer) {
    TestFileServer server(2);       // on a port of its own, not the configured one
    server.SetInfo(1, 2, 3);
    std::wstring longName(200, L'a');
    struct Case {
        std::wstring value;
        bool connects;
    } cases[] = {
        {server.Name(), true},
        {L"127.0.0.2 :" + std::to_wstring(server.Port()), false},
        {longName, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value.begin(), c.value.end()));
        Rec().Reset();
        for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
            FcSrvSetHostName(i, L"");
        SetEnvironmentVariableW(FCSRV_SETTING_NAME, c.value.c_str());
        Start();
        SetEnvironmentVariableW(FCSRV_SETTING_NAME, nullptr);
        if (c.connects)
            EXPECT_TRUE(WaitCurrent());
        else
            EXPECT_TRUE(WaitUntil([] { return FcSrvGetState() == FCSRV_STATE_CONNECT_FAILURE; }));
        Stop();
    }
    EXPECT_EQ(1u, server.Accepted());
}
