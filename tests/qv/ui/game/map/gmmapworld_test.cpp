// World map: the eased blend and the inset's side as tables; then the
// world map on the device with the real character and mission clients fed
// by the test game server and the Game frame's state machine: the zoom and
// fade sequence on stepped frame time, the 0.2 s click and the 3-pixel pan,
// a small world that never zooms, the tags wanted (as a table and against
// the margin), travel from a tag and its information window as the Game
// frame's request, the refused dialog mission, quest markers, the inset
// and "world_map.bmp" / "world_map_overview.bmp".
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/framecontent.h"
#include "engine/map/mapparams.h"
#include "engine/map/mapquery.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/char/cli/charcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/map/gmmapctllocationtag.h"
#include "qv/ui/game/map/gmmapinfo.h"
#include "qv/ui/game/map/gmmapview.h"
#include "qv/ui/game/map/gmmapworld.h"
#include "qv/ui/uigame.h"
#include "net/msg/msgconn.h"
#include "tests/qv/char/cli/charclitest.h"
#include "tests/qv/ui/game/map/gmmaptest.h"

namespace {

TEST(QvGmMapWorldMath, EaseAndInsetSide) {
    EXPECT_FLOAT_EQ(0.15625f, GmMapWorldEase(0.25f));
    EXPECT_FLOAT_EQ(0.0f, GmMapWorldEase(0));
    EXPECT_FLOAT_EQ(0.5f, GmMapWorldEase(0.5f));
    EXPECT_FLOAT_EQ(1.0f, GmMapWorldEase(1));
    // The inset sits on the side of the point that faces the bounds'
    // centre; bounds that do not start at 0 (world 1's) included.
    const GmMapRect world1 = {286, 190, 1822, 1630};    // centre (1054, 910)
    const GmMapRect world2 = {0, 0, 6144, 4608};
    struct {
        GmMapRect bounds;
        MathVec2 point;
        uint32_t x0, y0;
    } cases[] = {
        {world1, {900, 800}, 928, 828},       // left of and above the centre: right and below
        {world1, {1100, 1000}, 972, 872},     // right and below: left and above (100 x 100 area)
        {world2, {1000, 4000}, 1028, 3872},
    };
    for (const auto& c : cases) {
        const GmMapRect r = GmMapWorldInsetRect(c.point, 100, 100, c.bounds);
        EXPECT_EQ(c.x0, r.x0) << c.point.x;
        EXPECT_EQ(c.y0, r.y0) << c.point.y;
        EXPECT_EQ(c.x0 + 100, r.x1);
        EXPECT_EQ(c.y0 + 100, r.y1);
    }
}

enum : uint32_t {
    WM_AGENT = 7,
    WM_PLAYER = 3,
    WM_TEAM = 0x6F776E74,
    WM_START = 1000,
    WM_WORLD = 2,
    WM_SMALL_WORLD = 1,
};

// A mission of the world whose outpost rectangle lies well inside the
// world's bounds, its point inside the rectangle.
unsigned WmFindMission(unsigned world, uint32_t mx = 700, uint32_t my = 500) {
    const ConstWorld* w = ConstWorldGet(world);
    for (unsigned m = 1; m + 1 < MISSIONS; ++m) {
        const ConstMission* r = ConstMissionGet(m);
        const uint32_t* rect = r->mapRects;
        const bool shows = r->type != 2 && r->type != 4 && r->type != 14 && r->type != 17 && r->type != 18;
        if (r->world != world || !shows || (r->flags & 0x8010020) || !(rect[2] > rect[0]) || !(rect[3] > rect[1]) ||
            !r->mapPosition[0] || !r->mapPosition[1])
            continue;
        if (rect[0] >= w->offsetX + mx && rect[1] >= w->offsetY + my && rect[2] + mx <= w->offsetX + w->width &&
            rect[3] + my <= w->offsetY + w->height)
            return m;
    }
    return MISSIONS;
}

// Child 3 of a test: another window's mission dialog.
uint32_t s_wmDialogMission = MISSIONS;
int WmDialogProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == GM_MAP_WORLD_DIALOG_MSG_GET_MISSION && param1) {
        uint32_t* words = reinterpret_cast<uint32_t*>(param1);
        words[0] = s_wmDialogMission;
        words[1] = 2;
        words[2] = 0;
        words[3] = 1;
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmMapWorld : public GmMapScreenTest {
protected:
    void SetUp() override {
        GmMapScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        m_mission = *MissionCliGetContext();
        // The state machine's screens stay out of the way: one unit square.
        m_game = Create("Game", UiGameProc, {0, 0, 1, 1});
        ASSERT_TRUE(m_game);
        m_place = WmFindMission(WM_WORLD);
        ASSERT_LT(m_place, (unsigned)MISSIONS);
        InMission(m_place);
    }
    void TearDown() override {
        if (m_frame && FrameIsValid(m_frame))
            FrameDestroy(m_frame);
        if (m_game && FrameIsValid(m_game))
            FrameDestroy(m_game);
        ManagerSetFocus(0, 0);
        if (m_views)
            AgentViewShutdown();
        *MissionCliGetContext() = m_mission;
        GmMapScreenTest::TearDown();
    }
    void InMission(unsigned mission) {
        MissionCliGetContext()->missionId = mission;
        MissionCliGetContext()->prevMissionId = mission;
        MissionCliGetContext()->mapKind = MISSION_MAP_OUTPOST;
        // On a game server: travel goes out on the game connection.
        MissionCliGetContext()->playerFlags |= PLAYER_FLAG_CONNECTED;
    }
    // The controlled character standing at the world point, its view made.
    void EnterPlayer(float x, float y) {
        if (!m_views) {
            AgentViewInitialize();
            m_views = true;
        }
        auto b = CharCliTestBits;
        Deliver({0xF3, WM_TEAM});
        Deliver({0x21, WM_AGENT, CHAR_CLASS_PLAYER_BASE + WM_PLAYER, QV_AGENTDEF_CHAR, AGENT_FLAG_PATHING, b(x), b(y),
                 0, b(1), b(0), 1, b(100), b(1), b(50), WM_TEAM, b(0), 0, 0, WM_START, 0, b(0), b(0), b(0), b(0), 0,
                 0, b(0), b(0), 0});
        Deliver({0x23, WM_AGENT, 1});
        AgentUpdate(0);
        AgentViewUpdate(0.0f);
        ASSERT_TRUE(AgentViewIsAgentValid(WM_AGENT));
    }
    void UnlockWorld(unsigned world) {
        unsigned count = 0;
        const uint32_t* missions = ConstMissionGetWorldMissions(world, &count);
        for (unsigned i = 0; i < count; ++i)
            Deliver({0x9A, missions[i], 0});
    }
    const CMapWorld* Open(unsigned world) {
        m_frame = Create("world", GmMapWorldProc, {0, 0, (float)WIDTH, (float)HEIGHT}, 0,
                         reinterpret_cast<void*>((uintptr_t)world));
        FrameSendMessage(m_frame, GM_MAP_WORLD_MSG_MOUSE_ENABLE, 1, 0);
        Step();
        Step();
        return GmMapWorldGet(m_frame);
    }
    unsigned Tag(unsigned mission) const { return FrameGetChild(m_frame, GM_MAP_WORLD_CHILD_TAG_FIRST + mission); }
    std::vector<unsigned> Tags() const {
        std::vector<unsigned> out;
        unsigned count = 0;
        const uint32_t* missions = ConstMissionGetWorldMissions(GmMapWorldGet(m_frame)->world, &count);
        for (unsigned i = 0; i < count; ++i)
            if (Tag(missions[i]))
                out.push_back(missions[i]);
        return out;
    }
    bool AllTagsEnabled(bool enabled) const {
        for (unsigned m : Tags())
            if (FrameIsEnabled(Tag(m)) != enabled)
                return false;
        return true;
    }
    // The root-unit point of a map point in the open world map.
    FramePointF RootOf(const MathVec2& p) const {
        const CMapWorld* w = GmMapWorldGet(m_frame);
        const GrRect& r = w->visible;
        const FrameRectF f = RectOf(m_frame);
        return {f.x0 + (p.x - r.x0) / (r.x1 - r.x0) * w->width, f.y0 + (1 - (p.y - r.y0) / (r.y1 - r.y0)) * w->height};
    }
    FramePointF RootOfMission(unsigned mission) const {
        MathVec2 at;
        GmMapGetMissionLocation(&at, mission);
        return RootOf(at);
    }
    bool Raised(unsigned frameId, unsigned notifyId) const {
        for (const Notification& n : m_notifications)
            if (n.frameId == frameId && n.notifyId == notifyId)
                return true;
        return false;
    }
    bool Logged(LogQueue* log, const wchar_t* part) {
        bool found = false;
        int severity = 0;
        while (const wchar_t* line = LogQueueRead(log, &severity))
            found = found || wcsstr(line, part);
        return found;
    }
    // A point of the frame (root units) over no child: the map itself.
    FramePointF FreePoint() const {
        for (float y = 200; y < HEIGHT - 200; y += 23)
            for (float x = 200; x < WIDTH - 200; x += 31) {
                bool free = true;
                for (unsigned r = FrameGetRelation(m_frame, FRAME_REL_CHILD_FIRST, 0); r && free;
                     r = FrameGetRelation(m_frame, FRAME_REL_CHILD_NEXT, r)) {
                    const FrameRectF c = RectOf(r);
                    free = !(x >= c.x0 - 4 && x < c.x1 + 4 && y >= c.y0 - 4 && y < c.y1 + 4);
                }
                if (free)
                    return {x, y};
            }
        ADD_FAILURE() << "no free point";
        return {10, 10};
    }
    bool RunUntilSent(unsigned id) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Has(id);
        });
    }
    // Tags whose centre lies on the screen.
    std::vector<unsigned> TagsOnScreen() const {
        std::vector<unsigned> out;
        for (unsigned m : Tags()) {
            const FramePointF c = CentreOf(Tag(m));
            if (c.x > 20 && c.x < WIDTH - 20 && c.y > 20 && c.y < HEIGHT - 20)
                out.push_back(m);
        }
        return out;
    }

    MissionClientContext m_mission;
    unsigned m_game = 0, m_frame = 0, m_place = MISSIONS;
    bool m_views = false;
};

