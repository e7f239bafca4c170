// The character delete, rename and paid rename dialogs on the game window,
// typed into and clicked as a player would; the rename requests go to the
// development account's login server through the real login client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gctrans.h"
#include "qv/ui/char/uichardelete.h"
#include "qv/ui/char/uicharrename.h"
#include "qv/ui/game/gmmercenaryroster.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlnamecreator.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "support/testcharlogin.h"
#include "support/testcharsummary.h"
#include "tests/qv/ui/codedrender.h"

namespace {

// The coded text a text or mark-up control stores, read back.
std::string DialogsStored(unsigned frame) {
    TArray<wchar_t> coded;
    FrameSendMessage(frame, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
    return coded.Count() ? codedrender::Render(coded.Ptr()) : std::string();
}

std::string DialogsStoredMl(unsigned frame) {
    TArray<wchar_t> coded;
    CtlTextMlGetCodedText(frame, &coded);
    return coded.Count() ? codedrender::Render(coded.Ptr()) : std::string();
}

int DialogsImage(unsigned frame) {
    int32_t index = -1;
    FrameSendMessage(frame, CTL_IMGLIST_MSG_GET_INDEX, 0, (uintptr_t)&index);
    return index;
}

class QvUiCharDialogs : public ScreenTest {
protected:
    void SetUp() override {
        m_stringsPerFile = 131072;      // the paid rename's texts are above 87000
        ScreenTest::SetUp();
    }
    void TearDown() override {
        if (m_frame && FrameIsValid(m_frame))
            FrameDestroy(m_frame);
        m_login.reset();
        ScreenTest::TearDown();
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_frame, id); }
    void Fill(unsigned edit, const wchar_t* text) {
        CtlEditSetText(edit, L"");
        FrameSetFocus(edit);
        Type(text);
        Step();
    }
    // The edit inside a name creator.
    unsigned CreatorEdit(unsigned creator) const { return FrameGetChild(creator, UI_NAME_CREATOR_CHILD_EDIT); }
    void LogIn(const TestDevAccount& account) {
        m_login.reset(new TestDevLogin(account));
        ASSERT_TRUE(m_login->Login([this] { Step(); }));
    }
    // Notifications the dialog raised (id and, for 6, the names).
    std::vector<unsigned> Raised() {
        std::vector<unsigned> ids;
        for (const Notification& n : m_notifications)
            if (n.frameId == m_frame && n.notifyId >= 6)
                ids.push_back(n.notifyId);
        return ids;
    }

    unsigned m_frame = 0;
    std::unique_ptr<TestDevLogin> m_login;
};

// The delete button waits for the character's name, typed in any letter
// case, with spaces around and between the words; an upper-case letter
// inside a word never matches (the typed text is normalised).
TEST_F(QvUiCharDialogs, DeleteWaitsForTheNormalisedName) {
    struct {
        const wchar_t* name;
        const wchar_t* typed;
        bool enabled;
    } cases[] = {
        {L"Aria Vell", L"aria vell", true},      {L"Aria Vell", L"  ARIA   vell ", true},
        {L"Aria Vell", L"Aria Vel", false},      {L"Aria Vell", L"AriaVell", false},
        {L"Mc Kay", L"mc kay", true},            {L"McKay Roe", L"McKay Roe", false},
    };
    for (const auto& c : cases) {
        m_frame = Create("del", UiCharDeleteProc, {300, 300, 700, 500}, 0, (void*)c.name);
        Step();
        EXPECT_EQ("469(7='" + codedrender::Narrow(c.name) + "')", DialogsStored(Child(UI_CHAR_DELETE_CHILD_TEXT)));
        EXPECT_FALSE(FrameIsEnabled(Child(UI_CHAR_DELETE_CHILD_DELETE)));
        Fill(Child(UI_CHAR_DELETE_CHILD_EDIT), c.typed);
        EXPECT_EQ(c.enabled, FrameIsEnabled(Child(UI_CHAR_DELETE_CHILD_DELETE))) << codedrender::Narrow(c.typed);
        FrameDestroy(m_frame);
        Step();
    }

    // The size query: the text and edit at 300, at least 240 wide.
    m_frame = Create("del", UiCharDeleteProc, {300, 300, 700, 500}, 0, (void*)L"Aria Vell");
    Step();
    FrameSizeF limits = {0, 0};
    const FrameSizeF size = FrameCalcDims(m_frame, &limits);
    EXPECT_GE(size.w, 240.0f);
    EXPECT_GT(size.h, 2 * FrameGetFontHeight(m_frame));

    // Delete hands the name back and closes the dialog.
    std::wstring handed;
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.frameId == m_frame && n.notifyId == UI_CHAR_DELETE_NOTIFY_DELETE && n.param1)
            handed = (const wchar_t*)n.param1;
    };
    Fill(Child(UI_CHAR_DELETE_CHILD_EDIT), L"aria vell");
    Trace();
    Click(Child(UI_CHAR_DELETE_CHILD_DELETE));
    Step();
    EXPECT_EQ(std::vector<unsigned>{UI_CHAR_DELETE_NOTIFY_DELETE}, Raised());
    EXPECT_EQ(L"Aria Vell", handed);
    EXPECT_FALSE(FrameIsValid(m_frame));
    // Cancel: notification 7, closed.
    m_frame = Create("del", UiCharDeleteProc, {300, 300, 700, 500}, 0, (void*)L"Aria Vell");
    Step();
    Trace();
    Click(Child(UI_CHAR_DELETE_CHILD_CANCEL));
    Step();
    EXPECT_EQ(std::vector<unsigned>{UI_CHAR_DELETE_NOTIFY_CANCEL}, Raised());
    EXPECT_FALSE(FrameIsValid(m_frame));
}

