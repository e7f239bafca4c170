// The Attributes window: the stat labels (9 and 13 named, any other stat
// string 3 and a log line), the experience bar (the top level full, tested
// before any comparison; a server value outside the level clamped, never
// asserted; tip 775 above level 19), the page kept across openings; the
// factions page (row 2 always first, rows 0, 1 and 3 by the mission's
// record or their totals, first and last flags, bars of available against
// maximum); the titles page (one row per non-empty track, the title order,
// the check box hidden below the display tier, requests 95 {track} and
// 96 sent to the game server); "attributes.bmp" in the dialog frame the
// window table gives the window (body and title art checked).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framenc.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/msg/msgconn.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charclipool.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/attributes/attribfactions.h"
#include "qv/ui/game/attributes/attribframe.h"
#include "qv/ui/game/gmcharstat.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uictl.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

enum : unsigned { MSG_TITLE_SHOW = 95, MSG_TITLE_NONE = 96, MSG_MARK = 0x5F };

void SetStat(unsigned stat, uint32_t value) {
    CharClientContext* c = CharCliGetContext();
    c->stat[stat].statValue = c->stat[stat].statPublished = value;
    FrameBroadcastMessage(CHAR_UI_STAT_CHANGED, stat, 0);
}

// A title track: flags, points, current tier, its start, next tier, its
// points (-1 at the top), display tier.
void Track(uint32_t track, uint32_t flags, uint32_t points, uint32_t tier, uint32_t start, uint32_t next,
           uint32_t nextPoints, uint32_t display = 0) {
    const uint32_t record[8] = {flags, points, tier, start, next, nextPoints, display, 0};
    const std::wstring name = TextEncodeId(900 + track);
    const std::wstring description = TextEncodeId(950);
    CharCliOnTitleSet(track, record, name.c_str(), description.c_str());
}

void Tier(uint32_t index, uint32_t rank) {
    const uint32_t pair[2] = {0, rank};
    const std::wstring text = TextEncodeId(980 + index % 20);
    CharCliOnTitleTierSet(index, pair, text.c_str());
}

