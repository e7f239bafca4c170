// The chat window on the real game view, driven by real keys, clicks and
// characters.  The window comes back in the state and tab the preferences
// remember, with the unsent text of the chat client's edit store; its
// states show the children and forms they stand for; the tabs follow the
// guild and observer state (a table); the tab hot keys and the command key
// reach it through the frame system's key remap, and the character a hot
// key makes is dropped, never typed, while the next one is typed.  A
// window built before the chat client's edit store started has empty lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlpage.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frametext.h"
#include "engine/frame/framekey.h"
#include "engine/text/text.h"
#include "qv/chat/ctchatlog.h"
#include "qv/chat/ctedit.h"
#include "qv/ui/game/gmchat.h"
#include "qv/ui/game/gmchatint.h"
#include "qv/ui/game/gmchatlog.h"
#include "qv/ui/uigame.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

// The label a tab button draws (message 79), kept by frame.
std::wstring s_chwLabel;
int ChwLabelProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == CTL_BTN_MSG_DRAW_LABEL && param1)
        if (const FrameTextRecord* r = reinterpret_cast<const FrameTextRecord*>(param1))
            if (r->text)
                s_chwLabel = r->text;
    return FrameDefProc(hdr, param1, param2);
}

enum : unsigned {
    CHW_SCAN_2 = 0x03,
    CHW_SCAN_5 = 0x06,
    CHW_SCAN_SLASH = 0x35,
    CHW_SCAN_F5 = 0x3F,
};

class QvUiGmChatWindow : public GmViewScreenTest {
protected:
    QvUiGmChatWindow() { m_stringsPerFile = 17408; }

    void BeforeWorld() override {
        std::vector<std::wstring> strings(m_stringsPerFile);
        for (unsigned id : {722u, 723u, 724u, 725u, 726u, 727u, 16194u})
            strings[id] = L"Tab " + std::to_wstring(id);
        SetStrings(0, strings);
        const std::wstring forms = m_dir.file(L"chatforms.txt");
        const std::wstring text = std::wstring(1, (wchar_t)0xFEFF) +
                                  L"[GmView]\r\nDefSize=1024,768\r\nChat=12,520,420,170,LB\r\n" +
                                  TestUiChatPartyForms();
        FILE* f = _wfopen(forms.c_str(), L"wb");
        ASSERT_TRUE(f);
        fwrite(text.data(), sizeof(wchar_t), text.size(), f);
        fclose(f);
        FrameLoadFormFile(forms.c_str());
        ChatEditResetState(false);
    }
    void OnPrefs() override {
        PrefSetValue(GM_CHAT_PREF_VALUE_STATE, 1);
        PrefSetValue(GM_CHAT_PREF_VALUE_TAB, 3);
        PrefSetFlag(GM_CHAT_PREF_FLAG_OUTPOST_HINT, 0);
    }
    void BeforeGame() override {
        MissionCliGetContext()->mapKind = MISSION_MAP_GAME;
        MissionCliGetContext()->playerFlags = 0;
    }
    void AfterWorld() override {
        ChatEditResetState(true);
        FormResetAll();
    }
    // The game view with its heads-up display (the chat among it).
    void OpenView() {
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        m_chat = FrameGetChild(m_view, GM_VIEW_CODE_CHAT_FRAME);
        ASSERT_NE(0u, m_chat);
        Step();
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_chat, id); }
    bool Shown(unsigned id) const { return Child(id) && FrameIsShown(Child(id)); }
    int CurrentTab() const {
        int code = -1;
        FrameSendMessage(Child(GM_CHAT_CHILD_TABS), CTL_PAGE_MSG_CURRENT, 0, (uintptr_t)&code);
        return code;
    }
    bool TabEnabled(int tab) const {
        unsigned enabled = 0;
        FrameSendMessage(Child(GM_CHAT_CHILD_TABS), CTL_PAGE_MSG_ENABLED, (uintptr_t)tab, (uintptr_t)&enabled);
        return enabled != 0;
    }
    std::wstring Text(unsigned id) const {
        wchar_t buffer[256] = {};
        CtlEditGetText(Child(id), 256, buffer);
        return buffer;
    }
    bool Collapsed() const {
        int answer = -1;
        FrameSendMessage(m_chat, GM_CHAT_MSG_IS_COLLAPSED, 0, (uintptr_t)&answer);
        return answer == 1;
    }
    // What each state shows: the filter bar in state 1, the tab bar in 1
    // and 2, the message line in 1 and 2, the name line in the whisper tab.
    void ExpectShows(int state, int tab) {
        SCOPED_TRACE("state " + std::to_string(state) + " tab " + std::to_string(tab));
        EXPECT_EQ(state == 1, Shown(GM_CHAT_CHILD_FILTERS));
        EXPECT_EQ(state != 0, Shown(GM_CHAT_CHILD_TABS));
        EXPECT_EQ(state != 0, Shown(GM_CHAT_CHILD_EDIT_MESSAGE));
        EXPECT_EQ(state != 0 && tab == 5, Shown(GM_CHAT_CHILD_EDIT_NAME));
        EXPECT_TRUE(Shown(GM_CHAT_CHILD_LOG));
        EXPECT_EQ(state == 0, Collapsed());
        EXPECT_EQ((unsigned)state, PrefGetValue(GM_CHAT_PREF_VALUE_STATE));
        if (state != 0) {
            EXPECT_EQ(tab, CurrentTab());
        }
    }

    enum : unsigned { GM_VIEW_CODE_CHAT_FRAME = 12 };
    unsigned m_chat = 0;
};

}  // namespace

