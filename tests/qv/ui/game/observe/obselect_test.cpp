// The observer window "ObserveSelect" in the real game view, its observe
// table served by the test game server (151 answered with 419 and 420):
// games land in their categories (kind 10 and more in category 13), the
// first game of the first category is selected and shown on the card,
// observing sends 149 with the key (decoded on the server) once; the next
// refresh clears the pending request and drops a game that left the table
// (its category goes, the selection moves to the first game left); the
// card gains exactly one minute in 90 seconds; with auto-observe on, the
// countdown from -15 seconds picks and observes a game, and with every
// category collapsed it restarts without a request.  Writes
// "observe_select.bmp".
#include <algorithm>

#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "base/rtl/random.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/observe/obgamecategory.h"
#include "qv/ui/game/observe/obgamelist.h"
#include "qv/ui/game/observe/obgameselect.h"
#include "qv/ui/uictlsmall.h"

namespace {

class QvUiObserveSelect : public VnPageScreenTest {
protected:
    QvUiObserveSelect() { m_stringsPerFile = 51200; }   // the auto-observe texts lie past 50000
    void MoreStrings(std::vector<std::wstring>& strings) override {
        strings[3] = L"Other games";
        strings[40] = L"Close";
        strings[827] = L"Observe";
        strings[829] = L"Running for %str1%";
        strings[831] = L"Choose a game to watch.";
        strings[832] = L"No games can be watched now.";
        strings[833] = L"versus";
        strings[834] = L"(no opponent)";
        strings[835] = L"%str1% - %str2%";
        strings[50511] = L"Next game in%str1%%str2%";
        strings[50512] = L"Observe automatically";
    }
    void SetUp() override {
        VnPageScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        ObGamePickerReset();
        for (unsigned c = 0; c <= OB_CATEGORY_PREF_LAST; ++c)
            PrefSetFlag(OB_CATEGORY_PREF_FLAG_FIRST + c, 0);
        PrefSetFlag(OB_PREF_FLAG_AUTO_OBSERVE, 0);
    }
    void TearDown() override {
        ObGamePickerReset();
        VnPageScreenTest::TearDown();
    }
    static TestGameServer::ObservedGame Game(uint32_t key, uint32_t kind, uint32_t sub, uint32_t minutes,
                                             unsigned teams) {
        TestGameServer::ObservedGame g;
        g.key = key;
        g.kind = kind;
        g.subKind = sub;
        g.minutes = minutes;
        g.mission = 10;
        for (unsigned t = 0; t < teams; ++t) {
            TestGameServer::ObservedTeam team;
            team.color = t + 1;
            team.name = t ? L"Blue Ravens" : L"Red Wolves";
            team.hasTabard = t == 0;
            team.tabard[0] = 0x38;
            team.tabard[5] = 4;
            g.teams.push_back(team);
        }
        return g;
    }
    unsigned Open() {
        DialogShow(m_view, DLG_OBSERVE_SELECT, true, nullptr);
        Step();
        return DialogGetFrame(m_view, DLG_OBSERVE_SELECT);
    }
    static ObSelectState State(unsigned window) {
        ObSelectState s = {};
        FrameSendMessage(window, OB_SELECT_MSG_STATE, 0, (uintptr_t)&s);
        return s;
    }
    static std::vector<unsigned> Categories(unsigned window) {
        std::vector<unsigned> codes;
        const unsigned cats = ObGameListCategories(FrameGetChild(window, OB_SELECT_CHILD_LIST));
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeItem(cats, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            frame = 0;
            CtlFrameListGetRelativeItem(cats, CTL_FRAMELIST_REL_AFTER, code, &frame, &code);
        }
        return codes;
    }
    bool Observed(unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(149) >= count;
        });
    }
    bool Refreshed(unsigned window, const std::vector<unsigned>& expected) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return Categories(window) == expected;
        });
    }
};

}  // namespace

