// What a game server sends never reaches an assertion, a crash or heap
// damage: every message id that the client's game channel registers (read
// from the channel, so a module's new message is covered without a list)
// goes, with boundary bodies built from its field definitions and seeded
// random ones (support/testmsgfuzz.h), raw through the test game server's
// cipher into the client's message layer, while the client is in the game
// view with its character in the world.  The assertion hook records (an
// assertion names its message and body), the heaps are checked after each
// id, and a frame is drawn now and then so that windows the messages
// opened draw too.  A handler may refuse a body (the connection then drops
// with the message layer's line); a body past a declared maximum drops the
// connection, as the message layer says; either way the client connects
// again and goes on.  A transfer to another server (427) takes the view
// away, and the Game frame makes it again.  Under two minutes with the
// login server's fuzz (gcapi_test.cpp) under Wine.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "net/msg/msgchannel.h"
#include "qv/char/cli/charcliint.h"
#include "qv/ui/uicontext.h"
#include "support/tcppeer.h"
#include "support/testfuzz.h"
#include "support/testmsgfuzz.h"
#include "support/testsupport.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    FUZZ_SEED = 0x5EED147u,
    FUZZ_RANDOM_BODIES = 6,
    FUZZ_MARK_AGENT = 0x3FFFF,          // the mark's agent: 155 {agent, value}
    FUZZ_DRAW_EVERY = 32,               // ids between drawn frames
    FUZZ_PLAYER_AGENT = 50,
};

class QvServerFuzzGame : public GmViewScreenTest {
protected:
    // The Game frame makes its game view as the UI state machine has it do.
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
    }
    // A client in the game view has logged in: a redirect (407) connects to
    // the login server again, here a port that refuses.  The interface's
    // context is the client's from its start-up.
    void BeforeWorld() override {
        ASSERT_TRUE(GcSetAuthServer((L"127.0.0.1:" + std::to_wstring(TestRefusedPort())).c_str()));
        UiContextCreate();
    }
    void AfterWorld() override {
        UiContextDestroy();
        GcSetAuthServer(nullptr);
    }
    void BeforeGame() override {
        DeliverRecord(PlayerRecord(1, FUZZ_PLAYER_AGENT, L"Fuzzer"));
        EnterAgent(FUZZ_PLAYER_AGENT, 1, 0, 0, 1);
    }

    // For a developer chasing a fault: QV_TEST_FUZZ_TRACE=1 logs each body
    // and draws after every id; QV_TEST_FUZZ_IDS=a-b,c,... fuzzes only
    // those ids.
    static bool Trace() { return getenv("QV_TEST_FUZZ_TRACE") != nullptr; }
    // QV_TEST_FUZZ_SEED=n: the seeded bodies of another seed.
    static uint32_t Seed() {
        const char* seed = getenv("QV_TEST_FUZZ_SEED");
        return seed ? (uint32_t)strtoul(seed, nullptr, 0) : (uint32_t)FUZZ_SEED;
    }
    static bool Chosen(unsigned id) {
        const char* ids = getenv("QV_TEST_FUZZ_IDS");
        if (!ids)
            return true;
        for (const char* at = ids; *at;) {
            unsigned first = 0, last = 0;
            int used = 0;
            if (sscanf(at, "%u%n", &first, &used) != 1)
                return false;
            at += used;
            last = first;
            if (*at == '-' && sscanf(at + 1, "%u%n", &last, &used) == 1)
                at += 1 + used;
            if (id >= first && id <= last)
                return true;
            if (*at == ',')
                ++at;
        }
        return false;
    }

    // The connection's end, or the mark (an agent appearance of a value of
    // its own) after everything sent before it: true when the mark came.
    bool SendAndMark(const std::vector<uint8_t>& wire) {
        ++m_mark;
        std::vector<uint8_t> all = wire;
        const uint8_t mark[] = {0x9B, 0x00,
                                (uint8_t)FUZZ_MARK_AGENT, (uint8_t)(FUZZ_MARK_AGENT >> 8),
                                (uint8_t)(FUZZ_MARK_AGENT >> 16), 0,
                                (uint8_t)m_mark, (uint8_t)(m_mark >> 8), (uint8_t)(m_mark >> 16), 0xA5};
        all.insert(all.end(), mark, mark + sizeof mark);
        m_server.SendRaw(all);
        bool marked = false;
        const bool ended = m_session->RunUntil([&] {
            const CharClientContext* c = CharCliGetContext();
            marked = FUZZ_MARK_AGENT < c->agentTable.size() &&
                     c->agentTable[FUZZ_MARK_AGENT].appearance == (m_mark | 0xA5000000u);
            return marked || Dropped();
        }, 30000);
        EXPECT_TRUE(ended) << "neither the mark nor the connection's end";
        return marked;
    }
    bool Dropped() const { return !m_session->Closes().empty() || m_session->Destroyed(); }
    // Once the dropped connection is gone, a new one with the character.
    void Reconnect() {
        ASSERT_TRUE(m_session->RunUntil([&] { return m_session->Destroyed(); }));
        m_session->results.clear();
        m_session->posted.clear();
        ASSERT_TRUE(m_session->Connect(m_server));
        Deliver({0x20, m_start});
        ASSERT_FALSE(HasFatalFailure());
        BeforeGame();
    }

    uint32_t m_mark = 0;
};

}  // namespace

