// The camera controllers on the real road: first person by the wheel, the
// death orbit, the steer camera's wheel, the partner camera, the free
// camera's keys, speeds and its line in the chat, and the overview's
// patience after the user's input.
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "qv/cinematic/cinecli.h"
#include "qv/cinematic/cineclimsg.h"
#include "qv/comm/commcli.h"
#include "support/testcinescript.h"
#include "tests/qv/ui/game/gmcamtest.h"

namespace {

std::vector<std::wstring> s_gmCamCtlChat;

int GmCamCtlChatRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != COMM_MSG_CHAT_OUTPUT)
        return 0;
    const CommChatOutput* out = (const CommChatOutput*)param1;
    if (out->commType == COMM_TYPE_SYSTEM)
        s_gmCamCtlChat.push_back(out->codedText);
    return 1;
}

class QvGmCamCtl : public GmCamRoadTest {};

}  // namespace

// Zooming the follow camera in to 25 by wheel steps latches first person
// (limits 1..2); steps in do nothing more; three steps out release it and
// zoom out one step from 25.  Two steps out that fade away release nothing.
TEST_F(QvGmCamCtl, FirstPersonLatch) {
    EnterPlayer();
    GmCamSetAgent(kPlayer);
    ASSERT_TRUE(Step(0.05f, 20));
    for (int k = 1; k <= 4; ++k) {
        EXPECT_FALSE(GmCamIsFirstPerson());
        GmCamZoomSteps(1);
        EXPECT_EQ(400.0f - k * 93.75f, Rig()->distanceTarget);
    }
    EXPECT_TRUE(GmCamIsFirstPerson());
    Step(0.05f);
    EXPECT_EQ(1.0f, Rig()->minDistance);
    EXPECT_EQ(2.0f, Rig()->maxDistance);
    GmCamZoomSteps(1);
    EXPECT_EQ(25.0f, Rig()->distanceTarget);

    GmCamZoomSteps(-1);
    GmCamZoomSteps(-1);
    Step(1.0f, 5);                              // the count fades: 2 -> 0
    GmCamZoomSteps(-1);
    Step(0.05f);
    EXPECT_TRUE(GmCamIsFirstPerson());
    GmCamZoomSteps(-1);
    GmCamZoomSteps(-1);
    Step(0.05f);
    EXPECT_FALSE(GmCamIsFirstPerson());
    EXPECT_EQ(25.0f + 93.75f, Rig()->distanceTarget);
    EXPECT_EQ(25.0f, Rig()->minDistance);
    EXPECT_EQ(900.0f, Rig()->maxDistance);
    ASSERT_TRUE(Step(0.05f, 60));
    EXPECT_NEAR(118.75f, Dist(m_eye, m_lookAt), 25.0f);
}

// The death camera orbits slowly (0.04 radians a second) around the
// character with the pitch of its curve; touching the camera stops the
// orbit for good and makes the pitch manual.
TEST_F(QvGmCamCtl, DeathOrbitStopsOnInput) {
    EnterPlayer();
    GmCamSetAgent(kPlayer);
    ASSERT_TRUE(Step(0.05f, 20));
    GmCamSetMode(GM_CAM_MODE_DEATH, 1);
    EXPECT_EQ(0, Rig()->pitchMode);
    EXPECT_EQ(700.0f, Rig()->distanceTarget);
    const float start = Rig()->yawTarget;
    Step(0.5f, 4);
    EXPECT_NEAR(0.08f, fabsf(Rig()->yawTarget - start), 1e-4f);
    GmCamZoomSteps(1);
    EXPECT_EQ(1, Rig()->pitchMode);
    const float stopped = Rig()->yawTarget;
    Step(0.5f, 4);
    EXPECT_EQ(stopped, Rig()->yawTarget);
    GmCamSetMode(GM_CAM_MODE_DEATH, 0);
    EXPECT_EQ(25.0f, Rig()->minDistance);
}

// The steer camera ignores the wheel; its pointer turns are eased.
TEST_F(QvGmCamCtl, SteerIgnoresTheWheel) {
    EnterPlayer();
    GmCamSetAgent(kPlayer);
    ASSERT_TRUE(Step(0.05f, 20));
    GmCamSetMode(GM_CAM_MODE_STEER, 1);
    const float distance = Rig()->distanceTarget;
    GmCamZoomSteps(2);
    EXPECT_EQ(distance, Rig()->distanceTarget);
    const float yaw = Rig()->yaw;
    GmCamInput(GM_CAM_INPUT_ROTATE, MathVec2{100, 0});
    EXPECT_EQ(yaw, Rig()->yaw);                  // not at once
    EXPECT_NEAR(-0.13962634f, Rig()->yawTarget - yaw, 1e-4f);
}

