// The compass on the game window: the frame on a dialog over T1's flat map
// (-3072 .. 3072), the character client's heroes, flags and markers set as
// the server's messages leave them, character agents entered into the agent
// worlds (their views made by the character client), and the test game
// server receiving the flag commands (messages 0x1D and 0x1E) and drawings
// (0x32).  Art for the buttons, icons and the fallback pattern is written
// into the archive in colours the tests read back from the screen.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <functional>
#include <iterator>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/agent/agint.h"
#include "engine/agent/agtimer.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlload.h"
#include "net/msg/msgconn.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclimap.h"
#include "qv/char/cli/charclimarker.h"
#include "qv/char/cli/charclion.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/compass/compassint.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/engine/event/eventtest.h"
#include "tests/support/testterrainwriter.h"

namespace {

enum : unsigned {
    CST_HERO1 = 41,
    CST_HERO2 = 42,
    CST_MARKER_ICON = 0x7C01,
};
const uint32_t CST_FALLBACK = 0xFF20A040u;
const uint32_t CST_ICON = 0xFFE03030u;
const uint32_t CST_FACE_TURNING = 0xFFE0C020u;
const uint32_t CST_FACE_FIXED = 0xFF2040E0u;

// The button art's cell colours (cell 23 is the unusable third hero button).
uint32_t CstButtonColour(unsigned cell) {
    return 0xFF000000u | (40 + cell * 7) << 16 | (200 - cell * 5) << 8 | (cell * 9);
}

// An image file (DDS) of the format, converted from ARGB texels.
bool CstWriteImage(unsigned fileId, unsigned format, unsigned side,
                   const std::function<uint32_t(unsigned, unsigned)>& texel) {
    const Coord2u dims = {side, side};
    void** argb = GrImageAlloc(GR_FORMAT_ARGB_8888, dims, 1, nullptr);
    void** converted = GrImageAlloc(format, dims, 1, nullptr);
    bool ok = argb && converted;
    if (ok) {
        uint32_t* p = (uint32_t*)argb[0];
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x)
                p[y * side + x] = texel(x, y);
        GrImageBlt(converted, nullptr, format, argb, nullptr, GR_FORMAT_ARGB_8888, dims, 1, 0);
        TArray<uint8_t> dds;
        ok = GrImageSaveMemory(&dds, "face.dds", converted, nullptr, format, dims, 1) != 0;
        HFile file = ok ? FileOpenDefaultArchive(fileId, FILE_OPEN_WRITE, nullptr) : nullptr;
        ok = file != nullptr;
        if (file) {
            FileWrite(file, dds.Ptr(), dds.Count());
            HandleClose(file);
        }
    }
    GrImageFree(argb);
    GrImageFree(converted);
    return ok;
}

