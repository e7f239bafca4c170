// The cinematic client's game camera query.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "net/msg/msgconn.h"
#include "qv/cinematic/cinecli.h"
#include "qv/cinematic/cineclimsg.h"
#include "qv/cinematic/ciscript.h"
#include "support/testcinescript.h"
#include "support/testgamesrv.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// Drives the cinematic client through its messages, first by calling the handlers with unpacked
// words, then over a test game connection, and checks the script, the running state and the
// camera. A frame procedure answers the game camera query from these variables, so a test sets
// them before it asks for a camera. Script bytes arrive in 262 chunks until an empty one builds
// the script; 261 starts it, 258 plays a sequence and 263 leaves the end pending for a later
// camera call. The wire tests learn from a counting hook that a message has arrived.
MathVec3 s_cineCamPosition, s_cineCamLookAt;
float s_cineCamFov;

int CineCamProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != CINE_UI_GAME_CAMERA_QUERY)
        return 0;
    // Must match the block behind param1 in member order: the answer is written straight through
    // these pointers into the asker's variables.
    struct Query {
        MathVec3* position;
        MathVec3* lookAt;
        float* fov;
    };
    const Query* q = (const Query*)param1;
    *q->position = s_cineCamPosition;
    *q->lookAt = s_cineCamLookAt;
    *q->fov = s_cineCamFov;
    return 1;
}

}  // namespace

TEST(QvCineCli, GameCameraAngle) {
    EventTestContext context;
    const unsigned root = FrameCreateRoot();
    const unsigned camera = FrameCreate(root, 0, 0, CineCamProc, nullptr, L"CineCamera");
    FrameRegisterMessage(camera, CINE_UI_GAME_CAMERA_QUERY);
    // The angle runs from the point to the camera. For the first case the offset is (10, 0, 10):
    // distance sqrt(200), yaw 0, and pitch -45 degrees, negative because the camera is above. The
    // third offset, (-3, 3, 0), gives yaw 135 degrees.
    struct {
        MathVec3 position, lookAt;
        float distance, yaw, pitch;
    } cases[] = {
        {{10, 0, 10}, {0, 0, 0}, 14.1421356f, 0.0f, -0.785398f},
        {{0, -5, 100}, {0, 0, 100}, 5.0f, -1.5707963f, 0.0f},
        {{-3, 3, 4}, {0, 0, 4}, 4.2426407f, 2.3561945f, 0.0f},
    };
    for (const auto& c : cases) {
        s_cineCamPosition = c.position;
        s_cineCamLookAt = c.lookAt;
        s_cineCamFov = 1.2f;
        CineAngle angle = {};
        float fov = 0;
        MathVec3 lookAt = {};
        ASSERT_TRUE(CineCliGetGameCamera(&angle, &fov, &lookAt));
        EXPECT_NEAR(c.distance, angle.distance, 1e-4);
        EXPECT_NEAR(c.yaw, angle.yaw, 1e-5);
        EXPECT_NEAR(c.pitch, angle.pitch, 1e-5);
        EXPECT_EQ(0u, angle.options);
        EXPECT_EQ(1.2f, fov);
        EXPECT_EQ(c.lookAt.z, lookAt.z);
    }
    // A camera straight above its point has no yaw: refused.
    s_cineCamPosition = {0, 0, 10};
    s_cineCamLookAt = {0, 0, 0};
    // The refusal also raises an assertion, so the capture has to exist before the call.
    AssertCapture asserts;
    CineAngle angle = {};
    float fov = 0;
    MathVec3 lookAt = {};
    EXPECT_FALSE(CineCliGetGameCamera(&angle, &fov, &lookAt));
    EXPECT_TRUE(asserts.saw("vector.x || vector.y"));
    FrameDestroy(root);
    FrameReleasePendingIds();
}

namespace {

// An unpacked message: its id, then one 32-bit slot per field.
std::vector<uint32_t> CineCliMsg(unsigned id, std::initializer_list<uint32_t> fields) {
    std::vector<uint32_t> m = {id};
    m.insert(m.end(), fields);
    return m;
}

std::vector<uint32_t> CineCliChunk(const uint8_t* data, unsigned count) {
    // Id, byte count, then a data area that is 256 words long whatever the count is. The count may
    // not exceed 1024, the size of that area.
    std::vector<uint32_t> m = {262, count};
    std::vector<uint32_t> room(256, 0);
    memcpy(room.data(), data, count);
    m.insert(m.end(), room.begin(), room.end());
    return m;
}

}  // namespace

