// The Options window: the options key opens and closes it by UI state, the
// first three tabs scroll their pages, the pre-game variant keeps its own
// placement and disables two tabs, the quit
// box offers the buttons of its state and sends the leave request, the
// title shows the key that opens the window, and the general page waits for
// every language's native name before it fills its language lists and
// writes its preferences as its controls change.  The general page with its
// language list open is kept as options.bmp.
#include <math.h>

#include <functional>
#include <string.h>
#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/event.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "net/gamelib/gcapi.h"
#include "qv/lang/langapi.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgcustomize.h"
#include "qv/ui/dialog/dlgkey.h"
#include "qv/ui/dialog/dlgoptgeneral.h"
#include "qv/ui/dialog/dlgoptgr.h"
#include "qv/ui/dialog/dlgoptsound.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uigame.h"
#include "base/os/win32/install/osinstall.h"
#include "support/screentest.h"

namespace {

const char* const INSTALL_TEXTS[INSTR_COUNT] = {"a", "b", "c", "d", "e", "f", "g", "h",
                                               "i", "j", "k", "l", "m", "n", "o"};
const GUID INSTALL_ID = {0x51A2B3C5, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x78}};

unsigned s_uiState = UI_STATE_NONE;
struct Broadcast {
    unsigned msg;
    uintptr_t param1;
    uint32_t leave[2];
};
std::vector<Broadcast> s_broadcasts;

// Answers the state query as the Game frame would, and records the
// broadcasts the options send.
int GameProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            for (unsigned msg : {(unsigned)UI_MSG_GET_STATE, (unsigned)UI_MSG_LEAVE_REQUEST,
                                 (unsigned)UI_MSG_OPTIONS_CUSTOMIZING, (unsigned)UI_MSG_CHAT_FILTER_CHANGED,
                                 (unsigned)UI_MSG_CUSTOMIZE_ENDED})
                FrameRegisterMessage(hdr->frameId, msg);
            break;
        case UI_MSG_GET_STATE:
            if (param2)
                *reinterpret_cast<uint32_t*>(param2) = s_uiState;
            return 0;
        case UI_MSG_LEAVE_REQUEST:
        case UI_MSG_OPTIONS_CUSTOMIZING:
        case UI_MSG_CHAT_FILTER_CHANGED:
        case UI_MSG_CUSTOMIZE_ENDED: {
            Broadcast b = {hdr->msgId, param1, {0, 0}};
            if (hdr->msgId == UI_MSG_LEAVE_REQUEST && param2)
                memcpy(b.leave, reinterpret_cast<const void*>(param2), sizeof(b.leave));
            s_broadcasts.push_back(b);
            return 0;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiOptions : public ScreenTest {
protected:
    QvUiOptions() { m_stringsPerFile = 100300; }

    void SetUp() override {
        ScreenTest::SetUp();
        // The program records its installation before any window opens;
        // the login screen's language lists read its territory.
        InstallReset();
        InstallInit(INSTALL_TEXTS, INSTALL_ID);
        PrefInitialize();
        s_uiState = UI_STATE_NONE;
        s_broadcasts.clear();
        m_game = Create("game", GameProbeProc, {0, 0, 1, 1});
        m_root = Create("root", UiOptionsRootProc, {0, 0, (float)WIDTH, (float)HEIGHT});
        Record(m_root);
        MapKey(SCAN_O, UI_OPTIONS_KEY_TOGGLE);
        MapKey(SCAN_W, UI_OPTIONS_KEY_CUSTOMIZE);
        MapKey(SCAN_Q, UI_OPTIONS_KEY_QUIT);
    }
    void TearDown() override {
        DlgMsgReleaseImageList(EventHdr(), nullptr);
        InstallReset();
        ScreenTest::TearDown();
    }

    unsigned Window() const { return FrameGetChild(m_root, UI_OPTIONS_CHILD_WINDOW); }
    unsigned QuitBox() const { return FrameGetChild(m_root, UI_OPTIONS_CHILD_QUIT); }
    unsigned Tabs() const { return FrameGetChild(Window(), UI_OPTIONS_CHILD_TABS); }
    int CurrentTab() const {
        int code = -1;
        FrameSendMessage(Tabs(), CTL_PAGE_MSG_CURRENT, 0, (uintptr_t)&code);
        return code;
    }
    bool TabEnabled(unsigned tab) const {
        unsigned enabled = 0;
        FrameSendMessage(Tabs(), CTL_PAGE_MSG_ENABLED, tab, (uintptr_t)&enabled);
        return enabled != 0;
    }
    unsigned Page(unsigned tab) const {
        unsigned page = 0;
        FrameSendMessage(Tabs(), CTL_PAGE_MSG_FRAME, tab, (uintptr_t)&page);
        return page;
    }
    unsigned TabButton(unsigned tab) const { return FrameGetChild(Tabs(), ~tab); }
    // The page of a scrolling tab: the only item of the frame list that
    // its view holds.
    unsigned ScrolledPage(unsigned tab) const {
        const unsigned view = Page(tab);
        const unsigned list = view ? CtlViewGetPage(view) : 0;
        return list ? CtlFrameListGetItemFrameId(list, UI_OPTIONS_PAGE_ITEM) : 0;
    }
    // Opens or closes the window with a key; an opened one is given room
    // for its pages, as the interface's form gives it, and shows the
    // general page whichever tab an earlier test left remembered.
    void Open(unsigned scan = SCAN_O) {
        Key(scan);
        Step();
        if (Window() && m_place) {
            FramePointF at = {200, 20};
            FrameSizeF size = {640, 720};
            FrameSetPlacement(Window(), &at, &size);
            FrameSendMessage(Tabs(), CTL_PAGE_MSG_SELECT, UI_OPTIONS_TAB_GENERAL, 0);
        }
        Step();
    }

    unsigned m_game = 0, m_root = 0;
    bool m_place = false;
};

}  // namespace

