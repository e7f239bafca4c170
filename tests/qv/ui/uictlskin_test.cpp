// The game's control skins and looks over the engine controls: which art
// each state of a control shows (read back from the screen, every art file
// a fixture of its own colour, image-list art a colour per cell), the
// insets and look metrics they answer, and which messages end in the skin
// and which go on down the class chain.  The fading panel's opacity follows
// the mouse into and out of it, not between its children.
#include <math.h>
#include <stdlib.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctleditac.h"
#include "engine/controls/ctlime.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextsel.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/event.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framemsg.h"
#include "engine/text/text.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictleditbox.h"
#include "qv/ui/uictllabeledit.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"
#include "support/screentest.h"
#include "support/testbmp.h"

namespace {

// Fixture art: w x h, cut into cells of cw x ch (a whole-file art is one
// cell); every cell solid in a colour of its own.
struct SkinArt {
    unsigned id, w, h, cw, ch;
};

const SkinArt SKIN_ARTS[] = {
    {UI_ART_BTN_CHECK, 128, 32, 21, 21},
    {UI_ART_BTN_HOVER, 32, 32, 32, 32},
    {UI_ART_BTN_BACK, 32, 32, 32, 32},
    {UI_ART_BTN_BACK_DISABLED, 32, 32, 32, 32},
    {UI_ART_BTN_BACK_LIT, 32, 32, 32, 32},
    {UI_ART_BTN_BACK_PLAIN, 32, 32, 32, 32},
    {UI_ART_BTN_COMPACT_DISABLED, 32, 32, 32, 32},
    {UI_ART_BTN_COMPACT_LIT, 32, 32, 32, 32},
    {UI_ART_BTN_COMPACT, 32, 32, 32, 32},
    {UI_ART_BTN_BACK_DEFAULT_LIT, 32, 32, 32, 32},
    {UI_ART_EXPAND_BTN, 32, 32, 16, 16},
    {UI_ART_SCROLL_ARROWS_V, 64, 16, 16, 16},
    {UI_ART_SCROLL_ARROWS_H, 64, 16, 16, 16},
    {UI_ART_SCROLL_THUMB_V, 16, 16, 16, 16},
    {UI_ART_SCROLL_THUMB_H, 16, 16, 16, 16},
    {UI_ART_SCROLL_TRACK_V, 16, 16, 16, 16},
    {UI_ART_SCROLL_TRACK_H, 16, 16, 16, 16},
    {UI_ART_SLIDER_TRACK, 32, 16, 32, 16},
    {UI_ART_SLIDER_THUMB, 32, 32, 32, 32},
    {UI_ART_SLIDER_TRACK_DISABLED, 32, 16, 32, 16},
    {UI_ART_SLIDER_THUMB_DISABLED, 32, 32, 32, 32},
    {UI_ART_TITLE_BANNER, 512, 32, 512, 32},
    {UI_ART_DROPLIST_BOX, 128, 32, 128, 32},
    {UI_ART_DROPLIST_ITEMS, 32, 32, 32, 32},
    {UI_ART_DROPLIST_OPEN, 128, 32, 128, 32},
    {UI_ART_DROPLIST_DISABLED, 128, 32, 128, 32},
    {UI_ART_PANEL, 32, 32, 32, 32},
    {UI_ART_PANEL_2, 32, 32, 32, 32},
    {UI_ART_PANEL_4, 32, 32, 32, 32},
    {UI_ART_PANEL_8, 32, 32, 32, 32},
    {UI_ART_PANEL_10, 32, 32, 32, 32},
    {UI_ART_PANEL_OVERLAY, 32, 32, 32, 32},
    {UI_ART_AUTOCOMPLETE_LIST, 32, 32, 32, 32},
    {UI_ART_PAGE_BODY, 32, 32, 32, 32},
    {UI_ART_PAGE_TAB_CHECKED, 32, 32, 32, 32},
    {UI_ART_PAGE_TAB, 32, 32, 32, 32},
    {UI_ART_HIGHLIGHT_FILE, 16, 16, 16, 16},
    {UI_ART_SELECTED_FILE, 16, 16, 16, 16},
    {UI_ART_SELECTED_HIGHLIGHT_FILE, 16, 16, 16, 16},
};

// The colour of cell `cell` of the k-th art: the channels walk apart in
// steps that keep any two of the first few hundred cells far from each
// other and from the screen's clear colour and white.
uint32_t SkinCellColour(unsigned k, unsigned cell) {
    unsigned n = k * 7 + cell;
    unsigned r = 48 + (n * 37) % 176, g = 48 + (n * 71) % 176, b = 48 + (n * 113) % 176;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

unsigned SkinArtIndex(unsigned id) {
    for (unsigned k = 0; k < sizeof(SKIN_ARTS) / sizeof(SKIN_ARTS[0]); ++k)
        if (SKIN_ARTS[k].id == id)
            return k;
    ADD_FAILURE() << "no fixture for art " << id;
    return 0;
}

uint32_t SkinColour(unsigned id, unsigned cell = 0) {
    return SkinCellColour(SkinArtIndex(id), cell);
}

// The bottom of every skin pushed onto a frame of its own in the ending
// table: records the messages that come down to it.
std::vector<unsigned> s_reached;
int ReachProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    s_reached.push_back(hdr->msgId);
    return FrameDefProc(hdr, param1, param2);
}

class QvUiCtlSkin : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        for (unsigned k = 0; k < sizeof(SKIN_ARTS) / sizeof(SKIN_ARTS[0]); ++k) {
            const SkinArt& art = SKIN_ARTS[k];
            ASSERT_TRUE(TestWriteCellArt(art.id, art.w, art.h, art.cw, art.ch,
                                         [&](unsigned cell) { return SkinCellColour(k, cell); }))
                << art.id;
        }
        SetStrings(0, {L"", L"Alpha", L"Beta"});
        MouseMove(1000, 10);
    }
    // Steps until the pixel at (x, y) shows the colour.
    bool Shows(float x, float y, uint32_t colour) {
        return StepUntil([&] { return TestColourNear(PixelAt(Screen(), x, y), colour, 12); }, 30);
    }
    static FrameRectF Insets(unsigned frameId) {
        return FrameGetClientRect(frameId);     // the insets, as the frame system asks for them
    }
};

}  // namespace

