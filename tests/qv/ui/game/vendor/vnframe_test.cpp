// The merchant window on the real game view, the character client fed by
// the test game server's merchant scripts.  The main road: the server names
// a merchant and announces services, "Vendor" opens with one page per
// service in announcement order, titled by the page table; a page switch
// reaches every page, a page's exit closes the window, a new interaction
// starts it afresh and the large services get the large form.  Pages still
// interims make none; kind 7 opens nothing.
// The page protocol on a page class of the test: nothing pending without a
// request that went out, errors of the page's own kind only while pending
// (one error text, replaced), completion with the page's sound once.  The
// error texts are a table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uierror.h"
#include "qv/ui/uigame.h"
#include "support/testsupport.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    VNF_START = 1000,
    VNF_TEAM = 1,
    VNF_PLAYER = 3,
    VNF_AGENT = 40,
    VNF_MERCHANT = 41,
    VNF_MERCHANT_PLAYER = 4,
    VNF_BUY_ERROR_CHILD = 7,
    VNF_SELL_ERROR_CHILD = 5,
    VNF_BUY_SOUND = 144759,
    VNF_SELL_SOUND = 144761,
    VNF_GUILD_SOUND = 0,
    // The test page's messages.
    VNF_PAGE_MSG_ISSUE = 71,    // param2 uint32_t* result
    VNF_PAGE_MSG_EXIT = 72,
    VNF_PAGE_MSG_STATE = 73,    // param2 VnfPageState*
};

struct VnfPageState {
    uint32_t kind;
    bool begun;
    bool pending;
    unsigned switches;
};

// A merchant page as the real ones follow the protocol: bound to its
// record's kind with the buy or sell page's error child and sound, issuing
// one buy of item 77 for 10 gold on request.
class VnfPage final : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override {
        const VnServiceRecord* record = param ? *reinterpret_cast<const VnServiceRecord* const*>(param) : nullptr;
        m_kind = record ? record->service : 0;
        const bool sell = m_kind == CHAR_TRANSACTION_SELL;
        m_begun = m_protocol.Begin(m_frameId, record, m_kind, sell ? VNF_SELL_ERROR_CHILD : VNF_BUY_ERROR_CHILD,
                                   sell ? (unsigned)VNF_SELL_SOUND
                                        : m_kind == CHAR_TRANSACTION_BUY ? (unsigned)VNF_BUY_SOUND : 0u);
    }
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
        switch (hdr->msgId) {
        case VN_PAGE_MSG_SWITCHED:
            ++m_switches;
            return true;
        case VNF_PAGE_MSG_ISSUE: {
            const uint32_t item = 77, count = 1;
            const uint32_t result = m_protocol.Transact(0, 0, nullptr, nullptr, 10, 1, &item, &count);
            if (param2)
                *reinterpret_cast<uint32_t*>(param2) = result;
            return true;
        }
        case VNF_PAGE_MSG_EXIT:
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
            return true;
        case VNF_PAGE_MSG_STATE:
            if (param2)
                *reinterpret_cast<VnfPageState*>(param2) = {m_kind, m_begun, m_protocol.IsPending(), m_switches};
            return true;
        case VN_MSG_TRANSACTION_FAILED:
        case VN_MSG_TRANSACTION_DONE:
            m_protocol.OnMessage(hdr->msgId, param1);
            return true;
        default:
            return false;
        }
    }

    VnPageTransaction m_protocol;
    uint32_t m_kind = 0;
    bool m_begun = false;
    unsigned m_switches = 0;
};

int VnfPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnfPage>(hdr, param1, param2);
}

// Sound requests of the interface, by name.
std::vector<std::wstring> s_vnfSounds;
void VnfSoundHook(const wchar_t* name, bool) {
    s_vnfSounds.push_back(name ? name : L"");
}
std::wstring VnfSoundName(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    return path;
}

