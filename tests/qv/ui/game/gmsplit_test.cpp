// Stack and gold split dialogs over the item client fed by the test game
// server: typed counts read with the C rules of base 0, counts above the
// stack refused, the spinner's and "BtnMax"'s edges, the stack shrinking
// or leaving its bag under the open dialog, and the gold dialog's OK
// button and its closing when nothing is left to move.
#include <gtest/gtest.h>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlscroll.h"
#include "base/os/win32/osinput.h"
#include "qv/ui/game/gmgoldedit.h"
#include "qv/ui/game/gmgoldsplit.h"
#include "qv/ui/game/gmitemsplit.h"
#include "qv/pref/prapi.h"
#include "tests/engine/event/eventtest.h"
#include "tests/qv/ui/game/gmitemuitest.h"

namespace {

const unsigned SPLIT_SCAN_V = 0x2F;     // the V key, for Ctrl+V

class QvUiGmSplit : public GmItemUiTest {
protected:
    enum : uint32_t { BAG = 900, STACK = 70, SINGLE = 71 };
    void SetUp() override {
        GmItemUiTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"tradeforms.txt"), TestUiTradeForms()));
        Item([&] { m_server.SendBag(INV, ITEM_BAG_TYPE_BASIC, 0, BAG, 10); });
        Item([&] { m_server.SendItemDetail(STACK, 2, 20); });
        Item([&] { m_server.SendItemPlace(INV, STACK, BAG, 0); });
    }
    void TearDown() override {
        GmItemUiTest::TearDown();
        PrefShutdown();
    }
    unsigned Split(uint32_t item = STACK) {
        m_create = {item, TextEncodeId(806), TextEncodeId(807)};
        const unsigned id = Create("split", GmItemSplitProc, {300, 300, 560, 420}, 0, &m_create);
        Step();
        return id;
    }
    unsigned Child(unsigned dialog, unsigned code) { return FrameGetChild(dialog, code); }
    // Clicks OK and returns the count answered (0 when none was).
    uint32_t Answer(unsigned dialog) {
        m_notifications.clear();
        const unsigned ok = Child(dialog, GM_ITEM_SPLIT_CHILD_OK);
        if (!ok || !FrameIsEnabled(ok))
            return 0;
        Click(ok);
        Step();
        for (const auto& n : m_notifications)
            if (n.frameId == dialog && n.notifyId == GM_ITEM_SPLIT_NOTIFY_ANSWER) {
                EXPECT_EQ(STACK, n.value1);
                EXPECT_FALSE(FrameIsValid(dialog)) << "the dialog goes with its answer";
                return (uint32_t)n.value2;
            }
        return 0;
    }
    GmItemSplitCreate m_create = {};
};

TEST_F(QvUiGmSplit, CountsReadByTheirPrefix) {
    struct {
        const wchar_t* text;
        uint32_t count;
    } parsed[] = {{L"0x10", 16}, {L"010", 8}, {L"25", 25}, {L"", 0}, {L"7abc", 7}, {L"x", 0}};
    for (const auto& c : parsed)
        EXPECT_EQ(c.count, GmItemSplitParse(c.text)) << (const void*)c.text;
}

