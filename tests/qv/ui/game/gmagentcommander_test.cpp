// The agent commander window under the real game view, opened the way the
// game view opens it (0x10000198 with the hero id: row slotIndex, then
// message 70 with the hero's agent), with the client's game connection to
// the test game server, which decodes what the buttons send (23 the AI
// mode, 24 the locked target).  The agent is taken once (one 0x10000183
// for two 70s); the AI-mode buttons, clicked with the pointer, send 23 with
// their mode; the target button releases a lock with 24 {hero, 0} and is
// disabled with text 56288 in a town; the window answers the open query,
// retitles when the hero's roster position changes and announces its close
// (0x10000181); a rebuild reopens the windows remembered open.  The
// screenshot "commander.bmp" shows the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/services/url.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framenc.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmagentcommander.h"
#include "qv/ui/game/gmagentdoll.h"
#include "qv/ui/game/gmagentstatus.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/game/gmherocommander.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uictlprogress.h"
#include "qv/ui/uigame.h"
#include "support/testsupport.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    ACMD_TEAM = 1,
    ACMD_PLAYER = 3,
    ACMD_AGENT = 40,
    ACMD_PARTY = 4,
    ACMD_HERO_A = 11,   // hero ids
    ACMD_HERO_B = 12,
    ACMD_AGENT_A = 41,  // their agents
    ACMD_AGENT_B = 42,
    ACMD_TARGET = 43,
};

struct AcmdHeard {
    unsigned msg;
    uint32_t value;
};
std::vector<AcmdHeard> s_acmdHeard;

int AcmdRecorder(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2) {
    if (hdr->msgId == GM_AGENT_COMMANDER_UI_OPENED || hdr->msgId == GM_AGENT_COMMANDER_UI_CLOSED) {
        s_acmdHeard.push_back({hdr->msgId, (uint32_t)p1});
        return 1;
    }
    return FrameDefProc(hdr, p1, p2);
}

class QvUiGmAgentCommander : public GmViewScreenTest {
protected:
    QvUiGmAgentCommander() { m_stringsPerFile = 60000; }