TEST_F(QvUiOptions, OptionsKeyOpensAndClosesTheWindowByState) {
    const struct {
        unsigned state, scan;
        bool opens;
        unsigned styles;
    } cases[] = {
        {UI_STATE_LOADING, SCAN_O, false, 0},
        {UI_STATE_NONE, SCAN_O, false, 0},
        {UI_STATE_PREGAME_CHAR_SELECT, SCAN_W, false, 0},   // customize key outside the game view
        {UI_STATE_PREGAME_LOGIN, SCAN_O, true, UI_OPTIONS_STYLE | UI_OPTIONS_STYLE_PREGAME},
        {UI_STATE_GAME, SCAN_O, true, UI_OPTIONS_STYLE},
        {UI_STATE_GAME, SCAN_W, true, UI_OPTIONS_STYLE | UI_OPTIONS_STYLE_CUSTOMIZE},
    };
    for (const auto& c : cases) {
        s_uiState = c.state;
        Open(c.scan);
        const unsigned window = Window();
        EXPECT_EQ(c.opens, window != 0) << c.state << " " << c.scan;
        if (!window)
            continue;
        EXPECT_EQ(c.styles, FrameTestStyles(window, 0x3020)) << c.state;
        const bool pregame = c.styles & UI_OPTIONS_STYLE_PREGAME;
        EXPECT_TRUE(TabEnabled(UI_OPTIONS_TAB_GENERAL));
        EXPECT_EQ(!pregame, TabEnabled(UI_OPTIONS_TAB_KEYS)) << c.state;
        EXPECT_EQ(!pregame, TabEnabled(UI_OPTIONS_TAB_CUSTOMIZE)) << c.state;
        if (c.styles & UI_OPTIONS_STYLE_CUSTOMIZE) {
            EXPECT_EQ(UI_OPTIONS_TAB_CUSTOMIZE, CurrentTab());
            ASSERT_FALSE(s_broadcasts.empty());
            EXPECT_EQ(UI_MSG_OPTIONS_CUSTOMIZING, s_broadcasts.back().msg);
            EXPECT_EQ(1u, s_broadcasts.back().param1);
        }
        // The same key closes it; the customize page says when it goes.
        s_broadcasts.clear();
        Open(c.scan);
        EXPECT_EQ(0u, Window()) << c.state;
        if (c.styles & UI_OPTIONS_STYLE_CUSTOMIZE) {
            ASSERT_FALSE(s_broadcasts.empty());
            EXPECT_EQ(UI_MSG_CUSTOMIZE_ENDED, s_broadcasts.back().msg);
        }
    }
}

