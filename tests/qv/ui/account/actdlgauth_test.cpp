// The re-authentication dialog in the shell's error box of code 14, with
// the development account logged in to the test login server through the
// portal stand-in: the account fixed; the security name from the controlled
// player (cut before its bracket, fixed) or the remembered one (editable);
// the password typed into the real edit, the Login button clicked; the
// login server's answers to the new login (rules on its login message)
// end in success, the error boxes by code and the focus message their
// closing sends, or the wait box's cancel.  The password reaches no log
// and leaves the field when the login starts.  Picture: reauth.bmp.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/os/win32/install/osinstall.h"
#include "base/rtl/log.h"
#include "engine/controls/ctledit.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frametext.h"
#include "net/gamelib/gcapi.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/account/actctlloginlegacy.h"
#include "qv/ui/account/actdlgauth.h"
#include "qv/ui/uierror.h"
#include "support/screentest.h"
#include "support/testcharlogin.h"
#include "support/testuidata.h"

namespace {

// The focus messages the credentials control was sent.
std::vector<unsigned> s_authFocus;

int AuthFocusSpyProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == ACT_CTL_LOGIN_MSG_FOCUS_ACCOUNT || hdr->msgId == ACT_CTL_LOGIN_MSG_FOCUS)
        s_authFocus.push_back(hdr->msgId);
    return FrameDefProc(hdr, param1, param2);
}

const uint32_t kAuthPlayer = 3;

class QvActDlgAuth : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        m_log = LogQueueOpen(0);
        s_authFocus.clear();
        std::wstring forms = m_dir.file(L"forms.txt");
        std::wstring text = std::wstring(1, (wchar_t)0xFEFF) + TestUiForms();
        HANDLE f = CreateFileW(forms.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD wrote = 0;
        WriteFile(f, text.data(), (DWORD)(text.size() * sizeof(wchar_t)), &wrote, nullptr);
        CloseHandle(f);
        FrameLoadFormFile(forms.c_str());
        std::vector<std::wstring> strings(400);
        strings[23] = L"OK";
        strings[24] = L"Cancel";
        strings[171] = L"Account";
        strings[172] = L"Password";
        strings[343] = L"Please log in again";
        strings[344] = L"Log In";
        strings[345] = L"Cancel";
        SetStrings(0, strings);
        InstallReset();
        InstallInit(nullptr, GUID{});
        m_login.reset(new TestDevLogin());
        ASSERT_TRUE(m_login->Login([this] { Step(16); }));
    }
    void TearDown() override {
        if (m_box && FrameIsValid(m_box))
            FrameDestroy(m_box);
        MissionCliGetContext()->playerId = 0;
        CharCliReset();
        m_login.reset();
        FormResetAll();
        InstallReset();
        LogQueueClose(m_log);
        ScreenTest::TearDown();
    }

    void Open() {
        m_box = UiErrorCreateFrame(m_dialog, 12, UI_ERROR_CODE_REAUTH);
        ASSERT_NE(0u, m_box);
        Name(m_box, "error");
        m_auth = FrameGetChild(m_box, 0);
        ASSERT_NE(0u, m_auth);
        SettleTexts();
        Step();
        FramePushClass(Child(ACT_DLG_AUTH_CHILD_LOGIN), AuthFocusSpyProc, 0);
        Trace();
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_auth, id); }
    unsigned Field(unsigned id) const { return FrameGetChild(Child(ACT_DLG_AUTH_CHILD_LOGIN), id); }
    static std::wstring Text(unsigned edit) {
        wchar_t buffer[128] = L"";
        CtlEditGetText(edit, 128, buffer);
        return buffer;
    }
    // The password typed as the player types it, then Login clicked.
    void LogIn(const wchar_t* password) {
        Click(Field(ACT_CTL_LOGIN_CHILD_PASSWORD));
        Step();
        FrameSetFocus(Field(ACT_CTL_LOGIN_CHILD_PASSWORD));
        Type(password);
        Step();
        ASSERT_TRUE(FrameIsEnabled(Child(ACT_DLG_AUTH_CHILD_BTN_LOGIN)));
        Click(Child(ACT_DLG_AUTH_CHILD_BTN_LOGIN));
        Step();
    }
    bool Answered() {
        return StepUntil([this] { return !FrameIsValid(m_box) || !Child(ACT_DLG_AUTH_CHILD_WAIT); }, 1500, 16);
    }
    // The login server answers the next logins with this error.
    void ServerAnswers(uint32_t error) {
        m_login->Server().On(56, [error](TestLoginServer& s, const TestLoginMsg& m) {
            s.Send(TestRecord(27).U32(m.U32(4)).U32(0).U32(0).U32(error));
        });
    }
    bool LogSaw(const wchar_t* text) {
        int severity;
        while (const wchar_t* line = LogQueueRead(m_log, &severity))
            m_lines.push_back(line);
        for (const std::wstring& line : m_lines)
            if (line.find(text) != std::wstring::npos)
                return true;
        return false;
    }

    std::unique_ptr<TestDevLogin> m_login;
    unsigned m_box = 0, m_auth = 0;
    LogQueue* m_log = nullptr;
    std::vector<std::wstring> m_lines;
};

