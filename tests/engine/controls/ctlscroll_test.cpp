// Scroll bars on the game window: the position is held to its range by
// every setter; the thumb is sized and placed from the range, the page and
// the position (read back from the drawn frame); a held arrow repeats after
// half a second and then every tenth while the pointer stays on it; the
// thumb drags positions; keys page and step (exchanged when reversed); a
// smooth scroll moves its delta within a quarter of a second, slowing down.
// The bar only reports: the tests apply its position notifications as an
// owner would.
#include <string>
#include <vector>

#include "engine/controls/ctl.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlsend.h"
#include "support/screentest.h"
#include "support/testbmp.h"

namespace {

const uint32_t ARROW = 0xFF606060u, TRACK = 0xFFC8C8C8u, THUMB = 0xFF808080u;

class CtlScroll : public ScreenTest {
protected:
    unsigned Bar(FrameRectF rect, CtlScrollRange range, int size, unsigned styles = 0) {
        unsigned bar = Create("bar", CtlScrollProc, rect, styles);
        CtlSetValue79(bar, (uintptr_t)&range);
        CtlSetValue77(bar, (uintptr_t)size);
        return bar;
    }
    // The owner's part: position notifications become the position.
    void Apply(unsigned bar) {
        m_onNotify = [bar](const FrameNotifyRecord& n) {
            if (n.frameId == bar && n.notifyId == CTL_SCROLL_NOTIFY_POS)
                CtlSetValue78(bar, n.param1);
        };
    }
    static int Pos(unsigned bar) { return (int)CtlGetValue73(bar); }
    // The bar's own notifications (the frame system's press notice left
    // out), then the trace is cleared.
    std::string Notes() {
        std::string text;
        for (auto& n : m_notifications)
            if (n.notifyId >= FRAME_NOTIFY_EX)
                text += (text.empty() ? "" : " ") + NameOf(n.frameId) + ":" + std::to_string(n.notifyId) + ":" +
                        std::to_string((intptr_t)n.value1) + ":" + std::to_string((intptr_t)n.value2);
        Trace();
        return text;
    }
};

}  // namespace

TEST_F(CtlScroll, SettersHoldThePositionToTheRange) {
    unsigned bar = Bar({100, 100, 112, 300}, {0, 99}, 10);
    struct {
        const char* what;
        CtlScrollRange range;
        int size, pos, expected;
    } cases[] = {
        {"inside", {0, 99}, 10, 50, 50},
        {"last first position", {0, 99}, 10, 90, 90},
        {"past the end", {0, 99}, 10, 200, 90},
        {"before the start", {0, 99}, 10, -5, 0},
        {"page covers the range", {0, 99}, 100, 50, 0},
        {"page larger than the range", {0, 99}, 150, 50, 0},
        {"size 0 reads as 1", {0, 99}, 0, 200, 99},
        {"offset range", {-20, 20}, 5, -30, -20},
        {"offset range end", {-20, 20}, 5, 30, 16},
    };
    for (auto& k : cases) {
        CtlSetValue79(bar, (uintptr_t)&k.range);
        CtlSetValue77(bar, (uintptr_t)k.size);
        CtlSetValue78(bar, (uintptr_t)(intptr_t)k.pos);
        EXPECT_EQ(k.expected, Pos(bar)) << k.what;
        EXPECT_EQ(k.size < 1 ? 1 : k.size, (int)CtlGetValue72(bar)) << k.what;
    }

    // A range shrinking under the position pulls it back; the page
    // growing past the range sends it to the start.
    CtlScrollRange wide = {0, 999}, narrow = {0, 99};
    CtlSetValue79(bar, (uintptr_t)&wide);
    CtlSetValue77(bar, 10);
    CtlSetValue78(bar, 500);
    CtlSetValue79(bar, (uintptr_t)&narrow);
    EXPECT_EQ(90, Pos(bar));
    CtlSetValue77(bar, 100);
    EXPECT_EQ(0, Pos(bar));

    // An inverted range is refused and changes nothing.
    AssertCapture asserts;
    CtlScrollRange inverted = {10, 5};
    CtlSetValue79(bar, (uintptr_t)&inverted);
    EXPECT_TRUE(asserts.saw("range.max >= range.min"));
    CtlScrollRange range = {};
    CtlScrollGetRange(bar, &range);
    EXPECT_EQ(0, range.min);
    EXPECT_EQ(99, range.max);
}