// The rename dialog of a character the server wants renamed: accept waits
// for a valid name other than the old one; an answer naming other
// characters is ignored, a cancelled request leaves the dialog open and
// enabled, and the server's agreement reports {old, new} and closes it.
TEST_F(QvUiCharDialogs, RenameAnswersAndTheirNames) {
    TestDevAccount account;
    account.characters.push_back(TestDevCharacter(L"Brannoc Old", TestCharSummaryPack(TestCharSummary()), 107));
    LogIn(account);
    const wchar_t* old = L"Brannoc Old";
    m_frame = Create("ren", UiCharRenameProc, {250, 200, 750, 600}, 0, (void*)old);
    FramePushClass(m_frame, UiCtlDlgProc, 0);
    Step();
    EXPECT_EQ("446(7='Brannoc Old')", DialogsStored(Child(UI_CHAR_RENAME_CHILD_TEXT)));
    const unsigned accept = Child(UI_CHAR_RENAME_CHILD_ACCEPT);
    const unsigned edit = CreatorEdit(Child(UI_CHAR_RENAME_CHILD_CREATOR));
    ASSERT_TRUE(edit);
    Fill(edit, L"Brannoc Old");
    EXPECT_FALSE(FrameIsEnabled(accept));
    Fill(edit, L"Brannoc Vale");
    EXPECT_TRUE(FrameIsEnabled(accept));

    // Answers by hand: one for other names changes nothing; a cancelled one
    // gives the dialog back.
    FrameEnable(m_frame, false);
    GcCharRenameResult other = {0, L"Someone", L"Else"};
    ASSERT_TRUE(GcPostResult(GC_CODE_CHAR_RENAME, 0, &other, sizeof(other)));
    Step();
    EXPECT_FALSE(FrameIsEnabled(m_frame));
    EXPECT_TRUE(FrameIsValid(m_frame));
    GcCharRenameResult cancelled = {1, L"Brannoc Vale", L"Brannoc Old"};
    ASSERT_TRUE(GcPostResult(GC_CODE_CHAR_RENAME, 0, &cancelled, sizeof(cancelled)));
    Step();
    EXPECT_TRUE(FrameIsEnabled(m_frame));
    EXPECT_TRUE(FrameIsValid(m_frame));

    // The real request.
    UiCharRenameRecord record = {};
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.frameId == m_frame && n.notifyId == UI_CHAR_RENAME_NOTIFY_RENAMED && n.param1)
            record = *(const UiCharRenameRecord*)n.param1;
    };
    Click(accept);
    EXPECT_FALSE(FrameIsEnabled(m_frame));
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(m_frame); }, 500));
    EXPECT_STREQ(L"Brannoc Old", record.oldName);
    EXPECT_STREQ(L"Brannoc Vale", record.newName);
    EXPECT_TRUE(m_login->Server().Has(42));
    GcCharSummary entry;
    GcGetCharSummary(L"Brannoc Vale", &entry);
    EXPECT_STREQ(L"Brannoc Vale", entry.name);
    EXPECT_EQ(0u, entry.value);
}