bool CstClose(uint32_t a, uint32_t b, int tolerance = 24) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = (int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

class QvUiGameCompassScreen : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        m_mission = *MissionCliGetContext();
        m_heroes = CharCliGetContext()->heroPool.active;
        m_partyFlag = CharCliGetContext()->partyFlag;
        m_markers = CharCliGetContext()->markers;
        m_dims[0] = CharCliGetContext()->mapDims[0];
        m_dims[1] = CharCliGetContext()->mapDims[1];
        ASSERT_TRUE(TestWriteCellArt(COMPASS_BUTTON_ART, 256, 512, 64, 64, CstButtonColour));
        // The face: a red ring on the turning layer, a blue rim on the
        // fixed one, both clear elsewhere, and a neutral shade (luminance
        // one half: twice it is the colour as it stands).
        auto ring = [](unsigned x, unsigned y, float r0, float r1, uint32_t colour) {
            const float dx = x - 31.5f, dy = y - 31.5f, r = sqrtf(dx * dx + dy * dy);
            return r >= r0 && r < r1 ? colour : 0u;
        };
        ASSERT_TRUE(CstWriteImage(143016, GR_FORMAT_DXT5, 64,
                                  [&](unsigned x, unsigned y) { return ring(x, y, 21, 24, CST_FACE_TURNING); }));
        ASSERT_TRUE(CstWriteImage(143015, GR_FORMAT_DXT5, 64,
                                  [&](unsigned x, unsigned y) { return ring(x, y, 28, 31, CST_FACE_FIXED); }));
        ASSERT_TRUE(CstWriteImage(143017, GR_FORMAT_DXTL, 64, [](unsigned, unsigned) { return 0xFF808080u; }));
        // Clear art (BMP art has no alpha): the button ring.
        for (unsigned id : {(unsigned)COMPASS_RING_TEXTURE}) {
            const std::vector<uint8_t> dds =
                TestTerrainTileDds(16, 16, [](unsigned, unsigned, uint8_t* b) { memset(b, 0, 16); }, false);
            HFile file = FileOpenDefaultArchive(id, FILE_OPEN_WRITE, nullptr);
            ASSERT_NE(nullptr, file);
            FileWrite(file, dds.data(), (unsigned)dds.size());
            HandleClose(file);
        }
        ASSERT_TRUE(TestWriteCellArt(256682, 128, 64, 32, 32, [](unsigned c) { return 0xFF3030F0u + c * 0x100; }));
        ASSERT_TRUE(TestWriteArt(COMPASS_FALLBACK_FILE, 8, 8, [](unsigned, unsigned) { return CST_FALLBACK; }));
        ASSERT_TRUE(TestWriteArt(CST_MARKER_ICON, 32, 32, [](unsigned, unsigned) { return CST_ICON; }));
        for (unsigned id : {50465u, 50466u, 50468u, 111829u, 111831u, 23867u})
            ASSERT_TRUE(TestWriteArt(id, 16, 16, [](unsigned, unsigned) { return 0xFFFFFFFFu; }));
        // The ping's ring: a thin annulus.
        ASSERT_TRUE(TestWriteArt(49225, 64, 64, [](unsigned x, unsigned y) {
            const float dx = x - 31.5f, dy = y - 31.5f, r = sqrtf(dx * dx + dy * dy);
            return r > 26 && r < 31 ? 0xFFFFFFFFu : 0x00000000u;
        }));
        ASSERT_TRUE(m_map.Load(AvTestMap::Flat));
        MapRect rect;
        MapGetRect(&rect);
        AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
        PrefInitialize();
        AvTestResetSelection();
        AgentViewInitialize();
        m_started = true;
        MissionCliGetContext()->mapKind = 1;
        MissionCliGetContext()->missionId = MISSIONS;
        MissionCliGetContext()->playerFlags = 0;
        CharPositionSetNone(&CharCliGetContext()->partyFlag);
        CharCliGetContext()->heroPool.active.clear();
        CharCliGetContext()->markers.clear();
        CharCliGetContext()->mapDims[0] = CharCliGetContext()->mapDims[1] = 0;
        m_session = new TestGameSession(m_context->Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
    }
    void TearDown() override {
        if (m_compass && FrameIsValid(m_compass))
            FrameDestroy(m_compass);
        if (m_session) {
            AgentDestroyAll(true);
            delete m_session;
        }
        if (m_started) {
            AgentViewSetManualTarget(0);
            AgentViewSetCursorAgent(0);
            AgentViewClearPick();
            AgentViewShutdown();
        }
        MapClose();
        *MissionCliGetContext() = m_mission;
        CharCliGetContext()->heroPool.active = m_heroes;
        CharCliGetContext()->partyFlag = m_partyFlag;
        CharCliGetContext()->markers = m_markers;
        CharCliGetContext()->mapDims[0] = m_dims[0];
        CharCliGetContext()->mapDims[1] = m_dims[1];
        CharCliGetContext()->mapBits.Truncate(0);
        ScreenTest::TearDown();
        ModelDataPurgeAll();
    }
    void Step(unsigned ms = 16) override {
        ScreenTest::Step(m_stepMs ? m_stepMs : ms);
        AgentViewUpdate((m_stepMs ? m_stepMs : ms) / 1000.0f);
        if (m_session)
            MsgFlushQueueFlush(m_session->flushQueue);
    }

    void AddHero(uint32_t agent, float x = INFINITY, float y = INFINITY) {
        ActiveHero hero = {};
        hero.hero = agent;
        hero.agent = agent;
        hero.commandPoint = CharPosition{x, y, 0, 0};
        CharCliGetContext()->heroPool.active.push_back(hero);
    }
    // The compass, 256 units wide (one unit a texel of the button art).
    void CreateCompass() {
        m_compass = Create("Compass", GmCompassProc, {m_x, m_y, m_x + 256, m_y + 281.6f});
        ASSERT_NE(0u, m_compass);
        Step();
        Step();
        m_rec = CompassGetRecord(m_compass);
        ASSERT_NE(nullptr, m_rec);
    }
    // Root units of a compass point.
    float X(float lx) const { return m_x + lx; }
    float Y(float ly) const { return m_y + ly; }
    // A point on the flag-button ring in the direction of cosine c.
    void RingPoint(float c, float* lx, float* ly) const {
        *lx = (0.5f + 0.42f * c) * 256;
        *ly = (0.5f - 0.42f * sqrtf(1 - c * c)) * 256;
    }
    // Waits until the server has n messages of an id.
    bool Sent(unsigned msgId, unsigned n = 1) {
        for (int i = 0; i < 40; ++i) {
            if (m_session->RunUntil([&] {
                    MsgFlushQueueFlush(m_session->flushQueue);
                    return m_server.Count(msgId) >= n;
                }, 50))
                return true;
            Step();
        }
        return false;
    }
    float F(const TestLoginMsg& m, unsigned offset) {
        const uint32_t w = m.U32(offset);
        float f;
        memcpy(&f, &w, 4);
        return f;
    }
    // A character agent entered into both worlds; its view at the update.
    bool EnterAgent(unsigned agentId, float x, float y) {
        AgentCreateParams params = {};
        params.agentId = agentId;
        params.agentDef = QV_AGENTDEF_CHAR;
        params.classValue = CHAR_CLASS_PLAYER_BASE | agentId;
        params.flags = AGENT_FLAG_PATHING;
        params.point = AgentPoint{x, y, 0, 0};
        params.facing = AgentVec2{1, 0};
        params.facingCode = 1;
        params.maxSpeed = 100;
        params.moveSpeed = 1;
        params.boundingRadius = 20;
        params.targetPoint = AgentPointInvalid();
        params.segmentPoint = AgentPointInvalid();
        for (unsigned world : {(unsigned)WORLD_SYNC, (unsigned)WORLD_ASYNC}) {
            params.segmentStartTime = AgentTimerGetTime(world);
            if (!AgentCreate(world, params))
                return false;
        }
        AgentUpdate(0);
        return CharViewFind(agentId) != nullptr;
    }
    void SetMarker(uint32_t id, float x, float y, uint32_t flags, uint32_t colour = 0) {
        CharCliOnMarkerSet(id, MapPoint{x, y, 0}, colour, flags, CST_MARKER_ICON, L"Marker");
    }

    AvTestMap m_map;
    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
    bool m_started = false;
    unsigned m_compass = 0;
    CompassRecord* m_rec = nullptr;
    unsigned m_stepMs = 0;
    float m_x = 700, m_y = 300;
    MissionClientContext m_mission;
    std::vector<ActiveHero> m_heroes;
    CharPosition m_partyFlag;
    decltype(CharClientContext::markers) m_markers;
    uint32_t m_dims[2] = {};
};