TEST_F(CtlScroll, ThumbIsSizedAndPlacedFromRangePageAndPosition) {
    // Bars 12 units thick: the arrows are 12 long.  Thumb spans are given
    // along the axis from the start edge (a vertical bar's top).
    struct {
        const char* what;
        unsigned styles;
        float length;
        CtlScrollRange range;
        int size, pos;
        float thumb0, thumb1;
    } cases[] = {
        // 40-unit track, 1000 positions, page 10: 0.4 is below 32, so half the track.
        {"small thumb at the start", 0, 64, {0, 999}, 10, 0, 12, 32},
        {"small thumb at the end", 0, 64, {0, 999}, 10, 990, 32, 52},
        {"proportional thumb", 0, 124, {0, 99}, 50, 25, 37, 87},
        {"page covers the range", 0, 124, {0, 99}, 100, 0, 12, 112},
        {"reversed starts at the end", CTL_SCROLL_STYLE_REVERSED, 124, {0, 99}, 50, 0, 62, 112},
        {"horizontal", CTL_SCROLL_STYLE_HORIZONTAL, 124, {0, 99}, 50, 50, 62, 112},
    };
    for (auto& k : cases) {
        bool horizontal = (k.styles & CTL_SCROLL_STYLE_HORIZONTAL) != 0;
        FrameRectF rect = horizontal ? FrameRectF{100, 100, 100 + k.length, 112}
                                     : FrameRectF{100, 100, 112, 100 + k.length};
        unsigned bar = Bar(rect, k.range, k.size, k.styles);
        CtlSetValue78(bar, (uintptr_t)k.pos);
        std::vector<uint32_t> screen = Screen();
        // A point at distance p along the axis, in the middle across.
        auto at = [&](float p) {
            return horizontal ? PixelAt(screen, rect.x0 + p, 106) : PixelAt(screen, 106, rect.y1 - p);
        };
        EXPECT_TRUE(TestColourNear(ARROW, at(3), 8)) << k.what;
        EXPECT_TRUE(TestColourNear(ARROW, at(k.length - 3), 8)) << k.what;
        EXPECT_TRUE(TestColourNear(THUMB, at(k.thumb0 + 2), 8)) << k.what;
        EXPECT_TRUE(TestColourNear(THUMB, at(k.thumb1 - 2), 8)) << k.what;
        if (k.thumb0 > 12) {
            EXPECT_TRUE(TestColourNear(TRACK, at(k.thumb0 - 2), 8)) << k.what;
        }
        if (k.thumb1 < k.length - 12) {
            EXPECT_TRUE(TestColourNear(TRACK, at(k.thumb1 + 2), 8)) << k.what;
        }
        FrameDestroy(bar);
    }
}

TEST_F(CtlScroll, HeldArrowRepeatsOnlyWhileThePointerStaysOnIt) {
    unsigned bar = Bar({100, 100, 112, 164}, {0, 999}, 10);
    Step();
    Trace();
    std::vector<unsigned> times;
    unsigned start = m_now;
    auto watch = [&](unsigned ms) {
        for (unsigned t = 0; t < ms; t += 20) {
            Step(20);
            for (auto& n : m_notifications)
                if (n.frameId == bar && n.notifyId == CTL_SCROLL_NOTIFY_LINE_FWD)
                    times.push_back(m_now - start);
            Trace();
        }
    };
    MouseDown(0, 106, 104);     // the end (bottom) arrow
    for (auto& n : m_notifications)
        if (n.notifyId == CTL_SCROLL_NOTIFY_LINE_FWD)
            times.push_back(0);
    Trace();
    ASSERT_EQ(1u, times.size()) << "one line at once";
    watch(460);
    EXPECT_EQ(1u, times.size()) << "nothing before half a second";
    watch(340);
    ASSERT_GE(times.size(), 4u);
    EXPECT_GE(times[1], 500u);
    EXPECT_LE(times[1], 540u);
    for (size_t i = 2; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 100u);
        EXPECT_LE(times[i] - times[i - 1], 140u);
    }

    // Off the arrow nothing repeats; back on it, it goes on.
    MouseMove(106, 140);
    size_t before = times.size();
    times.clear();
    watch(400);
    EXPECT_TRUE(times.empty());
    MouseMove(106, 104);
    watch(300);
    EXPECT_GE(times.size(), 2u);
    EXPECT_EQ(CTL_SCROLL_HIT_END_ARROW, CtlGetValue71(bar));
    (void)before;

    MouseUp(0, 106, 104);
    EXPECT_EQ(CTL_SCROLL_HIT_NONE, CtlGetValue71(bar));
    times.clear();
    watch(400);
    EXPECT_TRUE(times.empty());
}

TEST_F(CtlScroll, PressesOnArrowsAndTrackRaiseLinesAndPages) {
    // 100-unit track, 100 positions, page 50 at 25: thumb 37..87 from the top.
    unsigned bar = Bar({100, 100, 112, 224}, {0, 99}, 50);
    CtlSetValue78(bar, 25);
    Step();
    Trace();
    struct {
        float p;
        const char* trace;
    } cases[] = {
        {4, "bar:7:0:0"},       // start arrow
        {120, "bar:6:0:0"},     // end arrow
        {20, "bar:9:0:0"},      // track before the thumb
        {100, "bar:8:0:0"},     // track after it
        {60, ""},               // the thumb itself
    };
    for (auto& k : cases) {
        MouseDown(0, 106, 224 - k.p);
        MouseUp(0, 106, 224 - k.p);
        EXPECT_EQ(k.trace, Notes()) << k.p;
    }
}