// The paid rename: the current name retyped (spaces and case as the player
// likes), a new valid name, a confirmation, then the request; the count of
// renames used rises before the screen hears of it.  Without a rename left
// the warning shows and accept never enables.
TEST_F(QvUiCharDialogs, PaidRenameRetypeConfirmAndCount) {
    std::vector<std::wstring> strings(88000);
    strings[444] = L"Cancel";
    strings[445] = L"Rename";
    strings[87530] = L"Rename %str1%? Renames left: %num1%";
    strings[87531] = L"Type the current name:";
    strings[87532] = L"The new name:";
    strings[87734] = L"You have a rename left.";
    strings[87733] = L"No rename left.";
    strings[87736] = L"The name matches.";
    strings[87735] = L"The name does not match.";
    SetStrings(0, strings);
    ASSERT_TRUE(TestWriteCellArt(UI_CHAR_PAID_ART_MARKS, 64, 64, 32, 32, [](unsigned cell) {
        return cell == 1 ? 0xFF20C020u : cell == 3 ? 0xFFE0A020u : 0xFF404040u;
    }));
    TestDevAccount account;
    account.features = {{UI_CHAR_PAID_FEATURE_RENAMES, 1}};
    LogIn(account);
    EXPECT_EQ(1u, UiCharPaidRenamesLeft());
    const wchar_t* old = L"Brannoc";
    m_frame = Create("paid", UiCharPaidRenameProc, {212, 84, 812, 684}, 0, (void*)old);
    FramePushClass(m_frame, UiCtlDlgProc, 0);
    Step();
    EXPECT_EQ("87530(7='Brannoc',1=1)", DialogsStoredMl(Child(UI_CHAR_PAID_CHILD_TEXT)));
    EXPECT_EQ((int)UI_CHAR_PAID_MARK_MATCH, DialogsImage(Child(UI_CHAR_PAID_CHILD_LEFT_MARK)));
    EXPECT_EQ("87734", DialogsStored(Child(UI_CHAR_PAID_CHILD_LEFT_TEXT)));
    EXPECT_EQ((int)UI_CHAR_PAID_MARK_WARNING, DialogsImage(Child(UI_CHAR_PAID_CHILD_MATCH_MARK)));
    const unsigned accept = Child(UI_CHAR_RENAME_CHILD_ACCEPT);
    Fill(Child(UI_CHAR_PAID_CHILD_RETYPE), L"  brannoc ");
    EXPECT_EQ((int)UI_CHAR_PAID_MARK_MATCH, DialogsImage(Child(UI_CHAR_PAID_CHILD_MATCH_MARK)));
    EXPECT_EQ("87736", DialogsStored(Child(UI_CHAR_PAID_CHILD_MATCH_TEXT)));
    EXPECT_FALSE(FrameIsEnabled(accept));
    Fill(CreatorEdit(Child(UI_CHAR_PAID_CHILD_CREATOR)), L"Brannoc Vale");
    EXPECT_TRUE(FrameIsEnabled(accept));
    SettleTexts();
    std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "char_paid_rename.bmp");
    // The marks' colours are on screen (art cells 1 and 3 side by side).
    bool green = false;
    for (uint32_t p : screen)
        green = green || TestColourNear(p, 0x20C020, 16);
    EXPECT_TRUE(green);

    unsigned usedAtNotify = 0;
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.frameId == m_frame && n.notifyId == UI_CHAR_RENAME_NOTIFY_RENAMED)
            usedAtNotify = GcGetRenamesUsed();
    };
    Click(accept);
    Step();
    const unsigned box = Child(UI_CHAR_PAID_CHILD_CONFIRM);
    ASSERT_TRUE(box);
    EXPECT_FALSE(m_login->Server().Has(55));
    Click(FrameGetChild(box, DLG_MSG_CHILD_BTN_6));
    ASSERT_TRUE(StepUntil([&] { return !FrameIsValid(m_frame); }, 500));
    EXPECT_EQ(1u, usedAtNotify);
    EXPECT_EQ(0u, UiCharPaidRenamesLeft());

    // No rename left: the warning, and accept stays off whatever is typed.
    m_frame = Create("paid", UiCharPaidRenameProc, {212, 84, 812, 684}, 0, (void*)L"Aria Vell");
    Step();
    EXPECT_EQ((int)UI_CHAR_PAID_MARK_WARNING, DialogsImage(Child(UI_CHAR_PAID_CHILD_LEFT_MARK)));
    EXPECT_EQ("87733", DialogsStored(Child(UI_CHAR_PAID_CHILD_LEFT_TEXT)));
    Fill(Child(UI_CHAR_PAID_CHILD_RETYPE), L"Aria Vell");
    Fill(CreatorEdit(Child(UI_CHAR_PAID_CHILD_CREATOR)), L"Aria Nova");
    EXPECT_FALSE(FrameIsEnabled(Child(UI_CHAR_RENAME_CHILD_ACCEPT)));
}

}  // namespace