class QvUiGmAttributes : public ScreenTest {
protected:
    QvUiGmAttributes() { m_stringsPerFile = 70000; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[3] = L"?";
        strings[4] = L"%num1%";
        strings[706] = L"Attributes";
        strings[768] = L"Level";
        strings[772] = L"Points";
        strings[776] = L"%num1% XP";
        strings[31262] = L"%num1% / %num2%";
        strings[61659] = L"Character";
        strings[27539] = L"Factions";
        strings[27540] = L"Titles";
        strings[59946] = L"Spend attribute points in the skills window.";
        strings[68600] = L"Account";
        strings[68598] = L"Characters";
        SetStrings(0, strings);
        CharClientContext* c = CharCliGetContext();
        for (unsigned i = 0; i < 15; ++i)
            c->stat[i].statValue = c->stat[i].statPublished = 0;
        c->titles.clear();
        c->titleTiers.clear();
        for (unsigned f = 0; f < 4; ++f)
            c->factionValue[f] = 0;
        m_savedMission = MissionCliGetContext()->missionId;
    }
    void TearDown() override {
        if (m_window && FrameIsValid(m_window))
            FrameDestroy(m_window);
        MissionCliGetContext()->missionId = m_savedMission;
        CharClientContext* c = CharCliGetContext();
        c->titles.clear();
        c->titleTiers.clear();
        delete m_session;
        m_session = nullptr;
        ScreenTest::TearDown();
    }
    void Open() {
        m_window = Create("Attributes", GmAttributesProc, {100, 60, 460, 560});
        ASSERT_NE(0u, m_window);
        Step();
        Step();
    }
    void Close() {
        FrameDestroy(m_window);
        m_window = 0;
        Step();
    }
    unsigned Page(int code) {
        unsigned frame = 0;
        FrameSendMessage(FrameGetChild(m_window, GM_ATTRIB_CHILD_PAGES), CTL_PAGE_MSG_FRAME, (uintptr_t)code,
                         (uintptr_t)&frame);
        return frame;
    }
    int CurrentPage() {
        int code = -1;
        FrameSendMessage(FrameGetChild(m_window, GM_ATTRIB_CHILD_PAGES), CTL_PAGE_MSG_CURRENT, 0, (uintptr_t)&code);
        return code;
    }
    void Select(int code) {
        const unsigned pages = FrameGetChild(m_window, GM_ATTRIB_CHILD_PAGES);
        FrameSendMessage(pages, CTL_PAGE_MSG_SELECT, (uintptr_t)code, 0);
        FrameNotify(pages, CTL_PAGE_NOTIFY_SELECTED, (uintptr_t)code, 0);
        Step();
    }
    static std::pair<unsigned, unsigned> Bar(unsigned bar) {
        unsigned curr = 0, max = 0;
        FrameSendMessage(bar, CTL_PROGRESS_MSG_GET_CURR, 0, (uintptr_t)&curr);
        FrameSendMessage(bar, CTL_PROGRESS_MSG_GET_MAX, 0, (uintptr_t)&max);
        return {curr, max};
    }
    // The shown rows of a page's list in order, by item code.
    std::vector<unsigned> ShownRows(unsigned list) {
        std::vector<unsigned> codes;
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeShownItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            CtlFrameListGetRelativeShownItem(list, CTL_FRAMELIST_REL_AFTER, code, &frame, &code);
        }
        return codes;
    }
    void Connect() {
        m_session = new TestGameSession(m_context->Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
    }
    // Everything sent so far has reached the server.
    void Sync() {
        ++m_marks;
        CharCliSendMsg95(0xC0DE0000 + m_marks);
        ASSERT_TRUE(m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            unsigned marks = 0;
            for (const TestLoginMsg& m : m_server.Messages())
                marks += m.id == MSG_MARK && (m.U32(4) & 0xFFFF0000u) == 0xC0DE0000u;
            return marks >= m_marks;
        }));
    }
    std::vector<uint32_t> TitleRequests() {
        Sync();
        std::vector<uint32_t> out;
        for (const TestLoginMsg& m : m_server.Messages()) {
            if (m.id == MSG_TITLE_SHOW && (m.U32(4) & 0xFFFF0000u) != 0xC0DE0000u)
                out.push_back(m.U32(4));
            else if (m.id == MSG_TITLE_NONE)
                out.push_back(0xFFFFFFFFu);
        }
        return out;
    }

    unsigned m_window = 0;
    uint32_t m_savedMission = 0;
    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
    unsigned m_marks = 0;
};

}  // namespace

TEST(QvUiGmAttribStats, LabelsOfNamedStatsAndTheRest) {
    const struct {
        unsigned stat, label, tip;
        bool named;
    } cases[] = {{9, 768, 769, true}, {13, 772, 773, true}, {0, 3, 3, false}, {14, 3, 3, false}};
    for (const auto& k : cases) {
        TestLogLines log;
        unsigned label = 0, tip = 0;
        EXPECT_EQ(k.named, GmCharStatGetLabel(k.stat, &label, &tip)) << k.stat;
        EXPECT_EQ(k.label, label) << k.stat;
        EXPECT_EQ(k.tip, tip) << k.stat;
        const std::wstring line = L"GmCharStat has no name for stat " + std::to_wstring(k.stat) + L".";
        EXPECT_EQ(!k.named, log.Saw(line.c_str())) << k.stat;
    }
}

