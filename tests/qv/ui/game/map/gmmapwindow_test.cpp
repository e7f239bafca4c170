// The map window on the real device, fed by the real character and mission
// clients over the test game server: markers (pages read back from their
// textures, slots, removal, the id limit, team tints), party and hero
// flags, the explored grid, observing; the wheel, drags and clicks by the
// real mouse.  Area pictures are DXT1 files written by the test (600 and
// 602 texels wide).  The picture "map_window.bmp" shows the window in
// world-picture mode with a hero flag, markers and the arrow.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "engine/frame/framemouse.h"
#include "engine/gr/grtexint.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "net/msg/msgconn.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/game/map/gmmapview.h"
#include "qv/ui/game/map/gmmapwindow.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "tests/qv/ui/game/gmviewtest.h"
#include "tests/engine/gr/grddstest.h"
#include "tests/engine/gr/grtextest.h"
#include "tests/engine/text/texttest.h"
#include "tests/qv/char/cli/charclitest.h"

namespace {

enum : uint32_t {
    MW_START = 1000,
    MW_TEAM = 0x6F776E74,
    MW_ICON = 900100,           // icon of marker m: MW_ICON + m, a solid colour
    MW_MSG_MARK = 0x5F,
    MW_MSG_MARKER_CLICK = 74,
    MW_PICTURE = 900010,        // the area picture written by a test
};

uint32_t MwIconColour(unsigned m) { return 0xFF000000u | ((m * 0x3B) & 0xFF) << 16 | ((m * 0x71) & 0xFF) << 8 | 0x40; }

bool MwNear(uint32_t a, uint32_t b, int tolerance = 12) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        if (d < -tolerance || d > tolerance)
            return false;
    }
    return true;
}

// A mission whose record fits a mode: world-picture (an outpost rectangle on
// a world with tiles, no own picture, far enough inside the world's bounds
// for an 800 x 600 view to follow it) or one that names its own picture.
unsigned MwFindMission(bool ownPicture) {
    for (unsigned m = 1; m < MISSIONS; ++m) {
        const ConstMission* r = ConstMissionGet(m);
        const bool own = r->thumbnailFileId && (r->flags & 0x40000);
        if (ownPicture) {
            if (own)
                return m;
            continue;
        }
        if ((r->flags & 0x40000) || r->world >= WORLD_MAP_WORLDS)
            continue;
        const ConstWorld* w = ConstWorldGet(r->world);
        const uint32_t* rect = r->mapRects;     // the outpost rectangle
        if (rect[2] > rect[0] && rect[3] > rect[1] && rect[0] >= w->offsetX + 500 && rect[1] >= w->offsetY + 400 &&
            rect[2] + 500 <= w->offsetX + w->width && rect[3] + 400 <= w->offsetY + w->height)
            return m;
    }
    return MISSIONS;
}

