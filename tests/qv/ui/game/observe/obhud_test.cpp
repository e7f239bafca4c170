// The observer's heads-up pieces in the real game view: "ObserveAuto"
// turns the automatic camera on and off (camera mode 8, game message 35
// with the state, decoded on the server, preference flag 24) and keeps the
// interface switch in flag 25; the strip of observed teams shows at most
// one roster per 220 units (a strip 500 wide: 3 rosters of 166.67) and
// stays hidden while no observed team has a party; a team button of a
// party without a colour takes colour 7 and, without an emblem, a face of
// one layer made on the real device; the observe panel without teams
// shows no roster; "ObserveAuto" shows at 70 % opacity and at full
// opacity while the mouse is over it.  On a game map the test server
// announces (an observer's map, three teams with their parties' players in
// the world): the strip shows the observed teams' rosters in the
// character client's order, keeps them while the mouse rests on it and
// applies the next list after it left; the observe panel has a button per
// team, the first team's roster shown, and a click on another team's
// button shows that team.  Writes "observed_parties.bmp".
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "engine/frame/framecontent.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/observe/obgameselect.h"
#include "qv/ui/game/gmpartyobserve.h"
#include "qv/ui/game/party/ptobservebutton.h"
#include "qv/ui/game/party/ptobservedpartieshud.h"
#include "qv/ui/uictllook.h"

namespace {

class QvUiObserveHud : public VnPageScreenTest {
protected:
    void MoreStrings(std::vector<std::wstring>& strings) override {
        strings[828] = L"Automatic camera";
        strings[1234] = L"Teams";
        strings[2656] = L"%str1%";
    }
    // An observer on a game map of three teams: the parties 21-23 (team
    // tokens 11-13), their players 11-16 in the world with agents 61-66.
    // Team 11 stands at the arrival point, team 12 near it, team 13 far.
    void ObservedGame() {
        m_server.SendObserverMap(VNP_PLAYER, 1);
        struct {
            uint32_t player, team;
            float x;
            const wchar_t* name;
        } players[] = {{11, 11, 0, L"Ansel Brand"},  {12, 11, 50, L"Brisa Colt"},   {13, 12, 100, L"Corin Dale"},
                       {14, 12, 150, L"Dara Ewing"},  {15, 12, 200, L"Edric Fell"},  {16, 13, 2500, L"Fenna Gale"}};
        for (const auto& p : players) {
            DeliverRecord(PlayerRecord(p.player, 50 + p.player, p.name));
            EnterAgent(50 + p.player, p.player, p.x, 0, p.team);
        }
        m_server.SendGameTeams({{21, 11, 0, L"Red Hawks", {11, 12}},
                                {22, 12, 3, L"Blue Oxen", {13, 14, 15}},
                                {23, 13, 5, L"Grey Owls", {16}}});
        ASSERT_TRUE(m_session->RunUntil([] {
            const MsnTeamTable* teams = MissionCliGetGamePartyTable();
            return MissionCliGetMap() == MISSION_MAP_GAME && teams && teams->m_count == 3 &&
                   PartyCliGetPartyMemberCount(23) == 1;
        })) << "the observed game announced";
        ASSERT_TRUE(MissionCliIsObserver());
    }
    static std::vector<uint32_t> StripParties(unsigned strip) {
        std::vector<uint32_t> parties;
        FrameSendMessage(strip, PT_OBSERVED_STRIP_MSG_PARTIES, 0, (uintptr_t)&parties);
        return parties;
    }
    static unsigned ShownRosters(unsigned strip) {
        unsigned shown = 0;
        for (uint32_t party = 21; party <= 23; ++party) {
            const unsigned roster = FrameGetChild(strip, PT_OBSERVED_ROSTER_CHILD_BASE + party);
            shown += roster && FrameIsShown(roster);
        }
        return shown;
    }
};

}  // namespace

TEST(QvUiObserveRules, RostersPerStripWidth) {
    struct {
        unsigned parties;
        float width;
        unsigned shown;
    } cases[] = {{5, 500, 3}, {2, 500, 2}, {8, 440, 2}, {8, 441, 3}, {3, 0, 0}, {0, 900, 0}};
    for (const auto& k : cases)
        EXPECT_EQ(k.shown, PtObservedRosterCount(k.parties, k.width)) << k.parties << " in " << k.width;
    EXPECT_NEAR(166.67f, 500.0f / PtObservedRosterCount(5, 500), 0.01f);
}