    void BeforeWorld() override {
        m_ground = 0;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[704] = L"Someone";
        strings[44155] = L"%str1% %str2%";
        strings[50497] = L"Hero %num1%: %str2%";
        strings[44156] = L"Fight";
        strings[44157] = L"Guard";
        strings[44158] = L"Avoid combat";
        strings[56285] = L"%str1% attacks %str2%";
        strings[56286] = L"%str1% stops attacking %str2%";
        strings[56287] = L"Pick a target for %str1%";
        strings[56288] = L"Not in a town";
        SetStrings(0, strings);
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"commanderforms.txt"),
                                  std::wstring(TestUiStyleWindowPlaces()) + TestUiStyleWindowForms()));
        ASSERT_TRUE(TestUiWriteDialogArt());
        // The AI-mode images: plain cells (red, dark red, green, dark
        // green, blue, dark blue); target images; the highlight.
        const uint32_t ai[6] = {0xFFE04040u, 0xFF802020u, 0xFF40E040u, 0xFF208020u, 0xFF4040E0u, 0xFF202080u};
        ASSERT_TRUE(TestWriteCellArt(GM_AGENT_COMMANDER_ART_AI, 128, 64, 32, 32,
                                     [&](unsigned cell) { return cell < 6 ? ai[cell] : 0u; }));
        ASSERT_TRUE(TestWriteCellArt(GM_AGENT_COMMANDER_ART_TARGET, 128, 32, 32, 32,
                                     [](unsigned cell) { return 0xFFC0C000u - cell * 0x00202000u; }));
        ASSERT_TRUE(TestWriteArt(GM_AGENT_COMMANDER_ART_HIGHLIGHT, 32, 32, [](unsigned, unsigned) {
            return 0x40FFFFFFu;
        }));
        // The status bars' frame and fills (health red, energy blue, the
        // rest grey).  A fill's look is its filled part (columns 0-4) and
        // its empty part (the rest): a look solid all across paints every
        // bar whole, blank ones included (so the heads-up bars of the game
        // view, children 108 and 109, showed as a band along the screen's
        // bottom); the empty part here is clear.  The picture also hides
        // the heads-up bars.
        ASSERT_TRUE(TestWriteCellArt(UI_ART_PROGRESS_STAT_FRAME, 16, 16, 16, 16, [](unsigned) { return 0xFF808080u; }));
        for (unsigned i = 0; i <= 10; ++i) {
            const uint32_t colour = i == 5 ? 0xFFD03030u : i == 3 ? 0xFF3050D0u : 0xFF909090u;
            ASSERT_TRUE(TestWriteArt(UI_ART_PROGRESS_STAT_FILL_FIRST + i, 16, 16,
                                     [=](unsigned x, unsigned) { return x < 5 ? colour : 0u; }));
        }
    }
    void BeforeGame() override {
        UrlSetLanguage(0);      // a help guide remembered open builds its addresses
        GmContextCreate();
        s_acmdHeard.clear();
    }
    void AfterGame() override {
        PartyCliReset();
        GmContextDestroy();
    }
    void AfterWorld() override { FormResetAll(); }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        Deliver({0xF3, ACMD_TEAM});
        EnterAgent(ACMD_AGENT, ACMD_PLAYER, 0, 0, ACMD_TEAM);
        Deliver({0x23, ACMD_AGENT, 1});
        DeliverRecord(PlayerRecord(ACMD_PLAYER, ACMD_AGENT, L"Wanderer"));
        MissionCliGetContext()->playerId = ACMD_PLAYER;
        const unsigned recorder = Create("Recorder", AcmdRecorder, {0, 0, 1, 1});
        FrameRegisterMessage(recorder, GM_AGENT_COMMANDER_UI_OPENED);
        FrameRegisterMessage(recorder, GM_AGENT_COMMANDER_UI_CLOSED);
        // Two heroes of the player in the own party, active on their agents.
        const uint32_t values[5] = {};
        const uint32_t words[5] = {};
        EnterAgent(ACMD_AGENT_A, ACMD_PLAYER + 10, 60, 0, ACMD_TEAM);
        EnterAgent(ACMD_AGENT_B, ACMD_PLAYER + 11, -60, 0, ACMD_TEAM);
        HeroDataAdd(ACMD_HERO_A, 10, values, 0, 0, words, words, L"Alda");
        HeroActivate(ACMD_HERO_A, ACMD_AGENT_A, 0, 1);
        HeroDataAdd(ACMD_HERO_B, 10, values, 0, 0, words, words, L"Brun");
        HeroActivate(ACMD_HERO_B, ACMD_AGENT_B, 0, 1);
        ASSERT_TRUE(PartyCliBeginParty(ACMD_PARTY));
        PartyCliAddMember(ACMD_PARTY, ACMD_PLAYER, 0);
        PartyCliAddHero(ACMD_PARTY, ACMD_PLAYER, ACMD_AGENT_A, ACMD_HERO_A, 0);
        PartyCliAddHero(ACMD_PARTY, ACMD_PLAYER, ACMD_AGENT_B, ACMD_HERO_B, 0);
        ASSERT_TRUE(PartyCliEndParty(ACMD_PARTY));
        ASSERT_TRUE(PartyCliSetOwnParty(ACMD_PARTY, 1));
        GmHeroCommanderCreate(ACMD_HERO_A);
        GmHeroCommanderCreate(ACMD_HERO_B);
        MapKind(1);
        Step();
    }
    // Message 415: the map kind (0 town, 1 game map), after which a
    // character message is waited for (handled in order).
    void MapKind(uint32_t kind) {
        TestRecord r(415);
        r.U32(ACMD_PLAYER).U32(721).U32(kind).U32(1).U32(0).U32(0);
        m_server.Send(r);
        Deliver({0xF3, ACMD_TEAM});
    }
    // Opens hero B's window as the game view does.
    unsigned Open() {
        FrameBroadcastMessage(GM_HERO_COMMANDER_UI_OPEN, ACMD_HERO_B, 0);
        Step();
        Step();
        const GmHeroCommander* commander = GmHeroCommanderFind(ACMD_HERO_B);
        return commander ? DialogGetFrame(m_view, commander->slotIndex) : 0;
    }
    unsigned Heard(unsigned msg, uint32_t value) const {
        unsigned n = 0;
        for (const AcmdHeard& h : s_acmdHeard)
            n += h.msg == msg && h.value == value;
        return n;
    }
    // The {f1, f2} of the client's messages of an id from the n-th on.
    std::vector<std::pair<uint32_t, uint32_t>> Sent(unsigned id, unsigned atLeast) {
        m_session->RunUntil(
            [&] {
                MsgFlushQueueFlush(m_session->flushQueue);
                return m_server.Count(id) >= atLeast;
            },
            atLeast ? 10000 : 200);
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const TestLoginMsg& m : m_server.Messages())
            if (m.id == id)
                out.push_back({m.U32(4), m.U32(8)});
        return out;
    }
    std::wstring Title(unsigned window) const {
        const wchar_t* title = FrameGetTitle(window);
        return title ? title : L"";
    }
};

}  // namespace