class QvUiGameMapWindow : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        GmContextCreate();
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        MapGetRect(&m_world);
        AgentSetWorldDims(AgentRect{m_world.x0, m_world.y0, m_world.x1, m_world.y1});
        m_net.Connect(m_context->Get(), MW_START);
        if (HasFatalFailure())
            return;
        for (unsigned m = 1; m <= 40; ++m)
            ASSERT_TRUE(TestWriteArt(MW_ICON + m, 32, 32, [m](unsigned, unsigned) { return MwIconColour(m); }));
        m_viewMission = MwFindMission(false);
        ASSERT_LT(m_viewMission, (unsigned)MISSIONS);
    }
    void TearDown() override {
        if (m_frame && FrameIsValid(m_frame))
            FrameDestroy(m_frame);
        ManagerSetFocus(0, 0);
        m_net.Disconnect();
        if (m_views)
            AgentViewShutdown();
        MapClose();
        GmContextDestroy();
        ScreenTest::TearDown();
    }

    static unsigned& Seen() { return GmViewTestWorld::Seen(); }
    void Deliver(const std::vector<uint32_t>& words) { m_net.Deliver(words); }
    void DeliverRecord(const TestRecord& record) { m_net.DeliverRecord(record); }
    // Message 415 (the mission, the map kind, observing), then a character
    // message after it so that both have been handled.
    void MapInfo(uint32_t kind, uint32_t mission, bool observer = false) {
        TestRecord r(415);
        r.U32(3).U32(mission).U32(kind).U32(1).U32(0).U32(observer ? 1 : 0);
        m_server.Send(r);
        Deliver({0xF3, MW_TEAM});
        ASSERT_EQ(mission, MissionCliGetMissionId());
    }
    // A marker at a world point (flags bit 0: always shown).
    void Marker(uint32_t id, float x, float y, uint32_t team = 0, uint32_t flags = 1) {
        DeliverRecord(TestRecord(0x8D).U32(id).U32(CharCliTestBits(x)).U32(CharCliTestBits(y)).U32(0).U32(team)
                          .U32(flags).U32(MW_ICON + id).Text(8, L""));
    }
    void RemoveMarker(uint32_t id) { Deliver({0x8F, id}); }
    void PartyFlag(float x, float y) {
        DeliverRecord(TestRecord(0x67).U32(CharCliTestBits(x)).U32(CharCliTestBits(y)).U32(0));
    }
    void Hero(uint32_t hero, uint32_t agent) {
        Deliver({0x73, hero, 10, 0, 0, 0, 0, 0, 0});
        Deliver({0x72, hero, agent, 0, 0});
    }
    void HeroFlag(uint32_t agent, float x, float y) {
        DeliverRecord(TestRecord(0x66).U32(agent).U32(CharCliTestBits(x)).U32(CharCliTestBits(y)).U32(0));
    }
    // A resting player character at a world point, its view made (the
    // agent views started on the first).
    void EnterPlayer(uint32_t agent, uint32_t playerId, float x, float y) {
        if (!m_views) {
            AgentViewInitialize();
            m_views = true;
        }
        auto b = CharCliTestBits;
        Deliver({0x21, agent, CHAR_CLASS_PLAYER_BASE + playerId, QV_AGENTDEF_CHAR, AGENT_FLAG_PATHING, b(x), b(y), 0,
                 b(1), b(0), 1, b(100), b(1), b(50), MW_TEAM, b(0), 0, 0, MW_START, 0, b(0), b(0), b(0), b(0), 0, 0,
                 b(0), b(0), 0});
        AgentUpdate(0);
        AgentViewUpdate(0.0f);
        ASSERT_TRUE(AgentViewIsAgentValid(agent)) << agent;
    }
    // Everything the client sent so far has reached the server.
    unsigned SentCount(unsigned msgId) {
        CharCliSendMsg95(0xC0DE0000 + ++m_marks);
        EXPECT_TRUE(m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(MW_MSG_MARK) >= m_marks;
        }));
        return m_server.Count(msgId);
    }

    // The window under the dialog at rect (root units).
    CMapWindow* Open(unsigned styles = 0, FrameRectF rect = {112, 84, 912, 684}) {
        m_frame = Create("map", GmMapWindowProc, rect, styles);
        Step();
        Step();
        return GmMapWindowFind(m_frame);
    }
    void Close() {
        FrameDestroy(m_frame);
        m_frame = 0;
        Step();
    }
    template <class T>
    static T* Layer(CMapWindow* w) {
        for (IMapLayer* layer : w->layers)
            if (T* t = dynamic_cast<T*>(layer))
                return t;
        return nullptr;
    }
    // The root-unit point where a map point is drawn.
    FramePointF RootOf(CMapWindow* w, const MathVec2& map) const {
        const FrameRectF r = RectOf(m_frame);
        const float z = w->camera->GetZoom();
        const MathVec2 c = w->camera->Centre();
        return {(r.x0 + r.x1) / 2 + (map.x - c.x) * z, (r.y0 + r.y1) / 2 - (map.y - c.y) * z};
    }
    FramePointF RootOfWorld(CMapWindow* w, float x, float y) const {
        return RootOf(w, w->camera->WorldToMap({x, y}));
    }
    // Steps until the page texture's pixel is the colour (blits wait for
    // their icons to load).
    bool PagePixelBecomes(HGrTexture page, unsigned x, unsigned y, uint32_t colour) {
        return StepUntil([&] { return MwNear(GrTestPixel(page, x, y), colour, 2); });
    }
    // A DXT1 area picture: block column bx solid in the colour of bx % 3.
    static std::string StripedDxt1(unsigned width, unsigned height) {
        static const uint16_t c565[3] = {0xF800, 0x07E0, 0x001F};   // red, green, blue
        GrTestDdsFace face;
        face.levels.emplace_back();
        const unsigned bw = (width + 3) / 4, bh = (height + 3) / 4;
        for (unsigned by = 0; by < bh; ++by) {
            for (unsigned bx = 0; bx < bw; ++bx) {
                const uint16_t c = c565[bx % 3];
                const uint8_t block[8] = {(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)c, (uint8_t)(c >> 8), 0, 0, 0, 0};
                face.levels[0].insert(face.levels[0].end(), block, block + 8);
            }
        }
        return GrTestDds(width, height, true, false, {face});
    }
    static bool WriteFile(unsigned fileId, const std::string& data) {
        HFile file = FileOpenDefaultArchive(fileId, FILE_OPEN_WRITE, nullptr);
        if (!file)
            return false;
        FileWrite(file, data.data(), (unsigned)data.size());
        HandleClose(file);
        return true;
    }

    GmViewTestWorld m_net;   // its session only: the map here is the default one
    TestGameServer& m_server = m_net.m_server;
    TestGameSession*& m_session = m_net.m_session;
    MapRect m_world = {};
    unsigned m_viewMission = MISSIONS;
    unsigned m_frame = 0;
    unsigned m_marks = 0;
    bool m_views = false;
};

// What the map window broadcasts when an agent dot is clicked.
std::vector<std::vector<uint32_t>> g_mwAgentClicks;
int MwAgentClickProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY)
        return 0;
    if (hdr->frameId && hdr->msgId == FRAME_MSG_CREATE)
        FrameRegisterMessage(hdr->frameId, GM_MAP_WINDOW_UI_AGENT_CLICK);
    if (hdr->msgId == GM_MAP_WINDOW_UI_AGENT_CLICK && param1) {
        const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
        g_mwAgentClicks.push_back({words[0], words[1]});
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

// A drag source: a press starts a drag of the kind asked for.
unsigned g_mwDragKind = 0;
int MwDragSourceProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY)
        return 0;
    if (hdr->frameId && hdr->msgId == FRAME_MSG_BUTTON_DOWN)
        FrameDragStart(hdr->frameId, 0, 0, g_mwDragKind, nullptr, 0);
    return FrameDefProc(hdr, param1, param2);
}

}  // namespace

