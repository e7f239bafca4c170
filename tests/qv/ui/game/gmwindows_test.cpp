// The in-game window table on the screen: windows of a stand-in game view
// opened through DialogShow as the game view opens them.  A row is opened
// with and without a create parameter (raised, or replaced), starts hidden
// under a visibility mask and shows when the mask clears, is placed from
// its window preference (sizes the user cannot change reset) and saves its
// placement when the user drags its title bar; remembered rows keep their
// visible bit, DialogCloseAll spares the trade window and a window that
// refuses, a window that nothing places is centred at a usable size, and a
// row whose window is not built opens nothing.  The rows'
// procedures are a test window's (no window of the table is built yet).
#include <math.h>

#include <string>
#include <vector>

#include "engine/frame/frameform.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uictl.h"
#include "support/screentest.h"

namespace {

enum : unsigned {
    GMWIN_STR_PLAIN = 8,            // a key's own character
    GMWIN_STR_ATTRIBUTES = 706,
    GMWIN_KEY_INVENTORY = 139,
    GMWIN_KEY_ATTRIBUTES = 138,
    GMWIN_PREF_INVENTORY = 62,
    GMWIN_PREF_ATTRIBUTES = 54,
    GMWIN_PREF_MINIONS = 93,
    GMWIN_PREF_TRADE = 90,
};

std::vector<std::string> s_gmWinLog;
bool s_gmWinRefuseClose;

std::string GmWinCode(const FrameMsgHdr* hdr) { return std::to_string(FrameGetChildId(hdr->frameId)); }

// The windows: log creation (with the create parameter), activation and
// close queries; a window of code 35 refuses to close while asked to.
int GmWinTestProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const uintptr_t param = param1 ? (uintptr_t) * reinterpret_cast<void* const*>(param1) : 0;
        s_gmWinLog.push_back("create:" + GmWinCode(hdr) + ":" + std::to_string(param));
        break;
    }
    case FRAME_MSG_POPUP_ACTIVE:
        if (param1)
            s_gmWinLog.push_back("raised:" + GmWinCode(hdr));
        break;
    case FRAME_MSG_CLOSE_QUERY:
        s_gmWinLog.push_back("close?:" + GmWinCode(hdr));
        if (s_gmWinRefuseClose && FrameGetChildId(hdr->frameId) == 35 && param2) {
            *reinterpret_cast<int*>(param2) = 1;
            return 1;
        }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            *query->result = {220, 160};
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The chat (code 12) logs its class message 70.
int GmWinChatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == GM_CHAT_MSG_DISPLAY_STATE0)
        s_gmWinLog.push_back("chat:70");
    return FrameDefProc(hdr, param1, param2);
}

// The stand-in game view saves placements as the game view does.
int GmWinViewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FrameRegisterMessage(hdr->frameId, UI_MSG_WINDOW_MOVED);
        break;
    case UI_MSG_WINDOW_MOVED:
        if (param1)
            DialogSavePlacement(hdr->frameId, *reinterpret_cast<const unsigned*>(param1));
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

const unsigned s_gmWinRows[] = {DLG_ATTRIBUTES, DLG_INVENTORY,     DLG_PARTY_MINIONS, DLG_TRADE,
                                DLG_VENDOR,     DLG_NPC_INTERACT,  DLG_VENDOR_NPC_INTERACT};

class QvGmWindows : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[GMWIN_STR_PLAIN] = L"%str1%";
        strings[GMWIN_STR_ATTRIBUTES] = L"Attributes";
        SetStrings(0, strings);
        PrefInitialize();   // once per process
        for (unsigned pref : {(unsigned)GMWIN_PREF_INVENTORY, (unsigned)GMWIN_PREF_ATTRIBUTES, (unsigned)GMWIN_PREF_MINIONS,
                              (unsigned)GMWIN_PREF_TRADE,
                              (unsigned)GM_DLG_PREF_VENDOR, (unsigned)GM_DLG_PREF_PARTY})
        {
            PrefResetWindow(pref);
            PrefSetWindowVisible(pref, false);
        }
        for (unsigned row : s_gmWinRows)
            DialogSetTestProc(row, GmWinTestProc);
        s_gmWinLog.clear();
        s_gmWinRefuseClose = false;
        m_view = Create("view", GmWinViewProc, {0, 0, (float)m_root.w, (float)m_root.h});
        ControlMasksClear(m_view);
        Step();
    }
    void TearDown() override {
        for (unsigned row : s_gmWinRows)
            DialogSetTestProc(row, nullptr);
        ScreenTest::TearDown();
    }
    std::string Log() {
        std::string all;
        for (const std::string& event : s_gmWinLog)
            all += (all.empty() ? "" : " ") + event;
        s_gmWinLog.clear();
        return all;
    }
    unsigned m_view = 0;
};