// Layout: the 1 : 1.1 size, buttons with heroes; with two heroes the third
// hero's button shows image 23 and takes no click; a click on a usable
// button picks its flag and starts the drag; flag keys select after 0.2 s,
// and a second press within 0.2 s takes a placed flag off.
TEST_F(QvUiGameCompassScreen, FlagButtonsAndKeys) {
    AddHero(CST_HERO1, 100, 200);
    AddHero(CST_HERO2);
    CreateCompass();
    ASSERT_NE(nullptr, m_rec->buttons);
    const FrameSizeF limits = {100, 100};
    const FrameSizeF size = FrameCalcDims(m_compass, &limits);
    EXPECT_NEAR(90.909f, size.w, 1e-3f);
    EXPECT_NEAR(100.0f, size.h, 1e-3f);
    EXPECT_NEAR(25.6f, m_rec->disc.y0, 1e-3f);

    // Button 3 (hero 3, absent) drawn as image 23; its right half is bare.
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(CstClose(CstButtonColour(23), PixelAt(screen, X(205), Y(8)), 12))
        << std::hex << PixelAt(screen, X(205), Y(8));
    float lx, ly;
    RingPoint(0.45f, &lx, &ly);
    Click(X(lx), Y(ly));
    EXPECT_EQ(8u, m_rec->currentFlag);
    EXPECT_EQ(0u, FrameGetGlobalCounter());

    RingPoint(-0.1f, &lx, &ly);
    Click(X(lx), Y(ly));
    EXPECT_EQ(1u, m_rec->currentFlag);
    Step();
    EXPECT_EQ(1u, FrameGetGlobalCounter());
    FrameSendMessage(m_compass, COMPASS_MSG_FLAG_KEY, 8, 0);
    Step();
    EXPECT_EQ(8u, m_rec->currentFlag);
    EXPECT_EQ(0u, FrameGetGlobalCounter());

    // One press: selected after the wait, with a drag.
    FrameSendMessage(m_compass, COMPASS_MSG_FLAG_KEY, 2, 0);
    Step(100);
    EXPECT_EQ(8u, m_rec->currentFlag);
    Step(150);
    EXPECT_EQ(2u, m_rec->currentFlag);
    Step();
    EXPECT_EQ(1u, FrameGetGlobalCounter());
    // The same key again ends placement.
    FrameSendMessage(m_compass, COMPASS_MSG_FLAG_KEY, 2, 0);
    Step(250);
    EXPECT_EQ(8u, m_rec->currentFlag);

    // Two presses within 0.2 s: hero 1's placed flag comes off.
    FrameSendMessage(m_compass, COMPASS_MSG_FLAG_KEY, 1, 0);
    Step(50);
    FrameSendMessage(m_compass, COMPASS_MSG_FLAG_KEY, 1, 0);
    ASSERT_TRUE(Sent(0x1D));
    const TestLoginMsg off = m_server.Last(0x1D);
    EXPECT_EQ(CST_HERO1, off.U32(4));
    EXPECT_EQ(INFINITY, F(off, 8));
    Step(300);
    EXPECT_EQ(8u, m_rec->currentFlag);
    // Flags 4-7 need that many heroes; 3 with two heroes is refused.
    FrameSendMessage(m_compass, COMPASS_MSG_FLAG_KEY, 3, 0);
    Step(300);
    EXPECT_EQ(8u, m_rec->currentFlag);
}