// The first three pages scroll in a view at the height they ask for,
// which is more than a short window shows; the last two fill their tabs.
TEST_F(QvUiOptions, FirstThreeTabsScrollTheirPagesAtFullHeight) {
    s_uiState = UI_STATE_GAME;
    Open();
    ASSERT_NE(0u, Window());
    FramePointF at = {200, 200};
    FrameSizeF size = {600, 320};
    FrameSetPlacement(Window(), &at, &size);
    const FRAMEPROC procs[UI_OPTIONS_TABS] = {UiOptGeneralProc, UiOptGraphicsProc, UiOptSoundProc,
                                              UiOptKeysProc, UiOptCustomizeProc};
    for (unsigned tab = 0; tab < UI_OPTIONS_TABS; ++tab) {
        FrameSendMessage(Tabs(), CTL_PAGE_MSG_SELECT, tab, 0);
        Step();
        const unsigned view = Page(tab);
        ASSERT_NE(0u, view) << tab;
        if (tab > UI_OPTIONS_TAB_SOUND) {
            EXPECT_TRUE(FrameHasClass(view, procs[tab])) << tab;
            continue;
        }
        EXPECT_TRUE(FrameHasClass(view, CtlViewProc)) << tab;
        EXPECT_TRUE(FrameHasClass(CtlViewGetPage(view), CtlFrameListProc)) << tab;
        const unsigned page = ScrolledPage(tab);
        ASSERT_NE(0u, page) << tab;
        EXPECT_TRUE(FrameHasClass(page, procs[tab])) << tab;
        const FrameRectF shown = RectOf(page), viewRect = RectOf(view);
        FrameSizeF limits = {shown.x1 - shown.x0, 0};
        const float wanted = FrameCalcDims(page, &limits).h;
        EXPECT_GT(wanted, viewRect.y1 - viewRect.y0) << tab;
        EXPECT_FLOAT_EQ(wanted, shown.y1 - shown.y0) << tab;
        CtlViewScrollInfo bar = {};
        CtlViewGetScrollInfo3(view, &bar);
        EXPECT_GT(bar.max, bar.min) << tab;
    }
    Open();
}

TEST_F(QvUiOptions, TabsRememberTheLastOneAndPlacementIsKeptPerVariant) {
    s_uiState = UI_STATE_GAME;
    Open();
    ASSERT_NE(0u, Window());
    FramePointF at = {100, 80};
    FrameSizeF size = {600, 500};
    FrameSetPlacement(Window(), &at, &size);
    Step();
    // The remembered tab lives as long as the program: start from the
    // general one whatever an earlier test left.
    ClickUntil(TabButton(UI_OPTIONS_TAB_GENERAL), [&] { return CurrentTab() == UI_OPTIONS_TAB_GENERAL; });
    EXPECT_EQ((unsigned)UI_OPTIONS_TAB_GENERAL, UiOptionsGetRememberedTab());
    ClickUntil(TabButton(UI_OPTIONS_TAB_SOUND), [&] { return CurrentTab() == UI_OPTIONS_TAB_SOUND; });
    EXPECT_EQ(UI_OPTIONS_TAB_SOUND, CurrentTab());
    EXPECT_EQ((unsigned)UI_OPTIONS_TAB_SOUND, UiOptionsGetRememberedTab());

    // Dragged by its title and let go: the in-game preference takes the
    // rectangle.
    const FrameRectF frame = RectOf(Window());
    const FrameRectF insets = FrameGetClientRect(Window());   // left, bottom, right, top
    ASSERT_GT(insets.y1, 4.0f);   // the title bar above the client area
    const float tx = frame.x0 + 60, ty = frame.y1 - insets.y1 / 2;
    PrefWindow stored = {};
    for (int k = 0; k < 3 && (stored.flags & ~1u) != 12; ++k) {
        MouseDown(0, tx, ty);
        MouseMove(tx + 20, ty - 10);
        MouseMove(tx + 40, ty - 20);
        MouseUp(0, tx + 40, ty - 20);
        Step();
        PrefGetWindow(UI_OPTIONS_PREF_WINDOW, &stored);
    }
    const FrameRectF moved = RectOf(Window());
    EXPECT_EQ(12u, stored.flags & ~1u);
    EXPECT_NE(frame.x0, moved.x0);
    EXPECT_FLOAT_EQ(moved.x0, stored.x1);
    EXPECT_FLOAT_EQ(moved.y0, stored.y1);
    EXPECT_FLOAT_EQ(moved.x1, stored.x2);
    EXPECT_FLOAT_EQ(moved.y1, stored.y2);
    PrefWindow pregame = {};
    PrefGetWindow(UI_OPTIONS_PREF_WINDOW_PREGAME, &pregame);
    EXPECT_NE(stored.x1, pregame.x1);
    Open();
    ASSERT_EQ(0u, Window());

    // Opened again in the game view: the remembered tab, the stored place.
    Open();
    ASSERT_NE(0u, Window());
    EXPECT_EQ(UI_OPTIONS_TAB_SOUND, CurrentTab());
    const FrameRectF r = RectOf(Window());
    EXPECT_FLOAT_EQ(moved.x0, r.x0);
    EXPECT_FLOAT_EQ(moved.y1, r.y1);
    Open();

    // On the login screen tab 4 is disabled; the window opened on the
    // customize tab does not change the remembered one.
    s_uiState = UI_STATE_GAME;
    Open(SCAN_W);
    EXPECT_EQ(UI_OPTIONS_TAB_CUSTOMIZE, CurrentTab());
    EXPECT_EQ((unsigned)UI_OPTIONS_TAB_SOUND, UiOptionsGetRememberedTab());
    FrameBroadcastMessage(UI_MSG_OPTIONS_CLOSE, 0, 0);
    Step();
    EXPECT_EQ(0u, Window());
}