// A cinematic's whole road: chunks, the script, the start, a sequence, the
// end pending and the camera query that ends it.
TEST(QvCineCli, ChunksBuildTheScriptAndTheCameraEndsIt) {
    EventTestContext context;
    const unsigned root = FrameCreateRoot();
    const unsigned camera = FrameCreate(root, 0, 0, CineCamProc, nullptr, L"CineCamera");
    FrameRegisterMessage(camera, CINE_UI_GAME_CAMERA_QUERY);
    s_cineCamPosition = {10, 0, 10};
    s_cineCamLookAt = {0, 0, 0};
    s_cineCamFov = 1.0f;

    TestCineScript s;
    // Each of these takes 8 bytes and the last statement 9, so with the flag byte the size is 1 +
    // 256 * 8 + 9 = 2058. The first cut, at byte 1024, falls 7 bytes into a statement, so the
    // chunks must be joined before parsing.
    for (unsigned i = 0; i < 256; ++i)
        s.Head(10, 0, 100).U16(i);
    s.Head(12, 0, 2000).U16(1).U8(2);
    ASSERT_EQ(2058u, s.Size());
    const unsigned sizes[] = {1024, 1024, 10};
    unsigned at = 0;
    for (unsigned size : sizes) {
        std::vector<uint32_t> m = CineCliChunk(s.Data() + at, size);
        CineCliRecv262(m.data(), nullptr);
        at += size;
        EXPECT_FALSE(CineCliIsRunning());
    }
    // A count of 0 adds no bytes; it tells the client that the script is complete.
    std::vector<uint32_t> build = CineCliChunk(nullptr, 0);
    CineCliRecv262(build.data(), nullptr);
    ASSERT_TRUE(CineCliIsRunning());
    EXPECT_EQ(257u, CineCliGetScript()->GetStatementCount());

    std::vector<uint32_t> start = CineCliMsg(261, {});
    CineCliRecv261(start.data(), nullptr);
    EXPECT_TRUE(CineCliGetScript()->GetState() & CINE_STATE_PLAYING);
    std::vector<uint32_t> play = CineCliMsg(258, {0});
    CineCliRecv258(play.data(), nullptr);
    std::vector<uint32_t> end = CineCliMsg(263, {});
    CineCliRecv263(end.data(), nullptr);

    MathVec3 position, lookAt;
    float fov;
    // Starts nonzero so that the 0 below proves the call wrote it.
    uint32_t flags = 7;
    // The last statement is due at 2000 ms. This call brings the clock to 1 s, so the pending end
    // has to wait; the next one reaches 2 s, reports 0x1 and drops the running state.
    CineCliGetCamera(1.0f, &position, &lookAt, &fov, &flags);
    EXPECT_EQ(0u, flags);
    EXPECT_TRUE(CineCliIsRunning());
    CineCliGetCamera(1.0f, &position, &lookAt, &fov, &flags);
    EXPECT_EQ(0x1u, flags);
    EXPECT_FALSE(CineCliIsRunning());

    // Messages that need a script are ignored without one.
    AssertCapture asserts;
    CineCliRecv258(play.data(), nullptr);
    CineCliRecv263(end.data(), nullptr);
    EXPECT_EQ(0u, asserts.count());
    CineCliReset();
    FrameDestroy(root);
    FrameReleasePendingIds();
}

// ---- over the game connection ----

namespace {

// Only grows. Waiters compare it with a value taken earlier, so it needs no reset between tests.
unsigned s_cineWireSeen;

int CineWireHook(const void*, void*) {
    ++s_cineWireSeen;
    return 1;
}

}  // namespace