// What the player types or pastes (the edit keeps digits only: a pasted
// "0x12" arrives as "012"): a leading 0 reads as octal, a count above the
// stack of 20 is refused and the kept count shown; after every change the
// edit shows the count, empty for 0.  Key by key, a leading 0 is a count
// of 0 and empties the edit, so the digits after it start afresh.
TEST_F(QvUiGmSplit, TypedCounts) {
    struct {
        const wchar_t* typed;
        bool whole;
        uint32_t count;
        const wchar_t* shown;
    } cases[] = {
        {L"010", false, 10, L"10"}, {L"08", false, 8, L"8"}, {L"20", false, 20, L"20"},
        {L"25", false, 2, L"2"},    {L"0", false, 0, L""},   {L"010", true, 8, L"8"},
        {L"08", true, 0, L""},      {L"0x12", true, 10, L"10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const unsigned dialog = Split();
        const unsigned edit = Child(dialog, GM_ITEM_SPLIT_CHILD_EDIT);
        ASSERT_TRUE(FrameHasFocus(edit));
        Key(SCAN_BACKSPACE);
        if (c.whole) {
            OsClipboardSetText(c.typed);
            Key(SPLIT_SCAN_V, SCREEN_CTRL);
        } else {
            Type(c.typed);
        }
        Step();
        wchar_t text[8] = {};
        CtlEditGetText(edit, 8, text);
        EXPECT_STREQ(c.shown, text);
        EXPECT_EQ(c.count != 0, FrameIsEnabled(Child(dialog, GM_ITEM_SPLIT_CHILD_OK)));
        EXPECT_EQ(c.count, Answer(dialog));
        if (FrameIsValid(dialog))
            FrameDestroy(dialog);
    }
}

TEST_F(QvUiGmSplit, SpinnerAndMaxStayInsideTheStack) {
    const unsigned dialog = Split();
    const unsigned spinner = Child(dialog, GM_ITEM_SPLIT_CHILD_SPINNER);
    FrameNotify(spinner, CTL_SCROLL_NOTIFY_LINE_FWD, 0, 0);     // down from 1
    FrameNotify(spinner, CTL_SCROLL_NOTIFY_LINE_BACK, 0, 0);    // up to 2
    FrameNotify(spinner, CTL_SCROLL_NOTIFY_LINE_BACK, 0, 0);    // 3
    FrameNotify(spinner, CTL_SCROLL_NOTIFY_LINE_FWD, 0, 0);     // 2
    EXPECT_EQ(2u, Answer(dialog));

    const unsigned second = Split();
    Click(Child(second, GM_ITEM_SPLIT_CHILD_MAX));
    Step();
    EXPECT_TRUE(FrameHasFocus(Child(second, GM_ITEM_SPLIT_CHILD_EDIT)));
    FrameNotify(Child(second, GM_ITEM_SPLIT_CHILD_SPINNER), CTL_SCROLL_NOTIFY_LINE_BACK, 0, 0);
    EXPECT_EQ(20u, Answer(second));
}

TEST_F(QvUiGmSplit, StackShrinkingAndLeavingItsBag) {
    const unsigned dialog = Split();
    Key(SCAN_BACKSPACE);
    Type(L"15");
    // The server lowers the stack to 6: the count follows it down.
    Item([&] { m_server.SendWords({316, STACK, 6}); });
    Step();
    wchar_t text[8] = {};
    CtlEditGetText(Child(dialog, GM_ITEM_SPLIT_CHILD_EDIT), 8, text);
    EXPECT_STREQ(L"6", text);
    // The stack leaves the bag: the dialog closes without an answer.
    m_notifications.clear();
    Item([&] { m_server.SendWords({336, INV, STACK}); });
    Step();
    EXPECT_FALSE(FrameIsValid(dialog));
    for (const auto& n : m_notifications)
        EXPECT_NE((unsigned)GM_ITEM_SPLIT_NOTIFY_ANSWER, n.notifyId);
}

TEST_F(QvUiGmSplit, NoStackClosesWithoutAnAnswer) {
    Item([&] { m_server.SendItemDetail(SINGLE, 2, 1); });
    m_notifications.clear();
    const unsigned dialog = Split(SINGLE);
    StepUntil([&] { return !FrameIsValid(dialog); }, 10);
    EXPECT_FALSE(FrameIsValid(dialog));
    for (const auto& n : m_notifications)
        EXPECT_NE((unsigned)GM_ITEM_SPLIT_NOTIFY_ANSWER, n.notifyId);
}

TEST_F(QvUiGmSplit, PlaceKeptForTheCreator) {
    const unsigned dialog = Split();
    const GmItemSplitPlace in = {3, 7};
    FrameSendMessage(dialog, GM_ITEM_SPLIT_MSG_SET_PLACE, (uintptr_t)&in, 0);
    GmItemSplitPlace out = {};
    FrameSendMessage(dialog, GM_ITEM_SPLIT_MSG_GET_PLACE, (uintptr_t)&out, 0);
    EXPECT_EQ(3u, out.bag);
    EXPECT_EQ(7u, out.slot);
}

TEST_F(QvUiGmSplit, GoldDialogOkWaitsForAnAmount) {
    Gold(5000, 0);
    GmGoldSplitCreate create = {TextEncodeId(809), TextEncodeId(808)};
    const unsigned dialog = Create("gold", GmGoldSplitProc, {300, 300, 580, 420}, 0, &create);
    Step();
    const unsigned ok = FrameGetChild(dialog, GM_GOLD_SPLIT_CHILD_OK);
    EXPECT_FALSE(FrameIsEnabled(ok));
    Click(FrameGetChild(dialog, GM_GOLD_SPLIT_CHILD_MAX));
    Step();
    EXPECT_TRUE(FrameIsEnabled(ok));
    m_notifications.clear();
    Click(ok);
    Step();
    bool answered = false;
    for (const auto& n : m_notifications)
        if (n.frameId == dialog && n.notifyId == GM_GOLD_SPLIT_NOTIFY_ANSWER) {
            EXPECT_EQ(5000u, n.value1);
            answered = true;
        }
    EXPECT_TRUE(answered);
    EXPECT_FALSE(FrameIsValid(dialog));

    // The maximum falling below the editor's minimum closes a second dialog.
    const unsigned second = Create("gold2", GmGoldSplitProc, {300, 300, 580, 420}, 0, &create);
    Step();
    const unsigned edit = FrameGetChild(second, GM_GOLD_SPLIT_CHILD_EDIT);
    FrameSendMessage(edit, GM_GOLD_EDIT_MSG_SET_MIN, 100, 0);
    Gold(50, 0);
    Step();
    EXPECT_FALSE(FrameIsValid(second));
}

}  // namespace
