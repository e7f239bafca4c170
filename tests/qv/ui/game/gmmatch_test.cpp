// The match display over the mission client's team table (fed through its
// message handlers): no display for one team or off a competitive map,
// cards sorted by party number with 0 last, placed on the circle (four
// teams at (0, 200), (200, 0), (0, -200), (-200, 0) from the centre),
// starting 2.0 + 0.2 i s for more than two teams, faded in over 1 s,
// faded out 10 s after that start over 0.5 s, the display going with its last card; the rating
// line of a party without a number; and the four cards in "hud_overlays".
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "engine/frame/framecontent.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/ui/game/gmmatch.h"
#include "support/screentest.h"
#include "support/testloginsrv.h"
#include "tests/qv/ui/game/gmmatchtest.h"

namespace {

class QvUiGmMatch : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[4] = L"Rank %num1%";
        strings[531] = L"%str1% - rating %num1%";
        strings[537] = L"Unranked";
        SetStrings(0, strings);
        m_match.Enter(3);
    }
    void TearDown() override {
        if (m_display && FrameIsValid(m_display))
            FrameDestroy(m_display);
        m_match.Leave();
        ScreenTest::TearDown();
    }
    unsigned Open() {
        m_host = Create("host", FrameDefProc, {0, 0, (float)WIDTH, (float)HEIGHT});
        if (!GmMatchCreate(m_host))
            return 0;
        m_display = FrameGetChild(m_host, GM_MATCH_CHILD);
        Step();
        Step();
        return m_display;
    }
    std::vector<unsigned> Cards() {
        std::vector<unsigned> cards;
        for (unsigned c = FrameGetRelation(m_display, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelation(m_display, FRAME_REL_CHILD_NEXT, c))
            cards.push_back(c);
        return cards;
    }
    void Run(float seconds) {
        for (unsigned ms = 0; ms < (unsigned)(seconds * 1000.0f + 0.5f); ms += 50)
            Step(50);
    }

    GmMatchTestTeams m_match;
    unsigned m_host = 0, m_display = 0;
};

}  // namespace

TEST_F(QvUiGmMatch, NoDisplayForOneTeamOrOffACompetitiveMap) {
    m_match.Party(1, 7, 1);
    EXPECT_EQ(0u, Open());
    FrameDestroy(m_host);
    m_match.Party(2, 8, 2);
    m_match.Enter(0);       // a map kind the display does not serve
    EXPECT_EQ(0u, Open());
    FrameDestroy(m_host);
    m_match.Enter(12);
    EXPECT_NE(0u, Open());
}

TEST_F(QvUiGmMatch, FourTeamsSortedOnTheCircle) {
    m_match.Party(11, 5, 1);
    m_match.Party(12, 0, 2);
    m_match.Party(13, 2, 3);
    m_match.Party(14, 9, 4);
    ASSERT_NE(0u, Open());
    const std::vector<unsigned> cards = Cards();
    ASSERT_EQ(4u, cards.size());
    const unsigned order[4] = {13, 11, 14, 12};      // numbers 2, 5, 9, then 0
    const float at[4][2] = {{0, 200}, {200, 0}, {0, -200}, {-200, 0}};
    const FramePointF centre = CentreOf(m_display);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(order[i], FrameGetChildId(cards[i])) << i;
        const FramePointF c = CentreOf(cards[i]);
        EXPECT_NEAR(at[i][0], c.x - centre.x, 0.6f) << i;
        EXPECT_NEAR(at[i][1], c.y - centre.y, 0.6f) << i;
        const FrameRectF r = RectOf(cards[i]);
        EXPECT_NEAR((float)GM_MATCH_CARD_WIDTH, r.x1 - r.x0, 0.6f);
        EXPECT_NEAR((float)GM_MATCH_CARD_HEIGHT, r.y1 - r.y0, 0.6f);
    }
    // The party without a number: text 537 in its rating line, 1000 for
    // its missing second number.  The lines are decoded in the background
    // (some frames later on a busy machine).
    auto rating = [&](unsigned card) { return TextOf(FrameGetChild(card, GM_MATCH_CARD_RATING)); };
    EXPECT_TRUE(StepUntil([&] { return !rating(cards[3]).empty() && !rating(cards[0]).empty(); }));
    EXPECT_EQ(std::wstring(L"Unranked - rating 1,000"), rating(cards[3]));
    EXPECT_EQ(std::wstring(L"Rank 2 - rating 1,300"), rating(cards[0]));
}

TEST_F(QvUiGmMatch, RadiusAndDelaysByTeamCount) {
    const struct {
        unsigned teams;
        float radius;
        float delays[5];
    } cases[] = {
        {2, 100, {2.0f, 2.0f}},
        {3, 200, {2.0f, 2.2f, 2.4f}},
        {4, 200, {2.0f, 2.2f, 2.4f, 2.6f}},
        {5, 240, {2.0f, 2.2f, 2.4f, 2.6f, 2.8f}},
    };
    for (const auto& k : cases) {
        EXPECT_FLOAT_EQ(k.radius, GmMatchRadius(k.teams)) << k.teams;
        for (unsigned i = 0; i < k.teams; ++i)
            EXPECT_NEAR(k.delays[i], GmMatchStartDelay(i, k.teams), 1e-5f) << k.teams << " card " << i;
    }
}

// Five teams: card i starts at 2.0 + 0.2 i s; each fades out 10 s after
// its start, over 0.5 s; the display goes with the last one.
TEST_F(QvUiGmMatch, CardsFadeInTurnAndTheDisplayGoesWithTheLast) {
    for (uint32_t p = 1; p <= 5; ++p)
        m_match.Party(20 + p, p, p);
    ASSERT_NE(0u, Open());
    const std::vector<unsigned> cards = Cards();
    ASSERT_EQ(5u, cards.size());
    Run(2.1f);       // ~2.13 s
    EXPECT_GT(FrameGetOpacity(cards[0]), 0.0f);
    EXPECT_EQ(0.0f, FrameGetOpacity(cards[1]));
    Run(0.2f);
    EXPECT_GT(FrameGetOpacity(cards[1]), 0.0f);
    EXPECT_EQ(0.0f, FrameGetOpacity(cards[2]));
    Run(1.5f);       // ~3.83 s: the first fully in
    EXPECT_NEAR(1.0f, FrameGetOpacity(cards[0]), 1e-3f);
    Run(8.4f);       // ~12.23 s: the first fading out (timer 1 at 2 + 10 s)
    ASSERT_TRUE(FrameIsValid(cards[0]));
    EXPECT_LT(FrameGetOpacity(cards[0]), 1.0f);
    Run(0.4f);       // ~12.63 s: gone (12.5 s)
    EXPECT_FALSE(FrameIsValid(cards[0]));
    EXPECT_TRUE(FrameIsValid(cards[4]));
    Run(0.8f);       // the last: 2.8 + 10.5 = 13.3 s
    EXPECT_FALSE(FrameIsValid(cards[4]));
    Step();
    EXPECT_FALSE(FrameIsValid(m_display));
}