// Without heroes and without party flag bit 7 there are no buttons, flag
// keys do nothing and the ring takes no clicks; in an outpost neither.
TEST_F(QvUiGameCompassScreen, NoButtonsWithoutHeroes) {
    CreateCompass();
    EXPECT_EQ(nullptr, m_rec->buttons);
    FrameSendMessage(m_compass, COMPASS_MSG_FLAG_KEY, 0, 0);
    Step(300);
    EXPECT_EQ(8u, m_rec->currentFlag);
    float lx, ly;
    RingPoint(-0.4f, &lx, &ly);
    Click(X(lx), Y(ly));
    EXPECT_EQ(8u, m_rec->currentFlag);
    EXPECT_EQ(0u, FrameGetGlobalCounter());
    FrameDestroy(m_compass);
    AddHero(CST_HERO1);
    MissionCliGetContext()->mapKind = 0;
    CreateCompass();
    EXPECT_EQ(nullptr, m_rec->buttons);
}

// A flag dragged onto the disc goes to the world point under the drop
// ({x, y, 0, 0}), the one the disc shows there; message 71 commands a
// world point directly.
TEST_F(QvUiGameCompassScreen, FlagDroppedOnTheDisc) {
    AddHero(CST_HERO1);
    CreateCompass();
    FrameSendMessage(m_compass, COMPASS_MSG_FLAG_KEY, 0, 0);
    Step(250);
    ASSERT_EQ(0u, m_rec->currentFlag);
    Step();
    const float lx = 160, ly = 180;
    MouseMove(X(lx), Y(ly));
    Click(X(lx), Y(ly));
    ASSERT_TRUE(Sent(0x1E));
    // The flag's world point, projected as the disc is drawn, is the drop
    // point (a knot of 96 units is about 2 local units).
    const TestLoginMsg flag = m_server.Last(0x1E);
    const CompassProjection at = CompassProject(m_rec->canvas->view, F(flag, 4), F(flag, 8), 1.0f, false);
    EXPECT_NEAR(lx, at.x, 1.0f);
    EXPECT_NEAR(ly - m_rec->disc.y0, at.y, 1.0f);
    EXPECT_EQ(0u, flag.U32(12));
    EXPECT_EQ(8u, m_rec->currentFlag);

    FrameSendMessage(m_compass, COMPASS_MSG_FLAG_KEY, 1, 0);
    Step(250);
    ASSERT_EQ(1u, m_rec->currentFlag);
    const float point[2] = {1234, -567};
    FrameSendMessage(m_compass, COMPASS_MSG_FLAG_AT, (uintptr_t)point, 0);
    ASSERT_TRUE(Sent(0x1D));
    EXPECT_EQ(CST_HERO1, m_server.Last(0x1D).U32(4));
    EXPECT_EQ(1234.0f, F(m_server.Last(0x1D), 8));
    EXPECT_EQ(8u, m_rec->currentFlag);
    // The party flag's move shows its icon; +infinity takes it away.
    CharPosition party = {300, -200, 0, 0};
    FrameBroadcastMessage(CHAR_UI_PARTY_FLAG, (uintptr_t)&party, 0);
    EXPECT_NE(nullptr, m_rec->canvas->flagIcons[0].model);
    party.x = party.y = INFINITY;
    FrameBroadcastMessage(CHAR_UI_PARTY_FLAG, (uintptr_t)&party, 0);
    EXPECT_EQ(nullptr, m_rec->canvas->flagIcons[0].model);
    // A non-zero plane word shows the icon even without a finite position;
    // the frames after it draw the disc as before.
    party.plane = 2;
    FrameBroadcastMessage(CHAR_UI_PARTY_FLAG, (uintptr_t)&party, 0);
    EXPECT_NE(nullptr, m_rec->canvas->flagIcons[0].model);
    Step();
    Step();
    party.plane = 0;
    FrameBroadcastMessage(CHAR_UI_PARTY_FLAG, (uintptr_t)&party, 0);
    EXPECT_EQ(nullptr, m_rec->canvas->flagIcons[0].model);
    // A flag message for a hero gone from the list is refused.
    CharCliGetContext()->heroPool.active.clear();
    m_rec->currentFlag = 1;
    FrameSendMessage(m_compass, COMPASS_MSG_FLAG_AT, (uintptr_t)point, 0);
    const uint32_t hero[5] = {CST_HERO1, 0, 0, 0, 0};
    FrameBroadcastMessage(CHAR_UI_HERO_COMMAND_POINT, (uintptr_t)hero, 0);
    Step();
    EXPECT_EQ(1u, m_server.Count(0x1D));
}

