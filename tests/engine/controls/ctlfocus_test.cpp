// The keyboard focus among controls, driven from the keyboard and the mouse
// on the game window: Tab and Shift+Tab walk the dialog's controls in child
// order (contents before their container, wrapping at the dialog), skipping
// disabled and hidden controls, those under a disabled or hidden container
// and those without the tab-stop style; other modifiers move nothing.  A
// dialog given the focus passes it to its first control, or keeps none.
#include <string>
#include <vector>

#include "engine/controls/ctl.h"
#include "support/screentest.h"

namespace {

// The smallest control: the framework's base class and nothing else.
int PlainCtlProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlDefProc;
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

class CtlFocus : public ScreenTest {
protected:
    unsigned Ctl(const char* name, FrameRectF rect, unsigned styles, unsigned parent = 0) {
        return Create(name, PlainCtlProc, rect, styles, nullptr, parent);
    }
    std::string Focus() { return FrameGetFocus() ? NameOf(FrameGetFocus()) : "none"; }
};

}  // namespace

TEST_F(CtlFocus, TabWalksTheDialogInChildOrder) {
    const unsigned T = CTL_STYLE_TABSTOP;
    Ctl("a", {10, 600, 110, 640}, T);
    unsigned box = Ctl("box", {10, 300, 500, 580}, 0);
    Ctl("b", {10, 200, 110, 240}, T, box);
    unsigned c = Ctl("c", {10, 100, 110, 140}, T, box);
    Ctl("d", {200, 600, 300, 640}, T | FRAME_STYLE_HIDDEN);
    Ctl("e", {310, 600, 410, 640}, 0);
    Ctl("f", {420, 600, 520, 640}, T);
    FrameEnable(c, 0);
    Step();
    Click(60, 620);
    ASSERT_EQ("a", Focus());

    struct {
        unsigned modifiers;
        const char* from;
        const char* to;
    } cases[] = {
        {0, "a", "b"},                      // into the container
        {0, "b", "f"},                      // c disabled, box and e no tab stop, d hidden
        {0, "f", "a"},                      // wraps at the dialog
        {SCREEN_SHIFT, "a", "f"},           // backward wraps too
        {SCREEN_SHIFT, "f", "b"},
        {SCREEN_SHIFT, "b", "a"},
        {SCREEN_CTRL, "a", "a"},
        {SCREEN_ALT, "a", "a"},
        {SCREEN_SHIFT | SCREEN_CTRL, "a", "a"},
    };
    for (const auto& k : cases) {
        ASSERT_EQ(k.from, Focus());
        Key(SCAN_TAB, k.modifiers);
        EXPECT_EQ(k.to, Focus()) << "from " << k.from << " modifiers " << k.modifiers;
    }
}

TEST_F(CtlFocus, ContainersHideAndDisableWhatTheyHold) {
    const unsigned T = CTL_STYLE_TABSTOP;
    Ctl("a", {10, 600, 110, 640}, T);
    unsigned box = Ctl("box", {10, 300, 500, 580}, 0);
    Ctl("b", {10, 200, 110, 240}, T, box);
    Ctl("f", {420, 600, 520, 640}, T);
    Step();
    struct {
        bool enabled, shown;
        const char* next;
    } cases[] = {
        {true, true, "b"},
        {false, true, "f"},
        {true, false, "f"},
    };
    for (const auto& k : cases) {
        FrameEnable(box, k.enabled);
        FrameShow(box, k.shown);
        Step();
        Click(60, 620);
        ASSERT_EQ("a", Focus());
        Key(SCAN_TAB);
        EXPECT_EQ(k.next, Focus()) << "enabled " << k.enabled << " shown " << k.shown;
    }
}

TEST_F(CtlFocus, TheDialogPassesTheFocusToItsFirstControl) {
    const unsigned T = CTL_STYLE_TABSTOP;
    unsigned a = Ctl("a", {10, 600, 110, 640}, T);
    unsigned b = Ctl("b", {120, 600, 220, 640}, T);
    FrameEnable(a, 0);
    FrameEnable(b, 0);
    Step();

    // Nothing can take it: the dialog keeps none either.
    FrameSetFocus(m_dialog);
    EXPECT_EQ("none", Focus());

    FrameEnable(b, 1);
    FrameSetFocus(m_dialog);
    EXPECT_EQ("b", Focus());

    // A click on the dialog's own background brings the focus back from
    // outside, but leaves it where it is inside.
    FrameEnable(a, 1);
    FrameSetFocus(0);
    Click(600, 300);
    EXPECT_EQ("a", Focus());
    Key(SCAN_TAB);
    ASSERT_EQ("b", Focus());
    Click(600, 300);
    EXPECT_EQ("b", Focus());

    // A click on a control without the tab-stop style leaves the focus.
    Ctl("plain", {300, 600, 400, 640}, 0);
    Step();
    Click(350, 620);
    EXPECT_EQ("b", Focus());
}