// The remembered state and tab come back; the state button and the game
// view's messages switch states; the whisper tab shows the name line with
// the form that places it and gives the name's length to the message limit.
TEST_F(QvUiGmChatWindow, StatesFormsAndLimits) {
    OpenView();
    ExpectShows(1, 3);
    // The message line spans the window below the filter bar.
    const FrameRectF open = RectOf(Child(GM_CHAT_CHILD_EDIT_MESSAGE));
    const FrameRectF bar = RectOf(Child(GM_CHAT_CHILD_FILTERS));
    EXPECT_NEAR(bar.x1 - bar.x0, open.x1 - open.x0, 1.0f);
    EXPECT_LT(open.y1, bar.y0 + 1.0f);

    // The game view collapses it; the state button opens it with filters.
    FrameSendMessage(m_chat, GM_CHAT_MSG_COLLAPSE, 0, 0);
    Step();
    ExpectShows(0, 3);
    FrameSendMessage(m_chat, GM_CHAT_MSG_OPEN_TYPING, 0, 0);
    Step();
    ExpectShows(2, 3);
    FrameSendMessage(m_chat, GM_CHAT_MSG_OPEN, 0, 0);      // only when collapsed
    Step();
    ExpectShows(2, 3);
    Click(Child(GM_CHAT_CHILD_STATE_BUTTON));
    Step();
    ExpectShows(0, 3);
    FrameSendMessage(m_chat, GM_CHAT_MSG_OPEN, 0, 0);
    Step();
    ExpectShows(1, 3);

    // The limit: 120 characters, in the whisper tab 120 minus the name.
    const std::wstring longText(200, L'x');
    CtlEditSetText(Child(GM_CHAT_CHILD_EDIT_MESSAGE), longText.c_str());
    EXPECT_EQ(120u, Text(GM_CHAT_CHILD_EDIT_MESSAGE).size());
    FrameSendMessage(m_chat, GM_CHAT_MSG_WHISPER, (uintptr_t)L"Mara Kell [guild]", 0);
    Step();
    ExpectShows(1, 5);
    EXPECT_EQ(L"Mara Kell", Text(GM_CHAT_CHILD_EDIT_NAME));
    EXPECT_EQ(L"", Text(GM_CHAT_CHILD_EDIT_MESSAGE));
    EXPECT_EQ(5u, PrefGetValue(GM_CHAT_PREF_VALUE_TAB));
    CtlEditSetText(Child(GM_CHAT_CHILD_EDIT_MESSAGE), longText.c_str());
    EXPECT_EQ(119u - 9u, Text(GM_CHAT_CHILD_EDIT_MESSAGE).size());
    const FrameRectF name = RectOf(Child(GM_CHAT_CHILD_EDIT_NAME));
    const FrameRectF message = RectOf(Child(GM_CHAT_CHILD_EDIT_MESSAGE));
    EXPECT_LT(name.x1, message.x0 + 1.0f);
    EXPECT_TRUE(FrameHasFocus(Child(GM_CHAT_CHILD_EDIT_MESSAGE)));

    // A name clicked in the log starts a whisper to it.
    FrameNotify(Child(GM_CHAT_CHILD_LOG), 6, (uintptr_t)L"Ole Dahl (3)", 0);
    Step();
    EXPECT_EQ(L"Ole Dahl", Text(GM_CHAT_CHILD_EDIT_NAME));

    // Clicking a tab selects it and leaves the whisper form.
    Click(FrameGetChild(Child(GM_CHAT_CHILD_TABS), ~0u));
    Step();
    ExpectShows(1, 0);
    EXPECT_EQ(0u, PrefGetValue(GM_CHAT_PREF_VALUE_TAB));
}

