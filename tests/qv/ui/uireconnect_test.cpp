// Countdown timer: whole seconds are the value rounded down (so a countdown
// from -2.5 shows -3), a change is reported only when they move, and the
// text is string 1130 with minutes and seconds of the absolute value,
// two digits at least.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/array.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/ui/uireconnect.h"
#include "support/screentest.h"
#include "tests/engine/text/texttest.h"

TEST(QvUiTimer, WholeSecondsAndChanges) {
    struct {
        float start, delta;
        int before, after;
        bool changed;
    } cases[] = {
        {-2.5f, 0.4f, -3, -3, false},
        {-2.5f, 0.6f, -3, -2, true},
        {-0.25f, 0.25f, -1, 0, true},
        {59.75f, 0.5f, 59, 60, true},
        {10.0f, -0.0f, 10, 10, false},
    };
    for (auto& k : cases) {
        UiTimer timer = {k.start};
        EXPECT_EQ(UiTimerGetSeconds(&timer), k.before) << k.start;
        bool changed = !k.changed;
        UiTimerAdvance(&timer, k.delta, &changed);
        EXPECT_EQ(UiTimerGetSeconds(&timer), k.after) << k.start << " + " << k.delta;
        EXPECT_EQ(changed, k.changed) << k.start << " + " << k.delta;
    }
    UiTimer timer;
    UiTimerSet(&timer, -10);
    EXPECT_EQ(timer.seconds, -10.0f);
}

TEST(QvUiTimer, FormatsMinutesAndSecondsOfTheAbsoluteValue) {
    TextContextScope scope;
    struct {
        float seconds;
        const wchar_t* minutes;
        const wchar_t* rest;
    } cases[] = {
        {3725.5f, L"62", L"05"},
        {-3.0f, L"00", L"03"},
        {-2.5f, L"00", L"03"},
        {0.0f, L"00", L"00"},
        {-600.0f, L"10", L"00"},
        {359999.0f, L"5999", L"59"},
    };
    for (auto& k : cases) {
        UiTimer timer = {k.seconds};
        std::wstring got = UiTimerFormat(&timer);
        std::wstring want =
            TextEncodeIdArgs(UI_TIMER_TEXT_ID, TEXT_PARAM_STR1, k.minutes, TEXT_PARAM_STR1 + 1, k.rest, 0);
        EXPECT_EQ(ToWords(got.c_str()), ToWords(want.c_str())) << k.seconds;
    }
}

// ---- the reconnect dialog on the screen ----
//
// "DlgReconnect" as the Game frame makes it: the children at their form
// rectangles, Yes held back by the three-second countdown (the timer text
// shows 03, 02, 01 by the frame time; a long frame ends it at once), then
// the timer text gone; Yes and No clicked as a player clicks them reach the
// parent as notifications 6 and 7.

