// The chat input line on the real game view, with real keys and characters
// and the client's real game connection: what is typed goes out as game
// message 107 {target, text} through CommSendChat as the test game server
// decodes it, composed with the tab's designator or as a whisper (a
// table); blank lines send nothing and add no history; the history keys
// walk the sent texts; the local commands run instead of sending (a
// table: the opened address is the posted UI message 0x1000017B); the
// character check marks the text, names the failure in a tip and holds the
// send keys; inserted texts join the line or are refused with a notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ctledit.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "net/msg/msgconn.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/chat/ctedit.h"
#include "qv/comm/commcli.h"
#include "qv/ui/game/gmchat.h"
#include "qv/ui/game/gmchatint.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uigame.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : unsigned {
    CHI_MSG_CHAT = 107,
    CHI_UI_HELP = 0x10000096,
    CHI_UI_VOTE = 0x1000006D,
    CHI_UI_TOGGLE_EXAMINE = 0x10000092,
    CHI_TIP_CHILD = 0x1000000,
    CHI_VOTE_WINDOW = 56 + 18,
};

// The UI messages the input line posts or broadcasts, as heard.
std::vector<std::string> s_chiHeard;

int ChiListener(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case UI_MSG_OPEN_URL:
            s_chiHeard.push_back(std::string("url:") + (param1 ? (const char*)param1 : ""));
            return 1;
        case CHI_UI_HELP:
            s_chiHeard.push_back("help");
            return 1;
        case CHI_UI_TOGGLE_EXAMINE:
            s_chiHeard.push_back("toggleexamine");
            return 1;
        case CHI_UI_VOTE: {
            const CharUiNamedValue* r = reinterpret_cast<const CharUiNamedValue*>(param1);
            std::string name;
            for (const wchar_t* p = r && r->name ? r->name : L""; *p; ++p)
                name += (char)*p;
            s_chiHeard.push_back("vote:" + std::to_string(r ? r->kind : 99) + ":" + name);
            return 1;
        }
        case COMM_MSG_CHAT_OUTPUT: {
            const CommChatOutput* r = reinterpret_cast<const CommChatOutput*>(param1);
            if (r && r->commType == COMM_TYPE_FRIEND)
                s_chiHeard.push_back("notice7");
            return 1;
        }
        default:
            return FrameDefProc(hdr, param1, param2);
    }
}

class QvUiGmChatInput : public GmViewScreenTest {
protected:
    QvUiGmChatInput() { m_stringsPerFile = 100300; }

