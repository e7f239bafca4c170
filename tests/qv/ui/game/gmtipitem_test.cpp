// Item tool tips over the item client fed by the test game server: the
// stack line's count of whole stacks, the refusal of a stack size of 0,
// the width limit and the gap under a body, a pair tip of one item
// recomposed on one update, and the element tip's texts.
#include <gtest/gtest.h>

#include "qv/const/constitem.h"
#include "qv/ui/game/gmtipitem.h"
#include "support/testsupport.h"
#include "tests/qv/ui/game/gmitemuitest.h"

namespace {

class QvUiGmTipItem : public GmItemUiTest {
protected:
    QvUiGmTipItem() { m_stringsPerFile = 76000; }
    // An item with its detail: `quantity` of it, named by string `nameId`.
    void Define(uint32_t item, uint32_t quantity, unsigned nameId) {
        const std::wstring name = Coded(TextEncodeId(nameId));
        Item([&] { m_server.SendItemDetail(item, 2, quantity, name.c_str()); });
    }
    // The decoded text of a tip's child.
    std::wstring Child(unsigned tip, unsigned child) { return MlTextOf(FrameGetChild(tip, child)); }
};

static bool GmTipEndsWith(const std::wstring& s, const std::wstring& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(QvUiGmTipItem, StackLineCountsWholeStacks) {
    struct {
        uint32_t quantity, stack;
        const wchar_t* tail;
    } cases[] = {
        {7, 5, L": 1 stacks of 5"},
        {4, 5, L": less than a stack of 5"},
        {10, 5, L": 2 stacks of 5"},
        {250, 250, L": 1 stacks of 250"},
    };
    uint32_t item = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quantity << " in stacks of " << c.stack);
        Define(item, c.quantity, 5000);
        GmTipItemStackCreate record = {item, c.stack, 0xFF};
        const unsigned tip = Create("tip", GmTipItemStackProc, {100, 400, 400, 520}, 0, &record);
        const std::wstring line = Child(tip, GM_TIP_ITEM_CHILD_BODY2);
        EXPECT_TRUE(GmTipEndsWith(line, c.tail)) << std::string(line.begin(), line.end());
        EXPECT_FALSE(Child(tip, GM_TIP_ITEM_CHILD_TITLE).empty());
        FrameDestroy(tip);
        ++item;
    }
    // A stack size of 0 would divide by zero: refused with a log line, no
    // texts and no assertion.
    TestLogLines log;
    AssertCapture asserts;
    GmTipItemStackCreate zero = {40, 0, 0xFF};
    const unsigned tip = Create("tip", GmTipItemStackProc, {100, 400, 400, 520}, 0, &zero);
    Step();
    EXPECT_EQ(0u, FrameGetChild(tip, GM_TIP_ITEM_CHILD_TITLE));
    EXPECT_EQ(0u, FrameGetChild(tip, GM_TIP_ITEM_CHILD_BODY2));
    EXPECT_TRUE(log.Saw(L"stack size of 0"));
    EXPECT_EQ(0u, asserts.count());
}

// The offered width is clamped to 400 before measuring; a body that is
// empty adds no gap, so the tip is exactly as high as its title.
TEST_F(QvUiGmTipItem, SizeKeepsWidthAndGap) {
    Define(50, 1, 5001);    // a long name, and no description: an empty body
    GmTipItemCreate record = {50, 0xFF};
    const unsigned tip = Create("tip", GmTipItemProc, {100, 400, 700, 600}, 0, &record);
    Child(tip, GM_TIP_ITEM_CHILD_TITLE);
    Step();
    // The frame's insets (the tip's border) come on top of what the tip
    // answers.
    const FrameRectF in = FrameGetClientRect(tip);
    const FrameSizeF wide = {1000, 0};
    const FrameSizeF outer = FrameCalcDims(tip, &wide);
    const FrameSizeF size = {outer.w - in.x0 - in.x1, outer.h - in.y0 - in.y1};
    EXPECT_LE(size.w, 400.0f);
    EXPECT_GT(size.w, 200.0f);
    const FrameSizeF limit = {400, 0};
    const FrameSizeF title = FrameCalcDims(FrameGetChild(tip, GM_TIP_ITEM_CHILD_TITLE), &limit);
    const FrameSizeF body = FrameCalcDims(FrameGetChild(tip, GM_TIP_ITEM_CHILD_BODY), &limit);
    ASSERT_GT(title.h, 0.0f);
    EXPECT_EQ(0.0f, body.h);
    EXPECT_FLOAT_EQ(title.h, size.h);
}

// A pair tip showing one item twice recomposes both halves when that item
// changes; a change of another item leaves it alone.
TEST_F(QvUiGmTipItem, PairRecomposesBothHalves) {
    Define(60, 1, 5000);
    Define(61, 1, 5000);
    GmTipItemPairCreate record = {60, 60, 0xFF};
    const unsigned tip = Create("tip", GmTipItemPairProc, {100, 400, 400, 600}, 0, &record);
    EXPECT_NE(std::wstring::npos, Child(tip, GM_TIP_ITEM_CHILD_TITLE).find(L"Iron Sword"));
    EXPECT_NE(std::wstring::npos, Child(tip, GM_TIP_ITEM_CHILD_TITLE2).find(L"Iron Sword"));
    Define(61, 1, 5002);
    Step();
    EXPECT_NE(std::wstring::npos, Child(tip, GM_TIP_ITEM_CHILD_TITLE).find(L"Iron Sword"));
    Define(60, 1, 5002);
    EXPECT_TRUE(StepUntil([&] {
        return MlTextOf(FrameGetChild(tip, GM_TIP_ITEM_CHILD_TITLE)).find(L"Bronze Shield") != std::wstring::npos &&
               MlTextOf(FrameGetChild(tip, GM_TIP_ITEM_CHILD_TITLE2)).find(L"Bronze Shield") != std::wstring::npos;
    }));
}

// The element tip: the element's name and text 2457 or 2458 by bit 0 of
// its kind; an element past the table makes no tip (logged).
TEST_F(QvUiGmTipItem, ElementTip) {
    const unsigned element = 3;
    const unsigned tip = Create("tip", GmTipItemElementProc, {100, 400, 400, 520}, 0, (void*)(uintptr_t)element);
    const std::wstring body = Child(tip, GM_TIP_ITEM_CHILD_BODY);
    EXPECT_EQ(L"Text " + std::to_wstring(2457 + (ConstItemGetElement(element)->kind & 1)), body);
    EXPECT_EQ(L"Text " + std::to_wstring(ConstItemGetElement(element)->nameTextId),
              Child(tip, GM_TIP_ITEM_CHILD_TITLE));
    TestLogLines log;
    const unsigned bad = Create("bad", GmTipItemElementProc, {100, 200, 400, 320}, 0, (void*)(uintptr_t)ITEM_ELEMENTS);
    EXPECT_EQ(0u, FrameGetChild(bad, GM_TIP_ITEM_CHILD_TITLE));
    EXPECT_TRUE(log.Saw(L"past the table"));
}

}  // namespace
