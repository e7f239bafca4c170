// Interface hiding and placement frames on the game window.
//
// The hide-interface button runs on the stepped frame time: checked and
// left alone it hides the interface 11 s later, counting 00:10 ... 00:01 on
// its label; input shows the interface again and restarts the wait; the
// state set from code starts the same machinery; destroying the button never
// leaves the interface hidden.  The placement frame covers its window (once
// the window has a size), the arrow keys nudge the window one pixel and
// store its preference, a double click on the body restores the opening
// placement without showing a window hidden meanwhile, and sizing from the
// bottom-left handle keeps the window's top and right edges.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uictlplace.h"
#include "qv/ui/uictlskin.h"
#include "support/screentest.h"

namespace {

// ---- hide-interface button ----

// Sits above the button and keeps the last label it drew.
std::wstring s_placeLabel;
int LabelProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == CTL_BTN_MSG_DRAW_LABEL && param1) {
        const FrameTextRecord* text = reinterpret_cast<const FrameTextRecord*>(param1);
        s_placeLabel = text->text ? text->text : L"";
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiHideUi : public ScreenTest {
protected:
    QvUiHideUi() { m_stringsPerFile = 51200; }
    void SetUp() override {
        ScreenTest::SetUp();
        std::vector<std::wstring> strings(UI_HIDE_UI_STRING_LABEL + 1);
        strings[UI_HIDE_UI_STRING_JOIN] = L"%str1%";
        strings[1130] = L"%str1%:%str2%";
        strings[UI_HIDE_UI_STRING_LABEL] = L"Hide";
        SetStrings(0, strings);
        s_placeLabel.clear();
        MouseMove(1000, 10);
    }
    void TearDown() override {
        if (unsigned button = UiCtlHideUiGetFrame())
            FrameDestroy(button);
        ScreenTest::TearDown();
    }
    unsigned MakeButton(const char* name = "hide") {
        unsigned button = Create(name, UiCtlHideUiProc, {100, 600, 300, 630});
        if (button)
            FramePushClass(button, LabelProbe, 0);
        return button;
    }
    // Steps the frame time by ms in steps of at most 250 ms (the frame
    // system takes steps of a quarter second and more as they come).
    void Advance(unsigned ms) {
        for (; ms; ms -= ms < 250 ? ms : 250)
            Step(ms < 250 ? ms : 250);
        Step(0);
    }
    std::wstring Label() {
        Screen();
        Screen();
        return s_placeLabel;
    }
};

TEST_F(QvUiHideUi, CountsDownAndHidesElevenSecondsAfterTheLastInput) {
    unsigned button = MakeButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(UiCtlHideUiGetFrame(), button);
    EXPECT_EQ(Label(), L"Hide") << "idle";

    Click(button);      // the click's own input arms the one-second wait
    int checked = 0;
    FrameSendMessage(button, CTL_BTN_MSG_GET_CHECKED, 0, reinterpret_cast<uintptr_t>(&checked));
    ASSERT_EQ(checked, 1);
    Advance(500);
    EXPECT_EQ(Label(), L"Hide") << "the first second";
    Advance(600);
    EXPECT_EQ(Label(), L"Hide 00:10");
    Advance(1000);
    EXPECT_EQ(Label(), L"Hide 00:09");
    Advance(7900);
    EXPECT_EQ(Label(), L"Hide 00:01");
    EXPECT_TRUE(FrameIsInterfaceShown());
    Advance(1200);
    EXPECT_FALSE(FrameIsInterfaceShown()) << "11 s after the click";
    EXPECT_FALSE(UiCtlHideUiInterfaceShown());
    EXPECT_EQ(Label(), L"Hide") << "hidden";

    // Input brings it back and restarts the wait; input at 5 s restarts it
    // again, so it hides 11 s after that.
    MouseMove(900, 20);
    EXPECT_TRUE(FrameIsInterfaceShown());
    Advance(5000);
    EXPECT_TRUE(FrameIsInterfaceShown());
    Key(SCAN_A);
    Advance(10500);
    EXPECT_TRUE(FrameIsInterfaceShown()) << "10.5 s after the key";
    Advance(800);
    EXPECT_FALSE(FrameIsInterfaceShown()) << "11.3 s after the key";

    // Unchecking shows it and stops the machinery.
    Click(button);
    EXPECT_TRUE(FrameIsInterfaceShown());
    Advance(13000);
    EXPECT_TRUE(FrameIsInterfaceShown());
    EXPECT_EQ(Label(), L"Hide");
}

TEST_F(QvUiHideUi, CheckedFromCodeDestroyedWhileHiddenAndReplaced) {
    unsigned first = MakeButton("first");
    ASSERT_TRUE(first);
    FrameSendMessage(first, CTL_BTN_MSG_SET_CHECKED, 1, 0);
    int checked = 0;
    FrameSendMessage(first, CTL_BTN_MSG_GET_CHECKED, 0, reinterpret_cast<uintptr_t>(&checked));
    EXPECT_EQ(checked, 1) << "the button stores the state";
    Advance(1100);
    EXPECT_EQ(Label(), L"Hide 00:10") << "as a click would";
    Advance(10100);
    ASSERT_FALSE(FrameIsInterfaceShown());

    // Destroying it while hidden shows the interface again.
    FrameDestroy(first);
    Step();
    EXPECT_TRUE(FrameIsInterfaceShown());
    EXPECT_EQ(UiCtlHideUiGetFrame(), 0u);

    // A second button destroys the first; unchecking from code stops both
    // countdown and input watch.
    unsigned a = MakeButton("a");
    unsigned b = MakeButton("b");
    Step();
    EXPECT_FALSE(FrameIsValid(a));
    EXPECT_EQ(UiCtlHideUiGetFrame(), b);
    FrameSendMessage(b, CTL_BTN_MSG_SET_CHECKED, 1, 0);
    Advance(3000);
    FrameSendMessage(b, CTL_BTN_MSG_SET_CHECKED, 0, 0);
    Advance(12000);
    EXPECT_TRUE(FrameIsInterfaceShown());
    EXPECT_EQ(Label(), L"Hide");
}

// ---- placement frame ----

const unsigned PREF_A = 30, PREF_B = 31;
const unsigned CHILD_TARGET = 40, CHILD_PLACE = 41;

// A customizable window as the game view keeps it: placed from its window
// preference whenever that changes.
int TargetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == PREF_MSG_WINDOW_CHANGED && param1 == FrameGetUserData(hdr->frameId) && param2) {
        PrefWindowPosition position;
        PrefWindowToPosition(reinterpret_cast<const PrefWindow*>(param2), &position);
        FramePlacement placement = {position.flags, {position.p1, position.p2, position.p3, position.p4}};
        FrameSetRect(hdr->frameId, &placement);
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiPlace : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        PrefInitialize();   // once per process
        PrefResetWindow(PREF_A);
        PrefResetWindow(PREF_B);
        MouseMove(1000, 10);
    }
    unsigned MakeTarget(unsigned pref, unsigned childId, FrameRectF rect) {
        unsigned target = FrameCreate(m_dialog, 0, childId, TargetProc, nullptr, nullptr);
        if (!target)
            return 0;
        FrameSetUserData(target, pref);
        FrameRegisterMessage(target, PREF_MSG_WINDOW_CHANGED);
        FramePointF at = {rect.x0, rect.y0};
        FrameSizeF size = {rect.x1 - rect.x0, rect.y1 - rect.y0};
        FrameSetPlacementEx(target, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        Step();
        // The window's placement as the game stores it.
        FramePlacement placement;
        FrameGetPosition(target, &placement);
        PrefWindowPosition position = {placement.flags, placement.p[0], placement.p[1], placement.p[2],
                                       placement.p[3]};
        PrefWindow record;
        PrefGetWindowPlacement(pref, &position, &record);
        PrefSetWindow(pref, &record);
        Step();
        return target;
    }
    unsigned MakePlace(unsigned pref, unsigned targetChild, unsigned childId) {
        UiCtlPlaceParam param = {targetChild, pref};
        unsigned place = FrameCreate(m_dialog, 0, childId, UiCtlPlaceProc, &param, nullptr);
        Step();
        Step();
        return place;
    }
    static bool SameRect(const FrameRectF& a, const FrameRectF& b) {
        return fabsf(a.x0 - b.x0) < 0.01f && fabsf(a.y0 - b.y0) < 0.01f && fabsf(a.x1 - b.x1) < 0.01f &&
               fabsf(a.y1 - b.y1) < 0.01f;
    }
    // Whether the window's outline crosses y = 250 near its left edge in
    // the colour given.
    bool OutlineIs(uint32_t colour) {
        std::vector<uint32_t> screen = Screen();
        for (float x = 198.5f; x < 202.0f; x += 1.0f) {
            uint32_t pixel = PixelAt(screen, x, 250);
            bool same = true;
            for (unsigned k = 0; k < 24; k += 8)
                same = same && abs((int)((pixel >> k) & 0xFF) - (int)((colour >> k) & 0xFF)) <= 12;
            if (same)
                return true;
        }
        return false;
    }
    static std::string Text(const FrameRectF& r) {
        char buf[96];
        snprintf(buf, sizeof(buf), "{%g, %g, %g, %g}", r.x0, r.y0, r.x1, r.y1);
        return buf;
    }
};

