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

#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "support/testfuzz.h"
#include "support/testmsgfuzz.h"
#include "support/testsupport.h"
#include "tests/qv/ui/game/gmfuzztest.h"

namespace {

enum : uint32_t {
    FUZZ_RANDOM_BODIES = 6,
    FUZZ_DRAW_EVERY = 32,               // ids between drawn frames
};

class QvServerFuzzGame : public GmFuzzScreenTest {
protected:
    static uint32_t Seed() { return SeedSetting() ? SeedSetting() : (uint32_t)GM_FUZZ_SEED; }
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
            ++bodies;
            if (!SendBody(row.id, body, capture, faults))
                refusals.push_back(row.id);
            ASSERT_FALSE(HasFatalFailure());
        }
        if (!ImgFuzzHeapsSound())
            FAIL() << "heap damaged after message " << row.id;
        // A transfer to another server takes the view away.
        if (ViewAgain("message " + std::to_string(row.id))) {
            viewLeft.push_back(row.id);
            ASSERT_FALSE(HasFatalFailure());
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