PrefWindow GmWinPref(unsigned pref) {
    PrefWindow window = {};
    PrefGetWindow(pref, &window);
    return window;
}

}  // namespace

// Without a create parameter an open window is raised and returned; with
// one it is replaced.  Opening and closing a remembered row sets and clears
// its visible bit; a row that is not remembered leaves its preference.
TEST_F(QvGmWindows, OpenRaiseRecreateAndClose) {
    const unsigned inventory = DialogShow(m_view, DLG_INVENTORY, true, nullptr);
    ASSERT_NE(inventory, 0u);
    EXPECT_EQ(FrameGetChildId(inventory), 35u);
    EXPECT_EQ(DialogGetFrame(m_view, DLG_INVENTORY), inventory);
    EXPECT_TRUE(FrameHasClass(inventory, UiCtlDlgProc));
    EXPECT_TRUE(PrefGetWindowVisible(GMWIN_PREF_INVENTORY));
    const unsigned trade = DialogShow(m_view, DLG_TRADE, true, reinterpret_cast<void*>(7));
    ASSERT_NE(trade, 0u);
    EXPECT_FALSE(PrefGetWindowVisible(GMWIN_PREF_TRADE));
    EXPECT_EQ(Log(), "create:35:0 create:71:7");

    EXPECT_EQ(DialogShow(m_view, DLG_INVENTORY, true, nullptr), inventory);
    EXPECT_EQ(Log(), "raised:35");
    const unsigned again = DialogShow(m_view, DLG_INVENTORY, true, reinterpret_cast<void*>(9));
    EXPECT_NE(again, 0u);
    EXPECT_FALSE(FrameIsValid(inventory));
    EXPECT_EQ(DialogGetFrame(m_view, DLG_INVENTORY), again);
    // (Destroying the front window activates the trade window.)
    EXPECT_EQ(Log(), "raised:71 create:35:9");

    // Toggle closes the open one and opens the closed one.
    EXPECT_EQ(DialogToggle(m_view, DLG_INVENTORY, nullptr), 0u);
    EXPECT_FALSE(FrameIsValid(again));
    EXPECT_FALSE(PrefGetWindowVisible(GMWIN_PREF_INVENTORY));
    EXPECT_NE(DialogToggle(m_view, DLG_INVENTORY, nullptr), 0u);
    EXPECT_EQ(DialogShow(m_view, DLG_TRADE, false, nullptr), 0u);
    EXPECT_FALSE(FrameIsValid(trade));
    EXPECT_FALSE(PrefGetWindowVisible(GMWIN_PREF_TRADE));

    // The two NPC windows close together.
    ASSERT_NE(DialogShow(m_view, DLG_NPC_INTERACT, true, nullptr), 0u);
    ASSERT_NE(DialogShow(m_view, DLG_VENDOR_NPC_INTERACT, true, nullptr), 0u);
    DialogCloseNpcInteract(m_view);
    EXPECT_EQ(DialogGetFrame(m_view, DLG_NPC_INTERACT), 0u);
    EXPECT_EQ(DialogGetFrame(m_view, DLG_VENDOR_NPC_INTERACT), 0u);
    EXPECT_NE(DialogGetFrame(m_view, DLG_INVENTORY), 0u);
}

// Dialog numbers and template dialogs beyond their tables assert.
TEST_F(QvGmWindows, BadNumbersAssert) {
    for (unsigned k = 0; k < DLG_TEMPLATE_DIALOGS; ++k)
        EXPECT_EQ(DialogFromTemplate(k), DLG_TEMPLATES_CODE_EQUIP + k);
    AssertCapture capture;
    EXPECT_EQ(DialogShow(m_view, DLG_COUNT, true, nullptr), 0u);
    EXPECT_EQ(DialogGetFrame(m_view, DLG_COUNT), 0u);
    EXPECT_EQ(DialogFromTemplate(DLG_TEMPLATE_DIALOGS), (unsigned)DLG_COUNT);
    EXPECT_TRUE(capture.saw("dialog < arrsize(s_floatingDialogs)"));
    EXPECT_TRUE(capture.saw("templatesDialog < arrsize(templateToDialogMap)"));
}