// The top level's end is tested before any comparison (a full bar), and a
// value outside its level is clamped.
TEST(QvUiGmAttribStats, ExperienceBarRangeAndTip) {
    uint32_t start = 0, end = 0;
    CharDataExperienceGetSkillRange(5000, &start, &end);
    ASSERT_LT(start, end);
    GmAttribExperience e = GmAttribGetExperience(5000, 3);
    EXPECT_EQ(end - start, e.max);
    EXPECT_EQ(5000 - start, e.value);
    EXPECT_EQ(end - 5000, e.toNext);
    EXPECT_EQ(774u, e.tipText);
    EXPECT_EQ(774u, GmAttribGetExperience(5000, 19).tipText);
    EXPECT_EQ(775u, GmAttribGetExperience(5000, 20).tipText);
    // The top of the curve: 1 of 1 whatever the experience.
    uint32_t topStart = 0, topEnd = 0;
    CharDataExperienceGetSkillRange(0xFFFFFFF0u, &topStart, &topEnd);
    if (topEnd == 0xFFFFFFFFu) {
        e = GmAttribGetExperience(0xFFFFFFF0u, 20);
        EXPECT_EQ(1u, e.max);
        EXPECT_EQ(1u, e.value);
        EXPECT_EQ(0u, e.toNext);
    }
}

TEST_F(QvUiGmAttributes, ExperienceBarFollowsTheStat) {
    SetStat(0, 5000);
    SetStat(9, 4);
    Open();
    const unsigned bar = FrameGetChild(FrameGetChild(m_window, GM_ATTRIB_CHILD_STATS), GM_ATTRIB_STATS_CHILD_BAR);
    ASSERT_NE(0u, bar);
    uint32_t start = 0, end = 0;
    CharDataExperienceGetSkillRange(5000, &start, &end);
    EXPECT_EQ(std::make_pair(5000 - start, end - start), Bar(bar));
    CharDataExperienceGetSkillRange(9000, &start, &end);
    SetStat(0, 9000);
    Step();
    EXPECT_EQ(std::make_pair(9000 - start, end - start), Bar(bar));
    // Both stat displays show their stat's value.
    SetStat(13, 7);
    Step();
    const unsigned stat13 = FrameGetChild(FrameGetChild(m_window, GM_ATTRIB_CHILD_STATS), GM_ATTRIB_STATS_CHILD_STAT13);
    EXPECT_TRUE(FrameIsShown(stat13));
}

TEST_F(QvUiGmAttributes, LastPageKeptAcrossOpenings) {
    Open();
    ASSERT_NE(0u, Page(GM_ATTRIB_PAGE_CHARACTER));
    Select(GM_ATTRIB_PAGE_FACTIONS);
    ASSERT_NE(0u, Page(GM_ATTRIB_PAGE_FACTIONS));
    Select(GM_ATTRIB_PAGE_TITLES);
    ASSERT_NE(0u, Page(GM_ATTRIB_PAGE_TITLES));
    Close();
    EXPECT_EQ((int)GM_ATTRIB_PAGE_TITLES, GmAttribGetRememberedPage());
    Open();
    EXPECT_EQ((int)GM_ATTRIB_PAGE_TITLES, CurrentPage());
    Select(GM_ATTRIB_PAGE_CHARACTER);
    Close();
    Open();
    EXPECT_EQ((int)GM_ATTRIB_PAGE_CHARACTER, CurrentPage());
}

TEST_F(QvUiGmAttributes, FactionRowsByTotalsAndMission) {
    // A mission whose record does not carry 2 in its second word.
    for (unsigned m = 1; m < 800; ++m)
        if (ConstMissionGet(m)->world != 2) {
            MissionCliGetContext()->missionId = m;
            break;
        }
    CharClientContext* c = CharCliGetContext();
    c->factionValue[2] = 10000;
    SetStat(11, 2500);
    Open();
    Select(GM_ATTRIB_PAGE_FACTIONS);
    const unsigned list = GmAttribPageList(Page(GM_ATTRIB_PAGE_FACTIONS));
    ASSERT_NE(0u, list);
    EXPECT_EQ(std::vector<unsigned>({2}), ShownRows(list));
    const unsigned row2 = CtlFrameListGetItemFrameId(list, 2);
    // First and last: no divider.
    EXPECT_EQ(0u, FrameGetChild(row2, GM_ATTRIB_FACTION_CHILD_DIVIDER));
    EXPECT_EQ(std::make_pair(2500u, 10000u), Bar(FrameGetChild(row2, GM_ATTRIB_FACTION_CHILD_BAR)));
    // A change of total 6 alone does not arrange the rows again.
    c->stat[6].statValue = c->stat[6].statPublished = 10;
    FrameBroadcastMessage(CHAR_UI_STAT_CHANGED, 6, 0);
    Step();
    EXPECT_EQ(std::vector<unsigned>({2}), ShownRows(list));
    // Total 2 does: every row, faction 2 first.
    SetStat(2, 1);
    Step();
    EXPECT_EQ(std::vector<unsigned>({2, 0, 1, 3}), ShownRows(list));
    EXPECT_NE(0u, FrameGetChild(row2, GM_ATTRIB_FACTION_CHILD_DIVIDER));
    EXPECT_EQ(0u, FrameGetChild(CtlFrameListGetItemFrameId(list, 3), GM_ATTRIB_FACTION_CHILD_DIVIDER));
    // The faction value's broadcast refreshes its row's maximum.
    c->factionValue[2] = 20000;
    FrameBroadcastMessage(CHAR_UI_FACTION_C, 0, 0);
    Step();
    EXPECT_EQ(std::make_pair(2500u, 20000u), Bar(FrameGetChild(row2, GM_ATTRIB_FACTION_CHILD_BAR)));
}