// A click on the disc is one knot and a red ping; a drag of a second sends
// about 40 knots in batches every 250 ms, each within one message's 16.
TEST_F(QvUiGameCompassScreen, DrawingsGoToTheParty) {
    CreateCompass();
    const float cx = 128, cy = m_rec->disc.y0 + 128;
    Click(X(cx), Y(cy));
    ASSERT_TRUE(Sent(0x32));
    EXPECT_EQ(1u, m_server.Last(0x32).U32(8));
    ASSERT_EQ(1u, m_rec->canvas->pings.size());
    EXPECT_EQ(0xFFFF0000u, m_rec->canvas->pings[0].colour);
    EXPECT_TRUE(m_rec->canvas->strokes.empty());

    m_server.ClearMessages();
    MouseDown(0, X(cx - 60), Y(cy));
    m_stepMs = 26;
    for (int i = 1; i <= 38; ++i)
        MouseMove(X(cx - 60 + i * 3), Y(cy + (i % 7)));
    MouseUp(0, X(cx + 60), Y(cy));
    m_stepMs = 0;
    for (int i = 0; i < 30; ++i)
        Step();
    unsigned knots = 0;
    const std::vector<TestLoginMsg> messages = m_server.Messages();
    unsigned batches = 0;
    for (const TestLoginMsg& m : messages)
        if (m.id == 0x32) {
            ++batches;
            EXPECT_LE(m.U32(8), 16u);
            knots += m.U32(8);
        }
    EXPECT_GE(knots, 34u);
    EXPECT_LE(knots, 44u);
    EXPECT_GE(batches, 4u);
    EXPECT_LE(batches, 6u);
    EXPECT_EQ(1u, m_rec->canvas->strokes.size());
    EXPECT_EQ(1u, m_rec->canvas->pings.size());     // the drag was no click
}