// A window created while its code's mask is not 0 starts hidden and shows
// once every reason is gone; the ranges of the cinematic and the mission
// map cover their codes only.
TEST_F(QvGmWindows, MasksHideWindowsAndRangesCoverTheirCodes) {
    ControlSetShown(m_view, 35, false, SHOW_TYPE_CINEMATIC);
    ControlSetShown(m_view, 35, false, SHOW_TYPE_LAYOUT);
    const unsigned inventory = DialogShow(m_view, DLG_INVENTORY, true, nullptr);
    ASSERT_NE(inventory, 0u);
    EXPECT_FALSE(FrameIsShown(inventory));
    ControlSetShown(m_view, 35, true, SHOW_TYPE_CINEMATIC);
    EXPECT_EQ(ControlGetMask(m_view, 35), 1u << SHOW_TYPE_LAYOUT);
    EXPECT_FALSE(FrameIsShown(inventory));
    ControlSetShown(m_view, 35, true, SHOW_TYPE_LAYOUT);
    EXPECT_TRUE(FrameIsShown(inventory));

    struct {
        unsigned showType, first, last;
    } ranges[] = {{SHOW_TYPE_CINEMATIC, 10, 133}, {SHOW_TYPE_MISSION_MAP, 11, 131}};
    for (const auto& r : ranges) {
        ControlSetShownRange(m_view, r.showType, false);
        for (unsigned code = 0; code < CONTROL_DIRECTLY_MAPPED_TERM; ++code) {
            const bool inside = code >= r.first && code <= r.last;
            EXPECT_EQ(ControlGetMask(m_view, code), inside ? 1u << r.showType : 0u)
                << "show type " << r.showType << " code " << code;
        }
        EXPECT_FALSE(FrameIsShown(inventory));
        ControlSetShownRange(m_view, r.showType, true);
        EXPECT_TRUE(FrameIsShown(inventory));
        EXPECT_EQ(ControlGetMask(m_view, r.last), 0u);
    }
    // Observing, the spawned party frames follow the party frame's mask;
    // playing, they are left alone.
    const unsigned spawned[2] = {
        Create("spawned", FrameDefProc, {0, 0, 50, 50}, 0, nullptr, m_view, CONTROL_PARTY_SPAWNED),
        Create("spawned", FrameDefProc, {60, 0, 110, 50}, 0, nullptr, m_view, CONTROL_PARTY_SPAWNED)};
    MissionClientContext* mission = MissionCliGetContext();
    const uint32_t flags = mission->playerFlags;
    ControlSetShownRange(m_view, SHOW_TYPE_CINEMATIC, false);
    EXPECT_TRUE(FrameIsShown(spawned[0]));
    ControlSetShownRange(m_view, SHOW_TYPE_CINEMATIC, true);
    mission->playerFlags = PLAYER_FLAG_OBSERVER;
    ControlSetShownRange(m_view, SHOW_TYPE_CINEMATIC, false);
    EXPECT_FALSE(FrameIsShown(spawned[0]));
    EXPECT_FALSE(FrameIsShown(spawned[1]));
    ControlSetShownRange(m_view, SHOW_TYPE_MISSION_MAP, false);
    ControlSetShownRange(m_view, SHOW_TYPE_CINEMATIC, true);
    EXPECT_FALSE(FrameIsShown(spawned[1]));   // the mission map still hides the party frame
    ControlSetShownRange(m_view, SHOW_TYPE_MISSION_MAP, true);
    EXPECT_TRUE(FrameIsShown(spawned[0]));
    EXPECT_TRUE(FrameIsShown(spawned[1]));
    mission->playerFlags = flags;

    // A new game view starts with every mask clear.
    ControlSetShown(m_view, 12, false, SHOW_TYPE_OWN);
    ControlMasksClear(m_view);
    EXPECT_EQ(ControlGetMask(m_view, 12), 0u);

    AssertCapture capture;
    ControlSetShownRange(m_view, SHOW_TYPE_LAYOUT, false);
    ControlSetShown(m_view, CONTROL_DIRECTLY_MAPPED_TERM, false, SHOW_TYPE_OWN);
    ControlSetShown(m_view, 12, false, SHOW_TYPES);
    EXPECT_TRUE(capture.saw("No valid case for switch variable '\"\"'"));
    EXPECT_TRUE(capture.saw("controlCode < CONTROL_DIRECTLY_MAPPED_TERM"));
    EXPECT_TRUE(capture.saw("showType < SHOW_TYPES"));
    EXPECT_EQ(ControlGetMask(m_view, 12), 0u);
}

