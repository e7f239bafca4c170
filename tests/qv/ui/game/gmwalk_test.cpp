// Walking on the real road: keys posted to the game window reach a frame
// that forwards them as the game view does; the controlled character comes
// from the test game server onto a flat map of the terrain writer, its view
// from the agent-view layer; the requests the character client makes for
// walking go back to the server, read there with the test time at which
// they left.  The test steps the context's time, so every clock of walking
// is the stepped one.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "engine/frame/framekey.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grtrans.h"
#include "engine/map/mapmission.h"
#include "engine/model/mdltex.h"
#include "qv/agentview/agentmsg.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmwalk.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/char/cli/charclitest.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    WALK_TEST_AGENT = 5,
    WALK_TEST_PLAYER = 3,
    WALK_TEST_TEAM = 0x6F776E74,
    WALK_TEST_START = 1000,
    WALK_MSG_MOVE = 0x44,           // keyboard walking along a direction
    WALK_MSG_MOVE_TO = 0x45,        // click moving to a point
    WALK_MSG_STOP = 0x4E,           // the character's position: a stop
    WALK_MSG_MARK = 0x5F,
};

const float kWalkTestPi = 3.14159265f;

// The game view's part for walking: the eight controls registered, presses
// and releases, mouse buttons and moves forwarded, and every tick the agent
// layer's update and walking's, with the camera's matrices in place for
// the rays through the cursor.
struct WalkTestView {
    bool tickUpdates = true;
    unsigned held = 0;      // frame buttons held (bit 1 << button)
    MathVec3 eye = {0, 0, 0}, target = {0, 0, 0};
};
WalkTestView s_walkView;

// The camera of the rays: looking down at the target at 45 degrees.  A push
// keeps the current matrix, and the frame system's drawing leaves the
// interface's orthographic projection there: the perspective is loaded,
// never multiplied onto it.
struct WalkTestCamera {
    WalkTestCamera() {
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 20000.0f, 1024.0f / 768.0f,
                                  GR_PERSPECTIVE_VERTICAL);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        const MathVec3 up = {0, 0, -1};
        GrTransformLookAt(GR_TRANSFORM_VIEW, &s_walkView.eye, &s_walkView.target, &up);
    }
    ~WalkTestCamera() {
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
};

GmWalkScreenPoint WalkTestPoint(const FrameMouseRecord* m) {
    return GmWalkScreenPoint{m->x / 1024.0f, m->y / 768.0f};
}

int WalkTestViewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        GmWalkRegisterControls(hdr->frameId);
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
        FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_BUTTON1 | FRAME_MOUSE_BUTTON2 | FRAME_MOUSE_HOVER, 0);
        break;
    case FRAME_MSG_KEY_DOWN:
        if (param1 && GmWalkControlDown(reinterpret_cast<const FrameKeyRecord*>(param1)->key))
            return 1;
        break;
    case FRAME_MSG_KEY_UP:
        if (param1 && GmWalkControlUp(reinterpret_cast<const FrameKeyRecord*>(param1)->key))
            return 1;
        break;
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (!m || m->button > 2)
            break;
        WalkTestCamera camera;
        if (m->button == 0) {
            if (s_walkView.held)
                GmWalkCancelClick();
            else
                GmWalkClickMove(WalkTestPoint(m));
        }
        s_walkView.held |= 1u << m->button;
        GmWalkButtons(s_walkView.held, true);
        return 1;
    }
    case FRAME_MSG_BUTTON_UP: {
        const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (!m || m->button > 2)
            break;
        s_walkView.held &= ~(1u << m->button);
        if (m->button == 0)
            GmWalkLeftReleased();
        GmWalkButtons(s_walkView.held, false);
        return 1;
    }
    case FRAME_MSG_MOUSE_MOVE:
        if (param1)
            GmWalkCursorMoved(WalkTestPoint(reinterpret_cast<const FrameMouseRecord*>(param1)));
        break;
    case FRAME_MSG_TICK: {
        const FrameTimeStepRecord* step = reinterpret_cast<const FrameTimeStepRecord*>(param1);
        if (step && s_walkView.tickUpdates) {
            AgentViewUpdate(step->raw);
            WalkTestCamera camera;
            GmWalkUpdate(step->raw);
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

float WalkTestYaw(float x, float y) {
    return atan2f(y, x);
}

// An angle brought into -pi..pi.
float WalkTestWrap(float a) {
    while (a > kWalkTestPi)
        a -= 2 * kWalkTestPi;
    while (a < -kWalkTestPi)
        a += 2 * kWalkTestPi;
    return a;
}

class QvUiGameWalk : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        s_walkView = WalkTestView();
        ASSERT_TRUE(m_map.Load(AvTestMap::Flat));
        MapRect rect;
        MapGetRect(&rect);
        AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
        PrefInitialize();
        AvTestResetSelection();
        ModelHoldSyncTextures(true);
        AgentViewInitialize();
        m_started = true;
        m_net.Connect(m_context->Get(), WALK_TEST_START);
        if (HasFatalFailure())
            return;

        // The movement keys.
        MapKey(SCAN_W, GM_WALK_CONTROL_FORWARD);
        MapKey(SCAN_S, GM_WALK_CONTROL_BACKWARD);
        MapKey(SCAN_Q, GM_WALK_CONTROL_STRAFE_LEFT);
        MapKey(SCAN_E, GM_WALK_CONTROL_STRAFE_RIGHT);
        MapKey(SCAN_A, GM_WALK_CONTROL_TURN_LEFT);
        MapKey(SCAN_D, GM_WALK_CONTROL_TURN_RIGHT);
        FrameSetFocus(0);
        m_view = Create("gameview", WalkTestViewProc, {0, 0, (float)WIDTH, (float)HEIGHT});
        ASSERT_NE(0u, m_view);
        Step();
    }
    void TearDown() override {
        GmWalkShutdown();
        if (m_view && FrameIsValid(m_view))
            FrameDestroy(m_view);
        m_net.Disconnect();
        if (m_started) {
            AgentViewSetManualTarget(0);
            AgentViewClearPick();
            AgentViewShutdown();
        }
        ModelHoldSyncTextures(false);
        MapClose();
        ScreenTest::TearDown();
    }

    void Deliver(const std::vector<uint32_t>& words) { m_net.Deliver(words); }

    // The player's character at (x, y) facing +x, walking at most speed
    // units a second, controlled; walking follows the player.
    void EnterPlayer(float x, float y, float speed) {
        Deliver({0xF3, WALK_TEST_TEAM});
        m_net.EnterAgent(WALK_TEST_AGENT, WALK_TEST_PLAYER, x, y, WALK_TEST_TEAM, WALK_TEST_START, speed);
        Deliver({0x23, WALK_TEST_AGENT, 1});
        m_net.DeliverRecord(GmViewTestWorld::PlayerRecord(WALK_TEST_PLAYER, WALK_TEST_AGENT, L"Walker"));
        ASSERT_NE(nullptr, CharCliGetContext()->playerControlledChar);
        ASSERT_EQ((uint32_t)WALK_TEST_AGENT, CharCliGetPlayerAgentId(WALK_TEST_PLAYER));
        Step();
        ASSERT_TRUE(AgentViewIsAgentValid(WALK_TEST_AGENT));
        GmWalkSetPlayer(WALK_TEST_PLAYER);
        AimCamera();
    }
    // The rays' camera 300 units ahead of the character along the camera
    // direction, 45 degrees down.
    void AimCamera() {
        const AgentPoint p = AgentGetPosition(WALK_TEST_AGENT);
        const MathVec2 c = CameraDir();
        s_walkView.target = {p.x + 300 * c.x, p.y + 300 * c.y, 0};
        s_walkView.eye = {s_walkView.target.x - 500 * c.x, s_walkView.target.y - 500 * c.y, -500};
    }
    static MathVec2 CameraDir() {
        const MathVec3 d = GmCamGetTargetDelta(false);
        const float k = 1.0f / sqrtf(d.x * d.x + d.y * d.y);
        return MathVec2{d.x * k, d.y * k};
    }

    // Everything the client sent so far has reached the server: a marker
    // sent after it arrived.
    void Sync() { ASSERT_TRUE(m_session->SyncWithServer(m_server)); }
    // A step, then the messages it sent, stamped with the step's time.
    struct Sent {
        unsigned id, time;
        std::vector<uint32_t> words;
    };
    void StepAndRecord(unsigned ms = 16) {
        Step(ms);
        Sync();
        const std::vector<TestLoginMsg> all = m_server.Messages();
        for (size_t i = m_read; i < all.size(); ++i) {
            if (all[i].id == WALK_MSG_MARK)
                continue;
            Sent s = {all[i].id, m_now, {}};
            for (unsigned k = 0; 4 + 4 * k + 4 <= all[i].data.size(); ++k)
                s.words.push_back(all[i].U32(4 + 4 * k));
            m_sent.push_back(s);
        }
        m_read = all.size();
    }
    void Forget() {
        StepAndRecord(0);
        m_sent.clear();
    }
    std::vector<Sent> Of(unsigned id) const {
        std::vector<Sent> out;
        for (const Sent& s : m_sent)
            if (s.id == id)
                out.push_back(s);
        return out;
    }
    // Direction of a move message (its scaled vector), as a yaw.
    static float MoveYaw(const Sent& s) {
        return WalkTestYaw(CharCliTestFloat(s.words[3]), CharCliTestFloat(s.words[4]));
    }
    static float MoveLength(const Sent& s) {
        const float x = CharCliTestFloat(s.words[3]), y = CharCliTestFloat(s.words[4]);
        return sqrtf(x * x + y * y);
    }
    static float FacingYaw() {
        float f[2];
        CharCliGetControlledFaceDirection(f);
        return WalkTestYaw(f[0], f[1]);
    }

    AvTestMap m_map;
    GmViewTestWorld m_net;   // its session only: the map and views are set up here
    TestGameServer& m_server = m_net.m_server;
    TestGameSession*& m_session = m_net.m_session;
    bool m_started = false;
    unsigned m_view = 0;
    size_t m_read = 0;
    std::vector<Sent> m_sent;
};

}  // namespace

