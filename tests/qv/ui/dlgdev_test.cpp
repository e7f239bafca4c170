// Developer dialogs: the text-style description (effect names, the colour
// with two hex digits a channel), the sound dialog's sliders applying the
// 3-D settings and group values with their texts, its single instance, and
// the text dialog's list of styles and colour samples.
#include <string>

#include "base/rtl/array.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/sound/sound.h"
#include "qv/const/consttxtstyle.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgdevsound.h"
#include "support/screentest.h"

// Each row gives the inputs and the whole expected text, so spacing and line ends count too.
// Effect bits are named one by one: 0x11 reads as Bold plus Shadow and 0x100 as Underline, while
// 0x201 gives Bold and "?" for the bit with no name. Zero effects print as a bare 0 with no
// brackets. Style 12 and font 9 are outside the named ones and also print "?".
TEST(QvUiDevText, StyleDescriptions) {
    struct {
        unsigned style, font, flags, r, g, b;
        float height;
        const wchar_t* text;
    } cases[] = {
        {0, 1, 0x11, 0x0A, 0x0B, 0x0C, 12.5f,
         L"    * Style: BODY (0)\n    * Font: BODY_EMPHASIS (1)\n    * Effects: 0x11 (Bold, Shadow)\n"
         L"    * Color (RGB): 0x0A0B0C (10, 11, 12)\n    * Height: 12.5\n\n"},
        {10, 7, 0, 0xAB, 0x0C, 0x00, 20.0f,
         L"    * Style: BANNER (10)\n    * Font: BANNER (7)\n    * Effects: 0\n"
         L"    * Color (RGB): 0xAB0C00 (171, 12, 0)\n    * Height: 20.0\n\n"},
        {12, 9, 0x201, 255, 255, 255, 8.0f,
         L"    * Style: ? (12)\n    * Font: ? (9)\n    * Effects: 0x201 (Bold, ?)\n"
         L"    * Color (RGB): 0xFFFFFF (255, 255, 255)\n    * Height: 8.0\n\n"},
        {3, 0, 0x100, 0, 0, 0, 10.0f,
         L"    * Style: CONTROL (3)\n    * Font: BODY (0)\n    * Effects: 0x100 (Underline)\n"
         L"    * Color (RGB): 0x000000 (0, 0, 0)\n    * Height: 10.0\n\n"},
    };
    for (auto& c : cases) {
        // The style goes in twice, in the record and as the first argument of the describe call,
        // so both must agree.
        ConstTextStyleRecord record = {c.style, c.font, c.flags, c.r, c.g, c.b, L""};
        wchar_t text[512];
        UiDevTextDescribe(c.style, record, c.height, text, 512);
        EXPECT_EQ(std::wstring(c.text), std::wstring(text)) << c.style;
    }
}

class QvUiDevDialog : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        PrefInitialize();   // the dialog frame reads the "disable close" flag
    }
};