// Before the world: the remembered security name, editable.  A wrong
// password: the portal refuses, the box of any other error, whose closing
// gives the dialog back with 1074.  The right one: the shell's box closes
// with its positive answer.
TEST_F(QvActDlgAuth, RememberedNameWrongThenRightPassword) {
    PrefSetString(PREF_STRING_SECURITY_CHARACTER_NAME, L"Brannoc");
    Open();
    const unsigned account = Field(ACT_CTL_LOGIN_CHILD_ACCOUNT);
    const unsigned security = Field(ACT_CTL_LOGIN_CHILD_SECURITY);
    ASSERT_TRUE(account && security);
    EXPECT_EQ(std::wstring(kTestDevAccountName), Text(account));
    EXPECT_FALSE(FrameIsEnabled(account));
    EXPECT_EQ(L"Brannoc", Text(security));
    EXPECT_TRUE(FrameIsEnabled(security));
    EXPECT_EQ(0u, Field(ACT_CTL_LOGIN_CHILD_REMEMBER));
    EXPECT_FALSE(FrameIsEnabled(Child(ACT_DLG_AUTH_CHILD_BTN_LOGIN)));      // no password yet
    EXPECT_TRUE(SaveScreen(Screen(), "reauth.bmp"));

    const unsigned logins = m_login->Server().Count(56);
    LogIn(L"Wrong-Pass-71");
    EXPECT_TRUE(Child(ACT_DLG_AUTH_CHILD_WAIT));
    EXPECT_FALSE(FrameIsEnabled(m_auth));
    EXPECT_EQ(L"", Text(Field(ACT_CTL_LOGIN_CHILD_PASSWORD)));     // the field's copy went at once
    ASSERT_TRUE(Answered());
    const unsigned box = Child(ACT_DLG_AUTH_CHILD_ERROR);
    ASSERT_NE(0u, box);
    EXPECT_EQ(logins, m_login->Server().Count(56));                // the portal refused it
    EXPECT_FALSE(FrameIsEnabled(m_auth));
    FrameNotify(box, UI_ERROR_NOTIFY_DISMISSED, 0, 0);
    Step();
    EXPECT_EQ(0u, Child(ACT_DLG_AUTH_CHILD_ERROR));
    EXPECT_TRUE(FrameIsEnabled(m_auth));
    EXPECT_EQ(std::vector<unsigned>{ACT_CTL_LOGIN_MSG_FOCUS_ACCOUNT}, s_authFocus);

    LogIn(TestDevLoginPassword());
    ASSERT_TRUE(Answered());
    EXPECT_FALSE(FrameIsValid(m_box));
    EXPECT_EQ("error:7:0:0", Trace());
    EXPECT_TRUE(GcIsLoggedIn());
    EXPECT_FALSE(LogSaw(L"Wrong-Pass-71"));
    EXPECT_FALSE(LogSaw(TestDevLoginPassword()));
}