TEST_F(QvUiCtlSkin, ButtonArtFollowsStyleAndState) {
    struct {
        const char* what;
        unsigned styles, classFlags;
        bool enabled, checked;
        unsigned art;
    } cases[] = {
        {"plain", CTL_BTN_STYLE_NO_BOX, 0, true, false, UI_ART_BTN_BACK_PLAIN},
        {"plain lit", CTL_BTN_STYLE_NO_BOX | CTL_BTN_STYLE_CHECK, 0, true, true, UI_ART_BTN_BACK_LIT},
        {"disabled", CTL_BTN_STYLE_NO_BOX, 0, false, false, UI_ART_BTN_BACK_DISABLED},
        {"default", CTL_BTN_STYLE_NO_BOX | CTL_BTN_STYLE_DEFAULT, 0, true, false, UI_ART_BTN_BACK},
        {"enter lit", CTL_BTN_STYLE_NO_BOX | CTL_BTN_STYLE_ENTER | CTL_BTN_STYLE_CHECK, 0, true, true,
         UI_ART_BTN_BACK_DEFAULT_LIT},
        {"compact", CTL_BTN_STYLE_NO_BOX, UI_CTL_BTN_COMPACT, true, false, UI_ART_BTN_COMPACT},
        {"compact lit", CTL_BTN_STYLE_NO_BOX | CTL_BTN_STYLE_CHECK, UI_CTL_BTN_COMPACT, true, true,
         UI_ART_BTN_COMPACT_LIT},
        {"compact disabled", CTL_BTN_STYLE_NO_BOX, UI_CTL_BTN_COMPACT, false, false, UI_ART_BTN_COMPACT_DISABLED},
    };
    float y = 700;
    std::vector<unsigned> buttons;
    for (auto& k : cases) {
        unsigned b = Create(k.what, UiCtlBtnProc, {100, y, 300, y + 40}, k.styles);
        if (k.classFlags)
            FramePushClass(b, UiCtlBtnProc, k.classFlags);
        FrameEnable(b, k.enabled);
        if (k.checked)
            CtlSetValue71(b, 1);
        FrameInvalidate(b);
        buttons.push_back(b);
        y -= 60;
    }
    // A button without the style draws no background: only the clear
    // screen lies right of its label.
    unsigned bare = Create("bare", UiCtlBtnProc, {400, 700, 600, 740});
    ASSERT_TRUE(Shows(110, 710, SkinColour(cases[0].art)));
    // The pointer is shared with the programs of other test runs: a frame
    // where it lit one of the buttons is drawn again.
    std::vector<uint32_t> screen;
    auto allShown = [&] {
        screen = Screen();
        for (size_t i = 0; i < buttons.size(); ++i) {
            FrameRectF r = RectOf(buttons[i]);
            if (!TestColourNear(PixelAt(screen, r.x0 + 4, r.y0 + 4), SkinColour(cases[i].art), 12))
                return false;
        }
        return true;
    };
    StepUntil(allShown, 30);
    for (size_t i = 0; i < buttons.size(); ++i) {
        FrameRectF r = RectOf(buttons[i]);
        EXPECT_TRUE(TestColourNear(PixelAt(screen, r.x0 + 4, r.y0 + 4), SkinColour(cases[i].art), 12)) << cases[i].what;
    }
    FrameRectF r = RectOf(bare);
    EXPECT_TRUE(TestColourNear(PixelAt(screen, r.x1 - 3, r.y0 + 3), CLEAR, 12)) << "no background without the style";

    // The mouse over a boxless button lays the hover art over it.
    MouseMove(200, 710);
    EXPECT_TRUE(StepUntil([&] { return !TestColourNear(PixelAt(Screen(), 110, 710), SkinColour(cases[0].art), 12); }, 30))
        << "hover art over the button";
}

TEST_F(QvUiCtlSkin, CheckBoxImages) {
    struct {
        const char* what;
        bool enabled, checked, pushed;
        unsigned image;
    } cases[] = {
        {"unchecked", true, false, false, 0},      {"checked", true, true, false, 2},
        {"pushed unchecked", true, false, true, 1}, {"pushed checked", true, true, true, 3},
        {"disabled checked", false, true, false, 4}, {"disabled unchecked", false, false, false, 5},
    };
    for (auto& k : cases) {
        unsigned box = Create(k.what, UiCtlBtnProc, {100, 400, 300, 440}, CTL_BTN_STYLE_CHECK);
        FrameEnable(box, k.enabled);
        if (k.checked)
            CtlSetValue71(box, 1);
        Step();
        FrameRectF r = RectOf(box);
        if (k.pushed)
            MouseDown(0, r.x0 + 9, 420);
        // The 18 x 18 box sits at the left, centred vertically.
        EXPECT_TRUE(Shows(r.x0 + 9, 420, SkinColour(UI_ART_BTN_CHECK, k.image))) << k.what;
        if (k.pushed)
            MouseUp(0, 1000, 10);
        FrameDestroy(box);
        Step();
    }
}