// A remote stroke of 10 knots is replayed knot by knot over 250 ms and is
// gone 5 s after its last knot; its geometry is 74 vertices and 216
// indices.  A drawing of 17 knots is refused.
TEST_F(QvUiGameCompassScreen, RemoteStrokesReplayAndFade) {
    CreateCompass();
    CharKnot knots[17];
    for (int i = 0; i < 17; ++i)
        knots[i] = CharKnot{i * 3 - 15, (i % 3) - 1};
    TestLogLines log;
    CharUiMinimapDraw big = {7, 3, 17, knots};
    FrameBroadcastMessage(CHAR_UI_MINIMAP_DRAW, (uintptr_t)&big, 0);
    EXPECT_TRUE(log.Saw(L"17 knots"));
    EXPECT_TRUE(m_rec->canvas->strokes.empty());

    CharUiMinimapDraw draw = {7, 3, 10, knots};
    FrameBroadcastMessage(CHAR_UI_MINIMAP_DRAW, (uintptr_t)&draw, 0);
    Step(100);
    EXPECT_EQ(74u, m_rec->canvas->vertexCount);
    EXPECT_EQ(216u, m_rec->canvas->indexCount);
    // After 100 ms about four knots show; the rest wait their turn.
    const std::vector<float>& in = m_rec->canvas->intensities;
    ASSERT_EQ(10u, in.size());
    EXPECT_GT(in[0], 0.9f);
    EXPECT_EQ(0.0f, in[9]);
    unsigned shown = 0;
    for (float v : in)
        shown += v > 0;
    EXPECT_GE(shown, 3u);
    EXPECT_LE(shown, 5u);
    Step(200);
    shown = 0;
    for (float v : m_rec->canvas->intensities)
        shown += v > 0;
    EXPECT_EQ(10u, shown);
    // Points age from their arrival: still there at 4.9 s, gone after 5.
    for (int i = 0; i < 46; ++i)
        Step(100);
    EXPECT_EQ(1u, m_rec->canvas->strokes.size());
    for (int i = 0; i < 3; ++i)
        Step(100);
    EXPECT_TRUE(m_rec->canvas->strokes.empty());
    EXPECT_EQ(0u, m_rec->canvas->vertexCount);
    // One knot from someone else is a ping.
    CharUiMinimapDraw one = {9, 1, 1, knots};
    FrameBroadcastMessage(CHAR_UI_MINIMAP_DRAW, (uintptr_t)&one, 0);
    EXPECT_EQ(1u, m_rec->canvas->pings.size());
}

