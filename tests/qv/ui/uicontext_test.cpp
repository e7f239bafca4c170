// UI context in a client context of the test's own: it resets what belongs
// to an account only when the account changes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/event/event.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/uicontext.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "tests/engine/frame/frametest.h"

namespace {

class QvUiContext : public FrameTest {
protected:
    void Step(unsigned ms) {
        m_now += ms;
        m_context.Step(m_now);
    }
    EventTestContext m_context;
    unsigned m_now = 1000;
};

}  // namespace

TEST_F(QvUiContext, AnAccountChangeResetsWhatBelongedToTheOldOne) {
    UiContextCreate();
    ASSERT_NE(UiContextGet(), nullptr);
    ASSERT_NE(GmContextGet(), nullptr);
    UiContext* context = UiContextGet();
    const uint32_t zero[4] = {};
    for (uint32_t word : context->accountKey)
        EXPECT_EQ(word, 0u);
    // Minutes from long before the test, so a restart shows.
    context->startMinute = context->lastNoticeMinute = 5;
    UiContextUpdate(zero);
    EXPECT_EQ(context->startMinute, 5u);
    EXPECT_EQ(context->lastNoticeMinute, 5u);
    // The game-UI context keeps its state while the account stays.
    GmContextGet()->partyBattleType = 3;
    UiContextUpdate(zero);
    EXPECT_EQ(GmContextGet()->partyBattleType, 3u);

    const uint32_t key[4] = {1, 2, 3, 4};
    UiContextUpdate(key);
    EXPECT_GT(context->startMinute, 5u);
    EXPECT_EQ(context->lastNoticeMinute, context->startMinute);
    EXPECT_EQ(context->accountKey[3], 4u);
    EXPECT_EQ(GmContextGet()->partyBattleType, (uint32_t)GM_CONTEXT_PARTY_BATTLE_NONE);
    GmContextGet()->partyBattleType = 3;
    UiContextUpdate(key);
    EXPECT_EQ(GmContextGet()->partyBattleType, 3u);

    {
        AssertCapture capture;
        UiContextCreate();
        EXPECT_TRUE(capture.saw("!s_context"));
    }
    UiContextDestroy();
    UiContextDestroy();   // nothing left: no effect
    AssertCapture capture;
    EXPECT_EQ(GmContextGet(), nullptr);
    EXPECT_EQ(UiContextGet(), nullptr);
    UiContextUpdate(key);
    EXPECT_EQ(capture.count(), 3u);
}
