// The credits roll on the real device: its list (filled here with text
// lines of the test's own, 300 units each) starts just below the roll's
// lower edge and rises 16 units per second of the event context's clock;
// a pause of the clock is caught up at once; past the roll's height plus
// the list's the roll destroys itself (600 + 3000 units: 225 seconds).  A
// chapter the constant data does not have fills nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "qv/ui/game/gmcredits.h"
#include "support/screentest.h"
#include "support/testsupport.h"

namespace {

enum : unsigned { CREDITS_TEST_LINE_HEIGHT = 300, CREDITS_TEST_LINES = 10 };

// A text line of fixed height.
int CreditsTestLineProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_SIZE_QUERY) {
        const FrameSizeQuery* query = (const FrameSizeQuery*)param1;
        if (query && query->result)
            *query->result = {query->availWidth > 0 ? query->availWidth : 400.0f, (float)CREDITS_TEST_LINE_HEIGHT};
        return 1;
    }
    return CtlTextProc(hdr, param1, param2);
}

class QvGmCredits : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings = {L""};
        for (unsigned i = 1; i <= CREDITS_TEST_LINES; ++i)
            strings.push_back(L"Credits line " + std::to_wstring(i));
        SetStrings(0, strings);
    }

    // A roll over the lower 600 units of the screen with its own lines.
    unsigned CreateRoll() {
        const unsigned roll = Create("Credits", GmCreditsRollProc, {0, 0, (float)WIDTH, 600});
        const unsigned list = FrameGetChild(roll, GM_CREDITS_CHILD_LIST);
        EXPECT_NE(0u, list);
        for (unsigned i = 1; i <= CREDITS_TEST_LINES; ++i)
            CtlFrameListAddItem(list, CTLTEXT_STYLE_CENTER, i, CreditsTestLineProc, (void*)TextEncodeId(i));
        // Laid out again with its lines.
        FrameSetHeight(roll, 601);
        FrameSetHeight(roll, 600);
        Step(0);
        return roll;
    }
};

}  // namespace

TEST_F(QvGmCredits, RisesAtSixteenUnitsASecondAndEndsPastTheTop) {
    const unsigned roll = CreateRoll();
    const unsigned list = FrameGetChild(roll, GM_CREDITS_CHILD_LIST);
    const float total = CREDITS_TEST_LINE_HEIGHT * CREDITS_TEST_LINES;
    // Just below the lower edge at first.
    FrameRectF r = RectOf(list);
    EXPECT_NEAR(r.y1 - r.y0, total, 0.5f);
    EXPECT_NEAR(r.y1, 0.0f, 16.5f);
    const float start = r.y1;

    // 10 s: 160 units up.
    for (unsigned i = 0; i < 10; ++i)
        Step(1000);
    EXPECT_NEAR(RectOf(list).y1 - start, 160.0f, 1.0f);

    // A pause of 100 s arrives as one difference and is caught up at once.
    Step(100000);
    EXPECT_NEAR(RectOf(list).y1 - start, 1760.0f, 1.0f);

    // Mid-roll the lines show over the lower part of the screen.
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "credits.bmp"));
    unsigned lit = 0;
    r = RectOf(list);
    for (float y = (r.y0 > 0 ? r.y0 : 0) + 2; y < 598 && y < r.y1; y += 3)
        for (float x = 300; x < 724; x += 3)
            lit += PixelAt(screen, x, y) != CLEAR;
    EXPECT_GT(lit, 10u);

    // (600 + 3000) / 16 = 225 s in all: still there at 224 s, gone past 225 s.
    for (unsigned t = 111; t < 224; ++t)
        Step(1000);
    ASSERT_TRUE(FrameIsValid(roll));
    EXPECT_LT(RectOf(list).y0, 600.0f);
    Step(1000);
    Step(1000);
    EXPECT_FALSE(FrameIsValid(roll));
}

TEST_F(QvGmCredits, ChapterOutsideTheConstantDataFillsNothing) {
    const unsigned roll = Create("Credits", GmCreditsRollProc, {0, 0, (float)WIDTH, 600});
    const unsigned list = FrameGetChild(roll, GM_CREDITS_CHILD_LIST);
    CtlFrameListAddItem(list, 0, 1, CreditsTestLineProc, (void*)TextEncodeId(1));
    TestLogLines log;
    FrameSendMessage(roll, GM_CREDITS_MSG_FILL, 9, 0);
    EXPECT_TRUE(log.Saw(L"chapter 9 out of range"));
    uint32_t empty = 1;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_IS_EMPTY, 0, (uintptr_t)&empty);
    EXPECT_EQ(0u, empty);   // the list was left as it was
}