TEST_F(QvUiCtlSkin, InsetsAndMetrics) {
    unsigned plain = Create("plain", UiCtlBtnProc, {100, 100, 200, 130}, CTL_BTN_STYLE_NO_BOX | CTL_BTN_STYLE_CHECK);
    unsigned compact = Create("compact", UiCtlBtnProc, {100, 150, 200, 180},
                              CTL_BTN_STYLE_NO_BOX | CTL_BTN_STYLE_CHECK);
    FramePushClass(compact, UiCtlBtnProc, UI_CTL_BTN_COMPACT);
    unsigned bare = Create("bare", UiCtlBtnProc, {100, 200, 200, 230});
    unsigned drop = Create("drop", UiCtlDropListProc, {300, 100, 500, 130});
    unsigned item = Create("item", UiCtlDropItemProc, {300, 200, 500, 300});
    unsigned title = Create("title", UiCtlTitleProc, {300, 400, 500, 430});
    unsigned page = Create("page", UiCtlPageProc, {600, 100, 900, 300});
    unsigned sel = Create("sel", UiCtlTextSelectableProc, {600, 400, 800, 420});
    unsigned label = Create("label", UiCtlLabelProc, {600, 450, 800, 470});
    unsigned centred = Create("centred", UiCtlLabelProc, {600, 500, 800, 520}, CTLTEXT_STYLE_VCENTER);
    unsigned expand = Create("expand", UiCtlExpandBtnProc, {600, 550, 616, 566});
    unsigned panels[3];
    const unsigned panelFlags[3] = {0, UI_CTL_PANEL_LOOK_8, UI_CTL_PANEL_OVERLAY};
    for (unsigned i = 0; i < 3; ++i) {
        panels[i] = Create("panel", ReachProc, {100.0f + 100 * i, 600, 180.0f + 100 * i, 680});
        FramePushClass(panels[i], UiCtlPanelProc, panelFlags[i]);
    }
    CtlPageItem pageItems[2] = {{nullptr, 0, 0, nullptr, nullptr}, {nullptr, 0, 1, nullptr, nullptr}};
    unsigned body0 = CtlPageAdd(page, &pageItems[0]);
    CtlPageAdd(page, &pageItems[1]);
    Step();
    unsigned tab0 = FrameGetChild(page, ~0u), tab1 = FrameGetChild(page, ~1u);
    ASSERT_TRUE(tab0 && tab1);
    const float half = FrameGetFontHeight(centred) / 2;

    const struct {
        const char* what;
        unsigned frame;
        FrameRectF insets;
    } cases[] = {
        {"button", plain, {10, 11, 10, 9}},
        {"compact button", compact, {6, 5, 8, 6}},
        {"button without the style", bare, {0, 0, 0, 0}},
        {"drop list", drop, {14, 9, 36, 11}},
        {"drop list items", item, {4, 4, 4, 2}},
        {"title", title, {12, 8, 12, 8}},
        {"page", page, {0, 0, 0, 0}},
        {"page body", body0, {8, 12, 8, 8}},
        {"current tab", tab0, {16, 12, 16, 4}},
        {"other tab", tab1, {16, 14, 16, 2}},
        {"selectable text", sel, {1, 2, 1, 0}},
        {"label", label, {0, 0, 0, 0}},
        {"centred label", centred, {0, half, 0, half}},
        {"expand button", expand, {0, 0, 0, 0}},
        {"panel", panels[0], {6, 4, 6, 4}},
        {"panel look 8", panels[1], {4, 9, 4, 10}},
        {"overlay panel", panels[2], {0, 0, 0, 0}},
    };
    for (auto& k : cases) {
        FrameRectF in = Insets(k.frame);
        EXPECT_FLOAT_EQ(k.insets.x0, in.x0) << k.what;
        EXPECT_FLOAT_EQ(k.insets.y0, in.y0) << k.what;
        EXPECT_FLOAT_EQ(k.insets.x1, in.x1) << k.what;
        EXPECT_FLOAT_EQ(k.insets.y1, in.y1) << k.what;
    }

    // A lit button's label moves one unit down (and right).
    CtlSetValue71(plain, 1);
    CtlSetValue71(compact, 1);
    FrameRectF lit = Insets(plain), litCompact = Insets(compact);
    EXPECT_TRUE(lit.x0 == 11 && lit.y0 == 10 && lit.x1 == 9 && lit.y1 == 10);
    EXPECT_TRUE(litCompact.x0 == 6 && litCompact.y0 == 4 && litCompact.x1 == 8 && litCompact.y1 == 7);

    // Look metrics.
    CtlBtnBoxMetrics box = {};
    FrameSendMessage(bare, CTL_BTN_MSG_BOX_METRICS, 0, reinterpret_cast<uintptr_t>(&box));
    EXPECT_TRUE(box.boxHeight == 18 && box.boxWidth == 18 && box.gap == 4);
    CtlPageMetrics metrics = {};
    FrameSendMessage(page, CTL_PAGE_MSG_METRICS, 0, reinterpret_cast<uintptr_t>(&metrics));
    EXPECT_TRUE(metrics.pageProc == UiCtlPageBodyProc && metrics.tabProc == UiCtlPageTabProc);
    EXPECT_TRUE(metrics.rowStart == 8 && metrics.tabGap == 0 && metrics.pageGap == -2 && metrics.rowHeight == 26);
    metrics = {UiCtlPageBodyProc, UiCtlPageTabProc, 1, 1, 1, 1, 1};
    FrameSendMessage(page, CTL_PAGE_MSG_METRICS, 1, reinterpret_cast<uintptr_t>(&metrics));
    EXPECT_TRUE(!metrics.pageProc && !metrics.tabProc && !metrics.rowStart && !metrics.rowHeight)
        << "a single-tab query gets all zero";
    CtlDropListPlacement placement = {};
    FrameSendMessage(drop, CTL_DROPLIST_MSG_PLACEMENT, 0, reinterpret_cast<uintptr_t>(&placement));
    EXPECT_TRUE(placement.listClass == UiCtlDropItemProc && placement.xOffset == 4 && placement.widthChange == -4);
    EXPECT_TRUE(placement.yOffsetBelow == 5 && placement.yOffsetAbove == -5);
    FRAMEPROC scrollSkin = nullptr;
    unsigned view = Create("view", UiCtlViewProc, {100, 300, 200, 350});
    FrameSendMessage(view, CTL_VIEW_MSG_SCROLL_SKIN, 0, reinterpret_cast<uintptr_t>(&scrollSkin));
    EXPECT_EQ(scrollSkin, UiCtlScrollProc);

    // Class flags 2 raise a narrow button's preferred width to 100, 4 to 120.
    for (unsigned flags : {UI_CTL_BTN_WIDTH_100, UI_CTL_BTN_WIDTH_120}) {
        unsigned b = Create("wide", UiCtlBtnProc, {700, 600, 760, 630});
        CtlBtnSetText(b, L"Go");
        FrameSizeF natural = FrameCalcDims(b, nullptr);
        FramePushClass(b, UiCtlBtnProc, flags);
        FrameSizeF wide = FrameCalcDims(b, nullptr);
        EXPECT_LT(natural.w, 100.0f);
        EXPECT_FLOAT_EQ(flags == UI_CTL_BTN_WIDTH_100 ? 100.0f : 120.0f, wide.w);
        FrameDestroy(b);
    }
}