TEST_F(CtlScroll, ThumbDragRaisesThePositionUnderThePointer) {
    // 100-unit track, 100 positions, page 10: a 32-unit thumb and 68/90
    // units per position.
    unsigned bar = Bar({100, 100, 112, 224}, {0, 99}, 10);
    Apply(bar);
    Step();
    Trace();
    MouseDown(0, 106, 224 - 28);    // 16 into the thumb
    EXPECT_EQ(CTL_SCROLL_HIT_THUMB, CtlGetValue71(bar));
    MouseMove(106, 224 - 62);       // 34 units down: 45 positions
    EXPECT_EQ("bar:10:45:0", Notes());
    EXPECT_EQ(45, Pos(bar));
    MouseMove(106, 20);             // far below the bar: the last position
    EXPECT_EQ("bar:10:90:0", Notes());
    MouseMove(106, 10);             // still the last: nothing new
    EXPECT_EQ("", Notes());
    MouseUp(0, 106, 10);
    EXPECT_EQ(90, Pos(bar));
}

TEST_F(CtlScroll, KeysStepAndPageExchangedWhenReversed) {
    struct {
        unsigned scan;
        unsigned plain, reversed;
    } keys[] = {
        {SCAN_PAGE_DOWN, 8, 9}, {SCAN_PAGE_UP, 9, 8}, {SCAN_DOWN, 6, 7},
        {SCAN_RIGHT, 6, 7},     {SCAN_UP, 7, 6},      {SCAN_LEFT, 7, 6},
    };
    for (unsigned styles : {0u, (unsigned)CTL_SCROLL_STYLE_REVERSED}) {
        unsigned bar = Bar({100, 100, 112, 224}, {0, 99}, 10, styles | CTL_STYLE_TABSTOP);
        Step();
        MouseDown(0, 106, 224 - 20);    // on the thumb: the focus, nothing raised
        MouseUp(0, 106, 224 - 20);
        ASSERT_TRUE(FrameHasFocus(bar));
        Trace();
        for (auto& k : keys) {
            Key(k.scan);
            unsigned expected = styles ? k.reversed : k.plain;
            EXPECT_EQ("bar:" + std::to_string(expected) + ":0:0", Trace()) << k.scan << " styles " << styles;
        }
        FrameDestroy(bar);
    }
}

TEST_F(CtlScroll, SmoothScrollMovesItsDeltaWithinAQuarterSecondSlowingDown) {
    unsigned bar = Bar({100, 100, 112, 224}, {0, 999}, 10);
    Apply(bar);
    CtlSetValue78(bar, 100);
    Step();
    Trace();
    CtlSetValue75(bar, 32);
    std::vector<int> positions;
    unsigned start = m_now, last = m_now;
    for (int i = 0; i < 30; ++i) {
        Step(16);
        for (auto& n : m_notifications)
            if (n.notifyId == CTL_SCROLL_NOTIFY_POS) {
                positions.push_back((int)n.value1);
                last = m_now;
            }
        Trace();
    }
    ASSERT_GE(positions.size(), 8u);
    EXPECT_EQ(132, Pos(bar));
    EXPECT_EQ(132, positions.back());
    EXPECT_LE(last - start, 250u + 32u);
    for (size_t i = 1; i < positions.size(); ++i)
        EXPECT_GE(positions[i], positions[i - 1]);
    // Eased: the first steps move further than the last.
    int first = positions[2] - 100, lastSteps = positions.back() - positions[positions.size() - 3];
    EXPECT_GT(first, lastSteps);

    // Backwards, and a press drops a running scroll.
    CtlSetValue75(bar, -32);
    Step(16);
    Step(16);
    int midway = Pos(bar);
    EXPECT_LT(midway, 132);
    MouseDown(0, 106, 224 - 60);
    MouseUp(0, 106, 224 - 60);
    Trace();
    int stopped = Pos(bar);
    for (int i = 0; i < 20; ++i)
        Step(16);
    EXPECT_EQ("", Trace());
    EXPECT_EQ(stopped, Pos(bar));
}

TEST_F(CtlScroll, AnOwnerMayDestroyTheBarWhileItIsTold) {
    for (unsigned notify : {(unsigned)CTL_SCROLL_NOTIFY_LINE_FWD, (unsigned)CTL_SCROLL_NOTIFY_POS}) {
        unsigned bar = Bar({100, 100, 112, 224}, {0, 99}, 10);
        m_onNotify = [bar, notify](const FrameNotifyRecord& n) {
            if (n.frameId == bar && n.notifyId == notify)
                FrameDestroy(bar);
        };
        Step();
        if (notify == CTL_SCROLL_NOTIFY_LINE_FWD) {
            MouseDown(0, 106, 104);     // the end arrow
        } else {
            MouseDown(0, 106, 224 - 28);    // the thumb, then a drag
            MouseMove(106, 150);
        }
        EXPECT_FALSE(FrameIsValid(bar));
        for (int i = 0; i < 40; ++i)
            Step(16);
        MouseUp(0, 106, 104);
        m_onNotify = nullptr;
    }
}
