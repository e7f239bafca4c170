// Error, network-wait and time-out dialogs on the game window, driven as a
// player drives them: the error box's look by code and style, OK and the
// question's two answers reaching the caller as notifications 6 and 7,
// links of the text opening web pages; the network-wait box hidden for its
// first three seconds and its Cancel; the time-out box counting down by the
// frame time, skipped seconds included, and giving up by itself.
#include <string>
#include <vector>

#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "qv/pref/prapi.h"
#include "qv/ui/account/actdlgauth.h"
#include "qv/ui/codedrender.h"
#include "qv/ui/dialog/dlgnetcancel.h"
#include "qv/ui/dialog/dlgtimeout.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uierror.h"
#include "support/screentest.h"

namespace {

std::vector<std::string> s_texts;       // texts the time-out box was given
std::vector<std::string> s_urls;        // web pages asked for

int TextRecorderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == DLG_MSG_MSG_SET_TEXT)
        s_texts.push_back(Render(reinterpret_cast<const wchar_t*>(param1)));
    return FrameDefProc(hdr, param1, param2);
}

int UrlRecorderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == UI_MSG_OPEN_URL && param1)
        s_urls.push_back(reinterpret_cast<const char*>(param1));
    return FrameDefProc(hdr, param1, param2);
}

class QvUiErrorDialog : public ScreenTest {
protected:
    void SetUp() override {
        m_stringsPerFile = 2048;    // one string file up to the time-out's ids
        ScreenTest::SetUp();
        PrefInitialize();           // the credentials dialog reads the remembered security name
        std::vector<std::wstring> strings(1420);
        strings[UI_ERROR_STR_OK] = L"OK";
        strings[UI_ERROR_STR_CANCEL] = L"Cancel";
        strings[UI_NET_CANCEL_STR_TEXT] = L"Waiting for the server";
        strings[UI_ERROR_STR_WITH_CODE] = L"%str1% (%str2%)";
        strings[1246] = L"Really?";
        strings[1253] = L"No connection <a=2>help</a>";
        strings[1272] = L"Unknown error";
        strings[UI_TIMEOUT_STR_COUNT] = L"%str1% %num1%";
        strings[7] = L"Keep?";
        SetStrings(0, strings);
        s_texts.clear();
        s_urls.clear();
    }
    void TearDown() override {
        DlgMsgReleaseImageList(EventHdr{}, nullptr);
        ScreenTest::TearDown();
    }
    // Lets the texts decode and the layout settle.
    void Settle() {
        SettleTexts();
        Step();
        Step();
    }
    static unsigned Box(unsigned errorFrame) { return FrameGetChild(errorFrame, 0); }
};

}  // namespace

TEST_F(QvUiErrorDialog, BoxLookByCodeAndStyle) {
    // The failed automatic login of the main road (kind 14, code 58) and
    // the other box shapes: buttons, icon and width.
    const unsigned ICON = DLG_MSG_STYLE_ICON_MASK;
    struct {
        const char* name;
        unsigned code;          // ~0u: a finished text frame without icon, wide
        unsigned buttons;       // bit per child id
        unsigned icon;
        bool wide;
    } cases[] = {
        {"no connection", 58, 1u << 5, DLG_MSG_STYLE_ICON_0, false},
        {"wide code", 227, 1u << 5, DLG_MSG_STYLE_ICON_0, true},
        {"question", 104, (1u << 5) | (1u << 2), DLG_MSG_STYLE_ICON_1, false},
        {"text frame", ~0u, 1u << 5, 0, true},
    };
    for (auto& c : cases) {
        unsigned frame;
        if (c.code == 58) {
            GcLoginResult r = {};
            r.error = 58;
            frame = UiErrorShow(m_dialog, 12, GC_CODE_LOGIN, &r);
        } else if (c.code == ~0u) {
            frame = UiErrorCreateTextFrame(m_dialog, 12, TextEncodeId(1272), true, true);
        } else {
            frame = UiErrorCreateFrame(m_dialog, 12, c.code);
        }
        ASSERT_NE(0u, frame) << c.name;
        Settle();
        unsigned box = Box(frame);
        ASSERT_NE(0u, box) << c.name;
        EXPECT_TRUE(FrameHasClass(box, UiCtlDlgProc)) << c.name;
        EXPECT_TRUE(FrameIsVisible(box)) << c.name;
        unsigned buttons = 0;
        for (unsigned id : {2u, 4u, 5u, 6u})
            if (FrameGetChild(box, id))
                buttons |= 1u << id;
        EXPECT_EQ(c.buttons, buttons) << c.name;
        EXPECT_EQ(c.icon, FrameTestStyles(box, ICON)) << c.name;
        EXPECT_EQ(c.wide, FrameTestStyles(box, DLG_MSG_STYLE_WIDE) != 0) << c.name;
        // The box sits in the middle of the screen.
        FramePointF centre = CentreOf(box);
        EXPECT_NEAR(WIDTH / 2.0f, centre.x, 2.0f) << c.name;
        EXPECT_NEAR(HEIGHT / 2.0f, centre.y, 2.0f) << c.name;
        FrameDestroy(frame);
        Step();
    }
}