// Each skin pushed onto a frame whose own class records what comes down:
// the messages a skin answers end there, the rest go on.
TEST_F(QvUiCtlSkin, MessagesEndInTheSkinOrGoOn) {
    const FrameRectF rect = {0, 0, 10, 10};
    struct {
        const char* what;
        FRAMEPROC skin;
        unsigned msg;
        bool ends;
    } cases[] = {
        {"button element", UiCtlBtnProc, FRAME_MSG_DRAW_ELEMENT, true},
        {"button insets", UiCtlBtnProc, FRAME_MSG_CLIENT_INSETS, true},
        {"button label", UiCtlBtnProc, CTL_BTN_MSG_DRAW_LABEL, true},
        {"button box metrics", UiCtlBtnProc, CTL_BTN_MSG_BOX_METRICS, true},
        {"button size query", UiCtlBtnProc, FRAME_MSG_SIZE_QUERY, false},
        {"button other", UiCtlBtnProc, CTL_BTN_MSG_SET_CHECKED, false},
        {"drop list insets", UiCtlDropListProc, FRAME_MSG_CLIENT_INSETS, true},
        {"drop list placement", UiCtlDropListProc, CTL_DROPLIST_MSG_PLACEMENT, false},
        {"drop list enabled", UiCtlDropListProc, FRAME_MSG_ENABLED, false},
        {"drop list text", UiCtlDropListProc, CTL_DROPLIST_MSG_DRAW_TEXT, true},
        {"drop items insets", UiCtlDropItemProc, FRAME_MSG_CLIENT_INSETS, true},
        {"list metrics", UiCtlListProc, CTL_LIST_MSG_METRICS, true},
        {"list text", UiCtlListProc, CTL_LIST_MSG_TEXT_SELECTED, true},
        {"scroll metrics", UiCtlScrollProc, CTL_SCROLL_MSG_METRICS, true},
        {"slider metrics", UiCtlSliderProc, CTL_SLIDER_MSG_METRICS, true},
        {"slider enabled", UiCtlSliderProc, FRAME_MSG_ENABLED, false},
        {"title insets", UiCtlTitleProc, FRAME_MSG_CLIENT_INSETS, false},
        {"view scroll skin", UiCtlViewProc, CTL_VIEW_MSG_SCROLL_SKIN, true},
        {"message box skin", UiMsgBoxProc, DLG_MSG_MSG_SKIN, true},
        {"panel insets", UiCtlPanelProc, FRAME_MSG_CLIENT_INSETS, true},
        {"panel content", UiCtlPanelProc, FRAME_MSG_CONTENT, false},
        {"page insets", UiCtlPageProc, FRAME_MSG_CLIENT_INSETS, true},
        {"page metrics", UiCtlPageProc, CTL_PAGE_MSG_METRICS, true},
        {"tab element", UiCtlPageTabProc, FRAME_MSG_DRAW_ELEMENT, true},
        {"tab label", UiCtlPageTabProc, CTL_BTN_MSG_DRAW_LABEL, true},
        {"selectable insets", UiCtlTextSelectableProc, FRAME_MSG_CLIENT_INSETS, true},
        {"selectable text", UiCtlTextSelectableProc, CTL_TEXTSEL_MSG_DRAW_TEXT, true},
        {"selectable highlight", UiCtlTextSelectableProc, CTL_TEXTSEL_MSG_DRAW_BACKGROUND, true},
        {"label insets", UiCtlLabelProc, FRAME_MSG_CLIENT_INSETS, true},
        {"auto-complete list insets", UiCtlAutoCompleteListProc, FRAME_MSG_CLIENT_INSETS, true},
        {"auto-complete list other", UiCtlAutoCompleteListProc, CTL_VIEW_MSG_SET_STEP, false},
        {"auto-complete edit layout", UiCtlAutoCompleteEditProc, CTL_EDITAC_MSG_LAYOUT, true},
        {"edit box look", UiCtlEditBoxProc, FRAME_MSG_CLIENT_INSETS, true},
        {"edit box look child procedures", UiCtlEditBoxProc, CTL_EDIT_MSG_CHILD_PROCS, true},
    };
    for (auto& k : cases) {
        unsigned f = Create(k.what, ReachProc, {100, 100, 200, 200});
        FramePushClass(f, k.skin, 0);
        s_reached.clear();
        FrameRectF insets = {0, 0, 0, 0};
        uint8_t record[64] = {};
        if (k.msg == FRAME_MSG_DRAW_ELEMENT) {
            // An element the skin has no art for on this frame: nothing drawn.
            FrameDrawElement(f, 0, 0, &rect, 0, nullptr);
        } else if (k.msg == FRAME_MSG_CLIENT_INSETS) {
            FrameSendInternal(FrameGetRecord(f), k.msg, 0, reinterpret_cast<uintptr_t>(&insets));
        } else if (k.msg == FRAME_MSG_SIZE_QUERY) {
            FrameSizeF size = {0, 0};
            FrameSizeQuery query = {100, 100, &size};
            FrameSendInternal(FrameGetRecord(f), k.msg, reinterpret_cast<uintptr_t>(&query), 0);
        } else if (k.msg < FRAME_MSG_EX) {
            // Records with nothing to draw (an empty layer mask).
            FrameSendInternal(FrameGetRecord(f), k.msg, k.msg == FRAME_MSG_ENABLED ? 1 : reinterpret_cast<uintptr_t>(record), 0);
        } else if (k.msg == FRAME_MSG_CONTENT || k.msg == CTL_TEXTSEL_MSG_DRAW_BACKGROUND ||
                   k.msg == FRAME_MSG_ENABLED || k.msg == CTL_BTN_MSG_SET_CHECKED ||
                   k.msg == CTL_VIEW_MSG_SET_STEP || k.msg == CTL_BTN_MSG_DRAW_LABEL ||
                   k.msg == CTL_DROPLIST_MSG_DRAW_TEXT || k.msg == CTL_LIST_MSG_TEXT_SELECTED ||
                   k.msg == CTL_TEXTSEL_MSG_DRAW_TEXT) {
            // Records with nothing to draw (no text, an empty layer mask).
            FrameSendMessage(f, k.msg, k.msg == FRAME_MSG_ENABLED || k.msg == CTL_BTN_MSG_SET_CHECKED
                                           ? 1
                                           : reinterpret_cast<uintptr_t>(record),
                             0);
        } else {
            FrameSendMessage(f, k.msg, 0, reinterpret_cast<uintptr_t>(record));
        }
        bool reached = false;
        for (unsigned m : s_reached)
            reached = reached || m == k.msg;
        EXPECT_EQ(!k.ends, reached) << k.what;
        FrameDestroy(f);
    }
}