// The server sends a script in two chunks and an empty one, binds a
// character, starts the cinematic and plays sequence 1; a skip request goes
// back; the camera ends the cinematic once the last timed statement ran.
TEST(QvCineCliWire, ServerDrivenCinematic) {
    TestGameServer server;
    EventTestContext context;
    const unsigned root = FrameCreateRoot();
    const unsigned camera = FrameCreate(root, 0, 0, CineCamProc, nullptr, L"CineWireCamera");
    FrameRegisterMessage(camera, CINE_UI_GAME_CAMERA_QUERY);
    s_cineCamPosition = {10, 0, 10};
    s_cineCamLookAt = {0, 0, 0};
    s_cineCamFov = 1.0f;
    CineCliSetRecvHook(CineWireHook);
    TestGameSession* session = new TestGameSession(context.Get(), server.Port());
    ASSERT_TRUE(session->Connect(server));
    auto deliver = [&](const TestRecord& record) {
        // Taken before sending, so that the wait ends on an arrival after this point and the
        // checks that follow see the message's effect.
        const unsigned seen = s_cineWireSeen;
        server.Send(record);
        EXPECT_TRUE(session->RunUntil([&] { return s_cineWireSeen > seen; }));
    };

    TestCineScript s;
    s.Position(1, 50, 60, 70);
    // Looks at position 1 from time 0; the statement after it, due at 500 ms, keeps the timeline
    // busy for two camera calls of 0.25 s. The position itself is not counted as a statement.
    s.Head(30, 1, 0).U8(1).U8(0);
    s.Head(1, 1, 500).U32(0);
    const unsigned half = s.Size() / 2;
    TestRecord first(262), second(262), build(262);
    first.Var(half, 1024, s.Data());
    second.Var(s.Size() - half, 1024, s.Data() + half);
    build.Var(0, 1024, nullptr);
    deliver(first);
    deliver(second);
    EXPECT_FALSE(CineCliIsRunning());
    deliver(build);
    ASSERT_TRUE(CineCliIsRunning());
    EXPECT_EQ(2u, CineCliGetScript()->GetStatementCount());
    TestRecord bind(260);
    bind.U32(5).U32(77).Text(80, L"Ana");
    deliver(bind);
    ASSERT_NE(nullptr, CineCliGetScript()->FindBinding(5));
    EXPECT_EQ(77u, CineCliGetScript()->FindBinding(5)->agentId);
    deliver(TestRecord(261));
    EXPECT_TRUE(CineCliGetScript()->GetState() & CINE_STATE_PLAYING);
    TestRecord play(258);
    play.U32(1);
    deliver(play);
    EXPECT_TRUE(CineCliGetScript()->GetState() & CINE_STATE_STARTED);
    deliver(TestRecord(263));

    CineCliSendSkip();
    EXPECT_TRUE(session->RunUntil([&] {
        // Flushed on every pass, so that the queued skip request goes out while the loop waits for
        // the server to have it.
        MsgFlushQueueFlush(session->flushQueue);
        return server.Has(106);
    }));

    MathVec3 position, lookAt;
    float fov = 0;
    uint32_t flags = 7;
    // The look-at has moved to (50, 60, 70), and the camera keeps the game camera's offset of 10
    // in x, which gives 60. The clock stands at 0.25 s, so the end still waits.
    CineCliGetCamera(0.25f, &position, &lookAt, &fov, &flags);
    EXPECT_EQ(0u, flags);
    EXPECT_EQ(50.0f, lookAt.x);
    EXPECT_EQ(70.0f, lookAt.z);
    EXPECT_NEAR(50.0f + 10.0f, position.x, 1e-3);   // the game camera's angle kept
    CineCliGetCamera(0.25f, &position, &lookAt, &fov, &flags);
    EXPECT_EQ(0x1u, flags);
    EXPECT_FALSE(CineCliIsRunning());

    // Deleted by hand so that the connection goes while the hook, the frames and the server still
    // exist.
    delete session;
    CineCliSetRecvHook(nullptr);
    CineCliReset();
    FrameDestroy(root);
    FrameReleasePendingIds();
}

namespace {

// Copies the bits without converting the value: 1.0f becomes 0x3F800000.
uint32_t CineWireFloat(float f) {
    uint32_t w;
    memcpy(&w, &f, 4);
    return w;
}

}  // namespace

// An agent of definition 5 reports the cinematic agent: the value it is
// made with, then a value the server passes; its removal clears it.
TEST(QvCineCliWire, CinematicAgentOfDefinitionFive) {
    TestGameServer server;
    EventTestContext context;
    CineCliSetRecvHook(CineWireHook);
    TestGameSession* session = new TestGameSession(context.Get(), server.Port());
    ASSERT_TRUE(session->Connect(server));
    ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    MapRect rect;
    MapGetRect(&rect);
    // The agents' world bounds come from the map's rectangle, so the map has to be loaded first.
    AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
    // Each agent message is followed by 256 (no script: nothing), whose
    // arrival says the agent message before it was handled.
    auto then = [&] {
        const unsigned seen = s_cineWireSeen;
        server.Send(TestRecord(256));
        EXPECT_TRUE(session->RunUntil([&] { return s_cineWireSeen > seen; }));
    };
    const uint32_t one = CineWireFloat(1.0f), zero = 0;
    EXPECT_EQ(0u, CineCliGetCinematicAgent());
    // Agent 70 is made with the value 0x55 and the definition the client watches. Message 0x23
    // then changes the value of the same agent, and 0x22 removes it.
    server.SendWords({0x21, 70, 0x55, CINE_AGENT_DEF, 0, zero, zero, 0, one, zero, 1, CineWireFloat(100.0f), one,
                      CineWireFloat(50.0f), 0, zero, 0, 0, 0, 0, zero, zero, zero, zero, 0, 0, zero, zero, 0});
    then();
    EXPECT_EQ(0x55u, CineCliGetCinematicAgent());
    server.SendWords({0x23, 70, 0x77});
    then();
    EXPECT_EQ(0x77u, CineCliGetCinematicAgent());
    server.SendWords({0x22, 70});
    then();
    EXPECT_EQ(0u, CineCliGetCinematicAgent());

    AgentDestroyAll(true);
    MapClose();
    delete session;
    CineCliSetRecvHook(nullptr);
}