// Which layers the window stacks, by mode: the view or the picture first,
// the flags only in an explorable area with heroes, the agents while
// observing; the marker layer always.
TEST_F(QvUiGameMapWindow, LayerStackByMode) {
    MapInfo(MISSION_MAP_OUTPOST, m_viewMission);
    CMapWindow* w = Open();
    ASSERT_NE(nullptr, w);
    ASSERT_EQ(2u, w->layers.Count());
    EXPECT_NE(nullptr, dynamic_cast<CMapViewLayer*>(w->layers[0]));
    EXPECT_NE(nullptr, dynamic_cast<CMapMarkerLayer*>(w->layers[1]));
    EXPECT_FALSE(w->missionImage);
    Close();

    Hero(2, 9);
    ASSERT_EQ(1u, CharCliGetHeroCount());
    w = Open();                 // an outpost: no flags even with a hero
    EXPECT_EQ(nullptr, Layer<CMapFlagLayer>(w));
    Close();
    MapInfo(MISSION_MAP_GAME, m_viewMission);
    w = Open();
    ASSERT_EQ(3u, w->layers.Count());
    EXPECT_NE(nullptr, dynamic_cast<CMapFlagLayer*>(w->layers[1]));
    Close();

    MapInfo(MISSION_MAP_GAME, m_viewMission, true);
    EXPECT_TRUE(GmMapTestMissionFlag());
    w = Open();
    ASSERT_EQ(4u, w->layers.Count());
    EXPECT_NE(nullptr, dynamic_cast<CMapImageLayer*>(w->layers[0]));
    EXPECT_NE(nullptr, dynamic_cast<CMapAgentLayer*>(w->layers[3]));
    EXPECT_TRUE(w->missionImage);
    EXPECT_FLOAT_EQ(2.5f, GmContextGet()->worldMapZoom);
    // The picture's map rectangle is the world rectangle in map units.
    const GmMapRect& r = w->camera->mapRect;
    EXPECT_EQ(0u, r.x0);
    EXPECT_EQ((uint32_t)floorf((m_world.x1 - m_world.x0) / 96), r.x1);
    EXPECT_EQ((uint32_t)floorf((m_world.y1 - m_world.y0) / 96), r.y1);
}

// The zoom by the wheel (amount / 240, kept within 1..3.5) and by a right
// drag, stored in the game-UI context across closing; a left drag pans;
// a view wider than the bounds sits on their middle.
TEST_F(QvUiGameMapWindow, ZoomAndPanByTheMouse) {
    MapInfo(MISSION_MAP_GAME, m_viewMission);
    CMapWindow* w = Open();
    ASSERT_NE(nullptr, w);
    EXPECT_FLOAT_EQ(1.0f, GmContextGet()->worldMapZoom);
    const FramePointF mid = CentreOf(m_frame);
    // Right drag: z += dy (frame units -1..1) x 0.25.
    MouseMove(mid.x, mid.y);
    MouseDown(1, mid.x, mid.y);
    EXPECT_TRUE(w->dragging);
    MouseMove(mid.x, mid.y + 150);      // dy = 0.5 across the 600-unit frame
    MouseUp(1, mid.x, mid.y + 150);
    EXPECT_FALSE(w->dragging);
    EXPECT_NEAR(1.125f, GmContextGet()->worldMapZoom, 0.01f);
    GmContextGet()->worldMapZoom = 1.0f;

    Wheel(1, mid.x, mid.y);
    Step();
    EXPECT_FLOAT_EQ(1.5f, w->camera->GetZoom());
    GmContextGet()->worldMapZoom = 3.0f;
    Wheel(2, mid.x, mid.y);
    Step();
    EXPECT_FLOAT_EQ(3.5f, GmContextGet()->worldMapZoom);
    Wheel(-20, mid.x, mid.y);
    Step();
    EXPECT_FLOAT_EQ(1.0f, GmContextGet()->worldMapZoom);

    // Left drag pans: the map follows the pointer (the centre moves the
    // other way), as far as the bounds allow.
    GmContextGet()->worldMapZoom = 3.5f;
    w->camera->SetTarget({(float)(w->camera->bounds.x0 + w->camera->bounds.x1) / 2,
                          (float)(w->camera->bounds.y0 + w->camera->bounds.y1) / 2}, true);
    const MathVec2 before = w->camera->Centre();
    MouseMove(mid.x, mid.y);
    MouseDown(0, mid.x, mid.y);
    MouseMove(mid.x + 35, mid.y - 35);
    MouseUp(0, mid.x + 35, mid.y - 35);
    const MathVec2 after = w->camera->Centre();
    EXPECT_NEAR(before.x - 10, after.x, 0.2f);     // 35 pixels at 3.5 pixels per unit
    EXPECT_NEAR(before.y - 10, after.y, 0.2f);     // y grows downwards on the map

    // Kept across closing; 1.0 after a reset.
    Close();
    w = Open();
    EXPECT_FLOAT_EQ(3.5f, w->camera->GetZoom());
    Close();
    GmContextReset();
    w = Open();
    EXPECT_FLOAT_EQ(1.0f, w->camera->GetZoom());

    // Clamp: narrow bounds centre the view; wide ones keep the point inside.
    w->camera->bounds = {100, 100, 200, 1000};
    const MathVec2 c = w->camera->Clamp({0, 0});
    EXPECT_FLOAT_EQ(150.0f, c.x);                   // 800 units wide > 100
    EXPECT_FLOAT_EQ(100.0f + 300.0f, c.y);         // 600 high: half inside
}