// Keys to movement: each set of keys sends one direction request with the
// facing code of its axes, at its angle off the camera's direction; forward
// and strafe together run 2 : 1 (26.6 degrees), backward and strafe 1 : 1.
// With the right button held, the turn keys strafe; the left and right
// buttons together run forward.  Letting go sends a stop, and the walking
// camera (mode 4) is up exactly while keys move the character.
TEST_F(QvUiGameWalk, KeysToMovementTable) {
    EnterPlayer(0, 0, 300);
    const float deg = kWalkTestPi / 180;
    const struct {
        std::vector<unsigned> scans;
        unsigned buttons;       // harness buttons held: 1 right, 3 left and right
        uint32_t code;
        float angle;            // off the camera's direction, degrees (left positive)
    } rows[] = {
        {{SCAN_W}, 0, 1, 0},
        {{SCAN_W, SCAN_E}, 0, 3, -26.565f},
        {{SCAN_W, SCAN_Q}, 0, 2, 26.565f},
        {{SCAN_S}, 0, 4, 180},
        {{SCAN_S, SCAN_E}, 0, 6, -135},
        {{SCAN_S, SCAN_Q}, 0, 5, 135},
        {{SCAN_Q}, 0, 7, 90},
        {{SCAN_E}, 0, 8, -90},
        {{SCAN_A}, 1, 7, 90},           // right button: turn left strafes left
        {{SCAN_D}, 1, 8, -90},
        {{}, 3, 1, 0},                  // both buttons run forward
    };
    const float cx = 512, cy = 384;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        AimCamera();
        Forget();
        const float camera = WalkTestYaw(CameraDir().x, CameraDir().y);
        if (row.buttons & 1)
            MouseDown(1, cx, cy);
        if (row.buttons & 2)
            MouseDown(0, cx, cy);
        for (unsigned scan : row.scans)
            KeyDown(scan);
        for (unsigned i = 0; i < 4; ++i)
            StepAndRecord();
        EXPECT_EQ(1u, GmCamGetModeValue(GM_CAM_MODE_WALK));
        const std::vector<Sent> moves = Of(WALK_MSG_MOVE);
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(row.code, moves.back().words[5]);
        EXPECT_NEAR(0.0f, WalkTestWrap(MoveYaw(moves.back()) - camera - row.angle * deg), 0.01f);
        for (unsigned scan : row.scans)
            KeyUp(scan);
        if (row.buttons & 2)
            MouseUp(0, cx, cy);
        if (row.buttons & 1)
            MouseUp(1, cx, cy);
        for (unsigned i = 0; i < 3; ++i)
            StepAndRecord();
        EXPECT_FALSE(Of(WALK_MSG_STOP).empty());
        EXPECT_EQ(0u, GmCamGetModeValue(GM_CAM_MODE_WALK));
    }
}

