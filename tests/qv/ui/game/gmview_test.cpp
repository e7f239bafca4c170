// The game view under the Game frame on the game window: the map is a flat
// terrain of the map writer with a green ground, the player's character
// comes from the test game server (its view from the agent-view layer, with
// a box for a body), and the Game frame creates the game view as the UI
// state machine does.  The frame steps the world, draws it under the
// interface and answers the pointer, the wheel and drags.
//
// The suite takes the pointer (it runs in the client entry, on a display
// of its own).
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdltex.h"
#include "qv/account/cli/acctcli.h"
#include "qv/agentview/agentmsg.h"
#include "qv/agentview/avanim.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmcamctl.h"
#include "qv/ui/game/gmcamrig.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwalk.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "support/testmapwriter.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/framecontent.h"
#include "qv/ui/game/gmstartmenubase.h"
#include "qv/ui/game/map/gmmapworld.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/char/cli/charclitest.h"
#include "tests/qv/ui/game/gmviewtest.h"
#include "tests/support/testmdlwriter.h"

namespace {

enum : uint32_t {
    GMV_TEST_AGENT = 5,
    GMV_TEST_PLAYER = 3,
    GMV_TEST_TEAM = 0x6F776E74,
    GMV_TEST_START = 1000,
    GMV_BODY_TEXTURE = 0x7501,
    GMV_BODY_MODEL = 0x7502,
    GMV_GROUND = 0x07E0,            // RGB 565 green
};
const uint32_t GMV_BODY = 0xFFC08030u;

bool GmvIsGreen(uint32_t p) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return g > 60 && g > 2 * r && g > 2 * b;
}

bool GmvIsBody(uint32_t p) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r > 60 && r > g && g > b && r > 2 * b;
}

class QvUiGameWalkGmView : public GmViewScreenTest {
protected:
    using GmViewScreenTest::Deliver;
    void BeforeWorld() override {
        m_start = GMV_TEST_START;
        m_ground = GMV_GROUND;
        ASSERT_TRUE(TestWriteArt(GMV_BODY_TEXTURE, 8, 8, [](unsigned, unsigned) { return GMV_BODY; }));
        ASSERT_TRUE(TestMdlPutArchive(GMV_BODY_MODEL, 2, GmViewTestBoxModel(GMV_BODY_TEXTURE).Bytes()));
    }

    // The player's character at (x, y), controlled, its view with the box
    // for a body.
    void EnterPlayer(float x, float y) {
        Deliver({0xF3, GMV_TEST_TEAM});
        EnterAgent(GMV_TEST_AGENT, GMV_TEST_PLAYER, x, y, GMV_TEST_TEAM);
        Deliver({0x23, GMV_TEST_AGENT, 1});
        DeliverRecord(PlayerRecord(GMV_TEST_PLAYER, GMV_TEST_AGENT, L"Viewer"));
        Step();
        ASSERT_TRUE(AgentViewIsAgentValid(GMV_TEST_AGENT));
        GmViewTestPutBody(GMV_TEST_AGENT, GMV_BODY_MODEL, x, y);
        // The server's attribute state of the character (its skill lists
        // read it).
        CharCliOnAttribStateCreate(GMV_TEST_AGENT, 0, 0);
    }

    // Another player's character at (x, y), its view with the box.
    void EnterOther(uint32_t agent, uint32_t playerId, float x, float y) {
        EnterAgent(agent, playerId, x, y, GMV_TEST_TEAM);
        Step();
        GmViewTestPutBody(agent, GMV_BODY_MODEL, x, y);
    }