// The labels the page control's tabs draw (message 79), by tab frame.
std::map<unsigned, std::wstring> s_vnfLabels;
int VnfLabelProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == CTL_BTN_MSG_DRAW_LABEL && param1) {
        const FrameTextRecord* r = reinterpret_cast<const FrameTextRecord*>(param1);
        if (r->text)
            s_vnfLabels[hdr->frameId] = r->text;
    }
    return FrameDefProc(hdr, param1, param2);
}

class QvUiVendorWindow : public GmViewScreenTest {
protected:
    QvUiVendorWindow() { m_stringsPerFile = 32768; }

    void BeforeWorld() override {
        m_start = VNF_START;
        m_ground = 0;
        m_world.m_syncTextures = false;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[3] = L"Someone";
        strings[8] = L"%str1%";
        strings[964] = L"Buy";
        strings[1045] = L"Sell";
        strings[1023] = L"Register";
        strings[1084] = L"The merchant refused.";
        strings[1086] = L"Not enough room.";
        SetStrings(0, strings);
        const std::wstring forms = m_dir.file(L"vendorforms.txt");
        const std::wstring text = std::wstring(1, (wchar_t)0xFEFF) + TestUiVendorForms();
        FILE* f = _wfopen(forms.c_str(), L"wb");
        ASSERT_TRUE(f);
        fwrite(text.data(), sizeof(wchar_t), text.size(), f);
        fclose(f);
        FrameLoadFormFile(forms.c_str());
        for (uint32_t id : {(uint32_t)UI_DLG_ART_BODY_SIZE_BOTH, (uint32_t)UI_DLG_ART_TITLE, (uint32_t)UI_DLG_ART_CLOSE})
            ASSERT_TRUE(TestWriteArt(id, 128, 128, [id](unsigned, unsigned) {
                return id == UI_DLG_ART_BODY_SIZE_BOTH ? 0xFF303848u : 0xFF506080u;
            }));
        s_vnfSounds.clear();
        s_vnfLabels.clear();
        UiSetPlaySoundHook(VnfSoundHook);
    }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        // The merchant, an agent of the world with a name.
        EnterAgent(VNF_MERCHANT, VNF_MERCHANT_PLAYER, 100, 0, VNF_TEAM);
        DeliverRecord(PlayerRecord(VNF_MERCHANT_PLAYER, VNF_MERCHANT, L"Mara"));
        Step();
    }
    void AfterGame() override {
        for (uint32_t kind = 0; kind < VN_SERVICE_KINDS; ++kind)
            VnFrameSetTestPageProc(kind, nullptr);
    }
    void AfterWorld() override {
        UiSetPlaySoundHook(nullptr);
        FormResetAll();
    }

    // The player's own character, controlled.
    void EnterPlayer() {
        Deliver({0xF3, VNF_TEAM});
        EnterAgent(VNF_AGENT, VNF_PLAYER, 0, 0, VNF_TEAM);
        Deliver({0x23, VNF_AGENT, 1});
        DeliverRecord(PlayerRecord(VNF_PLAYER, VNF_AGENT, L"Buyer"));
        ASSERT_NE(nullptr, CharCliGetContext()->playerControlledChar);
    }
    void UseTestPages(std::initializer_list<uint32_t> kinds) {
        for (uint32_t kind : kinds)
            VnFrameSetTestPageProc(kind, VnfPageProc);
    }
    // The server names the merchant and announces the services (0xC4).
    void Announce(std::initializer_list<uint32_t> kinds, bool newInteraction = true) {
        if (newInteraction)
            Deliver({0xC5, VNF_MERCHANT});
        for (uint32_t kind : kinds)
            Deliver({0xC4, kind, 0});
        Step();
    }
    unsigned Window() const { return DialogGetFrame(m_view, DLG_VENDOR); }
    static unsigned Pages(unsigned window) { return window ? FrameGetChild(window, VN_FRAME_CHILD_PAGES) : 0; }
    static unsigned Page(unsigned window, int code) {
        unsigned page = 0;
        if (unsigned pages = Pages(window))
            FrameSendMessage(pages, CTL_PAGE_MSG_FRAME, (uintptr_t)code, (uintptr_t)&page);
        return page;
    }
    static std::vector<unsigned> PageFrames(unsigned window) {
        std::vector<unsigned> out;
        for (int code = 0; unsigned page = Page(window, code); ++code)
            out.push_back(page);
        return out;
    }
    static VnfPageState State(unsigned page) {
        VnfPageState state = {};
        FrameSendMessage(page, VNF_PAGE_MSG_STATE, 0, (uintptr_t)&state);
        return state;
    }
    static uint32_t Issue(unsigned page) {
        uint32_t result = 0xDEAD;
        FrameSendMessage(page, VNF_PAGE_MSG_ISSUE, 0, (uintptr_t)&result);
        return result;
    }
    // Runs until the server has decoded so many transactions (81 and 84).
    bool Sent(unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(0x51) + m_server.Count(0x54) >= count;
        });
    }
    // The coded text of a page's error child, empty without one.
    static std::wstring ErrorText(unsigned page, unsigned child) {
        const unsigned error = FrameGetChild(page, child);
        if (!error)
            return std::wstring();
        const unsigned text = FrameGetChild(FrameGetChild(error, 0), DLG_MSG_CHILD_TEXT);
        TArray<wchar_t> coded;
        FrameSendMessage(text, CTL_TEXTML_MSG_GET_CODED_TEXT, 0, (uintptr_t)&coded);
        if (!coded.Count())
            FrameSendMessage(text, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
        return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
    }
    static bool IsText(const std::wstring& coded, unsigned id) {
        return !coded.empty() && coded.find(TextEncodeId(id)) != std::wstring::npos;
    }
    static unsigned CountChildren(unsigned frame, unsigned childId) {
        unsigned n = 0;
        for (unsigned c = FrameGetRelation(frame, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelation(frame, FRAME_REL_CHILD_NEXT, c))
            n += FrameGetChildId(c) == childId ? 1 : 0;
        return n;
    }
};

}  // namespace

