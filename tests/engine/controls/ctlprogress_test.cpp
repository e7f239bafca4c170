// Progress bars on the game window: automatic labels ("%u%%" worked out in
// 64 bits and 0% at max 0, "%u / %u"), a rate running curr to an end with
// notification 6, percent setting without overflow, and the drawn bar:
// horizontal from the left, vertical from the bottom, empty at max 0.
#include <string>
#include <vector>

#include "engine/controls/ctl.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "support/screentest.h"

namespace {

std::wstring g_label;

// Sits above the control and notes the label it lays out.
int LabelProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == CTL_PROGRESS_MSG_DRAW_LABEL && param1)
        g_label = reinterpret_cast<const FrameTextSetRecord*>(param1)->text;
    return FrameDefProc(hdr, param1, param2);
}

class CtlProgress : public ScreenTest {};

}  // namespace

TEST_F(CtlProgress, AutomaticLabels) {
    struct {
        unsigned styles, curr, max;
        const wchar_t* label;
    } cases[] = {
        {CTL_PROGRESS_STYLE_PERCENT, 50, 200, L"25%"},
        {CTL_PROGRESS_STYLE_PERCENT, 0, 0, L"0%"},                          // no division by 0
        {CTL_PROGRESS_STYLE_PERCENT, 4000000000u, 4200000000u, L"95%"},     // curr x 100 in 64 bits
        {CTL_PROGRESS_STYLE_PERCENT, 199, 200, L"99%"},
        {CTL_PROGRESS_STYLE_FRACTION, 3, 7, L"3 / 7"},
        {CTL_PROGRESS_STYLE_FRACTION, 4294967295u, 4294967295u, L"4294967295 / 4294967295"},
    };
    for (auto& k : cases) {
        unsigned bar = Create("bar", CtlProgressProc, {100, 100, 400, 130}, k.styles);
        FramePushClass(bar, LabelProbe, 0);
        CtlSetValue74(bar, k.max);
        CtlProgressSetCurr(bar, k.curr);
        g_label.clear();
        Step();
        EXPECT_EQ(std::wstring(k.label), g_label);
        EXPECT_EQ(k.curr, CtlGetValueOrZero70(bar));
        EXPECT_EQ(k.max, CtlGetValue71(bar));
        FrameDestroy(bar);
    }

    // A label of its own is refused under an automatic style.
    unsigned bar = Create("bar", CtlProgressProc, {100, 100, 400, 130}, CTL_PROGRESS_STYLE_PERCENT);
    AssertCapture asserts;
    CtlSetValue76(bar, (uintptr_t)L"x");
    EXPECT_TRUE(asserts.saw("!FrameTestStyles(m_frameId, CTL_PROGRESS_AUTO_TEXT_STYLE_MASK)"));
}

TEST_F(CtlProgress, CodedLabelIsDecodedAndCleared) {
    SetStrings(0, {L"Loading", L"Chargement"});
    unsigned bar = Create("bar", CtlProgressProc, {100, 100, 400, 130});
    FramePushClass(bar, LabelProbe, 0);
    g_label.clear();
    CtlSetValue76(bar, (uintptr_t)TextEncodeId(0));
    ASSERT_TRUE(StepUntil([] { return g_label == L"Loading"; }));

    // The same text again changes nothing; null clears the label.
    g_label.clear();
    CtlSetValue76(bar, (uintptr_t)TextEncodeId(0));
    CtlSetValue76(bar, 0);
    Step();
    Step();
    EXPECT_EQ(L"", g_label);
}

TEST_F(CtlProgress, PercentOfALargeMaximum) {
    unsigned bar = Create("bar", CtlProgressProc, {100, 100, 400, 130});
    CtlSetValue74(bar, 4294967295u);
    CtlSetValue75(bar, 50);
    EXPECT_EQ(2147483647u, CtlGetValueOrZero70(bar));
    CtlSetValue75(bar, 100);
    EXPECT_EQ(4294967295u, CtlGetValueOrZero70(bar));
}

TEST_F(CtlProgress, RateRunsToAnEndAndStops) {
    unsigned bar = Create("bar", CtlProgressProc, {100, 100, 400, 130});
    CtlProgressSetCurr(bar, 25);
    CtlProgressSetRate(bar, -10.0f);
    Step(0);
    Trace();
    // Frame ticks are smoothed steps, so the end comes within a frame or
    // two of 2.5 s.
    unsigned ms = 0;
    while (CtlGetValueOrZero70(bar) != 0 && ms < 4000) {
        EXPECT_EQ("", Trace()) << ms;
        Step(50);
        ms += 50;
    }
    EXPECT_GE(ms, 2400u);
    EXPECT_LE(ms, 2700u);
    EXPECT_EQ("bar:6:0:0", Trace());
    Step(500);
    EXPECT_EQ("", Trace()) << "stopped once";
    EXPECT_EQ(0u, CtlGetValueOrZero70(bar));

    // Up to the maximum, not past it.
    CtlSetValue74(bar, 10);
    CtlProgressSetCurr(bar, 8);
    CtlProgressSetRate(bar, 100.0f);
    for (int i = 0; i < 10; ++i)
        Step(50);
    EXPECT_EQ(10u, CtlGetValueOrZero70(bar));
    EXPECT_EQ("bar:6:0:0", Trace());
}

TEST_F(CtlProgress, BarsGrowFromTheStartEdge) {
    unsigned horizontal = Create("h", CtlProgressProc, {100, 100, 300, 120});
    unsigned vertical = Create("v", CtlProgressProc, {400, 100, 420, 300});
    unsigned empty = Create("e", CtlProgressProc, {500, 100, 700, 120});
    CtlProgressSetCurr(horizontal, 25);
    CtlProgressSetCurr(vertical, 25);
    CtlSetValue74(empty, 0);
    std::vector<uint32_t> screen = Screen();
    uint32_t background = PixelAt(screen, 90, 90);
    uint32_t fill = PixelAt(screen, 110, 110);
    EXPECT_NE(background, fill);
    EXPECT_EQ(fill, PixelAt(screen, 145, 110));
    EXPECT_EQ(background, PixelAt(screen, 155, 110));
    EXPECT_EQ(fill, PixelAt(screen, 410, 105));
    EXPECT_EQ(fill, PixelAt(screen, 410, 145));
    EXPECT_EQ(background, PixelAt(screen, 410, 155));
    EXPECT_EQ(background, PixelAt(screen, 510, 110));
}
