// E-mail validation error and change-of-e-mail dialogs on the game window.
// A failed request runs the client API against a login-server address where
// nobody listens, so it fails as a real one would; where a test delivers the
// answers a server gives, as the client events they arrive as, the login
// server never answers, so only the delivered answer ends the request.
#include <memory>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/param.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gctrans.h"
#include "qv/ui/account/actctlchangeemail.h"
#include "qv/ui/account/actdlglogin.h"
#include "qv/ui/account/actdlgvalidationerror.h"
#include "support/screentest.h"
#include "support/testportal.h"
#include "tests/qv/ui/codedrender.h"

using codedrender::Render;

namespace {

// The change dialog's form: labels left of their fields, the buttons below.
void RegisterChangeEmailForm() {
    static const FrameFormControl controls[] = {
        {ACT_CTL_CHANGE_EMAIL_CHILD_TITLE, 10, 10, 480, 24, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {ACT_CTL_CHANGE_EMAIL_CHILD_TXT_EMAIL1, 10, 44, 200, 24, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL1, 220, 44, 260, 24, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {ACT_CTL_CHANGE_EMAIL_CHILD_TXT_EMAIL2, 10, 74, 200, 24, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL2, 220, 74, 260, 24, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {ACT_CTL_CHANGE_EMAIL_CHILD_TXT_PASS, 10, 104, 200, 24, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {ACT_CTL_CHANGE_EMAIL_CHILD_PASS, 220, 104, 260, 24, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {ACT_CTL_CHANGE_EMAIL_CHILD_SUBMIT, 250, 150, 110, 30, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
        {ACT_CTL_CHANGE_EMAIL_CHILD_CANCEL, 370, 150, 110, 30, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
    };
    static const int32_t size[2] = {500, 200};
    FormRegister(L"ActCtlChangeEmail", size, 9, controls);
}

class QvUiActEmail : public ScreenTest {
protected:
    void SetUp() override {
        m_stringsPerFile = 2048;
        ScreenTest::SetUp();
        std::vector<std::wstring> strings(1300, L"text");
        strings[334] = L"Mail %str1%";
        SetStrings(0, strings);
        RegisterChangeEmailForm();
        m_onNotify = [this](const FrameNotifyRecord& n) {
            if (n.frameId == m_frame && n.notifyId == ACT_CTL_CHANGE_EMAIL_NOTIFY_CHANGED && n.param1)
                m_answers.push_back(*(const GcAccountEmailResult*)n.param1);
        };
    }
    void TearDown() override {
        if (m_frame && FrameIsValid(m_frame))
            FrameDestroy(m_frame);
        GcShutdown();
        ParamSetFlag(PARAM_FLAG_FQDN, 0);   // the start turned it on
        GcSetAuthServer(L"");
        ScreenTest::TearDown();
    }
    // The client API against a login server: one that refuses, or one that
    // never answers.
    void StartClient(const std::wstring& address) {
        GcSetAuthServer(address.c_str());
        ASSERT_TRUE(GcStartup(6112));
    }
    void Settle() {
        SettleTexts();
        Step();
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_frame, id); }
    void Deliver(unsigned code, const void* data, unsigned bytes) {
        ASSERT_TRUE(GcPostResult(code, 0, data, bytes));
        Step();
    }
    // The coded text of a message box child, read back.
    std::string BoxText(unsigned childId) const {
        unsigned box = FrameGetChild(Child(childId), 0);
        TArray<wchar_t> coded;
        CtlTextMlGetCodedText(FrameGetChild(box, DLG_MSG_CHILD_TEXT), &coded);
        return coded.Count() ? Render(coded.Ptr()) : std::string();
    }
    void Dismiss(unsigned childId) {
        const unsigned box = Child(childId);
        Key(SCAN_ENTER);
        StepUntil([&] { return !FrameIsValid(box); }, 20);
    }
    std::wstring EditText(unsigned childId) const {
        wchar_t text[128] = {};
        CtlEditGetText(Child(childId), 128, text);
        return text;
    }
    void Fill(unsigned childId, const wchar_t* text) {
        CtlEditSetText(Child(childId), L"");
        FrameSetFocus(Child(childId));
        Type(text);
        Step();
    }

    unsigned m_frame = 0;
    std::vector<GcAccountEmailResult> m_answers;
};

TEST_F(QvUiActEmail, ValidationErrorChoicesAndResend) {
    GcLoginResult result = {};
    wcscpy(result.accountName, L"old@example.com");
    ActDlgLoginResult login = {&result, NET_MAIL_VALIDATION_RETURNED};
    StartClient(TestRefusedAddress());
    m_frame = Create("valid", ActDlgValidationErrorProc, {200, 200, 700, 600}, 0, &login);
    Settle();
    EXPECT_EQ(L"Mail old@example.com", TextOf(Child(ACT_DLG_VALIDATION_CHILD_TEXT)));
    Trace();
    FrameNotify(Child(ACT_DLG_VALIDATION_CHILD_CHANGE), CTL_TEXTML_NOTIFY_ANCHOR_CLICK, 1, 0);
    FrameNotify(Child(ACT_DLG_VALIDATION_CHILD_CONTINUE), CTL_TEXTML_NOTIFY_ANCHOR_CLICK, 1, 0);
    Click(Child(ACT_DLG_VALIDATION_CHILD_CANCEL));
    Step();
    EXPECT_EQ("valid:6:0:0 valid:8:0:0 valid:7:0:0", Trace());

    // The resend fails to reach the server: the wait box goes, the error
    // box shows, and closing it gives the dialog back.
    FrameNotify(Child(ACT_DLG_VALIDATION_CHILD_RESEND), CTL_TEXTML_NOTIFY_ANCHOR_CLICK, 1, 0);
    EXPECT_FALSE(FrameIsEnabled(m_frame));
    EXPECT_TRUE(Child(ACT_DLG_VALIDATION_CHILD_WAIT));
    ASSERT_TRUE(StepUntil([&] { return Child(ACT_DLG_VALIDATION_CHILD_ERROR) != 0; }, 300));
    EXPECT_FALSE(Child(ACT_DLG_VALIDATION_CHILD_WAIT));
    Settle();
    Dismiss(ACT_DLG_VALIDATION_CHILD_ERROR);
    EXPECT_TRUE(FrameIsEnabled(m_frame));
}

// Against a login server that never answers, only a cancel or a delivered
// answer ends the resend.
TEST_F(QvUiActEmail, ValidationErrorResendCancelledOrAnswered) {
    GcLoginResult result = {};
    wcscpy(result.accountName, L"old@example.com");
    ActDlgLoginResult login = {&result, NET_MAIL_VALIDATION_RETURNED};
    TestSilentServer server;
    StartClient(server.Address());
    m_frame = Create("valid", ActDlgValidationErrorProc, {200, 200, 700, 600}, 0, &login);
    Settle();

    // The player cancels the wait: the resend request itself is cancelled,
    // and its cancelled answer gives the dialog back.
    FrameNotify(Child(ACT_DLG_VALIDATION_CHILD_RESEND), CTL_TEXTML_NOTIFY_ANCHOR_CLICK, 1, 0);
    ASSERT_TRUE(Child(ACT_DLG_VALIDATION_CHILD_WAIT));
    FrameNotify(Child(ACT_DLG_VALIDATION_CHILD_WAIT), 7, 0, 0);
    EXPECT_TRUE(StepUntil([&] { return FrameIsEnabled(m_frame); }, 100));
    EXPECT_FALSE(Child(ACT_DLG_VALIDATION_CHILD_WAIT));
    EXPECT_FALSE(Child(ACT_DLG_VALIDATION_CHILD_ERROR));

    // A failure already on its way when the player cancels: the dialog comes
    // back with no error box for the request the player gave up.
    FrameNotify(Child(ACT_DLG_VALIDATION_CHILD_RESEND), CTL_TEXTML_NOTIFY_ANCHOR_CLICK, 1, 0);
    ASSERT_TRUE(Child(ACT_DLG_VALIDATION_CHILD_WAIT));
    uint32_t failed = 5;
    ASSERT_TRUE(GcPostResult(GC_CODE_ACCOUNT_03, 0, &failed, 4));
    FrameNotify(Child(ACT_DLG_VALIDATION_CHILD_WAIT), 7, 0, 0);
    EXPECT_TRUE(StepUntil([&] { return FrameIsEnabled(m_frame); }, 100));
    Settle();
    EXPECT_FALSE(Child(ACT_DLG_VALIDATION_CHILD_WAIT));
    EXPECT_FALSE(Child(ACT_DLG_VALIDATION_CHILD_ERROR));

    // The mail was sent: the owner hears 9.
    Trace();
    FrameNotify(Child(ACT_DLG_VALIDATION_CHILD_RESEND), CTL_TEXTML_NOTIFY_ANCHOR_CLICK, 1, 0);
    uint32_t sent = 0;
    Deliver(GC_CODE_ACCOUNT_03, &sent, 4);
    EXPECT_EQ("valid:9:0:0", Trace());
    EXPECT_FALSE(Child(ACT_DLG_VALIDATION_CHILD_WAIT));
}

TEST_F(QvUiActEmail, ChangeEmailCheckedLocallyPasswordEmptiedAfterARefusal) {
    TestSilentServer server;
    StartClient(server.Address());
    GcApiSetAccountName(L"old@example.com");
    m_frame = Create("change", ActCtlChangeEmailProc, {200, 150, 700, 650});
    Settle();
    const unsigned submit = Child(ACT_CTL_CHANGE_EMAIL_CHILD_SUBMIT);
    EXPECT_FALSE(FrameIsEnabled(submit));
    Trace();
    Click(Child(ACT_CTL_CHANGE_EMAIL_CHILD_CANCEL));
    Step();
    EXPECT_EQ("change:7:0:0", Trace());
    // The password field takes 100 characters.
    Fill(ACT_CTL_CHANGE_EMAIL_CHILD_PASS, std::wstring(103, L'p').c_str());
    EXPECT_EQ(100u, EditText(ACT_CTL_CHANGE_EMAIL_CHILD_PASS).size());
    const struct {
        const wchar_t* address;
        const wchar_t* repeated;
        const char* box;
    } refused[] = {
        {L"new@example", L"new@example", "1276(7='new@example')"},       // no dot after the at sign
        {L"old@example.com", L"other@example.com", "317"},               // the current address
        {L"New@example.com", L"new@example.com", "316"},                 // case matters
    };
    for (const auto& k : refused) {
        Fill(ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL1, k.address);
        Fill(ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL2, k.repeated);
        Fill(ACT_CTL_CHANGE_EMAIL_CHILD_PASS, L"Secret-9");
        ASSERT_TRUE(FrameIsEnabled(submit));
        Click(submit);
        Settle();
        EXPECT_EQ(k.box, BoxText(ACT_CTL_CHANGE_EMAIL_CHILD_BOX)) << k.box;
        EXPECT_FALSE(FrameIsEnabled(m_frame));
        EXPECT_FALSE(Child(ACT_CTL_CHANGE_EMAIL_CHILD_WAIT));
        Dismiss(ACT_CTL_CHANGE_EMAIL_CHILD_BOX);
        EXPECT_TRUE(FrameIsEnabled(m_frame));
        EXPECT_EQ(L"", EditText(ACT_CTL_CHANGE_EMAIL_CHILD_PASS)) << k.box;
        EXPECT_TRUE(FrameHasFocus(Child(ACT_CTL_CHANGE_EMAIL_CHILD_PASS)));
        EXPECT_FALSE(FrameIsEnabled(submit));
    }

    // A valid change waits for the server; cancelling the wait cancels the
    // change (requests of type 2), whose cancelled answer gives the dialog
    // back with the password kept.
    Fill(ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL1, L"new@example.com");
    Fill(ACT_CTL_CHANGE_EMAIL_CHILD_EMAIL2, L"new@example.com");
    Fill(ACT_CTL_CHANGE_EMAIL_CHILD_PASS, L"Secret-9");
    Click(submit);
    Step();
    EXPECT_FALSE(FrameIsEnabled(m_frame));
    ASSERT_TRUE(Child(ACT_CTL_CHANGE_EMAIL_CHILD_WAIT));
    FrameNotify(Child(ACT_CTL_CHANGE_EMAIL_CHILD_WAIT), 7, 0, 0);
    EXPECT_TRUE(StepUntil([&] { return FrameIsEnabled(m_frame); }, 100));
    EXPECT_FALSE(Child(ACT_CTL_CHANGE_EMAIL_CHILD_WAIT));
    EXPECT_EQ(L"Secret-9", EditText(ACT_CTL_CHANGE_EMAIL_CHILD_PASS));

    // The server's answer of success goes to the owner with the addresses.
    Click(submit);
    Step();
    GcAccountEmailResult answer = {};
    wcscpy(answer.oldName, L"old@example.com");
    wcscpy(answer.newName, L"new@example.com");
    Deliver(GC_CODE_ACCOUNT_EMAIL, &answer, sizeof(answer));
    ASSERT_EQ(1u, m_answers.size());
    EXPECT_STREQ(L"new@example.com", m_answers[0].newName);
}

}  // namespace