// Two services give two pages in announcement order, titled by the table;
// choosing the second tab sends every page message 70; a new interaction
// makes a new window; a page's exit closes it.  The guild registration
// service gets the large window of the form "GmView-Vendor-Big".
TEST_F(QvUiVendorWindow, MainRoadPagesByAnnouncementOrder) {
    UseTestPages({CHAR_TRANSACTION_SELL, CHAR_TRANSACTION_BUY, CHAR_TRANSACTION_GUILD_REGISTER});
    Announce({CHAR_TRANSACTION_SELL, CHAR_TRANSACTION_BUY});
    const unsigned window = Window();
    ASSERT_NE(0u, window);
    EXPECT_TRUE(FrameHasClass(window, GmVendorProc));
    EXPECT_EQ(0u, FrameGetUserData(window));
    std::vector<unsigned> pages = PageFrames(window);
    ASSERT_EQ(2u, pages.size());
    EXPECT_EQ((uint32_t)CHAR_TRANSACTION_SELL, State(pages[0]).kind);
    EXPECT_EQ((uint32_t)CHAR_TRANSACTION_BUY, State(pages[1]).kind);
    EXPECT_TRUE(State(pages[0]).begun && State(pages[1]).begun);
    const FrameRectF rect = RectOf(window);
    EXPECT_GT(rect.x1 - rect.x0, 100.0f);

    // The tabs' labels, as drawn.
    const unsigned control = Pages(window);
    const unsigned sellTab = FrameGetChild(control, ~0u), buyTab = FrameGetChild(control, ~1u);
    ASSERT_TRUE(sellTab && buyTab);
    FramePushClass(sellTab, VnfLabelProbe, 0);
    FramePushClass(buyTab, VnfLabelProbe, 0);
    FrameInvalidate(sellTab);
    FrameInvalidate(buyTab);
    StepUntil([&] { return s_vnfLabels.size() == 2 && !s_vnfLabels[sellTab].empty() && !s_vnfLabels[buyTab].empty(); });
    EXPECT_EQ(L"Sell", s_vnfLabels[sellTab]);
    EXPECT_EQ(L"Buy", s_vnfLabels[buyTab]);

    Click(buyTab);
    Step();
    int current = -1;
    FrameSendMessage(control, CTL_PAGE_MSG_CURRENT, 0, (uintptr_t)&current);
    EXPECT_EQ(1, current);
    EXPECT_EQ(1u, State(pages[0]).switches);
    EXPECT_EQ(1u, State(pages[1]).switches);

    // A further service of the same interaction adds a page; a new
    // interaction starts the window afresh.
    Announce({CHAR_TRANSACTION_BUY}, false);
    EXPECT_EQ(window, Window());
    EXPECT_EQ(3u, PageFrames(window).size());
    Announce({CHAR_TRANSACTION_BUY});
    const unsigned again = Window();
    ASSERT_NE(0u, again);
    EXPECT_NE(window, again);
    EXPECT_FALSE(FrameIsValid(window));
    pages = PageFrames(again);
    ASSERT_EQ(1u, pages.size());

    // The page's exit closes the whole window.
    FrameSendMessage(pages[0], VNF_PAGE_MSG_EXIT, 0, 0);
    Step();
    EXPECT_EQ(0u, Window());

    // Guild registration: the large window, its own form.
    Announce({CHAR_TRANSACTION_GUILD_REGISTER});
    const unsigned big = Window();
    ASSERT_NE(0u, big);
    EXPECT_EQ(1u, FrameGetUserData(big));
    EXPECT_EQ(1u, PageFrames(big).size());
    Step();
    const FrameRectF bigRect = RectOf(big);
    EXPECT_GT(bigRect.x1 - bigRect.x0, rect.x1 - rect.x0);
}

