// The game camera on its real road: a controlled character of the test
// game server on a terrain map, followed through the mode requests, the
// look agent, the buffs, the near-camera fade and the shake.
#include <vector>

#include "tests/qv/ui/game/gmcamtest.h"

namespace {

class QvGmCam : public GmCamRoadTest {};

}  // namespace

// The follow camera stands behind the character and looks at a point
// 0.92 of its height above its feet; the view follows when it walks away.
TEST_F(QvGmCam, FollowsTheControlledCharacter) {
    EnterPlayer(100.0f, 200.0f);
    GmCamSetAgent(kPlayer);
    EXPECT_EQ((unsigned)GM_CAM_FOLLOW, GmCamGetKind());
    ASSERT_TRUE(Step(0.05f, 100));
    const MathVec3 p = Position(kPlayer);
    EXPECT_NEAR(p.x, m_lookAt.x, 0.5f);
    EXPECT_NEAR(p.y, m_lookAt.y, 0.5f);
    EXPECT_NEAR(p.z - 0.92f * AgentViewGetHeight(kPlayer), m_lookAt.z, 0.5f);
    EXPECT_NEAR(400.0f, Dist(m_eye, m_lookAt), 1.0f);
    EXPECT_LT(m_eye.x, m_lookAt.x);         // behind a character facing +x
    EXPECT_NEAR(GmCamGetFov(), m_fov, 1e-4f);
}

namespace {

// A rig field that only a controller's creation and detach touch tells
// whether the controller was replaced: the death camera sets the minimum
// distance 150 when made and 25 when detached.
const unsigned kGmCamUntouched = 77;

}  // namespace

// The fixed priority of the mode requests, and the controller replaced
// only when the winning kind changes.
TEST_F(QvGmCam, ModeRequestsChooseTheKind) {
    EnterPlayer();
    GmCamSetAgent(kPlayer);
    const struct {
        std::vector<unsigned> modes;
        unsigned kind;
    } cases[] = {
        {{}, GM_CAM_FOLLOW},
        {{0, 2}, GM_CAM_FREE},
        {{8, 7, 0}, GM_CAM_OBSERVE_OVERVIEW},
        {{7, 0, 1}, GM_CAM_OBSERVE},
        {{0, 1, 10}, GM_CAM_CINEMATIC},
        {{1, 10, 6}, GM_CAM_DEATH},
        {{10, 6, 3}, GM_CAM_PARTNER},
        {{6, 3, 4}, GM_CAM_MOUSE_WALK},
        {{3, 4}, GM_CAM_STEER},
        {{4, 5, 9}, GM_CAM_WALK},
        {{5, 9}, GM_CAM_FOLLOW},
    };
    for (const auto& c : cases) {
        for (unsigned m = 0; m < GM_CAM_MODES; ++m)
            GmCamSetMode(m, 0);
        for (unsigned m : c.modes)
            GmCamSetMode(m, 1);
        EXPECT_EQ(c.kind, GmCamGetKind()) << c.modes.size();
        // No cinematic runs: its camera keeps the last view.
        EXPECT_EQ(c.kind != GM_CAM_CINEMATIC, Step(0.05f)) << c.kind;
        for (unsigned m : c.modes)
            EXPECT_EQ(1u, GmCamGetModeValue(m));
    }

    // Requests 0 and 2: the free camera wins, clearing 2 brings the
    // cinematic back; a request that changes nothing replaces nothing.
    for (unsigned m = 0; m < GM_CAM_MODES; ++m)
        GmCamSetMode(m, 0);
    GmCamSetMode(GM_CAM_MODE_DEATH, 1);
    EXPECT_EQ(150.0f, Rig()->minDistance);
    Rig()->minDistance = kGmCamUntouched;
    GmCamSetMode(GM_CAM_MODE_NO_MAP, 1);
    GmCamSetMode(GM_CAM_MODE_MOUSE_LOOK, 1);
    GmCamSetMode(GM_CAM_MODE_WALK, 0);
    GmCamSetMode(GM_CAM_MODE_STEER, 1);
    EXPECT_EQ((float)kGmCamUntouched, Rig()->minDistance);
    GmCamSetMode(GM_CAM_MODE_DEATH, 0);
    EXPECT_EQ((unsigned)GM_CAM_STEER, GmCamGetKind());
    EXPECT_EQ(25.0f, Rig()->minDistance);       // the death camera detached

    // A mode of 11 asserts and is refused.
    AssertCapture asserts;
    GmCamSetMode(GM_CAM_MODES, 1);
    EXPECT_EQ(0u, GmCamGetModeValue(GM_CAM_MODES));
    EXPECT_EQ(2u, asserts.count());
}