// From the detail view of a large world: a held press zooms out when the
// 0.2 s timer fires; the blend follows 3q^2 - 2q^3 over 0.4 s, the phases
// change at 0.2 and 0.6, the tags are disabled until the overview is idle;
// a click in the overview zooms in to the clicked point with the phases at
// 0.4 and 0.8 and the tags faded out and back in.
TEST_F(QvUiGmMapWorld, ZoomAndFadeOnSteppedTime) {
    UnlockWorld(WM_WORLD);
    EnterPlayer(0, 0);
    const CMapWorld* w = Open(WM_WORLD);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->large);
    ASSERT_EQ((unsigned)MAP_WORLD_STATE_DETAIL, w->state);
    ASSERT_FALSE(Tags().empty());
    EXPECT_TRUE(AllTagsEnabled(true));

    const FramePointF centre = FreePoint();
    MouseDown(0, centre.x, centre.y);
    Step(100);
    EXPECT_EQ((unsigned)MAP_WORLD_STATE_DETAIL, w->state) << "not before 0.2 s";
    Step(100);
    ASSERT_EQ((unsigned)MAP_WORLD_STATE_ZOOM_OUT, w->state) << "the timer fired with the button held";
    MouseUp(0, centre.x, centre.y);
    EXPECT_TRUE(AllTagsEnabled(false));
    float lastM = 2;
    while (w->state == MAP_WORLD_STATE_ZOOM_OUT) {
        const float p = w->progress;
        EXPECT_NEAR(GmMapWorldEase(1 - p), w->m, 1e-4f) << p;
        EXPECT_EQ(p < 0.2f ? 0u : p < 0.6f ? 1u : 2u, w->phase) << p;
        EXPECT_LE(w->m, lastM);
        lastM = w->m;
        EXPECT_TRUE(AllTagsEnabled(false));
        Step(20);
    }
    ASSERT_EQ((unsigned)MAP_WORLD_STATE_OVERVIEW, w->state);
    EXPECT_EQ(0.0f, w->m);
    Step(200);
    EXPECT_TRUE(AllTagsEnabled(true));
    // At overview the world's bounds fill the frame along the chosen axis.
    EXPECT_NEAR((float)(w->bounds.x1 - w->bounds.x0), w->visible.x1 - w->visible.x0, 1.0f);
    SaveScreen(Screen(), "world_map_overview.bmp");

    // Zoom in to a point left of the centre.
    const FramePointF at = FreePoint();
    const float px = at.x - RectOf(m_frame).x0, py = at.y - RectOf(m_frame).y0;
    const MathVec2 target = {w->visible.x0 + px / w->width * (w->visible.x1 - w->visible.x0),
                             w->visible.y0 + (1 - py / w->height) * (w->visible.y1 - w->visible.y0)};
    MouseDown(0, at.x, at.y);
    ASSERT_EQ((unsigned)MAP_WORLD_STATE_ZOOM_IN, w->state);
    MouseUp(0, at.x, at.y);
    const unsigned someTag = Tags().front();
    Step(60);
    const float fading = FrameGetOpacity(Tag(someTag));
    EXPECT_GT(fading, 0.05f);
    EXPECT_LT(fading, 0.9f);
    Step(160);
    EXPECT_NEAR(0.0f, FrameGetOpacity(Tag(someTag)), 0.01f) << "faded out over 0.16 s";
    while (w->state == MAP_WORLD_STATE_ZOOM_IN) {
        const float p = w->progress;
        EXPECT_NEAR(GmMapWorldEase(p), w->m, 1e-4f) << p;
        EXPECT_EQ(p < 0.4f ? 2u : p < 0.8f ? 1u : 0u, w->phase) << p;
        EXPECT_TRUE(AllTagsEnabled(false));
        Step(20);
    }
    ASSERT_EQ((unsigned)MAP_WORLD_STATE_DETAIL, w->state);
    EXPECT_EQ(1.0f, w->m);
    Step(100);
    EXPECT_TRUE(AllTagsEnabled(true));
    for (unsigned m : Tags())
        EXPECT_NEAR(1.0f, FrameGetOpacity(Tag(m)), 0.01f) << m;
    // The clicked point became the centre (as far as the bounds allow).
    EXPECT_NEAR(std::max(target.x, (float)w->bounds.x0 + w->width / 2), w->spring.current[0], 1.0f);
}

