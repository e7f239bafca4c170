// Sliders on the game window: the integer value is min + round((max - min)
// x fraction); arrow keys step by one integer; a dragged thumb snaps on
// release; a held track click steps after a quarter second and then every
// 1 / (max - min) s up to the pointer; a one-value range has nothing to
// step and no timer.
#include <string>
#include <vector>

#include "engine/controls/ctl.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctlslider.h"
#include "support/screentest.h"

namespace {

class CtlSlider : public ScreenTest {
protected:
    // 108 units wide: the 8-wide thumb runs over a 100-unit span.
    unsigned Slider(CtlSliderRange range, FrameRectF rect = {100, 100, 208, 120}) {
        unsigned s = Create("slider", CtlSliderProc, rect, CTL_STYLE_TABSTOP, &range);
        Step();
        Trace();
        return s;
    }
    std::string Notes(unsigned frameId) {
        std::string text;
        for (auto& n : m_notifications)
            if (n.frameId == frameId && n.notifyId >= FRAME_NOTIFY_EX)
                text += (text.empty() ? "" : " ") + std::to_string(n.notifyId) + ":" +
                        std::to_string((intptr_t)n.value1);
        Trace();
        return text;
    }
};

}  // namespace

TEST_F(CtlSlider, ValuesRoundTheFractionOfTheRange) {
    struct {
        CtlSliderRange range;
        int set, expected;
    } cases[] = {
        {{0, 10}, 5, 5},
        {{0, 10}, 10, 10},
        {{-50, 50}, -50, -50},
        {{-50, 50}, 17, 17},
        {{3, 3}, 3, 3},                             // one value: fraction 0
        {{-2147483647 - 1, 2147483647}, 2147483647, 2147483647},
        {{-2147483647 - 1, 2147483647}, -2147483647 - 1, -2147483647 - 1},
    };
    for (auto& k : cases) {
        unsigned s = Slider(k.range);
        CtlSetValue71(s, (uintptr_t)(intptr_t)k.set);
        EXPECT_EQ(k.expected, CtlSliderGetValue(s)) << k.set;
        EXPECT_EQ("", Notes(s)) << "a value set by the owner is not announced";
        FrameDestroy(s);
    }

    // Out of range: refused, the value kept.
    unsigned s = Slider({0, 10});
    CtlSetValue71(s, 4);
    AssertCapture asserts;
    CtlSetValue71(s, 11);
    EXPECT_TRUE(asserts.saw("value <= m_range.max"));
    CtlSetValue71(s, (uintptr_t)(intptr_t)-1);
    EXPECT_TRUE(asserts.saw("value >= m_range.min"));
    EXPECT_EQ(4, CtlSliderGetValue(s));
}

TEST_F(CtlSlider, KeysStepOneValueAndStopAtTheEnds) {
    unsigned s = Slider({0, 10});
    CtlSetValue71(s, 5);
    FrameSetFocus(s);
    Key(SCAN_RIGHT);
    Key(SCAN_DOWN);
    EXPECT_EQ(7, CtlSliderGetValue(s));
    EXPECT_EQ("7:6 7:7", Notes(s));
    for (int i = 0; i < 5; ++i)
        Key(SCAN_LEFT);
    Key(SCAN_UP);
    Key(SCAN_UP);
    EXPECT_EQ(0, CtlSliderGetValue(s));
    EXPECT_EQ("7:6 7:5 7:4 7:3 7:2 7:1 7:0", Notes(s));

    // A one-value range does not step.
    CtlSliderRange one = {4, 4};
    CtlSliderSetRange(s, &one);
    Key(SCAN_RIGHT);
    EXPECT_EQ(4, CtlSliderGetValue(s));
    EXPECT_EQ("", Notes(s));
}

TEST_F(CtlSlider, DraggedThumbSnapsOnRelease) {
    unsigned s = Slider({0, 10});
    CtlSetValue71(s, 5);
    Step();
    // Thumb of value 5 lies over x 50..58 of the slider; grab its centre.
    MouseDown(0, 100 + 54, 110);
    MouseMove(100 + 51, 110);   // fraction 0.47: value 5 still
    MouseMove(100 + 40, 110);   // fraction 0.36: value 4
    MouseMove(100 + 51, 110);
    MouseUp(0, 100 + 51, 110);
    EXPECT_EQ(5, CtlSliderGetValue(s));
    EXPECT_EQ("6:0 7:4 7:5 8:5", Notes(s));
}

TEST_F(CtlSlider, HeldTrackClickStepsToThePointer) {
    unsigned s = Slider({0, 10});
    // The point at x 84 of the slider is fraction 0.8.
    MouseDown(0, 100 + 84, 110);
    EXPECT_EQ(1, CtlSliderGetValue(s)) << "one step at once";
    Step(200);
    EXPECT_EQ(1, CtlSliderGetValue(s)) << "nothing before a quarter second";
    Step(60);
    EXPECT_EQ(2, CtlSliderGetValue(s));
    for (int i = 0; i < 20; ++i)
        Step(100);
    EXPECT_EQ(8, CtlSliderGetValue(s)) << "stops at the pointer";
    MouseUp(0, 100 + 84, 110);
    EXPECT_EQ("6:0 7:1 7:2 7:3 7:4 7:5 7:6 7:7 7:8 8:8", Notes(s));

    // A one-value range: a press announces itself and its release, and
    // nothing steps.
    CtlSliderRange one = {2, 2};
    CtlSliderSetRange(s, &one);
    Step();
    MouseDown(0, 100 + 84, 110);
    Step(400);
    MouseUp(0, 100 + 84, 110);
    EXPECT_EQ(2, CtlSliderGetValue(s));
    EXPECT_EQ("6:0 8:2", Notes(s));
}