// Where no form and no stored placement places the window (the login
// screen of a data set without the form "UiOptions") it is centred at two
// thirds of the screen, not spread over it: the login under it still takes
// clicks.  Escape closes it while the login's edit field keeps the keyboard
// focus (unless windows are kept from closing), and so do its close box and
// the key again.
TEST_F(QvUiOptions, UnplacedWindowIsCentredAndEscapeClosesItOverAFocusedField) {
    s_uiState = UI_STATE_PREGAME_LOGIN;
    PrefResetWindow(UI_OPTIONS_PREF_WINDOW_PREGAME);
    const unsigned field = Create("field", FrameDefProc, {20, 20, 200, 40}, 0, nullptr, m_root, 40);
    // The login screen's Options button toggles it by message (the field
    // takes the typed keys).
    const auto toggle = [this] {
        FrameBroadcastMessage(UI_MSG_OPTIONS_TOGGLE, 0, 0);
        Step();
        Step();
    };
    enum Close { ESCAPE, CLOSE_BOX, BUTTON };
    for (Close how : {ESCAPE, CLOSE_BOX, BUTTON}) {
        FrameSetFocus(field);
        ASSERT_EQ(field, FrameGetFocus());
        toggle();
        ASSERT_NE(0u, Window()) << how;
        const FrameRectF r = RectOf(Window());
        EXPECT_NEAR(r.x1 - r.x0, floorf(WIDTH * 2.0f / 3.0f), 1.0f) << how;
        EXPECT_NEAR(r.y1 - r.y0, floorf(HEIGHT * 2.0f / 3.0f), 1.0f) << how;
        EXPECT_NEAR((r.x0 + r.x1) / 2, WIDTH / 2.0f, 1.0f) << how;
        EXPECT_NEAR((r.y0 + r.y1) / 2, HEIGHT / 2.0f, 1.0f) << how;
        switch (how) {
            case ESCAPE: Key(SCAN_ESCAPE); break;
            case CLOSE_BOX: Click(r.x1 - 16, r.y1 - 10); break;
            case BUTTON: toggle(); break;
        }
        Step();
        EXPECT_EQ(0u, Window()) << how;
        EXPECT_EQ(field, FrameGetFocus()) << how;
    }
    const unsigned DISABLE_CLOSE = 69;
    PrefSetFlag(DISABLE_CLOSE, 1);
    toggle();
    ASSERT_NE(0u, Window());
    Key(SCAN_ESCAPE);
    Step();
    EXPECT_NE(0u, Window()) << "kept from closing";
    toggle();
    PrefSetFlag(DISABLE_CLOSE, 0);
    // A stored placement still wins over the centring.
    PrefWindow stored = {12, 40, 60, 540, 560};
    PrefSetWindow(UI_OPTIONS_PREF_WINDOW_PREGAME, &stored);
    toggle();
    ASSERT_NE(0u, Window());
    const FrameRectF r = RectOf(Window());
    EXPECT_FLOAT_EQ(40, r.x0);
    EXPECT_FLOAT_EQ(540, r.x1);
    toggle();
    EXPECT_EQ(0u, Window());
    PrefResetWindow(UI_OPTIONS_PREF_WINDOW_PREGAME);
}