TEST(QvUiPlaceParts, HandleRectangles) {
    const float r[4] = {10, 20, 110, 60};
    struct {
        unsigned part;
        float want[4];
    } cases[] = {
        {FRAME_NC_TOP_LEFT, {6, 56, 14, 64}},     {FRAME_NC_TOP_RIGHT, {106, 56, 114, 64}},
        {FRAME_NC_BOTTOM_RIGHT, {106, 16, 114, 24}}, {FRAME_NC_BOTTOM_LEFT, {6, 16, 14, 24}},
        {FRAME_NC_TOP, {56, 56, 64, 64}},         {FRAME_NC_RIGHT, {106, 36, 114, 44}},
        {FRAME_NC_BOTTOM, {56, 16, 64, 24}},      {FRAME_NC_LEFT, {6, 36, 14, 44}},
        {FRAME_NC_TITLE, {10, 20, 110, 60}},      {FRAME_NC_CLOSE, {0, 0, 0, 0}},
    };
    for (auto& k : cases) {
        float out[4] = {-1, -1, -1, -1};
        UiCtlPlacePartRect(k.part, r, out);
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], k.want[i]) << "part " << k.part << " value " << i;
    }
}

TEST_F(QvUiPlace, CoversItsWindowNudgesWithArrowsAndStoresEachStep) {
    unsigned target = MakeTarget(PREF_A, CHILD_TARGET, {200, 200, 400, 300});
    unsigned place = MakePlace(PREF_A, CHILD_TARGET, CHILD_PLACE);
    ASSERT_TRUE(target && place);
    ASSERT_TRUE(SameRect(RectOf(place), RectOf(target))) << Text(RectOf(place)) << " over " << Text(RectOf(target));

    EXPECT_TRUE(OutlineIs(UI_CTL_PLACE_COLOR_IDLE));

    // A click on the body takes the keyboard focus; the outline turns yellow.
    Click(300, 250);
    Step();
    ASSERT_EQ(FrameGetFocus(), place);
    EXPECT_TRUE(OutlineIs(UI_CTL_PLACE_COLOR_FOCUS));
    struct {
        unsigned scan;
        float dx, dy;
    } keys[] = {{SCAN_RIGHT, 1, 0}, {SCAN_UP, 0, 1}, {SCAN_LEFT, -1, 0}, {SCAN_DOWN, 0, -1}, {SCAN_A, 0, 0}};
    FrameRectF before = RectOf(target);
    for (auto& k : keys) {
        Key(k.scan);
        Step();
        const FrameRectF want = {before.x0 + k.dx, before.y0 + k.dy, before.x1 + k.dx, before.y1 + k.dy};
        EXPECT_TRUE(SameRect(RectOf(target), want)) << k.scan << ": " << Text(RectOf(target));
        EXPECT_TRUE(SameRect(RectOf(place), want)) << k.scan << ": " << Text(RectOf(place));
        // The preference holds the window where it now is.
        PrefWindow stored;
        PrefGetWindow(PREF_A, &stored);
        PrefWindowPosition position;
        PrefWindowToPosition(&stored, &position);
        FramePlacement placement;
        FrameGetPosition(target, &placement);
        EXPECT_EQ(position.flags, placement.flags) << k.scan;
        EXPECT_NEAR(position.p1, placement.p[0], 0.01f) << k.scan;
        EXPECT_NEAR(position.p2, placement.p[1], 0.01f) << k.scan;
        before = want;
    }
    // Four presses moved it and moved it back.
    EXPECT_TRUE(SameRect(RectOf(target), {200, 200, 400, 300})) << Text(RectOf(target));
}