// The filter buttons show the channels whose hide flag is clear; clicking
// one sets its channel's flag, clicking again clears it.
TEST_F(QvUiGmChatWindow, FilterButtonsWriteHideFlags) {
    PrefSetFlag(ChatGetCommTypeFilterFlag(3), 0);
    PrefSetFlag(ChatGetCommTypeFilterFlag(9), 1);
    OpenView();
    const unsigned filters = Child(GM_CHAT_CHILD_FILTERS);
    ASSERT_NE(0u, filters);
    int checked = -1;
    FrameSendMessage(FrameGetChild(filters, 1), CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    EXPECT_EQ(0, checked);                              // channel 9 hidden
    FrameSendMessage(FrameGetChild(filters, 0), CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    EXPECT_EQ(1, checked);
    // Six equal cells, left to right.
    const FrameRectF bar = RectOf(filters);
    const FrameRectF first = RectOf(FrameGetChild(filters, 0)), last = RectOf(FrameGetChild(filters, 5));
    const float cell = (bar.x1 - bar.x0) / 6;
    EXPECT_NEAR(cell, first.x1 - first.x0, 1.0f);
    EXPECT_NEAR(5 * cell, last.x0 - first.x0, 1.0f);
    const unsigned flag3 = ChatGetCommTypeFilterFlag(3);
    // The pointer comes to the button before pressing it, as a hand does
    // (a pointer left elsewhere by an earlier test is not over it yet).
    const FramePointF at = CentreOf(FrameGetChild(filters, 0));
    MouseMove(at.x, at.y);
    Step();
    Click(FrameGetChild(filters, 0));
    Step();
    EXPECT_EQ(1u, PrefGetFlag(flag3));
    Click(FrameGetChild(filters, 0));
    Step();
    EXPECT_EQ(0u, PrefGetFlag(flag3));
    Click(FrameGetChild(filters, 1));
    Step();
    EXPECT_EQ(0u, PrefGetFlag(ChatGetCommTypeFilterFlag(9)));
}

// Tabs by guild and observer state: the guild tabs (1, 2) are disabled
// outside a guild, the tabs 0 and 4 while observing; a selected tab that is
// disabled gives way to the first enabled one, any other stays; tab 3 takes
// its observer title.
TEST_F(QvUiGmChatWindow, TabsByGuildAndObserverState) {
    OpenView();
    struct Case {
        bool observing, inGuild;
        int selected;
        const char* enabled;   // per tab 0-5
        int after;
    } cases[] = {
        {false, true, 1, "111111", 1},  {false, false, 1, "100111", 0}, {false, false, 3, "100111", 3},
        {false, true, 2, "111111", 2},  {true, true, 0, "011101", 1},   {true, true, 4, "011101", 1},
        {true, false, 2, "000101", 3},  {true, false, 5, "000101", 5},  {false, true, 5, "111111", 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("observing ") + (k.observing ? "1" : "0") + " guild " + (k.inGuild ? "1" : "0") +
                     " tab " + std::to_string(k.selected));
        // Select the tab with everything enabled first.
        MissionCliGetContext()->playerFlags = 0;
        FrameBroadcastMessage(GM_CHAT_UI_GUILD_JOINED, 0, 0);
        Step();
        Click(FrameGetChild(Child(GM_CHAT_CHILD_TABS), ~(unsigned)k.selected));
        Step();
        ASSERT_EQ(k.selected, CurrentTab());
        MissionCliGetContext()->playerFlags = k.observing ? (uint32_t)PLAYER_FLAG_OBSERVER : 0u;
        FrameBroadcastMessage(k.inGuild ? GM_CHAT_UI_GUILD_JOINED : GM_CHAT_UI_GUILD_LEFT, 0, 0);
        Step();
        std::string enabled;
        for (int tab = 0; tab < 6; ++tab)
            enabled += TabEnabled(tab) ? '1' : '0';
        EXPECT_EQ(k.enabled, enabled);
        EXPECT_EQ(k.after, CurrentTab());
        EXPECT_EQ((unsigned)k.after, PrefGetValue(GM_CHAT_PREF_VALUE_TAB));
        EXPECT_TRUE(Shown(GM_CHAT_CHILD_TABS));
    }
    // While observing the team tab shows its observer title.
    MissionCliGetContext()->playerFlags = PLAYER_FLAG_OBSERVER;
    FrameBroadcastMessage(GM_CHAT_UI_GUILD_JOINED, 0, 0);
    Step();
    const unsigned tab3 = FrameGetChild(Child(GM_CHAT_CHILD_TABS), ~3u);
    ASSERT_NE(0u, tab3);
    s_chwLabel.clear();
    FramePushClass(tab3, ChwLabelProbe, 0);
    FrameInvalidate(tab3);
    StepUntil([] { return !s_chwLabel.empty(); });
    EXPECT_EQ(L"Tab 724", s_chwLabel);
    MissionCliGetContext()->playerFlags = 0;
}

// The hot keys through the frame system's key dispatch and remap: Shift+5
// opens the collapsed window in state 2 on tab 1 and its '%' is not typed,
// while the next character is; the hot key of a disabled tab does nothing;
// the command key, bound to '/' through the key map, opens state 2 with "/";
// bound to a key without a character, it does not eat the next character.
TEST_F(QvUiGmChatWindow, HotKeysThroughTheKeyMap) {
    PrefSetValue(GM_CHAT_PREF_VALUE_STATE, 0);
    OpenView();
    ExpectShows(0, 3);
    // The key's character comes while the key is down.
    KeyDown(SCAN_SHIFT);
    KeyDown(CHW_SCAN_5);
    Step();
    KeyUp(CHW_SCAN_5);
    KeyUp(SCAN_SHIFT);
    Step();
    ExpectShows(2, 1);
    EXPECT_TRUE(FrameHasFocus(Child(GM_CHAT_CHILD_EDIT_MESSAGE)));
    EXPECT_EQ(L"", Text(GM_CHAT_CHILD_EDIT_MESSAGE));
    Char(L'a');
    Step();
    EXPECT_EQ(L"a", Text(GM_CHAT_CHILD_EDIT_MESSAGE));

    // Outside a guild tab 2's key (Shift+2) does nothing.
    FrameBroadcastMessage(GM_CHAT_UI_GUILD_LEFT, 0, 0);
    Step();
    EXPECT_EQ(0, CurrentTab());
    FrameSendMessage(m_chat, GM_CHAT_MSG_COLLAPSE, 0, 0);
    FrameSetFocus(0);
    Key(CHW_SCAN_2, SCREEN_SHIFT);
    Step();
    ExpectShows(0, 0);

    // The command key through the key map.
    MapKey(CHW_SCAN_SLASH, CHAT_KEY_COMMAND);
    KeyDown(CHW_SCAN_SLASH);
    Step();
    KeyUp(CHW_SCAN_SLASH);
    Step();
    ExpectShows(2, 0);
    EXPECT_EQ(L"/", Text(GM_CHAT_CHILD_EDIT_MESSAGE));
    EXPECT_TRUE(FrameHasFocus(Child(GM_CHAT_CHILD_EDIT_MESSAGE)));
    Char(L'w');
    Step();
    EXPECT_EQ(L"/w", Text(GM_CHAT_CHILD_EDIT_MESSAGE));

    // Bound to F5, which makes no character: the next character is typed.
    FrameSendMessage(m_chat, GM_CHAT_MSG_COLLAPSE, 0, 0);
    MapKey(CHW_SCAN_F5, CHAT_KEY_COMMAND);
    KeyDown(CHW_SCAN_F5);
    Step();
    KeyUp(CHW_SCAN_F5);
    Step();
    ExpectShows(2, 0);
    Char(L'x');
    Step();
    EXPECT_EQ(L"/x", Text(GM_CHAT_CHILD_EDIT_MESSAGE));
}

// The unsent text comes back from the edit store with its focus; a stored
// whisper tab comes back with the stored name, and without a name the
// window starts in tab 0.  In an outpost with the hint flag a collapsed
// window opens for typing.
TEST_F(QvUiGmChatWindow, RestoresUnsentTextAndTab) {
    struct Case {
        const wchar_t *message, *name;
        unsigned prefState, prefTab;
        bool outpostHint;
        int state, tab;
    } cases[] = {
        {L"hello there", L"Mara", 2, 5, false, 2, 5},
        {L"", L"", 1, 5, false, 1, 0},
        {L"", L"", 0, 2, true, 2, 2},
        {L"", L"", 7, 9, false, 0, 0},   // out-of-range preferences
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.prefState) + "/" + std::to_string(k.prefTab));
        if (unsigned old = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW))
            FrameDestroy(old);
        Step();
        ChatEditSetMessage(k.message, *k.message ? 1 : 0);
        ChatEditSetWhisperName(k.name, 0);
        PrefSetValue(GM_CHAT_PREF_VALUE_STATE, k.prefState);
        PrefSetValue(GM_CHAT_PREF_VALUE_TAB, k.prefTab);
        PrefSetFlag(GM_CHAT_PREF_FLAG_OUTPOST_HINT, k.outpostHint ? 1 : 0);
        MissionCliGetContext()->mapKind = k.outpostHint ? MISSION_MAP_OUTPOST : MISSION_MAP_GAME;
        OpenView();
        if (HasFatalFailure())
            return;
        ExpectShows(k.state, k.tab);
        EXPECT_EQ(std::wstring(k.message), Text(GM_CHAT_CHILD_EDIT_MESSAGE));
        EXPECT_EQ(std::wstring(k.name), Text(GM_CHAT_CHILD_EDIT_NAME));
        if (*k.message) {
            EXPECT_TRUE(FrameHasFocus(Child(GM_CHAT_CHILD_EDIT_MESSAGE)));
        }
    }
}

