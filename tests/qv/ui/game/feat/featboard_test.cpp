// The feat board over the mission client's feat records (fed through its
// messages 408 and 409): opening a board builds the selected category's
// list (medals for ranks 0-2 with their text styles, "rank r + 1" beyond,
// a tip only where the record offers one), the 30 s timer and a page
// change ask again, a report of another board is ignored, and a tip lays
// out at most eight members with the medal of its rank; "feat_board.bmp".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"
#include "qv/mission/cli/missionclock.h"
#include "qv/ui/game/feat/featboard.h"
#include "qv/ui/uictl.h"
#include "support/screentest.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"

namespace {

// The test records all use this board, and the page test's log line "feat list 2/1" starts with
// it.
const unsigned BOARD = 2;

// Builds one 408 record and hands its bytes straight to the client's handler, so no connection is
// needed. The record's field order (board, detail, category, rank, value) differs from the
// parameter order here.
void Feat(uint32_t category, uint32_t rank, uint32_t detail, uint32_t value, const wchar_t* title,
          const std::vector<const wchar_t*>& names) {
    TestRecord r(408);
    // The title goes in as the argument of text 8, which SetUp defines as just "%str1%", so it
    // decodes to the title itself.
    const std::wstring coded = TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, title, 0u);
    r.U32(BOARD).U32(detail).U32(category).U32(rank).U32(value).Text(64, coded.c_str()).U32((uint32_t)names.size());
    // All eight name slots are written whatever the count, because the record has a fixed length.
    // Three names give a count of 3 and five empty slots. A ninth name would raise the count
    // without being written.
    for (unsigned i = 0; i < 8; ++i)
        r.Text(20, i < names.size() ? names[i] : L"");
    EXPECT_EQ(1, MissionCliRecv408(r.bytes.data(), nullptr));
}

// Message 409 closes a category's list after its 408 records, so it has to follow them.
void Complete(uint32_t category) {
    TestRecord r(409);
    r.U32(BOARD).U32(category);
    EXPECT_EQ(1, MissionCliRecv409(r.bytes.data(), nullptr));
}

// Lives outside the fixture because the probe is a plain frame procedure with no access to it.
// SetUp therefore has to reset it for each test.
unsigned s_reports;

int ReportProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FEAT_MSG_LIST_DONE) {
        ++s_reports;
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmFeatBoard : public ScreenTest {
protected:
    // SetUp indexes its string table up to 58891, so the file size must stay above that.
    QvUiGmFeatBoard() { m_stringsPerFile = 60000; }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be checked
        // here before frames are made.
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[4] = L"%num1%";
        strings[8] = L"%str1%";
        strings[27505] = L"#%num1%";
        strings[31715] = L"Heroes";
        strings[31843] = L"Guilds";
        strings[58890] = L"Alliances";
        strings[32232] = L"Best heroes";
        strings[32233] = L"Best guilds";
        strings[58891] = L"Best alliances";
        strings[34034] = L"%str1%: %str2% with %num1%";
        SetStrings(0, strings);
        // The records live in the mission context, not in the fixture, so they are cleared here
        // and again in TearDown to keep tests apart.
        MsnFeatClear(MissionCliGetContext());
        s_reports = 0;
        const unsigned probe = Create("probe", ReportProbeProc, {0, 0, 1, 1});
        FrameRegisterMessage(probe, FEAT_MSG_LIST_DONE);
        const wchar_t* names[] = {L"Ardent Few", L"Blue Lanterns", L"Copper Crows", L"Dawnwatch", L"Ember Oath",
                                  L"Frost Wardens"};
        // Values fall from 9000 to 4000. Rank 4 alone gets detail 0, which the tip test relies on.
        for (uint32_t rank = 0; rank < 6; ++rank)
            Feat(0, rank, rank == 4 ? 0 : 1, 9000 - 1000 * rank, names[rank], {L"Ann", L"Bo", L"Cyd"});
        Complete(0);
        // Reports caused by filling the records must not count towards the ones a test expects.
        s_reports = 0;
    }
    void TearDown() override {
        if (m_board && FrameIsValid(m_board))
            FrameDestroy(m_board);
        MsnFeatClear(MissionCliGetContext());
        ScreenTest::TearDown();
    }
    void Open() {
        m_board = Create("FeatBoard", GmFeatBoardProc, {200, 80, 800, 700});
        ASSERT_NE(0u, m_board);
        const uint32_t open[2] = {0, BOARD};
        FrameBroadcastMessage(FEAT_MSG_OPEN, (uintptr_t)open, 0);
        Step();
        Step();
    }
    // Goes from the pages control to the view keyed by category, then to that view's page and its
    // list. Returns 0 while the view has no page.
    unsigned List(unsigned category) {
        const unsigned view = CtlGetKeyValue74(FrameGetChild(m_board, FEAT_BOARD_CHILD_PAGES), category);
        unsigned page = 0;
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&page);
        return page ? FrameGetChild(page, FEAT_LIST_CHILD_LIST) : 0;
    }
    // Looks in category 0 whichever page is selected.
    unsigned Entry(unsigned rank) { return CtlFrameListGetItemFrameId(List(0), rank); }
    unsigned m_board = 0;
};

}  // namespace

