// The start menu and the key commands on the real game view: the Game
// frame creates the game view on a flat map with the player's character
// from the test game server; clicks, drags and keys go to the game window
// through the frame system's own dispatch and key map, and the server
// records what the client sends.
//
// The suites take the pointer (they run in the client entry, on a display
// of its own).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framesys.h"
#include "engine/map/map.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlload.h"
#include "qv/agentview/agentmsg.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charcliint.h"
#include "qv/comm/commcli.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmstartmenu.h"
#include "qv/ui/game/gmstartmenuicon.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmviewkeys.h"
#include "qv/ui/game/gmwalk.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/char/cli/charclitest.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    SMT_AGENT = 5,
    SMT_PLAYER = 3,
    SMT_TEAM = 0x6F776E74,
    SMT_START = 1000,
    SMT_STR_PLAIN = 8,
    SMT_MSG_MOVE = 0x44,            // keyboard walking along a direction
    SMT_GROUND = 0x07E0,
    SMT_PREF_ICON_INVENTORY = 42,
    SMT_PREF_ICON_FRIENDS = 39,
};
const uint32_t SMT_BAR_ART[4] = {0xFF2060C0u, 0xFF3070D0u, 0xFF1040A0u, 0xFF4080E0u};
const uint32_t SMT_LIST_BACKDROP = 0xFF604830u;

uint32_t SmtIconColour(unsigned cell) {
    return 0xFF000000u | (0x40 + (cell * 37) % 0xC0) << 16 | (0x30 + (cell * 53) % 0xC0) << 8 | 0x20;
}

// The windows the items open stand in for the real ones.
std::vector<unsigned> s_smtOpened;
int SmtWindowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        s_smtOpened.push_back(FrameGetChildId(hdr->frameId));
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY)
        if (const FrameSizeQuery* q = (const FrameSizeQuery*)param1) {
            *q->result = {200, 150};
            return 1;
        }
    return FrameDefProc(hdr, param1, param2);
}
const unsigned s_smtRows[] = {DLG_INVENTORY, DLG_ATTRIBUTES, DLG_MAP_WINDOW, DLG_FRIENDS};

