// The promotion window: the feature chosen from the account's features,
// messages that make no window (a promotion beyond the table, an account
// without the features: logged, never asserted), a type-0 offer that never
// sets the timer, a countdown that shows hours and minutes from 60 s, then
// seconds, and stops at 0, and the link of a plain offer broadcasting
// 0x1000017E {1} and closing the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ctltextml.h"
#include "net/gamelib/gcaccount.h"
#include "qv/const/constaccount.h"
#include "qv/ui/game/gmpromotion.h"
#include "support/screentest.h"
#include "support/testsupport.h"
#include "tests/qv/ui/game/gmpromotiontest.h"

namespace {

std::vector<uintptr_t> s_notices;

int NoticeProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == GM_PROMOTION_NOTICE) {
        s_notices.push_back(param1);
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmPromotion : public ScreenTest {
protected:
    QvUiGmPromotion() { m_stringsPerFile = GmPromotionTestStringCount(); }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        GmPromotionTestStrings(&strings);
        SetStrings(0, strings);
        s_notices.clear();
        const unsigned probe = Create("probe", NoticeProbeProc, {0, 0, 1, 1});
        FrameRegisterMessage(probe, GM_PROMOTION_NOTICE);
        GmPromotionTestFeatures({80});
    }
    void TearDown() override {
        if (m_window && FrameIsValid(m_window))
            FrameDestroy(m_window);
        GmPromotionTestFeatures({});
        ScreenTest::TearDown();
    }
    unsigned Open(unsigned type, const uint32_t* data) {
        GmPromotionParam param = {type, data};
        m_window = Create("Promotion", GmPromotionProc, {100, 100, 500, 300}, 0, &param);
        Step();
        Step();
        // The text is decoded in the background; the read waits for it
        // without frames, so a countdown stays where it is.
        if (m_window)
            EXPECT_FALSE(Text().empty());
        return m_window;
    }
    std::wstring Text() { return MlTextOf(FrameGetChild(m_window, GM_PROMOTION_CHILD_TEXT)); }
    unsigned m_window = 0;
};

}  // namespace

TEST_F(QvUiGmPromotion, FeatureIsTheFirstOfTheAccountsCodes) {
    const struct {
        std::vector<unsigned> codes;
        unsigned feature;
    } cases[] = {
        {{80}, 80}, {{97, 81}, 81}, {{78, 79}, 78}, {{77, 98}, GM_PROMOTION_NO_FEATURE}, {{}, GM_PROMOTION_NO_FEATURE},
    };
    for (const auto& k : cases) {
        GmPromotionTestFeatures(k.codes);
        EXPECT_EQ(k.feature, GmPromotionFeature()) << (k.codes.empty() ? 0 : k.codes[0]);
    }
}

TEST_F(QvUiGmPromotion, UnknownPromotionOrNoFeatureMakesNoWindow) {
    TestLogLines log;
    const uint32_t beyond[1] = {ACCOUNT_PROMOTIONS};
    GmPromotionParam param = {0, beyond};
    EXPECT_FALSE(GmPromotionCanShow(&param));
    EXPECT_TRUE(log.Saw(L"not in the table"));
    const uint32_t known[1] = {1};
    param.data = known;
    EXPECT_TRUE(GmPromotionCanShow(&param));
    GmPromotionTestFeatures({});
    EXPECT_FALSE(GmPromotionCanShow(&param));
    EXPECT_TRUE(log.Saw(L"none of the promotion's features"));
}

TEST_F(QvUiGmPromotion, OfferWithoutTimeNeverSetsTheTimer) {
    const uint32_t data[1] = {1};
    ASSERT_NE(0u, Open(0, data));
    const std::wstring first = Text();
    EXPECT_EQ(0u, first.find(L"Offer ")) << std::string(first.begin(), first.end());
    for (int i = 0; i < 40; ++i)
        Step(100);
    EXPECT_EQ(first, Text());
}

// A countdown from 61 s: hours and minutes, then seconds below 60 s, and
// nothing more once at 0.
TEST_F(QvUiGmPromotion, CountdownShowsSecondsBelowAMinuteAndStops) {
    const uint32_t data[3] = {1, 61, 0};
    ASSERT_NE(0u, Open(2, data));
    const std::wstring start = Text();
    EXPECT_NE(std::wstring::npos, start.find(L"0 h 1 min")) << std::string(start.begin(), start.end());
    EXPECT_TRUE(StepUntil([&] { return Text().find(L"59 s") != std::wstring::npos; }, 60, 100));
    EXPECT_TRUE(StepUntil([&] { return Text().find(L"Ends in 0 s") != std::wstring::npos; }, 800, 100));
    const std::wstring end = Text();
    for (int i = 0; i < 30; ++i)
        Step(100);
    EXPECT_EQ(end, Text());
}

TEST_F(QvUiGmPromotion, PlainOfferLinkBroadcastsAndCloses) {
    const uint32_t data[4] = {1, 3600, 0, 800000000};
    ASSERT_NE(0u, Open(1, data));
    FrameNotify(FrameGetChild(m_window, GM_PROMOTION_CHILD_TEXT), CTL_TEXTML_NOTIFY_ANCHOR_CLICK, 1, 0);
    Step();
    EXPECT_FALSE(FrameIsValid(m_window));
    ASSERT_EQ(1u, s_notices.size());
    EXPECT_EQ(1u, s_notices[0]);
}