    // The Game frame creates the game view; the modules tell it whom the
    // camera follows and who walks.
    void CreateView() {
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        ASSERT_EQ(m_view, GmViewGetFrame());
        // Where the view's form would put the skill bar, the clock, the
        // download status and the compass (the test archive has no forms).
        struct Place {
            unsigned code;
            FramePointF at;
            FrameSizeF size;
        };
        const Place places[] = {{GM_VIEW_CHILD_SKILL_BAR, {312, 8}, {400, 50}},
                                {GM_VIEW_CHILD_CLOCK, {900, 740}, {120, 24}},
                                {GM_VIEW_CHILD_DNSTAT, {880, 744}, {16, 16}},
                                {GM_VIEW_CHILD_COMPASS, {864, 530}, {148, 148}}};
        for (const Place& p : places)
            if (unsigned child = FrameGetChild(m_view, p.code))
                FrameSetPlacementEx(child, &p.at, &p.size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        FrameBroadcastMessage(GM_VIEW_UI_CAMERA_AGENT, GMV_TEST_AGENT, 0);
        FrameBroadcastMessage(GM_VIEW_UI_WALK_PLAYER, GMV_TEST_PLAYER, 0);
    }

    int DragAnswer(unsigned kind, void* data, int start = -1) {
        int answer = start;
        FrameDragRecord rec = {0.25f, 0.25f, kind, data, (intptr_t)&answer, 0, 0};
        Deliver(FRAME_MSG_DRAG_OVER, &rec);
        return answer;
    }
    // A frame-system message to the view's procedure as the frame system
    // hands it over.
    void Deliver(unsigned msg, const void* record) {
        void* slot = nullptr;
        FrameMsgHdr hdr = {m_view, msg, &slot, 0, 0, 0};
        GmViewProc(&hdr, (uintptr_t)record, 0);
    }

};

}  // namespace

// The world under the camera behind the player's character: green ground
// over the lower half, the character's box at the centre, the heads-up
// elements of the road (skill bar, clock, download status, the frame
// queues; the trade button hidden by its own state), and the camera's
// view given out by message 0x1000006E.  Destroying the view forgets its
// size and leaves no matrix on the renderer's stacks.
TEST_F(QvUiGameWalkGmView, WorldUnderTheCameraWithTheHeadsUpElements) {
    EnterPlayer(0, 0);
    CreateView();
    for (unsigned i = 0; i < 20; ++i)
        Step(32);
    const std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "gmview_world.bmp");

    unsigned green = 0, lowerCount = 0;
    for (unsigned y = HEIGHT / 2 + 40; y < HEIGHT; y += 8)
        for (unsigned x = 0; x < WIDTH; x += 8, ++lowerCount)
            green += GmvIsGreen(screen[y * WIDTH + x]) ? 1 : 0;
    EXPECT_GT(green * 2, lowerCount) << "the ground covers the lower half";
    unsigned body = 0;
    for (int dy = -60; dy <= 60; dy += 4)
        for (int dx = -40; dx <= 40; dx += 4)
            body += GmvIsBody(screen[(HEIGHT / 2 + dy) * WIDTH + WIDTH / 2 + dx]) ? 1 : 0;
    EXPECT_GT(body, 10u) << "the character stands at the centre";

    for (unsigned code : {15u, 77u, 92u, 93u, 94u, 95u, 96u, 101u, 112u, 1u})
        EXPECT_NE(0u, FrameGetChild(m_view, code)) << code;
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_view, 112)));
    EXPECT_EQ(0u, FrameGetChild(m_view, 7)) << "the performance overlay only with its switch";

    MathVec3 eye, target;
    float fov = 0;
    void* words[3] = {&eye, &target, &fov};
    FrameBroadcastMessage(GM_VIEW_UI_GET_VIEW, (uintptr_t)words, 0);
    MathVec3 viewEye, viewTarget;
    float viewFov;
    GmViewGetCamera(&viewEye, &viewTarget, &viewFov);
    EXPECT_NEAR(viewTarget.x, target.x, 1.0f);
    EXPECT_NEAR(viewTarget.y, target.y, 1.0f);
    EXPECT_NEAR(0.0f, target.x, 60.0f) << "the camera looks at the character";
    EXPECT_NEAR(0.0f, target.y, 60.0f);
    EXPECT_GT(fov, 0.0f);
    float size[2];
    GmViewGetSize(size);
    EXPECT_GT(size[0], 0.0f);

    FrameDestroy(m_view);
    Step();
    GmViewGetSize(size);
    EXPECT_EQ(0.0f, size[0]);
    EXPECT_EQ(0u, GmViewGetFrame());
}