// A window is placed from its preference; a size the dialog style does not
// let the user change is reset so that the window keeps its own.  Dragging
// the title bar stores the new place in the row's preference, the visible
// bit kept; the merchant and the party frame use preferences 92 and 72.
TEST_F(QvGmWindows, PlacementRestoredAndSaved) {
    const PrefWindow stored = {PREF_WINDOW_PLACE_LEFT | PREF_WINDOW_PLACE_TOP, 100, 300, 500, 700};
    struct {
        unsigned dialog, pref;
        bool keepsSize;
    } cases[] = {{DLG_INVENTORY, GMWIN_PREF_INVENTORY, false}, {DLG_ATTRIBUTES, GMWIN_PREF_ATTRIBUTES, true}};
    for (const auto& c : cases) {
        PrefSetWindow(c.pref, &stored);
        const unsigned window = DialogShow(m_view, c.dialog, true, nullptr);
        ASSERT_NE(window, 0u);
        PrefWindowPosition expected;
        PrefWindowToPosition(&stored, &expected);
        FramePlacement placed;
        FrameGetPosition(window, &placed);
        EXPECT_EQ(placed.flags, expected.flags);
        EXPECT_FLOAT_EQ(placed.p[0], expected.p1);
        EXPECT_FLOAT_EQ(placed.p[1], expected.p2);
        EXPECT_FLOAT_EQ(placed.p[2], c.keepsSize ? expected.p3 : expected.p1) << c.dialog;
        EXPECT_FLOAT_EQ(placed.p[3], c.keepsSize ? expected.p4 : expected.p2) << c.dialog;
        Step();
        const FrameRectF rect = RectOf(window);
        if (c.keepsSize)
            EXPECT_NEAR(rect.x1 - rect.x0, 400.0f, 1.0f);
        else
            EXPECT_GT(rect.x1 - rect.x0, 100.0f);   // its own width, not 0
        DialogShow(m_view, c.dialog, false, nullptr);
    }

    // The user drags the inventory by its title bar.
    const unsigned inventory = DialogShow(m_view, DLG_INVENTORY, true, nullptr);
    ASSERT_NE(inventory, 0u);
    Step();
    Step();
    const FrameRectF from = RectOf(inventory);
    Drag({from.x0 + 40, from.y1 - 8}, {from.x0 + 120, from.y1 - 68});
    const FrameRectF to = RectOf(inventory);
    ASSERT_NEAR(to.x0, from.x0 + 80, 1.0f);
    FramePlacement now;
    FrameGetPosition(inventory, &now);
    const PrefWindowPosition position = {now.flags, now.p[0], now.p[1], now.p[2], now.p[3]};
    PrefWindow expected;
    PrefGetWindowPlacement(GMWIN_PREF_INVENTORY, &position, &expected);
    const PrefWindow saved = GmWinPref(GMWIN_PREF_INVENTORY);
    EXPECT_EQ(saved.flags, expected.flags);
    EXPECT_TRUE(saved.flags & PREF_WINDOW_VISIBLE);
    EXPECT_FLOAT_EQ(saved.x1, expected.x1);
    EXPECT_FLOAT_EQ(saved.y1, expected.y1);
    // Opened again, it comes back where the user left it.
    DialogShow(m_view, DLG_INVENTORY, false, nullptr);
    const unsigned back = DialogShow(m_view, DLG_INVENTORY, true, nullptr);
    Step();
    Step();
    EXPECT_NEAR(RectOf(back).x0, to.x0, 1.0f);
    EXPECT_NEAR(RectOf(back).y1, to.y1, 1.0f);

    // The merchant's placement goes to 92, the party frame's to 72; a frame
    // that is not the game view's child changes nothing.
    const PrefWindow vendorBefore = GmWinPref(GM_DLG_PREF_VENDOR);
    const unsigned vendor = DialogShow(m_view, DLG_VENDOR, true, nullptr);
    ASSERT_NE(vendor, 0u);
    const FramePlacement moved = {FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM, {33, 44, 233, 204}};
    FrameSetRect(vendor, &moved);
    DialogSavePlacement(m_view, vendor);
    EXPECT_FLOAT_EQ(GmWinPref(GM_DLG_PREF_VENDOR).x1, 33.0f);
    EXPECT_NE(GmWinPref(GM_DLG_PREF_VENDOR).x1, vendorBefore.x1);
    const unsigned party = Create("party", FrameDefProc, {10, 10, 110, 60}, 0, nullptr, m_view, CONTROL_PARTY_MAIN);
    FrameSetRect(party, &moved);
    DialogSavePlacement(m_view, party);
    EXPECT_FLOAT_EQ(GmWinPref(GM_DLG_PREF_PARTY).x1, 33.0f);
    const unsigned stranger = Create("stranger", FrameDefProc, {10, 10, 110, 60}, 0, nullptr, 0, 35);
    const PrefWindow before = GmWinPref(GMWIN_PREF_INVENTORY);
    FrameSetRect(stranger, &moved);
    DialogSavePlacement(m_view, stranger);
    EXPECT_FLOAT_EQ(GmWinPref(GMWIN_PREF_INVENTORY).x1, before.x1);
}

