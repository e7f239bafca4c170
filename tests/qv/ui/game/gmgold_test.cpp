// Gold display over the item client fed by the test game server: the
// transfer limits at their edges, the platinum and gold parts, the
// affordability colour following the player's gold, a display following
// only the gold it shows, and a drag of carried gold from an icon.
#include <gtest/gtest.h>

#include <string.h>

#include "engine/controls/ctledit.h"
#include "engine/controls/ctlscroll.h"

#include "engine/frame/framecursor.h"
#include "engine/frame/framemouse.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/gmgoldedit.h"
#include "qv/ui/game/gmtipitem.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/vendor/vnitem.h"
#include "qv/ui/game/vendor/vnquantity.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictleditbox.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frametext.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmitemuitest.h"

namespace {

class QvUiGmGold : public GmItemUiTest {
protected:
    unsigned Display(unsigned styles, FrameRectF rect = {100, 100, 340, 132}) {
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
        SettleTexts();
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
        {99999, 500, 99999, 1},     {100000, 500, 100000, 0},   {5000, 999000, 1000, 95000},
        {5000, 1000000, 0, 95000},  {0, 1000001, 0, 100000},    {100001, 0, 100001, 0},
        {0, 0, 0, 0},               {250, 70000, 250, 70000},   {40000, 999999, 1, 60000},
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
        {GM_GOLD_STYLE_UNIT, 123456, L"", L"123,456"},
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
        if (unit) {
            EXPECT_TRUE(StepUntil([&] { return TextOf(unit) == L"gold"; }));
        }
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
    const unsigned account = Display(GM_GOLD_STYLE_AFFORD_ACCOUNT, {100, 200, 340, 232});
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
    const unsigned stored = Display(GM_GOLD_STYLE_STORED, {100, 200, 340, 232});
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
    const unsigned stored = Display(GM_GOLD_STYLE_STORED | GM_GOLD_STYLE_LEFT, {100, 200, 340, 232});
    const unsigned fixed =
        Display(GM_GOLD_STYLE_CARRIED | GM_GOLD_STYLE_NO_DRAG | GM_GOLD_STYLE_LEFT, {100, 300, 340, 332});
    const unsigned target = Create("target", GoldDropTargetProc, {600, 500, 700, 600});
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

// ---- the gold editor ----

class QvUiGmGoldEdit : public GmItemUiTest {
protected:
    unsigned Editor(unsigned styles = 0) {
        return Create("edit", GmGoldEditProc, {100, 300, 270, 324}, styles);
    }
    static uint32_t Value(unsigned editor) {
        uint32_t value = 0;
        FrameSendMessage(editor, GM_GOLD_EDIT_MSG_GET_VALUE, (uintptr_t)&value, 0);
        return value;
    }
    static uint32_t Max(unsigned editor) {
        uint32_t value = 0;
        FrameSendMessage(editor, GM_GOLD_EDIT_MSG_GET_MAX, (uintptr_t)&value, 0);
        return value;
    }
    static std::wstring EditText(unsigned editor, unsigned child) {
        wchar_t text[16] = {};
        CtlEditGetText(FrameGetChild(editor, child), 16, text);
        return text;
    }
    // What the player typing into an edit looks like to the editor: the
    // edit's new text, then its change notification.
    static void TypeInto(unsigned editor, unsigned child, const wchar_t* text) {
        const unsigned edit = FrameGetChild(editor, child);
        CtlEditSetText(edit, text);
        FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, 0);
    }
    static void Spin(unsigned editor, unsigned child, bool up) {
        FrameNotify(FrameGetChild(editor, child), up ? CTL_SCROLL_NOTIFY_LINE_BACK : CTL_SCROLL_NOTIFY_LINE_FWD, 0, 0);
    }
};

// The form places the six children; the edits show the value's parts.
TEST_F(QvUiGmGoldEdit, FormAndParts) {
    const unsigned editor = Editor();
    Step();
    Step();
    const struct {
        unsigned child;
        float width;
    } placed[] = {
        {GM_GOLD_EDIT_CHILD_PLATINUM, 48}, {GM_GOLD_EDIT_CHILD_PLATINUM_SPIN, 14}, {GM_GOLD_EDIT_CHILD_PLATINUM_ICON, 24},
        {GM_GOLD_EDIT_CHILD_GOLD, 42},     {GM_GOLD_EDIT_CHILD_GOLD_SPIN, 14},     {GM_GOLD_EDIT_CHILD_GOLD_ICON, 24},
    };
    float left = 0;
    for (const auto& p : placed) {
        const FrameRectF r = RectOf(FrameGetChild(editor, p.child));
        EXPECT_FLOAT_EQ(p.width, r.x1 - r.x0) << p.child;
        EXPECT_GE(r.x0, left) << p.child;    // left to right in that order
        left = r.x0;
    }
    FrameSendMessage(editor, GM_GOLD_EDIT_MSG_SET_MAX, 5000, 0);
    FrameSendMessage(editor, GM_GOLD_EDIT_MSG_SET_VALUE, 1500, 0);
    EXPECT_EQ(L"1", EditText(editor, GM_GOLD_EDIT_CHILD_PLATINUM));
    EXPECT_EQ(L"500", EditText(editor, GM_GOLD_EDIT_CHILD_GOLD));
    EXPECT_EQ("edit:7:5000:0 edit:6:1500:0", Trace());
}

// A typed number is taken only when the amount it makes lies within the
// range; otherwise both edits show the old value again.
TEST_F(QvUiGmGoldEdit, TypingTakesOnlyAllowedAmounts) {
    struct {
        uint32_t value, maximum, minimum;
        unsigned child;
        const wchar_t* typed;
        uint32_t after;
        const wchar_t *platinum, *gold;
    } cases[] = {
        {1500, 3000, 0, GM_GOLD_EDIT_CHILD_PLATINUM, L"2", 2500, L"2", L"500"},
        {1500, 2000, 0, GM_GOLD_EDIT_CHILD_PLATINUM, L"2", 1500, L"1", L"500"},
        {1500, 3000, 0, GM_GOLD_EDIT_CHILD_GOLD, L"999", 1999, L"1", L"999"},
        {1500, 3000, 1200, GM_GOLD_EDIT_CHILD_PLATINUM, L"0", 1500, L"1", L"500"},
        {1500, 3000, 0, GM_GOLD_EDIT_CHILD_PLATINUM, L"", 500, L"", L"500"},   // cleared: the edit stays as typed
        {1500, 3000, 0, GM_GOLD_EDIT_CHILD_GOLD, L"0", 1000, L"1", L"0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " typed " << std::string(c.typed, c.typed + wcslen(c.typed)));
        const unsigned editor = Editor();
        FrameSendMessage(editor, GM_GOLD_EDIT_MSG_SET_MAX, c.maximum, 0);
        FrameSendMessage(editor, GM_GOLD_EDIT_MSG_SET_MIN, c.minimum, 0);
        FrameSendMessage(editor, GM_GOLD_EDIT_MSG_SET_VALUE, c.value, 0);
        Trace();
        TypeInto(editor, c.child, c.typed);
        EXPECT_EQ(c.after, Value(editor));
        EXPECT_EQ(c.platinum, EditText(editor, GM_GOLD_EDIT_CHILD_PLATINUM));
        EXPECT_EQ(c.gold, EditText(editor, GM_GOLD_EDIT_CHILD_GOLD));
        EXPECT_EQ(c.after != c.value ? "edit:6:" + std::to_string(c.after) + ":0" : std::string(), Trace());
        FrameDestroy(editor);
    }
}

TEST_F(QvUiGmGoldEdit, SpinningStepsWithinTheRange) {
    const unsigned editor = Editor();
    FrameSendMessage(editor, GM_GOLD_EDIT_MSG_SET_MAX, 5000, 0);
    FrameSendMessage(editor, GM_GOLD_EDIT_MSG_SET_VALUE, 700, 0);
    struct {
        unsigned child;
        bool up;
        uint32_t after;
    } steps[] = {
        {GM_GOLD_EDIT_CHILD_PLATINUM_SPIN, false, 700},    // below 0: unchanged
        {GM_GOLD_EDIT_CHILD_PLATINUM_SPIN, true, 1700},
        {GM_GOLD_EDIT_CHILD_GOLD_SPIN, true, 1701},
        {GM_GOLD_EDIT_CHILD_GOLD_SPIN, false, 1700},
        {GM_GOLD_EDIT_CHILD_PLATINUM_SPIN, true, 2700},
        {GM_GOLD_EDIT_CHILD_PLATINUM_SPIN, true, 3700},
        {GM_GOLD_EDIT_CHILD_PLATINUM_SPIN, true, 4700},
        {GM_GOLD_EDIT_CHILD_PLATINUM_SPIN, true, 5000},    // clamped to the maximum
    };
    for (const auto& step : steps) {
        Spin(editor, step.child, step.up);
        EXPECT_EQ(step.after, Value(editor));
    }
    EXPECT_EQ(L"5", EditText(editor, GM_GOLD_EDIT_CHILD_PLATINUM));
    EXPECT_EQ(L"0", EditText(editor, GM_GOLD_EDIT_CHILD_GOLD));
    // Up past 32 bits gives the maximum.
    FrameSendMessage(editor, GM_GOLD_EDIT_MSG_SET_MAX, 0xFFFFFFFFu, 0);
    FrameSendMessage(editor, GM_GOLD_EDIT_MSG_SET_VALUE, 0xFFFFFFFFu - 10, 0);
    Spin(editor, GM_GOLD_EDIT_CHILD_PLATINUM_SPIN, true);
    EXPECT_EQ(0xFFFFFFFFu, Value(editor));
}

// With a follow style the maximum follows the player's gold: a spending
// editor whose value passes lowered carried gold drops to it and raises 6
// then 7, and 8 when the new maximum is below the minimum.
TEST_F(QvUiGmGoldEdit, MaximumFollowsTheGold) {
    Gold(5000, 999000);
    const unsigned deposit = Editor(GM_GOLD_EDIT_STYLE_DEPOSIT);
    EXPECT_EQ(1000u, Max(deposit));
    FrameDestroy(deposit);
    Gold(99999, 500);
    const unsigned withdraw = Editor(GM_GOLD_EDIT_STYLE_WITHDRAW);
    EXPECT_EQ(1u, Max(withdraw));
    FrameDestroy(withdraw);

    Gold(5000, 0);
    const unsigned spend = Editor(GM_GOLD_EDIT_STYLE_SPEND);
    EXPECT_EQ(5000u, Max(spend));
    FrameSendMessage(spend, GM_GOLD_EDIT_MSG_SET_VALUE_MAX, 0, 0);
    EXPECT_EQ(5000u, Value(spend));
    Trace();
    Gold(3000, 0);
    EXPECT_EQ(3000u, Value(spend));
    EXPECT_EQ("edit:6:3000:0 edit:7:3000:0", Trace());
    FrameSendMessage(spend, GM_GOLD_EDIT_MSG_SET_MIN, 2000, 0);
    Gold(1000, 0);
    EXPECT_EQ(2000u, Value(spend));
    EXPECT_EQ("edit:6:2000:0 edit:7:1000:0 edit:8:0:0", Trace());
    // No longer following: the gold changes, the maximum stays.
    FrameSendMessage(spend, GM_GOLD_EDIT_MSG_FOLLOW, 0, 0);
    Gold(4000, 0);
    EXPECT_EQ(1000u, Max(spend));
    EXPECT_EQ("", Trace());
}

// ---- the picture ----

// Gold displays (the middle one red: more than the player carries), the
// gold editor, an item tip open, and above them two merchant item entries
// (one selected) and the detail form with its quantity edit, saved as
// gold_item.bmp.
TEST_F(QvUiGmGold, Screenshot) {
    PrefInitialize();   // the item picture reads the rarity colour flag
    struct PrefScope {
        ~PrefScope() { PrefShutdown(); }
    } prefScope;
    const std::wstring forms = m_dir.file(L"vendorforms.txt");
    const std::wstring formText = std::wstring(1, (wchar_t)0xFEFF) + TestUiVendorForms();
    FILE* f = _wfopen(forms.c_str(), L"wb");
    ASSERT_TRUE(f);
    fwrite(formText.data(), sizeof(wchar_t), formText.size(), f);
    fclose(f);
    FrameLoadFormFile(forms.c_str());
    struct FormScope {
        ~FormScope() { FormResetAll(); }
    } formScope;
    for (uint32_t id : {(uint32_t)UI_ART_HIGHLIGHT_FILE, (uint32_t)UI_ART_SELECTED_FILE,
                        (uint32_t)UI_ART_SELECTED_HIGHLIGHT_FILE, (uint32_t)UI_EDITBOX_ART_PLAIN,
                        (uint32_t)UI_EDITBOX_ART_FOCUSED})
        ASSERT_TRUE(TestWriteArt(id, 32, 32, [id](unsigned x, unsigned y) {
            const bool edge = x < 3 || y < 3 || x > 28 || y > 28;
            return id == UI_ART_SELECTED_FILE || id == UI_ART_SELECTED_HIGHLIGHT_FILE
                       ? (edge ? 0xFFE0C060u : 0x40E0C060u)
                   : id == UI_ART_HIGHLIGHT_FILE ? (edge ? 0xFF8090A0u : 0x208090A0u)
                                                 : (edge ? 0xFF607080u : 0xFF202830u);
        }));
    Gold(12345, 400000);
    const unsigned carried = Create("carried", GmGoldProc, {40, 640, 280, 672}, GM_GOLD_STYLE_CARRIED | GM_GOLD_STYLE_LEFT);
    const unsigned price = Create("price", GmGoldProc, {40, 590, 280, 622}, GM_GOLD_STYLE_AFFORD | GM_GOLD_STYLE_LEFT);
    FrameSendMessage(price, GM_GOLD_MSG_SET_AMOUNT, 25500, 0);
    const unsigned stored = Create("stored", GmGoldProc, {40, 540, 280, 572}, GM_GOLD_STYLE_STORED | GM_GOLD_STYLE_LEFT);
    const unsigned editor = Create("edit", GmGoldEditProc, {40, 480, 210, 504}, GM_GOLD_EDIT_STYLE_SPEND);
    FrameSendMessage(editor, GM_GOLD_EDIT_MSG_SET_VALUE, 2750, 0);
    const std::wstring name = Coded(TextEncodeId(5000));
    Item([&] { m_server.SendItemDetail(70, 2, 7, name.c_str()); });
    GmTipItemStackCreate record = {70, 5, 0xFF};
    const unsigned tip = Create("tip", GmTipItemStackProc, {420, 420, 720, 560}, 0, &record);
    // The merchant's entries: two rows, the second selected, and the detail
    // of the first with its quantity edit.
    enum : uint32_t { SWORD = 40, SHIELD = 41 };
    for (const auto& good : {std::make_pair(SWORD, 5000u), std::make_pair(SHIELD, 5002u)}) {
        const std::wstring goodName = Coded(TextEncodeId(good.second));
        Item([&] { m_server.SendItemDetail(good.first, 2, 1, goodName.c_str()); });
    }
    VnItemInfo swordInfo = {SWORD}, shieldInfo = {SHIELD};
    const unsigned sword = Create("sword", VnItemProc, {40, 60, 320, 100}, VN_ITEM_STYLE_FORM, &swordInfo);
    const unsigned shield = Create("shield", VnItemProc, {40, 104, 320, 144}, VN_ITEM_STYLE_FORM, &shieldInfo);
    const unsigned detail = Create("detail", VnItemProc, {360, 60, 680, 260},
                                   VN_ITEM_STYLE_FORM | VN_ITEM_STYLE_DETAIL, &swordInfo);
    const VnQuantityCreate edit = {5, 12, 10};
    const unsigned quantity = Create("quantity", VnQuantityProc, {360, 268, 560, 296}, 0, (void*)&edit);
    ASSERT_TRUE(sword && shield && detail && quantity);
    FrameSendMessage(shield, VN_ITEM_MSG_SELECT, 0, 0);
    EXPECT_EQ(2u, (unsigned)FrameSendMessage(FrameGetChild(shield, VN_ITEM_CHILD_SELECTION),
                                             GM_CTL_SELECTION_MSG_GET_STATE, 0, 0) & 2);
    EXPECT_TRUE(StepUntil([&] {
        return !TextOf(FrameGetChild(carried, GM_GOLD_CHILD_GOLD)).empty() &&
               !TextOf(FrameGetChild(stored, GM_GOLD_CHILD_GOLD)).empty() &&
               !MlTextOf(FrameGetChild(tip, GM_TIP_ITEM_CHILD_BODY2)).empty();
    }));
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_TRUE(SettleTexts());
    Step();
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "gold_item.bmp"));
    // The price's figures are red, the carried gold's are not.
    const FrameRectF red = RectOf(FrameGetChild(price, GM_GOLD_CHILD_PLATINUM));
    bool sawRed = false;
    for (float x = red.x0; x < red.x1 && !sawRed; x += 1)
        for (float y = red.y0; y < red.y1 && !sawRed; y += 1) {
            const uint32_t p = PixelAt(screen, x + 0.5f, y + 0.5f);
            sawRed = ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x80;
        }
    EXPECT_TRUE(sawRed);
    // The gold icon shows the gold half of the art.
    const FramePointF coin = CentreOf(FrameGetChild(carried, GM_GOLD_CHILD_GOLD_ICON));
    const uint32_t c = PixelAt(screen, coin.x, coin.y);
    EXPECT_GT((c >> 16) & 0xFF, 0xA0u) << std::hex << c;
    EXPECT_LT(c & 0xFF, 0x60u) << std::hex << c;
}

}  // namespace