// While the user drags, a moving focus holds the camera for a second;
// re-centring resumes only when the hold has run out and the focus moves.
TEST_F(QvUiGameMapWindow, FollowHoldWhileDragging) {
    MapInfo(MISSION_MAP_GAME, m_viewMission);
    const float x0 = m_world.x0 + 100, y0 = (m_world.y0 + m_world.y1) / 2;
    Marker(1, x0, y0);
    ManagerSetFocus(0, 1);
    CMapWindow* w = Open();
    // Pressed beside the marker (the map is centred on it).
    const FramePointF at = {CentreOf(m_frame).x + 100, CentreOf(m_frame).y + 100};
    MouseMove(at.x, at.y);
    MouseDown(0, at.x, at.y);
    ASSERT_TRUE(w->dragging);
    Marker(1, x0 + 960, y0);            // ten map units on
    Step();
    EXPECT_NEAR(1.0f, w->followHold, 0.05f);
    MouseUp(0, at.x, at.y);
    const MathVec2 target = w->camera->Target();
    Marker(1, x0 + 1920, y0);           // moves while held: no re-centring
    Step();
    EXPECT_GT(w->followHold, 0.0f);
    EXPECT_EQ(target.x, w->camera->Target().x);
    ASSERT_TRUE(StepUntil([&] { return w->followHold == 0.0f; }, 300));
    EXPECT_EQ(target.x, w->camera->Target().x);     // run out, but the focus rests
    Marker(1, x0 + 2880, y0);
    Step();
    EXPECT_NE(target.x, w->camera->Target().x);
}

// Marker pages: 16 icons per 128 x 128 ARGB page (slot 5 at cell (32, 32),
// the 17th marker starts page 2), slots never reused, a gone marker a
// transparent quad, only the changed page rebuilt, team tints, and an id
// past the character client's limit ignored with a log line.
TEST_F(QvUiGameMapWindow, MarkerPages) {
    MapInfo(MISSION_MAP_GAME, m_viewMission);
    const float y = (m_world.y0 + m_world.y1) / 2;
    for (unsigned m = 1; m <= 16; ++m)
        Marker(m, m_world.x0 + 200 * m, y);
    CMapWindow* w = Open();
    CMapMarkerLayer* layer = Layer<CMapMarkerLayer>(w);
    ASSERT_NE(nullptr, layer);
    ASSERT_EQ(1u, layer->m_pages.Count());
    EXPECT_EQ(5u, layer->m_entries[6].slot);
    EXPECT_TRUE(PagePixelBecomes(layer->m_pages[0].texture, 32 + 16, 32 + 16, MwIconColour(6)));
    EXPECT_TRUE(PagePixelBecomes(layer->m_pages[0].texture, 96 + 5, 96 + 5, MwIconColour(16)));

    Marker(17, m_world.x0 + 100, y);
    Step();
    ASSERT_EQ(2u, layer->m_pages.Count());
    EXPECT_EQ(16u, layer->m_entries[17].slot);
    EXPECT_TRUE(PagePixelBecomes(layer->m_pages[1].texture, 10, 10, MwIconColour(17)));
    const HGrGeoset page0 = layer->m_pages[0].geoset;
    ASSERT_NE(nullptr, page0);

    // Marker 17 leaves: its page alone is rebuilt; the entry keeps its slot.
    RemoveMarker(17);
    Step();
    EXPECT_EQ(page0, layer->m_pages[0].geoset);
    EXPECT_NE(nullptr, layer->m_pages[1].geoset);
    EXPECT_EQ(0u, layer->m_entries[17].shown);
    EXPECT_EQ(16u, layer->m_entries[17].slot);
    // A new marker takes the next slot, never a freed one; the old id
    // comes back to its old slot.
    Marker(30, m_world.x0 + 300, y);
    Marker(17, m_world.x0 + 100, y);
    Step();
    EXPECT_EQ(17u, layer->m_entries[30].slot);
    EXPECT_EQ(16u, layer->m_entries[17].slot);
    EXPECT_EQ(1u, layer->m_entries[17].shown);
    EXPECT_EQ(18u, layer->m_nextSlot);

    // Team colour 1 tints the icon.
    Marker(31, m_world.x0 + 400, y, 1);
    Step();
    const uint32_t tinted = GrTestPixel(layer->m_pages[1].texture, 32 * 2 + 10, 10);
    StepUntil([&] { return GrTestPixel(layer->m_pages[1].texture, 32 * 2 + 10, 10) >> 24 == 0xFF; });
    EXPECT_FALSE(MwNear(GrTestPixel(layer->m_pages[1].texture, 32 * 2 + 10, 10), MwIconColour(31), 4))
        << std::hex << tinted;

    // Marker ids are server data: past the limit, nothing grows.
    const unsigned entries = layer->m_entries.Count();
    LogCapture log;
    FrameBroadcastMessage(0x1000008F, CHAR_MARKER_ID_LIMIT + 5, 0);
    EXPECT_EQ(entries, layer->m_entries.Count());
    EXPECT_TRUE(log.Saw(L"marker id"));
}