// The observer kinds need an agent or a marker: without both there is no
// controller and no view; a marker the character client does not know
// (an id from the server) is the same, with a log line.
TEST_F(QvGmCam, ObserverWithoutAgentOrKnownMarkerHasNoController) {
    EnterPlayer();
    TestLogLines log;
    GmCamSetMode(GM_CAM_MODE_OBSERVE, 1);
    EXPECT_FALSE(Step(0.05f));
    GmCamSetMarker(4242);
    EXPECT_TRUE(log.Saw(L"GmCamObserveCreate: marker 4242 not found; no observer camera"));
    EXPECT_FALSE(Step(0.05f));
    GmCamZoomSteps(1);                          // nothing to zoom: no fault
    GmCamInput(GM_CAM_INPUT_ROTATE, MathVec2{10, 10});

    // Taking over from the follow camera (persistent values), the observer
    // watches the agent 100 units up, from 700 away.
    GmCamSetMode(GM_CAM_MODE_OBSERVE, 0);
    GmCamSetAgent(kPlayer);
    ASSERT_TRUE(Step(0.05f, 10));
    GmCamSetMode(GM_CAM_MODE_OBSERVE, 1);
    EXPECT_EQ(0u, Rig()->flags & GM_CAM_RIG_PERSIST);
    EXPECT_EQ(700.0f, Rig()->distanceTarget);
    EXPECT_EQ(150.0f, Rig()->minDistance);
    EXPECT_EQ(1400.0f, Rig()->maxDistance);
    EXPECT_TRUE(Step(0.05f, 100));
    const MathVec3 p = Position(kPlayer);
    EXPECT_NEAR(p.z - 100.0f, m_lookAt.z, 1.0f);
    EXPECT_NEAR(p.x, m_lookAt.x, 1.0f);
    GmCamSetMode(GM_CAM_MODE_OBSERVE, 0);
    EXPECT_EQ(25.0f, Rig()->minDistance);
    EXPECT_EQ(900.0f, Rig()->maxDistance);
}

// The look agent: a second call with the same agent releases it, as does
// the followed agent or 0.  A removed agent other than the followed one
// changes nothing; the followed one during a cinematic clears the agent
// and keeps the cinematic controller.
TEST_F(QvGmCam, LookAgentAndRemovedAgents) {
    EnterPlayer();
    EnterOther(11, 4, kTeam, 300.0f, 0.0f);
    GmCamSetAgent(kPlayer);
    GmCamSetLookAgent(11);
    EXPECT_EQ(11u, GmCamGetLookAgent());
    ASSERT_TRUE(Step(0.05f, 60));
    EXPECT_NEAR(0.0f, Rig()->yawTarget, 1e-4f);          // turned toward the other (+x)
    GmCamSetLookAgent(11);
    EXPECT_EQ(0u, GmCamGetLookAgent());
    GmCamSetLookAgent(11);
    GmCamSetLookAgent(kPlayer);
    EXPECT_EQ(0u, GmCamGetLookAgent());
    GmCamSetLookAgent(11);
    GmCamSetLookAgent(0);
    EXPECT_EQ(0u, GmCamGetLookAgent());

    GmCamOnAgentRemoved(11);
    EXPECT_EQ((unsigned)kPlayer, GmCamGetAgent());
    GmCamSetMode(GM_CAM_MODE_CINEMATIC, 1);
    Rig()->minDistance = kGmCamUntouched;
    GmCamOnAgentRemoved(kPlayer);
    EXPECT_EQ(0u, GmCamGetAgent());
    EXPECT_EQ((unsigned)GM_CAM_CINEMATIC, GmCamGetKind());
    GmCamOnAgentRemoved(0);
    EXPECT_EQ((float)kGmCamUntouched, Rig()->minDistance);
}