// In the world: the controlled player's name cut before its bracket, fixed.
// The login server's errors: 11 and others show their boxes (closing sends
// 1075 and 1074); 3039 shows 247 and the dialog is usable at once, while
// the box is still open; a cancelled wait gives the dialog back.
TEST_F(QvActDlgAuth, PlayerNameAndServerErrors) {
    MissionCliGetContext()->playerId = kAuthPlayer;
    CharCliOnPlayerName(kAuthPlayer, L"Aria Vell [Guild]");
    CharCliOnControlledName(L"Aria Vell [Guild]");
    Open();
    EXPECT_EQ(L"Aria Vell", Text(Field(ACT_CTL_LOGIN_CHILD_SECURITY)));     // the edit keeps no trailing space
    EXPECT_FALSE(FrameIsEnabled(Field(ACT_CTL_LOGIN_CHILD_SECURITY)));

    struct {
        uint32_t error;
        unsigned box;
        bool usableAtOnce;
        unsigned focus;
    } cases[] = {
        {11, ACT_DLG_AUTH_CHILD_ERROR_RETRY, false, ACT_CTL_LOGIN_MSG_FOCUS},
        {3039, ACT_DLG_AUTH_CHILD_ERROR_3039, true, ACT_CTL_LOGIN_MSG_FOCUS},
        {22, ACT_DLG_AUTH_CHILD_ERROR, false, ACT_CTL_LOGIN_MSG_FOCUS_ACCOUNT},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.error);
        ServerAnswers(c.error);
        s_authFocus.clear();
        LogIn(TestDevLoginPassword());
        ASSERT_TRUE(Answered());
        const unsigned box = Child(c.box);
        ASSERT_NE(0u, box);
        EXPECT_EQ(c.usableAtOnce, FrameIsEnabled(m_auth));
        if (c.usableAtOnce) {
            // Given back before the box closes; closing it only closes it.
            EXPECT_EQ(std::vector<unsigned>{c.focus}, s_authFocus);
            FrameNotify(box, UI_ERROR_NOTIFY_DISMISSED, 0, 0);
            Step();
            EXPECT_EQ(0u, Child(c.box));
            EXPECT_TRUE(FrameIsEnabled(m_auth));
            EXPECT_EQ(std::vector<unsigned>{c.focus}, s_authFocus);
            continue;
        }
        FrameNotify(box, UI_ERROR_NOTIFY_DISMISSED, 0, 0);
        Step();
        EXPECT_EQ(0u, Child(c.box));
        EXPECT_TRUE(FrameIsEnabled(m_auth));
        EXPECT_EQ(std::vector<unsigned>{c.focus}, s_authFocus);
    }

    // No answer: the wait box's Cancel ends the login as cancelled.
    m_login->Server().On(56, [](TestLoginServer&, const TestLoginMsg&) {});
    const unsigned sent = m_login->Server().Count(56);
    LogIn(TestDevLoginPassword());
    const unsigned wait = Child(ACT_DLG_AUTH_CHILD_WAIT);
    ASSERT_NE(0u, wait);
    ASSERT_TRUE(StepUntil([&] { return m_login->Server().Count(56) > sent; }, 1000));
    FrameNotify(wait, 7, 0, 0);
    ASSERT_TRUE(Answered());
    EXPECT_TRUE(FrameIsEnabled(m_auth));
    EXPECT_EQ(0u, Child(ACT_DLG_AUTH_CHILD_ERROR));
    EXPECT_TRUE(FrameIsValid(m_box));

    // Disconnected (8): the login connection ends, the box of code 14.
    ServerAnswers(8);
    LogIn(TestDevLoginPassword());
    ASSERT_TRUE(Answered());
    EXPECT_NE(0u, Child(ACT_DLG_AUTH_CHILD_ERROR));
    EXPECT_FALSE(GcIsLoggedIn());
}

TEST(QvActDlgAuthRules, SecurityNameIsCutBeforeTheBracket) {
    struct {
        const wchar_t* player;
        const wchar_t* name;
        bool fromPlayer;
    } cases[] = {
        {L"Name [Tag]", L"Name ", true},        {L"Aria Vell", L"Aria Vell", true},
        {L"[Tag] Name", L"", false},             {L"", L"", false},
        {nullptr, L"", false},                   {L"Abcdefghijklmnopqrstuvwxyz", L"Abcdefghijklmnopqrs", true},
    };
    for (auto& c : cases) {
        wchar_t out[20];
        EXPECT_EQ(c.fromPlayer, ActDlgAuthSecurityName(c.player, out, 20)) << (c.player ? c.player : L"(null)");
        EXPECT_STREQ(c.name, out);
    }
}

}  // namespace
