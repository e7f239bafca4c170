// Choosing the file server: names resolved every 30 s until they give an
// address, one record per address, attempts spaced and limited per data
// center, answers under 200 ms taken at once, slower ones only once every
// data center has settled, a current server replaced only by one 50 ms
// faster, and the port a server became current on saved as "ClientPort"
// 17 timer ticks later.
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/services/profile.h"
#include "net/filecli/fcsrvfixture.h"

namespace {

class FcSrvChoice : public FcSrvFixture {
protected:
    // Waits until the layer has handled what the servers sent: the server
    // side is observable, the client's handling follows within moments.
    static void Settle() { TestSleepMs(30); }

    static unsigned SavedPort(bool* found) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(1, path);
        HProfile profile = ProfileCreate();
        *found = ProfileLoad(profile, path);
        unsigned port = ProfileGetUnsigned(profile, L"File", L"ClientPort", 0, 0);
        HandleClose(profile);
        return port;
    }
    static void SavePort(unsigned port) {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(1, path);
        HProfile profile = ProfileCreate();
        ProfileSetUnsigned(profile, L"File", L"ClientPort", port, 0);
        ASSERT_TRUE(ProfileSave(profile, path));
        HandleClose(profile);
    }
};

}  // namespace

// Data center 0 holds the answering server, data center 1 one that never
// answers: 150 ms is taken at once, 250 ms only once data center 1 has
// waited 3001 ms.
TEST_F(FcSrvChoice, FastAnswerTakenAtOnceSlowerOneWhenSettled) {
    struct {
        unsigned delay;
        bool atOnce;
    } cases[] = {{150, true}, {250, false}};
    for (auto& k : cases) {
        TestFileServer a(2, Ports());
        TestFileServer quiet(3, Ports());
        a.SetInfo(1, 2, 3);
        a.SetInfoDelay(k.delay);
        quiet.SetInfoDelay(TestFileServer::NEVER);
        Use(0, a);
        Use(1, quiet);
        Start();
        ASSERT_TRUE(WaitUntil([&] { return a.Accepted() == 1 && quiet.Accepted() == 1; }));
        ASSERT_TRUE(FakeTime::Run(k.delay));
        ASSERT_TRUE(WaitUntil([&] { return a.InfoSent() == 1; }));
        if (k.atOnce) {
            ASSERT_TRUE(WaitCurrent()) << k.delay;
        } else {
            Settle();
            EXPECT_EQ(FcSrvGetState(), (unsigned)FCSRV_STATE_SERVERS_KNOWN);
            ASSERT_TRUE(FakeTime::Run(3000 - k.delay));     // waited 3000 ms: not yet
            Settle();
            EXPECT_EQ(Rec().Current(), 0u);
            ASSERT_TRUE(FakeTime::Run(300));
            ASSERT_TRUE(WaitCurrent()) << k.delay;
        }
        // The other connection is shut down once a server is current.
        EXPECT_TRUE(WaitUntil([&] { return quiet.OpenConnections() == 0; }));
        EXPECT_EQ(a.OpenConnections(), 1u);
        Stop();
        Rec().Reset();
    }
}

// X answers in 230 ms while data center 1 is unsettled.  5 s later one
// timer step both starts the attempt on Y (the second server of X's data
// center) and, data center 1 having waited, makes X current: Y's connection
// survives and its answer replaces X if it is at least 50 ms faster.  (Y
// must answer within 200 ms: data center 1, its server just shut down, is
// unsettled again.)
TEST_F(FcSrvChoice, CurrentReplacedOnlyByAServer50msFaster) {
    struct {
        unsigned yDelay;
        bool replaced;
    } cases[] = {{190, false}, {180, true}, {60, true}};
    for (auto& k : cases) {
        TestFileServer first(2, Ports());
        TestFileServer second(3, Ports());
        TestFileServer quiet(4, Ports());
        first.SetInfo(1, 2, 3);
        second.SetInfo(4, 5, 6);
        for (TestFileServer* s : {&first, &second, &quiet})
            s->SetInfoDelay(TestFileServer::NEVER);
        Use(0, first);
        Use(3, second);
        Use(1, quiet);
        Start();
        ASSERT_TRUE(WaitUntil([&] {
            return first.Accepted() + second.Accepted() == 1 && quiet.Accepted() == 1;
        }));
        TestFileServer& x = first.Accepted() ? first : second;
        TestFileServer& y = first.Accepted() ? second : first;
        x.SetInfoDelay(230);
        y.SetInfoDelay(k.yDelay);
        ASSERT_TRUE(FakeTime::Run(230));
        ASSERT_TRUE(WaitUntil([&] { return x.InfoSent() == 1; }));
        TestSleepMs(150);               // handled before the clock moves on
        EXPECT_EQ(Rec().Current(), 0u);

        ASSERT_TRUE(FakeTime::Run(4770));
        ASSERT_TRUE(WaitCurrent()) << k.yDelay;
        unsigned xProgram = Rec().Last(FcCall::INFO).a;
        ASSERT_TRUE(WaitUntil([&] { return y.Accepted() == 1; }));
        ASSERT_TRUE(FakeTime::Run(k.yDelay));
        ASSERT_TRUE(WaitUntil([&] { return y.InfoSent() == 1; }));
        if (k.replaced) {
            ASSERT_TRUE(WaitCurrent(2)) << k.yDelay;
            EXPECT_EQ(Rec().Dropped(), 1u);
            EXPECT_NE(Rec().Last(FcCall::INFO).a, xProgram);
            EXPECT_TRUE(WaitUntil([&] { return x.OpenConnections() == 0; }));
        } else {
            Settle();
            EXPECT_EQ(Rec().Current(), 1u) << k.yDelay;
            EXPECT_EQ(Rec().Dropped(), 0u);
            EXPECT_EQ(x.OpenConnections(), 1u);
        }
        Stop();
        Rec().Reset();
    }
}