// Before the chat starts at login (or after it stopped) the edit store
// holds nothing: the window comes up with empty lines, without an
// assertion.
TEST_F(QvUiGmChatWindow, StoreNotStartedLeavesLinesEmpty) {
    ChatEditResetState(true);
    OpenView();
    ExpectShows(1, 3);
    EXPECT_EQ(L"", Text(GM_CHAT_CHILD_EDIT_MESSAGE));
    EXPECT_EQ(L"", Text(GM_CHAT_CHILD_EDIT_NAME));
}

// The tabs stand edge to edge and their art fills them: each label sits in
// the middle of its tab with a margin free of its ink at either side, so
// that neighbouring labels never run together.
TEST_F(QvUiGmChatWindow, TabLabelsKeepAMarginInsideTheirTabs) {
    OpenView();
    const unsigned tabs = Child(GM_CHAT_CHILD_TABS);
    ASSERT_NE(0u, tabs);
    auto inkIn = [&](const std::vector<uint32_t>& screen, const FrameRectF& r, float x0, float x1) {
        unsigned ink = 0;
        for (float y = r.y0 + 1; y < r.y1 - 1; y += 1)
            for (float x = x0; x < x1; x += 1)
                ink += (PixelAt(screen, x, y) & 0xC0C0C0) == 0xC0C0C0;   // the labels' light ink
        return ink;
    };
    std::vector<uint32_t> screen;
    // The labels decoded: every tab shows ink.
    StepUntil([&] {
        screen = Screen();
        for (int tab = 0; tab < 6; ++tab) {
            const FrameRectF r = RectOf(FrameGetChild(tabs, ~(unsigned)tab));
            if (!inkIn(screen, r, r.x0, r.x1))
                return false;
        }
        return true;
    }, 100);
    SaveScreen(screen, "chat_tabs.bmp");
    const float edge = GM_CHAT_TAB_MARGIN / 2.0f;
    std::vector<FrameRectF> rects;
    for (int tab = 0; tab < 6; ++tab)
        rects.push_back(RectOf(FrameGetChild(tabs, ~(unsigned)tab)));
    std::sort(rects.begin(), rects.end(), [](const FrameRectF& a, const FrameRectF& b) { return a.x0 < b.x0; });
    float right = 0;
    for (const FrameRectF& r : rects) {
        SCOPED_TRACE("tab at " + std::to_string(r.x0));
        EXPECT_GE(r.x0, right - 0.5f);
        right = r.x1;
        EXPECT_GT(inkIn(screen, r, r.x0 + edge, r.x1 - edge), 0u);
        EXPECT_EQ(0u, inkIn(screen, r, r.x0, r.x0 + edge));
        EXPECT_EQ(0u, inkIn(screen, r, r.x1 - edge, r.x1));
    }
}