TEST_F(QvUiErrorDialog, AnswersReachTheCaller) {
    struct {
        const char* name;
        unsigned code;
        unsigned button;
        const char* trace;
    } cases[] = {
        {"OK of the error text", 58, 5, "error:6:0:0"},
        {"OK of the question", 104, 5, "error:7:0:0"},
        {"Cancel of the question", 104, 2, "error:6:0:0"},
    };
    for (auto& c : cases) {
        unsigned frame = UiErrorCreateFrame(m_dialog, 12, c.code);
        ASSERT_NE(0u, frame) << c.name;
        Name(frame, "error");
        Settle();
        Trace();
        unsigned button = FrameGetChild(Box(frame), c.button);
        ASSERT_NE(0u, button) << c.name;
        Click(button);
        Step();
        EXPECT_EQ(c.trace, Trace()) << c.name;
        EXPECT_FALSE(FrameIsValid(frame)) << c.name;
    }
    // Re-authentication (code 14): the credentials dialog's success and
    // cancel become the positive and the dismissing answer.
    for (unsigned childNotify : {6u, 7u}) {
        unsigned frame = UiErrorCreateFrame(m_dialog, 12, UI_ERROR_CODE_REAUTH);
        ASSERT_NE(0u, frame);
        Name(frame, "error");
        unsigned auth = Box(frame);
        ASSERT_NE(0u, auth);
        EXPECT_TRUE(FrameHasClass(auth, ActDlgAuthProc));
        Step();
        Trace();
        FrameNotify(auth, childNotify, 0, 0);
        Step();
        EXPECT_EQ(childNotify == 6 ? "error:7:0:0" : "error:6:0:0", Trace());
        EXPECT_FALSE(FrameIsValid(frame));
    }

    // Enter chooses OK as well.
    unsigned frame = UiErrorCreateFrame(m_dialog, 12, 58);
    Name(frame, "error");
    Settle();
    Trace();
    Key(SCAN_ENTER);
    Step();
    EXPECT_EQ("error:6:0:0", Trace());
    EXPECT_FALSE(FrameIsValid(frame));
}

TEST_F(QvUiErrorDialog, LinksOpenWebPages) {
    unsigned listener = Create("listener", UrlRecorderProc, FrameRectF{0, 0, 1, 1});
    FrameRegisterMessage(listener, UI_MSG_OPEN_URL);
    unsigned frame = UiErrorCreateFrame(m_dialog, 12, 58);
    Settle();
    unsigned box = Box(frame);
    for (uintptr_t link : {1u, 9u, 0u, 10u})
        FrameNotify(box, DLG_MSG_NOTIFY_LINK, link, 0);
    Step();
    EXPECT_EQ(2u, s_urls.size());
    EXPECT_TRUE(FrameIsValid(frame));
}

TEST_F(QvUiErrorDialog, NetworkWaitShowsAfterThreeSeconds) {
    // Answered after two seconds: never shown.
    unsigned wait = Create("wait", UiNetCancelProc, FrameRectF{300, 300, 700, 450}, 0, nullptr, 0, 11);
    ASSERT_NE(0u, wait);
    Step(1000);
    Step(1000);
    EXPECT_FALSE(FrameIsShown(wait));
    FrameDestroy(wait);
    Step();

    // Pending for four: shown after three, with its one button.
    wait = Create("wait", UiNetCancelProc, FrameRectF{300, 300, 700, 450}, 0, nullptr, 0, 11);
    Step(1000);
    Step(1000);
    Step(900);
    EXPECT_FALSE(FrameIsShown(wait));
    Step(200);
    EXPECT_TRUE(FrameIsShown(wait));
    EXPECT_TRUE(FrameHasClass(wait, UiCtlDlgProc));
    EXPECT_EQ(0u, FrameGetChild(wait, 5));
    unsigned cancel = FrameGetChild(wait, 2);
    ASSERT_NE(0u, cancel);
    Settle();
    Trace();
    Click(cancel);
    Step();
    EXPECT_EQ("wait:7:0:0", Trace());
    EXPECT_TRUE(FrameIsValid(wait));    // the caller closes it
}

TEST_F(QvUiErrorDialog, TimeoutCountsDownByFrameTime) {
    unsigned box = Create("timeout", UiTimeoutProc, FrameRectF{300, 300, 700, 450}, 0, (void*)TextEncodeId(7));
    ASSERT_NE(0u, box);
    FramePushClass(box, TextRecorderProc, 0);
    EXPECT_TRUE(FrameGetChild(box, 6) && FrameGetChild(box, 4));
    UiTimeoutStart(box, 15);
    Step();
    Step(1000);
    Step(1000);
    Step(4000);     // a long frame: three seconds skipped
    std::vector<std::string> expected = {"1416(10=7,1=15)", "1416(10=7,1=14)", "1416(10=7,1=13)",
                                         "1416(10=7,1=9)"};
    EXPECT_EQ(expected, s_texts);
    Trace();
    for (unsigned s = 0; s < 8 && FrameIsValid(box); ++s)
        Step(1000);
    EXPECT_TRUE(FrameIsValid(box));
    EXPECT_EQ("", Trace());
    Step(1000);
    EXPECT_EQ("1416(10=7,1=0)", s_texts.back());
    EXPECT_EQ("timeout:9:0:0", Trace());
    EXPECT_FALSE(FrameIsValid(box));
}