TEST_F(QvUiObserveHud, CameraSwitchAndEmptyStrip) {
    PrefSetFlag(OB_PREF_FLAG_AUTO_CAMERA, 0);
    const unsigned hud = Create("observeAuto", GmObserveAutoProc, {20, 20, 220, 120});
    ASSERT_NE(0u, hud);
    const unsigned check = FrameGetChild(hud, OB_HUD_CHILD_CAMERA);
    ASSERT_NE(0u, check);
    int checked = 1;
    FrameSendMessage(check, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    EXPECT_EQ(0, checked);
    EXPECT_NE(0u, FrameGetChild(hud, OB_HUD_CHILD_HIDE_UI));
    const unsigned before = m_server.Count(35);
    FrameSendMessage(check, CTL_BTN_MSG_CLICK, 0, 0);
    ASSERT_TRUE(m_session->RunUntil([&] {
        MsgFlushQueueFlush(m_session->flushQueue);
        return m_server.Count(35) > before;
    }));
    EXPECT_EQ(1u, m_server.Last(35).U32(4));
    EXPECT_NE(0u, GmCamGetModeValue(OB_HUD_CAMERA_MODE)) << "camera mode 8 on";
    EXPECT_EQ(1u, PrefGetFlag(OB_PREF_FLAG_AUTO_CAMERA));
    FrameSendMessage(check, CTL_BTN_MSG_CLICK, 0, 0);
    ASSERT_TRUE(m_session->RunUntil([&] {
        MsgFlushQueueFlush(m_session->flushQueue);
        return m_server.Count(35) > before + 1;
    }));
    EXPECT_EQ(0u, m_server.Last(35).U32(4));
    EXPECT_EQ(0u, GmCamGetModeValue(OB_HUD_CAMERA_MODE));
    EXPECT_EQ(0u, PrefGetFlag(OB_PREF_FLAG_AUTO_CAMERA));

    // The strip comes with 0x10000129 and stays hidden without parties.
    const unsigned parties = Create("observedParties", GmObservedPartiesHudProc, {20, 200, 520, 400});
    ASSERT_NE(0u, parties);
    EXPECT_EQ(0u, FrameGetChild(parties, PT_OBSERVED_HUD_CHILD_STRIP));
    FrameBroadcastMessage(PT_UI_OBSERVED_MARKED, 0, 0);
    const unsigned strip = FrameGetChild(parties, PT_OBSERVED_HUD_CHILD_STRIP);
    ASSERT_NE(0u, strip);
    const CharUiObservedTeams none = {0, nullptr};
    FrameBroadcastMessage(CHAR_UI_OBSERVED_TEAMS, (uintptr_t)&none, 0);
    Step();
    EXPECT_FALSE(FrameIsShown(strip));
}

// "ObserveAuto" carries the fading panel's class: 70 % opacity, full while
// the mouse is over the element or one of its switches; moving from one
// switch to the other starts no fade.
TEST_F(QvUiObserveHud, AutoElementFadesWithTheMouse) {
    // In the game view, which lies over the test's dialog.
    const unsigned hud = Create("observeAuto", GmObserveAutoProc, {20, 20, 220, 120}, 0, nullptr, m_view);
    ASSERT_NE(0u, hud);
    EXPECT_TRUE(FrameHasClass(hud, UiCtlFadePanelProc));
    EXPECT_FLOAT_EQ(0.7f, FrameGetOpacity(hud));
    Step();
    const FramePointF camera = CentreOf(FrameGetChild(hud, OB_HUD_CHILD_CAMERA));
    const FramePointF hide = CentreOf(FrameGetChild(hud, OB_HUD_CHILD_HIDE_UI));
    MouseMove(camera.x, camera.y);
    EXPECT_TRUE(StepUntil([&] { return FrameGetOpacity(hud) >= 1.0f; }, 60)) << "faded in";
    MouseMove(hide.x, hide.y);
    for (int i = 0; i < 5; ++i) {
        Step();
        EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(hud));
    }
    MouseMove(900, 700);
    EXPECT_TRUE(StepUntil([&] { return FrameGetOpacity(hud) <= 0.7f + 1e-4f; }, 60)) << "faded out";
}

TEST_F(QvUiObserveHud, TeamButtonFaceAndEmptyPanel) {
    const unsigned button = Create("teamButton", PtObserveButtonProc, {20, 20, 52, 52}, 0x850000);
    ASSERT_NE(0u, button);
    FrameSendMessage(button, PT_OBSERVE_BUTTON_MSG_TEAM, 12345, 0);
    PtObserveButtonState st = {};
    FrameSendMessage(button, PT_OBSERVE_BUTTON_MSG_STATE, 0, (uintptr_t)&st);
    EXPECT_EQ((uint32_t)PT_OBSERVE_NO_COLOR, st.colorId) << "colour 0 stands for 7";
    EXPECT_EQ(1u, st.layers) << "no emblem: one layer";
    Step();
    const unsigned panel = Create("observePanel", PtObserveProc, {100, 100, 400, 400});
    ASSERT_NE(0u, panel);
    EXPECT_NE(0u, FrameGetChild(panel, PT_OBSERVE_CHILD_SWITCH));
    EXPECT_EQ(0u, FrameGetChild(panel, PT_OBSERVE_CHILD_VIEW));
    Step();
}