// The reverse view shows the mirror point, except while the free camera is
// requested; the look-at point stays.
TEST_F(QvGmCam, ReverseView) {
    EnterPlayer();
    GmCamSetAgent(kPlayer);
    ASSERT_TRUE(Step(0.05f, 60));
    MathVec3 eye, lookAt, back, lookAt2;
    float fov;
    GmCamGetView(&eye, &lookAt, &fov);
    GmCamSetReverseView(true);
    GmCamGetView(&back, &lookAt2, &fov);
    EXPECT_NEAR(2.0f * lookAt.x - eye.x, back.x, 1.0f);
    EXPECT_NEAR(lookAt.x, lookAt2.x, 1e-3f);
    const MathVec3 delta = GmCamGetTargetDelta(false);
    EXPECT_NEAR(lookAt.x - eye.x, delta.x, 1e-3f);
    GmCamSetReverseView(false);
    GmCamSetMode(GM_CAM_MODE_FREE, 1);
    GmCamSetReverseView(true);
    GmCamGetView(&back, &lookAt2, &fov);
    EXPECT_NEAR(eye.x, back.x, 1e-3f);
}

// The near-camera fade of the selected agent (the player's own character):
// none at 65 units or more, about half at 60, gone at 55 or less.  With a
// buff of skill 2504 the fade is not touched at all.
TEST_F(QvGmCam, NearFade) {
    EnterPlayer();
    ManagerSetFocus(kPlayer, 0);
    ASSERT_EQ((unsigned)kPlayer, AgentViewGetSelectedAgent());
    GmCamSetAgent(kPlayer);
    IAgentView* view = ManagerFindAgent(kPlayer);
    ASSERT_NE(nullptr, view);
    Rig()->flags |= GM_CAM_RIG_NO_SIGHT;        // the eye where the distance puts it
    const struct {
        float distance;
        int alpha;      // the square root is the foundation's estimate (0.2%)
    } cases[] = {{400, 255}, {65, 255}, {60, 128}, {58, 77}, {54.9f, 0}, {30, 0}, {70, 255}};
    for (const auto& c : cases) {
        Rig()->distance = Rig()->distanceTarget = c.distance;
        ASSERT_TRUE(Step(0.05f, 30));
        ASSERT_NEAR(c.distance, Dist(m_eye, m_lookAt), 0.01f);
        EXPECT_NEAR(c.alpha, view->MaxOpacity(), 4) << c.distance;
    }
    Rig()->distance = Rig()->distanceTarget = 400;
    Step(0.05f, 3);
    GmCamAddBuff(GmCamBuff{2504, 0, 900});
    Rig()->distance = Rig()->distanceTarget = 30;
    Step(0.05f, 3);
    EXPECT_EQ(255, view->MaxOpacity());
    GmCamRemoveBuff(12345);                 // not in the table: nothing
    GmCamRemoveBuff(900);
    Rig()->distance = Rig()->distanceTarget = 30;
    Step(0.05f, 3);
    EXPECT_EQ(0, view->MaxOpacity());
}

// Buff 2504: the follow camera looks 150 ahead of the character and 180
// above its feet and keeps between 400 and 550; buffs recorded before a
// controller change reach the new controller.
TEST_F(QvGmCam, BuffMovesTheTargetAhead) {
    EnterPlayer(500.0f, 500.0f);
    GmCamSetAgent(kPlayer);
    GmCamAddBuff(GmCamBuff{2504, 7, 31});
    GmCamSetMode(GM_CAM_MODE_WALK, 1);          // rebuilt: the buff dispatched again
    GmCamSetMode(GM_CAM_MODE_WALK, 0);
    ASSERT_TRUE(Step(0.05f, 100));
    const MathVec3 p = Position(kPlayer);
    EXPECT_NEAR(p.x + 150.0f, m_lookAt.x, 0.5f);
    EXPECT_NEAR(p.z - 180.0f, m_lookAt.z, 0.5f);
    EXPECT_EQ(400.0f, Rig()->minDistance);
    EXPECT_EQ(550.0f, Rig()->maxDistance);
    GmCamZoomSteps(5);
    EXPECT_EQ(400.0f, Rig()->distanceTarget);
    GmCamRemoveBuff(31);
    Step(0.05f);
    EXPECT_EQ(25.0f, Rig()->minDistance);
}