// Records the select broadcasts {flags, id}.
std::vector<std::pair<unsigned, uint32_t>> s_smtSelects;
int SmtSelectProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        FrameRegisterMessage(hdr->frameId, GM_KEYS_UI_SELECT_AGENT);
        FrameRegisterMessage(hdr->frameId, GM_KEYS_UI_SELECT_PLAYER);
    }
    if ((hdr->msgId == GM_KEYS_UI_SELECT_AGENT || hdr->msgId == GM_KEYS_UI_SELECT_PLAYER) && param1) {
        const uint32_t* w = (const uint32_t*)param1;
        s_smtSelects.push_back({hdr->msgId, w[1]});
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGameWalkStartMenu : public GmViewScreenTest {
protected:
    QvUiGameWalkStartMenu() { m_stringsPerFile = 2048; }
    void BeforeWorld() override {
        m_start = SMT_START;
        m_ground = SMT_GROUND;
        m_world.m_syncTextures = false;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[SMT_STR_PLAIN] = L"%str1%";
        const std::pair<unsigned, const wchar_t*> texts[] = {
            {843, L"All bags"}, {844, L"Attributes"}, {846, L"Options"}, {847, L"Friends"}, {848, L"Guild"},
            {849, L"Inventory"}, {850, L"Mission map"}, {851, L"World map"}, {852, L"Observe"},
            {854, L"Close"}, {856, L"Quests"}, {1151, L"Scores"}, {842, L"Menu"}, {749, L"Menu"}};
        for (const auto& t : texts)
            strings[t.first] = t.second;
        SetStrings(0, strings);
        ASSERT_TRUE(TestWriteArt(GM_START_MENU_BAR_ART, 128, 128, [](unsigned, unsigned y) {
            return y < 108 ? SMT_BAR_ART[y / 27] : 0xFF000000u;
        }));
        ASSERT_TRUE(TestWriteCellArt(GM_START_MENU_ICON_ART, 256, 256, 24, 24, SmtIconColour));
        ASSERT_TRUE(TestWriteArt(UI_ART_PANEL, 32, 32, [](unsigned, unsigned) { return SMT_LIST_BACKDROP; }));
    }
    void OnPrefs() override {
        for (unsigned pref = 35; pref <= 50; ++pref)
            PrefResetWindow(pref);
        // Windows left open by another test would come back with the view.
        for (unsigned row = 0; row < DLG_COUNT; ++row)
            if (const GmFloatingDialog* d = DialogGetRow(row))
                if (d->prefWindow != GM_DLG_PREF_NONE)
                    PrefResetWindow(d->prefWindow);
    }
    void BeforeGame() override {
        for (unsigned row : s_smtRows)
            DialogSetTestProc(row, SmtWindowProc);
        s_smtOpened.clear();
        s_smtSelects.clear();
    }
    void AfterGame() override {
        for (unsigned row : s_smtRows)
            DialogSetTestProc(row, nullptr);
    }

    void EnterAgent(uint32_t agent, uint32_t playerId, float x, float y) {
        GmViewScreenTest::EnterAgent(agent, playerId, x, y, SMT_TEAM);
        Step();
    }
    void PlayerRecord(uint32_t playerId, uint32_t agent, const wchar_t* name) {
        DeliverRecord(GmViewScreenTest::PlayerRecord(playerId, agent, name));
        Step();
    }
    void EnterPlayer() {
        Deliver({0xF3, SMT_TEAM});
        EnterAgent(SMT_AGENT, SMT_PLAYER, 0, 0);
        Deliver({0x23, SMT_AGENT, 1});
        DeliverRecord(GmViewScreenTest::PlayerRecord(SMT_PLAYER, SMT_AGENT, L"Viewer"));
        Step();
        ASSERT_TRUE(AgentViewIsAgentValid(SMT_AGENT));
    }
    // The game view in an outpost of a plain mission unless told otherwise,
    // its start-menu button at the bottom left.
    void CreateView() {
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        m_bar = FrameGetChild(m_view, GM_VIEW_CODE_START_MENU_BAR);
        ASSERT_NE(0u, m_bar);
        const FramePointF at = {12, 12};
        const FrameSizeF size = {GM_START_MENU_BAR_WIDTH, GM_START_MENU_BAR_HEIGHT};
        FrameSetPlacementEx(m_bar, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        FrameBroadcastMessage(GM_VIEW_UI_CAMERA_AGENT, SMT_AGENT, 0);
        FrameBroadcastMessage(GM_VIEW_UI_WALK_PLAYER, SMT_PLAYER, 0);
        Step();
        Step();
    }
    void SetMission(unsigned mapKind, bool (*test)(const ConstMission&)) {
        for (unsigned id = 0; id < MISSIONS; ++id)
            if (test(*ConstMissionGet(id))) {
                MissionCliGetContext()->missionId = id;
                MissionCliGetContext()->mapKind = mapKind;
                return;
            }
        FAIL() << "no mission for the case";
    }
    static bool Plain(const ConstMission& m) { return m.type != 4 && !(m.flags & 0xC0000) && m.data0 != 5; }

    unsigned List() { return GmStartMenuGetList(m_bar); }
    // The open list overlaps the button's upper 15 units: the button is
    // pressed in the strip below that.
    void ClickBar() {
        const FrameRectF r = RectOf(m_bar);
        Click((r.x0 + r.x1) / 2, r.y0 + 3);
    }
    bool Opened(unsigned code) {
        for (unsigned c : s_smtOpened)
            if (c == code)
                return true;
        return false;
    }

    unsigned m_bar = 0;
};

}  // namespace

// The button opens the list: the shown items of an outpost in the table's
// order with three separators, stacked at one width of at least 180, the
// list over the button overlapping it by 15 and aligned with its left
// side; the key label of a bound item; unusable items in grey.  Items
// dragged out become icons anchored to the nearer edges, stored, and back
// in the next game view; an icon dragged onto the button is removed for
// good; clicking an icon and choosing an item open their windows.
TEST_F(QvUiGameWalkStartMenu, ButtonListAndIcons) {
    SetMission(0, Plain);
    MapKey(SCAN_C, 139);
    EnterPlayer();
    CreateView();
    ClickBar();
    ASSERT_TRUE(StepUntil([&] { return List() != 0; }, 10));
    const unsigned list = List();
    for (unsigned i = 0; i < 6; ++i)
        Step();

    // Order and separators.
    std::vector<unsigned> ids;
    for (unsigned c = FrameGetRelation(list, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelation(list, FRAME_REL_CHILD_NEXT, c))
        ids.push_back(FrameGetChildId(c));
    const unsigned S = 100;
    const std::vector<unsigned> expected = {3, 12, 6, S, 16, 14, 5, 4, S + 1, 10, 9, 8, S + 2, 15, 2, 0, 7, 1};
    EXPECT_EQ(expected, ids);

    // Rectangles: stacked, one width, over the button by 15.
    const FrameRectF barRect = RectOf(m_bar), listRect = RectOf(list);
    float top = -1, width = -1;
    for (unsigned c = FrameGetRelation(list, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelation(list, FRAME_REL_CHILD_NEXT, c)) {
        const FrameRectF r = RectOf(c);
        if (top >= 0) {
            EXPECT_NEAR(top, r.y1, 0.5f) << "child " << FrameGetChildId(c);
            EXPECT_NEAR(width, r.x1 - r.x0, 0.5f);
        }
        top = r.y0;
        width = r.x1 - r.x0;
        if (FrameGetChildId(c) < START_MENU_ITEMS) {
            EXPECT_NEAR(24.0f, r.y1 - r.y0, 0.5f);
        }
    }
    EXPECT_GE(width, 180.0f);
    // (Rectangles snap outward to whole pixels.)
    EXPECT_NEAR(barRect.y1 - 15, listRect.y0, 1.0f) << "the list overlaps the button by 15";
    EXPECT_NEAR(barRect.x0, listRect.x0, 1.0f) << "left-aligned in the left half";
    const unsigned inventory = FrameGetChild(list, START_MENU_INVENTORY);
    ASSERT_NE(0u, inventory);
    EXPECT_NE(0u, FrameGetChild(inventory, GM_START_MENU_ITEM_CHILD_KEY)) << "a key is bound to the inventory";
    EXPECT_EQ(0u, FrameGetChild(FrameGetChild(list, START_MENU_GUILD), GM_START_MENU_ITEM_CHILD_KEY));
    uint32_t colour = 0;
    FrameSendMessage(FrameGetChild(FrameGetChild(list, START_MENU_SCORE_CHART), GM_START_MENU_ITEM_CHILD_LABEL),
                     CTLTEXT_MSG_GET_COLOR, 0, (uintptr_t)&colour);
    EXPECT_EQ(0xFFA0A0A0u, colour) << "scores are not usable without a score entry";

    // The inventory out to the upper right, the friends to the upper left.
    Drag(CentreOf(inventory), {900, 600}, 6);
    EXPECT_EQ(0u, List()) << "a drag out closes the list";
    const unsigned invIcon = FrameGetChild(m_view, START_MENU_ICON_CODE_BASE + START_MENU_INVENTORY);
    ASSERT_NE(0u, invIcon);
    PrefWindow pref = {};
    PrefGetWindow(SMT_PREF_ICON_INVENTORY, &pref);
    // The frame's anchors as the preference stores them (frame 0x2 as 0x4,
    // 0x4 as 0x20, 0x8 as 0x10, 0x10 as 0x8): the upper right is the
    // frame's right (0x8) and top (0x10).
    EXPECT_EQ((uint32_t)(PREF_WINDOW_VISIBLE | 0x10 | 0x8), pref.flags);
    EXPECT_NEAR(900.0f, CentreOf(invIcon).x, 2.0f);
    EXPECT_NEAR(600.0f, CentreOf(invIcon).y, 2.0f);
    ClickBar();
    ASSERT_NE(0u, List());
    Step();
    Drag(CentreOf(FrameGetChild(List(), START_MENU_FRIENDS)), {60, 700}, 6);
    const unsigned friendsIcon = FrameGetChild(m_view, START_MENU_ICON_CODE_BASE + START_MENU_FRIENDS);
    ASSERT_NE(0u, friendsIcon);
    PrefGetWindow(SMT_PREF_ICON_FRIENDS, &pref);
    EXPECT_EQ((uint32_t)(PREF_WINDOW_VISIBLE | 0x4 | 0x8), pref.flags) << "the frame's left and top";

    // The picture: the list open over the button, the two icons.
    ClickBar();
    ASSERT_NE(0u, List());
    for (unsigned i = 0; i < 4; ++i)
        Step();
    MouseMove(CentreOf(FrameGetChild(List(), START_MENU_QUEST)).x, CentreOf(FrameGetChild(List(), START_MENU_QUEST)).y);
    const std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "start_menu.bmp");
    // The pictures cover their frames: the button's face (checked while the
    // list is open) beside its label, the list's backdrop right of the
    // labels, and each icon to within a unit of its corners (the button
    // control's face insets left them a few pixels in the middle).
    auto isIcon = [&](uint32_t pixel, unsigned image) {
        pixel |= 0xFF000000u;
        return pixel == SmtIconColour(image * 4) || pixel == SmtIconColour(image * 4 + 1);
    };
    const FrameRectF inv = RectOf(invIcon);
    for (const FramePointF& p : {CentreOf(invIcon), FramePointF{inv.x0 + 1.5f, inv.y0 + 1.5f},
                                 FramePointF{inv.x1 - 1.5f, inv.y1 - 1.5f}})
        EXPECT_TRUE(isIcon(PixelAt(screen, p.x, p.y), 1))
            << std::hex << PixelAt(screen, p.x, p.y) << " at " << std::dec << p.x << ", " << p.y
            << " (the inventory's icon image 1)";
    const FrameRectF listIcon = RectOf(FrameGetChild(FrameGetChild(List(), START_MENU_QUEST), GM_START_MENU_ITEM_CHILD_ICON));
    EXPECT_NEAR(21.0f, listIcon.x1 - listIcon.x0, 1.0f);
    EXPECT_TRUE(isIcon(PixelAt(screen, listIcon.x0 + 1.5f, listIcon.y0 + 1.5f), 5)) << "the quests' icon in the list";
    // (The open list covers the button's upper 15 units.)
    const uint32_t face = PixelAt(screen, RectOf(m_bar).x0 + 3, RectOf(m_bar).y0 + 2.5f) | 0xFF000000u;
    EXPECT_TRUE(face == SMT_BAR_ART[2] || face == SMT_BAR_ART[3]) << std::hex << face << " (the checked face)";
    const FrameRectF open = RectOf(List());
    EXPECT_EQ(SMT_LIST_BACKDROP, PixelAt(screen, open.x1 - 4, (open.y0 + open.y1) / 2) | 0xFF000000u)
        << "the list's backdrop";
    EXPECT_EQ(0u, FrameGetChild(0, FRAME_CURSOR_DRAG_CHILD_ID)) << "the dragged picture goes with the drag";
    ClickBar();
    EXPECT_EQ(0u, List());

    // A click on the icon toggles the inventory.
    Click(invIcon);
    Step();
    EXPECT_TRUE(Opened(GM_VIEW_CODE_FIRST_WINDOW + DLG_INVENTORY));
    // A second click closes it again: an open window would come back with
    // the next game view, over the button.
    Click(invIcon);
    Step();
    EXPECT_EQ(0u, FrameGetChild(m_view, GM_VIEW_CODE_FIRST_WINDOW + DLG_INVENTORY));

    // The next game view brings both back at their places.
    const FrameRectF invBefore = RectOf(invIcon);
    FrameDestroy(m_view);
    Step();
    CreateView();
    const unsigned invAgain = FrameGetChild(m_view, START_MENU_ICON_CODE_BASE + START_MENU_INVENTORY);
    ASSERT_NE(0u, invAgain);
    EXPECT_NEAR(invBefore.x0, RectOf(invAgain).x0, 0.5f);
    EXPECT_NEAR(invBefore.y0, RectOf(invAgain).y0, 0.5f);
    const unsigned friendsAgain = FrameGetChild(m_view, START_MENU_ICON_CODE_BASE + START_MENU_FRIENDS);
    ASSERT_NE(0u, friendsAgain);

    // The friends' icon onto the button: removed, and not back.
    Drag(CentreOf(friendsAgain), CentreOf(m_bar), 6);
    EXPECT_EQ(0u, FrameGetChild(m_view, START_MENU_ICON_CODE_BASE + START_MENU_FRIENDS));
    PrefGetWindow(SMT_PREF_ICON_FRIENDS, &pref);
    EXPECT_EQ(3u, pref.flags);
    EXPECT_EQ(0.0f, pref.x1);
    EXPECT_EQ(0.0f, pref.y2);
    FrameDestroy(m_view);
    Step();
    CreateView();
    EXPECT_EQ(0u, FrameGetChild(m_view, START_MENU_ICON_CODE_BASE + START_MENU_FRIENDS));
    EXPECT_NE(0u, FrameGetChild(m_view, START_MENU_ICON_CODE_BASE + START_MENU_INVENTORY));

    // Choosing an item in the list opens its window.
    ClickBar();
    ASSERT_TRUE(StepUntil([&] { return List() != 0; }, 10));
    Step();
    s_smtOpened.clear();
    Click(FrameGetChild(List(), START_MENU_ATTRIBUTES));
    Step();
    EXPECT_TRUE(Opened(GM_VIEW_CODE_FIRST_WINDOW + DLG_ATTRIBUTES));
    EXPECT_EQ(0u, List());
}

// The dispatch stages of a key press on the game view: the start-menu key
// opens the list; a key whose items are all disabled does nothing while
// its window exists; while the mission map covers the view only the map's
// key acts; walking takes its keys; held toggles restore on release.
TEST_F(QvUiGameWalkStartMenu, KeyDispatchStages) {
    SetMission(0, Plain);
    MapKey(SCAN_X, GM_KEY_START_MENU);
    MapKey(SCAN_O, 182);            // the world map
    MapKey(SCAN_A, 138);            // attributes
    MapKey(SCAN_E, GM_KEY_MISSION_MAP);
    MapKey(SCAN_W, GM_WALK_CONTROL_FORWARD);
    MapKey(SCAN_Q, GM_KEY_SUPPRESS_ACTIONS);
    MapKey(SCAN_D, 137);
    EnterPlayer();
    CreateView();

    Key(SCAN_X);
    EXPECT_NE(0u, List()) << "key 303 opens the start menu";
    Key(SCAN_X);
    EXPECT_EQ(0u, List());

    // Stage 4: the world map is disabled in a map of type word 4.
    SetMission(1, [](const ConstMission& m) { return m.type == 4; });
    Key(SCAN_O);
    EXPECT_FALSE(Opened(GM_VIEW_CODE_FIRST_WINDOW + DLG_MAP_WINDOW));
    SetMission(0, Plain);
    Key(SCAN_O);
    EXPECT_TRUE(Opened(GM_VIEW_CODE_FIRST_WINDOW + DLG_MAP_WINDOW));

    // Stage 6: a shown mission map (a stand-in layer frame) covers the view.
    const unsigned map = FrameCreate(m_view, 0, GM_VIEW_CODE_MISSION_MAP, SmtWindowProc, nullptr, L"MissionMap");
    ASSERT_NE(0u, map);
    FrameSetUserData(map, 2);
    Key(SCAN_A);
    EXPECT_FALSE(Opened(GM_VIEW_CODE_FIRST_WINDOW + DLG_ATTRIBUTES));
    Key(SCAN_E);
    EXPECT_EQ(1u, FrameGetUserData(map)) << "the map's key fades it out";
    Key(SCAN_A);
    EXPECT_TRUE(Opened(GM_VIEW_CODE_FIRST_WINDOW + DLG_ATTRIBUTES));
    Key(SCAN_E);
    EXPECT_EQ(0u, FrameGetUserData(map)) << "fading out: the key opens it again";
    Key(SCAN_E);    // closed while fading in: its timer goes with it
    FrameDestroy(map);
    Step();

    // Stage 7: walking takes its key (and the request reaches the server).
    const unsigned moves = m_server.Count(SMT_MSG_MOVE);
    KeyDown(SCAN_W);
    for (unsigned i = 0; i < 10; ++i)
        Step(32);
    EXPECT_TRUE(GmWalkGetState()->keys[GM_WALK_KEY_FORWARD]);
    KeyUp(SCAN_W);
    Step();
    EXPECT_FALSE(GmWalkGetState()->keys[GM_WALK_KEY_FORWARD]);
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    EXPECT_GT(m_server.Count(SMT_MSG_MOVE), moves);

    // Held toggles.
    KeyDown(SCAN_Q);
    Step();
    EXPECT_TRUE(GmViewGetFlags() & GM_VIEW_FLAG_ACTIONS_SUPPRESSED);
    KeyUp(SCAN_Q);
    Step();
    EXPECT_FALSE(GmViewGetFlags() & GM_VIEW_FLAG_ACTIONS_SUPPRESSED);
    PrefSetFlag(89, 1);
    GmViewChangeFlags(GM_VIEW_FLAG_KIND_GROUP_A, 0);
    KeyDown(SCAN_D);
    Step();
    EXPECT_FALSE(GmViewGetFlags() & GM_VIEW_FLAG_KIND_GROUP_A) << "137 hides the group while held";
    KeyUp(SCAN_D);
    Step();
    EXPECT_TRUE(GmViewGetFlags() & GM_VIEW_FLAG_KIND_GROUP_A);
    PrefSetFlag(89, 0);
}

// A game master's commands need Ctrl and Shift exactly; examining a target
// sends its whole id however many digits it has.
TEST_F(QvUiGameWalkStartMenu, GameMasterCommandsAndExamine) {
    SetMission(0, Plain);
    MapKey(SCAN_C, 41);             // "/.write"
    EnterPlayer();
    const uint32_t examined = 0xFEDCB;      // seven digits, under the agents' id limit
    EnterAgent(examined, 7, 200, 0);
    PlayerRecord(7, examined, L"Examined");
    MissionCliGetContext()->playerFlags |= PLAYER_FLAG_GAME_MASTER;
    CreateView();

    Key(SCAN_C, SCREEN_CTRL);
    Step();
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    EXPECT_EQ(0u, m_server.Count(COMM_MSG_CHAT)) << "Ctrl alone is no game-master command";
    Key(SCAN_C, SCREEN_CTRL | SCREEN_SHIFT);
    Step();
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    ASSERT_EQ(1u, m_server.Count(COMM_MSG_CHAT));
    EXPECT_EQ(std::wstring(L"/.write"), m_server.Last(COMM_MSG_CHAT).Text(8));

    ASSERT_TRUE(AgentViewIsAgentValid(examined));
    AgentViewSetManualTarget(examined);
    Step();
    FrameBroadcastMessage(GM_KEYS_UI_EXAMINE, 0, 0);
    Step();
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    ASSERT_EQ(2u, m_server.Count(COMM_MSG_CHAT));
    const TestLoginMsg examine = m_server.Last(COMM_MSG_CHAT);
    EXPECT_EQ(std::wstring(L"/.examine 1043915"), examine.Text(8));
    EXPECT_EQ(examined, examine.U32(4));

    // Not a game master: nothing.
    MissionCliGetContext()->playerFlags &= ~(uint32_t)PLAYER_FLAG_GAME_MASTER;
    FrameBroadcastMessage(GM_KEYS_UI_EXAMINE, 0, 0);
    Step();
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    EXPECT_EQ(2u, m_server.Count(COMM_MSG_CHAT));
}

// Party targeting: entry n of the own party by its kind; cycling steps
// over the list and skips entries without a view, and with none
// acceptable nothing is chosen.
TEST_F(QvUiGameWalkStartMenu, PartyTargetingAndCycling) {
    SetMission(1, Plain);
    MapKey(SCAN_1, GM_KEY_TARGET_PARTY_0);
    MapKey(SCAN_S, 202);
    EnterPlayer();
    EnterAgent(21, 12, 100, 0);
    PlayerRecord(12, 21, L"Second");
    CreateView();
    Create("probe", SmtSelectProbe, {0, 0, 1, 1});
    ASSERT_TRUE(PartyCliBeginParty(5));
    PartyCliAddMember(5, SMT_PLAYER, 0x7);
    PartyCliAddMember(5, 12, 0);
    PartyCliAddMember(5, 13, 0);        // no agent in this map
    ASSERT_TRUE(PartyCliEndParty(5));
    ASSERT_TRUE(PartyCliSetOwnParty(5, 1));

    Key(SCAN_1);
    ASSERT_EQ(1u, s_smtSelects.size());
    EXPECT_EQ((unsigned)GM_KEYS_UI_SELECT_PLAYER, s_smtSelects[0].first);
    EXPECT_EQ((uint32_t)SMT_PLAYER, s_smtSelects[0].second);

    // From the target (the player's own agent) forward: player 12, then
    // past 13 (no view) round to the player.
    AgentViewSetManualTarget(SMT_AGENT);
    Step();
    s_smtSelects.clear();
    Key(SCAN_S);
    ASSERT_EQ(1u, s_smtSelects.size());
    EXPECT_EQ(12u, s_smtSelects[0].second);
    AgentViewSetManualTarget(21);
    Step();
    s_smtSelects.clear();
    Key(SCAN_S);
    ASSERT_EQ(1u, s_smtSelects.size());
    EXPECT_EQ((uint32_t)SMT_PLAYER, s_smtSelects[0].second) << "13 has no view: skipped";
    PartyCliReset();
}