// On the screen: a marker quad is 32 pixels at every zoom; a removed
// marker draws nothing; clicking a marker while not observing sends
// nothing and starts no drag; while observing it sends message 74.
TEST_F(QvUiGameMapWindow, MarkersOnTheScreenAndClicks) {
    MapInfo(MISSION_MAP_GAME, m_viewMission);
    // Away from the arrow, which stands on the middle of the mission's
    // rectangle.
    const float wx = m_world.x0 + 300, wy = m_world.y0 + 300;
    Marker(3, wx, wy);
    CMapWindow* w = Open();
    w->arrowOpacity = 0;
    w->camera->SetTarget(w->camera->WorldToMap({wx, wy}), true);
    CMapMarkerLayer* layer = Layer<CMapMarkerLayer>(w);
    ASSERT_TRUE(PagePixelBecomes(layer->m_pages[0].texture, 16, 16, MwIconColour(3)));
    for (int clicks : {0, 5}) {
        const FramePointF corner = {RectOf(m_frame).x0 + 20, RectOf(m_frame).y0 + 20};
        if (clicks)
            Wheel(clicks, corner.x, corner.y);
        const float z = w->camera->GetZoom();
        w->camera->SetTarget(w->camera->WorldToMap({wx, wy}), true);
        const std::vector<uint32_t> screen = Screen();
        const FramePointF p = RootOfWorld(w, wx, wy);
        EXPECT_TRUE(MwNear(PixelAt(screen, p.x + 14, p.y - 14), MwIconColour(3))) << z;
        EXPECT_FALSE(MwNear(PixelAt(screen, p.x + 18, p.y), MwIconColour(3))) << z;
    }

    const FramePointF p = RootOfWorld(w, wx, wy);
    Click(p.x, p.y);
    EXPECT_FALSE(w->dragging);
    EXPECT_EQ(0u, SentCount(MW_MSG_MARKER_CLICK));
    RemoveMarker(3);
    const std::vector<uint32_t> gone = Screen();
    EXPECT_FALSE(MwNear(PixelAt(gone, p.x, p.y), MwIconColour(3)));
    Close();

    MapInfo(MISSION_MAP_GAME, m_viewMission, true);
    Marker(4, wx, wy);
    w = Open();
    w->camera->SetTarget(w->camera->WorldToMap({wx, wy}), true);
    const FramePointF q = RootOfWorld(w, wx, wy);
    Click(q.x + 2, q.y + 2);
    EXPECT_EQ(1u, SentCount(MW_MSG_MARKER_CLICK));
    EXPECT_FALSE(w->dragging);
}

// The selected marker may be removed by the server before the selection
// clears: no highlight then, and nothing asserts.
TEST_F(QvUiGameMapWindow, SelectedMarkerRemoved) {
    MapInfo(MISSION_MAP_GAME, m_viewMission);
    Marker(5, m_world.x0 + 500, m_world.y0 + 500);
    ManagerSetFocus(0, 5);
    CMapWindow* w = Open();
    CMapMarkerLayer* layer = Layer<CMapMarkerLayer>(w);
    EXPECT_TRUE(layer->m_highlightShown);
    AssertCapture capture;
    RemoveMarker(5);
    Step();
    Step();
    EXPECT_FALSE(layer->m_highlightShown);
    EXPECT_EQ(0u, capture.count());
}

// The explored grid: empty means everything; a point outside the grid
// (negative or past it) reads as not explored.
TEST_F(QvUiGameMapWindow, ExploredPoints) {
    EXPECT_TRUE(GmMapIsExplored({5, 5}));
    EXPECT_TRUE(GmMapIsExplored({-5, 1e9f}));
    Deliver({0x8B, 64, 4, 0});              // 64 x 4 cells, nothing explored
    Deliver({0x8C, 10, 1});                 // cells 9-11 of rows 0-2
    struct {
        MathVec2 p;
        bool explored;
    } cases[] = {
        {{10 * 32 + 5, 1 * 32 + 5}, true},
        {{9 * 32, 0}, true},
        {{12 * 32 + 1, 1 * 32}, false},
        {{10 * 32, 3 * 32 + 1}, false},
        {{-1, 40}, false},
        {{10 * 32, -0.5f}, false},
        {{64 * 32 + 1, 40}, false},
        {{10 * 32, 4 * 32}, false},
        {{NAN, 40}, false},
    };
    AssertCapture capture;
    for (const auto& k : cases)
        EXPECT_EQ(k.explored, GmMapIsExplored(k.p)) << k.p.x << "," << k.p.y;
    EXPECT_EQ(0u, capture.count());
}

// Flags: the party flag and the first three heroes' flags; a flag is
// highlighted only by a shown marker within 384 world units; a party flag
// at infinity hides flag 0; a fourth hero's flag move is ignored.
TEST_F(QvUiGameMapWindow, FlagsAndHighlight) {
    MapInfo(MISSION_MAP_GAME, m_viewMission);
    Deliver({0x8B, 64, 64, 0});             // explored grid, nothing explored
    for (uint32_t h = 0; h < 4; ++h)
        Hero(2 + h, 20 + h);
    const float x = m_world.x0 + 1000, y = m_world.y0 + 1000;
    PartyFlag(x, y);
    Marker(1, x + 300, y, 0, 0);            // near, but unexplored and not always shown
    CMapWindow* w = Open();
    CMapFlagLayer* flags = Layer<CMapFlagLayer>(w);
    ASSERT_NE(nullptr, flags);
    EXPECT_FALSE(flags->m_flags[0].highlighted);
    Marker(2, x + 200, y + 200, 0, 1);      // always shown, 283 units away
    PartyFlag(x, y);
    EXPECT_TRUE(flags->m_flags[0].highlighted);
    PartyFlag(x + 2000, y);
    EXPECT_FALSE(flags->m_flags[0].highlighted);
    PartyFlag(INFINITY, INFINITY);
    EXPECT_TRUE(isinf(flags->m_flags[0].point.x));

    HeroFlag(21, x + 50, y);                // the second hero: flag 2
    EXPECT_EQ(x + 50, flags->m_flags[2].point.x);
    const MathVec2 before = flags->m_flags[3].point;
    HeroFlag(23, x + 70, y);                // the fourth hero: ignored
    EXPECT_EQ(before.x, flags->m_flags[3].point.x);
    for (unsigned i = 1; i < CMapFlagLayer::FLAGS; ++i)
        EXPECT_NE(x + 70, flags->m_flags[i].point.x) << i;
}