// Moving 3 pixels with the button held pans instead of zooming out; the
// release ends the pan.  A small world never zooms out.
TEST_F(QvUiGmMapWorld, ShortMovePansAndSmallWorldsStay) {
    EnterPlayer(0, 0);
    const CMapWorld* w = Open(WM_WORLD);
    ASSERT_EQ((unsigned)MAP_WORLD_STATE_DETAIL, w->state);
    const FramePointF c = FreePoint();
    const float cx = w->spring.current[0], cy = w->spring.current[1];
    MouseDown(0, c.x, c.y);
    MouseMove(c.x + 1, c.y);
    EXPECT_EQ((unsigned)MAP_WORLD_STATE_DETAIL, w->state) << "one pixel is a click";
    MouseMove(c.x + 3, c.y);
    ASSERT_EQ((unsigned)MAP_WORLD_STATE_PAN, w->state);
    MouseMove(c.x + 43, c.y - 20);
    Step(300);
    EXPECT_EQ((unsigned)MAP_WORLD_STATE_PAN, w->state) << "the timer was cancelled";
    // The pan follows from the move that started it (3 pixels in).
    EXPECT_NEAR(cx - 40, w->spring.current[0], 1.5f);
    EXPECT_NEAR(cy - 20, w->spring.current[1], 1.5f);
    MouseUp(0, c.x + 43, c.y - 20);
    EXPECT_EQ((unsigned)MAP_WORLD_STATE_DETAIL, w->state);

    FrameDestroy(m_frame);
    Step();
    const unsigned small = WmFindMission(WM_SMALL_WORLD, 0, 0);
    ASSERT_LT(small, (unsigned)MISSIONS);
    InMission(small);
    w = Open(WM_SMALL_WORLD);
    ASSERT_FALSE(w->large);
    EXPECT_EQ((unsigned)MAP_WORLD_STATE_DETAIL, w->state);
    const FramePointF free = FreePoint();
    Click(free.x, free.y);
    Step(300);
    EXPECT_EQ((unsigned)MAP_WORLD_STATE_DETAIL, w->state);
}