// Double tap (preference on): two presses of forward within 0.2 s start
// auto-run, which keeps the character going with no key held; a third press
// stops it (forward again, auto-run off).  Presses 0.3 s apart do not.
// Strafing left while strafe right is held, then letting go of left, goes
// back to strafing right.
TEST_F(QvUiGameWalk, DoubleTapAutoRunAndStrafeResume) {
    EnterPlayer(0, 0, 300);
    const GmWalkState* st = GmWalkGetState();
    GmWalkSetDoubleTap(true);
    Key(SCAN_W);
    Step(16);
    Key(SCAN_W);
    EXPECT_TRUE(st->keys[GM_WALK_KEY_AUTO_RUN]);
    EXPECT_FALSE(st->keys[GM_WALK_KEY_FORWARD]);
    Forget();
    for (unsigned i = 0; i < 10; ++i)
        StepAndRecord();
    EXPECT_EQ(1u, GmCamGetModeValue(GM_CAM_MODE_WALK));
    EXPECT_GT(AgentGetPosition(WALK_TEST_AGENT).x * CameraDir().x + AgentGetPosition(WALK_TEST_AGENT).y * CameraDir().y,
              10.0f);
    KeyDown(SCAN_W);
    EXPECT_TRUE(st->keys[GM_WALK_KEY_FORWARD]);
    EXPECT_FALSE(st->keys[GM_WALK_KEY_AUTO_RUN]);
    KeyUp(SCAN_W);
    for (unsigned i = 0; i < 20; ++i)
        Step(16);
    Key(SCAN_W);
    for (unsigned i = 0; i < 19; ++i)   // 0.3 s
        Step(16);
    Key(SCAN_W);
    EXPECT_FALSE(st->keys[GM_WALK_KEY_AUTO_RUN]);
    // Double tap off: two quick presses are two presses.
    GmWalkSetDoubleTap(false);
    Key(SCAN_W);
    Key(SCAN_W);
    EXPECT_FALSE(st->keys[GM_WALK_KEY_AUTO_RUN]);

    KeyDown(SCAN_E);
    KeyDown(SCAN_Q);
    EXPECT_TRUE(st->keys[GM_WALK_KEY_STRAFE_LEFT]);
    EXPECT_FALSE(st->keys[GM_WALK_KEY_STRAFE_RIGHT]);
    KeyUp(SCAN_Q);
    EXPECT_FALSE(st->keys[GM_WALK_KEY_STRAFE_LEFT]);
    EXPECT_TRUE(st->keys[GM_WALK_KEY_STRAFE_RIGHT]);
    KeyUp(SCAN_E);
    EXPECT_FALSE(st->keys[GM_WALK_KEY_STRAFE_RIGHT]);
}

