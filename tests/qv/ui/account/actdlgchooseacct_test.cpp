// Game-account choice and secondary authentication on the game window,
// with the portal stand-in as the client's portal library: the list the
// library reports (several, none, a nameless entry) sorted by name, the one
// name handed out, and the extra code of a further login step handed to
// the library.  The login frame opens the choice on its login dialog's
// notification 9, which nothing raises yet; these tests open it directly.
#include <memory>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/param.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gcportal.h"
#include "net/gamelib/gctrans.h"
#include "qv/ui/account/actdlgchooseacct.h"
#include "support/screentest.h"
#include "support/testportal.h"

namespace {

class QvUiActChooseAcct : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        SetStrings(0, std::vector<std::wstring>(200, L"text"));
        ASSERT_TRUE(TestPortalTrustStandIn(m_portal.path()));
        GcSetAuthServer(TestRefusedAddress().c_str());
        ASSERT_TRUE(GcStartup(6112));
        ASSERT_TRUE(GcPortalIsLoaded());
        TestPortalTakeCalls();
        m_onNotify = [this](const FrameNotifyRecord& n) {
            if (n.frameId == m_dialog2 && n.notifyId == ACT_DLG_CHOOSE_ACCT_NOTIFY_CHOSEN && n.param1)
                m_chosen.push_back((const wchar_t*)n.param1);
        };
    }
    void TearDown() override {
        if (m_dialog2 && FrameIsValid(m_dialog2))
            FrameDestroy(m_dialog2);
        TestPortalResetGameAccounts();
        GcShutdown();
        ParamSetFlag(PARAM_FLAG_FQDN, 0);   // the start turned it on
        TestPortalForget();
        GcSetAuthServer(L"");
        ScreenTest::TearDown();
    }
    unsigned Open(FRAMEPROC proc, const char* name, uintptr_t param = 0) {
        m_dialog2 = Create(name, proc, {200, 200, 700, 600}, 0, (void*)param);
        Step();
        Step();
        return m_dialog2;
    }
    unsigned List() const { return CtlViewGetPage(FrameGetChild(m_dialog2, ACT_DLG_CHOOSE_ACCT_CHILD_LIST)); }
    // The rows' names from the top down, once they are decoded.
    std::vector<std::wstring> Rows() const {
        SettleTexts();
        std::vector<std::wstring> names;
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeItem(List(), CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        while (frame) {
            TArray<wchar_t> name;
            FrameSendMessage(frame, ACT_DLG_CHOOSE_ACCT_ROW_MSG_GET_NAME, 0, (uintptr_t)&name);
            name.Add(0);
            names.push_back(name.Ptr());
            unsigned next = 0;
            CtlFrameListGetRelativeItem(List(), CTL_FRAMELIST_REL_AFTER, code, &next, &code);
            frame = next;
        }
        return names;
    }
    unsigned Row(unsigned index) const {
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeItem(List(), CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        for (unsigned i = 0; i < index && frame; ++i)
            CtlFrameListGetRelativeItem(List(), CTL_FRAMELIST_REL_AFTER, code, &frame, &code);
        return frame;
    }
    std::wstring Selected() const {
        SettleTexts();
        unsigned code = 0;
        if (!CtlFrameListGetSelection(List(), &code))
            return L"(none)";
        TArray<wchar_t> name;
        FrameSendMessage(CtlFrameListGetItemFrameId(List(), code), ACT_DLG_CHOOSE_ACCT_ROW_MSG_GET_NAME, 0,
                         (uintptr_t)&name);
        name.Add(0);
        return name.Ptr();
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_dialog2, id); }

    TempDir m_portal;
    unsigned m_dialog2 = 0;
    std::vector<std::wstring> m_chosen;
};

TEST_F(QvUiActChooseAcct, AccountsSortedFirstSelectedOneNameHandedOut) {
    // Whole names compared: "a" comes before "ab", not beside it.
    TestPortalSetGameAccounts({L"b", L"ab", L"a", L"c"});
    Open(ActDlgChooseAcctProc, "choose");
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"ab", L"b", L"c"}), Rows());
    EXPECT_EQ(L"a", Selected());
    const unsigned choose = Child(ACT_DLG_CHOOSE_ACCT_CHILD_CHOOSE);
    EXPECT_TRUE(FrameIsEnabled(choose));
    // Rows 32 high, top down.
    FrameRectF a = RectOf(Row(0)), b = RectOf(Row(1));
    EXPECT_NEAR(32, a.y1 - a.y0, 0.01f);
    EXPECT_GT(a.y0, b.y0);
    // A click on a row selects it; the choose button hands out its name once.
    Click(Row(3));
    Step();
    EXPECT_EQ(L"c", Selected());
    Click(choose);
    Step();
    ASSERT_EQ(1u, m_chosen.size());
    EXPECT_EQ(L"c", m_chosen[0]);
    EXPECT_FALSE(FrameIsEnabled(choose));
    Click(Row(0));
    Step();
    EXPECT_FALSE(FrameIsEnabled(choose));
    FrameSendMessage(choose, CTL_BTN_MSG_CLICK, 0, 0);
    Step();
    EXPECT_EQ(1u, m_chosen.size());
}