TEST_F(CtlFocus, DisablingTheDialogPassesOverPopupSubtrees) {
    unsigned a = Ctl("a", {10, 600, 110, 640}, CTL_STYLE_TABSTOP);
    unsigned box = Ctl("box", {10, 300, 500, 580}, 0);
    unsigned b = Ctl("b", {10, 200, 110, 240}, 0, box);
    unsigned c = Ctl("c", {10, 100, 110, 140}, 0, box);
    unsigned popup = Ctl("popup", {600, 300, 900, 580}, FRAME_STYLE_POPUP);
    unsigned inner = Ctl("inner", {10, 10, 110, 50}, 0, popup);
    FrameEnable(c, 0);
    Step();

    FrameEnable(m_dialog, 0);
    for (unsigned id : {a, box, b, c})
        EXPECT_FALSE(FrameIsEnabled(id)) << NameOf(id);
    EXPECT_TRUE(FrameIsEnabled(popup));
    EXPECT_TRUE(FrameIsEnabled(inner));

    // Enabling restores every one, c included.
    FrameEnable(popup, 0);
    FrameEnable(m_dialog, 1);
    for (unsigned id : {a, box, b, c, inner})
        EXPECT_TRUE(FrameIsEnabled(id)) << NameOf(id);
    EXPECT_FALSE(FrameIsEnabled(popup));
}

TEST_F(CtlFocus, AnActivatedPopupDialogTakesTheFocus) {
    unsigned a = Ctl("a", {10, 600, 110, 640}, CTL_STYLE_TABSTOP);
    unsigned popup = Ctl("popup", {300, 100, 700, 500}, FRAME_STYLE_POPUP);
    FramePushClass(popup, CtlDefDlgProc, 0);
    Ctl("p1", {10, 10, 110, 50}, 0, popup);
    Ctl("p2", {120, 10, 220, 50}, CTL_STYLE_TABSTOP, popup);
    Step();
    FrameSetFocus(a);
    FrameActivatePopup(popup);
    EXPECT_EQ("p2", Focus());
    // Tab wraps inside the pop-up: it is the nearest dialog.
    Key(SCAN_TAB);
    EXPECT_EQ("p2", Focus());
    Click(60, 620);
    EXPECT_EQ("a", Focus());
}

namespace {
std::vector<unsigned> s_offered;
}  // namespace

TEST_F(CtlFocus, TheWalkOffersChildrenBeforeTheirParent) {
    const unsigned T = CTL_STYLE_TABSTOP;
    unsigned a = Ctl("a", {10, 600, 110, 640}, T);
    unsigned box = Ctl("box", {10, 300, 500, 580}, T);
    Ctl("b", {10, 200, 110, 240}, T, box);
    Ctl("c", {10, 100, 110, 140}, T, box);
    Ctl("d", {600, 600, 700, 640}, T);
    CtlFocusProc record = [](unsigned frameId, uintptr_t) {
        s_offered.push_back(frameId);
        return 0;
    };
    struct {
        unsigned start, flags;
        const char* offered;
        int result;
    } cases[] = {
        {a, CTL_FOCUS_SKIP_START, "b c box d", 1},
        {a, CTL_FOCUS_SKIP_START | CTL_FOCUS_BACKWARD, "d c b box", 1},
        {box, 0, "b c box d a", 1},
        {0, 0, "", 0},
    };
    for (const auto& k : cases) {
        s_offered.clear();
        EXPECT_EQ(k.result, CtlFocusNext(k.start, k.flags, record, 0));
        std::string offered;
        for (unsigned id : s_offered)
            offered += (offered.empty() ? "" : " ") + NameOf(id);
        EXPECT_EQ(k.offered, offered) << "from " << NameOf(k.start) << " flags " << k.flags;
    }
    // Outside any dialog the walk climbs to the root and ends there.
    unsigned outside = Create("outside", PlainCtlProc, {800, 10, 900, 50}, T, nullptr, 1);
    s_offered.clear();
    EXPECT_EQ(0, CtlFocusNext(outside, CTL_FOCUS_SKIP_START, record, 0));
    EXPECT_TRUE(s_offered.empty());
    // The usual callback stops at the first tab stop it is offered.
    EXPECT_EQ(1, CtlFocusNext(a, CTL_FOCUS_SKIP_START, CtlFocusTake, 0));
    EXPECT_EQ("b", Focus());
}
