// The heads-up overlays together on one screen, as a player meets them:
// the level bar along the bottom, an unlock notice in its queue, the four
// cards of a match on their circle (positions checked) and the promotion
// window; "hud_overlays.bmp".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "qv/account/cli/acctcli.h"
#include "qv/char/cli/charcliint.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmlevelprogress.h"
#include "qv/ui/game/gmmatch.h"
#include "qv/ui/game/gmpromotion.h"
#include "qv/ui/game/gmunlockblurb.h"
#include "qv/ui/uiframequeue.h"
#include "support/screentest.h"
#include "tests/qv/ui/game/gmmatchtest.h"
#include "tests/qv/ui/game/gmpromotiontest.h"

namespace {

// Puts four separate displays on one screen and checks where the match cards come to rest. SetUp
// loads the strings, sets the preference and the published stat, and enters the match; the test
// then adds parties before it creates the match display under a host frame. Frames made by the
// test go into m_frames, so TearDown can destroy them before it leaves the match, even when an
// assertion ended the test early.
class QvUiGmHudOverlays : public ScreenTest {
protected:
    // Set before SetUp runs, which sizes its string table by this count; the count must exceed
    // 1157, the highest index written there.
    QvUiGmHudOverlays() { m_stringsPerFile = GmPromotionTestStringCount(); }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // tested here.
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        GmPromotionTestStrings(&strings);
        strings[4] = L"Rank %num1%";
        strings[531] = L"%str1% - rating %num1%";
        strings[537] = L"Unranked";
        strings[821] = L"Level %num1%";
        strings[1154] = L"New item";
        strings[1157] = L"Item unlocked: %str1%";
        strings[50] = L"Shield of the Old Guard";
        strings[51] = L"A round shield that has seen three wars and kept its bearer through all of them.";
        SetStrings(0, strings);
        PrefInitialize();
        PrefSetFlag(GM_LEVEL_PROGRESS_PREF_HINT, 0);
        CharCliGetContext()->stat[0].statPublished = 3000;
        GmPromotionTestFeatures({80});
        m_match.Enter(3);
    }
    void TearDown() override {
        for (unsigned frame : m_frames)
            if (FrameIsValid(frame))
                FrameDestroy(frame);
        GmPromotionTestFeatures({});
        m_match.Leave();
        ScreenTest::TearDown();
    }
    GmMatchTestTeams m_match;
    std::vector<unsigned> m_frames;
    UiFrameQueueParam m_queueParam = {1};
};

}  // namespace

TEST_F(QvUiGmHudOverlays, Screenshot) {
    m_frames.push_back(Create("LevelProgress", GmLevelProgressProc, {112, 8, 912, 24}));
    const unsigned queue = Create("UnlockBlurb", UiFrameQueueProc, {700, 560, 1016, 760}, 0, &m_queueParam);
    m_frames.push_back(queue);
    // The unlock record holds bare pointers into these strings, so they are kept as locals that
    // live to the end of the test.
    const std::wstring name = TextEncodeId(50), description = TextEncodeId(51);
    const AccountUiUnlockSet item = {3, name.c_str(), description.c_str(), 0};
    GmUnlock unlock = {GM_UNLOCK_TYPE_ITEM, &item};
    UiFrameQueueEnqueue(queue, 0, 0, GmUnlockBlurbProc, &unlock);
    const unsigned host = Create("host", FrameDefProc, {0, 0, (float)WIDTH, (float)HEIGHT});
    m_frames.push_back(host);
    m_match.Party(31, 3, 1);
    m_match.Party(32, 1, 2);
    m_match.Party(33, 0, 3);
    m_match.Party(34, 2, 4);
    ASSERT_TRUE(GmMatchCreate(host));
    const uint32_t promotion[4] = {1, 5400, 0, 800000000};
    GmPromotionParam param = {1, promotion};
    m_frames.push_back(Create("Promotion", GmPromotionProc, {20, 560, 420, 700}, 0, &param));
    // The cards start after 2.0 + 0.2 i s and take 1 s to come in.
    for (int i = 0; i < 45; ++i)
        Step(100);
    const unsigned display = FrameGetChild(host, GM_MATCH_CHILD);
    ASSERT_NE(0u, display);
    const FramePointF centre = CentreOf(display);
    const float at[4][2] = {{0, 200}, {200, 0}, {0, -200}, {-200, 0}};
    // Cards are expected by the second Party argument, 1, 2, 3 and then 0: party 32 stands above
    // the centre, 34 right, 31 below and 33 left, since y grows upwards.
    const unsigned order[4] = {32, 34, 31, 33};
    unsigned i = 0;
    // The bound on i keeps the reads inside the two four-entry tables.
    for (unsigned card = FrameGetRelation(display, FRAME_REL_CHILD_FIRST, 0); card && i < 4;
         card = FrameGetRelation(display, FRAME_REL_CHILD_NEXT, card), ++i) {
        EXPECT_EQ(order[i], FrameGetChildId(card));
        const FramePointF c = CentreOf(card);
        EXPECT_NEAR(at[i][0], c.x - centre.x, 0.6f) << i;
        EXPECT_NEAR(at[i][1], c.y - centre.y, 0.6f) << i;
    }
    // With fewer than four cards the loop ends early without failing, so the count is checked
    // separately.
    EXPECT_EQ(4u, i);
    EXPECT_TRUE(SaveScreen(Screen(), "hud_overlays.bmp"));
}