TEST_F(QvUiCtlSkin, ControlArt) {
    // Drop list: closed, open, disabled.
    unsigned drop = Create("drop", UiCtlDropListProc, {100, 600, 300, 630}, CTL_STYLE_TABSTOP);
    CtlDropListAddItem(drop, TextEncodeId(1), 1);
    CtlDropListAddItem(drop, TextEncodeId(2), 2);
    unsigned other = Create("drop2", UiCtlDropListProc, {400, 600, 600, 630});
    FrameEnable(other, 0);
    ASSERT_TRUE(Shows(104, 615, SkinColour(UI_ART_DROPLIST_BOX)));
    EXPECT_TRUE(Shows(404, 615, SkinColour(UI_ART_DROPLIST_DISABLED)));
    CtlDropListOpen(drop);
    ASSERT_TRUE(CtlDropListHasList(drop));
    EXPECT_TRUE(Shows(104, 615, SkinColour(UI_ART_DROPLIST_OPEN))) << "open";
    FrameRectF list = RectOf(FrameGetChild(drop, 0));
    EXPECT_TRUE(Shows(list.x0 + 2, list.y0 + 2, SkinColour(UI_ART_DROPLIST_ITEMS))) << "open list";
    CtlDropListClose(drop);

    // Slider, enabled and disabled.
    unsigned slider = Create("slider", UiCtlSliderProc, {100, 450, 400, 490});
    unsigned off = Create("slider off", UiCtlSliderProc, {500, 450, 800, 490});
    FrameEnable(off, 0);
    CtlSliderRange range = {0, 10};
    FrameSendMessage(slider, CTL_SLIDER_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&range), 0);
    FrameSendMessage(off, CTL_SLIDER_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&range), 0);
    CtlSetValue71(slider, 0);
    CtlSetValue71(off, 0);
    EXPECT_TRUE(Shows(350, 470, SkinColour(UI_ART_SLIDER_TRACK))) << "track";
    EXPECT_TRUE(Shows(750, 470, SkinColour(UI_ART_SLIDER_TRACK_DISABLED))) << "disabled track";
    FrameRectF s = RectOf(slider);
    std::vector<uint32_t> screen = Screen();
    bool thumb = false, thumbOff = false;
    for (float x = s.x0; x < s.x0 + 40; x += 2) {
        thumb = thumb || TestColourNear(PixelAt(screen, x, 470), SkinColour(UI_ART_SLIDER_THUMB), 12);
        thumbOff = thumbOff || TestColourNear(PixelAt(screen, x + 400, 470), SkinColour(UI_ART_SLIDER_THUMB_DISABLED), 12);
    }
    EXPECT_TRUE(thumb && thumbOff) << "thumbs";

    // Vertical scroll bar: arrows, track and thumb; the end arrow pressed.
    unsigned bar = Create("bar", UiCtlScrollProc, {900, 100, 916, 400});
    CtlScrollRange sr = {0, 100};
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&sr), 0);
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_SIZE, 10, 0);
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POS, 50, 0);
    Step();
    screen = Screen();
    unsigned seen = 0;
    const uint32_t parts[] = {SkinColour(UI_ART_SCROLL_ARROWS_V, 0), SkinColour(UI_ART_SCROLL_ARROWS_V, 1),
                              SkinColour(UI_ART_SCROLL_TRACK_V), SkinColour(UI_ART_SCROLL_THUMB_V)};
    for (float y = 101; y < 400; y += 2)
        for (unsigned p = 0; p < 4; ++p)
            if (TestColourNear(PixelAt(screen, 908, y), parts[p], 12))
                seen |= 1u << p;
    EXPECT_EQ(0xFu, seen) << "both arrows, track and thumb";

    // Panels by class flag, one half clear.
    const struct {
        unsigned flags, art;
    } panels[] = {
        {0, UI_ART_PANEL},
        {UI_CTL_PANEL_LOOK_2, UI_ART_PANEL_2},
        {UI_CTL_PANEL_LOOK_4, UI_ART_PANEL_4},
        {UI_CTL_PANEL_LOOK_10, UI_ART_PANEL_10},
        {UI_CTL_PANEL_OVERLAY, UI_ART_PANEL_OVERLAY},
    };
    float x = 100;
    for (auto& p : panels) {
        unsigned f = Create("panel", ReachProc, {x, 200, x + 60, 260});
        FramePushClass(f, UiCtlPanelProc, p.flags);
        FrameInvalidate(f);
        x += 80;
    }
    x = 100;
    for (auto& p : panels) {
        EXPECT_TRUE(Shows(x + 30, 230, SkinColour(p.art))) << "panel flags " << p.flags;
        x += 80;
    }
}

