// The customize page over the real game view, which answers the collection
// request with its heads-up layout and places its elements from their
// window preferences.  The page puts a hidden placement frame over every
// element (shown with the customize tab), a visibility check button for the
// elements that exist and may be hidden; restore defaults and undo enable
// themselves from the stored placements and write them back; the page's
// end takes the placement frames with it.  Hosted in the Options window,
// the page is pictured with one placement frame focused (customize.bmp).
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/map/map.h"
#include "engine/text/text.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgcustomize.h"
#include "qv/ui/dialog/dlgoptgeneral.h"
#include "qv/ui/game/gmlayout.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"

namespace {

// ---- the game view's elements the tests use ----

enum : unsigned { WINDOWS = 4, PLACE_BASE = 135, STR_PLAIN = 8, MISSION_STATUS = 10 };
// Indices in the player's layout: the skill bar and the clock, which the
// view makes; the mission status, always visible, which the test makes in
// its place; the chat, listed, which the test takes away.
const unsigned s_index[WINDOWS] = {16, 4, MISSION_STATUS, 1};
const uint32_t s_codes[WINDOWS] = {101, 15, 85, 12};
const uint32_t s_prefs[WINDOWS] = {20, 6, 15, 4};
// The placements the view's form would give (the test archive has no
// forms): stored as the elements' preferences before the view is made.
const FrameRectF s_defaults[WINDOWS] = {
    {40, 520, 300, 660}, {60, 80, 340, 200}, {420, 40, 620, 100}, {0, 0, 10, 10}};
const wchar_t* const s_titles[WINDOWS] = {L"Skill Bar", L"Clock", L"Mission", L"Missing"};

unsigned s_customizeState = UI_STATE_GAME;
std::vector<unsigned> s_ended;     // frames that saw the customization end

// Where the Game frame stands: the interface state, and the end of the
// customization that every placement frame hears too.
int GameStateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        for (unsigned msg : {(unsigned)UI_MSG_GET_STATE, (unsigned)UI_MSG_CUSTOMIZE_ENDED})
            FrameRegisterMessage(hdr->frameId, msg);
        break;
    case UI_MSG_GET_STATE:
        if (param2)
            *reinterpret_cast<uint32_t*>(param2) = s_customizeState;
        return 0;
    case UI_MSG_CUSTOMIZE_ENDED:
        s_ended.push_back(hdr->frameId);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

PrefWindow PlacedAt(const FrameRectF& r, bool visible) {
    return PrefWindow{(visible ? (uint32_t)PREF_WINDOW_VISIBLE : 0u) | PREF_WINDOW_PLACE_LEFT | PREF_WINDOW_PLACE_BOTTOM,
                      r.x0, r.y0, r.x1, r.y1};
}

class QvUiCustomize : public ScreenTest {
protected:
    QvUiCustomize() { m_stringsPerFile = 42000; }

    void SetUp() override {
        ScreenTest::SetUp();
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[STR_PLAIN] = L"%str1%";
        strings[UI_CUSTOMIZE_STR_HEADING] = L"Customize the layout";
        strings[UI_CUSTOMIZE_STR_TEXT_A] = L"Drag a window or its handles to move or size it.";
        strings[UI_CUSTOMIZE_STR_TEXT_B] = L"Put every window back where it was.";
        strings[UI_CUSTOMIZE_STR_DEFAULTS] = L"Restore Defaults";
        strings[UI_CUSTOMIZE_STR_UNDO] = L"Undo";
        for (unsigned k = 38697; k <= 38701; ++k)
            strings[k] = L"Tab";
        strings[38698] = L"Customize";
        strings[UI_OPTIONS_STR_TITLE] = L"Options";
        SetStrings(0, strings);
        PrefInitialize();   // once per process
        // Every other element of the layout small in the bottom-left corner
        // (without a form an element would fill the view, and so would its
        // placement frame).
        UiCustomizeLayout layout = {};
        GmViewGetLayout(0, &layout);
        for (unsigned i = 0; i < layout.count; ++i) {
            PrefWindow placed = PlacedAt(FrameRectF{2.0f * i, 0, 2.0f * i + 2, 2}, true);
            PrefSetWindow(layout.prefs[i], &placed);
        }
        for (unsigned k = 0; k < WINDOWS; ++k) {
            PrefWindow placed = PlacedAt(s_defaults[k], true);
            PrefSetWindow(s_prefs[k], &placed);
        }
        s_customizeState = UI_STATE_GAME;
        s_ended.clear();
        // The game view steps the world of a map.
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        MouseMove(1010, 10);
    }
    void TearDown() override {
        if (m_view && FrameIsValid(m_view))
            FrameDestroy(m_view);
        UiCustomizeLayout layout = {};
        GmViewGetLayout(0, &layout);
        for (unsigned i = 0; i < layout.count; ++i)
            PrefResetWindow(layout.prefs[i]);
        MapClose();
        DlgMsgReleaseImageList(EventHdr(), nullptr);
        ScreenTest::TearDown();
    }