TEST_F(QvServerFuzzGame, EveryMessageWithBoundaryAndSeededBodies) {
    const std::vector<TestFuzzRow> rows = TestFuzzRecvRows(MSG_PROTOCOL_GAME);
    ASSERT_GT(rows.size(), 300u);
    std::vector<std::string> faults;
    std::vector<unsigned> refusals;
    unsigned bodies = 0, drawn = 0;
    std::vector<unsigned> viewLeft;
    AssertCapture capture;
    for (size_t r = 0; r < rows.size(); ++r) {
        const TestFuzzRow& row = rows[r];
        if (!Chosen(row.id))
            continue;
        if (Trace())
            fprintf(stderr, "fuzz %u\n", row.id);
        const std::vector<TestFuzzBody> set = TestFuzzBodies(row, Seed(), FUZZ_RANDOM_BODIES);
        // One body at a time: an assertion or a drop names its body.
        for (const TestFuzzBody& body : set) {
            const size_t seen = capture.count();
            TestLogLines log;
            ++bodies;
            if (Trace()) {
                fprintf(stderr, "  %s:", body.kind.c_str());
                for (size_t b = 0; b < body.wire.size() && b < 48; ++b)
                    fprintf(stderr, " %02x", body.wire[b]);
                fprintf(stderr, "\n");
            }
            const bool marked = SendAndMark(body.wire);
            for (size_t a = seen; a < capture.count(); ++a)
                faults.push_back("message " + std::to_string(row.id) + " (" + body.kind + "): assertion \"" +
                                 capture.entries()[a].expression + "\" at " + capture.entries()[a].path + ":" +
                                 std::to_string(capture.entries()[a].line));
            // A handler may refuse a message it cannot take (the message
            // layer then drops the connection, with its log line); any
            // other end of the connection is a fault.
            const std::string refused = "the handler of message " + std::to_string(row.id) + " of protocol";
            if (!marked && !log.Saw(std::wstring(refused.begin(), refused.end()).c_str()))
                faults.push_back("message " + std::to_string(row.id) + " (" + body.kind +
                                 "): a well-formed body dropped the connection");
            if (!marked) {
                refusals.push_back(row.id);
                Reconnect();
                ASSERT_FALSE(HasFatalFailure());
            }
        }
        if (!ImgFuzzHeapsSound())
            FAIL() << "heap damaged after message " << row.id;
        // A message that leaves the map (a transfer to another server) takes
        // the view away: the Game frame makes it again, as the next map's
        // entry would.
        if (!FrameIsValid(m_view)) {
            viewLeft.push_back(row.id);
            ASSERT_TRUE(FrameIsValid(m_game)) << "the Game frame went away after message " << row.id;
            FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
            m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
            ASSERT_NE(0u, m_view) << "no game view after message " << row.id;
        }
        if ((r % FUZZ_DRAW_EVERY == 0 || Trace()) && FrameIsValid(m_view)) {
            if (Trace())
                fprintf(stderr, "  drawn\n");
            Step();
            ++drawn;
        }
    }
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults in " << bodies << " bodies of " << rows.size()
                                << " messages:\n" << all;
    std::string left;
    for (unsigned id : viewLeft)
        left += " " + std::to_string(id);
    printf("game fuzz: %zu messages, %u bodies, %u frames drawn, %zu refused by their handlers; the view made "
           "again after%s\n", rows.size(), bodies, drawn, refusals.size(), left.empty() ? " none" : left.c_str());
}

// Every message with a count, a string or a struct, sent with that field
// one past its maximum: the message layer refuses it and drops the
// connection with its log line; nothing of the message reaches a handler.
TEST_F(QvServerFuzzGame, BodiesPastAMaximumDropTheConnection) {
    const std::vector<TestFuzzRow> rows = TestFuzzRecvRows(MSG_PROTOCOL_GAME);
    unsigned bounded = 0;
    AssertCapture capture;
    TestLogLines log;
    for (const TestFuzzRow& row : rows) {
        const std::vector<uint8_t> wire = TestFuzzPastMaximum(row);
        if (wire.empty())
            continue;
        ++bounded;
        EXPECT_FALSE(SendAndMark(wire)) << "message " << row.id;
        Reconnect();
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_GT(bounded, 50u);
    EXPECT_TRUE(log.Saw(L"cannot be decoded"));
    printf("game fuzz: %u messages past a maximum\n", bounded);
    EXPECT_EQ(0u, capture.count());
    EXPECT_TRUE(ImgFuzzHeapsSound());
}