TEST_F(QvUiGmAgentCommander, OpensOnceAiButtonsAndTargetRelease) {
    const unsigned window = Open();
    ASSERT_NE(0u, window);
    EXPECT_EQ(1u, GmHeroCommanderFind(ACMD_HERO_B)->slotIndex);
    EXPECT_EQ(1u, Heard(GM_AGENT_COMMANDER_UI_OPENED, ACMD_AGENT_B));
    FrameSendMessage(window, GM_AGENT_COMMANDER_MSG_AGENT, ACMD_AGENT_B, 0);
    EXPECT_EQ(1u, Heard(GM_AGENT_COMMANDER_UI_OPENED, ACMD_AGENT_B)) << "the same agent again";
    uint32_t open = 0;
    FrameBroadcastMessage(GM_AGENT_COMMANDER_UI_IS_OPEN, ACMD_AGENT_B, (uintptr_t)&open);
    EXPECT_EQ(1u, open);
    EXPECT_EQ(0u, Title(window).find(L"Hero 2: ")) << "roster index 1 + 1";

    // The AI-mode buttons under the pointer: 23 with each button's mode.
    for (unsigned mode : {2u, 0u}) {
        const unsigned button = FrameGetChild(window, GM_AGENT_COMMANDER_CHILD_BUTTON0 + mode);
        ASSERT_NE(0u, button);
        EXPECT_TRUE(FrameHasTip(button));
        Click(button);
        Step();
    }
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{ACMD_AGENT_B, 2}, {ACMD_AGENT_B, 0}}), Sent(23, 2));

    // The hero locked onto an agent: the target button releases the lock.
    const unsigned target = FrameGetChild(window, GM_AGENT_COMMANDER_CHILD_TARGET);
    ASSERT_NE(0u, target);
    EXPECT_FALSE(FrameIsEnabled(target)) << "no target, no lock, no bundle";
    // The server reports the lock.
    const unsigned seen = Seen();
    m_server.SendLockedTarget(ACMD_AGENT_B, ACMD_AGENT_A);
    ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
    Step();
    EXPECT_TRUE(FrameIsEnabled(target));
    Click(target);
    Step();
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{ACMD_AGENT_B, 0}}), Sent(24, 1));

    // In a town the button is disabled, its tip text 56288.
    MapKind(0);
    FrameBroadcastMessage(0x10000020, 0, 0);
    Step();
    EXPECT_FALSE(FrameIsEnabled(target));
    EXPECT_TRUE(FrameHasTip(target));

    // Hero A leaves: B keeps slot 1 and window, and retitles (index 0).
    PartyCliLookup(ACMD_PARTY)->heroes.RemoveAt(0);
    GmHeroCommanderRemove(ACMD_HERO_A);
    Step();
    EXPECT_EQ(0u, GmHeroCommanderFind(ACMD_HERO_B)->rosterIndex);
    EXPECT_EQ(window, DialogGetFrame(m_view, 1));
    EXPECT_EQ(0u, Title(window).find(L"Hero 1: "));

    FrameClose(window);
    Step();
    EXPECT_EQ(1u, Heard(GM_AGENT_COMMANDER_UI_CLOSED, ACMD_AGENT_B));
}