    void BeforeWorld() override {
        std::vector<std::wstring> strings(m_stringsPerFile);
        for (unsigned id : {722u, 723u, 724u, 725u, 726u, 727u, 16194u})
            strings[id] = L"Tab " + std::to_wstring(id);
        strings[714] = L"Not in this territory";
        strings[715] = L"Invalid character";
        strings[8] = L"%str1%";
        strings[1643] = L"<a=1>%str1%</a>: <quote>%str2%";
        strings[75647] = L"Equip";
        strings[75648] = L"Skill";
        strings[100270] = L"<c=%str1%>[%str2%]</c>";
        strings[100275] = L"%str1%:%str2%";
        strings[1634] = L"%str1%:%str2% %str3%";
        for (unsigned id : {718u, 717u, 720u, 721u, 27504u, 716u})
            strings[id] = L"F" + std::to_wstring(id);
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
        s_chiHeard.clear();
    }
    void OnPrefs() override {
        PrefSetValue(GM_CHAT_PREF_VALUE_STATE, 1);
        PrefSetValue(GM_CHAT_PREF_VALUE_TAB, 0);
        PrefSetFlag(GM_CHAT_PREF_FLAG_OUTPOST_HINT, 0);
    }
    void BeforeGame() override {
        MissionCliGetContext()->mapKind = MISSION_MAP_GAME;
        MissionCliGetContext()->playerFlags = 0;
    }
    void AfterWorld() override {
        ChatEditResetState(false);
        FormResetAll();
        MissionCliGetContext()->playerFlags = 0;
    }
    void OpenView() {
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        m_chat = FrameGetChild(m_view, CHI_CHAT_FRAME);
        ASSERT_NE(0u, m_chat);
        m_listener = Create("Listener", ChiListener, {0, 0, 1, 1});
        for (unsigned msg : {(unsigned)UI_MSG_OPEN_URL, (unsigned)CHI_UI_HELP, (unsigned)CHI_UI_VOTE,
                             (unsigned)CHI_UI_TOGGLE_EXAMINE, (unsigned)COMM_MSG_CHAT_OUTPUT})
            FrameRegisterMessage(m_listener, msg);
        Step();
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_chat, id); }
    unsigned Message() const { return Child(GM_CHAT_CHILD_EDIT_MESSAGE); }
    std::wstring Text(unsigned id) const {
        wchar_t buffer[256] = {};
        CtlEditGetText(Child(id), 256, buffer);
        return buffer;
    }
    void SelectTab(int tab, const wchar_t* name = L"") {
        if (tab == (int)CHAT_TAB_WHISPER) {
            FrameSendMessage(m_chat, GM_CHAT_MSG_WHISPER, (uintptr_t)name, 0);
        } else {
            Click(FrameGetChild(Child(GM_CHAT_CHILD_TABS), ~(unsigned)tab));
        }
        Step();
    }
    // Types into the message line and presses Enter (a text beyond ASCII,
    // which the test keyboard cannot type, is put in as a whole).
    void TypeAndSend(const wchar_t* text) {
        FrameSetFocus(Message());
        Step();
        bool ascii = true;
        for (const wchar_t* p = text; *p; ++p)
            ascii = ascii && *p < 128;
        if (ascii)
            Type(text);
        else
            CtlEditSetText(Message(), text);
        Step();
        Key(SCAN_ENTER);
        Step();
    }
    // Waits for the chat message the server decoded after `before` of them.
    bool Sent(unsigned before) {
        return m_world.m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_world.m_session->flushQueue);
            return m_world.m_server.Count(CHI_MSG_CHAT) > before;
        });
    }
    unsigned SentCount() {
        for (int i = 0; i < 4; ++i) {
            MsgFlushQueueFlush(m_world.m_session->flushQueue);
            Step();
        }
        return m_world.m_server.Count(CHI_MSG_CHAT);
    }
    std::wstring LastSent() { return m_world.m_server.Last(CHI_MSG_CHAT).Text(8); }
    std::vector<std::string> Heard() {
        std::vector<std::string> out;
        out.swap(s_chiHeard);
        return out;
    }

    enum : unsigned { CHI_CHAT_FRAME = 12 };
    unsigned m_chat = 0;
    unsigned m_listener = 0;
};

}  // namespace

// The real road: typed characters and Enter in the game window, the
// composed text decoded by the server from message 107.
TEST_F(QvUiGmChatInput, TypedTextsGoOutComposedForTheirTab) {
    OpenView();
    struct Case {
        int tab;
        const wchar_t* name;
        const wchar_t* typed;
        const wchar_t* sent;
    } cases[] = {
        {0, L"", L"hello all", L"!hello all"},
        {1, L"", L"hi", L"%hi"},
        {2, L"", L"hi", L"@hi"},
        {3, L"", L"hi", L"#hi"},
        {4, L"", L"hi", L"$hi"},
        {5, L"Ab", L"hi", L"\"Ab,hi"},
        {5, L"Ab", L"#x", L"#x"},            // a typed designator wins, no name
        {0, L"", L"@guild", L"@guild"},
        {3, L"", L"/who", L"/who"},          // the server's own command
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.tab));
        SelectTab(k.tab, k.name);
        const unsigned before = m_world.m_server.Count(CHI_MSG_CHAT);
        TypeAndSend(k.typed);
        ASSERT_TRUE(Sent(before));
        EXPECT_EQ(std::wstring(k.sent), LastSent());
        EXPECT_EQ(0u, m_world.m_server.Last(CHI_MSG_CHAT).U32(4)) << "no target";
        EXPECT_EQ(L"", Text(GM_CHAT_CHILD_EDIT_MESSAGE));
        // The edit store follows the cleared line, so a new chat window
        // does not bring the sent text back.
        TArray<wchar_t> stored;
        unsigned focus = 0;
        ChatEditGetMessage(&stored, &focus);
        EXPECT_EQ(std::wstring(L""), stored.Count() ? stored.Ptr() : L"");
    }
}