// A service without a page (kind 7) opens no window.
TEST_F(QvUiVendorWindow, ServicesWithoutPagesMakeNothing) {
    {
        TestLogLines log;
        AssertCapture asserts;
        Announce({CHAR_MERCHANT_NO_SERVICE});
        EXPECT_EQ(0u, Window());
        EXPECT_TRUE(log.Saw(L"service 7 has no page"));
        EXPECT_EQ(0u, asserts.count());
    }
}

// The protocol on the buy and sell pages: without a controlled character
// nothing goes out and nothing is pending, so an answer changes nothing;
// an error shows the page's text (1084 for code 2 of a sale) and a second
// replaces it; another kind's error leaves a pending page as it was; done
// plays the page's sound once, and an answer while nothing is pending
// plays nothing.
TEST_F(QvUiVendorWindow, PageProtocolPendingErrorsAndCompletion) {
    UseTestPages({CHAR_TRANSACTION_BUY, CHAR_TRANSACTION_SELL});
    Announce({CHAR_TRANSACTION_BUY, CHAR_TRANSACTION_SELL});
    const std::vector<unsigned> pages = PageFrames(Window());
    ASSERT_EQ(2u, pages.size());
    const unsigned buy = pages[0], sell = pages[1];

    EXPECT_EQ((uint32_t)CHAR_CMD_NO_CHARACTER, Issue(sell));
    EXPECT_FALSE(State(sell).pending);
    Deliver({0xC7, CHAR_TRANSACTION_SELL, 2});
    EXPECT_EQ(0u, FrameGetChild(sell, VNF_SELL_ERROR_CHILD));

    EnterPlayer();
    ASSERT_FALSE(HasFatalFailure());
    m_server.ScriptTransactionAnswers(2);
    EXPECT_EQ(0u, Issue(sell));
    EXPECT_TRUE(State(sell).pending);
    ASSERT_TRUE(Sent(1));
    const TestLoginMsg request = m_server.Last(0x54);
    ASSERT_EQ(0x54u, request.id);
    EXPECT_EQ((uint32_t)CHAR_TRANSACTION_SELL, request.U32(4));
    ASSERT_TRUE(m_session->RunUntil([&] { return !State(sell).pending; }));
    const unsigned first = FrameGetChild(sell, VNF_SELL_ERROR_CHILD);
    ASSERT_NE(0u, first);
    EXPECT_TRUE(IsText(ErrorText(sell, VNF_SELL_ERROR_CHILD), 1084));
    EXPECT_EQ(0u, FrameGetChild(buy, VNF_BUY_ERROR_CHILD));

    // Pending again: the buy page's error is not the sell page's.
    m_server.On(0x54, nullptr);
    EXPECT_EQ(0u, Issue(sell));
    Deliver({0xC7, CHAR_TRANSACTION_BUY, 5});
    EXPECT_TRUE(State(sell).pending);
    EXPECT_EQ(first, FrameGetChild(sell, VNF_SELL_ERROR_CHILD));
    EXPECT_EQ(0u, FrameGetChild(buy, VNF_BUY_ERROR_CHILD));
    Deliver({0xC7, CHAR_TRANSACTION_SELL, 6});
    EXPECT_FALSE(State(sell).pending);
    const unsigned second = FrameGetChild(sell, VNF_SELL_ERROR_CHILD);
    EXPECT_NE(first, second);
    EXPECT_EQ(1u, CountChildren(sell, VNF_SELL_ERROR_CHILD));
    EXPECT_TRUE(IsText(ErrorText(sell, VNF_SELL_ERROR_CHILD), 1086));

    // Done: the buy page's sound, once.
    m_server.ScriptTransactionAnswers(0);
    EXPECT_EQ(0u, Issue(buy));
    ASSERT_TRUE(Sent(3));
    ASSERT_TRUE(m_session->RunUntil([&] { return !State(buy).pending; }));
    ASSERT_EQ(1u, s_vnfSounds.size());
    EXPECT_EQ(VnfSoundName(VNF_BUY_SOUND), s_vnfSounds[0]);
    Deliver({0xCD, CHAR_TRANSACTION_BUY});
    Deliver({0xCD, CHAR_TRANSACTION_SELL});
    EXPECT_EQ(1u, s_vnfSounds.size());
    EXPECT_EQ(0u, FrameGetChild(buy, VNF_BUY_ERROR_CHILD));
}