TEST_F(QvUiOptions, QuitBoxButtonsByState) {
    const unsigned ignored[] = {UI_STATE_ACCOUNT_EDIT, UI_STATE_PREGAME_LOGIN, UI_STATE_LOADING,
                                UI_STATE_GAME_LEAVING};
    for (unsigned state : ignored) {
        s_uiState = state;
        Key(SCAN_Q);
        Step();
        EXPECT_EQ(0u, QuitBox()) << state;
    }

    const struct {
        unsigned state;
        unsigned button;
        bool leaves;
        uint32_t second;
    } cases[] = {
        {UI_STATE_GAME, DLG_MSG_CHILD_BTN_6, true, 0},
        {UI_STATE_GAME, DLG_MSG_CHILD_BTN_4, true, 1},
        {UI_STATE_GAME, DLG_MSG_CHILD_BTN_2, false, 0},
        {UI_STATE_PREGAME_CHAR_SELECT, DLG_MSG_CHILD_BTN_6, true, 0},
        {UI_STATE_PREGAME_CHAR_SELECT, DLG_MSG_CHILD_BTN_4, false, 0},
    };
    for (const auto& c : cases) {
        s_uiState = c.state;
        Open();    // the Options window is closed along with a leave
        ASSERT_NE(0u, Window());
        Key(SCAN_Q);
        Step();
        Step();
        const unsigned box = QuitBox();
        ASSERT_NE(0u, box) << c.state;
        const bool game = c.state == UI_STATE_GAME;
        EXPECT_NE(0u, FrameGetChild(box, DLG_MSG_CHILD_BTN_6));
        EXPECT_NE(0u, FrameGetChild(box, DLG_MSG_CHILD_BTN_4));
        EXPECT_EQ(game, FrameGetChild(box, DLG_MSG_CHILD_BTN_2) != 0) << c.state;
        s_broadcasts.clear();
        const unsigned button = FrameGetChild(box, c.button);
        ClickUntil(button, [&] { return QuitBox() == 0; });
        EXPECT_EQ(0u, QuitBox()) << c.state << " " << c.button;
        std::vector<Broadcast> leaves;
        for (const Broadcast& b : s_broadcasts)
            if (b.msg == UI_MSG_LEAVE_REQUEST)
                leaves.push_back(b);
        ASSERT_EQ(c.leaves ? 1u : 0u, leaves.size()) << c.state << " " << c.button;
        if (c.leaves) {
            EXPECT_EQ(1u, leaves[0].leave[0]);
            EXPECT_EQ(c.second, leaves[0].leave[1]);
            EXPECT_EQ(0u, Window());
        } else {
            EXPECT_NE(0u, Window());
            Open();
        }
    }

    // The close message takes both.
    s_uiState = UI_STATE_GAME;
    Open();
    FrameBroadcastMessage(UI_MSG_OPTIONS_QUIT, 0, 0);
    Step();
    EXPECT_NE(0u, QuitBox());
    FrameBroadcastMessage(UI_MSG_OPTIONS_CLOSE, 0, 0);
    Step();
    EXPECT_EQ(0u, QuitBox());
    EXPECT_EQ(0u, Window());
}