TEST_F(QvUiActChooseAcct, DoubleClickChooses) {
    TestPortalSetGameAccounts({L"second", L"first"});
    Open(ActDlgChooseAcctProc, "choose");
    FramePointF p = CentreOf(Row(1));
    Click(p.x, p.y);
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, p.x, p.y);
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, p.x, p.y);
    Step();
    ASSERT_EQ(1u, m_chosen.size());
    EXPECT_EQ(L"second", m_chosen[0]);
}

// No accounts, or only an entry without a name: an empty list, nothing to
// choose; cancel still works.
TEST_F(QvUiActChooseAcct, EmptyListOnlyCancels) {
    for (const std::vector<const wchar_t*>& list :
         {std::vector<const wchar_t*>{}, std::vector<const wchar_t*>{nullptr}}) {
        TestPortalSetGameAccounts(list);
        Open(ActDlgChooseAcctProc, "choose");
        EXPECT_TRUE(Rows().empty());
        EXPECT_FALSE(FrameIsEnabled(Child(ACT_DLG_CHOOSE_ACCT_CHILD_CHOOSE)));
        Trace();
        Click(Child(ACT_DLG_CHOOSE_ACCT_CHILD_CANCEL));
        Step();
        EXPECT_EQ("choose:7:0:0", Trace());
        FrameDestroy(m_dialog2);
        m_dialog2 = 0;
        Step();
    }
    EXPECT_TRUE(m_chosen.empty());
}

std::wstring Coded(unsigned frameId) {
    TArray<wchar_t> coded;
    CtlTextMlGetCodedText(frameId, &coded);
    return coded.Count() ? std::wstring(coded.Ptr(), coded.Count()) : std::wstring();
}

TEST_F(QvUiActChooseAcct, SecondaryAuthHandsTheCodeToThePortal) {
    Open(ActDlgSecondaryAuthProc, "auth", 4);
    const wchar_t* text = TextEncodeId(99707);
    EXPECT_EQ(Coded(Child(ACT_DLG_SECONDARY_AUTH_CHILD_TEXT)).substr(0, wcslen(text)), std::wstring(text));
    FrameSizeF limits = {0, 0};
    FrameSizeF wanted = FrameCalcDims(m_dialog2, &limits);
    EXPECT_FLOAT_EQ(400, wanted.w);
    EXPECT_FLOAT_EQ(200, wanted.h);
    // The code field takes eight characters.
    FrameSetFocus(Child(ACT_DLG_SECONDARY_AUTH_CHILD_CODE));
    Type(L"123456789");
    Step();
    wchar_t code[16] = {};
    CtlEditGetText(Child(ACT_DLG_SECONDARY_AUTH_CHILD_CODE), 16, code);
    EXPECT_STREQ(L"12345678", code);
    Click(Child(ACT_DLG_SECONDARY_AUTH_CHILD_REMEMBER));
    Click(Child(ACT_DLG_SECONDARY_AUTH_CHILD_SEND));
    Step();
    EXPECT_EQ(L"PortalLoginSecondaryAuth(12345678,0)\n", TestPortalTakeCalls());
    EXPECT_FALSE(FrameIsEnabled(Child(ACT_DLG_SECONDARY_AUTH_CHILD_SEND)));

    // The login result ends the step: for the listed codes the cancel
    // button is left as it is.
    const struct {
        uint32_t error;
        bool cancelEnabled;
    } cases[] = {{42, true}, {244, true}, {7, false}, {0, false}};
    for (const auto& k : cases) {
        FrameDestroy(m_dialog2);
        Open(ActDlgSecondaryAuthProc, "auth", 1);
        Trace();
        GcLoginResult result = {};
        result.error = k.error;
        ASSERT_TRUE(GcPostResult(GC_CODE_LOGIN, 0, &result, sizeof(result)));
        Step();
        EXPECT_EQ("auth:6:0:0", Trace()) << k.error;
        EXPECT_EQ(k.cancelEnabled, FrameIsEnabled(Child(ACT_DLG_SECONDARY_AUTH_CHILD_CANCEL))) << k.error;
    }
    FrameDestroy(m_dialog2);
    Open(ActDlgSecondaryAuthProc, "auth", 1);
    EXPECT_EQ(Coded(Child(ACT_DLG_SECONDARY_AUTH_CHILD_TEXT)).substr(0, wcslen(TextEncodeId(88922))),
              std::wstring(TextEncodeId(88922)));
    Trace();
    Click(Child(ACT_DLG_SECONDARY_AUTH_CHILD_CANCEL));
    Step();
    EXPECT_EQ("auth:6:0:0", Trace());
    EXPECT_FALSE(FrameIsEnabled(Child(ACT_DLG_SECONDARY_AUTH_CHILD_CANCEL)));
}

}  // namespace