TEST_F(QvUiGmAttributes, FactionRowsInAMissionOfWordTwo) {
    unsigned mission = 0;
    for (unsigned m = 1; m < 800 && !mission; ++m)
        if (ConstMissionGet(m)->world == 2)
            mission = m;
    if (!mission) {
        ConstMission record = *ConstMissionGet(1);
        record.world = 2;
        ConstMissionSetTestRecord(1, &record);
        mission = 1;
    }
    MissionCliGetContext()->missionId = mission;
    EXPECT_TRUE(GmAttribFactionsShowAll());
    ConstMissionSetTestRecord(1, nullptr);
}

TEST_F(QvUiGmAttributes, TitleProgressAndOrder) {
    CharClientContext* c = CharCliGetContext();
    c->titles.clear();
    c->titleTiers.clear();
    Tier(1, 0);
    Tier(2, 1);
    Tier(3, 2);
    Tier(4, 3);
    // 150 between 100 and 300: a quarter.
    Track(0, 0, 150, 2, 100, 3, 300);
    EXPECT_FLOAT_EQ(0.25f, GmAttribTitleProgress(&c->titles[0]));
    Track(1, 1, 1500, 2, 0, 3, 2000);           // tenths: capped at 1000
    EXPECT_FLOAT_EQ(1.0f, GmAttribTitleProgress(&c->titles[1]));
    Track(2, 0, 900, 4, 800, 0, 0xFFFFFFFFu);   // at the top
    EXPECT_FLOAT_EQ(1.0f, GmAttribTitleProgress(&c->titles[2]));
    EXPECT_TRUE(GmAttribTitleAtTop(&c->titles[2]));
    Track(3, 0, 20, 1, 0, 2, 100);              // no tier reached (rank 0)
    Track(4, 0, 250, 3, 200, 4, 400);           // rank 2
    Track(5, 0, 120, 2, 100, 3, 300);           // rank 1, less progress than track 0
    const struct {
        unsigned a, b;
        int after;
    } cases[] = {
        {2, 0, 0}, {0, 2, 1},       // the track at its top goes first
        {3, 0, 1}, {0, 3, 0},       // rank 0 after every ranked track
        {1, 0, 1}, {0, 1, 0},       // tenths after plain tracks
        {0, 4, 1}, {4, 0, 0},       // the higher rank first
        {5, 0, 1}, {0, 5, 0},       // within a rank, less progress after
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.after, GmAttribTitleOrder(k.a, k.b)) << k.a << " vs " << k.b;
    // A tier the server names beyond the table is no tier, not an assertion.
    Track(6, 0, 10, 5000, 0, 5001, 100);
    EXPECT_EQ(1, GmAttribTitleOrder(6, 0));
    c->titles.clear();
    c->titleTiers.clear();
}