// Blank texts send nothing and stay out of the history; Up (key 31)
// recalls older lines and Down (key 28) newer ones, the newest not
// repeated.
TEST_F(QvUiGmChatInput, BlankTextsSendNothingAndHistoryKeysWalk) {
    OpenView();
    const unsigned before = SentCount();
    TypeAndSend(L"/   ");
    TypeAndSend(L"");
    SelectTab(0);
    TypeAndSend(L"   ");
    EXPECT_EQ(before, SentCount());
    TypeAndSend(L"one");
    TypeAndSend(L"two");
    // "two" again from the history: sent, not kept twice.
    FrameSetFocus(Message());
    Step();
    Key(SCAN_UP);
    EXPECT_EQ(L"two", Text(GM_CHAT_CHILD_EDIT_MESSAGE));
    Key(SCAN_ENTER);
    Step();
    EXPECT_EQ(before + 3, SentCount());
    FrameSetFocus(Message());
    Step();
    Key(SCAN_UP);
    EXPECT_EQ(L"two", Text(GM_CHAT_CHILD_EDIT_MESSAGE));
    Key(SCAN_UP);
    EXPECT_EQ(L"one", Text(GM_CHAT_CHILD_EDIT_MESSAGE)) << "the repeated newest is kept once";
    Key(SCAN_UP);
    EXPECT_EQ(L"one", Text(GM_CHAT_CHILD_EDIT_MESSAGE)) << "the oldest stays";
    Key(SCAN_DOWN);
    EXPECT_EQ(L"two", Text(GM_CHAT_CHILD_EDIT_MESSAGE));
    // On a fresh line Down has nothing newer to bring.
    Key(SCAN_ENTER);
    Step();
    FrameSetFocus(Message());
    Step();
    Key(SCAN_DOWN);
    EXPECT_EQ(L"", Text(GM_CHAT_CHILD_EDIT_MESSAGE)) << "Down on a fresh line";
}

// Local commands in any letter case run here instead of going out.
TEST_F(QvUiGmChatInput, LocalCommandsRunInsteadOfSending) {
    OpenView();
    struct Case {
        int tab;
        const wchar_t* name;
        const wchar_t* typed;
        const char* heard;      // empty: sent to the server as typed
    } cases[] = {
        {0, L"", L"/wiki foo bar", "url:"},
        {0, L"", L"/WiKi", "url:"},
        {0, L"", L"/help", "help"},
        {0, L"", L"/AIDE", "help"},
        {0, L"", L"/\x30D8\x30EB\x30D7", "help"},
        {0, L"", L"/report", ""},
        {0, L"", L"/.examine", ""},          // developer commands need the flag
        {0, L"", L"/.toggleexamine", ""},
        {5, L"Cole", L"/report now", ""},
        {5, L"Cole", L"/report", "vote:0:Cole"},   // last: the vote window opens over the chat
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.heard) + " " + std::to_string(k.tab));
        SelectTab(k.tab, k.name);
        Heard();
        const unsigned before = SentCount();
        TypeAndSend(k.typed);
        const std::vector<std::string> heard = Heard();
        if (*k.heard) {
            ASSERT_EQ(1u, heard.size());
            EXPECT_EQ(0u, heard[0].find(k.heard)) << heard[0];
            EXPECT_EQ(before, SentCount());
            if (heard[0].find("vote:") == 0) {
                // The game view opens the vote window (row 56, child 74).
                Step();
                EXPECT_NE(0u, FrameGetChild(m_view, CHI_VOTE_WINDOW));
            }
        } else {
            EXPECT_TRUE(heard.empty()) << heard[0];
            ASSERT_TRUE(Sent(before));
            EXPECT_EQ(std::wstring(k.typed), LastSent());
        }
    }
}

// The wiki search text is escaped into the address; without text the
// help address opens.
TEST_F(QvUiGmChatInput, WikiAddressesAreEscaped) {
    OpenView();
    TypeAndSend(L"/wiki foo bar&x=<1>");
    std::vector<std::string> heard = Heard();
    ASSERT_EQ(1u, heard.size());
    EXPECT_NE(std::string::npos, heard[0].find("foo+bar%26x%3D%3C1%3E")) << heard[0];
    TypeAndSend(L"/wiki");
    heard = Heard();
    ASSERT_EQ(1u, heard.size());
    EXPECT_GT(heard[0].size(), 4u);
}

TEST_F(QvUiGmChatInput, DeveloperCommandsWithThePlayerFlag) {
    MissionCliGetContext()->playerFlags = 0;
    OpenView();
    MissionCliGetContext()->playerFlags = 0x8;      // bit 3
    const unsigned before = SentCount();
    TypeAndSend(L"/.ToggleExamine");
    EXPECT_EQ(std::vector<std::string>{"toggleexamine"}, Heard());
    // ".chatDump" writes the log's file: handled here, nothing sent.
    TypeAndSend(L"/.chatDump");
    EXPECT_EQ(before, SentCount());
    // ".examine" without a manual target is not handled: sent.
    TypeAndSend(L"/.examine");
    ASSERT_TRUE(Sent(before));
    EXPECT_EQ(L"/.examine", LastSent());
}