// The error text of every code, code 2 by kind.
TEST(QvUiVendorErrors, TextsByCodeAndKind) {
    struct {
        uint32_t kind, code;
        unsigned text;
    } cases[] = {
        {1, 1, 58771}, {0, 2, 58770}, {8, 2, 1033}, {1, 2, 1084},  {11, 2, 1084}, {1, 3, 1083},
        {1, 5, 1085},  {1, 6, 1086},  {1, 7, 1088}, {1, 8, 1089},  {1, 9, 1087},  {1, 10, 1055},
        {1, 11, 1064}, {1, 12, 1035}, {1, 14, 1034}, {1, 15, 1091}, {1, 17, 1090}, {1, 18, 1092},
        {1, 19, 1093}, {1, 0, 1084},  {1, 4, 1084}, {1, 13, 1084}, {1, 16, 1084}, {1, 20, 1084},
        {1, 0xFFFFFFFFu, 1084},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, VnTransactionErrorTextId(c.kind, c.code)) << "kind " << c.kind << " code " << c.code;
    // The page table: titles by kind, none for kind 7 and past the table.
    EXPECT_EQ(964u, VnGetPageDesc(CHAR_TRANSACTION_BUY)->titleTextId);
    EXPECT_EQ(36206u, VnGetPageDesc(14)->titleTextId);
    EXPECT_EQ(nullptr, VnGetPageDesc(CHAR_MERCHANT_NO_SERVICE));
    EXPECT_EQ(nullptr, VnGetPageDesc(VN_SERVICE_KINDS));
}
