// Score chart: the band's exact vertex and index counts, its thickness and
// its mitres, the labels (minutes form below an hour, hours form from it),
// the width and first sample following the drawn spacing of 32/15, the
// scroll bar following new samples only while at the end and staying within
// its range; the window drawing one band per team of the character client's
// score table (picture "score_chart.bmp") and reopening with the score type
// chosen last.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "base/rtl/mathutil.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlsend.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliscore.h"
#include "qv/const/constcolor.h"
#include "qv/ui/game/score/scorechart.h"
#include "support/screentest.h"
#include "support/testsupport.h"
#include "support/testuidata.h"
#include "tests/support/testmdlwriter.h"

namespace {

float ScDistanceToPolyline(const MathVec2& q, const std::vector<MathVec2>& line) {
    float best = 1e30f;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        float t = 0;
        const float d = MathClosestPointOnSegment2d(q, line[i], line[i + 1], &t);
        best = d < best ? d : best;
    }
    return sqrtf(best);
}

}  // namespace

TEST(QvUiScoreChartMath, CountsWidthAndFirstSampleFollowTheSpacing) {
    const struct {
        unsigned samples, first;
        float width;
        unsigned vertices, indices;
    } cases[] = {
        {0, 0, 512, 0, 0}, {1, 0, 512, 0, 0}, {2, 0, 512, 4, 6}, {3, 0, 512, 7, 15}, {10, 8, 512, 4, 6},
        {10, 9, 512, 0, 0}, {1000, 0, 512, 1534, 4596}, {1000, 990, 512, 28, 78}, {5, 0, 1.5f, 1, 0},
    };
    for (const auto& k : cases) {
        unsigned v = 99, i = 99;
        ScoreHistoryLineCounts(k.samples, k.first, k.width, &v, &i);
        EXPECT_EQ(k.vertices < 4 ? 0u : k.vertices, v) << k.samples << " from " << k.first;
        EXPECT_EQ(k.vertices < 4 ? 0u : k.indices, i) << k.samples << " from " << k.first;
    }
    // The first sample in view and the width the data needs, at 32/15
    // units a sample (not 2).
    EXPECT_EQ(0u, ScoreHistoryFirstSample(0));
    EXPECT_EQ(15u, ScoreHistoryFirstSample(32));
    EXPECT_EQ(30u, ScoreHistoryFirstSample(64));
    EXPECT_EQ(0u, ScoreHistoryNeededWidth(241, 512));       // 240 x 32/15 = 512
    EXPECT_EQ(126u, ScoreHistoryNeededWidth(300, 512));     // ceil(637.9) - 512
    EXPECT_EQ(0u, ScoreHistoryNeededWidth(1, 512));
}

TEST(QvUiScoreChartMath, BandAroundTheSamplesWithMitres) {
    const struct {
        std::vector<uint32_t> samples;
    } cases[] = {
        {{0, 0, 0, 0}},                 // flat
        {{0, 255, 0, 255, 0}},          // sharp zig-zag: mitres
        {{10, 12, 14, 13, 15, 200}},    // small bends join directly, then a sharp one
        {{255, 0, 0, 255, 255}},
    };
    const float height = 268;
    for (const auto& k : cases) {
        std::vector<ScoreHistoryVertex> v;
        std::vector<uint16_t> idx;
        ASSERT_TRUE(ScoreHistoryBuildLine(k.samples.data(), (unsigned)k.samples.size(), 0, 512, height, &v, &idx));
        unsigned vc = 0, ic = 0;
        ScoreHistoryLineCounts((unsigned)k.samples.size(), 0, 512, &vc, &ic);
        EXPECT_EQ(vc, v.size());
        EXPECT_EQ(ic, idx.size());
        std::vector<MathVec2> line;
        for (size_t i = 0; i < k.samples.size(); ++i)
            line.push_back({(float)i * 32.0f / 15.0f, 12.0f + (height - 12.0f) * k.samples[i] / 255.0f});
        for (const auto& p : v)
            EXPECT_LE(ScDistanceToPolyline({p.x, p.y}, line), 1.5f + 1e-3f) << p.x << ", " << p.y;
        for (uint16_t i : idx)
            EXPECT_LT(i, v.size());
    }
    // The sharp peak of {0, 255, 0}: the lower (inner) side is cut where
    // the two offset edges meet, 1.5 from both segments.
    const uint32_t peak[3] = {0, 255, 0};
    std::vector<ScoreHistoryVertex> v;
    std::vector<uint16_t> idx;
    ASSERT_TRUE(ScoreHistoryBuildLine(peak, 3, 0, 512, height, &v, &idx));
    ASSERT_EQ(7u, v.size());
    const MathVec2 a = {0, 12}, b = {32.0f / 15.0f, height}, c = {64.0f / 15.0f, 12};
    const ScoreHistoryVertex& mitre = v[2];
    float t = 0;
    EXPECT_NEAR(1.5f, sqrtf(MathClosestPointOnSegment2d({mitre.x, mitre.y}, a, b, &t)), 1e-2f);
    EXPECT_NEAR(1.5f, sqrtf(MathClosestPointOnSegment2d({mitre.x, mitre.y}, b, c, &t)), 1e-2f);
    EXPECT_LT(mitre.y, height);
}