// The check runs for the channel: a character of no class (715) wins over
// one the territory does not allow (714); the tip names it and the send
// keys keep the text; the whisper channel is unrestricted; a clean text
// removes the tip and sends.
TEST_F(QvUiGmChatInput, RejectedCharactersHoldTheSendKeys) {
    GcSetTerritoryValue(0);
    OpenView();
    struct Case {
        int tab;
        const wchar_t* text;
        const wchar_t* tip;     // null: none
    } cases[] = {
        {0, L"ok\xE000", L"Invalid character"},
        {0, L"ok\xAC00", L"Not in this territory"},
        {0, L"\xAC00\xE000", L"Invalid character"},
        {5, L"ok\xE000\xAC00", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.tab));
        SelectTab(k.tab, L"Ab");
        FrameSetFocus(Message());
        CtlEditSetText(Message(), L"");
        FrameBroadcastMessage(GM_CHAT_UI_INSERT_TEXT, (uintptr_t)k.text, 0);   // as other windows put text in
        Step();
        Step();
        const unsigned tip = FrameGetChild(Message(), CHI_TIP_CHILD);
        if (!k.tip) {
            EXPECT_EQ(0u, tip);
            continue;
        }
        ASSERT_NE(0u, tip);
        EXPECT_EQ(std::wstring(k.tip), MlTextOf(tip));
        const unsigned before = SentCount();
        Key(SCAN_ENTER);
        Step();
        EXPECT_EQ(before, SentCount());
        EXPECT_EQ(std::wstring(k.text), Text(GM_CHAT_CHILD_EDIT_MESSAGE));
    }
    SelectTab(0);
    FrameSetFocus(Message());
    CtlEditSetText(Message(), L"");
    FrameBroadcastMessage(GM_CHAT_UI_INSERT_TEXT, (uintptr_t)L"ok\xE000", 0);
    Step();
    ASSERT_NE(0u, FrameGetChild(Message(), CHI_TIP_CHILD));
    Key(SCAN_BACKSPACE);       // typing runs the check again
    Step();
    EXPECT_EQ(L"ok", Text(GM_CHAT_CHILD_EDIT_MESSAGE));
    EXPECT_EQ(0u, FrameGetChild(Message(), CHI_TIP_CHILD));
    const unsigned before = SentCount();
    Key(SCAN_ENTER);
    ASSERT_TRUE(Sent(before));
    EXPECT_EQ(L"!ok", LastSent());
}

// Inserting: 100 + 21 characters is refused with notice 63457 on comm type
// 7; 100 + 20 gives 120; a collapsed window opens.
TEST_F(QvUiGmChatInput, InsertedTextsJoinOrAreRefused) {
    OpenView();
    FrameSendMessage(m_chat, GM_CHAT_MSG_COLLAPSE, 0, 0);
    Step();
    const std::wstring hundred(100, L'a');
    CtlEditSetText(Message(), hundred.c_str());
    Heard();
    const std::wstring tooLong(21, L'b'), fits(20, L'c');
    FrameBroadcastMessage(GM_CHAT_UI_INSERT_TEXT, (uintptr_t)tooLong.c_str(), 0);
    Step();
    int collapsed = -1;
    FrameSendMessage(m_chat, GM_CHAT_MSG_IS_COLLAPSED, 0, (uintptr_t)&collapsed);
    EXPECT_EQ(0, collapsed);
    EXPECT_EQ(std::vector<std::string>{"notice7"}, Heard());
    EXPECT_EQ(hundred, Text(GM_CHAT_CHILD_EDIT_MESSAGE));
    FrameBroadcastMessage(GM_CHAT_UI_INSERT_TEXT, (uintptr_t)fits.c_str(), 0);
    Step();
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(hundred + fits, Text(GM_CHAT_CHILD_EDIT_MESSAGE));
}