// Drag queries by kind: kinds that are the view's answer as they say, the
// others leave the answer as it was; a skill dragged off the bar may be
// dropped in an outpost only; gold and items only in an explorable map.
TEST_F(QvUiGameWalkGmView, DragQueryByKindAndMap) {
    EnterPlayer(0, 0);
    CreateView();
    Step();
    MissionCliGetContext()->mapKind = 0;
    uint32_t skillFromBar[3] = {1, GMV_TEST_AGENT, 2};
    uint32_t skillFromList[3] = {1, GMV_TEST_AGENT, 8};
    struct Row {
        unsigned kind;
        void* data;
        int answer;
    };
    const Row outpost[] = {
        {0, nullptr, 1}, {1, nullptr, -1}, {2, nullptr, -1}, {3, nullptr, 0},  {4, nullptr, -1},
        {7, nullptr, 5}, {8, skillFromBar, 5}, {8, skillFromList, -1}, {9, nullptr, 9}, {10, nullptr, 10},
        {11, nullptr, -1}, {14, nullptr, -1}, {16, nullptr, -1}, {15, nullptr, -1},
    };
    for (const Row& r : outpost)
        EXPECT_EQ(r.answer, DragAnswer(r.kind, r.data)) << "outpost, kind " << r.kind;
    EXPECT_EQ(GM_VIEW_FLAG_POINTER_OVER_WORLD | GM_VIEW_FLAG_DRAG_OVER_WORLD,
              GmViewGetFlags() & (GM_VIEW_FLAG_POINTER_OVER_WORLD | GM_VIEW_FLAG_DRAG_OVER_WORLD));

    MissionCliGetContext()->mapKind = 1;
    EXPECT_EQ(5, DragAnswer(3, nullptr)) << "gold in an explorable map";
    EXPECT_EQ(-1, DragAnswer(8, skillFromBar)) << "skills are placed in outposts only";
    EXPECT_EQ(0, DragAnswer(5, (void*)(uintptr_t)0x7777)) << "an item the client does not know";
    EXPECT_EQ(0, DragAnswer(6, (void*)(uintptr_t)0x7777));
}

// The wheel zooms by whole notches, rounded toward zero: -240 is two steps
// out, 119 none.
TEST_F(QvUiGameWalkGmView, WheelZoomsByWholeNotches) {
    EnterPlayer(0, 0);
    CreateView();
    for (unsigned i = 0; i < 4; ++i)
        Step(32);
    GmCamRig* rig = GmCamGetRigForTest();
    auto wheel = [&](int delta) {
        FrameMouseRecord rec = {(unsigned)delta, 0, 0, 0, 1, 0, 0};
        Deliver(FRAME_MSG_WHEEL, &rec);
    };
    const float before = rig->distanceTarget;
    wheel(119);
    EXPECT_EQ(before, rig->distanceTarget);
    wheel(-240);
    const float byWheel = rig->distanceTarget;
    EXPECT_NE(before, byWheel);
    GmCamRigSetDistanceTarget(rig, before);
    GmCamZoomSteps(-2);
    EXPECT_EQ(byWheel, rig->distanceTarget);
}

// A camera whose view volume reaches past a million units is logged with
// its corners each time it is applied, and the view goes on.
TEST_F(QvUiGameWalkGmView, InvalidFrustumIsLogged) {
    EnterPlayer(0, 0);
    CreateView();
    Step(32);
    {
        TestLogLines log;
        Step(32);
        EXPECT_FALSE(log.Saw(L"Invalid frustum:"));
    }
    const float fov = GmCamGetFov();
    GmCamSetFov(179.5f);
    {
        // The rig eases the field of view toward the new one.
        TestLogLines log;
        EXPECT_TRUE(StepUntil([&] { return log.Saw(L"Invalid frustum:"); }, 120, 32));
        EXPECT_TRUE(log.Saw(L"Point 7:"));
        EXPECT_TRUE(log.Saw(L"Target = "));
    }
    GmCamSetFov(fov * 180.0f / 3.14159265f);
    for (unsigned i = 0; i < 120; ++i)
        Step(32);
    {
        TestLogLines log;
        Step(32);
        Step(32);
        EXPECT_FALSE(log.Saw(L"Invalid frustum:"));
    }
    EXPECT_EQ(m_view, GmViewGetFrame());
}

