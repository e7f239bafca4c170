// The character info panel describing the development account's
// characters as the real login client lists them: current and old summary
// versions, a character that never entered the game, a PvP character, and
// a name the login client does not know.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/array.h"
#include "engine/controls/ctltext.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/ui/char/uicharinfo.h"
#include "support/screentest.h"
#include "support/testcharlogin.h"
#include "support/testcharsummary.h"
#include "tests/qv/ui/codedrender.h"

namespace {

std::string InfoStored(unsigned frame) {
    TArray<wchar_t> coded;
    FrameSendMessage(frame, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
    return coded.Count() ? codedrender::Render(coded.Ptr()) : std::string();
}

class QvUiCharInfo : public ScreenTest {
protected:
    void TearDown() override {
        if (m_frame && FrameIsValid(m_frame))
            FrameDestroy(m_frame);
        m_login.reset();
        ScreenTest::TearDown();
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_frame, id); }
    // Messages 70-74 in order.
    std::vector<int32_t> Answers() const {
        std::vector<int32_t> out;
        for (unsigned msg = UI_CHAR_INFO_MSG_GET_CHAPTER; msg <= UI_CHAR_INFO_MSG_GET_VALID; ++msg) {
            int32_t value = 77;
            FrameSendMessage(m_frame, msg, 0, (uintptr_t)&value);
            out.push_back(value);
        }
        return out;
    }
    bool Shown(unsigned child) const { return FrameIsShown(Child(child)); }

    unsigned m_frame = 0;
    std::unique_ptr<TestDevLogin> m_login;
};

TEST_F(QvUiCharInfo, DescribesEachKindOfSummary) {
    TestDevAccount account;
    TestCharSummary duelist;
    duelist.appearance = TestCharAppearance(3, 1);
    duelist.isPvp = 1;
    duelist.chapter = 0;
    duelist.level = 20;
    TestCharSummary old;
    old.appearance = TestCharAppearance(4, 0);
    account.characters.push_back(TestDevCharacter(L"Novice", {0}));
    account.characters.push_back(TestDevCharacter(L"Duelist", TestCharSummaryPack(duelist)));
    account.characters.push_back(TestDevCharacter(L"Oldtimer", TestCharSummaryPack(old, 3)));
    m_login.reset(new TestDevLogin(account));
    ASSERT_TRUE(m_login->Login([this] { Step(); }));

    // Aria Vell: a woman of profession 5, level 12, on map 1, campaign 1.
    const wchar_t* name = L"Aria Vell";
    m_frame = Create("info", UiCharInfoProc, {600, 300, 900, 500}, 0, (void*)name);
    Step();
    EXPECT_EQ("8(7='Aria Vell')", InfoStored(Child(UI_CHAR_INFO_CHILD_NAME)));
    const std::string female = " + 10";
    EXPECT_EQ(std::to_string(ConstCharGetProfessionName(5)) + female,
              InfoStored(Child(UI_CHAR_INFO_CHILD_PROFESSIONS)));
    EXPECT_EQ("456" + female, InfoStored(Child(UI_CHAR_INFO_CHILD_KIND)));
    EXPECT_EQ(std::to_string(ConstChapterGetTextId2(1)) + female, InfoStored(Child(UI_CHAR_INFO_CHILD_CAMPAIGN)));
    EXPECT_EQ("458(1=12)" + female, InfoStored(Child(UI_CHAR_INFO_CHILD_LEVEL)));
    EXPECT_EQ("455(10=" + std::to_string(ConstMissionGet(1)->nameTextId) + ")" + female,
              InfoStored(Child(UI_CHAR_INFO_CHILD_LOCATION)));
    EXPECT_TRUE(Shown(UI_CHAR_INFO_CHILD_CAMPAIGN));
    EXPECT_FALSE(Shown(UI_CHAR_INFO_CHILD_NOT_AVAILABLE));
    EXPECT_EQ((std::vector<int32_t>{1, 0, 5, 0, 1}), Answers());

    // Brannoc: two professions, a man.
    FrameSendMessage(m_frame, UI_CHAR_INFO_MSG_DESCRIBE, (uintptr_t)L"Brannoc", 0);
    EXPECT_EQ("767(10=" + std::to_string(ConstCharGetProfessionName(2)) + ",11=" +
                  std::to_string(ConstCharGetProfessionName(4)) + ") + 11",
              InfoStored(Child(UI_CHAR_INFO_CHILD_PROFESSIONS)));
    EXPECT_EQ((std::vector<int32_t>{2, 0, 2, 4, 1}), Answers());

    // Never entered the game: valid, an empty appearance, not PvP,
    // campaign 1, professions text 3.
    FrameSendMessage(m_frame, UI_CHAR_INFO_MSG_DESCRIBE, (uintptr_t)L"Novice", 0);
    EXPECT_EQ("3 + 11", InfoStored(Child(UI_CHAR_INFO_CHILD_PROFESSIONS)));
    EXPECT_EQ((std::vector<int32_t>{1, 0, 0, 0, 1}), Answers());

    // PvP: no campaign line.
    FrameSendMessage(m_frame, UI_CHAR_INFO_MSG_DESCRIBE, (uintptr_t)L"Duelist", 0);
    EXPECT_EQ("457 + 10", InfoStored(Child(UI_CHAR_INFO_CHILD_KIND)));
    EXPECT_FALSE(Shown(UI_CHAR_INFO_CHILD_CAMPAIGN));
    EXPECT_TRUE(Shown(UI_CHAR_INFO_CHILD_KIND));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3, 0, 1}), Answers());

    // An old version lacking data, and a name the login client does not
    // know (it would answer another character's record): not available.
    for (const wchar_t* unusable : {L"Oldtimer", L"Nobody Here"}) {
        FrameSendMessage(m_frame, UI_CHAR_INFO_MSG_DESCRIBE, (uintptr_t)unusable, 0);
        EXPECT_TRUE(Shown(UI_CHAR_INFO_CHILD_NOT_AVAILABLE));
        EXPECT_FALSE(Shown(UI_CHAR_INFO_CHILD_KIND));
        EXPECT_EQ(0u, InfoStored(Child(UI_CHAR_INFO_CHILD_NOT_AVAILABLE)).find("460"));
        EXPECT_EQ((std::vector<int32_t>{-1, 0, 11, 11, 0}), Answers());
    }
    EXPECT_EQ("8(7='Nobody Here')", InfoStored(Child(UI_CHAR_INFO_CHILD_NAME)));

    // The size: at least 256 x 140; a missing out-pointer asserts.
    FrameSizeF limits = {0, 0};
    const FrameSizeF size = FrameCalcDims(m_frame, &limits);
    EXPECT_GE(size.w, 256.0f);
    EXPECT_GE(size.h, 140.0f);
    AssertCapture capture;
    FrameSendMessage(m_frame, UI_CHAR_INFO_MSG_GET_PVP, 0, 0);
    EXPECT_TRUE(capture.saw("isPvp"));
}

}  // namespace