// The partner camera frames the character and its partner (team token
// 0x6E6F6E63) from 600..800 at their midpoint; without a partner it
// follows the character alone within 25..900.
TEST_F(QvGmCamCtl, PartnerFramesBoth) {
    EnterPlayer();
    GmCamSetAgent(kPlayer);
    GmCamSetMode(GM_CAM_MODE_PARTNER, 1);
    ASSERT_TRUE(Step(0.05f, 60));
    EXPECT_EQ(25.0f, Rig()->minDistance);
    EXPECT_NEAR(0.0f, m_lookAt.x, 0.5f);
    EnterOther(12, 5, 0x6E6F6E63, 400.0f, 0.0f);
    GmCamSetAgent(kPlayer);
    ASSERT_TRUE(Step(0.05f, 100));
    EXPECT_EQ(600.0f, Rig()->minDistance);
    EXPECT_EQ(800.0f, Rig()->maxDistance);
    EXPECT_NEAR(200.0f, m_lookAt.x, 0.5f);
    EXPECT_NEAR(0.0f, m_lookAt.y, 0.5f);
}

// The free camera: which presses and releases report themselves handled;
// three minus presses scale the speeds by 0.421875 (the speed climbs to
// 5000 times that while W is held); plus undoes them; the Alt line is
// posted once per press.
TEST_F(QvGmCamCtl, FreeCamera) {
    EnterPlayer();
    GmCamSetAgent(kPlayer);
    ASSERT_TRUE(Step(0.05f, 20));
    const struct {
        unsigned key;
        bool downHandled, upHandled;
    } keys[] = {{87, true, true}, {83, true, true}, {65, true, true}, {68, true, true}, {27, true, true},
                {26, true, true}, {0, false, false}, {81, true, true}, {69, true, true}, {50, true, true},
                {90, true, true}, {7, true, false},  {8, true, false},  {91, false, false}, {66, false, false}};
    for (const auto& k : keys) {
        bool handled = !k.downHandled;
        GmCamFreeKeyDown(k.key, &handled);
        EXPECT_EQ(k.downHandled, handled) << k.key;
        handled = !k.upHandled;
        GmCamFreeKeyUp(k.key, &handled);
        EXPECT_EQ(k.upHandled, handled) << k.key;
    }
    EXPECT_EQ(1.0f, GmCamFreeGetSpeedScale());  // minus and plus once each
    for (int i = 0; i < 3; ++i)
        GmCamFreeKeyDown(7, nullptr);
    EXPECT_EQ(0.421875f, GmCamFreeGetSpeedScale());

    s_gmCamCtlChat.clear();
    const unsigned root = FrameCreateRoot();
    const unsigned recorder = FrameCreate(root, 0, 0, GmCamCtlChatRecorder, nullptr, L"GmCamCtlChat");
    FrameRegisterMessage(recorder, COMM_MSG_CHAT_OUTPUT);

    GmCamSetMode(GM_CAM_MODE_FREE, 1);
    Rig()->pitch = Rig()->pitchTarget = 0.0f;
    Rig()->pitchMode = 1;
    GmCamFreeKeyDown(87, nullptr);
    ASSERT_TRUE(Step(0.1f, 60));
    MathVec3 before = m_lookAt;
    Step(0.1f);
    EXPECT_NEAR(5000.0f * 0.421875f * 0.1f, Dist(before, m_lookAt), 1.0f);
    GmCamFreeKeyUp(87, nullptr);
    Step(0.1f, 30);
    before = m_lookAt;
    Step(0.1f);
    EXPECT_NEAR(0.0f, Dist(before, m_lookAt), 0.5f);

    GmCamFreeKeyDown(0, nullptr);
    Step(0.1f, 3);
    GmCamFreeKeyUp(0, nullptr);
    Step(0.1f);
    GmCamFreeKeyDown(0, nullptr);
    Step(0.1f);
    GmCamFreeKeyUp(0, nullptr);
    ASSERT_EQ(2u, s_gmCamCtlChat.size());
    // The line travels as the literal parameter of the coded text.
    const std::wstring& line = s_gmCamCtlChat[0];
    EXPECT_NE(std::wstring::npos, line.find(L"TargetPos: (")) << line.size();
    EXPECT_NE(std::wstring::npos, line.find(L"    CameraPos: (")) << line;
    EXPECT_NE(std::wstring::npos, line.find(L"    Fov: (75)")) << line;

    for (int i = 0; i < 3; ++i)
        GmCamFreeKeyDown(8, nullptr);
    EXPECT_NEAR(1.0f, GmCamFreeGetSpeedScale(), 1e-6f);
    GmCamSetMode(GM_CAM_MODE_FREE, 0);
    EXPECT_EQ(0u, Rig()->flags & (GM_CAM_RIG_NO_SIGHT | GM_CAM_RIG_NO_TERRAIN));
    FrameDestroy(root);
    FrameReleasePendingIds();
}