    // The game view with its elements (the mission status made in the
    // place of its own, the chat missing), titled for the check buttons.
    void MakeGameView() {
        Create("game", GameStateProc, {0, 0, 1, 1});
        m_view = Create("gameview", GmViewProc, {0, 0, (float)WIDTH, (float)HEIGHT});
        ASSERT_EQ(m_view, GmViewGetFrame());
        Create("window", FrameDefProc, {0, 0, 0, 0}, 0, nullptr, m_view, s_codes[2]);
        GmViewApplyLayoutElement(m_view, MISSION_STATUS);
        for (unsigned k = 0; k < WINDOWS - 1; ++k) {
            const unsigned window = Window(k);
            ASSERT_TRUE(window) << k;
            FramePushClass(window, UiCtlPanelProc, 0);
            FrameSetTitle(window, TextEncodeIdArgs(STR_PLAIN, TEXT_PARAM_STR1, s_titles[k], 0));
        }
        // The chat is listed and the view makes it; the test takes it away
        // to have a listed element that is not there.
        if (const unsigned chat = Window(3))
            FrameDestroy(chat);
        ASSERT_FALSE(Window(3));
        Step();
        Step();
    }
    unsigned MakePage(FrameRectF rect = {640, 300, 1010, 740}) {
        m_page = Create("page", UiOptCustomizeProc, rect);
        // The Options window stands above the game view's elements (which
        // fill the view at their default placements without forms).
        FrameSetLayer(m_page, 10);
        Step();
        Step();
        return m_page;
    }
    unsigned Window(unsigned k) const { return FrameGetChild(m_view, s_codes[k]); }
    unsigned Place(unsigned k) const { return FrameGetChild(m_view, PLACE_BASE + s_index[k]); }
    unsigned PageChild(unsigned id) const { return FrameGetChild(m_page, id); }
    unsigned Check(unsigned k) const {
        unsigned list = 0;
        FrameSendMessage(PageChild(UI_CUSTOMIZE_CHILD_WINDOWS), CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&list);
        return list ? CtlFrameListGetItemFrameId(list, s_index[k] + 1) : 0;
    }
    static bool Checked(unsigned button) {
        int checked = 0;
        FrameSendMessage(button, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
        return checked != 0;
    }
    bool Enabled(unsigned id) const { return FrameIsEnabled(PageChild(id)); }
    void Nudge(unsigned k, unsigned scan, int presses) {
        const unsigned place = Place(k);
        ClickUntil(place, [&] { return FrameGetFocus() == place; });
        ASSERT_EQ(FrameGetFocus(), place);
        for (int i = 0; i < presses; ++i)
            Key(scan);
        Step();
        Step();
    }
    static bool SameRect(const FrameRectF& a, const FrameRectF& b) {
        return fabsf(a.x0 - b.x0) < 0.01f && fabsf(a.y0 - b.y0) < 0.01f && fabsf(a.x1 - b.x1) < 0.01f &&
               fabsf(a.y1 - b.y1) < 0.01f;
    }
    static std::string Text(const FrameRectF& r) {
        char buf[96];
        snprintf(buf, sizeof(buf), "{%g, %g, %g, %g}", r.x0, r.y0, r.x1, r.y1);
        return buf;
    }
    static bool SameRecord(const PrefWindow& a, const PrefWindow& b) {
        return a.flags == b.flags && lroundf(a.x1) == lroundf(b.x1) && lroundf(a.y1) == lroundf(b.y1) &&
               lroundf(a.x2) == lroundf(b.x2) && lroundf(a.y2) == lroundf(b.y2);
    }

    unsigned m_view = 0, m_page = 0;
};

}  // namespace

TEST_F(QvUiCustomize, CollectsTheWindowsAndCoversEachWithAHiddenPlacementFrame) {
    PrefSetWindowVisible(s_prefs[1], false);
    MakeGameView();
    ASSERT_FALSE(FrameIsShown(Window(1)));
    ASSERT_TRUE(MakePage());

    // One placement frame per listed window, hidden until the tab shows.
    for (unsigned k = 0; k < WINDOWS; ++k) {
        ASSERT_TRUE(Place(k)) << k;
        EXPECT_FALSE(FrameIsShown(Place(k))) << k;
    }
    FrameBroadcastMessage(UI_MSG_CUSTOMIZE_SHOW, 1, 0);
    Step();
    Step();
    for (unsigned k = 0; k < WINDOWS - 1; ++k) {
        EXPECT_TRUE(FrameIsShown(Place(k))) << k;
        EXPECT_TRUE(SameRect(RectOf(Place(k)), RectOf(Window(k))))
            << k << ": " << Text(RectOf(Place(k))) << " over " << Text(RectOf(Window(k)));
    }

    // Check buttons for the windows that exist and may be hidden, checked by
    // their visible marks and captioned with their titles.
    struct {
        unsigned index;
        bool exists, checked;
    } checks[] = {{0, true, true}, {1, true, false}, {2, false, false}, {3, false, false}};
    for (auto& c : checks) {
        const unsigned button = Check(c.index);
        EXPECT_EQ(c.exists, button != 0) << c.index;
        if (!button)
            continue;
        EXPECT_EQ(c.checked, Checked(button)) << c.index;
        EXPECT_TRUE(FrameTestStyles(button, CTL_BTN_STYLE_CHECK)) << c.index;
    }

    // Nothing moved yet; the hidden window is off its default.
    EXPECT_TRUE(Enabled(UI_CUSTOMIZE_CHILD_DEFAULTS));
    EXPECT_FALSE(Enabled(UI_CUSTOMIZE_CHILD_UNDO));

    // Toggling a check button writes the visible mark; the window follows.
    ClickUntil(Check(1), [&] { return PrefGetWindowVisible(s_prefs[1]); });
    EXPECT_TRUE(PrefGetWindowVisible(s_prefs[1]));
    EXPECT_TRUE(FrameIsShown(Window(1)));
    EXPECT_TRUE(Enabled(UI_CUSTOMIZE_CHILD_UNDO)) << "the visible mark differs from the opening one";
    // A mark changed elsewhere moves the check button.
    PrefSetWindowVisible(s_prefs[0], false);
    Step();
    EXPECT_FALSE(Checked(Check(0)));
    EXPECT_FALSE(FrameIsShown(Window(0)));
}

TEST_F(QvUiCustomize, UndoPutsMovedWindowsBackAndRestoreDefaultsResetsThem) {
    // Window 0 comes off its default before the page opens.
    PrefWindow moved = {PREF_WINDOW_VISIBLE | PREF_WINDOW_PLACE_LEFT | PREF_WINDOW_PLACE_BOTTOM, 100, 400, 360, 540};
    PrefSetWindow(s_prefs[0], &moved);
    MakeGameView();
    ASSERT_TRUE(MakePage());
    FrameBroadcastMessage(UI_MSG_CUSTOMIZE_SHOW, 1, 0);
    Step();
    Step();
    EXPECT_TRUE(Enabled(UI_CUSTOMIZE_CHILD_DEFAULTS));
    EXPECT_FALSE(Enabled(UI_CUSTOMIZE_CHILD_UNDO));

    PrefWindow opened[WINDOWS];
    FrameRectF openedRects[WINDOWS - 1];
    for (unsigned k = 0; k < WINDOWS; ++k)
        PrefGetWindow(s_prefs[k], &opened[k]);
    for (unsigned k = 0; k < WINDOWS - 1; ++k)
        openedRects[k] = RectOf(Window(k));

    // Move two windows with the arrow keys on their placement frames.
    Nudge(1, SCAN_RIGHT, 3);
    EXPECT_TRUE(Enabled(UI_CUSTOMIZE_CHILD_UNDO));
    Nudge(2, SCAN_UP, 2);
    EXPECT_NEAR(RectOf(Window(1)).x0, openedRects[1].x0 + 3, 0.01f);
    EXPECT_NEAR(RectOf(Window(2)).y0, openedRects[2].y0 + 2, 0.01f);
    EXPECT_FALSE(PrefIsWindowDefault(s_prefs[1]));
    EXPECT_FALSE(PrefIsWindowDefault(s_prefs[2]));

    // Undo: both back, the preferences as they were, undo disabled;
    // restore defaults stays enabled for window 0.
    ClickUntil(PageChild(UI_CUSTOMIZE_CHILD_UNDO), [&] { return !Enabled(UI_CUSTOMIZE_CHILD_UNDO); });
    Step();
    Step();
    for (unsigned k = 0; k < WINDOWS; ++k) {
        PrefWindow now;
        PrefGetWindow(s_prefs[k], &now);
        EXPECT_TRUE(SameRecord(now, opened[k])) << k;
    }
    for (unsigned k = 0; k < WINDOWS - 1; ++k)
        EXPECT_TRUE(SameRect(RectOf(Window(k)), openedRects[k])) << k << ": " << Text(RectOf(Window(k)));
    EXPECT_TRUE(SameRect(RectOf(Place(1)), openedRects[1])) << "the frame follows: " << Text(RectOf(Place(1)));
    EXPECT_FALSE(Enabled(UI_CUSTOMIZE_CHILD_UNDO));
    EXPECT_TRUE(Enabled(UI_CUSTOMIZE_CHILD_DEFAULTS));

    // Restore defaults: every window at its default, the button disabled,
    // and undo offered again (window 0 left its opening placement).
    ClickUntil(PageChild(UI_CUSTOMIZE_CHILD_DEFAULTS), [&] { return !Enabled(UI_CUSTOMIZE_CHILD_DEFAULTS); });
    Step();
    Step();
    for (unsigned k = 0; k < WINDOWS; ++k)
        EXPECT_TRUE(PrefIsWindowDefault(s_prefs[k])) << k;
    EXPECT_FALSE(Enabled(UI_CUSTOMIZE_CHILD_DEFAULTS));
    EXPECT_TRUE(Enabled(UI_CUSTOMIZE_CHILD_UNDO));

    // Undo after that gives back window 0's opening placement.  (The
    // elements at their default placements fill the view without forms:
    // the button's click is raised directly.)
    FrameNotify(PageChild(UI_CUSTOMIZE_CHILD_UNDO), CTL_BTN_NOTIFY_CLICKED, 0, 0);
    Step();
    PrefWindow now;
    PrefGetWindow(s_prefs[0], &now);
    EXPECT_TRUE(SameRecord(now, moved));
    EXPECT_TRUE(Enabled(UI_CUSTOMIZE_CHILD_DEFAULTS));
}

TEST_F(QvUiCustomize, EndOfThePageEndsTheCustomization) {
    MakeGameView();
    ASSERT_TRUE(MakePage());
    const unsigned place = Place(0);
    ASSERT_TRUE(place);
    FrameDestroy(m_page);
    Step();
    EXPECT_EQ(1u, s_ended.size());
    for (unsigned k = 0; k < WINDOWS; ++k)
        EXPECT_FALSE(Place(k)) << k;
    EXPECT_FALSE(FrameIsValid(place));
    EXPECT_TRUE(Window(0)) << "the windows stay";

    // Without a game view to answer, the page has no windows and no buttons
    // to offer.
    FrameDestroy(m_view);
    Step();
    ASSERT_TRUE(MakePage());
    EXPECT_FALSE(Enabled(UI_CUSTOMIZE_CHILD_DEFAULTS));
    EXPECT_FALSE(Enabled(UI_CUSTOMIZE_CHILD_UNDO));
    EXPECT_FALSE(Check(0));
}

// The page on the Options window's customize tab, opened by the customize
// key in the game view; one placement frame focused with its handles.
TEST_F(QvUiCustomize, OptionsWindowOpensOnTheCustomizeTab) {
    MakeGameView();
    const unsigned root = Create("root", UiOptionsRootProc, {0, 0, (float)WIDTH, (float)HEIGHT});
    ASSERT_TRUE(root);
    MapKey(SCAN_W, UI_OPTIONS_KEY_CUSTOMIZE);
    Key(SCAN_W);
    Step();
    Step();
    const unsigned window = FrameGetChild(root, UI_OPTIONS_CHILD_WINDOW);
    ASSERT_TRUE(window);
    FramePointF at = {560, 250};
    FrameSizeF size = {440, 470};
    FrameSetPlacementEx(window, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    Step();
    Step();
    const unsigned tabs = FrameGetChild(window, UI_OPTIONS_CHILD_TABS);
    unsigned page = 0;
    FrameSendMessage(tabs, CTL_PAGE_MSG_FRAME, UI_OPTIONS_TAB_CUSTOMIZE, (uintptr_t)&page);
    ASSERT_TRUE(page);
    EXPECT_TRUE(FrameHasClass(page, UiOptCustomizeProc));
    for (unsigned k = 0; k < WINDOWS; ++k)
        EXPECT_TRUE(FrameIsShown(Place(k))) << "the customize tab shows the frames: " << k;

    // Focus one frame: it turns yellow and shows its handles.
    const unsigned place = Place(1);
    ClickUntil(place, [&] { return FrameGetFocus() == place; });
    EXPECT_EQ(FrameGetFocus(), place);
    MouseMove(1010, 10);
    Step();
    std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "customize.bmp"));

    // Another tab hides the frames; closing the window ends them.
    const unsigned general = FrameGetChild(tabs, ~(unsigned)UI_OPTIONS_TAB_GENERAL);
    ClickUntil(general, [&] { return !FrameIsShown(Place(0)); });
    EXPECT_FALSE(FrameIsShown(Place(0)));
    FrameSetFocus(0);
    Key(SCAN_W);
    Step();
    EXPECT_FALSE(FrameGetChild(root, UI_OPTIONS_CHILD_WINDOW));
    EXPECT_FALSE(Place(0));
    EXPECT_FALSE(s_ended.empty());
}