namespace {

// String files of the 11 text languages: each names itself (its native
// name) with nativeChars characters for language 10.
void WriteLanguages(QvUiOptions*, std::vector<std::vector<std::wstring>>* files, unsigned lastNativeChars) {
    files->assign(UI_OPTGEN_LANGUAGES, std::vector<std::wstring>(100300));
    for (unsigned k = 0; k < UI_OPTGEN_LANGUAGES; ++k) {
        std::vector<std::wstring>& s = (*files)[k];
        for (unsigned j = 0; j < UI_OPTGEN_LANGUAGES; ++j)
            s[LangGetTextId(j)] = L"Lang" + std::to_wstring(j);
        s[LangGetTextId(k)] = k == 10 ? std::wstring(lastNativeChars, L'N') : L"Native" + std::to_wstring(k);
        s[UI_OPTIONS_STR_LANG_NATIVE] = L"%str1% (%str2%)";
        s[UI_OPTIONS_STR_TITLE] = L"Options";
        s[8] = L"%str1%";
        const struct {
            unsigned id;
            const wchar_t* text;
        } labels[] = {
            {38697, L"General"}, {38700, L"Graphics"}, {38701, L"Sound"}, {38699, L"Keys"},
            {38698, L"Layout"}, {38702, L"General options"}, {1377, L"Language"}, {56290, L"Speech"},
            {56291, L"As the text"}, {1378, L"Chat filter"}, {1379, L"Off"}, {1380, L"Mild"},
            {1381, L"Strict"}, {78873, L"Clock"}, {78874, L"Hidden"}, {78875, L"Local time"},
            {78876, L"Mission time"}, {31686, L"Floater size"}, {100272, L"Field of view"},
            {100273, L"Turn speed"}, {1393, L"Walk with the mouse"}, {1394, L"Invert the mouse"},
            {1415, L"Double tap to run"}, {78871, L"Lock the compass"}, {1392, L"Act with the mouse"},
            {1405, L"Highlight the target"}, {55111, L"Keep windows open"},
        };
        for (const auto& l : labels)
            s[l.id] = l.text;
    }
}

// Art of the window and its controls for the picture: w x h cut into
// cells of cw x ch, each cell solid in a shade of the art's colour, so
// states (checked or not, lit or not) differ on screen.
struct OptionsArt {
    unsigned id, w, h, cw, ch;
    uint32_t colour;
};

const OptionsArt OPTIONS_ARTS[] = {
    {UI_DLG_ART_BODY, 128, 128, 128, 128, 0x2A3448},
    {UI_DLG_ART_BODY_TITLED, 128, 128, 128, 128, 0x2A3448},
    {UI_DLG_ART_BODY_SIZE_BOTH, 128, 128, 128, 128, 0x2A3448},
    {UI_DLG_ART_BODY_SIZE_WIDTH, 128, 128, 128, 128, 0x2A3448},
    {UI_DLG_ART_BODY_SIZE_HEIGHT, 128, 128, 128, 128, 0x2A3448},
    {UI_DLG_ART_BODY_BAND, 128, 128, 128, 128, 0x34405A},
    {UI_DLG_ART_TITLE, 128, 32, 128, 32, 0x4A5E86},
    {UI_DLG_ART_CLOSE, 64, 16, 16, 16, 0x9A4A4A},
    {UI_ART_PAGE_BODY, 32, 32, 32, 32, 0x364462},
    {UI_ART_PAGE_TAB_CHECKED, 32, 32, 32, 32, 0x5A70A0},
    {UI_ART_PAGE_TAB, 32, 32, 32, 32, 0x3C4A6A},
    {UI_ART_BTN_CHECK, 128, 32, 21, 21, 0x70A060},
    {UI_ART_DROPLIST_BOX, 128, 32, 128, 32, 0x5A6478},
    {UI_ART_DROPLIST_OPEN, 128, 32, 128, 32, 0x6A7490},
    {UI_ART_DROPLIST_DISABLED, 128, 32, 128, 32, 0x3A3E48},
    {UI_ART_DROPLIST_ITEMS, 32, 32, 32, 32, 0x485870},
    {UI_ART_SLIDER_TRACK, 32, 16, 32, 16, 0x50607A},
    {UI_ART_SLIDER_THUMB, 32, 32, 32, 32, 0xC0A050},
    {UI_ART_SCROLL_TRACK_V, 16, 16, 16, 16, 0x303848},
    {UI_ART_SCROLL_THUMB_V, 16, 16, 16, 16, 0x7080A0},
    {UI_ART_SCROLL_ARROWS_V, 64, 16, 16, 16, 0x7080A0},
    {UI_ART_HIGHLIGHT_FILE, 16, 16, 16, 16, 0x6A80B0},
    {UI_ART_SELECTED_FILE, 16, 16, 16, 16, 0x5A70A0},
    {UI_ART_SELECTED_HIGHLIGHT_FILE, 16, 16, 16, 16, 0x7A90C0},
};

void WriteOptionsArt() {
    for (const OptionsArt& art : OPTIONS_ARTS) {
        const bool written = TestWriteCellArt(art.id, art.w, art.h, art.cw, art.ch, [&](unsigned cell) {
            const unsigned lift = (cell % 6) * 18;
            uint32_t c = 0xFF000000u;
            for (unsigned k = 0; k < 24; k += 8) {
                const unsigned v = ((art.colour >> k) & 0xFF) + lift;
                c |= (v > 255 ? 255 : v) << k;
            }
            return c;
        });
        ASSERT_TRUE(written) << art.id;
    }
}

}  // namespace

