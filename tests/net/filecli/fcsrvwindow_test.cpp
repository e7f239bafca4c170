// The acknowledgement window: measured round trips (one at a time) double
// or halve it after four fast or slow answers in a row, within 512..32768;
// acknowledgements wait for a full window while files are outstanding and
// go out at once for the last file; a full window is acknowledged before
// the files completed in it reach the request layer.
#include "net/filecli/fcsrvfixture.h"

namespace {

class FcSrvWindow : public FcSrvFixture {
protected:
    void SetUp() override {
        FcSrvFixture::SetUp();
        m_srv = new TestFileServer(2, Ports());
        m_srv->SetInfo(1, 2, 3);
        Use(0, *m_srv);
        Start();
    }
    void TearDown() override {
        Stop();
        delete m_srv;
        FcSrvFixture::TearDown();
    }
    // One round trip: a request for a one-byte file that the server answers
    // delayMs (clock) after it arrived.
    void Trip(unsigned delayMs) {
        unsigned files = Rec().Count(FcCall::FILE);
        unsigned requests = m_srv->Count(T_REQUEST);
        m_srv->SetReplyDelay(delayMs);
        ++m_fileId;
        m_srv->AddFile(m_fileId, Bytes(1, m_fileId));
        Request(m_fileId);
        ASSERT_TRUE(WaitPackets(*m_srv, T_REQUEST, requests + 1));
        if (delayMs) {
            ASSERT_TRUE(FakeTime::Run(delayMs));
        }
        ASSERT_TRUE(WaitUntil([&] { return Rec().Count(FcCall::FILE) == files + 1; }));
    }
    void Trips(unsigned n, unsigned delayMs) {
        for (unsigned i = 0; i < n && !HasFatalFailure(); ++i)
            Trip(delayMs);
    }
    // The windows announced so far, once the server has seen them (a window
    // packet goes out just before the file that caused it is handed on).
    std::vector<unsigned> Announced(const std::vector<unsigned>& expect) {
        WaitUntil([&] { return Announced() == expect; }, 1000);
        return Announced();
    }
    std::vector<unsigned> Announced() {
        std::vector<unsigned> windows;
        for (const TestFilePacket& p : m_srv->Packets())
            if (p.type == T_WINDOW)
                windows.push_back(p.U32(4));
        return windows;
    }

    TestFileServer* m_srv = nullptr;
    uint32_t m_fileId = 0x300;
};

}  // namespace

TEST_F(FcSrvWindow, FastAndSlowRoundTripsResizeTheWindow) {
    ASSERT_TRUE(WaitCurrent());
    typedef std::vector<unsigned> W;
    const unsigned fast = 0, slow = 20000;      // mode 0: fast <= 10 s, slow >= 20 s

    Trips(3, fast);
    EXPECT_EQ(Announced(W{}), W{});
    Trips(1, fast);
    EXPECT_EQ(Announced(W{32768}), W{32768});
    Trips(4, fast);                             // at the ceiling
    EXPECT_EQ(Announced(W{32768}), W{32768});
    Trips(4, slow);
    EXPECT_EQ(Announced(W{32768, 16384}), (W{32768, 16384}));
    Trips(3, slow);
    Trips(1, 15000);                            // between the targets: counts reset
    Trips(3, slow);
    Trips(1, fast);                             // a fast one among slow ones: reset
    Trips(3, slow);
    EXPECT_EQ(Announced(W{32768, 16384}), (W{32768, 16384}));
    Trips(1, slow);
    EXPECT_EQ(Announced(W{32768, 16384, 8192}), (W{32768, 16384, 8192}));

    // Mode 1 has its own window, announced when the mode changes; at 512 it
    // does not shrink further.
    FcSrvSetTransferMode(FCSRV_MODE_INTERACTIVE);
    ASSERT_TRUE(WaitUntil([&] { return Announced().size() == 4; }));
    EXPECT_EQ(Announced().back(), 512u);
    Trips(4, 1000);                             // mode 1: slow >= 1 s
    Trips(1, fast);
    EXPECT_EQ(Announced().size(), 4u);
    EXPECT_EQ(Rec().Dropped(), 0u);
}

TEST_F(FcSrvWindow, AcknowledgementsWaitForAFullWindowWhileFilesAreOutstanding) {
    ASSERT_TRUE(WaitCurrent());
    m_srv->SetPayloadBytes(1000);
    m_srv->AddFile(0x400, Bytes(50000));
    m_srv->AddFile(0x401, Bytes(100));
    auto acks = [&] {
        std::vector<unsigned> values;
        for (const TestFilePacket& p : m_srv->Packets())
            if (p.type == T_ACK)
                values.push_back(p.U32(0));
        return values;
    };
    auto sum = [](const std::vector<unsigned>& v) {
        unsigned total = 0;
        for (unsigned x : v)
            total += x;
        return total;
    };

    FcSrvSetOutstanding(true);
    Request(0x400);
    ASSERT_TRUE(WaitUntil([&] { return Rec().Count(FcCall::FILE) == 1; }));
    TestSleepMs(20);                            // an acknowledgement would be out by now
    std::vector<unsigned> batched = acks();
    ASSERT_FALSE(batched.empty());
    for (unsigned value : batched)
        EXPECT_GE(value, 16384u);
    EXPECT_LT(sum(batched), 50000u);            // the tail waits for a full window

    FcSrvSetOutstanding(false);
    Request(0x401);
    ASSERT_TRUE(WaitUntil([&] { return Rec().Count(FcCall::FILE) == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return sum(acks()) == 50100u; }));
    EXPECT_EQ(Rec().Last(FcCall::FILE).data, Bytes(100));
}

// The server sends a small file and the start of a large one in one burst
// that fills the window: the window's acknowledgement goes out while the
// request layer still holds up the small file, so the server goes on
// sending meanwhile; both files then arrive whole and in order.
TEST_F(FcSrvWindow, AFullWindowIsAcknowledgedBeforeItsFilesAreHandedOn) {
    ASSERT_TRUE(WaitCurrent());
    m_srv->SetPayloadBytes(1000);
    m_srv->AddFile(0x500, Bytes(2000, 5));
    m_srv->AddFile(0x501, Bytes(40000, 6));
    FcSrvSetOutstanding(true);
    Rec().Hold(true);
    FcSrvRequest pairs[2] = {{0x500, 0}, {0x501, 0}};
    FcSrvSendRequest(2, pairs);
    ASSERT_TRUE(WaitUntil([&] { return Rec().Waiting() == 1; }));
    EXPECT_TRUE(WaitPackets(*m_srv, T_ACK, 1));
    EXPECT_EQ(Rec().Count(FcCall::FILE), 0u);
    Rec().Hold(false);
    ASSERT_TRUE(WaitUntil([&] { return Rec().Count(FcCall::FILE) == 2; }));
    std::vector<FcCall> calls = Rec().Calls();
    std::vector<unsigned> ids;
    for (const FcCall& c : calls)
        if (c.kind == FcCall::FILE)
            ids.push_back(c.a);
    EXPECT_EQ(ids, (std::vector<unsigned>{0x500, 0x501}));
    EXPECT_EQ(Rec().Last(FcCall::FILE).data, Bytes(40000, 6));
    EXPECT_EQ(Rec().Dropped(), 0u);
}