TEST(QvUiScoreChartMath, LabelsAndFollowing) {
    // Labels every 32 units show x x 30 / 32 seconds: 3808 -> 3570 s,
    // 3840 -> 3600 s.
    EXPECT_EQ(L"59:30", ScoreHistoryLabel(3808 * 30 / 32));
    EXPECT_EQ(L"1:00:00", ScoreHistoryLabel(3840 * 30 / 32));
    EXPECT_EQ(L"00:00", ScoreHistoryLabel(0));
    EXPECT_EQ(L"12:34:56", ScoreHistoryLabel(12 * 3600 + 34 * 60 + 56));
    const struct {
        unsigned n;
        int oldMax, position;
        bool changed;
        int newMax, newPosition;
    } cases[] = {
        {100, 0, 0, true, 132, 132},        // at the end: follows, within the range
        {100, 132, 132, false, 0, -1},      // the same range
        {200, 132, 132, true, 232, 232},
        {200, 132, 40, true, 232, -1},      // scrolled back: only the range grows
        {0, 0, 0, true, 32, -1},            // no more than a view: nothing to follow
    };
    for (const auto& k : cases) {
        int newMax = 0, newPosition = -1;
        EXPECT_EQ(k.changed, ScoreChartFollow(k.n, k.oldMax, k.position, &newMax, &newPosition)) << k.n;
        if (k.changed) {
            EXPECT_EQ(k.newMax, newMax) << k.n;
            EXPECT_EQ(k.newPosition, newPosition) << k.n;
            EXPECT_LE(newPosition, newMax);
        }
    }
}

namespace {

class QvUiScoreChart : public ScreenTest {
protected:
    QvUiScoreChart() { m_stringsPerFile = 54000; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[53736] = L"Morale";
        strings[53227] = L"Kills";
        strings[53228] = L"Points";
        SetStrings(0, strings);
        ASSERT_TRUE(TestMdlPutArchive(SCORE_CHART_FONT_FILE, 0, TestUiScoreChartGlyphs()));
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"chartforms.txt"), TestUiScoreChartForms()));
        ASSERT_TRUE(TestUiWriteDialogArt());
    }
    void TearDown() override {
        ScoreSetHistory(0, 0, 0, nullptr);
        ScreenTest::TearDown();
    }
    // Two teams (colour ids 1 and 2) of n slices: type 2 rises for team 1
    // and falls for team 2; types 0 and 1 stay low.
    static void Table(unsigned n) {
        std::vector<uint32_t> words;
        for (unsigned team = 1; team <= 2; ++team)
            for (unsigned i = 0; i < n; ++i) {
                const uint32_t v = team == 1 ? i * 255 / (n - 1) : 255 - i * 255 / (n - 1);
                words.insert(words.end(), {10u, 20u, v});
            }
        ScoreSetHistory(n, 0x6, (unsigned)words.size(), words.data());
        FrameBroadcastMessage(CHAR_UI_SCORE_HISTORY, 0, 0);
    }
};

}  // namespace