// The tags a world wants, as a table of records; and in the detail view
// exactly the wanted missions within the 200 / 100 pixel margin have tags.
TEST_F(QvUiGmMapWorld, TagsWanted) {
    const unsigned plain = m_place;
    const unsigned other = WmFindMission(0);
    ASSERT_LT(other, (unsigned)MISSIONS);
    Deliver({0x9A, plain, 0});
    ConstMission* noPoint = Replace(other);
    memset(noPoint->mapRects, 0, sizeof noPoint->mapRects);
    noPoint->mapPosition[0] = noPoint->mapPosition[1] = 0;
    PutRecords();
    struct {
        const char* name;
        unsigned mission;
        bool ports, restricted, wanted;
    } cases[] = {
        {"unlocked with a point", plain, false, false, true},
        {"no point at all", other, false, false, false},
        {"restricted, not a hall", plain, false, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.wanted, GmMapWorldTagWanted(c.mission, c.ports, c.restricted)) << c.name;
    {
        ConstMission* ported = Replace(plain);
        ported->flags |= 0x10000;
        ConstMission* hall = Replace(WmFindMission(3));
        hall->type = 4;
        PutRecords();
        EXPECT_FALSE(GmMapWorldTagWanted(plain, false, false)) << "reached through ports, none open";
        EXPECT_TRUE(GmMapWorldTagWanted(plain, true, false)) << "reached through ports";
        EXPECT_FALSE(GmMapWorldTagWanted(m_replaced.back(), false, true)) << "another guild's hall";
        ConstMissionSetTestRecord(plain, nullptr);
        ConstMissionSetTestRecord(m_replaced.back(), nullptr);
    }

    UnlockWorld(WM_WORLD);
    EnterPlayer(0, 0);
    const CMapWorld* w = Open(WM_WORLD);
    ASSERT_EQ((unsigned)MAP_WORLD_STATE_DETAIL, w->state);
    const GrRect& r = w->visible;
    const float mx = 200.0f / w->width * (r.x1 - r.x0), my = 100.0f / w->height * (r.y1 - r.y0);
    unsigned count = 0, inside = 0;
    const uint32_t* missions = ConstMissionGetWorldMissions(WM_WORLD, &count);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned m = missions[i];
        MathVec2 at;
        GmMapGetMissionLocation(&at, m);
        const bool within = at.x >= r.x0 - mx && at.x < r.x1 + mx && at.y >= r.y0 - my && at.y < r.y1 + my;
        const bool wanted = within && GmMapWorldTagWanted(m, false, false);
        EXPECT_EQ(wanted, Tag(m) != 0) << m;
        inside += wanted;
    }
    EXPECT_GT(inside, 0u);
}