// An account feature beyond the table (server data) is logged and ignored.
TEST_F(QvUiGameWalkGmView, AccountFeatureOutOfRangeIsIgnored) {
    EnterPlayer(0, 0);
    CreateView();
    TestLogLines log;
    const uint32_t feature = 0x84 + 10;
    FrameBroadcastMessage(ACCT_UI_FEATURE, (uintptr_t)&feature, 0);
    EXPECT_TRUE(log.Saw(L"out of range"));
}

// An agent leaving the world while the view is up: the agent view layer
// broadcasts the removal with the agent id itself as the parameter, which
// the camera takes as it is (it once read the id as an address and the
// client faulted at the first removal).
TEST_F(QvUiGameWalkGmView, AgentLeavingTheWorldReachesTheCamera) {
    EnterPlayer(0, 0);
    CreateView();
    EnterOther(GMV_TEST_AGENT + 1, GMV_TEST_PLAYER + 1, 100, 0);
    ASSERT_TRUE(AgentViewIsAgentValid(GMV_TEST_AGENT + 1));
    GmCamSetAgent(GMV_TEST_AGENT + 1);
    ASSERT_EQ(GMV_TEST_AGENT + 1, GmCamGetAgent());
    Deliver({0x22, GMV_TEST_AGENT + 1});
    ASSERT_TRUE(StepUntil([] { return !AgentViewIsAgentValid(GMV_TEST_AGENT + 1); }, 20));
    Step();
    EXPECT_EQ(0u, GmCamGetAgent());         // the camera let go of it
    EXPECT_TRUE(AgentViewIsAgentValid(GMV_TEST_AGENT));
}

// The Game frame loads the map the mission client names: the result word
// says whether the file gave the map; a file that cannot be opened (the
// default map stands in) is a failed load.
TEST_F(QvUiGameWalkGmView, MapLoadReportsWhetherTheFileGaveTheMap) {
    // The Game frame starts the agent views with the map.
    AgentViewShutdown();
    m_started = false;
    TempDir dir;
    const std::wstring good = dir.file(L"road.map");
    ASSERT_TRUE(TestMapFile::Minimal(MAP_STAGE_BLOAT, good.c_str()).WriteTo(good));
    uint32_t loaded = 7;
    MissionMapLoadRecord record = {good.c_str(), 12, 0, 100.0f, -50.0f, 0.5f, 0, &loaded};
    FrameBroadcastMessage(MISSION_UI_MAP_LOAD, 0, (uintptr_t)&record);
    EXPECT_EQ(1u, loaded);
    EXPECT_EQ(12, MapGetMissionId());

    const std::wstring missing = dir.file(L"missing.map");
    loaded = 7;
    record.path = missing.c_str();
    FrameBroadcastMessage(MISSION_UI_MAP_LOAD, 0, (uintptr_t)&record);
    EXPECT_EQ(0u, loaded);
    EXPECT_TRUE(MapIsCreated()) << "the default map stands in";
    EXPECT_FALSE(MapIsFromFile());
}