// Mission-image mode: the area picture cut into 256 x 256 DXT1 pages (600 x
// 300 gives 3 x 2 pages); a picture 602 wide keeps its block rows apart
// ((602 + 3) / 4 blocks a row), so its stripes stay upright on the screen.
TEST_F(QvUiGameMapWindow, AreaPicturePages) {
    // A mission that names its own picture, else any with a picture seen
    // while observing.
    unsigned mission = MwFindMission(true);
    bool observe = false;
    for (unsigned m = 1; mission == MISSIONS && m < MISSIONS; ++m) {
        if (ConstMissionGet(m)->thumbnailFileId) {
            mission = m;
            observe = true;
        }
    }
    ASSERT_LT(mission, (unsigned)MISSIONS);
    const unsigned picture = ConstMissionGet(mission)->thumbnailFileId;
    for (unsigned width : {600u, 602u}) {
        ASSERT_TRUE(WriteFile(picture, StripedDxt1(width, 300)));
        MapInfo(MISSION_MAP_GAME, mission, observe);
        ASSERT_TRUE(GmMapTestMissionFlag());
        CMapWindow* w = Open();
        CMapImageLayer* image = Layer<CMapImageLayer>(w);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(3u, image->m_pages[0]) << width;
        EXPECT_EQ(2u, image->m_pages[1]) << width;
        ASSERT_NE(nullptr, image->m_picture);
        // Texel (x, y) lies at map point (x, y): its stripe is (x / 4) % 3.
        // The points lie near the bounds' middle, where the edge frame
        // darkens little; block rows 7 and 8 would show a short stride.
        auto dominant = [](uint32_t argb) {
            const unsigned r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
            return r > 100 && g < 60 && b < 60 ? 0 : g > 100 && r < 60 && b < 60 ? 1 : b > 100 && r < 60 && g < 60 ? 2 : 3;
        };
        StepUntil([&] {
            const FramePointF p = RootOf(w, {26, 29});
            return dominant(PixelAt(Screen(), p.x, p.y)) == 0;
        });
        const std::vector<uint32_t> screen = Screen();
        for (float my : {29.0f, 33.0f}) {
            for (float mx : {26.0f, 30.0f, 34.0f, 38.0f}) {
                const FramePointF p = RootOf(w, {mx, my});
                EXPECT_EQ((int)((unsigned)mx / 4 % 3), dominant(PixelAt(screen, p.x, p.y)))
                    << width << ": " << mx << "," << my << " " << std::hex << PixelAt(screen, p.x, p.y);
            }
        }
        Close();
    }
}

// The inset (style 0x1000) stays at zoom 1 on the map's middle, yet the
// wheel still writes the context's zoom; its callout reaches the anchor.
TEST_F(QvUiGameMapWindow, InsetKeepsZoomOne) {
    MapInfo(MISSION_MAP_GAME, m_viewMission);
    CMapWindow* w = Open(GM_MAP_WINDOW_STYLE_INSET, {600, 400, 900, 650});
    ASSERT_NE(nullptr, w);
    const GmMapRect& r = w->camera->mapRect;
    const MathVec2 middle = w->camera->Clamp({(float)(r.x0 + r.x1) / 2, (float)(r.y0 + r.y1) / 2});
    const FramePointF mid = CentreOf(m_frame);
    Wheel(1, mid.x, mid.y);
    Step();
    EXPECT_FLOAT_EQ(1.5f, GmContextGet()->worldMapZoom);
    EXPECT_FLOAT_EQ(1.0f, w->camera->GetZoom());
    EXPECT_FLOAT_EQ(middle.x, w->camera->Centre().x);
    EXPECT_FLOAT_EQ(middle.y, w->camera->Centre().y);

    // The anchor far to the lower left, in the parent's (the dialog's)
    // units: the callout is built on the content message.
    const float anchor[2] = {200, 150};
    FrameSendMessage(m_frame, GM_MAP_WINDOW_MSG_SET_ANCHOR, (uintptr_t)anchor, 0);
    Step();
    EXPECT_FLOAT_EQ(200.0f, w->anchor[0]);
    EXPECT_FLOAT_EQ(150.0f, w->anchor[1]);
}