TEST_F(QvUiDevDialog, SoundSlidersApplyTheSettings) {
    unsigned dlg = Create("sound", UiDevSoundProc, FrameRectF{100, 20, 504, 740}, 0, nullptr, 0, 16);
    ASSERT_NE(0u, dlg);
    Step();
    // The opening values, which the derived texts below depend on: 30% of 90' is 27.00' and 1200%
    // of 90' is 1080.00'.
    EXPECT_EQ(L"1.00", TextOf(FrameGetChild(dlg, 2)));
    EXPECT_EQ(L"30%", TextOf(FrameGetChild(dlg, 5)));
    EXPECT_EQ(L"1200%", TextOf(FrameGetChild(dlg, 8)));
    EXPECT_EQ(L"90'", TextOf(FrameGetChild(dlg, 11)));
    EXPECT_EQ(L"DefMinDist: 27.00'", TextOf(FrameGetChild(dlg, UI_DEV_SOUND_CHILD_DEF_MIN_TEXT)));
    EXPECT_EQ(L"DefMaxDist: 1080.00'", TextOf(FrameGetChild(dlg, UI_DEV_SOUND_CHILD_DEF_MAX_TEXT)));
    // A group takes three consecutive child ids, for name, slider and value text, so the last
    // group starts 3 * (count - 1) after the first.
    unsigned last = UI_DEV_SOUND_CHILD_GROUPS + 3 * (UI_DEV_SOUND_GROUPS - 1);
    EXPECT_EQ(L"speech", TextOf(FrameGetChild(dlg, last)));
    EXPECT_TRUE(FrameHasClass(FrameGetChild(dlg, last + 1), CtlSliderProc));
    EXPECT_EQ(L"0", TextOf(FrameGetChild(dlg, last + 2)));

    // The sliders as the player moves them.
    FrameNotify(FrameGetChild(dlg, UI_DEV_SOUND_CHILD_ROLLOFF), CTL_SLIDER_NOTIFY_CHANGED, 250, 0);
    // Positions are hundredths here as for the rolloff: 50 becomes 0.5, as 250 became 2.5.
    FrameNotify(FrameGetChild(dlg, UI_DEV_SOUND_CHILD_MIN), CTL_SLIDER_NOTIFY_CHANGED, 50, 0);
    FrameNotify(FrameGetChild(dlg, UI_DEV_SOUND_CHILD_DEFAULT), CTL_SLIDER_NOTIFY_CHANGED, 100, 0);
    // The cast through intptr_t keeps the sign when the value is widened to the message parameter.
    // The value text is expected to stop at -4000 although -5000 is sent.
    FrameNotify(FrameGetChild(dlg, last + 1), CTL_SLIDER_NOTIFY_CHANGED, (uintptr_t)(intptr_t)-5000, 0);
    Step();
    Sound3dSettings s = SoundGet3dSettings();
    EXPECT_FLOAT_EQ(2.5f, s.rolloff);
    EXPECT_FLOAT_EQ(0.5f, s.minDistance);
    EXPECT_FLOAT_EQ(12.0f, s.maxDistance);
    EXPECT_FLOAT_EQ(1200.0f, s.distance);
    EXPECT_EQ(L"2.50", TextOf(FrameGetChild(dlg, 2)));
    // The new minimum of 0.5 times the new default distance of 100' gives 50.00'.
    EXPECT_EQ(L"DefMinDist: 50.00'", TextOf(FrameGetChild(dlg, UI_DEV_SOUND_CHILD_DEF_MIN_TEXT)));
    EXPECT_EQ(L"-4000", TextOf(FrameGetChild(dlg, last + 2)));

    // One at a time.
    {
        // The capture has to be in place before the second dialog is created, because the
        // assertion is raised during that call.
        AssertCapture capture;
        unsigned second = FrameCreate(m_dialog, 0, 17, UiDevSoundProc, nullptr, nullptr);
        EXPECT_TRUE(capture.saw("!s_instance++"));
        // The second frame is left without its controls, so looking up child 1 gives 0.
        EXPECT_EQ(0u, FrameGetChild(second, 1));
        FrameDestroy(second);
    }
    FrameDestroy(dlg);
    Step();
    // The settings outlive the dialog; a new one shows them.
    dlg = Create("sound", UiDevSoundProc, FrameRectF{100, 20, 504, 740}, 0, nullptr, 0, 16);
    Step();
    EXPECT_EQ(L"2.50", TextOf(FrameGetChild(dlg, 2)));
    // Puts back the opening 1.00, 30% and 90', since these settings would otherwise carry over to
    // whatever opens the dialog next in this process.
    FrameNotify(FrameGetChild(dlg, UI_DEV_SOUND_CHILD_ROLLOFF), CTL_SLIDER_NOTIFY_CHANGED, 100, 0);
    FrameNotify(FrameGetChild(dlg, UI_DEV_SOUND_CHILD_MIN), CTL_SLIDER_NOTIFY_CHANGED, 30, 0);
    FrameNotify(FrameGetChild(dlg, UI_DEV_SOUND_CHILD_DEFAULT), CTL_SLIDER_NOTIFY_CHANGED, 90, 0);
    FrameDestroy(dlg);
    Step();
}

TEST_F(QvUiDevDialog, TextListsEveryStyleAndColour) {
    unsigned dlg = Create("text", UiDevTextProc, FrameRectF{100, 20, 700, 740}, 0, nullptr, 0, 17);
    ASSERT_NE(0u, dlg);
    Step();
    unsigned view = FrameGetChild(dlg, 0);
    ASSERT_NE(0u, view);
    unsigned list = 0;
    // The items belong to the page inside the scrolling view, not to the view, so the page is
    // asked for first.
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&list);
    ASSERT_NE(0u, list);
    unsigned items = 0;
    // Codes are probed one by one up to 60; items with higher codes would not be counted, so the
    // bound must grow with the list.
    for (unsigned code = 1; code <= 60; ++code) {
        // Reset on each pass so that a code with no item is not counted with the previous frame.
        unsigned item = 0;
        FrameSendMessage(list, CTL_FRAMELIST_MSG_ITEM_FRAME, code, (uintptr_t)&item);
        if (item)
            ++items;
    }
    // Two items per style, plus the colour samples.
    EXPECT_EQ(2 * UI_DEV_TEXT_STYLES + UI_DEV_TEXT_COLOR_SAMPLES, items);
    unsigned desc = 0;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_ITEM_FRAME, 2, (uintptr_t)&desc);
    // A find result of 0 means the description starts with this line; text found later or not at
    // all fails.
    EXPECT_EQ(0u, TextOf(desc).find(L"    * Style: BODY (0)\n"));
}