// Markers in an outpost of mission 1 (its world-picture rectangle starts at
// texel (65, 29)): hidden in an unexplored block until its bit is set and
// the explored message comes, at once with flags bit 0, never without bit
// 1; a block outside the explored grid is unexplored; id 0 is no marker;
// the seventeenth marker opens a second page.
TEST_F(QvUiGameCompassScreen, MarkersFollowTheExploredMap) {
    MissionCliGetContext()->mapKind = 0;
    MissionCliGetContext()->missionId = 1;
    CharClientContext* c = CharCliGetContext();
    c->mapDims[0] = 8;
    c->mapDims[1] = 4;
    c->mapBits.Truncate(0);
    c->mapBits.Add(0);
    CreateCompass();
    CompassMarkers* m = m_rec->markers;
    // (0, 0) lies in texel (97, 61): block (3, 1), bit 11.
    SetMarker(5, 0, 0, 0x2);
    SetMarker(6, 300, 300, 0x3);
    SetMarker(7, 600, 600, 0x1);
    Step();
    EXPECT_FALSE(m->entries[5].visible);
    EXPECT_TRUE(m->entries[6].visible);
    EXPECT_FALSE(m->entries[7].visible);
    c->mapBits.Ptr()[0] = 1u << 11;
    Step();
    EXPECT_FALSE(m->entries[5].visible);
    FrameBroadcastMessage(CHAR_UI_MAP_EXPLORED, 0, 0);
    EXPECT_TRUE(m->entries[5].visible);
    Step();
    float px = 0, py = 0;
    EXPECT_EQ(5u, CompassMarkersPickAt(m, m->entries[5].px, m->entries[5].py, &px, &py));
    EXPECT_EQ(5u, CompassMarkersPickWorld(m, 10, -10));
    // A grid too small for the block: unexplored, no assertion.
    c->mapDims[0] = 2;
    c->mapDims[1] = 1;
    FrameBroadcastMessage(CHAR_UI_MAP_EXPLORED, 0, 0);
    EXPECT_FALSE(m->entries[5].visible);
    CompassMarkersUpdate(m, 0);
    EXPECT_EQ(0u, m->entries.count(0));

    EXPECT_EQ(1u, m->pages.size());
    // Markers 5 and 6 hold slots 0 and 1 (7 never shows): 14 more fill the
    // page, the seventeenth opens the next.
    for (uint32_t id = 100; id < 114; ++id)
        SetMarker(id, (float)(id - 100) * 100, 0, 0x3);
    EXPECT_EQ(1u, m->pages.size());
    SetMarker(114, 2000, 0, 0x3);
    EXPECT_EQ(2u, m->pages.size());
}

// Agents 4500 units from the centre show, 4501 not; with the compass
// locked the selected agent is an arrow instead of a dot.  A quest target
// 9000 units away is on the rim, within 4500 a dot; setting it plays the
// burst each time.
TEST_F(QvUiGameCompassScreen, AgentsAndQuestTarget) {
    // Inside the agent worlds (the map grown by 1024 units).
    ASSERT_TRUE(EnterAgent(11, -2200, -1500));
    ASSERT_TRUE(EnterAgent(12, 2300, -1500));
    ASSERT_TRUE(EnterAgent(13, -2200, 3001));
    ManagerSetFocus(11, 0);
    CreateCompass();
    Step();
    CompassTargets* t = m_rec->targets;
    EXPECT_EQ(-2200.0f, m_rec->centre.current[0]);
    EXPECT_EQ(-1500.0f, m_rec->centre.current[1]);
    auto has = [&](uint32_t agent) {
        for (uint32_t a : t->agentIds)
            if (a == agent)
                return true;
        return false;
    };
    EXPECT_TRUE(has(11));
    EXPECT_TRUE(has(12));
    EXPECT_FALSE(has(13));
    EXPECT_FALSE(t->arrowShown);
    PrefSetFlag(COMPASS_PREF_LOCK, 1);
    Step();
    EXPECT_FALSE(has(11));
    EXPECT_TRUE(t->arrowShown);
    EXPECT_EQ(0.0f, m_rec->rotation[0]);
    EXPECT_EQ(1.0f, m_rec->rotation[1]);
    PrefSetFlag(COMPASS_PREF_LOCK, 0);

    CompassTargetsSetQuestTarget(t, 3, -2200 + 9000, -1500, true);
    Step();
    EXPECT_TRUE(t->questOnRim);
    const unsigned burst = FrameGetChild(m_compass, COMPASS_QUEST_EFFECT_CHILD);
    EXPECT_NE(0u, burst);
    CompassTargetsSetQuestTarget(t, 3, -2200 + 1000, -1500, true);
    Step();
    EXPECT_FALSE(t->questOnRim);
    EXPECT_NE(0u, FrameGetChild(m_compass, COMPASS_QUEST_EFFECT_CHILD));
    // The burst goes by itself after a second.
    for (int i = 0; i < 70; ++i)
        Step();
    EXPECT_EQ(0u, FrameGetChild(m_compass, COMPASS_QUEST_EFFECT_CHILD));
    // A quest message for another quest while one is current is ignored;
    // an infinite position clears.
    CharUiChallenge gone = {3, INFINITY, INFINITY, 0, 0, 0, 0};
    FrameBroadcastMessage(CHAR_UI_CHALLENGE_POSITION, (uintptr_t)&gone, 0);
    EXPECT_FALSE(CompassIsFinite(t->questPosition[0]));
}