// A backward double tap turns around: a 2-unit step toward the camera, the
// character facing it, and the walking camera for half a second, after
// which it goes down even though no key moves the character any more.
TEST_F(QvUiGameWalk, TurnAroundFacesTheCameraForHalfASecond) {
    EnterPlayer(0, 0, 300);
    GmWalkSetDoubleTap(true);
    Forget();
    const float camera = WalkTestYaw(CameraDir().x, CameraDir().y);
    Key(SCAN_S);
    Step(16);
    Key(SCAN_S);
    StepAndRecord();
    const std::vector<Sent> moves = Of(WALK_MSG_MOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_NEAR(2.0f, MoveLength(moves.back()), 0.01f);    // the estimate's unit vector
    EXPECT_NEAR(0.0f, WalkTestWrap(MoveYaw(moves.back()) - camera - kWalkTestPi), 1e-3f);
    EXPECT_NEAR(0.0f, WalkTestWrap(FacingYaw() - camera - kWalkTestPi), 1e-3f);
    EXPECT_EQ(1u, GmCamGetModeValue(GM_CAM_MODE_WALK));
    for (unsigned i = 0; i < 20; ++i)   // 320 ms
        Step(16);
    EXPECT_EQ(1u, GmCamGetModeValue(GM_CAM_MODE_WALK));
    for (unsigned i = 0; i < 20; ++i)
        Step(16);
    EXPECT_EQ(0u, GmCamGetModeValue(GM_CAM_MODE_WALK));
}

// Turn rate, one update of 0.25 s at a time: standing, the full 120 degrees
// a second at once; while running forward, 42.5 % for the first half
// second, then 56.5 %, 75.2 % and from one second on the full rate.
TEST_F(QvUiGameWalk, TurnRateRampsWhileMoving) {
    EnterPlayer(0, 0, 300);
    s_walkView.tickUpdates = false;
    const float full = 0.25f * 2.0943952f;
    KeyDown(SCAN_A);
    GmWalkUpdate(0.25f);        // standing: the turn begins at once
    float before = FacingYaw();
    GmWalkUpdate(0.25f);
    EXPECT_NEAR(full, WalkTestWrap(FacingYaw() - before), 1e-3f);
    KeyUp(SCAN_A);
    GmWalkUpdate(0.25f);

    KeyDown(SCAN_W);
    KeyDown(SCAN_A);
    GmWalkUpdate(0.25f);        // starting to walk faces the camera, then turns
    const float factors[] = {0.425f, 0.565f, 0.752f, 1.0f, 1.0f};
    for (float k : factors) {
        before = FacingYaw();
        GmWalkUpdate(0.25f);
        EXPECT_NEAR(k * full, WalkTestWrap(FacingYaw() - before), 1e-3f) << k;
    }
    KeyUp(SCAN_A);
    KeyUp(SCAN_W);
    GmWalkUpdate(0.25f);
}

// The resend timeline of a held direction, running straight: a request
// goes out again only when the last goal (768 ahead) comes within 256
// units, so each starts 512 units past the one before.
TEST_F(QvUiGameWalk, ResendWhenTheGoalComesNear) {
    EnterPlayer(0, 0, 1000);
    Forget();
    KeyDown(SCAN_W);
    for (unsigned i = 0; i < 90; ++i)
        StepAndRecord();
    const std::vector<Sent> moves = Of(WALK_MSG_MOVE);
    ASSERT_GE(moves.size(), 2u);
    for (size_t i = 1; i < moves.size(); ++i) {
        const float dx = CharCliTestFloat(moves[i].words[0]) - CharCliTestFloat(moves[i - 1].words[0]);
        const float dy = CharCliTestFloat(moves[i].words[1]) - CharCliTestFloat(moves[i - 1].words[1]);
        const float d = sqrtf(dx * dx + dy * dy);
        EXPECT_GE(d, 511.0f) << i;
        EXPECT_LT(d, 512.0f + 1000.0f * 0.016f + 1.0f) << i;
    }
    KeyUp(SCAN_W);
    StepAndRecord();
}

// The resend timeline while turning at the full rate and running: the
// direction drifts 120 degrees a second, and a drift of 30 degrees (squared
// difference 0.268) sends again from 250 ms after the last request, never
// before; in between the drift is corrected locally and the server hears
// nothing.
TEST_F(QvUiGameWalk, ResendOnDriftWhileTurning) {
    EnterPlayer(0, 0, 100);
    KeyDown(SCAN_W);
    KeyDown(SCAN_A);
    for (unsigned i = 0; i < 70; ++i)   // past the first second: the full rate
        StepAndRecord();
    Forget();
    for (unsigned i = 0; i < 60; ++i)
        StepAndRecord();
    const std::vector<Sent> moves = Of(WALK_MSG_MOVE);
    ASSERT_GE(moves.size(), 3u);
    for (size_t i = 1; i < moves.size(); ++i) {
        const unsigned gap = moves[i].time - moves[i - 1].time;
        EXPECT_GE(gap, 250u) << i;
        EXPECT_LT(gap, 300u) << i;
    }
    KeyUp(SCAN_A);
    KeyUp(SCAN_W);
    StepAndRecord();
}

// Handed off (the character client stopped the character, or another
// mover took it): held keys send nothing, though the walking camera still
// follows; a walking key takes the character back.
TEST_F(QvUiGameWalk, HandedOffSendsNothing) {
    EnterPlayer(0, 0, 300);
    KeyDown(SCAN_W);
    StepAndRecord();
    GmWalkYield();
    Forget();
    for (unsigned i = 0; i < 40; ++i)
        StepAndRecord();
    EXPECT_TRUE(m_sent.empty());
    EXPECT_EQ(1u, GmCamGetModeValue(GM_CAM_MODE_WALK));
    KeyDown(SCAN_E);
    for (unsigned i = 0; i < 3; ++i)
        StepAndRecord();
    EXPECT_FALSE(Of(WALK_MSG_MOVE).empty());
    KeyUp(SCAN_E);
    KeyUp(SCAN_W);
    StepAndRecord();
    // Shutting walking down lowers every camera mode it raised.
    KeyDown(SCAN_W);
    StepAndRecord();
    EXPECT_EQ(1u, GmCamGetModeValue(GM_CAM_MODE_WALK));
    GmWalkShutdown();
    EXPECT_EQ(0u, GmCamGetModeValue(GM_CAM_MODE_WALK));
    KeyUp(SCAN_W);
}

// Click to move, then the mouse walk: the click sends the ground point
// under the cursor; held 0.75 s, the left button steers toward the cursor
// (mode 6), re-aimed every 0.1 s; letting go stops the character where it
// stands.  A forward key held through it walks on after the stop (the stop
// leaves no goal to measure a drift against: the held direction goes out
// again rather than leaving the character standing).
TEST_F(QvUiGameWalk, ClickThenHoldSteersTowardTheCursor) {
    EnterPlayer(0, 0, 200);
    // Forward held from before the click: the click takes over from it.
    KeyDown(SCAN_W);
    StepAndRecord();
    AimCamera();
    Forget();
    const float cx = 512, cy = 384;     // the screen's centre: the camera's target
    MouseDown(0, cx, cy);
    const unsigned clickTime = m_now;
    StepAndRecord();
    const std::vector<Sent> clicks = Of(WALK_MSG_MOVE_TO);
    ASSERT_EQ(1u, clicks.size());
    EXPECT_NEAR(s_walkView.target.x, CharCliTestFloat(clicks[0].words[0]), 2.0f);
    EXPECT_NEAR(s_walkView.target.y, CharCliTestFloat(clicks[0].words[1]), 2.0f);
    for (unsigned i = 0; i < 40; ++i)   // 0.64 s more: still a click
        StepAndRecord();
    EXPECT_EQ(0u, GmCamGetModeValue(GM_CAM_MODE_MOUSE_WALK));
    EXPECT_TRUE(Of(WALK_MSG_MOVE).empty());
    for (unsigned i = 0; i < 10 && !GmCamGetModeValue(GM_CAM_MODE_MOUSE_WALK); ++i)
        StepAndRecord();
    EXPECT_EQ(1u, GmCamGetModeValue(GM_CAM_MODE_MOUSE_WALK));
    const unsigned start = Of(WALK_MSG_MOVE).empty() ? 0 : Of(WALK_MSG_MOVE)[0].time;
    ASSERT_NE(0u, start);
    EXPECT_GE(start - clickTime, 750u);
    EXPECT_LT(start - clickTime, 750u + 32u);
    for (unsigned i = 0; i < 25; ++i)   // 0.4 s: about four re-aims
        StepAndRecord();
    const std::vector<Sent> aims = Of(WALK_MSG_MOVE);
    EXPECT_GE(aims.size(), 4u);
    EXPECT_LE(aims.size(), 6u);
    for (size_t i = 1; i < aims.size(); ++i)
        EXPECT_GE(aims[i].time - aims[i - 1].time, 100u);
    Forget();
    MouseUp(0, cx, cy);
    for (unsigned i = 0; i < 3; ++i)
        StepAndRecord();
    EXPECT_EQ(0u, GmCamGetModeValue(GM_CAM_MODE_MOUSE_WALK));
    ASSERT_FALSE(Of(WALK_MSG_STOP).empty());
    // W was held throughout: the keyboard sends again after the stop.
    EXPECT_FALSE(Of(WALK_MSG_MOVE).empty());
    KeyUp(SCAN_W);
    StepAndRecord();
}

// The game-master moves: to the ground under a screen point and to a
// mission start of the map; the points go to the server, the character
// does not move here.  A start the map does not have sends nothing, nor
// does any move without a player.
TEST_F(QvUiGameWalk, GameMasterMoves) {
    EnterPlayer(0, 0, 300);
    const unsigned starts = MapGetMissionStartCount(1);
    Forget();
    {
        WalkTestCamera camera;
        GmWalkToScreenPoint(GmWalkScreenPoint{0.5f, 0.5f});
        GmWalkToMissionStart(starts);       // one past the last
        if (starts)
            GmWalkToMissionStart(starts - 1);
    }
    StepAndRecord();
    const std::vector<Sent> points = Of(0x4F);
    ASSERT_EQ(starts ? 2u : 1u, points.size());
    EXPECT_NEAR(s_walkView.target.x, CharCliTestFloat(points[0].words[0]), 2.0f);
    EXPECT_NEAR(s_walkView.target.y, CharCliTestFloat(points[0].words[1]), 2.0f);
    if (starts) {
        const MapMissionStart* start = MapGetMissionStart(1, starts - 1);
        EXPECT_EQ(start->x, CharCliTestFloat(points[1].words[0]));
        EXPECT_EQ(start->y, CharCliTestFloat(points[1].words[1]));
    }
    EXPECT_EQ(points.size(), m_sent.size());
    GmWalkShutdown();
    Forget();
    {
        WalkTestCamera camera;
        GmWalkToScreenPoint(GmWalkScreenPoint{0.5f, 0.5f});
        GmWalkToMissionStart(0);
    }
    StepAndRecord();
    EXPECT_TRUE(m_sent.empty());
}

// A game left and another entered: the first move of the next game goes
// out even when it is to the point the last game's last move went to.
TEST_F(QvUiGameWalk, TheNextGamesFirstMoveToTheLastPointIsSent) {
    EnterPlayer(0, 0, 300);
    const MapPoint point = {120.0f, 40.0f, 0};
    Forget();
    GmWalkToPoint(point);
    StepAndRecord();
    ASSERT_EQ(1u, Of(0x45).size());
    GmWalkShutdown();
    GmWalkSetPlayer(WALK_TEST_PLAYER);
    Forget();
    GmWalkToPoint(point);
    StepAndRecord();
    ASSERT_EQ(1u, Of(0x45).size());
    EXPECT_EQ(point.x, CharCliTestFloat(Of(0x45)[0].words[0]));
    EXPECT_EQ(point.y, CharCliTestFloat(Of(0x45)[0].words[1]));
}

// The frame system draws the interface at the transform stacks' base and
// leaves its orthographic projection and view there (as after the game
// frame's screens in the same process); the camera of the rays loads its
// own projection, so a click still reaches the ground under the cursor.
TEST_F(QvUiGameWalk, ClickAfterTheInterfaceLeftItsProjection) {
    EnterPlayer(0, 0, 200);
    StepAndRecord();
    AimCamera();
    const GrRect screen = {0.0f, 0.0f, 1024.0f, 768.0f};
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &screen, 2.0f);
    const MathVec3 origin = {0.0f, 0.0f, 1.0f};
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformTranslate(GR_TRANSFORM_VIEW, &origin);
    Forget();
    MouseDown(0, 512, 384);
    StepAndRecord();
    MouseUp(0, 512, 384);
    StepAndRecord();
    const std::vector<Sent> clicks = Of(WALK_MSG_MOVE_TO);
    ASSERT_GE(clicks.size(), 1u);
    EXPECT_NEAR(s_walkView.target.x, CharCliTestFloat(clicks[0].words[0]), 2.0f);
    EXPECT_NEAR(s_walkView.target.y, CharCliTestFloat(clicks[0].words[1]), 2.0f);
    // Put the base back as a fresh process has it.
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
}
