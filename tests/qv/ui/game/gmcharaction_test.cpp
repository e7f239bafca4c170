// The character action menu with the real mouse: the entries of the set
// mask bits in ascending order with the name in their texts, a click on an
// entry and a drag-and-release both choose (notification 9 to the owner)
// and close the menu, a drag that stays within 4 units of the press or
// ends over no entry chooses nothing, and a mask of 0 opens nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "qv/ui/game/gmcharaction.h"
#include "support/screentest.h"

namespace {

class QvUiGmCharAction : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        const unsigned ids[CHAR_ACTIONS] = {443, 439, 440, 441, 442, 445};
        for (unsigned a = 0; a < CHAR_ACTIONS; ++a)
            strings[ids[a]] = L"Act" + std::to_wstring(ids[a]) + L" %str1%";
        SetStrings(0, strings);
    }
    void Open(uint32_t mask) {
        const GmCharActionCreate create = {mask, L"Ab Cd"};
        m_button = Create("CharAction", GmCharActionProc, {300, 500, 340, 530}, 0, (void*)&create);
        ASSERT_NE(0u, m_button);
        Step();
    }
    unsigned Menu() { return FrameGetChild(m_button, GM_CHAR_ACTION_CHILD_MENU); }
    unsigned Entry(unsigned action) { return Menu() ? CtlFrameListGetItemFrameId(Menu(), action) : 0; }
    std::vector<unsigned> Chosen() {
        std::vector<unsigned> out;
        for (const Notification& n : m_notifications)
            if (n.frameId == m_button && n.notifyId == GM_CHAR_ACTION_NOTIFY_CHOSEN)
                out.push_back((unsigned)n.value1);
        m_notifications.clear();
        return out;
    }
    std::wstring EntryText(unsigned action) { return TextOf(FrameGetChild(Entry(action), 0)); }
    bool Checked() {
        int checked = 0;
        FrameSendMessage(m_button, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
        return checked != 0;
    }

    unsigned m_button = 0;
};

}  // namespace

TEST_F(QvUiGmCharAction, ClickListsTheMaskedActionsAndChoosesOne) {
    Open((1u << 1) | (1u << 4));
    Click(m_button);
    Step();
    ASSERT_NE(0u, Menu());
    EXPECT_TRUE(Checked());
    unsigned item = 0, code = 0;
    CtlFrameListGetRelativeItem(Menu(), CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
    EXPECT_EQ(1u, code);
    CtlFrameListGetRelativeItem(Menu(), CTL_FRAMELIST_REL_AFTER, code, &item, &code);
    EXPECT_EQ(4u, code);
    EXPECT_EQ(0u, Entry(0));
    EXPECT_EQ(L"Act439 Ab Cd", EntryText(1));
    EXPECT_EQ(L"Act442 Ab Cd", EntryText(4));
    // The menu hangs below the button's client area.
    EXPECT_LT(RectOf(Menu()).y1, CentreOf(m_button).y);
    EXPECT_LT(RectOf(Menu()).y0, RectOf(m_button).y0);

    Chosen();
    Click(Entry(4));
    Step();
    EXPECT_EQ(std::vector<unsigned>{4}, Chosen());
    EXPECT_EQ(0u, Menu());
    EXPECT_FALSE(Checked());
}

TEST_F(QvUiGmCharAction, PressAgainClosesTheMenu) {
    Open(1u << 0);
    Click(m_button);
    Step();
    ASSERT_NE(0u, Menu());
    Click(m_button);
    Step();
    EXPECT_EQ(0u, Menu());
    EXPECT_TRUE(Chosen().empty());
}

TEST_F(QvUiGmCharAction, DragChoosesOnlyPastFourUnitsAndOverAnEntry) {
    Open((1u << 2) | (1u << 3) | (1u << 5));
    const FramePointF press = CentreOf(m_button);
    MouseDown(0, press.x, press.y);
    Step();
    ASSERT_NE(0u, Menu());
    const FramePointF over = CentreOf(Entry(3));

    // Within 4 units of the press: nothing hovered, releasing chooses nothing.
    MouseMove(press.x + 2, press.y - 2);
    MouseUp(0, press.x + 2, press.y - 2);
    Step();
    EXPECT_TRUE(Chosen().empty());
    ASSERT_NE(0u, Menu());

    // A long drag that ends over no entry: nothing chosen.
    Click(m_button);                            // closes
    MouseDown(0, press.x, press.y);             // opens again
    MouseMove(press.x + 200, press.y + 100);
    MouseUp(0, press.x + 200, press.y + 100);
    Step();
    EXPECT_TRUE(Chosen().empty());

    // Held, dragged onto entry 3, released: entry 3 is chosen.
    if (Menu())
        Click(m_button);
    MouseDown(0, press.x, press.y);
    ASSERT_NE(0u, Menu());
    MouseMove(over.x, over.y);
    Step();
    MouseUp(0, over.x, over.y);
    Step();
    EXPECT_EQ(std::vector<unsigned>{3}, Chosen());
    EXPECT_EQ(0u, Menu());
}

TEST_F(QvUiGmCharAction, EmptyMaskOpensNothing) {
    Open(0);
    Click(m_button);
    Step();
    EXPECT_EQ(0u, Menu());
    EXPECT_TRUE(Chosen().empty());
}