// While observing: one dot per agent, 14 pixels at every zoom in the
// agent's name colour (halved for the dimmed categories), the followed
// agent ringed in yellow (21 pixels); a click on a dot broadcasts
// 0x100000B1 {6, agent}, counts as used (no drag) and keeps the change of
// the followed agent that it causes from re-centring the map.
TEST_F(QvUiGameMapWindow, AgentDotsRingAndClicks) {
    MapInfo(MISSION_MAP_GAME, m_viewMission, true);
    ASSERT_TRUE(TestWriteArt(GM_MAP_FILE_AGENT_DOT, 64, 64, [](unsigned, unsigned) { return 0xFFFFFFFFu; }));
    ASSERT_TRUE(TestWriteArt(GM_MAP_FILE_AGENT_RING, 64, 64, [](unsigned, unsigned) { return 0xFFFFFFFFu; }));
    const float cx = (m_world.x0 + m_world.x1) / 2, cy = (m_world.y0 + m_world.y1) / 2;
    EnterPlayer(30, 1, cx, cy);
    EnterPlayer(31, 2, cx + 960, cy);       // ten map units to the right
    ManagerSetFocus(30, 0);
    Create("clicks", MwAgentClickProc, {0, 0, 10, 10});
    // A window narrower than the map at zoom 3.5 (64 map units), so that the
    // centre can follow an agent there.
    CMapWindow* w = Open(0, {300, 250, 500, 450});
    CMapAgentLayer* layer = Layer<CMapAgentLayer>(w);
    ASSERT_NE(nullptr, layer);
    w->arrowOpacity = 0;
    Step();
    ASSERT_EQ(2u, layer->m_agents.Count());
    EXPECT_EQ(30u, layer->m_followed);
    auto dotColour = [&](unsigned agent) {
        for (unsigned i = 0; i < layer->m_agents.Count(); ++i)
            if (layer->m_agents[i] == agent) {
                const uint32_t c = AgentViewGetNameColor(agent, 0);
                return (layer->m_kinds[i] & 1) ? (c & 0xFF000000u) | ((c >> 1) & 0x7F7F7Fu) : c;
            }
        return 0u;
    };
    auto yellow = [](uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) < 100; };
    for (int clicks : {0, 2}) {
        if (clicks)
            Wheel(clicks, RectOf(m_frame).x0 + 20, RectOf(m_frame).y0 + 20);
        const float z = w->camera->GetZoom();
        const std::vector<uint32_t> screen = Screen();
        const FramePointF a = RootOfWorld(w, cx, cy), b = RootOfWorld(w, cx + 960, cy);
        EXPECT_TRUE(MwNear(PixelAt(screen, b.x, b.y), dotColour(31))) << z << std::hex << " " << PixelAt(screen, b.x, b.y);
        EXPECT_TRUE(MwNear(PixelAt(screen, b.x + 5, b.y - 5), dotColour(31))) << z;
        EXPECT_FALSE(MwNear(PixelAt(screen, b.x + 9, b.y), dotColour(31))) << z;
        EXPECT_FALSE(yellow(PixelAt(screen, b.x + 9, b.y))) << z;
        EXPECT_TRUE(yellow(PixelAt(screen, a.x + 9, a.y))) << z << std::hex << " " << PixelAt(screen, a.x + 9, a.y);
        EXPECT_FALSE(yellow(PixelAt(screen, a.x + 12, a.y))) << z;
    }

    g_mwAgentClicks.clear();
    const FramePointF b = RootOfWorld(w, cx + 960, cy);
    Click(b.x + 2, b.y);
    EXPECT_FALSE(w->dragging);
    ASSERT_EQ(1u, g_mwAgentClicks.size());
    EXPECT_EQ(6u, g_mwAgentClicks[0][0]);
    EXPECT_EQ(31u, g_mwAgentClicks[0][1]);
    // The click's own change of the followed agent leaves the map; the
    // next one re-centres it.
    ManagerSetFocus(31, 0);
    const MathVec2 target = w->camera->Target();
    const MathVec2 follow = w->camera->Clamp(w->camera->WorldToMap({cx + 960, cy}));
    ASSERT_GT(follow.x, target.x + 1);
    FrameBroadcastMessage(0x10000022, 31, 0);
    EXPECT_EQ(target.x, w->camera->Target().x);
    FrameBroadcastMessage(0x10000022, 31, 0);
    EXPECT_FLOAT_EQ(follow.x, w->camera->Target().x);
    g_mwAgentClicks.clear();
}

// Something dragged over the map: the query answers 1 over the current
// map's world rectangle and 0 beside it or for another kind of drag; a
// drop on the map raises notification 6 with the world point, one beside
// it nothing.
TEST_F(QvUiGameMapWindow, DropsOnTheMap) {
    MapInfo(MISSION_MAP_GAME, m_viewMission);
    const unsigned source = Create("source", MwDragSourceProc, {930, 600, 1010, 680});
    CMapWindow* w = Open();
    // The map's lower right corner in the middle of the window.
    w->camera->bounds = {0, 0, 100000, 100000};
    w->camera->SetTarget(w->camera->WorldToMap({m_world.x1, m_world.y0}), true);
    std::vector<MathVec2> drops;
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.frameId == m_frame && n.notifyId == GM_MAP_WINDOW_NOTIFY_DROP && n.param1)
            drops.push_back(*reinterpret_cast<const MathVec2*>(n.param1));
    };
    auto drag = [&](float x, float y) {
        const FramePointF from = CentreOf(source);
        MouseMove(from.x, from.y);
        MouseDown(0, from.x, from.y);
        MouseMove((from.x + x) / 2, (from.y + y) / 2);
        MouseMove(x, y);
        MouseUp(0, x, y);
        Step();
    };
    const FramePointF inside = RootOfWorld(w, m_world.x1 - 960, m_world.y0 + 960);
    const FramePointF beside = RootOfWorld(w, m_world.x1 + 960, m_world.y0 + 960);
    const FramePointF below = RootOfWorld(w, m_world.x1 - 960, m_world.y0 - 960);
    drag(inside.x, inside.y);
    ASSERT_EQ(1u, drops.size());
    EXPECT_NEAR(m_world.x1 - 960, drops[0].x, 96.0f);
    EXPECT_NEAR(m_world.y0 + 960, drops[0].y, 96.0f);
    drag(beside.x, beside.y);
    drag(below.x, below.y);
    EXPECT_EQ(1u, drops.size());
    // Another kind of drag: the map does not answer, nothing drops.
    g_mwDragKind = 5;
    drag(inside.x, inside.y);
    g_mwDragKind = 0;
    EXPECT_EQ(1u, drops.size());
    m_onNotify = nullptr;
}