TEST_F(QvUiPlace, DoubleClickRestoresTheOpeningPlacementButKeepsItHidden) {
    unsigned target = MakeTarget(PREF_A, CHILD_TARGET, {200, 200, 400, 300});
    unsigned place = MakePlace(PREF_A, CHILD_TARGET, CHILD_PLACE);
    ASSERT_TRUE(target && place);
    ASSERT_TRUE(PrefGetWindowVisible(PREF_A));
    Click(300, 250);
    for (int i = 0; i < 5; ++i)
        Key(SCAN_RIGHT);
    Step();
    ASSERT_TRUE(SameRect(RectOf(target), {205, 200, 405, 300})) << Text(RectOf(target));

    // The window is hidden meanwhile; the double click puts it back.
    PrefSetWindowVisible(PREF_A, false);
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, 300, 250);
    MouseUp(0, 300, 250);
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_TRUE(SameRect(RectOf(target), {200, 200, 400, 300})) << Text(RectOf(target));
    EXPECT_TRUE(SameRect(RectOf(place), {200, 200, 400, 300})) << "the frame follows on a tick: "
                                                                << Text(RectOf(place));
    EXPECT_FALSE(PrefGetWindowVisible(PREF_A)) << "a hidden window stays hidden";
}

TEST_F(QvUiPlace, BottomLeftHandleKeepsTopAndRightEdges) {
    unsigned target = MakeTarget(PREF_A, CHILD_TARGET, {200, 200, 400, 300});
    unsigned place = MakePlace(PREF_A, CHILD_TARGET, CHILD_PLACE);
    ASSERT_TRUE(target && place);
    MouseDown(0, 201, 201);
    MouseMove(190, 185);
    MouseMove(180, 170);
    MouseUp(0, 180, 170);
    Step();
    Step();
    const FrameRectF r = RectOf(target);
    EXPECT_NEAR(r.x1, 400, 0.01f) << Text(r);
    EXPECT_NEAR(r.y1, 300, 0.01f) << Text(r);
    EXPECT_LT(r.x0, 200) << Text(r);
    EXPECT_LT(r.y0, 200) << Text(r);
    EXPECT_TRUE(SameRect(RectOf(place), r)) << Text(RectOf(place));
    PrefWindow stored;
    PrefGetWindow(PREF_A, &stored);
    EXPECT_FALSE(PrefIsWindowDefault(PREF_A));
}