// A tag click opens the information window beside it; Travel goes out as
// the Game frame's request and the world map closes half a second later;
// a double activation travels with the preferred district; a dialog that
// reports no mission is refused with a log line; a mission reached through
// ports is never travelled to directly.
TEST_F(QvUiGmMapWorld, TravelFromTagsAndDialogs) {
    UnlockWorld(WM_WORLD);
    EnterPlayer(0, 0);
    const CMapWorld* w = Open(WM_WORLD);
    std::vector<unsigned> shown = TagsOnScreen();
    ASSERT_FALSE(shown.empty());
    const unsigned target = shown.front();
    ASSERT_TRUE(GmMapGetMissionAccess(target) & GM_MAP_ACCESS_TRAVEL);
    Click(Tag(target));
    Step();
    const unsigned info = FrameGetChild(m_frame, GM_MAP_WORLD_CHILD_INFO);
    ASSERT_TRUE(info);
    const ConstMission* record = ConstMissionGet(target);
    const FramePointF p = RootOf({(float)record->mapPosition[0], (float)record->mapPosition[1]});
    const FrameRectF ir = RectOf(info);
    const float px = p.x - RectOf(m_frame).x0, py = p.y - RectOf(m_frame).y0;
    EXPECT_NEAR(px < w->width / 2 ? p.x + 28 : p.x - (ir.x1 - ir.x0) - 28, ir.x0, 1.5f);
    EXPECT_NEAR(py < w->height / 2 ? p.y + 28 : p.y - (ir.y1 - ir.y0) - 28, ir.y0, 1.5f);

    m_notifications.clear();
    m_server.ClearMessages();
    Click(FrameGetChild(info, GM_MAP_INFO_CHILD_TRAVEL));
    Step();
    const UiGameTravelRequest* travel = UiGameGetLastTravel();
    EXPECT_EQ((uint32_t)UI_TRAVEL_MAP, travel->kind);
    EXPECT_EQ(target, travel->mapId);
    // The Game frame's request on the game connection.
    ASSERT_TRUE(RunUntilSent(185));
    EXPECT_EQ(target, m_server.Last(185).U32(4));
    EXPECT_FALSE(FrameIsValid(info));
    EXPECT_FALSE(Raised(m_frame, GM_MAP_WORLD_NOTIFY_CLOSE));
    Step(300);
    Step(300);
    EXPECT_TRUE(Raised(m_frame, GM_MAP_WORLD_NOTIFY_CLOSE)) << "closed half a second later";

    // A double activation: the preferred district.
    const unsigned second = shown.size() > 1 ? shown[1] : target;
    unsigned territory = 0, language = 0;
    UiGetPreferredDistrict(second, &territory, &language);
    FrameNotify(Tag(second), GM_MAP_TAG_NOTIFY_DOUBLE_CLICK, 0, 0);
    Step();
    travel = UiGameGetLastTravel();
    EXPECT_EQ(second, travel->mapId);
    EXPECT_EQ(territory, travel->territory);
    EXPECT_EQ(language, travel->language);
    EXPECT_EQ(0u, travel->district);

    // Another window's dialog: its mission is used as it comes, but "no
    // mission" is refused with a log line.
    const unsigned dialog = FrameCreate(m_frame, 0, GM_MAP_WORLD_CHILD_DIALOG, WmDialogProc, nullptr, L"Dialog");
    ASSERT_TRUE(dialog);
    s_wmDialogMission = MISSIONS;
    LogQueue* log = LogQueueOpen(0);
    const UiGameTravelRequest before = *UiGameGetLastTravel();
    FrameNotify(dialog, GM_MAP_WORLD_DIALOG_NOTIFY_CHOSEN, 0, 0);
    Step();
    EXPECT_EQ(before.mapId, UiGameGetLastTravel()->mapId);
    EXPECT_TRUE(Logged(log, L"chose no mission"));
    LogQueueClose(log);
    s_wmDialogMission = m_place;
    FrameNotify(dialog, GM_MAP_WORLD_DIALOG_NOTIFY_CHOSEN, 0, 0);
    Step();
    EXPECT_EQ(m_place, UiGameGetLastTravel()->mapId);
    EXPECT_EQ(2u, UiGameGetLastTravel()->territory);
    EXPECT_EQ(1u, UiGameGetLastTravel()->district);

    // Reached through ports: no travel of its own.
    ConstMission* ported = Replace(second);
    ported->flags |= 0x10000;
    PutRecords();
    s_wmDialogMission = second;
    const uint32_t last = UiGameGetLastTravel()->mapId;
    FrameNotify(dialog, GM_MAP_WORLD_DIALOG_NOTIFY_CHOSEN, 0, 0);
    Step();
    EXPECT_EQ(last, UiGameGetLastTravel()->mapId);
}

