// The level progress bar: the range within the level (the top level full,
// experience outside the range clamped, never asserted), the element's
// size rule, the bar following the character client's experience, and the
// hint that follows preference flag 49, sits above the bar in the lower
// half of the screen and below it in the upper half, and whose close
// raises notification 6 and clears the flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctlsend.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclipool.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmlevelprogress.h"
#include "support/screentest.h"
#include "support/testsupport.h"

namespace {

class QvUiGmLevelProgress : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[821] = L"Level %num1%";
        strings[822] = L"This bar shows how close you are to your next skill point.";
        SetStrings(0, strings);
        PrefInitialize();
        CharCliGetContext()->stat[0].statPublished = 0;
    }
    void TearDown() override {
        if (m_bar && FrameIsValid(m_bar))
            FrameDestroy(m_bar);
        ScreenTest::TearDown();
    }
    unsigned Open(FrameRectF rect) {
        m_bar = Create("LevelProgress", GmLevelProgressProc, rect);
        Step();
        Step();
        return m_bar;
    }
    unsigned m_bar = 0;
};

}  // namespace

TEST(QvUiGmLevelProgressRange, TopLevelFullAndOutsideValuesClamped) {
    TestLogLines log;
    const struct {
        uint32_t experience, start, end, max, value;
    } cases[] = {
        {1500, 1000, 3000, 2000, 500},
        {1000, 1000, 3000, 2000, 0},
        {3000, 1000, 3000, 2000, 2000},
        {500, 1000, 3000, 2000, 0},             // below: clamped
        {4000, 1000, 3000, 2000, 2000},         // above: clamped
        {5000, 1000, GM_LEVEL_PROGRESS_TOP, 1, 1},
        {0, 1000, GM_LEVEL_PROGRESS_TOP, 1, 1}, // the top tested first
    };
    for (const auto& k : cases) {
        uint32_t max = 0, value = 0;
        GmLevelProgressRange(k.experience, k.start, k.end, &max, &value);
        EXPECT_EQ(k.max, max) << k.experience << " in " << k.start << ".." << k.end;
        EXPECT_EQ(k.value, value) << k.experience << " in " << k.start << ".." << k.end;
    }
    EXPECT_TRUE(log.Saw(L"clamped"));
}

TEST(QvUiGmLevelProgressRange, SizeIsEightPercentAtLeastFour) {
    const struct {
        float w, h, outW, outH;
    } cases[] = {
        {500, 100, 500, 40}, {500, 20, 500, 20}, {30, 30, 30, 4}, {20, 500, 20, 500}, {100, 500, 40, 500},
        {10, 30, 4, 30},
    };
    for (const auto& k : cases) {
        float w = 0, h = 0;
        GmLevelProgressSize(k.w, k.h, &w, &h);
        EXPECT_FLOAT_EQ(k.outW, w) << k.w << " x " << k.h;
        EXPECT_FLOAT_EQ(k.outH, h) << k.w << " x " << k.h;
    }
}

TEST_F(QvUiGmLevelProgress, BarFollowsExperience) {
    PrefSetFlag(GM_LEVEL_PROGRESS_PREF_HINT, 0);
    CharCliGetContext()->stat[0].statPublished = 3000;     // 2000..4600
    Open({200, 100, 700, 110});
    const unsigned bar = FrameGetChild(m_bar, GM_LEVEL_PROGRESS_CHILD_BAR);
    ASSERT_NE(0u, bar);
    EXPECT_EQ(2600u, CtlGetValue71(bar));
    EXPECT_EQ(1000u, CtlGetValueOrZero70(bar));
    CharCliGetContext()->stat[0].statPublished = 4000;
    FrameBroadcastMessage(CHAR_UI_STAT_CHANGED, 0, 0);
    Step();
    EXPECT_EQ(2000u, CtlGetValueOrZero70(bar));
    EXPECT_EQ(0u, FrameGetChild(m_bar, GM_LEVEL_PROGRESS_CHILD_HINT));
    // A new level turns the hint on.
    FrameBroadcastMessage(CHAR_UI_STAT_CHANGED, 9, 0);
    Step();
    EXPECT_NE(0u, PrefGetFlag(GM_LEVEL_PROGRESS_PREF_HINT));
    EXPECT_NE(0u, FrameGetChild(m_bar, GM_LEVEL_PROGRESS_CHILD_HINT));
}

// Frame y grows upward: an element in the lower half has its hint above
// the bar, one in the upper half below it.
TEST_F(QvUiGmLevelProgress, HintSitsOnTheScreenCentresSide) {
    PrefSetFlag(GM_LEVEL_PROGRESS_PREF_HINT, 1);
    const struct {
        FrameRectF rect;
        bool above;
    } cases[] = {{{200, 100, 700, 110}, true}, {{200, 650, 700, 660}, false}};
    for (const auto& k : cases) {
        Open(k.rect);
        const unsigned hint = FrameGetChild(m_bar, GM_LEVEL_PROGRESS_CHILD_HINT);
        ASSERT_NE(0u, hint);
        Step();
        const FrameRectF bar = RectOf(m_bar), h = RectOf(hint);
        if (k.above)
            EXPECT_GE(h.y0, bar.y1) << "hint above";
        else
            EXPECT_LE(h.y1, bar.y0) << "hint below";
        EXPECT_GE(h.x1 - h.x0, bar.x1 - bar.x0 - 0.5f);
        FrameDestroy(m_bar);
        m_bar = 0;
    }
}

TEST_F(QvUiGmLevelProgress, HintCloseRaisesSixAndClearsTheFlag) {
    PrefSetFlag(GM_LEVEL_PROGRESS_PREF_HINT, 1);
    Open({200, 100, 700, 110});
    Record(m_dialog);
    const unsigned hint = FrameGetChild(m_bar, GM_LEVEL_PROGRESS_CHILD_HINT);
    ASSERT_NE(0u, hint);
    Click(hint);
    Step();
    EXPECT_EQ(0u, PrefGetFlag(GM_LEVEL_PROGRESS_PREF_HINT));
    EXPECT_EQ(0u, FrameGetChild(m_bar, GM_LEVEL_PROGRESS_CHILD_HINT));
    bool raised = false;
    for (const auto& n : m_notifications)
        raised = raised || (n.frameId == m_bar && n.notifyId == GM_LEVEL_PROGRESS_NOTIFY_HINT);
    EXPECT_TRUE(raised);
}
