// The observer's heads-up pieces in the real game view: "ObserveAuto"
// turns the automatic camera on and off (camera mode 8, game message 35
// with the state, decoded on the server, preference flag 24) and keeps the
// interface switch in flag 25; the strip of observed teams shows at most
// one roster per 220 units (a strip 500 wide: 3 rosters of 166.67) and
// stays hidden while no observed team has a party; a team button of a
// party without a colour takes colour 7 and, without an emblem, a face of
// one layer made on the real device; the observe panel without teams
// shows no roster; "ObserveAuto" shows at 70 % opacity and at full
// opacity while the mouse is over it.
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "engine/frame/framecontent.h"
#include "qv/char/cli/charcliobserver.h"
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
    void MoreStrings(std::vector<std::wstring>& strings) override { strings[828] = L"Automatic camera"; }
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
