// Mission status: the panels that the mission and party clients' messages
// create, update (always anew) and remove; the tournament notice's flags;
// the score boxes hidden while a redirect or party-wait panel exists; all
// three panels at once stacked rather than asserted; the countdown's clock
// text changing only with the rounded second and its ready button turning
// to its attention state at 30 s; the buttons' answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclock.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/const/constmission.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmmissionstatus.h"
#include "qv/ui/game/score/scorebox.h"
#include "support/screentest.h"
#include "support/testsupport.h"
#include "support/testuidata.h"

namespace {

std::vector<uint32_t> s_statusHeard;

int StatusTestListener(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == MISSION_STATUS_UI_READY || hdr->msgId == MISSION_STATUS_UI_TOURN_OPEN) {
        s_statusHeard.push_back(hdr->msgId);
        s_statusHeard.push_back(param1 ? *reinterpret_cast<const uint32_t*>(param1) : 0xFFFFFFFFu);
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiMissionStatus : public ScreenTest {
protected:
    QvUiMissionStatus() { m_stringsPerFile = 64000; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[24] = L"Leave";
        strings[1210] = L"Ready";
        strings[63139] = L"Tournament";
        strings[700] = L"Waiting for the next round";
        strings[701] = L"You will be sent to the outpost";
        strings[702] = L"Mission time";
        strings[3] = L"someone";
        strings[59834] = L"Waiting for %str1%";
        strings[31895] = L"%str1%:%str2%:%str3%";
        strings[31896] = L"%str2%:%str3%";
        SetStrings(0, strings);
        ASSERT_TRUE(TestUiWriteMissionHudArt(TestWriteCellArt));
        s_statusHeard.clear();
        MissionCliGetContext()->mapKind = MISSION_MAP_GAME;
        m_wait = TextEncodeId(700);
        m_redirect = TextEncodeId(701);
        m_clock = TextEncodeId(702);
    }
    void TearDown() override {
        if (m_status && FrameIsValid(m_status))
            FrameDestroy(m_status);
        MsnScoreClear(MissionCliGetContext());
        PartyCliReset();
        ScreenTest::TearDown();
    }
    void Open() {
        m_status = Create("Status", GmMissionStatusProc, {212, 350, 812, 760});
        Step();
    }
    unsigned Panel(unsigned code) const { return FrameGetChild(m_status, code); }
    unsigned Boxes() const { return FrameGetChild(m_status, MISSION_STATUS_CHILD_BOXES); }
    void Clock() {
        const MsnClockShown shown = {1, 0, m_clock.c_str()};
        FrameBroadcastMessage(MISSION_STATUS_UI_CLOCK_SHOWN, 0, (uintptr_t)&shown);
    }
    void Tourn(const std::wstring& text, uint32_t flags, uint32_t id, uint32_t seconds) {
        const uintptr_t record[4] = {(uintptr_t)text.c_str(), flags, id, seconds};
        FrameBroadcastMessage(MISSION_STATUS_UI_TOURN_NOTICE, (uintptr_t)record, 0);
    }
    void Redirect(const std::wstring& text, uint32_t leave, uint32_t seconds) {
        const uintptr_t record[3] = {(uintptr_t)text.c_str(), leave, seconds};
        FrameBroadcastMessage(MISSION_STATUS_UI_PARTY_NOTICE, (uintptr_t)record, 0);
    }
    unsigned m_status = 0;
    std::wstring m_wait, m_redirect, m_clock;
};

}  // namespace

TEST(QvUiMissionStatusFlags, TournamentNoticeFlags) {
    const struct {
        uint32_t in, out;
    } cases[] = {{0, 0x10}, {1, 0x13}, {2, 0x18}, {4, 0x50}, {7, 0x5B}, {8, 0x10}};
    for (const auto& k : cases)
        EXPECT_EQ(k.out, GmMissionStatusTournFlags(k.in)) << k.in;
}

TEST_F(QvUiMissionStatus, PanelsFollowTheClientsAndHideTheScoreBoxes) {
    Open();
    ASSERT_NE(0u, Boxes());
    Clock();
    Step();
    const unsigned clock = Panel(MISSION_STATUS_CHILD_CLOCK);
    ASSERT_NE(0u, clock);
    EXPECT_EQ(L"Mission time", TextOf(FrameGetChild(clock, MISSION_STATUS_PANEL_CHILD_TEXT)));
    EXPECT_EQ(L"00:00", TextOf(FrameGetChild(clock, MISSION_STATUS_PANEL_CHILD_CLOCK)));
    EXPECT_EQ(0u, FrameGetChild(clock, MISSION_STATUS_PANEL_CHILD_BTN_LEAVE)) << "not in an outpost";
    EXPECT_TRUE(FrameIsShown(Boxes()));
    // Each update makes the panel anew.
    Clock();
    Step();
    EXPECT_NE(clock, Panel(MISSION_STATUS_CHILD_CLOCK));

    Tourn(m_wait, 7, 42, 45);
    Step();
    const unsigned wait = Panel(MISSION_STATUS_CHILD_PARTY_WAIT);
    ASSERT_NE(0u, wait);
    EXPECT_FALSE(FrameIsShown(Boxes()));
    for (unsigned code : {MISSION_STATUS_PANEL_CHILD_BTN_READY, MISSION_STATUS_PANEL_CHILD_BTN_LEAVE,
                          MISSION_STATUS_PANEL_CHILD_BTN_TOURN})
        EXPECT_NE(0u, FrameGetChild(wait, code)) << code;
    EXPECT_EQ(L"00:45", TextOf(FrameGetChild(wait, MISSION_STATUS_PANEL_CHILD_CLOCK)));

    // A redirect as well: all three at once, stacked top-down as
    // redirect, clock, party wait.
    Redirect(m_redirect, 0, 0);
    Step();
    Step();
    ASSERT_NE(0u, Panel(MISSION_STATUS_CHILD_REDIRECT));
    const FrameRectF r1 = RectOf(Panel(MISSION_STATUS_CHILD_REDIRECT));
    const FrameRectF r3 = RectOf(Panel(MISSION_STATUS_CHILD_CLOCK));
    const FrameRectF r2 = RectOf(Panel(MISSION_STATUS_CHILD_PARTY_WAIT));
    EXPECT_NEAR(760.0f, r1.y1, 0.5f);
    EXPECT_NEAR(r1.y0 - 10.0f, r3.y1, 0.5f);
    EXPECT_NEAR(r3.y0 - 10.0f, r2.y1, 0.5f);
    EXPECT_EQ(0u, FrameGetChild(Panel(MISSION_STATUS_CHILD_REDIRECT), MISSION_STATUS_PANEL_CHILD_CLOCK));

    // Empty texts remove the panels; the boxes return when 1 and 2 are gone.
    Redirect(L"", 0, 0);
    Step();
    EXPECT_EQ(0u, Panel(MISSION_STATUS_CHILD_REDIRECT));
    EXPECT_FALSE(FrameIsShown(Boxes()));
    Tourn(L"", 0, 0, 0);
    Step();
    EXPECT_EQ(0u, Panel(MISSION_STATUS_CHILD_PARTY_WAIT));
    EXPECT_TRUE(FrameIsShown(Boxes()));
    FrameBroadcastMessage(MISSION_STATUS_UI_CLOCK_REMOVED, 0, 0);
    Step();
    EXPECT_EQ(0u, Panel(MISSION_STATUS_CHILD_CLOCK));
}

// The countdown runs on a 0.25 s timer; its text changes only with the
// rounded second; from 30 s the ready button is made anew in its
// attention state.
TEST_F(QvUiMissionStatus, CountdownTurnsTheReadyButtonAtThirtySeconds) {
    Open();
    Tourn(m_wait, 1, 9, 32);
    Step();
    const unsigned wait = Panel(MISSION_STATUS_CHILD_PARTY_WAIT);
    ASSERT_NE(0u, wait);
    const unsigned clockText = FrameGetChild(wait, MISSION_STATUS_PANEL_CHILD_CLOCK);
    const unsigned ready = FrameGetChild(wait, MISSION_STATUS_PANEL_CHILD_BTN_READY);
    ASSERT_NE(0u, ready);
    EXPECT_EQ(L"00:32", TextOf(clockText));
    // Eight ticks of 0.25 s: the text changes twice, once per whole second;
    // the ready button is made anew once, when 30 s are reached.
    std::vector<std::wstring> texts = {TextOf(clockText)};
    unsigned rebuilt = 0, button = ready;
    for (unsigned i = 0; i < 8; ++i) {
        Step(250);
        const std::wstring now = TextOf(clockText);
        if (now != texts.back())
            texts.push_back(now);
        const unsigned current = FrameGetChild(wait, MISSION_STATUS_PANEL_CHILD_BTN_READY);
        ASSERT_NE(0u, current);
        if (current != button) {
            ++rebuilt;
            button = current;
            EXPECT_EQ(L"00:30", now);
        }
    }
    EXPECT_EQ((std::vector<std::wstring>{L"00:32", L"00:31", L"00:30"}), texts);
    EXPECT_EQ(1u, rebuilt);
    // The countdown stops at 0.
    for (unsigned i = 0; i < 140; ++i)
        Step(250);
    Step(0);
    EXPECT_EQ(L"00:00", TextOf(clockText));
}

TEST_F(QvUiMissionStatus, ButtonsAnswerWithTheirMessages) {
    Open();
    const unsigned listener = Create("Listener", StatusTestListener, {0, 0, 1, 1});
    FrameRegisterMessage(listener, MISSION_STATUS_UI_READY);
    FrameRegisterMessage(listener, MISSION_STATUS_UI_TOURN_OPEN);
    Tourn(m_wait, 7, 42, 0);
    Step();
    Step();
    const unsigned wait = Panel(MISSION_STATUS_CHILD_PARTY_WAIT);
    ASSERT_NE(0u, wait);
    EXPECT_EQ(0u, FrameGetChild(wait, MISSION_STATUS_PANEL_CHILD_CLOCK)) << "no countdown, no clock";
    {
        // A text that is not a coded text: the panel without it (logged).
        TestLogLines log;
        Redirect(L"plain", 0, 0);
        Step();
        ASSERT_NE(0u, Panel(MISSION_STATUS_CHILD_REDIRECT));
        EXPECT_EQ(0u, FrameGetChild(Panel(MISSION_STATUS_CHILD_REDIRECT), MISSION_STATUS_PANEL_CHILD_TEXT));
        EXPECT_TRUE(log.Saw(L"malformed panel text"));
        Redirect(L"", 0, 0);
        Step();
    }
    Click(FrameGetChild(wait, MISSION_STATUS_PANEL_CHILD_BTN_READY));
    Step();
    Click(FrameGetChild(wait, MISSION_STATUS_PANEL_CHILD_BTN_TOURN));
    Step();
    EXPECT_EQ((std::vector<uint32_t>{MISSION_STATUS_UI_READY, 42, MISSION_STATUS_UI_TOURN_OPEN, 42}),
              s_statusHeard);
    // The tournament window's shown broadcast: the button only while it is
    // closed.
    const unsigned tourn = FrameGetChild(wait, MISSION_STATUS_PANEL_CHILD_BTN_TOURN);
    FrameBroadcastMessage(MISSION_STATUS_UI_TOURN_SHOWN, 1, 0);
    EXPECT_FALSE(FrameIsEnabled(tourn));
    FrameBroadcastMessage(MISSION_STATUS_UI_TOURN_SHOWN, 0, 0);
    EXPECT_TRUE(FrameIsEnabled(tourn));
    // Leave disables itself (and asks the party client, which needs the
    // player's own party).
    ASSERT_TRUE(PartyCliBeginParty(5));
    PartyCliAddMember(5, 1, 0);
    ASSERT_TRUE(PartyCliEndParty(5));
    ASSERT_TRUE(PartyCliSetOwnParty(5, 1));
    const unsigned leave = FrameGetChild(wait, MISSION_STATUS_PANEL_CHILD_BTN_LEAVE);
    Click(leave);
    Step();
    EXPECT_FALSE(FrameIsEnabled(leave));
    FrameDestroy(listener);
}

// The game-clock panel has the leave button only in an outpost whose
// mission is not of type 4, for the leader of a party in its waiting state.
TEST_F(QvUiMissionStatus, ClockPanelLeaveButtonOnlyInAnOutpost) {
    unsigned typeFour = MISSIONS, other = MISSIONS;
    for (unsigned m = 0; m < MISSIONS && (typeFour == MISSIONS || other == MISSIONS); ++m)
        (ConstMissionGet(m)->type == 4 ? typeFour : other) = m;
    ASSERT_LT(other, (unsigned)MISSIONS);
    Open();
    PartyCliGetContext()->client.state = 1;
    PartyCliGetContext()->client.flags |= PARTY_FLAG_LEADER;
    const struct {
        uint32_t mapKind;
        unsigned mission;
        bool leave;
    } cases[] = {{0, other, true}, {MISSION_MAP_GAME, other, false}, {0, typeFour, false}, {0, MISSIONS, false}};
    for (const auto& k : cases) {
        if (k.mission == MISSIONS && &k != &cases[3])
            continue;
        MissionCliGetContext()->mapKind = k.mapKind;
        MissionCliGetContext()->missionId = k.mission;
        Clock();
        Step();
        const unsigned clock = Panel(MISSION_STATUS_CHILD_CLOCK);
        ASSERT_NE(0u, clock);
        EXPECT_EQ(k.leave, FrameGetChild(clock, MISSION_STATUS_PANEL_CHILD_BTN_LEAVE) != 0)
            << "map kind " << k.mapKind << " mission " << k.mission;
    }
    MissionCliGetContext()->missionId = 0;
}

// The leader notice: the party leader's name in panel 1 (text 3 without
// one); value 0 removes it; a leader sees none.
TEST_F(QvUiMissionStatus, LeaderNoticeNamesThePartyLeader) {
    Open();
    ASSERT_TRUE(PartyCliBeginParty(5));
    PartyCliAddMember(5, 77, 0);
    ASSERT_TRUE(PartyCliEndParty(5));
    ASSERT_TRUE(PartyCliSetOwnParty(5, 0));
    const uint32_t on[1] = {1}, off[1] = {0};
    FrameBroadcastMessage(MISSION_STATUS_UI_PARTY_SELECTION, (uintptr_t)on, 0);
    Step();
    Step();
    const unsigned panel = Panel(MISSION_STATUS_CHILD_REDIRECT);
    ASSERT_NE(0u, panel);
    const std::wstring text = TextOf(FrameGetChild(panel, MISSION_STATUS_PANEL_CHILD_TEXT));
    EXPECT_EQ(0u, text.find(L"Waiting for ")) << std::string(text.begin(), text.end());
    EXPECT_FALSE(FrameIsShown(Boxes()));
    FrameBroadcastMessage(MISSION_STATUS_UI_PARTY_SELECTION, (uintptr_t)off, 0);
    Step();
    EXPECT_EQ(0u, Panel(MISSION_STATUS_CHILD_REDIRECT));
    EXPECT_TRUE(FrameIsShown(Boxes()));
    PartyCliGetContext()->client.flags |= PARTY_FLAG_LEADER;
    FrameBroadcastMessage(MISSION_STATUS_UI_PARTY_SELECTION, (uintptr_t)on, 0);
    Step();
    EXPECT_EQ(0u, Panel(MISSION_STATUS_CHILD_REDIRECT));
}