class QvUiOptionsGeneral : public QvUiOptions {
protected:
    QvUiOptionsGeneral() { m_place = true; }
    unsigned General() const { return ScrolledPage(UI_OPTIONS_TAB_GENERAL); }
    unsigned Ctl(unsigned child) const { return FrameGetChild(General(), child); }
    void Load(unsigned lastNativeChars) {
        WriteOptionsArt();
        std::vector<std::vector<std::wstring>> files;
        WriteLanguages(this, &files, lastNativeChars);
        for (unsigned k = UI_OPTGEN_LANGUAGES; k-- > 0;)
            SetStrings(k, files[k]);
        SetLanguage(0);
    }
    void CheckLanguageLists(unsigned chars);
};

// Opens the general page over string files whose last language names
// itself with `chars` characters; the lists wait until every native name
// has at least two.
void QvUiOptionsGeneral::CheckLanguageLists(unsigned chars) {
    Load(chars);
    s_uiState = UI_STATE_GAME;
    Open();
    ASSERT_NE(0u, General());
    SettleTexts();
    Step();
    const bool ready = chars >= 2;
    const unsigned list = Ctl(UI_OPTGEN_CHILD_LANG_LIST), audio = Ctl(UI_OPTGEN_CHILD_AUDIO_LIST);
    EXPECT_EQ(ready, FrameIsEnabled(list) != 0) << chars;
    EXPECT_EQ(ready, FrameIsEnabled(audio) != 0) << chars;
    if (ready) {
        EXPECT_EQ((uint32_t)UI_OPTGEN_AUDIO_FOLLOWS, CtlDropListGetItemData(audio, 0));
        EXPECT_GT(CtlDropListGetCount(list), 1u);
        // Another language's item carries its native name.
        wchar_t text[64] = {};
        bool native = false;
        for (unsigned k = 0; k < CtlDropListGetCount(list); ++k) {
            CtlDropListGetItemText(list, k, 64, text);
            native |= wcsstr(text, L"(Native") != nullptr;
        }
        EXPECT_TRUE(native);
        // The title shows the key that opens the window.
        const wchar_t* hotkey = FrameGetHotkey(Window());
        EXPECT_STREQ(L"O", hotkey ? hotkey : L"(null)");
        // The picture: the text language list open over the page.
        CtlDropListOpen(list);
        SettleTexts();
        Step();
        SaveScreen(Screen(), "options.bmp");
        CtlDropListClose(list);
        Step();
    }
    Open();
}

TEST_F(QvUiOptionsGeneral, LanguageListsWaitForEveryNativeName) {
    CheckLanguageLists(1);
}

TEST_F(QvUiOptionsGeneral, LanguageListsFilledOnceEveryNativeNameIsKnown) {
    CheckLanguageLists(6);
}

