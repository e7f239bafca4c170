// The game-message fuzz tests' common ground: a client in the game view
// with its character in the world, a redirect's login server a port that
// refuses, and bodies sent raw through the test game server's cipher, each
// followed by a mark (an agent appearance of a value of its own) that says
// everything before it was handled.  A body that drops the connection is
// either refused by its handler (with the message layer's line) or a
// fault; either way the client connects again with its character.
#pragma once
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "qv/char/cli/charcliint.h"
#include "qv/ui/uicontext.h"
#include "support/tcppeer.h"
#include "support/testmsgfuzz.h"
#include "support/testsupport.h"
#include "tests/qv/ui/game/gmviewtest.h"

enum : uint32_t {
    GM_FUZZ_SEED = 0x5EED147u,
    GM_FUZZ_MARK_AGENT = 0x3FFFF,       // the mark's agent: 155 {agent, value}
    GM_FUZZ_PLAYER_AGENT = 50,
};

class GmFuzzScreenTest : public GmViewScreenTest {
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
        DeliverRecord(PlayerRecord(1, GM_FUZZ_PLAYER_AGENT, L"Fuzzer"));
        EnterAgent(GM_FUZZ_PLAYER_AGENT, 1, 0, 0, 1);
    }

    // For a developer chasing a fault: QV_TEST_FUZZ_TRACE=1 logs each body
    // (and the id fuzz draws after every id); QV_TEST_FUZZ_IDS=a-b,c,...
    // fuzzes only those ids.
    static bool Trace() { return getenv("QV_TEST_FUZZ_TRACE") != nullptr; }
    static void TraceBody(const TestFuzzBody& body) {
        fprintf(stderr, "  %s:", body.kind.c_str());
        for (size_t b = 0; b < body.wire.size() && b < 48; ++b)
            fprintf(stderr, " %02x", body.wire[b]);
        fprintf(stderr, "\n");
    }
    // QV_TEST_FUZZ_SEED=n: the seeded bodies of another seed (0: none set).
    static uint32_t SeedSetting() {
        const char* seed = getenv("QV_TEST_FUZZ_SEED");
        return seed ? (uint32_t)strtoul(seed, nullptr, 0) : 0;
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

    // The connection's end, or the mark after everything sent before it:
    // true when the mark came.
    bool SendAndMark(const std::vector<uint8_t>& wire) {
        ++m_mark;
        std::vector<uint8_t> all = wire;
        const uint8_t mark[] = {0x9B, 0x00,
                                (uint8_t)GM_FUZZ_MARK_AGENT, (uint8_t)(GM_FUZZ_MARK_AGENT >> 8),
                                (uint8_t)(GM_FUZZ_MARK_AGENT >> 16), 0,
                                (uint8_t)m_mark, (uint8_t)(m_mark >> 8), (uint8_t)(m_mark >> 16), 0xA5};
        all.insert(all.end(), mark, mark + sizeof mark);
        m_server.SendRaw(all);
        bool marked = false;
        const bool ended = m_session->RunUntil([&] {
            const CharClientContext* c = CharCliGetContext();
            marked = GM_FUZZ_MARK_AGENT < c->agentTable.size() &&
                     c->agentTable[GM_FUZZ_MARK_AGENT].appearance == (m_mark | 0xA5000000u);
            return marked || Dropped();
        }, 30000);
        EXPECT_TRUE(ended) << "neither the mark nor the connection's end";
        return marked;
    }
    // One body of message `id`: the assertions it met and a drop that its
    // handler did not refuse go into faults as lines naming the message and
    // the body; a dropped connection is made again.  True when the body was
    // handled (the mark came).
    bool SendBody(unsigned id, const TestFuzzBody& body, const AssertCapture& capture,
                  std::vector<std::string>& faults) {
        const size_t seen = capture.count();
        TestLogLines log;
        if (Trace())
            TraceBody(body);
        const bool marked = SendAndMark(body.wire);
        for (size_t a = seen; a < capture.count(); ++a)
            faults.push_back("message " + std::to_string(id) + " (" + body.kind + "): assertion \"" +
                             capture.entries()[a].expression + "\" at " + capture.entries()[a].path + ":" +
                             std::to_string(capture.entries()[a].line));
        // A handler may refuse a message it cannot take (the message layer
        // then drops the connection, with its log line); any other end of
        // the connection is a fault.
        const std::string refused = "the handler of message " + std::to_string(id) + " of protocol";
        if (!marked && !log.Saw(std::wstring(refused.begin(), refused.end()).c_str()))
            faults.push_back("message " + std::to_string(id) + " (" + body.kind +
                             "): a well-formed body dropped the connection");
        if (!marked)
            Reconnect();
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
    // A message that leaves the map (a transfer to another server) takes
    // the view away: the Game frame makes it again, as the next map's entry
    // would.  False (with a failure) when it cannot.
    bool ViewAgain(const std::string& after) {
        if (FrameIsValid(m_view))
            return false;
        EXPECT_TRUE(FrameIsValid(m_game)) << "the Game frame went away after " << after;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        EXPECT_NE(0u, m_view) << "no game view after " << after;
        return true;
    }

    uint32_t m_mark = 0;
};