TEST_F(QvUiObserveSelect, ListSelectObserveRefreshAndCard) {
    m_server.ScriptObserveList({Game(100, 1, 0, 5, 2), Game(200, 0, 0, 7, 1), Game(300, 12, 0, 9, 2)});
    const unsigned window = Open();
    ASSERT_NE(0u, window);
    const FramePointF at = {40, 40};
    const FrameSizeF size = {420, 560};
    FrameSetPlacementEx(window, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    ASSERT_TRUE(Refreshed(window, {7, 10, 13})) << "kind 1: 7; kind 0 sub-kind 0: 10; kind 12: 13";
    EXPECT_TRUE(FrameIsShown(FrameGetChild(window, OB_SELECT_CHILD_LIST)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(window, OB_SELECT_CHILD_EXPLANATION)));
    EXPECT_EQ(100u, State(window).selected) << "the first game of the first category";
    const unsigned observe = FrameGetChild(window, OB_SELECT_CHILD_OBSERVE);
    EXPECT_TRUE(FrameIsEnabled(observe));
    // Category 13 is titled text 3.
    const unsigned cats = ObGameListCategories(FrameGetChild(window, OB_SELECT_CHILD_LIST));
    TArray<wchar_t> title;
    FrameSendMessage(CtlFrameListGetItemFrameId(cats, 13), OB_CAT_MSG_TITLE, 0, (uintptr_t)&title);
    SettleTexts();
    title.Clear();
    FrameSendMessage(CtlFrameListGetItemFrameId(cats, 13), OB_CAT_MSG_TITLE, 0, (uintptr_t)&title);
    ASSERT_TRUE(title.Count());
    EXPECT_EQ(std::wstring(L"Other games"), title.Ptr());
    // The card: the time as received.
    const unsigned card = FrameGetChild(FrameGetChild(window, OB_SELECT_CHILD_LIST), OB_LIST_CHILD_CARD);
    uint32_t minutes = 0;
    FrameSendMessage(card, OB_CARD_MSG_MINUTES, 0, (uintptr_t)&minutes);
    EXPECT_EQ(5u, minutes);
    SettleTexts();
    SaveScreen(Screen(), "observe_select.bmp");

    // Observe: 149 {key}, once; pending until the next refresh.
    FrameSendMessage(observe, CTL_BTN_MSG_CLICK, 0, 0);
    ASSERT_TRUE(Observed(1));
    EXPECT_EQ(100u, m_server.Last(149).U32(4));
    EXPECT_TRUE(State(window).pending);
    EXPECT_FALSE(FrameIsEnabled(observe));
    FrameSendMessage(observe, CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    MsgFlushQueueFlush(m_session->flushQueue);
    EXPECT_EQ(1u, m_server.Count(149));

    // Game 100 left the table: its category goes, the selection moves on,
    // the request is no longer pending.
    m_server.SendObserveList({Game(200, 0, 0, 7, 1), Game(300, 12, 0, 9, 2)});
    ASSERT_TRUE(Refreshed(window, {10, 13}));
    EXPECT_EQ(200u, State(window).selected);
    EXPECT_FALSE(State(window).pending);
    EXPECT_TRUE(FrameIsEnabled(observe));

    // 90 seconds on the card: exactly one minute more.
    FrameSendMessage(card, OB_CARD_MSG_MINUTES, 0, (uintptr_t)&minutes);
    const uint32_t start = minutes;
    for (unsigned s = 0; s < 90; ++s)
        Step(1000);
    FrameSendMessage(card, OB_CARD_MSG_MINUTES, 0, (uintptr_t)&minutes);
    EXPECT_EQ(start + 1, minutes);
}

// A game whose mission the server names past the mission table (the field
// is 16 bits) shows on the card without a mission name or picture.
TEST_F(QvUiObserveSelect, CardOfAGameWithAMissionPastTheTable) {
    TestGameServer::ObservedGame game = Game(100, 1, 0, 5, 2);
    game.mission = 0xFFFF;
    m_server.ScriptObserveList({game});
    AssertCapture asserts;
    const unsigned window = Open();
    ASSERT_NE(0u, window);
    ASSERT_TRUE(Refreshed(window, {7}));
    EXPECT_EQ(100u, State(window).selected);
    const unsigned card = FrameGetChild(FrameGetChild(window, OB_SELECT_CHILD_LIST), OB_LIST_CHILD_CARD);
    uint32_t minutes = 0;
    FrameSendMessage(card, OB_CARD_MSG_MINUTES, 0, (uintptr_t)&minutes);
    EXPECT_EQ(5u, minutes);
    Step();
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(QvUiObserveSelect, AutoObserveCountdownAndCollapsedCategories) {
    m_server.ScriptObserveList({Game(100, 1, 0, 5, 2), Game(300, 2, 0, 9, 2)});
    const unsigned window = Open();
    ASSERT_NE(0u, window);
    ASSERT_TRUE(Refreshed(window, {3, 7}));
    const unsigned autoCtl = FrameGetChild(window, OB_SELECT_CHILD_AUTO);
    ASSERT_NE(0u, autoCtl);
    // Every category collapsed: the countdown restarts without a request.
    const unsigned cats = ObGameListCategories(FrameGetChild(window, OB_SELECT_CHILD_LIST));
    for (unsigned c : {3u, 7u}) {
        const unsigned header = FrameGetChild(CtlFrameListGetItemFrameId(cats, c), OB_CAT_CHILD_HEADER);
        FrameNotify(header, UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 0, 0);
    }
    Step();
    EXPECT_EQ(1u, PrefGetFlag(OB_CATEGORY_PREF_FLAG_FIRST + 3)) << "collapsed kept in flag 27 + category";
    FrameSendMessage(FrameGetChild(autoCtl, OB_AUTO_CHILD_CHECK), CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    EXPECT_EQ(1u, PrefGetFlag(OB_PREF_FLAG_AUTO_OBSERVE));
    int seconds = 0;
    FrameSendMessage(autoCtl, OB_AUTO_MSG_SECONDS, 0, (uintptr_t)&seconds);
    EXPECT_EQ(-15, seconds);
    for (unsigned s = 0; s < 16; ++s)
        Step(1000);
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    EXPECT_EQ(0u, m_server.Count(149));
    FrameSendMessage(autoCtl, OB_AUTO_MSG_SECONDS, 0, (uintptr_t)&seconds);
    EXPECT_LT(seconds, -10) << "restarted at -15";

    // One category open again: the countdown observes one of its games.
    FrameNotify(FrameGetChild(CtlFrameListGetItemFrameId(cats, 7), OB_CAT_CHILD_HEADER),
                UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 1, 0);
    // The candidates come with the next refresh of the table (a refresh
    // while every category was collapsed left none); the countdown waits
    // meanwhile (frames without time), however long the table takes.
    m_server.SendObserveList({Game(100, 1, 0, 5, 2), Game(300, 2, 0, 9, 2)});
    ASSERT_TRUE(StepUntil(
        [&] {
            const ObGamePickerState p = ObGamePickerGetState();
            return p.excluded.size() == 1 && std::count(p.fresh.begin(), p.fresh.end(), 100u) == 1;
        },
        3000, 0));
    // The countdown runs out within 15 s, without a restart.  (The window's
    // own refresh may ask for the table meanwhile: the server's answer and
    // the list above arrive each whole, so both hold the game.)
    FrameSendMessage(autoCtl, OB_AUTO_MSG_SECONDS, 0, (uintptr_t)&seconds);
    for (unsigned s = 0; s < 16 && m_server.Count(149) == 0; ++s) {
        const int before = seconds;
        Step(1000);
        MsgFlushQueueFlush(m_session->flushQueue);
        FrameSendMessage(autoCtl, OB_AUTO_MSG_SECONDS, 0, (uintptr_t)&seconds);
        if (seconds < before && m_server.Count(149) == 0) {
            const ObGamePickerState p = ObGamePickerGetState();
            ADD_FAILURE() << "the countdown restarted at " << s << " s: " << p.fresh.size() << " fresh, "
                          << p.excluded.size() << " excluded, " << p.history.size() << " in history, "
                          << MissionCliGetObserveCount() << " games listed";
            break;
        }
    }
    ASSERT_TRUE(Observed(1));
    EXPECT_EQ(100u, m_server.Last(149).U32(4)) << "the game of the open category";
}