// Shake: jitter offsets within half the amplitude while its time lasts; a
// smooth shake ends and clears; the seeded generator makes it repeatable.
TEST_F(QvGmCam, Shake) {
    EnterPlayer();
    GmCamSetAgent(kPlayer);
    ASSERT_TRUE(Step(0.05f, 60));
    const MathVec3 still = m_lookAt;
    RandSeed(RAND_DEFAULT_W, RAND_DEFAULT_Z);
    GmCamSetJitter(10.0f, 0.2f);
    Step(0.05f);
    const MathVec3 first = m_lookAt;
    EXPECT_NE(still.x, first.x);
    EXPECT_LE(fabsf(first.x - still.x), 5.0f);
    EXPECT_LE(fabsf(first.z - still.z), 5.0f);
    Step(0.05f, 4);
    Step(0.05f);
    EXPECT_EQ(still.x, m_lookAt.x);
    EXPECT_EQ(still.z, m_lookAt.z);

    RandSeed(RAND_DEFAULT_W, RAND_DEFAULT_Z);
    GmCamSetJitter(10.0f, 0.2f);
    Step(0.05f);
    EXPECT_EQ(first.x, m_lookAt.x);             // seeded: the same offsets again

    GmCamShake(20.0f, 0.1f, 0.5f);
    float largest = 0.0f;
    for (int i = 0; i < 9; ++i) {
        Step(0.05f);
        largest = fmaxf(largest, Dist(still, m_lookAt));
        EXPECT_LE(Dist(still, m_lookAt), 20.0f);
    }
    EXPECT_GT(largest, 0.0f);
    Step(0.05f, 3);
    EXPECT_EQ(still.x, m_lookAt.x);
}

// The character scene's view of a map point: 80 above the ground, 400 away
// along the yaw at 0.224 radians.
TEST_F(QvGmCam, ViewForPoint) {
    MathVec3 eye, lookAt;
    GmCamGetViewForPoint(MathVec2{100, 200}, 0.0f, &eye, &lookAt);
    EXPECT_EQ(100.0f, lookAt.x);
    EXPECT_EQ(-80.0f, lookAt.z);
    EXPECT_NEAR(100.0f - 400.0f * cosf(0.224f), eye.x, 1e-3f);
    EXPECT_NEAR(-80.0f - 400.0f * sinf(0.224f), eye.z, 1e-3f);
    EXPECT_NEAR(200.0f, eye.y, 1e-3f);
}

// The character walks (a movement request of the character client, which
// the server hears); frame by frame the look-at point stays with it.
TEST_F(QvGmCam, FollowsAWalkingCharacter) {
    EnterPlayer();
    GmCamSetAgent(kPlayer);
    ASSERT_TRUE(Step(0.05f, 40));
    const MathVec3 start = Position(kPlayer);
    CharCliMoveToPoint(AgentVec2{1, 0}, 500, 1, 0, true);
    EXPECT_FALSE(Received(0x44, 1).empty());
    for (int i = 0; i < 40; ++i) {
        AgentUpdate(50);
        AgentViewUpdate(0.05f);
        ASSERT_TRUE(Step(0.05f));
    }
    const MathVec3 p = Position(kPlayer);
    EXPECT_GT(p.x - start.x, 50.0f);
    EXPECT_NEAR(p.x, m_lookAt.x, 0.5f * (p.x - start.x));
    EXPECT_GT(m_lookAt.x - start.x, 25.0f);
    EXPECT_LT(m_eye.x, m_lookAt.x);
}

// The keyboard-walk camera of a player who never zoomed draws in to 275
// at 5 units a second; once the player zooms (timer 5 set) it never does
// again, not even after a camera reset.
TEST_F(QvGmCam, IdleZoomInWaitsOnTheZoomTimer) {
    EnterPlayer();
    GmCamSetAgent(kPlayer);
    GmCamSetMode(GM_CAM_MODE_WALK, 1);
    ASSERT_EQ((unsigned)GM_CAM_WALK, GmCamGetKind());
    Step(0.5f, 2);
    EXPECT_NEAR(395.0f, Rig()->distanceTarget, 1e-3f);
    Step(0.5f, 60);
    EXPECT_NEAR(275.0f, Rig()->distanceTarget, 1e-3f);
    GmCamZoomSteps(-1);
    EXPECT_EQ(368.75f, Rig()->distanceTarget);
    Step(0.5f, 20);
    EXPECT_EQ(368.75f, Rig()->distanceTarget);
    GmCamReset();
    GmCamSetAgent(kPlayer);
    GmCamSetMode(GM_CAM_MODE_WALK, 1);
    Step(0.5f, 20);
    EXPECT_EQ(368.75f, Rig()->distanceTarget);
    EXPECT_LT(Rig()->timers[GM_CAM_TIMER_ZOOM], 100.0f);
}