TEST_F(QvUiCtlSkin, PageAndTabs) {
    unsigned page = Create("page", UiCtlPageProc, {100, 100, 500, 400});
    CtlPageItem items[2] = {{TextEncodeId(1), 0, 0, nullptr, nullptr}, {TextEncodeId(2), 0, 1, nullptr, nullptr}};
    unsigned first = CtlPageAdd(page, &items[0]);
    CtlPageAdd(page, &items[1]);
    StepUntil([&] { return false; }, 5);
    FrameRectF body = RectOf(first);
    FrameRectF tab0 = RectOf(FrameGetChild(page, ~0u)), tab1 = RectOf(FrameGetChild(page, ~1u));
    EXPECT_TRUE(Shows(body.x0 + 3, body.y0 + 3, SkinColour(UI_ART_PAGE_BODY)));
    EXPECT_TRUE(Shows(tab0.x0 + 3, tab0.y1 - 4, SkinColour(UI_ART_PAGE_TAB_CHECKED)));
    EXPECT_TRUE(Shows(tab1.x0 + 3, tab1.y1 - 4, SkinColour(UI_ART_PAGE_TAB)));
    // A disabled tab keeps the art of its check state.
    FrameSendMessage(page, CTL_PAGE_MSG_DISABLE, 1, 0);
    Step();
    EXPECT_TRUE(Shows(tab1.x0 + 3, tab1.y1 - 4, SkinColour(UI_ART_PAGE_TAB)));
}

TEST_F(QvUiCtlSkin, FadingPanelFollowsTheMouseInAndOut) {
    unsigned panel = Create("panel", UiCtlFadePanelProc, {100, 100, 500, 300});
    unsigned a = Create("a", CtlBtnProc, {20, 20, 150, 80}, 0, nullptr, panel, 1);
    unsigned b = Create("b", CtlBtnProc, {200, 20, 350, 80}, 0, nullptr, panel, 2);
    EXPECT_FLOAT_EQ(0.7f, FrameGetOpacity(panel));
    Step();
    FramePointF pa = CentreOf(a), pb = CentreOf(b);
    MouseMove(pa.x, pa.y);
    EXPECT_TRUE(StepUntil([&] { return FrameGetOpacity(panel) >= 1.0f; }, 40)) << "faded in";
    // From one child to the other: no fade.
    MouseMove(pb.x, pb.y);
    for (int i = 0; i < 5; ++i) {
        Step();
        EXPECT_FLOAT_EQ(1.0f, FrameGetOpacity(panel));
    }
    MouseMove(900, 700);
    EXPECT_TRUE(StepUntil([&] { return FrameGetOpacity(panel) <= 0.7f + 1e-4f; }, 40)) << "faded out";
}