// Escape clears the line, resets the history and collapses from state 2.
TEST_F(QvUiGmChatInput, EscapeClearsAndCollapsesFromTyping) {
    PrefSetValue(GM_CHAT_PREF_VALUE_STATE, 2);
    OpenView();
    FrameSetFocus(Message());
    Step();
    Type(L"draft");
    Step();
    Key(SCAN_ESCAPE);
    Step();
    EXPECT_EQ(L"", Text(GM_CHAT_CHILD_EDIT_MESSAGE));
    int collapsed = -1;
    FrameSendMessage(m_chat, GM_CHAT_MSG_IS_COLLAPSED, 0, (uintptr_t)&collapsed);
    EXPECT_EQ(1, collapsed);
    EXPECT_FALSE(FrameHasFocus(Message()));
}

// A tab hot key typed into the empty message line selects its tab, and the
// character the key makes is swallowed; in a line with text it is typed.
TEST_F(QvUiGmChatInput, TabHotKeyInAnEmptyLine) {
    OpenView();
    FrameSetFocus(Message());
    Step();
    KeyDown(SCAN_SHIFT);
    KeyDown(0x04);              // '3' with Shift: '#'
    Step();
    KeyUp(0x04);
    KeyUp(SCAN_SHIFT);
    Step();
    int tab = -1;
    FrameSendMessage(Child(GM_CHAT_CHILD_TABS), CTL_PAGE_MSG_CURRENT, 0, (uintptr_t)&tab);
    EXPECT_EQ(3, tab);
    EXPECT_EQ(L"", Text(GM_CHAT_CHILD_EDIT_MESSAGE));
    Char(L'a');
    Step();
    EXPECT_EQ(L"a", Text(GM_CHAT_CHILD_EDIT_MESSAGE));
}

// "chat.bmp": state 1 with its tabs and filter bar, lines of three
// channels in their colours with time stamps, one holding a template
// link, and the warning tip on the input line.
TEST_F(QvUiGmChatInput, Screenshot) {
    PrefSetFlag(86, 1);
    OpenView();
    const struct {
        unsigned comm;
        const wchar_t* name;
        const wchar_t* text;
    } lines[] = {
        {3, L"Mara", L"anyone for the north gate?"},
        {9, L"Tolle", L"guild hall at eight"},
        {0, L"Ann", L"my build [Runner;OQAAAAAAAAAAAAAA] works"},
        {11, L"Cole", L"wait here"},
    };
    for (const auto& l : lines) {
        const std::wstring coded = TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, l.text, 0u);
        const CharUiCodedFromName r = {l.comm, coded.c_str(), l.name, L""};
        FrameBroadcastMessage(CHAR_UI_CODED_FROM_NAME, (uintptr_t)&r, 0);
        Step();
    }
    FrameSetFocus(Message());
    FrameBroadcastMessage(GM_CHAT_UI_INSERT_TEXT, (uintptr_t)L"bad \xE000 char", 0);
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_NE(0u, FrameGetChild(Message(), CHI_TIP_CHILD));
    // Beside the line towards the middle of the screen: right of it and
    // above it for a line in the lower left.
    const FrameRectF tip = RectOf(FrameGetChild(Message(), CHI_TIP_CHILD));
    const FrameRectF line = RectOf(Message());
    // (the line's client area lies a few units inside its rectangle)
    EXPECT_NEAR(line.x1, tip.x0, 8.0f);
    EXPECT_NEAR(line.y1, tip.y0, 8.0f);
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "chat.bmp"));
    PrefSetFlag(86, 0);
}

// The line's text takes its tab's colour (asked of the chat frame by the
// edit's notification 12); a command or a text the check refuses is white.
TEST_F(QvUiGmChatInput, TypedTextTakesItsTabsColour) {
    OpenView();
    const uint32_t colours[CHAT_TABS] = {0xFFFFFFFFu, 0xFFFFC060u, 0xFF00FF60u,
                                         0xFF80C0FFu, 0xFFFFC0C4u, 0xFFE0E0E0u};
    auto colourOf = [&](const wchar_t* text) {
        CtlEditSetText(Message(), text);
        uint32_t colour = 0;
        FrameNotify(Message(), 12, (uintptr_t)&colour, 0);
        return colour;
    };
    for (int tab = 0; tab < (int)CHAT_TABS; ++tab) {
        SCOPED_TRACE(tab);
        SelectTab(tab, L"Ab");
        EXPECT_EQ(colours[tab], colourOf(L"hi"));
        EXPECT_EQ(0xFFFFFFFFu, colourOf(L"/who"));
    }
    CtlEditSetText(Message(), L"");
}