TEST_F(QvUiGmFeatBoard, EntriesShowMedalsRanksAndTips) {
    Open();
    for (unsigned rank = 0; rank < 6; ++rank)
        ASSERT_NE(0u, Entry(rank)) << rank;
    // Rank 4 is left out here and serves the tip check below. Rank 3 is the first with text: 3 + 1
    // gives "#4".
    const struct {
        unsigned rank;
        bool medal;
        const wchar_t* rankText;
    } cases[] = {{0, true, nullptr}, {1, true, nullptr}, {2, true, nullptr}, {3, false, L"#4"}, {5, false, L"#6"}};
    for (const auto& k : cases) {
        const unsigned entry = Entry(k.rank);
        EXPECT_EQ(k.medal, FrameGetChild(entry, FEAT_ENTRY_CHILD_MEDAL) != 0) << k.rank;
        if (k.medal) {
            // Starts at -1 so that an unanswered message cannot pass for medal 0.
            int32_t index = -1;
            FrameSendMessage(FrameGetChild(entry, FEAT_ENTRY_CHILD_MEDAL), CTL_IMGLIST_MSG_GET_INDEX, 0,
                             (uintptr_t)&index);
            EXPECT_EQ((int32_t)k.rank, index);
            const FrameRectF medal = RectOf(FrameGetChild(entry, FEAT_ENTRY_CHILD_MEDAL));
            // The first medal is 32 wide, the other two 24.
            EXPECT_NEAR(k.rank == 0 ? 32.0f : 24.0f, medal.x1 - medal.x0, 0.6f) << k.rank;
        } else {
            EXPECT_EQ(std::wstring(k.rankText), TextOf(FrameGetChild(entry, FEAT_ENTRY_CHILD_RANK)));
        }
    }
    EXPECT_TRUE(FrameHasTip(Entry(3)));
    EXPECT_FALSE(FrameHasTip(Entry(4)));     // its record offers no detail
}

// The timer asks again every 30 s and a page change at once; a report of
// another board changes nothing.
TEST_F(QvUiGmFeatBoard, TimerAndPageChangeAskAgain) {
    Open();
    EXPECT_EQ(1u, s_reports);       // served from the client's fresh copy
    const unsigned before = Entry(0);
    // 280 steps of 100 ms make 28 s, still short of the timer. The 25 after them bring it to 30.5
    // s, enough for one more report but not two.
    for (int i = 0; i < 280; ++i)
        Step(100);
    EXPECT_EQ(1u, s_reports);
    for (int i = 0; i < 25; ++i)
        Step(100);
    EXPECT_EQ(2u, s_reports);
    EXPECT_NE(before, Entry(0));     // rebuilt
    // Has to exist before the page change to catch its line.
    TestLogLines log;
    FrameSendMessage(FrameGetChild(m_board, FEAT_BOARD_CHILD_PAGES), CTL_PAGE_MSG_SELECT, 1, 0);
    // The notification is sent by hand after the selection. Category 1 was never completed in
    // SetUp, and the expected line names board 2, category 1.
    FrameNotify(FrameGetChild(m_board, FEAT_BOARD_CHILD_PAGES), CTL_PAGE_NOTIFY_SELECTED, 1, 0);
    Step();
    EXPECT_TRUE(log.Saw(L"feat list 2/1 not asked for"));
    const unsigned kept = Entry(0);
    // Only the board differs. The category is the one Entry reads, so a board that ignored the
    // board number would rebuild the list and change the entry's id.
    const MsnFeatListDone other = {BOARD + 1, 0};
    FrameBroadcastMessage(FEAT_MSG_LIST_DONE, 0, (uintptr_t)&other);
    Step();
    EXPECT_EQ(kept, Entry(0));
}

TEST_F(QvUiGmFeatBoard, TipShowsAtMostEightMembersAndTheRanksMedal) {
    // The count is capped, not rejected: 3 stays 3, 12 becomes 8.
    EXPECT_EQ(3u, FeatDetailShownNames(3));
    EXPECT_EQ(8u, FeatDetailShownNames(8));
    EXPECT_EQ(8u, FeatDetailShownNames(12));
    Feat(1, 5, 1, 50, L"Many", {L"A1", L"B2", L"C3", L"D4", L"E5", L"F6", L"G7", L"H8"});
    // Board, category and rank pick out the record delivered just above.
    FeatDetailParam param = {BOARD, 1, 5};
    const unsigned tip = Create("tip", FeatDetailProc, {100, 100, 500, 300}, 0, &param);
    ASSERT_NE(0u, tip);
    Step();
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_NE(0u, FrameGetChild(tip, FEAT_DETAIL_FIRST_NAME + i)) << i;
    // Bullets stand between names, so eight names have seven and the eighth must be missing.
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_NE(0u, FrameGetChild(tip, FEAT_DETAIL_FIRST_BULLET + i)) << i;
    EXPECT_EQ(0u, FrameGetChild(tip, FEAT_DETAIL_FIRST_BULLET + 7));
    int32_t index = -1;
    FrameSendMessage(FrameGetChild(tip, FEAT_DETAIL_CHILD_MEDAL), CTL_IMGLIST_MSG_GET_INDEX, 0, (uintptr_t)&index);
    // Rank 5 gives image 3, the one after the three medals of ranks 0-2, so the index is not
    // simply the rank.
    EXPECT_EQ(3, index);
    FrameDestroy(tip);
    // A record that has gone: nothing.
    FeatDetailParam gone = {BOARD, 1, 6};
    // Category 1 holds only rank 5, so the lookup of rank 6 finds no record and no medal child is
    // made.
    const unsigned empty = Create("tip", FeatDetailProc, {100, 100, 500, 300}, 0, &gone);
    Step();
    EXPECT_EQ(0u, FrameGetChild(empty, FEAT_DETAIL_CHILD_MEDAL));
    FrameDestroy(empty);
}

TEST_F(QvUiGmFeatBoard, Screenshot) {
    Open();
    // The dialog class is added for the picture only; the other tests run the board without it.
    FramePushClass(m_board, UiCtlDlgProc, 0);
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_TRUE(SaveScreen(Screen(), "feat_board.bmp"));
}
