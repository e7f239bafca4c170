// Score boxes and the score summary: the cells of the container along the
// screen edge it is nearest to, boxes set and removed by the mission
// client's score messages (fed its own server records), updated in place
// with the label flashed only when its coded text changed, icons shown
// only for the art's icon indexes, the team timer following the score
// entry's time, out-of-range box ids logged and ignored; the summary's one
// white line and its two team texts, the side whose text changed flashed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctltext.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/const/constcolor.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/ui/game/score/scorebox.h"
#include "qv/ui/game/score/scoresummary.h"
#include "support/screentest.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "support/testuidata.h"

namespace {

enum : unsigned { SB_TEXT_FLAGS = 600, SB_TEXT_FLAGS_2 = 601, SB_TEXT_TOP = 602, SB_TEXT_A = 603, SB_TEXT_B = 604 };

std::wstring ScoreBoxTestText(const unsigned id) {
    return TextEncodeId(id);
}

class QvUiScoreBoxes : public ScreenTest {
protected:
    QvUiScoreBoxes() { m_stringsPerFile = 32000; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[SB_TEXT_FLAGS] = L"Flags";
        strings[SB_TEXT_FLAGS_2] = L"Relics";
        strings[SB_TEXT_TOP] = L"Red";
        strings[SB_TEXT_A] = L"Red 12";
        strings[SB_TEXT_B] = L"Blue 7";
        strings[31895] = L"%str1%:%str2%:%str3%";
        strings[31896] = L"%str2%:%str3%";
        SetStrings(0, strings);
        // The string file is read in the background: the tests start once
        // its strings are in, so that a text set is shown a frame later.
        TextDecodeAsync(ScoreBoxTestText(SB_TEXT_A).c_str(),
                        [](void* param, const wchar_t*) { *(bool*)param = true; }, &m_stringsIn);
        ASSERT_TRUE(StepUntil([&] { return m_stringsIn; }));
        ASSERT_TRUE(TestUiWriteMissionHudArt(TestWriteCellArt));
        MissionCliGetContext()->mapKind = MISSION_MAP_GAME;
        MsnScoreClear(MissionCliGetContext());
    }
    void TearDown() override {
        if (m_boxes && FrameIsValid(m_boxes))
            FrameDestroy(m_boxes);
        MsnScoreClear(MissionCliGetContext());
        ScreenTest::TearDown();
    }
    // Server message 428: a score entry (the box's record).
    static void Score(uint32_t index, uint32_t flags, const std::wstring& top, const std::wstring& label,
                      uint32_t icon, uint32_t colorId = 1) {
        TestRecord r(428);
        r.U32(index).U32(flags).U32(0).Text(122, top.c_str()).U32(0xFFFFFFFF).Text(122, label.c_str());
        r.U32(0xFFFFFFFF).U32(icon).U32(colorId);
        EXPECT_EQ(1, MissionCliRecv428(r.bytes.data(), nullptr));
    }
    unsigned Box(unsigned id) const { return FrameGetChild(m_boxes, id); }
    unsigned m_boxes = 0;
    bool m_stringsIn = false;
};

}  // namespace

TEST(QvUiScoreBoxLayout, CellsAlongTheNearestEdge) {
    const struct {
        unsigned box, flags;
        float x, top;
    } cases[] = {
        // Wide container 466 x 208 in the upper half: the line at the top.
        {1, 0, 0, 208}, {0, 0, 158, 208}, {2, 0, 316, 208}, {4, 0, 79, 208}, {5, 0, 237, 208}, {3, 0, 158, 100},
        // In the lower half: the line along the bottom, box 3 above it.
        {1, SCORE_BOXES_PLACE_LOWER, 0, 100}, {3, SCORE_BOXES_PLACE_LOWER, 158, 208},
        // Narrow 308 x 316 in the right half: the column at the right edge.
        {1, SCORE_BOXES_PLACE_NARROW | SCORE_BOXES_PLACE_RIGHT, 158, 316},
        {0, SCORE_BOXES_PLACE_NARROW | SCORE_BOXES_PLACE_RIGHT, 158, 208},
        {3, SCORE_BOXES_PLACE_NARROW | SCORE_BOXES_PLACE_RIGHT, 0, 208},
        {3, SCORE_BOXES_PLACE_NARROW, 158, 208},
    };
    for (const auto& k : cases) {
        const bool narrow = (k.flags & SCORE_BOXES_PLACE_NARROW) != 0;
        const FramePointF cell = ScoreBoxesCellTopLeft(k.box, narrow ? 308.0f : 466.0f, narrow ? 316.0f : 208.0f,
                                                       k.flags);
        EXPECT_FLOAT_EQ(k.x, cell.x) << "box " << k.box << " flags " << k.flags;
        EXPECT_FLOAT_EQ(k.top, cell.y) << "box " << k.box << " flags " << k.flags;
    }
    const FrameSizeF wide = ScoreBoxesNaturalSize(800, 300), narrow = ScoreBoxesNaturalSize(300, 800);
    EXPECT_EQ(466.0f, wide.w);
    EXPECT_EQ(208.0f, wide.h);
    EXPECT_EQ(308.0f, narrow.w);
    EXPECT_EQ(316.0f, narrow.h);
    // The art's icons: 0-10, 14, 16 and 17; 11-13, 15 and from 18 none.
    for (uint32_t i = 0; i < 40; ++i)
        EXPECT_EQ(i <= 10 || i == 14 || i == 16 || i == 17, ScoreBoxIconShown(i)) << i;
}