// One record per address, at most two connections per data center, and a
// data center's attempts at least 5 s apart.
TEST_F(FcSrvChoice, AttemptsPerDataCenterAreLimitedAndSpaced) {
    TestFileServer s2(2, Ports()), s3(3, Ports()), s4(4, Ports());
    for (TestFileServer* s : {&s2, &s3, &s4})
        s->SetInfoDelay(TestFileServer::NEVER);
    // Data center 0 (names 1, 4, 5, 6): 127.0.0.2 under two names is one
    // server, tried once.
    Use(0, s2);
    Use(3, s2);
    Start();
    ASSERT_TRUE(WaitUntil([&] { return s2.Accepted() == 1; }));
    EXPECT_EQ(FcSrvGetState(), (unsigned)FCSRV_STATE_SERVERS_KNOWN);
    ASSERT_TRUE(FakeTime::Run(5100));
    Settle();
    EXPECT_EQ(s2.Accepted(), 1u);

    // Two more servers arrive with the next lookup pass: one more
    // connection, then the data center is full.
    Use(4, s3);
    Use(5, s4);
    ASSERT_TRUE(FakeTime::Run(24900));
    ASSERT_TRUE(WaitUntil([&] { return s3.Accepted() + s4.Accepted() == 1; }));
    ASSERT_TRUE(FakeTime::Run(20000));
    Settle();
    EXPECT_EQ(s3.Accepted() + s4.Accepted(), 1u);
    EXPECT_EQ(s2.Accepted(), 1u);
}

// With no name giving an address the state is "nothing left to try";
// names are looked up again 30 s later.
TEST_F(FcSrvChoice, NamesAreLookedUpAgainEvery30s) {
    Start();
    ASSERT_TRUE(WaitUntil([] { return FcSrvGetState() == FCSRV_STATE_CONNECT_FAILURE; }));
    TestFileServer late(5, Ports());
    late.SetInfo(1, 2, 3);
    Use(11, late);
    ASSERT_TRUE(FakeTime::Run(29700));
    Settle();
    EXPECT_EQ(late.Accepted(), 0u);
    ASSERT_TRUE(FakeTime::Run(300));
    ASSERT_TRUE(WaitCurrent());
}

// Refused on the first port, the server is tried on the other 10 s later,
// becomes current there, and that port is saved 17 ticks later and used
// from the next start on.
TEST_F(FcSrvChoice, PortAlternatesAndIsSavedSeventeenTicksLater) {
    TestFileServer refusing(2, {m_port1}, true);
    TestFileServer listening(2, {m_port2});
    listening.SetInfo(1, 2, 3);
    Use(0, listening);                          // "127.0.0.2": the configured port
    Start();
    EXPECT_EQ(FcSrvGetPort(), m_port1);
    Settle();
    ASSERT_TRUE(RunUntilCurrent(1, 10000));     // the refusal may arrive late
    EXPECT_EQ(FcSrvGetPort(), m_port2);
    bool found = false;
    for (int tick = 1; tick <= 16; ++tick)
        ASSERT_TRUE(FakeTime::Run(300));
    SavedPort(&found);
    EXPECT_FALSE(found);
    ASSERT_TRUE(FakeTime::Run(300));
    EXPECT_EQ(SavedPort(&found), m_port2);
    EXPECT_TRUE(found);

    Stop();
    Start();
    EXPECT_EQ(FcSrvGetPort(), m_port2);
    ASSERT_TRUE(WaitCurrent(2));
    EXPECT_EQ(listening.Accepted(), 2u);

    // A saved port out of range is not used.
    Stop();
    SavePort(70000);
    Start();
    EXPECT_EQ(FcSrvGetPort(), m_port1);
}

// A connection closed before the server answered also sends the next
// attempt to the other port.
TEST_F(FcSrvChoice, ClosedBeforeAnsweringTriesTheOtherPort) {
    TestFileServer closing(2, {m_port1});
    TestFileServer answering(2, {m_port2});
    closing.SetCloseOnAccept(true);
    answering.SetInfo(1, 2, 3);
    Use(0, answering);
    Start();
    ASSERT_TRUE(WaitUntil([&] { return closing.Accepted() == 1; }));
    Settle();
    ASSERT_TRUE(RunUntilCurrent(1, 10000));
    EXPECT_EQ(answering.Accepted(), 1u);
    EXPECT_EQ(FcSrvGetPort(), m_port2);
}
