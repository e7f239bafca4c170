// Trade cart with real drags from a frame standing for the bag window: a
// single item comes in at once, a stack asks for its count, the seven
// slots and the items the cart refuses; taking out by a double click or a
// drag out of the cart closes the gap; a frozen cart gives nothing back;
// a clear empties the slots last first; a stack's count that comes back
// after the cart was disabled adds nothing.
#include <gtest/gtest.h>

#include "engine/controls/ctlbtn.h"
#include "qv/ui/game/gmitemsplit.h"
#include "qv/ui/game/gmtradecart.h"
#include "tests/qv/ui/game/gmtradetest.h"

namespace {

class QvUiGmTradeCart : public GmTradeUiTest {
protected:
    void SetUp() override {
        GmTradeUiTest::SetUp();
        if (HasFatalFailure())
            return;
        m_cart = Create("cart", GmTradeCartProc, {40, 400, 460, 520});
        Step();
    }
    unsigned Slot(unsigned index) {
        unsigned frame = 0;
        FrameSendMessage(FrameGetChild(m_cart, GM_TRADE_CART_CHILD_LIST), 75, index, (uintptr_t)&frame);
        return frame;
    }
    std::vector<uint32_t> Items() {
        std::vector<uint32_t> items;
        for (unsigned i = 0; i < GM_TRADE_CART_SLOTS; ++i) {
            uint32_t out[2] = {};
            FrameSendMessage(m_cart, GM_TRADE_CART_MSG_GET_ITEM, i, (uintptr_t)out);
            if (out[0])
                items.push_back(out[0]);
        }
        return items;
    }
    unsigned m_cart = 0;
};

TEST_F(QvUiGmTradeCart, SingleItemComesInAtOnce) {
    m_notifications.clear();
    Drag(FIRST_SINGLE, Slot(0));
    EXPECT_EQ(std::vector<uint32_t>{FIRST_SINGLE}, Items());
    const auto added = Heard(m_cart, GM_TRADE_CART_NOTIFY_ADDED);
    ASSERT_EQ(1u, added.size());
    EXPECT_EQ(FIRST_SINGLE, added[0].first);
    EXPECT_EQ(1u, added[0].second);
    // The same item again, a locked item and one from storage stay out.
    for (uint32_t refused : {(uint32_t)FIRST_SINGLE, (uint32_t)LOCKED, (uint32_t)STORED})
        Drag(refused, Slot(1));
    EXPECT_EQ(std::vector<uint32_t>{FIRST_SINGLE}, Items());
}

TEST_F(QvUiGmTradeCart, StackAsksForItsCount) {
    m_notifications.clear();
    Drag(STACK, Slot(0));
    const unsigned dialog = FrameGetChild(m_cart, GM_TRADE_CART_CHILD_SPLIT);
    ASSERT_NE(0u, dialog);
    EXPECT_TRUE(Items().empty());
    Key(SCAN_BACKSPACE);
    Type(L"12");
    Click(FrameGetChild(dialog, GM_ITEM_SPLIT_CHILD_OK));
    Step();
    const auto added = Heard(m_cart, GM_TRADE_CART_NOTIFY_ADDED);
    ASSERT_EQ(1u, added.size());
    EXPECT_EQ(STACK, added[0].first);
    EXPECT_EQ(12u, added[0].second);
    EXPECT_EQ(std::vector<uint32_t>{STACK}, Items());
}

// The answer of a stack dialog is checked again: the owner disabled the
// cart meanwhile, so nothing comes in and nothing is asserted.
TEST_F(QvUiGmTradeCart, LateStackCountAddsNothing) {
    Drag(STACK, Slot(0));
    const unsigned dialog = FrameGetChild(m_cart, GM_TRADE_CART_CHILD_SPLIT);
    ASSERT_NE(0u, dialog);
    FrameSendMessage(m_cart, GM_TRADE_CART_MSG_DISABLE, 1, 0);
    m_notifications.clear();
    Click(FrameGetChild(dialog, GM_ITEM_SPLIT_CHILD_OK));
    Step();
    EXPECT_TRUE(Heard(m_cart, GM_TRADE_CART_NOTIFY_ADDED).empty());
    EXPECT_TRUE(Items().empty());
    // A disabled cart takes no drop either.
    Drag(FIRST_SINGLE, Slot(0));
    EXPECT_TRUE(Items().empty());
}

TEST_F(QvUiGmTradeCart, SevenSlotsAndClosingTheGap) {
    for (uint32_t i = 0; i < 8; ++i)
        Drag(FIRST_SINGLE + i, Slot(i < GM_TRADE_CART_SLOTS ? i : GM_TRADE_CART_SLOTS - 1));
    std::vector<uint32_t> seven;
    for (uint32_t i = 0; i < 7; ++i)
        seven.push_back(FIRST_SINGLE + i);
    EXPECT_EQ(seven, Items()) << "the eighth is refused";
    Step();
    // A double click takes slot 1 out; the later items move down.
    m_notifications.clear();
    const FramePointF p = CentreOf(Slot(1));
    MouseDown(0, p.x, p.y);
    MouseUp(0, p.x, p.y);
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, p.x, p.y);
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, p.x, p.y);
    Step();
    const auto removed = Heard(m_cart, GM_TRADE_CART_NOTIFY_REMOVED);
    ASSERT_EQ(1u, removed.size());
    EXPECT_EQ(FIRST_SINGLE + 1, removed[0].first);
    seven.erase(seven.begin() + 1);
    EXPECT_EQ(seven, Items());
    // Dragging slot 0 out onto nothing takes it out as well.
    const FramePointF from = CentreOf(Slot(0));
    MouseDown(0, from.x, from.y);
    MouseMove(from.x + 20, from.y + 20);
    MouseMove(from.x + 150, from.y + 200);
    MouseUp(0, from.x + 150, from.y + 200);
    Step();
    seven.erase(seven.begin());
    EXPECT_EQ(seven, Items());
}

TEST_F(QvUiGmTradeCart, FrozenKeepsAndClearGoesLastFirst) {
    for (uint32_t i = 0; i < 3; ++i)
        Drag(FIRST_SINGLE + i, Slot(i));
    FrameSendMessage(m_cart, GM_TRADE_CART_MSG_FREEZE, 1, 0);
    m_notifications.clear();
    FrameSendMessage(m_cart, GM_TRADE_CART_MSG_CLEAR, 0, 0);
    Item([&] { m_server.SendWords({336, INV, FIRST_SINGLE}); });
    EXPECT_EQ(3u, Items().size());
    EXPECT_TRUE(Heard(m_cart, GM_TRADE_CART_NOTIFY_REMOVED).empty());
    FrameSendMessage(m_cart, GM_TRADE_CART_MSG_FREEZE, 0, 0);
    FrameSendMessage(m_cart, GM_TRADE_CART_MSG_CLEAR, 0, 0);
    const auto removed = Heard(m_cart, GM_TRADE_CART_NOTIFY_REMOVED);
    ASSERT_EQ(3u, removed.size());
    EXPECT_EQ(FIRST_SINGLE + 2, removed[0].first);
    EXPECT_EQ(FIRST_SINGLE, removed[2].first);
    for (uint32_t i = 1; i < 8; ++i)
        Drag(FIRST_SINGLE + i, Slot(i - 1));
    EXPECT_EQ(7u, Items().size()) << "an emptied cart takes seven again";
}

}  // namespace