// Hovering: the pointer over the character makes it the cursor agent at
// the next pick (every fourth frame) and gives the agent cursor; with a
// mouse button held the hovered agent does not change.
TEST_F(QvUiGameWalkGmView, HoverPicksUnlessAButtonIsHeld) {
    EnterPlayer(0, 0);
    EnterOther(6, 4, 150, 250);
    CreateView();
    for (unsigned i = 0; i < 12; ++i)
        Step(32);
    const std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "gmview_hover.bmp");
    // The other character's box on the screen, away from the centre where
    // the player's own stands.
    int sumX = 0, sumY = 0, n = 0;
    for (int y = 0; y < (int)HEIGHT; y += 2)
        for (int x = 0; x < (int)WIDTH; x += 2)
            if ((x < 440 || x > 590) && GmvIsBody(screen[y * WIDTH + x]))
                sumX += x, sumY += y, ++n;
    ASSERT_GT(n, 10);
    const float cx = (float)sumX / n, cy = (float)(HEIGHT - 1) - (float)sumY / n;

    MouseMove(100, 700);
    for (unsigned i = 0; i < 8; ++i)
        Step(32);
    ASSERT_EQ(0u, AgentViewGetCursorAgent());
    MouseDown(0, 100, 700);
    MouseMove(cx, cy);
    for (unsigned i = 0; i < 8; ++i)
        Step(32);
    EXPECT_EQ(0u, AgentViewGetCursorAgent()) << "a held button keeps the hovered target";
    MouseUp(0, cx, cy);
    MouseMove(cx + 1, cy);
    EXPECT_TRUE(StepUntil([] { return AgentViewGetCursorAgent() == 6; }, 12, 32));
}

// A map that opens with a cinematic (the map load's flag bit 0): the view
// starts covered, its heads-up codes hidden for the cinematic, the mission
// label waiting for the cinematic's end.
TEST_F(QvUiGameWalkGmView, OpeningCinematicStartsCovered) {
    AgentViewShutdown();
    m_started = false;
    TempDir dir;
    const std::wstring file = dir.file(L"cine.map");
    ASSERT_TRUE(TestMapFile::Minimal(MAP_STAGE_BLOAT, file.c_str()).WriteTo(file));
    uint32_t loaded = 0;
    MissionMapLoadRecord record = {file.c_str(), 12, 0, 0.0f, 0.0f, 0.0f, 1, &loaded};
    FrameBroadcastMessage(MISSION_UI_MAP_LOAD, 0, (uintptr_t)&record);
    ASSERT_EQ(1u, loaded);
    CreateView();
    Step();
    const unsigned flags = GmViewGetFlags();
    EXPECT_TRUE(flags & GM_VIEW_FLAG_OPENING_CINEMATIC);
    EXPECT_TRUE(flags & GM_VIEW_FLAG_LABEL_AFTER_CINEMATIC);
    EXPECT_FALSE(flags & GM_VIEW_FLAG_MATCH_CREATED) << "the match display waits for the cinematic's end";
    for (unsigned code : {15u, 77u, 101u})
        EXPECT_EQ(2u, ControlGetMask(m_view, code) & 2u) << code;
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_view, 101)));
    EXPECT_EQ(0u, ControlGetMask(m_view, 1)) << "the cinematic overlay stays";
    // The next map loads without the cinematic, as the views of the tests
    // that follow expect.
    record.extra = 0;
    FrameBroadcastMessage(MISSION_UI_MAP_LOAD, 0, (uintptr_t)&record);
}

// The mission map key opens the world map of the previous mission's world
// as child 133, faded in over 0.3 s, after which it covers the view; its
// close button fades it out again.
TEST_F(QvUiGameWalkGmView, WorldMapOpensAndClosesOverTheView) {
    MissionCliGetContext()->prevMissionId = MissionCliGetContext()->missionId;
    EnterPlayer(0, 0);
    CreateView();
    Step();
    GmViewMissionMapToggle(m_view);
    const unsigned map = FrameGetChild(m_view, 133);
    ASSERT_NE(0u, map);
    ASSERT_NE(nullptr, GmMapWorldGet(map));
    EXPECT_EQ(0u, FrameGetUserData(map)) << "fading in";
    for (unsigned i = 0; i < 12; ++i)
        Step(32);
    EXPECT_EQ(2u, FrameGetUserData(map)) << "shown, covering the view";
    EXPECT_NEAR(1.0f, FrameGetOpacity(map), 0.01f);
    CtlSend70(FrameGetChild(map, GM_MAP_WORLD_CHILD_CLOSE));
    Step();
    EXPECT_EQ(1u, FrameGetUserData(map)) << "the close button fades it out";
    for (unsigned i = 0; i < 12; ++i)
        Step(32);
    EXPECT_FALSE(FrameIsValid(map));
}