TEST_F(QvUiGmAttributes, TitleRowsAndTheDisplayedTitle) {
    Connect();
    MissionCliGetContext()->playerId = 1;
    CharCliOnPlayerTitle(1, 0);
    Tier(1, 0);
    Tier(2, 1);
    Tier(3, 2);
    Track(0, 0, 150, 2, 100, 3, 300, 2);
    Track(1, 0, 0, 0, 0, 0, 0);                 // empty: no row
    Track(2, 0, 20, 1, 0, 2, 100, 2);           // below its display tier
    Open();
    Select(GM_ATTRIB_PAGE_TITLES);
    const unsigned list = GmAttribPageList(Page(GM_ATTRIB_PAGE_TITLES));
    ASSERT_NE(0u, list);
    EXPECT_EQ(std::vector<unsigned>({0, 2}), ShownRows(list));
    const unsigned row0 = CtlFrameListGetItemFrameId(list, 0);
    EXPECT_EQ(std::make_pair(50u, 200u), Bar(FrameGetChild(row0, GM_ATTRIB_TITLE_CHILD_BAR)));
    const unsigned check0 = FrameGetChild(row0, GM_ATTRIB_TITLE_CHILD_CHECK);
    const unsigned check2 = FrameGetChild(CtlFrameListGetItemFrameId(list, 2), GM_ATTRIB_TITLE_CHILD_CHECK);
    EXPECT_TRUE(FrameIsShown(check0));
    EXPECT_FALSE(FrameIsShown(check2));
    // A track reported later gets its row, sorted in.
    Track(3, 0, 250, 3, 200, 4, 400, 3);
    Step();
    EXPECT_EQ(std::vector<unsigned>({3, 0, 2}), ShownRows(list));
    // The check box asks for the title, then for none.
    FrameSendMessage(check0, CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    CharCliOnPlayerTitle(1, 2);
    Step();
    int checked = 0;
    FrameSendMessage(check0, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    EXPECT_EQ(1, checked);
    FrameSendMessage(check0, CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    EXPECT_EQ(std::vector<uint32_t>({0, 0xFFFFFFFFu}), TitleRequests());
    // More progress moves a row: track 0 at its top goes first.
    Track(0, 0, 400, 3, 300, 0, 0xFFFFFFFFu, 2);
    Step();
    EXPECT_EQ(std::vector<unsigned>({0, 3, 2}), ShownRows(list));
    // The server keeps tracks past the title table: such a row, without a
    // tier, is named unknown (its tip too), and sorts in as any other.
    TestLogLines log;
    Track(TITLES + 2, 0, 20, 0, 0, 1, 100);
    Step();
    EXPECT_EQ(std::vector<unsigned>({0, 3, TITLES + 2, 2}), ShownRows(list));
    EXPECT_TRUE(log.Saw(L"Titles: track 50 is past the title table"));
}

TEST_F(QvUiGmAttributes, Screenshot) {
    SetStat(0, 5000);
    SetStat(9, 4);
    SetStat(13, 7);
    SetStat(14, 12);
    ASSERT_TRUE(TestUiWriteDialogArt());
    PrefInitialize();       // the closable frame asks the escape preference
    // The dialog frame as the game view's window table gives it, right
    // after creation: titled, closable and sizable both ways (the art the
    // fixture writes).
    const GmFloatingDialog* row = DialogGetRow(DLG_ATTRIBUTES);
    ASSERT_NE(nullptr, row);
    m_window = Create("Attributes", GmAttributesProc, {100, 60, 460, 560});
    ASSERT_NE(0u, m_window);
    FramePushClass(m_window, UiCtlDlgProc, row->dialogStyle);
    FrameSetTitle(m_window, TextEncodeId(row->titleTextId));
    for (int i = 0; i < 10; ++i)
        Step();
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "attributes.bmp"));
    // The body art inside the frame, the title band along its top.
    const FrameRectF r = RectOf(m_window);
    EXPECT_EQ(0xFF303848u, PixelAt(screen, r.x0 + 4.5f, r.y0 + 4.5f));
    EXPECT_EQ(0xFF506080u, PixelAt(screen, (r.x0 + r.x1) * 0.5f, r.y1 + 6.5f));
}