TEST_F(QvUiScoreBoxes, BoxesFollowTheMissionClientsScores) {
    m_boxes = Create("Boxes", ScoreBoxesProc, {279, 500, 745, 708});
    Step();
    const std::wstring flags = ScoreBoxTestText(SB_TEXT_FLAGS), top = ScoreBoxTestText(SB_TEXT_TOP);
    for (uint32_t id : {0u, 1u, 2u, 3u})
        Score(id, 0, top, flags, id);
    Step();
    Step();
    for (unsigned id : {0u, 1u, 2u, 3u})
        ASSERT_NE(0u, Box(id)) << id;
    // The upper half: 1, 0, 2 along the top edge, 3 one cell below.
    const struct {
        unsigned id;
        float x0, top;
    } cells[] = {{1, 279, 708}, {0, 437, 708}, {2, 595, 708}, {3, 437, 600}};
    for (const auto& c : cells) {
        const FrameRectF r = RectOf(Box(c.id));
        EXPECT_NEAR(c.x0, r.x0, 0.5f) << c.id;
        EXPECT_NEAR(150.0f, r.x1 - r.x0, 0.5f) << c.id;
        EXPECT_NEAR(c.top, r.y1, 0.5f) << c.id;
    }
    EXPECT_EQ(L"Red", TextOf(FrameGetChild(Box(0), SCORE_BOX_CHILD_TOP)));
    EXPECT_EQ(L"Flags", TextOf(FrameGetChild(Box(0), SCORE_BOX_CHILD_LABEL)));
    EXPECT_NE(0u, FrameGetChild(Box(0), SCORE_BOX_CHILD_ICON));
    // Created without a flash.
    EXPECT_EQ(0u, FrameGetChild(Box(0), SCORE_BOX_CHILD_FLASH));

    // The same label again: updated in place, no flash; a new label flashes.
    const unsigned box0 = Box(0);
    Score(0, 0, top, flags, 12);
    Step();
    EXPECT_EQ(box0, Box(0));
    EXPECT_EQ(0u, FrameGetChild(box0, SCORE_BOX_CHILD_FLASH));
    EXPECT_EQ(0u, FrameGetChild(box0, SCORE_BOX_CHILD_ICON)) << "icon index 12 shows none";
    Score(0, 0, top, ScoreBoxTestText(SB_TEXT_FLAGS_2), 18);
    Step();
    EXPECT_EQ(box0, Box(0));
    EXPECT_NE(0u, FrameGetChild(box0, SCORE_BOX_CHILD_FLASH));
    EXPECT_EQ(0u, FrameGetChild(box0, SCORE_BOX_CHILD_ICON)) << "icon index 18 shows none";
    EXPECT_EQ(L"Relics", TextOf(FrameGetChild(box0, SCORE_BOX_CHILD_LABEL)));

    // Server message 429 removes a box.
    TestRecord remove(429);
    remove.U32(2);
    EXPECT_EQ(1, MissionCliRecv429(remove.bytes.data(), nullptr));
    Step();
    EXPECT_EQ(0u, Box(2));
    EXPECT_NE(0u, Box(1));
}

// Box ids are server numbers used as child codes and team-table indexes:
// from 6 up they are logged and left out, as are their removals.
TEST_F(QvUiScoreBoxes, OutOfRangeIdsAreLoggedAndIgnored) {
    m_boxes = Create("Boxes", ScoreBoxesProc, {279, 500, 745, 708});
    Step();
    TestLogLines log;
    MsnScoreMsg values = {};
    values.value3 = 100;    // an icon index far beyond the art
    for (uint32_t id : {6u, 0x7FFFFFFFu}) {
        const MsnScoreSet set = {id, &values};
        FrameBroadcastMessage(SCORE_BOXES_UI_SET, 0, (uintptr_t)&set);
        const uint32_t removal[1] = {id};
        FrameBroadcastMessage(SCORE_BOXES_UI_REMOVE, 0, (uintptr_t)removal);
    }
    Step();
    EXPECT_EQ(0u, FrameGetRelation(m_boxes, FRAME_REL_CHILD_FIRST, 0));
    EXPECT_TRUE(log.Saw(L"out of range"));
    const MsnScoreSet set = {5, &values};
    FrameBroadcastMessage(SCORE_BOXES_UI_SET, 0, (uintptr_t)&set);
    Step();
    ASSERT_NE(0u, Box(5));
    EXPECT_EQ(0u, FrameGetChild(Box(5), SCORE_BOX_CHILD_ICON));
    // A label that is not a coded text (plain characters from the server)
    // is logged and left out, never decoded.
    Score(4, 0, L"", L"plain", 3);
    Step();
    ASSERT_NE(0u, Box(4));
    EXPECT_EQ(0u, FrameGetChild(Box(4), SCORE_BOX_CHILD_LABEL));
    EXPECT_TRUE(log.Saw(L"malformed text"));
}