// The picture: the disc over the fallback pattern, a marker, the buttons,
// a hero flag, a stroke and a ping.
TEST_F(QvUiGameCompassScreen, Picture) {
    AddHero(CST_HERO1, 800, 900);
    AddHero(CST_HERO2);
    SetMarker(21, -1500, 1200, 0x3);
    CreateCompass();
    // The player's own stroke: a drag across the disc left of the centre.
    const float cx = 128, cy = m_rec->disc.y0 + 128;
    MouseDown(0, X(cx - 44), Y(cy - 30));
    m_stepMs = 26;
    for (int i = 1; i <= 10; ++i)
        MouseMove(X(cx - 44 + i * 4), Y(cy - 30));
    MouseUp(0, X(cx - 4), Y(cy - 30));
    m_stepMs = 0;
    ASSERT_EQ(1u, m_rec->canvas->strokes.size());
    CharKnot knots[6] = {{-30, -10}, {-20, 5}, {-10, -5}, {0, 10}, {10, 0}, {20, 15}};
    CharUiMinimapDraw draw = {4, 1, 6, knots};
    FrameBroadcastMessage(CHAR_UI_MINIMAP_DRAW, (uintptr_t)&draw, 0);
    CompassCanvasAddPing(m_rec->canvas, 1500, -1500, 0xFFFF0000u);
    Step(400);
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "compass.bmp"));
    ASSERT_EQ(2u, m_rec->canvas->knotCounts.size());
    EXPECT_EQ(8u * (m_rec->canvas->knotCounts[0] + 6) - 6 * 2, m_rec->canvas->vertexCount);
    // The own stroke lies under the pen: its middle knot, projected as the
    // disc is drawn, is where the pointer passed.
    const CompassStroke& own = m_rec->canvas->strokes.begin()->second.player == 0
                                   ? m_rec->canvas->strokes.begin()->second
                                   : std::next(m_rec->canvas->strokes.begin())->second;
    ASSERT_EQ(0, own.player);
    const CompassStrokePoint& mid = own.points[own.points.size() / 2];
    const CompassProjection at = CompassProject(m_rec->canvas->view, mid.x, mid.y, 1.0f, false);
    EXPECT_NEAR(cy - 30 - m_rec->disc.y0, at.y, 1.0f);
    EXPECT_GT(at.x, cx - 46);
    EXPECT_LT(at.x, cx - 2);
    // The strokes lie over the disc: the own stroke's middle shows the
    // stroke's white over the fallback pattern.
    const uint32_t stroke = PixelAt(screen, X(at.x), Y(at.y + m_rec->disc.y0));
    EXPECT_TRUE(CstClose(0xFFFFFFFFu, stroke, 40)) << std::hex << stroke;
    // The face: its turning ring and its fixed rim over the disc, clear
    // between them.
    EXPECT_TRUE(CstClose(CST_FACE_TURNING, PixelAt(screen, X(cx - 90), Y(cy)), 40))
        << std::hex << PixelAt(screen, X(cx - 90), Y(cy));
    EXPECT_TRUE(CstClose(CST_FACE_FIXED, PixelAt(screen, X(cx + 118), Y(cy)), 40))
        << std::hex << PixelAt(screen, X(cx + 118), Y(cy));
    // The disc shows the fallback pattern between the drawings.
    EXPECT_TRUE(CstClose(CST_FALLBACK, PixelAt(screen, X(cx + 40), Y(cy - 60)), 40))
        << std::hex << PixelAt(screen, X(cx + 40), Y(cy - 60));
    // Outside the disc and the buttons: the dialog's clear colour.
    EXPECT_FALSE(CstClose(CST_FALLBACK, PixelAt(screen, X(2), Y(270)), 40));
    // The marker's icon at its projection.
    const CompassMarkerEntry& e = m_rec->markers->entries[21];
    ASSERT_TRUE(e.visible);
    EXPECT_TRUE(CstClose(CST_ICON, PixelAt(screen, X(e.px), Y(e.py)), 90))
        << std::hex << PixelAt(screen, X(e.px), Y(e.py));
}

}  // namespace