TEST_F(QvUiObserveHud, ObservedTeamsStripAndPanel) {
    ObservedGame();
    if (HasFatalFailure())
        return;
    // The server names the observed character: the teams are ranked
    // around it (its own first, then by how many stand near).
    Deliver({0xAD, 61, 0});

    const unsigned hud = Create("observedParties", GmObservedPartiesHudProc, {20, 400, 520, 700}, 0, nullptr, m_view);
    ASSERT_NE(0u, hud);
    FrameBroadcastMessage(PT_UI_OBSERVED_MARKED, 0, 0);
    const unsigned strip = FrameGetChild(hud, PT_OBSERVED_HUD_CHILD_STRIP);
    ASSERT_NE(0u, strip);
    Step();
    EXPECT_TRUE(FrameIsShown(strip));
    EXPECT_EQ((std::vector<uint32_t>{21, 22, 23}), StripParties(strip)) << "token 1 has no team: skipped";
    EXPECT_EQ(3u, ShownRosters(strip));
    const FrameRectF first = RectOf(FrameGetChild(strip, PT_OBSERVED_ROSTER_CHILD_BASE + 21));
    const FrameRectF second = RectOf(FrameGetChild(strip, PT_OBSERVED_ROSTER_CHILD_BASE + 22));
    EXPECT_LT(first.x0, second.x0) << "in the client's order, left to right";
    EXPECT_GT(first.y1 - first.y0, 0.0f);

    // While the mouse rests on the strip a new ranking is not shown; the
    // next one after the mouse left is.
    const FramePointF over = CentreOf(strip);
    MouseMove(over.x, over.y);
    Step();
    Deliver({0xAD, 66, 0});
    Step();
    EXPECT_EQ((std::vector<uint32_t>{21, 22, 23}), StripParties(strip)) << "kept under the mouse";
    MouseMove(1200, 20);
    Step();
    Deliver({0xAD, 66, 0});
    Step();
    EXPECT_EQ((std::vector<uint32_t>{23, 22, 21}), StripParties(strip)) << "applied after the mouse left";

    // The observe panel: a button per team of the game map and the list
    // button; the first team's roster shows; a click on another team's
    // button shows that team.  The buttons' frames: a light border on a
    // clear face (six 32 x 32 images), the highlight a faint wash.
    ASSERT_TRUE(TestWriteArt(PT_OBSERVE_BUTTON_ART, 128, 64, [](unsigned x, unsigned y) {
        const unsigned u = x % 32, v = y % 32;
        return (u < 2 || u > 29 || v < 2 || v > 29) ? 0xFFD0D0D0u : 0x00000000u;
    }));
    ASSERT_TRUE(TestWriteArt(PT_OBSERVE_BUTTON_HIGHLIGHT_ART, 32, 32, [](unsigned, unsigned) { return 0x40FFFFFFu; }));
    const unsigned panel = Create("observePanel", PtObserveProc, {600, 200, 900, 700}, 0, nullptr, m_view);
    ASSERT_NE(0u, panel);
    Step();
    const unsigned sw = FrameGetChild(panel, PT_OBSERVE_CHILD_SWITCH);
    ASSERT_NE(0u, sw);
    EXPECT_NE(0u, FrameGetChild(sw, PT_OBSERVE_SWITCH_CHILD_LIST));
    uint32_t current = 0;
    FrameSendMessage(sw, PT_OBSERVE_SWITCH_MSG_CURRENT, 0, (uintptr_t)&current);
    ASSERT_NE(0u, current);
    EXPECT_EQ(current, FrameGetUserData(panel)) << "the current team is shown";
    EXPECT_NE(0u, FrameGetChild(panel, PT_OBSERVE_CHILD_VIEW));
    struct {
        uint32_t party, color;
    } buttons[] = {{21, PT_OBSERVE_NO_COLOR}, {22, 3}, {23, 5}};
    for (const auto& b : buttons) {
        const unsigned button = FrameGetChild(sw, b.party + 1);
        ASSERT_NE(0u, button) << b.party;
        PtObserveButtonState st = {};
        FrameSendMessage(button, PT_OBSERVE_BUTTON_MSG_STATE, 0, (uintptr_t)&st);
        EXPECT_EQ(b.color, st.colorId) << b.party;
        EXPECT_EQ(1u, st.layers) << "no emblem: one layer";
    }
    const uint32_t other = current == 22 ? 23 : 22;
    Click(FrameGetChild(sw, other + 1));
    Step();
    FrameSendMessage(sw, PT_OBSERVE_SWITCH_MSG_CURRENT, 0, (uintptr_t)&current);
    EXPECT_EQ(other, current);
    EXPECT_EQ(other, FrameGetUserData(panel));
    MouseMove(1200, 20);
    Step();
    SaveScreen(Screen(), "observed_parties.bmp");
}