TEST_F(QvUiGmAgentCommander, Screenshot) {
    const unsigned window = Open();
    ASSERT_NE(0u, window);
    for (unsigned hud : {(unsigned)GM_VIEW_CHILD_STAT_ENERGY, (unsigned)GM_VIEW_CHILD_STAT_HEALTH})
        if (const unsigned bar = FrameGetChild(m_view, hud))
            FrameShow(bar, 0);
    for (int i = 0; i < 4; ++i)
        Step();
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "commander.bmp"));
    // The doll and both bars show the hero.
    AgentDollState doll = {};
    FrameSendMessage(FrameGetChild(window, GM_AGENT_COMMANDER_CHILD_DOLL), AGENT_DOLL_MSG_STATE, 0, (uintptr_t)&doll);
    EXPECT_EQ((unsigned)ACMD_AGENT_B, doll.agent);
    for (unsigned child : {(unsigned)GM_AGENT_COMMANDER_CHILD_ENERGY, (unsigned)GM_AGENT_COMMANDER_CHILD_HEALTH}) {
        GmAgentStatusState bar = {};
        FrameSendMessage(FrameGetChild(window, child), AGENT_STATUS_MSG_STATE, 0, (uintptr_t)&bar);
        EXPECT_EQ((unsigned)ACMD_AGENT_B, bar.agent) << "child " << child;
    }
    // Image mode x 2 + selected: the hero's current mode (1) shows image 3,
    // the others images 0 and 4.
    const uint32_t shown[3] = {0xFFE04040u, 0xFF208020u, 0xFF4040E0u};
    for (unsigned mode = 0; mode < 3; ++mode) {
        const FramePointF centre = CentreOf(FrameGetChild(window, GM_AGENT_COMMANDER_CHILD_BUTTON0 + mode));
        EXPECT_EQ(shown[mode], PixelAt(screen, centre.x, centre.y) | 0xFF000000u) << "mode " << mode;
    }
}

// A rebuild of the commanders after a party change reopens, through the
// game view, the windows whose preference says open (hero B's slot 1,
// preference 52) and no other.
TEST_F(QvUiGmAgentCommander, RebuildReopensRememberedWindows) {
    PrefSetWindowVisible(51, false);
    PrefSetWindowVisible(52, true);
    GmHeroCommanderRebuild();
    Step();
    Step();
    EXPECT_EQ(0u, DialogGetFrame(m_view, 0));
    const unsigned window = DialogGetFrame(m_view, 1);
    ASSERT_NE(0u, window);
    EXPECT_EQ(1u, Heard(GM_AGENT_COMMANDER_UI_OPENED, ACMD_AGENT_B));
    FrameClose(window);
    Step();
    EXPECT_FALSE(PrefGetWindowVisible(52)) << "closed by the player: not reopened";
}

namespace {

// A hero carrying a bundle: the target button is enabled for it and drops
// it (25 with the hero); once the hands are empty the button goes back to
// needing a target.
TEST_F(QvUiGmAgentCommander, TargetButtonDropsTheBundle) {
    const unsigned window = Open();
    ASSERT_NE(0u, window);
    const unsigned target = FrameGetChild(window, GM_AGENT_COMMANDER_CHILD_TARGET);
    ASSERT_NE(0u, target);
    EXPECT_FALSE(FrameIsEnabled(target));
    // Item 700 of the item client, a bundle; the hero takes it in its hands.
    m_server.Send(TestRecord(354).U32(700).U32(0x1234).U32(6).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1));
    ASSERT_TRUE(m_session->RunUntil([] { return ItemCliValidate(700); }));
    Deliver({0x6D, ACMD_AGENT_B, 700, 2});
    Step();
    EXPECT_TRUE(FrameIsEnabled(target));
    Click(target);
    Step();
    const auto drops = Sent(25, 1);
    ASSERT_EQ(1u, drops.size());
    EXPECT_EQ(ACMD_AGENT_B, drops[0].first);
    EXPECT_TRUE(Sent(24, 0).empty()) << "a bundle is dropped, no target is sent";
    Deliver({0x6F, ACMD_AGENT_B, 0, 0});
    Step();
    EXPECT_FALSE(FrameIsEnabled(target));
}

}  // namespace