TEST_F(QvUiOptionsGeneral, ControlsWriteTheirPreferences) {
    // Levels above 2 show as the last item: the chat filter of home
    // territories 5 and 6 reads as level 3, and its list is disabled there.
    s_uiState = UI_STATE_GAME;
    GcSetHomeTerritoryForTests(5);
    Open();
    ASSERT_NE(0u, General());
    EXPECT_EQ(2u, CtlDropListGetSelection(Ctl(UI_OPTGEN_CHILD_FILTER_LIST)));
    EXPECT_FALSE(FrameIsEnabled(Ctl(UI_OPTGEN_CHILD_FILTER_LIST)));
    Open();
    GcSetHomeTerritoryForTests(0);

    PrefSetValue(PREF_VALUE_CLOCK_MODE, 2);
    PrefSetFlag(23, 0);
    PrefSetFlag(22, 0);
    Open();
    ASSERT_NE(0u, General());
    Step();
    EXPECT_EQ(2u, CtlDropListGetSelection(Ctl(UI_OPTGEN_CHILD_CLOCK_LIST)));
    EXPECT_TRUE(FrameIsEnabled(Ctl(UI_OPTGEN_CHILD_FILTER_LIST)));

    // Check boxes: flag 23 is shown inverted.
    const struct {
        unsigned child, flag;
        bool inverted;
    } checks[] = {{7, 23, true}, {8, 22, false}};
    for (const auto& c : checks) {
        const unsigned box = Ctl(c.child);
        ASSERT_NE(0u, box) << c.child;
        int checked = -1;
        FrameSendMessage(box, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
        EXPECT_EQ(c.inverted ? 1 : 0, checked) << c.child;
        const unsigned before = PrefGetFlag(c.flag);
        ClickUntil(box, [&] { return PrefGetFlag(c.flag) != before; });
        EXPECT_EQ(before ? 0u : 1u, PrefGetFlag(c.flag)) << c.child;
    }

    // A choice in a list: the list opened by a click and its second row
    // clicked, as a user chooses.
    const unsigned clock = Ctl(UI_OPTGEN_CHILD_CLOCK_LIST);
    for (int k = 0; k < 3 && PrefGetValue(PREF_VALUE_CLOCK_MODE) != 1; ++k) {
        if (!CtlDropListHasList(clock)) {
            Click(clock);
            Step();
        }
        ASSERT_TRUE(CtlDropListHasList(clock));
        const FrameRectF rows = RectOf(FrameGetChild(clock, 0));
        const float row = (rows.y1 - rows.y0) / (float)CtlDropListGetCount(clock);
        Click((rows.x0 + rows.x1) / 2, rows.y1 - 1.5f * row);
        Step();
    }
    EXPECT_EQ(1u, PrefGetValue(PREF_VALUE_CLOCK_MODE));
    EXPECT_EQ(1u, CtlDropListGetSelection(clock));
    s_broadcasts.clear();
    FrameNotify(Ctl(UI_OPTGEN_CHILD_FILTER_LIST), CTL_DROPLIST_NOTIFY_SELECTED, 2, 0);
    EXPECT_EQ(2u, PrefGetChatFilterLevel());
    ASSERT_EQ(1u, s_broadcasts.size());
    EXPECT_EQ(UI_MSG_CHAT_FILTER_CHANGED, s_broadcasts[0].msg);
    EXPECT_EQ(2u, s_broadcasts[0].param1);
    // The field-of-view slider's thumb (range 50-100) dragged past the
    // high end gives its highest value.
    const unsigned fovSlider = Ctl(UI_OPTGEN_CHILD_FOV_SLIDER);
    const FrameRectF fov = RectOf(fovSlider);
    const float mid = (fov.y0 + fov.y1) / 2;
    for (int k = 0; k < 3 && PrefGetValue(PREF_VALUE_CAMERA_FOV) != 100; ++k) {
        int32_t value = 0;
        float metrics[3] = {};
        FrameSendMessage(fovSlider, CTL_SLIDER_MSG_GET_VALUE, (uintptr_t)&value, 0);
        FrameSendMessage(fovSlider, CTL_SLIDER_MSG_METRICS, (uintptr_t)metrics, 0);
        const float thumb = metrics[2];
        const float at = fov.x0 + (value - 50) / 50.0f * (fov.x1 - fov.x0 - thumb) + thumb / 2;
        MouseDown(0, at, mid);
        MouseMove((fov.x0 + fov.x1) / 2, mid);
        MouseMove(fov.x1 + 40, mid);
        MouseUp(0, fov.x1 + 40, mid);
        Step();
    }
    EXPECT_EQ(100u, PrefGetValue(PREF_VALUE_CAMERA_FOV));
    Open();
}