namespace {

// The game view's answer to the cinematic player's camera query.
int GmCamCtlCameraQuery(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != CINE_UI_GAME_CAMERA_QUERY)
        return 0;
    struct Query {
        MathVec3* position;
        MathVec3* lookAt;
        float* fov;
    };
    const Query* q = (const Query*)param1;
    GmCamGetView(q->position, q->lookAt, q->fov);
    return 1;
}

}  // namespace

// A cinematic of the server: the script's look-at point and field of view
// reach the view at once (no blend), and once the script has ended the
// camera hands control back to the follow camera.
TEST_F(QvGmCamCtl, CinematicScriptDrivesTheView) {
    EnterPlayer();
    GmCamSetAgent(kPlayer);
    ASSERT_TRUE(Step(0.05f, 20));
    const unsigned root = FrameCreateRoot();
    const unsigned query = FrameCreate(root, 0, 0, GmCamCtlCameraQuery, nullptr, L"GmCamCtlQuery");
    FrameRegisterMessage(query, CINE_UI_GAME_CAMERA_QUERY);
    CineCliSetRecvHook(CountHook);

    TestCineScript s;
    s.Position(1, 50, 60, -70);
    s.Head(30, 1, 0).U8(1).U8(0);
    s.Fov(1, 0, 60, 0);
    s.Head(1, 1, 500).U32(0);
    TestRecord chunk(262), build(262);
    chunk.Var(s.Size(), 1024, s.Data());
    build.Var(0, 1024, nullptr);
    DeliverRecord(chunk);
    DeliverRecord(build);
    ASSERT_TRUE(CineCliIsRunning());
    DeliverRecord(TestRecord(261));
    TestRecord play(258);
    play.U32(1);
    DeliverRecord(play);
    GmCamSetMode(GM_CAM_MODE_CINEMATIC, 1);
    ASSERT_TRUE(Step(0.05f));
    EXPECT_EQ(50.0f, m_lookAt.x);
    EXPECT_EQ(60.0f, m_lookAt.y);
    EXPECT_NEAR(60.0f * 3.1415927f / 180.0f, m_fov, 1e-4f);

    DeliverRecord(TestRecord(263));
    for (int i = 0; i < 40 && GmCamGetModeValue(GM_CAM_MODE_CINEMATIC); ++i)
        Step(0.05f);
    EXPECT_EQ(0u, GmCamGetModeValue(GM_CAM_MODE_CINEMATIC));
    EXPECT_EQ((unsigned)GM_CAM_FOLLOW, GmCamGetKind());
    EXPECT_FALSE(CineCliIsRunning());
    EXPECT_TRUE(Step(0.05f));
    CineCliSetRecvHook(nullptr);
    CineCliReset();
    FrameDestroy(root);
    FrameReleasePendingIds();
}

// The observer overview turns on its own toward the group of the other
// side 1000..2000 units away (its bearing snapped to 45 degrees), but holds
// still for 2 seconds after the user touches the camera.
TEST_F(QvGmCamCtl, OverviewFramesTheOtherSideAndWaitsAfterInput) {
    EnterPlayer();
    EnterOther(13, 6, 0x12345678, 1400.0f, 600.0f);
    EnterOther(14, 7, kTeam, 1300.0f, -700.0f);         // own side: not counted
    GmCamSetAgent(kPlayer);
    ASSERT_TRUE(Step(0.05f, 10));
    GmCamSetMode(GM_CAM_MODE_OBSERVE_OVERVIEW, 1);
    EXPECT_EQ(500.0f, Rig()->minDistance);
    EXPECT_EQ(2250.0f, Rig()->maxDistance);
    Step(0.1f, 5);
    GmCamInput(GM_CAM_INPUT_ROTATE, MathVec2{0, 0});
    const float held = Rig()->yawTarget;
    Step(0.1f, 19);
    EXPECT_EQ(held, Rig()->yawTarget);
    Step(0.1f, 400);
    EXPECT_NE(held, Rig()->yawTarget);
    // Settled (the turn stops within 11.25 degrees): the eye looks at the
    // point 600 units toward the other side along 45 degrees from the
    // watched group.
    const MathVec3 p = Position(kPlayer);
    const float c = 600.0f * 0.70710678f;
    const float bearing = atan2f(p.y + c - m_eye.y, p.x + c - m_eye.x);
    EXPECT_GT(bearing, 0.3f);
    EXPECT_NEAR(bearing, Rig()->yawTarget, 0.19634955f);
}