namespace {

const FrameFormControl RECONNECT_FORM[] = {
    {UI_RECONNECT_CHILD_ICON, 10, 10, 64, 64, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
    {UI_RECONNECT_CHILD_TEXT, 84, 10, 300, 60, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
    {UI_RECONNECT_CHILD_TIMER, 84, 80, 120, 24, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
    {UI_RECONNECT_CHILD_YES, 180, 120, 100, 30, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
    {UI_RECONNECT_CHILD_NO, 290, 120, 100, 30, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
};
const int32_t RECONNECT_FORM_SIZE[2] = {400, 160};
const FrameRectF RECONNECT_RECT = {300, 300, 700, 460};
const unsigned RECONNECT_TEXT = 7;

class QvUiReconnectDialog : public ScreenTest {
protected:
    void SetUp() override {
        m_stringsPerFile = 1200;
        ScreenTest::SetUp();
        std::vector<std::wstring> strings(1200);
        strings[UI_RECONNECT_STR_YES] = L"Yes";
        strings[UI_RECONNECT_STR_NO] = L"No";
        strings[RECONNECT_TEXT] = L"Reconnect to your game?";
        strings[UI_TIMER_TEXT_ID] = L"%str1%:%str2%";
        SetStrings(0, strings);
        TestWriteCellArt(UI_RECONNECT_ICON_ART, 256, 64, 64, 64,
                         [](unsigned cell) { return cell == 1 ? 0xFF30C030u : 0xFF808080u; });
    }
    unsigned Open(unsigned countdown) {
        UiReconnectParam param = {countdown, TextEncodeId(RECONNECT_TEXT)};
        const unsigned dlg = Create("Reconnect", UiReconnectProc, RECONNECT_RECT, FRAME_STYLE_POPUP, &param);
        if (dlg)
            FrameRegisterForm(dlg, L"DlgReconnect", RECONNECT_FORM_SIZE, 5, RECONNECT_FORM);
        Step();
        Step();
        return dlg;
    }
    static std::wstring TimerWords(unsigned dlg) {
        TArray<wchar_t> words;
        if (unsigned timer = FrameGetChild(dlg, UI_RECONNECT_CHILD_TIMER))
            FrameSendMessage(timer, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&words);
        return std::wstring(words.Ptr(), words.Count()).c_str();
    }
    static std::wstring Shows(int seconds) {
        UiTimer timer = {(float)seconds};
        return UiTimerFormat(&timer);
    }
};

}  // namespace

TEST_F(QvUiReconnectDialog, CountdownHoldsYesBackThenAnswers) {
    const unsigned dlg = Open(1);
    ASSERT_NE(0u, dlg);
    const unsigned yes = FrameGetChild(dlg, UI_RECONNECT_CHILD_YES);
    const unsigned no = FrameGetChild(dlg, UI_RECONNECT_CHILD_NO);
    ASSERT_NE(0u, yes);
    ASSERT_NE(0u, no);
    // Every child at its form rectangle (left-top anchored in the dialog's
    // client area).
    const FrameRectF client = RectOf(dlg);
    for (const FrameFormControl& c : RECONNECT_FORM) {
        const unsigned child = FrameGetChild(dlg, c.childId);
        ASSERT_NE(0u, child) << c.childId;
        const FrameRectF r = RectOf(child);
        EXPECT_NEAR((float)c.width, r.x1 - r.x0, 1.0f) << c.childId;
        EXPECT_NEAR((float)c.height, r.y1 - r.y0, 1.0f) << c.childId;
        EXPECT_GE(r.x0, client.x0 - 0.5f) << c.childId;
        EXPECT_LE(r.y1, client.y1 + 0.5f) << c.childId;
    }
    const FrameRectF yesRect = RectOf(yes), noRect = RectOf(no);
    EXPECT_NEAR((float)(RECONNECT_FORM[4].x - RECONNECT_FORM[3].x), noRect.x0 - yesRect.x0, 1.0f);
    EXPECT_NEAR(yesRect.y1, noRect.y1, 1.0f);

    EXPECT_FALSE(FrameIsEnabled(yes));
    EXPECT_TRUE(FrameIsEnabled(no));
    EXPECT_EQ(Shows(-3), TimerWords(dlg));
    Step(1000);
    EXPECT_EQ(Shows(-2), TimerWords(dlg));
    EXPECT_FALSE(FrameIsEnabled(yes));
    Step(400);      // -1.6: still two whole seconds (rounded down)
    EXPECT_EQ(Shows(-2), TimerWords(dlg));
    EXPECT_TRUE(SaveScreen(Screen(), "reconnect.bmp"));
    Step(600);
    EXPECT_EQ(Shows(-1), TimerWords(dlg));
    // A click on the disabled Yes answers nothing.
    Click(yes);
    EXPECT_EQ("", Trace());
    Step(1000);
    EXPECT_EQ(0u, FrameGetChild(dlg, UI_RECONNECT_CHILD_TIMER));
    EXPECT_TRUE(FrameIsEnabled(yes));
    Step(1000);     // no more ticks change anything
    EXPECT_EQ(0u, FrameGetChild(dlg, UI_RECONNECT_CHILD_TIMER));

    Click(yes);
    EXPECT_EQ("Reconnect:6:0:0", Trace());
    Click(no);
    EXPECT_EQ("Reconnect:7:0:0", Trace());
}

TEST_F(QvUiReconnectDialog, LongFrameEndsTheCountdownAndNoCountdownAnswersAtOnce) {
    unsigned dlg = Open(1);
    ASSERT_NE(0u, dlg);
    Step(3500);
    EXPECT_EQ(0u, FrameGetChild(dlg, UI_RECONNECT_CHILD_TIMER));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(dlg, UI_RECONNECT_CHILD_YES)));
    FrameDestroy(dlg);
    Step();

    dlg = Open(0);
    ASSERT_NE(0u, dlg);
    EXPECT_EQ(0u, FrameGetChild(dlg, UI_RECONNECT_CHILD_TIMER));
    const unsigned yes = FrameGetChild(dlg, UI_RECONNECT_CHILD_YES);
    EXPECT_TRUE(FrameIsEnabled(yes));
    EXPECT_NE(0u, FrameGetChild(dlg, UI_RECONNECT_CHILD_ICON));
    EXPECT_NE(0u, FrameGetChild(dlg, UI_RECONNECT_CHILD_TEXT));
    Trace();
    Click(yes);
    EXPECT_EQ("Reconnect:6:0:0", Trace());
}

// A creator that passes no parameter is a caller's fault: asserted, and the
// dialog still answers (no text, no countdown).
TEST_F(QvUiReconnectDialog, MissingCreateParameterStillAnswers) {
    unsigned dlg = 0;
    {
        AssertCapture capture;
        dlg = Create("Reconnect", UiReconnectProc, RECONNECT_RECT, FRAME_STYLE_POPUP, nullptr);
        EXPECT_TRUE(capture.saw("msg.createParam"));
        for (const auto& e : capture.entries())
            EXPECT_EQ("msg.createParam", e.expression) << e.path << ":" << e.line;
    }
    ASSERT_NE(0u, dlg);
    Step();
    EXPECT_EQ(0u, FrameGetChild(dlg, UI_RECONNECT_CHILD_TIMER));
    const unsigned no = FrameGetChild(dlg, UI_RECONNECT_CHILD_NO);
    ASSERT_NE(0u, no);
    // No form was applied: place the button where a player can click it.
    const FramePointF at = {10, 10};
    const FrameSizeF size = {100, 30};
    FrameSetPlacement(no, &at, &size);
    Step();
    Trace();
    Click(no);
    EXPECT_EQ("Reconnect:7:0:0", Trace());
}