// The active quest's marker, the arrow on the character and an open
// information window, with every tag centred on its location:
// "world_map.bmp".  Then the inset of an area below the world's bounds:
// its button, preference flag 70, the arrow hidden while it is open.
TEST_F(QvUiGmMapWorld, QuestMarkerArrowInsetAndPicture) {
    UnlockWorld(WM_WORLD);
    EnterPlayer(0, 0);
    const CMapWorld* w = Open(WM_WORLD);
    // A quest at the character's feet, made current.
    auto b = CharCliTestBits;
    FencedRecord(TestRecord(80).U32(41).U32(0x20).Text(8, L"").Text(8, L"Quest").Text(8, L"").U32(MISSIONS));
    FencedRecord(TestRecord(83).U32(41).U32(b(0)).U32(b(0)).U32(0).U32(m_place));
    Step();
    EXPECT_TRUE(!isinf(w->view->m_markers[1].pos.x)) << "the marker of a quest of this mission";
    EXPECT_EQ(41, w->view->m_markerIndex);
    const unsigned arrow = FrameGetChild(m_frame, GM_MAP_WORLD_CHILD_ARROW);
    ASSERT_TRUE(arrow);
    EXPECT_TRUE(FrameIsShown(arrow));
    MathVec2 focus;
    GmMapWorldToMap(&focus, w->areaRect, MathVec2{0, 0});
    const FramePointF a = RootOf(focus);
    EXPECT_NEAR(a.x, CentreOf(arrow).x, 1.5f);
    EXPECT_NEAR(a.y, CentreOf(arrow).y, 1.5f);

    const std::vector<unsigned> shown = TagsOnScreen();
    ASSERT_FALSE(shown.empty());
    Click(Tag(shown.front()));
    Step();
    ASSERT_TRUE(FrameGetChild(m_frame, GM_MAP_WORLD_CHILD_INFO));
    for (unsigned m : Tags()) {
        const FramePointF want = RootOfMission(m), got = CentreOf(Tag(m));
        EXPECT_NEAR(want.x, got.x, 1.5f) << m;
        EXPECT_NEAR(want.y, got.y, 1.5f) << m;
    }
    SaveScreen(Screen(), "world_map.bmp");
    FrameDestroy(m_frame);
    Step();

    // An area below the world's bounds, its point on the picture.
    ConstMission* below = Replace(m_place);
    const ConstWorld* world = ConstWorldGet(WM_WORLD);
    const uint32_t y = world->offsetY + world->height + 100;
    below->mapRects[1] = y;
    below->mapRects[3] = y + 200;
    below->mapPosition[0] = 1500;
    below->mapPosition[1] = world->offsetY + world->height - 300;
    PutRecords();
    PrefSetFlag(GM_MAP_WORLD_PREF_INSET, 0);
    w = Open(WM_WORLD);
    ASSERT_TRUE(w->outsideBounds);
    const unsigned button = FrameGetChild(m_frame, GM_MAP_WORLD_CHILD_INSET_BUTTON);
    ASSERT_TRUE(button);
    EXPECT_FALSE(FrameGetChild(m_frame, GM_MAP_WORLD_CHILD_INSET));
    Click(button);
    Step();
    const unsigned inset = FrameGetChild(m_frame, GM_MAP_WORLD_CHILD_INSET);
    ASSERT_TRUE(inset);
    EXPECT_EQ(1u, PrefGetFlag(GM_MAP_WORLD_PREF_INSET));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_frame, GM_MAP_WORLD_CHILD_ARROW)));
    // The inset opens again with the world map.
    FrameDestroy(m_frame);
    Step();
    w = Open(WM_WORLD);
    EXPECT_TRUE(FrameGetChild(m_frame, GM_MAP_WORLD_CHILD_INSET));
    Click(FrameGetChild(m_frame, GM_MAP_WORLD_CHILD_INSET_BUTTON));
    Step();
    EXPECT_FALSE(FrameGetChild(m_frame, GM_MAP_WORLD_CHILD_INSET));
    EXPECT_EQ(0u, PrefGetFlag(GM_MAP_WORLD_PREF_INSET));
}

}  // namespace