// The title and the key bound to the row's control show in the title bar;
// after the bindings change the labels of the open windows follow.
TEST_F(QvGmWindows, TitleAndKeyLabel) {
    MapKey(SCAN_Q, GMWIN_KEY_ATTRIBUTES);
    const unsigned attributes = DialogShow(m_view, DLG_ATTRIBUTES, true, nullptr);
    ASSERT_NE(attributes, 0u);
    ASSERT_TRUE(StepUntil([&] {
        const wchar_t* title = FrameGetTitle(attributes);
        return title && wcscmp(title, L"Attributes") == 0;
    }, 50));
    const wchar_t* hotkey = FrameGetHotkey(attributes);
    EXPECT_STREQ(hotkey ? hotkey : L"(null)", L"Q");
    // The inventory has no title; its key is I by default.
    const unsigned inventory = DialogShow(m_view, DLG_INVENTORY, true, nullptr);
    Step();
    const wchar_t* byDefault = FrameGetHotkey(inventory);
    EXPECT_STREQ(byDefault ? byDefault : L"(null)", L"I");

    MapKey(SCAN_I, 'I');                    // its own code: bound to nothing
    MapKey(SCAN_Q, GMWIN_KEY_INVENTORY);
    DialogRefreshTitles(m_view);
    ASSERT_TRUE(StepUntil([&] {
        const wchar_t* key = FrameGetHotkey(inventory);
        return key && wcscmp(key, L"Q") == 0;
    }, 50));
    EXPECT_STREQ(FrameGetTitle(attributes), L"Attributes");
}

// Closing everything spares the trade window and a window that refuses,
// then sets the chat's display state.
TEST_F(QvGmWindows, CloseAllSparesTheTradeWindow) {
    Create("chat", GmWinChatProc, {0, 0, 200, 100}, 0, nullptr, m_view, GM_VIEW_CODE_CHAT);
    for (unsigned row : {DLG_ATTRIBUTES, DLG_INVENTORY, DLG_TRADE, DLG_VENDOR})
        ASSERT_NE(DialogShow(m_view, row, true, nullptr), 0u);
    Log();
    s_gmWinRefuseClose = true;
    DialogCloseAll(m_view);
    EXPECT_EQ(Log(), "close?:26 close?:35 close?:72 raised:71 chat:70");
    EXPECT_EQ(DialogGetFrame(m_view, DLG_ATTRIBUTES), 0u);
    EXPECT_NE(DialogGetFrame(m_view, DLG_INVENTORY), 0u);
    EXPECT_NE(DialogGetFrame(m_view, DLG_TRADE), 0u);
    EXPECT_EQ(DialogGetFrame(m_view, DLG_VENDOR), 0u);
}

// At game-view creation the remembered windows come back: the minion
// roster (remembered and reopened without a start-menu item); a row with a
// start-menu item while the item is enabled (the inventory's is), its
// visible bit kept; a row not remembered never.
TEST_F(QvGmWindows, RememberedWindowsReopen) {
    PrefSetWindowVisible(GMWIN_PREF_MINIONS, true);
    PrefSetWindowVisible(GMWIN_PREF_INVENTORY, true);
    PrefSetWindowVisible(GMWIN_PREF_TRADE, true);
    DialogReopenRemembered(m_view);
    EXPECT_NE(DialogGetFrame(m_view, DLG_PARTY_MINIONS), 0u);
    EXPECT_NE(DialogGetFrame(m_view, DLG_INVENTORY), 0u);
    EXPECT_EQ(DialogGetFrame(m_view, DLG_TRADE), 0u);
    EXPECT_TRUE(PrefGetWindowVisible(GMWIN_PREF_INVENTORY));
    EXPECT_EQ(Log(), "create:35:0 create:46:0");
}