namespace {

// A password edit over the game's edit look that answers the Caps Lock
// warning query, as the game's edit box does.
int WarningEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = UiCtlEditProc;
        return 0;
    }
    if (hdr->msgId == CTL_EDIT_MSG_CAPS_WARNING && param2) {
        reinterpret_cast<CtlEditCapsWarning*>(param2)->createParam = (void*)TextEncodeId(1);
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Caps Lock through the system's input, so that its toggle state changes.
void SkinToggleCapsLock() {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = VK_CAPITAL;
    in[0].ki.wScan = in[1].ki.wScan = 0x3A;     // the input layer reads keys by scan code
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

// An input-method record entering where the event layer hands it over.
void SkinImeEvent(unsigned id, const void* data, unsigned bytes) {
    unsigned stop = 0;
    EventHdr hdr = {EVENT_HDR_FLAG_LIVE, id, bytes, &stop, nullptr};
    if (id == EVENT_IME_STATE)
        FrameKeyOnInputState(hdr, data);
    else
        FrameKeyOnImeEvent(hdr, data);
}

}  // namespace

// The game's edits carry the edit-box look; the auto-complete edit's pop-up
// is the game's list with selectable-text items.  With the other skinned
// controls in their states, saved as edit_skins.bmp.
//
// One focus serves the pop-up, the candidate window and the Caps Lock
// warning, so the picture is taken as a user would see it: the password
// edit had the focus when Caps Lock went on, then the user moved on to the
// chat edit (auto-complete with the input method) and typed; the warning is
// caught in the first frame of its fade-out, time standing still meanwhile.
// The chat edit sits low, so its pop-up opens upwards and the candidate
// window hangs below it.  The drop list's open list and the pop-up are both
// passing pop-ups, and opening one closes the other, as with menus: the
// drop list is opened first, its area (field and list) kept from that
// frame and laid into the picture, the rest of which is the last frame.
TEST_F(QvUiCtlSkin, EditSkinsSavedAsEditSkins) {
    if (GetKeyState(VK_CAPITAL) & 1) {
        SkinToggleCapsLock();
        Step();
    }
    // Caps Lock goes off again however the test ends.
    struct CapsOff {
        ~CapsOff() {
            if (GetKeyState(VK_CAPITAL) & 1)
                SkinToggleCapsLock();
        }
    } capsOff;
    float y = 700;
    const struct {
        const char* what;
        unsigned styles;
        bool enabled, checked;
    } buttons[] = {
        {"button", CTL_BTN_STYLE_NO_BOX, true, false},
        {"lit button", CTL_BTN_STYLE_NO_BOX | CTL_BTN_STYLE_CHECK, true, true},
        {"disabled button", CTL_BTN_STYLE_NO_BOX, false, false},
        {"check box", CTL_BTN_STYLE_CHECK, true, false},
        {"checked box", CTL_BTN_STYLE_CHECK, true, true},
        {"disabled checked box", CTL_BTN_STYLE_CHECK, false, true},
    };
    for (auto& k : buttons) {
        unsigned b = Create(k.what, UiCtlBtnProc, {40, y, 240, y + 32}, k.styles);
        CtlBtnSetText(b, L"Button");
        FrameEnable(b, k.enabled);
        if (k.checked)
            CtlSetValue71(b, 1);
        y -= 44;
    }
    unsigned slider = Create("slider", UiCtlSliderProc, {40, 400, 240, 432});
    CtlSliderRange range = {0, 10};
    FrameSendMessage(slider, CTL_SLIDER_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&range), 0);
    CtlSetValue71(slider, 4);
    unsigned bar = Create("bar", UiCtlScrollProc, {260, 400, 276, 700});
    CtlScrollRange sr = {0, 100};
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&sr), 0);
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_SIZE, 20, 0);
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POS, 30, 0);
    unsigned page = Create("page", UiCtlPageProc, {40, 100, 340, 360});
    CtlPageItem items[2] = {{TextEncodeId(1), 0, 0, nullptr, nullptr}, {TextEncodeId(2), 0, 1, nullptr, nullptr}};
    CtlPageAdd(page, &items[0]);
    CtlPageAdd(page, &items[1]);
    unsigned drop = Create("drop", UiCtlDropListProc, {400, 700, 600, 730});
    CtlDropListAddItem(drop, TextEncodeId(1), 1);
    CtlDropListAddItem(drop, TextEncodeId(2), 2);

    unsigned edit = Create("edit", UiCtlEditProc, {400, 500, 700, 530}, CTL_EDIT_STYLE_KEEP_SELECTION);
    unsigned password = Create("password", WarningEditProc, {400, 450, 700, 480}, CTL_EDIT_STYLE_PASSWORD);
    unsigned ac = Create("ac", UiCtlAutoCompleteEditProc, {400, 60, 700, 90}, CTL_EDIT_STYLE_ENABLE_IME);
    EXPECT_TRUE(FrameHasClass(edit, UiCtlEditBoxProc));
    EXPECT_TRUE(FrameHasClass(password, UiCtlEditBoxProc));
    EXPECT_TRUE(FrameHasClass(ac, UiCtlEditBoxProc));
    CtlEditSetText(edit, L"selected words");
    CtlPairArg selection = {0, 8};
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_SELECTION, reinterpret_cast<uintptr_t>(&selection), 0);
    CtlEditSetText(password, L"secret");
    const wchar_t block[] = L"abc\0abd\0able\0about\0b\0";
    CtlEditAcCandidates candidates = {block, 0, (uint32_t)(sizeof(block) / sizeof(block[0]) - 1)};
    FrameSendMessage(ac, CTL_EDITAC_MSG_SET_CANDIDATES, reinterpret_cast<uintptr_t>(&candidates), 0);
    Step();

    // The open drop list, below its field.
    CtlDropListOpen(drop);
    ASSERT_TRUE(StepUntil([&] { return CtlDropListHasList(drop); }, 10));
    Step();
    FrameRectF opened = RectOf(drop), list = RectOf(FrameGetChild(drop, 0));
    opened = {std::min(opened.x0, list.x0), std::min(opened.y0, list.y0), std::max(opened.x1, list.x1),
              std::max(opened.y1, list.y1)};
    EXPECT_LT(opened.y0, RectOf(drop).y0 - 20) << "the list hangs below the field";
    std::vector<uint32_t> listed = Screen();
    CtlDropListClose(drop);
    Step();

    // Caps Lock goes on while the password edit has the focus.
    FrameSetFocus(password);
    Step();
    // The system's key goes to the foreground window.
    for (int i = 0; i < 20 && GetForegroundWindow() != m_window; ++i) {
        SetForegroundWindow(m_window);
        Step();
    }
    SkinToggleCapsLock();
    ASSERT_TRUE(StepUntil([&] { return FrameGetChild(password, CTL_EDIT_CHILD_CAPS_WARNING) != 0; }, 30));
    unsigned warning = FrameGetChild(password, CTL_EDIT_CHILD_CAPS_WARNING);
    EXPECT_TRUE(StepUntil([&] { return FrameGetOpacity(warning) >= 1.0f; }, 30));

    // From here on time stands still until the picture.
    FrameSetFocus(ac);
    Step(0);
    PostMessageW(m_window, WM_CHAR, L'a', 1);
    Step(0);
    const unsigned open[3] = {0, 1, 1};
    SkinImeEvent(EVENT_IME_STATE, open, sizeof(open));
    // 23 candidates in pages of 9, the second page, candidate 12 selected.
    std::vector<unsigned> record = {0, 23, 1, 12, 9, 9, 9, 0};
    for (unsigned i = 9; i < 18; ++i) {
        std::wstring c = L"c" + std::to_wstring(i);
        for (wchar_t ch : c)
            record.push_back(ch);
        record.push_back(0);
    }
    record.push_back(0);
    SkinImeEvent(EVENT_IME_OPEN_CANDIDATES, record.data(), (unsigned)(record.size() * sizeof(unsigned)));
    Step(0);
    Step(0);

    unsigned popup = FrameGetChild(ac, CHILD_CANDIDATE_LIST);
    ASSERT_NE(0u, popup);
    EXPECT_TRUE(FrameHasClass(popup, UiCtlAutoCompleteListProc));
    EXPECT_TRUE(UiCtlAutoCompleteListOpensUp(popup));
    EXPECT_NE(0u, CtlViewGetPage(popup));
    wchar_t text[16] = L"";
    CtlEditGetText(ac, 16, text);
    EXPECT_STREQ(L"abc", text);
    unsigned window = FrameGetChild(ac, CTL_EDIT_CHILD_CANDIDATES);
    ASSERT_NE(0u, window);
    EXPECT_EQ(L"13/23", TextOf(FrameGetChild(window, CTL_IMECAND_CHILD_COUNTER)));
    FrameRectF cand = RectOf(window), field = RectOf(ac), pop = RectOf(popup);
    EXPECT_LT(cand.y0, field.y0) << "the candidate window hangs below the edit";
    EXPECT_GE(cand.y0, 0.0f);
    EXPECT_GE(pop.y0, field.y1 - 0.5f) << "the pop-up opens above";
    EXPECT_LE(cand.y1, pop.y0);
    // Towards the caret, as far as the edit's width allows.
    EXPECT_GT(cand.x0, field.x0 + 4.5f);
    EXPECT_LE(cand.x1, field.x1);
    FrameRectF warned = RectOf(warning), pw = RectOf(password);
    EXPECT_GT(warned.x0, (pw.x0 + pw.x1) / 2) << "the warning sits at the right";
    EXPECT_GT(FrameGetOpacity(warning), 0.5f);
    std::vector<uint32_t> screen = Screen();
    // Rows from the top: the area's top edge is its largest y.
    int top = std::max(0, (int)HEIGHT - (int)ceilf(opened.y1));
    int bottom = std::min((int)HEIGHT, (int)HEIGHT - (int)floorf(opened.y0));
    int left = std::max(0, (int)floorf(opened.x0));
    int right = std::min((int)WIDTH, (int)ceilf(opened.x1));
    for (int row = top; row < bottom; ++row)
        std::copy(listed.begin() + row * WIDTH + left, listed.begin() + row * WIDTH + right,
                  screen.begin() + row * WIDTH + left);
    EXPECT_TRUE(SaveScreen(screen, "edit_skins.bmp"));
}