// The team timer: 3599 s in the minutes form, 3600 s in the hours form,
// re-read every half second; it changes only with the whole second.
TEST_F(QvUiScoreBoxes, TimerFollowsTheTeamEntry) {
    m_boxes = Create("Boxes", ScoreBoxesProc, {279, 100, 745, 308});
    Step();
    Score(1, SCORE_FLAG_TIMED, L"", L"", 18);
    TestRecord stop(431);
    stop.U32(1).U32(3599 * 1000);
    EXPECT_EQ(1, MissionCliRecv431(stop.bytes.data(), nullptr));
    Step(600);
    Step();
    const unsigned timer = FrameGetChild(Box(1), SCORE_BOX_CHILD_TIMER);
    ASSERT_NE(0u, timer);
    EXPECT_EQ(L"59:59", TextOf(timer));
    // The lower half: the line along the bottom edge (its cells 0-100 up).
    EXPECT_NEAR(200.0f, RectOf(Box(1)).y1, 0.5f);
    TestRecord resume(430);
    resume.U32(1);
    EXPECT_EQ(1, MissionCliRecv430(resume.bytes.data(), nullptr));
    TestRecord stop2(431);
    stop2.U32(1).U32(3600 * 1000 + 400);
    EXPECT_EQ(1, MissionCliRecv431(stop2.bytes.data(), nullptr));
    Step(600);
    Step();
    EXPECT_EQ(L"01:00:00", TextOf(timer));
}

TEST_F(QvUiScoreBoxes, SummaryShowsOneWhiteLineOrTwoTeamTexts) {
    const std::wstring a = ScoreBoxTestText(SB_TEXT_A), b = ScoreBoxTestText(SB_TEXT_B);
    const std::wstring a2 = ScoreBoxTestText(SB_TEXT_FLAGS);
    CharUiViewTexts neutral = {0, a.c_str(), 0, b.c_str(), 0};
    const unsigned summary = Create("Summary", ScoreSummaryProc, {312, 600, 712, 660}, 0, &neutral);
    Step();
    const unsigned line = FrameGetChild(summary, SCORE_SUMMARY_CHILD_NEUTRAL);
    ASSERT_NE(0u, line);
    EXPECT_EQ(L"Red 12", TextOf(line));
    EXPECT_EQ(0u, FrameGetChild(summary, SCORE_SUMMARY_CHILD_A));

    CharUiViewTexts teams = {1, a.c_str(), 2, b.c_str(), 0};
    FrameSendMessage(summary, SCORE_SUMMARY_MSG_TEXTS, (uintptr_t)&teams, 0);
    Step();
    EXPECT_EQ(0u, FrameGetChild(summary, SCORE_SUMMARY_CHILD_NEUTRAL));
    const unsigned textA = FrameGetChild(summary, SCORE_SUMMARY_CHILD_A);
    const unsigned textB = FrameGetChild(summary, SCORE_SUMMARY_CHILD_B);
    ASSERT_NE(0u, textA);
    ASSERT_NE(0u, textB);
    EXPECT_EQ(L"Blue 7", TextOf(textB));
    uint32_t colour = 0, light = 0;
    FrameSendMessage(textA, CTLTEXT_MSG_GET_COLOR, 0, (uintptr_t)&colour);
    EXPECT_EQ(ConstColorGetTeamArgbLight(&light, 1), colour);
    // Side by side, half the width each.
    EXPECT_NEAR(RectOf(summary).x0 + 200.0f, RectOf(textB).x0, 0.5f);
    // Unchanged texts do not flash; a changed A flashes A's side only.
    EXPECT_EQ(0u, FrameGetChild(summary, SCORE_SUMMARY_CHILD_FLASH_A));
    CharUiViewTexts changed = {1, a2.c_str(), 2, b.c_str(), 0};
    FrameSendMessage(summary, SCORE_SUMMARY_MSG_TEXTS, (uintptr_t)&changed, 0);
    Step();
    EXPECT_NE(0u, FrameGetChild(summary, SCORE_SUMMARY_CHILD_FLASH_A));
    EXPECT_EQ(0u, FrameGetChild(summary, SCORE_SUMMARY_CHILD_FLASH_B));
    FrameDestroy(summary);
}