// A window that neither a form nor its preference places is centred as
// DialogShow opens it, before it is ever drawn: one the user sizes (the
// attributes, style 0x59) at two thirds of the view, one of its own size
// (the inventory, 0x41) at the size it asks for.  The form that the opener
// passes (as the trade's is) and a stored placement keep their places, and
// a window once placed is not placed again.
TEST_F(QvGmWindows, UnplacedWindowsAreCentredWhenShown) {
    FrameFormControl place[] = {{GM_VIEW_CODE_FIRST_WINDOW + DLG_TRADE, 12, 100, 300, 200,
                                 CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0}};
    const int32_t design[2] = {(int32_t)m_root.w, (int32_t)m_root.h};
    FrameRegisterForm(m_view, L"GmWinTest-Trade", design, 1, place);
    const unsigned attributes = DialogShow(m_view, DLG_ATTRIBUTES, true, nullptr);
    const unsigned inventory = DialogShow(m_view, DLG_INVENTORY, true, nullptr);
    const unsigned trade = DialogShow(m_view, DLG_TRADE, true, nullptr, L"GmWinTest-Trade");
    ASSERT_TRUE(attributes && inventory && trade);
    // Placed already: the scan finds nothing left to place.
    EXPECT_FALSE(UiCtlDlgPlaceUnplaced(attributes, DialogGetRow(DLG_ATTRIBUTES)->dialogStyle));
    EXPECT_FALSE(UiCtlDlgPlaceUnplaced(inventory, DialogGetRow(DLG_INVENTORY)->dialogStyle));
    Step();
    const FrameRectF view = RectOf(m_view);
    const float vw = view.x1 - view.x0, vh = view.y1 - view.y0;
    const FrameRectF insets = FrameGetClientRect(inventory);
    struct {
        unsigned window;
        float w, h;
    } cases[] = {{attributes, floorf(vw * 2 / 3), floorf(vh * 2 / 3)},
                 {inventory, 220 + insets.x0 + insets.x1, 160 + insets.y0 + insets.y1}};
    for (const auto& c : cases) {
        const FrameRectF r = RectOf(c.window);
        EXPECT_NEAR(r.x1 - r.x0, c.w, 1.0f) << FrameGetChildId(c.window);
        EXPECT_NEAR(r.y1 - r.y0, c.h, 1.0f) << FrameGetChildId(c.window);
        EXPECT_NEAR((r.x0 + r.x1) / 2, (view.x0 + view.x1) / 2, 1.0f) << FrameGetChildId(c.window);
        EXPECT_NEAR((r.y0 + r.y1) / 2, (view.y0 + view.y1) / 2, 1.0f) << FrameGetChildId(c.window);
        EXPECT_FALSE(UiCtlDlgPlaceUnplaced(c.window, DialogGetRow(DLG_ATTRIBUTES)->dialogStyle));
    }
    const FrameRectF t = RectOf(trade);
    EXPECT_NEAR(t.x0, view.x0 + 12, 1.0f);
    EXPECT_NEAR(t.y1, view.y1 - 100, 1.0f);
    EXPECT_NEAR(t.x1 - t.x0, 300, 1.0f);

    // A stored placement.
    DialogShow(m_view, DLG_ATTRIBUTES, false, nullptr);
    const PrefWindow stored = {PREF_WINDOW_PLACE_LEFT | PREF_WINDOW_PLACE_TOP, 100, 300, 500, 700};
    PrefSetWindow(GMWIN_PREF_ATTRIBUTES, &stored);
    const unsigned again = DialogShow(m_view, DLG_ATTRIBUTES, true, nullptr);
    ASSERT_NE(again, 0u);
    FramePlacement before, after;
    FrameGetPosition(again, &before);
    DialogPlaceUnplaced(m_view);
    FrameGetPosition(again, &after);
    EXPECT_EQ(before.flags, after.flags);
    EXPECT_FLOAT_EQ(before.p[0], after.p[0]);
    EXPECT_FLOAT_EQ(before.p[2], after.p[2]);
}