// The labelled edit: edit messages reach the edit box, its notifications
// come from the labelled frame, the label sits left of the edit box.
TEST_F(QvUiCtlSkin, LabelledEdit) {
    UiCtlLabelEditCreate create = {0, TextEncodeId(1)};
    unsigned f = Create("labelled", UiCtlLabelEditProc, {100, 400, 500, 440}, 0, &create);
    Record(m_dialog);
    StepUntil([&] { return false; }, 3);
    unsigned edit = FrameGetChild(f, UI_CTL_LABELEDIT_CHILD_EDIT);
    unsigned label = FrameGetChild(f, UI_CTL_LABELEDIT_CHILD_LABEL);
    ASSERT_TRUE(edit && label);
    EXPECT_TRUE(FrameHasClass(edit, UiCtlEditBoxProc));
    FrameSendMessage(f, CTL_EDIT_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(L"typed"), 0);
    wchar_t text[16] = L"";
    CtlEditGetText(edit, 16, text);
    EXPECT_STREQ(L"typed", text);
    UiCtlPair pair = UiCtlQueryPair(f);
    EXPECT_GT(pair.a, 0.0f);
    EXPECT_GT(pair.b, 0.0f);
    EXPECT_LE(RectOf(label).x1, RectOf(edit).x0) << "label left of the edit box";
    Trace();
    FrameSetFocus(edit);
    Step();
    Char(L'x');
    Step();
    EXPECT_NE(std::string::npos, Trace().find("labelled:6")) << "the change comes from the labelled frame";
}