// The window in world-picture mode with a hero flag, markers and the
// arrow, kept as "map_window.bmp".
TEST_F(QvUiGameMapWindow, Picture) {
    MapInfo(MISSION_MAP_GAME, m_viewMission);
    const unsigned world = ConstMissionGet(m_viewMission)->world;
    const ConstWorld* wr = ConstWorldGet(world);
    for (unsigned y = 0; y < wr->parchmentCY; ++y)
        for (unsigned x = 0; x < wr->parchmentCX; ++x)
            if (const wchar_t* f = ConstWorldMapGetParchmentFile(world, {x, y}))
                TestWriteArt(ExtractArchiveFileId(f, nullptr), 16, 16,
                             [](unsigned px, unsigned py) { return (px + py) % 2 ? 0xFFC8A878u : 0xFFB89868u; });
    TestWriteArt(GM_MAP_FILE_ARROW, 64, 64, [](unsigned px, unsigned py) {
        return (px > 24 && px < 40) || py < 12 ? 0xFFFFFFFFu : 0x00000000u;
    });
    TestWriteArt(GM_MAP_FILE_FLAGS, 128, 64, [](unsigned px, unsigned py) {
        return py < 32 ? 0xFF2060E0u + (px / 32) * 0x300000u : 0xFFFFE020u;
    });
    Hero(2, 20);
    const float cx = (m_world.x0 + m_world.x1) / 2, cy = (m_world.y0 + m_world.y1) / 2;
    HeroFlag(20, cx - 2000, cy + 1200);
    Marker(1, cx + 2000, cy);
    Marker(2, cx - 1500, cy - 1800);
    Marker(3, cx + 2400, cy + 1500);
    GmContextGet()->worldMapZoom = 3.5f;
    CMapWindow* w = Open();
    w->camera->SetTarget(w->camera->WorldToMap({cx, cy}), true);
    CMapMarkerLayer* layer = Layer<CMapMarkerLayer>(w);
    ASSERT_TRUE(PagePixelBecomes(layer->m_pages[0].texture, 32 * 2 + 16, 16, MwIconColour(3)));
    std::vector<uint32_t> screen;
    StepUntil([&] {
        screen = Screen();
        const FramePointF p = RootOfWorld(w, cx + 2000, cy);
        return MwNear(PixelAt(screen, p.x, p.y), MwIconColour(1));
    });

    // The world map's inset over the window's corner, its callout reaching
    // to an anchor over the picture: inside the wedge the picture shows
    // through darkened by 0x60 / 0xFF, beside it unchanged.  An anchor
    // inside the inset draws no callout.
    const FrameRectF insetRect = {740, 430, 1010, 740};
    const unsigned inset = Create("inset", GmMapWindowProc, insetRect, GM_MAP_WINDOW_STYLE_INSET);
    ASSERT_NE(0u, inset);
    Step();     // laid out
    const FrameRectF placed = RectOf(inset);
    ASSERT_LT(placed.x0, placed.x1);
    const float dx = placed.x0 - insetRect.x0, dy = placed.y0 - insetRect.y0;   // the parent's origin
    const float inside[2] = {875, 585}, anchor[2] = {500, 250};
    FrameSendMessage(inset, GM_MAP_WINDOW_MSG_SET_ANCHOR, reinterpret_cast<uintptr_t>(inside), 0);
    Step();
    const std::vector<uint32_t> bare = Screen();
    FrameSendMessage(inset, GM_MAP_WINDOW_MSG_SET_ANCHOR, reinterpret_cast<uintptr_t>(anchor), 0);
    Step();
    screen = Screen();
    // The wedge under the inset's lower edge: the anchor and the edge's two
    // ends (5 in from the left, 4 in from the right, 4 up from the bottom).
    const FramePointF a = {anchor[0] + dx, anchor[1] + dy};
    const FramePointF wedge = {(a.x + placed.x0 + 5 + placed.x1 - 4) / 3, (a.y + 2 * (placed.y0 + 4)) / 3};
    const FramePointF beside = {850 + dx, 300 + dy};
    const uint32_t under = PixelAt(bare, wedge.x, wedge.y), darkened = PixelAt(screen, wedge.x, wedge.y);
    ASSERT_NE(0u, under & 0xFFFFFFu) << "the picture shows under the wedge";
    for (unsigned shift : {0u, 8u, 16u}) {
        const float b = (float)((under >> shift) & 0xFF), d = (float)((darkened >> shift) & 0xFF);
        EXPECT_NEAR(b * (1.0f - 0x60 / 255.0f), d, 3.0f) << std::hex << under << " " << darkened;
    }
    EXPECT_EQ(PixelAt(bare, beside.x, beside.y), PixelAt(screen, beside.x, beside.y));
    EXPECT_TRUE(SaveScreen(screen, "map_window.bmp"));
}