TEST_F(QvUiScoreChart, BandsPerTeamAndTheTypeChosenLast) {
    Table(200);
    const unsigned chart = Create("Chart", GmScoreChartProc, {200, 150, 744, 470});
    for (unsigned i = 0; i < 5; ++i)
        Step();
    const unsigned graph = FrameGetChild(chart, SCORE_CHART_CHILD_HISTORY);
    ASSERT_NE(0u, graph);
    const FrameRectF g = RectOf(graph);
    // 200 samples need ceil(199 x 32/15) = 425 units: no more than the view.
    const unsigned bar = FrameGetChild(chart, SCORE_CHART_CHILD_SCROLLBAR);
    CtlScrollRange range = {-1, -1};
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_RANGE, 0, (uintptr_t)&range);
    EXPECT_EQ(32, range.max);
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "score_chart.bmp"));
    // The band against the samples: team 1's last sample (255) at the top
    // right, team 2's at the bottom; their colours at alpha 0xC0 over the
    // background.
    const float h = g.y1 - g.y0;
    const float xLast = g.x0 + 199 * 32.0f / 15.0f - 1;
    uint32_t team1 = 0, team2 = 0;
    ConstColorGetTeamArgb(&team1, 1);
    ConstColorGetTeamArgb(&team2, 2);
    const uint32_t top = PixelAt(screen, xLast, g.y0 + 12 + (h - 12) - 1);
    const uint32_t bottom = PixelAt(screen, xLast, g.y0 + 12 + 1);
    auto similar = [](uint32_t a, uint32_t b) {
        int d = 0;
        for (unsigned s = 0; s < 24; s += 8)
            d += abs((int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF));
        return d < 120;
    };
    EXPECT_TRUE(similar(top, team1)) << std::hex << top << " vs " << team1;
    EXPECT_TRUE(similar(bottom, team2)) << std::hex << bottom << " vs " << team2;
    // Half-way, team 1's band is near the middle and nothing is drawn well
    // above it.
    const float xMid = g.x0 + 100 * 32.0f / 15.0f;
    const float yMid = g.y0 + 12 + (h - 12) * (100 * 255 / 199) / 255.0f;
    EXPECT_FALSE(similar(PixelAt(screen, xMid, yMid + 30), team1));

    // The type chosen last survives closing the window.
    const unsigned list = FrameGetChild(chart, SCORE_CHART_CHILD_DROPLIST);
    uint32_t selected = 99;
    FrameSendMessage(list, CTL_DROPLIST_MSG_GET_SELECTION, (uintptr_t)&selected, 0);
    EXPECT_EQ(0u, selected) << "type 2 is the first row";
    FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, 2, 0);     // row 2: type 1
    Step();
    FrameDestroy(chart);
    Step();
    const unsigned again = Create("Chart", GmScoreChartProc, {200, 150, 744, 470});
    Step();
    selected = 99;
    FrameSendMessage(FrameGetChild(again, SCORE_CHART_CHILD_DROPLIST), CTL_DROPLIST_MSG_GET_SELECTION,
                     (uintptr_t)&selected, 0);
    EXPECT_EQ(2u, selected);
    FrameNotify(FrameGetChild(again, SCORE_CHART_CHILD_DROPLIST), CTL_DROPLIST_NOTIFY_SELECTED, 0, 0);
    Step();
    FrameDestroy(again);
}

// While at the end the view follows new samples; scrolled back, new
// samples only extend the range.
TEST_F(QvUiScoreChart, FollowsNewSamplesOnlyAtTheEnd) {
    Table(400);
    const unsigned chart = Create("Chart", GmScoreChartProc, {200, 150, 744, 470});
    for (unsigned i = 0; i < 5; ++i)
        Step();
    const unsigned bar = FrameGetChild(chart, SCORE_CHART_CHILD_SCROLLBAR);
    const unsigned graph = FrameGetChild(chart, SCORE_CHART_CHILD_HISTORY);
    const float w = floorf(RectOf(graph).x1 - RectOf(graph).x0);
    CtlScrollRange range = {0, 0};
    int position = -1;
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_RANGE, 0, (uintptr_t)&range);
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POS, 0, (uintptr_t)&position);
    const int n = (int)ScoreHistoryNeededWidth(400, w);
    EXPECT_EQ(n + 32, range.max);
    EXPECT_LE(position, range.max) << "followed to the end, within the range";
    EXPECT_GE(position, range.max - 2);
    // One more slice while at the end: follows.
    const uint32_t slice[6] = {1, 2, 255, 1, 2, 0};
    ScoreAppendSlice(400, 0x6, 6, slice);
    uint32_t count = 401;
    FrameBroadcastMessage(CHAR_UI_SCORE_SLICE, (uintptr_t)&count, 0);
    Step();
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_RANGE, 0, (uintptr_t)&range);
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POS, 0, (uintptr_t)&position);
    EXPECT_EQ((int)ScoreHistoryNeededWidth(401, w) + 32, range.max);
    EXPECT_LE(position, range.max);
    EXPECT_GE(position, range.max - 2);
    // Scrolled back, another slice only grows the range.
    FrameNotify(bar, CTL_SCROLL_NOTIFY_POS, 10, 0);
    Step();
    ScoreAppendSlice(401, 0x6, 6, slice);
    count = 402;
    for (unsigned extra = 0; extra < 20; ++extra) {
        ScoreAppendSlice(402 + extra, 0x6, 6, slice);
        ++count;
    }
    FrameBroadcastMessage(CHAR_UI_SCORE_SLICE, (uintptr_t)&count, 0);
    Step();
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POS, 0, (uintptr_t)&position);
    EXPECT_EQ(10, position);
    FrameDestroy(chart);
}
