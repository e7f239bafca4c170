// Gold display over the item client fed by the test game server: the
// transfer limits at their edges, the platinum and gold parts, the
// affordability colour following the player's gold, a display following
// only the gold it shows, and a drag of carried gold from an icon.
#include <gtest/gtest.h>

#include "engine/frame/framecursor.h"
#include "engine/frame/framemouse.h"
#include "qv/ui/game/gmgold.h"
#include "tests/qv/ui/game/gmitemuitest.h"

namespace {

class QvUiGmGold : public GmItemUiTest {
protected:
    unsigned Display(unsigned styles, FrameRectF rect = {100, 100, 240, 32}) {
        return Create("gold", GmGoldProc, rect, styles);
    }
    uint32_t ColourOf(unsigned display, unsigned child) {
        uint32_t colour = 0;
        FrameSendMessage(FrameGetChild(display, child), CTLTEXT_MSG_GET_COLOR, 0, (uintptr_t)&colour);
        return colour;
    }
    // The display's numbers once decoded: {platinum or "" when hidden, gold}.
    std::pair<std::wstring, std::wstring> Shown(unsigned display) {
        const unsigned plat = FrameGetChild(display, GM_GOLD_CHILD_PLATINUM);
        const unsigned gold = FrameGetChild(display, GM_GOLD_CHILD_GOLD);
        StepUntil([&] { return !TextOf(gold).empty(); });
        Step();
        const bool platShown = FrameIsShown(plat);
        EXPECT_EQ(platShown, FrameIsShown(FrameGetChild(display, GM_GOLD_CHILD_PLATINUM_ICON)));
        return {platShown ? TextOf(plat) : std::wstring(), TextOf(gold)};
    }
};

// Carried gold is at most 100,000 and storage at most 1,000,000.
TEST_F(QvUiGmGold, TransferLimits) {
    struct {
        uint32_t carried, stored, deposit, withdraw;
    } cases[] = {
        {99999, 500, 500, 1},          {100000, 500, 500, 0},    {5000, 999000, 1000, 0},
        {5000, 1000000, 0, 0},         {0, 1000001, 0, 0},       {100001, 0, 100001, 0},
        {0, 0, 0, 0},                  {250, 70000, 250, 70000}, {40000, 999999, 1, 60000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.carried << " carried, " << c.stored << " stored");
        Gold(c.carried, c.stored);
        EXPECT_EQ(c.deposit, GmGoldGetMaxDeposit());
        EXPECT_EQ(c.withdraw, GmGoldGetMaxWithdraw());
    }
}

TEST_F(QvUiGmGold, PlatinumAndGoldParts) {
    struct {
        unsigned styles;
        uint32_t amount;
        const wchar_t* platinum;    // "" hidden
        const wchar_t* gold;
    } cases[] = {
        {0, 1500, L"1", L"500"},
        {0, 999, L"", L"999"},
        {GM_GOLD_STYLE_SHOW_PLATINUM, 999, L"0", L"999"},
        {GM_GOLD_STYLE_LEFT, 100000, L"100", L"0"},
        {GM_GOLD_STYLE_UNIT, 123456, L"", L"123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " style 0x" << std::hex << c.styles);
        const unsigned display = Display(c.styles);
        FrameSendMessage(display, GM_GOLD_MSG_SET_AMOUNT, c.amount, 0);
        const auto shown = Shown(display);
        EXPECT_EQ(c.platinum, shown.first);
        EXPECT_EQ(c.gold, shown.second);
        const unsigned unit = FrameGetChild(display, GM_GOLD_CHILD_UNIT);
        EXPECT_EQ((c.styles & GM_GOLD_STYLE_UNIT) != 0, unit != 0);
        if (unit)
            EXPECT_TRUE(StepUntil([&] { return TextOf(unit) == L"gold"; }));
        // The size holds every shown part: wider with the platinum part.
        const FrameSizeF size = FrameCalcDims(display, nullptr);
        EXPECT_GE(size.w, (shown.first.empty() ? 32.0f : 68.0f)) << size.w;
        FrameDestroy(display);
    }
}

// Red when the player cannot pay the shown amount, against carried gold or
// against carried and stored gold; recoloured when either changes.
TEST_F(QvUiGmGold, AffordabilityFollowsThePlayersGold) {
    Gold(1000, 500);
    const unsigned carried = Display(GM_GOLD_STYLE_AFFORD);
    const unsigned account = Display(GM_GOLD_STYLE_AFFORD_ACCOUNT, {100, 200, 240, 32});
    FrameSendMessage(carried, GM_GOLD_MSG_SET_AMOUNT, 1200, 0);
    FrameSendMessage(account, GM_GOLD_MSG_SET_AMOUNT, 1200, 0);
    EXPECT_EQ(GM_GOLD_COLOR_SHORT, ColourOf(carried, GM_GOLD_CHILD_GOLD));
    EXPECT_EQ(GM_GOLD_COLOR_SHORT, ColourOf(carried, GM_GOLD_CHILD_PLATINUM));
    EXPECT_EQ(GM_GOLD_COLOR, ColourOf(account, GM_GOLD_CHILD_GOLD));
    Gold(1000, 100);
    EXPECT_EQ(GM_GOLD_COLOR_SHORT, ColourOf(account, GM_GOLD_CHILD_GOLD));
    Gold(1300, 100);
    EXPECT_EQ(GM_GOLD_COLOR, ColourOf(carried, GM_GOLD_CHILD_GOLD));
    EXPECT_EQ(GM_GOLD_COLOR, ColourOf(account, GM_GOLD_CHILD_PLATINUM));
    // The shown amount is the one given, not the player's gold.
    EXPECT_EQ((std::pair<std::wstring, std::wstring>{L"1", L"200"}), Shown(carried));
}

// A display of carried gold follows the carried gold only, also when its
// affordability style has it hear the storage messages.
TEST_F(QvUiGmGold, FollowsTheGoldItShows) {
    Gold(2500, 7000);
    const unsigned carried = Display(GM_GOLD_STYLE_CARRIED | GM_GOLD_STYLE_AFFORD_ACCOUNT);
    const unsigned stored = Display(GM_GOLD_STYLE_STORED, {100, 200, 240, 32});
    EXPECT_EQ((std::pair<std::wstring, std::wstring>{L"2", L"500"}), Shown(carried));
    EXPECT_EQ((std::pair<std::wstring, std::wstring>{L"7", L"0"}), Shown(stored));
    Gold(2500, 8040);
    EXPECT_EQ((std::pair<std::wstring, std::wstring>{L"2", L"500"}), Shown(carried));
    EXPECT_EQ((std::pair<std::wstring, std::wstring>{L"8", L"40"}), Shown(stored));
    Gold(300, 8040);
    EXPECT_EQ((std::pair<std::wstring, std::wstring>{L"", L"300"}), Shown(carried));
}

// A drop target that takes gold drags and keeps what was dropped.
struct GoldDrop {
    unsigned kind = 0;
    uintptr_t amount = 0;
};
GoldDrop s_goldDrop;

int GoldDropTargetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const FrameDragRecord* record = reinterpret_cast<const FrameDragRecord*>(param1);
    if (hdr->msgId == FRAME_MSG_DRAG_OVER && record && record->dropResult)
        *reinterpret_cast<int*>(record->dropResult) =
            record->kind == GM_GOLD_DRAG_CARRIED || record->kind == GM_GOLD_DRAG_STORED ? 1 : 0;
    if (hdr->msgId == FRAME_MSG_DROP && record) {
        s_goldDrop = {record->kind, (uintptr_t)record->data};
        if (record->dropResult)
            *reinterpret_cast<int*>(record->dropResult) = 1;
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

// A press on a carried-gold icon drags carried gold (kind 3, the amount
// carried) with the icon's picture; dropped, the display tells its parent
// the drop result.  Without stored gold the storage icon drags nothing; a
// display with the no-drag style never does.
TEST_F(QvUiGmGold, DragFromAnIcon) {
    Gold(2500, 0);
    s_goldDrop = GoldDrop();
    const unsigned carried = Display(GM_GOLD_STYLE_CARRIED | GM_GOLD_STYLE_LEFT);
    const unsigned stored = Display(GM_GOLD_STYLE_STORED | GM_GOLD_STYLE_LEFT, {100, 200, 240, 32});
    const unsigned fixed =
        Display(GM_GOLD_STYLE_CARRIED | GM_GOLD_STYLE_NO_DRAG | GM_GOLD_STYLE_LEFT, {100, 300, 240, 32});
    const unsigned target = Create("target", GoldDropTargetProc, {600, 500, 100, 100});
    FrameSetMouseFlags(target, FRAME_MOUSE_DROP, 0);
    Step();
    Step();
    Trace();
    const FramePointF at = CentreOf(FrameGetChild(carried, GM_GOLD_CHILD_GOLD_ICON));
    MouseDown(0, at.x, at.y);
    EXPECT_EQ(1u, FrameGetGlobalCounter());
    EXPECT_NE(nullptr, FrameCursorGetDragFrame());
    MouseMove(650, 550);
    MouseUp(0, 650, 550);
    Step();
    EXPECT_EQ(0u, FrameGetGlobalCounter());
    EXPECT_EQ((unsigned)GM_GOLD_DRAG_CARRIED, s_goldDrop.kind);
    EXPECT_EQ(2500u, s_goldDrop.amount);
    EXPECT_EQ("gold:6:1:0", Trace());

    for (unsigned display : {stored, fixed}) {
        const FramePointF p = CentreOf(FrameGetChild(display, GM_GOLD_CHILD_GOLD_ICON));
        MouseDown(0, p.x, p.y);
        EXPECT_EQ(0u, FrameGetGlobalCounter());
        MouseUp(0, p.x, p.y);
    }
    EXPECT_EQ("", Trace());
}

}  // namespace