// A window with borders keeps the size it is given; sizing stops at its
// minimum size, and the frame snaps back onto the window.
TEST_F(QvUiPlace, BorderedWindowKeepsItsSizeAndStopsAtItsMinimum) {
    unsigned target = MakeTarget(PREF_A, CHILD_TARGET, {200, 200, 400, 300});
    ASSERT_TRUE(target);
    FramePushClass(target, UiCtlPanelProc, 0);
    FrameSizeI minimum = {150, 80};
    FrameSetMinSize(target, &minimum);
    Step();
    unsigned place = MakePlace(PREF_A, CHILD_TARGET, CHILD_PLACE);
    ASSERT_TRUE(place);
    ASSERT_TRUE(SameRect(RectOf(target), {200, 200, 400, 300})) << Text(RectOf(target));
    ASSERT_TRUE(SameRect(RectOf(place), {200, 200, 400, 300})) << Text(RectOf(place));

    // The bottom-left handle pulled far inwards.
    MouseDown(0, 201, 201);
    MouseMove(260, 240);
    MouseMove(330, 270);
    MouseUp(0, 330, 270);
    Step();
    Step();
    EXPECT_TRUE(SameRect(RectOf(target), {250, 220, 400, 300})) << Text(RectOf(target));
    EXPECT_TRUE(SameRect(RectOf(place), RectOf(target))) << Text(RectOf(place));
}

TEST_F(QvUiPlace, WaitsForAWindowWithoutSizeAndEndsWithCustomizing) {
    unsigned target = MakeTarget(PREF_B, CHILD_TARGET, {500, 200, 500, 200});
    unsigned place = MakePlace(PREF_B, CHILD_TARGET, CHILD_PLACE);
    ASSERT_TRUE(target && place);
    Step();
    const FrameRectF waiting = RectOf(place);
    EXPECT_FALSE(SameRect(waiting, {500, 200, 600, 260}));
    FramePointF at = {500, 200};
    FrameSizeF size = {100, 60};
    FrameSetPlacementEx(target, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    Step();
    Step();
    EXPECT_TRUE(SameRect(RectOf(place), {500, 200, 600, 260})) << Text(RectOf(place));

    FrameBroadcastMessage(UI_MSG_CUSTOMIZE_SHOW, 0, 0);
    EXPECT_FALSE(FrameIsShown(place));
    FrameBroadcastMessage(UI_MSG_CUSTOMIZE_SHOW, 1, 0);
    EXPECT_TRUE(FrameIsShown(place));
    FrameBroadcastMessage(UI_MSG_CUSTOMIZE_ENDED, 0, 0);
    Step();
    EXPECT_FALSE(FrameIsValid(place));
    EXPECT_TRUE(FrameIsValid(target));
}

}  // namespace
