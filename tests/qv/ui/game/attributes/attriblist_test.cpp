// The attribute point list over the character client's attribute state:
// items follow the client's reports (added by 0x10000030, removed by
// 0x1000002D); a button shows by the base rank or the cost and is enabled
// by the free points and the map; ranks take their colour from base and
// effective rank (a negative rank shown as 0, below); a click goes to the
// client, which applies it at once, and the list redraws from the client's
// broadcasts; the tip's sections follow its styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charcliint.h"
#include "qv/const/constattrib.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/attributes/attriblist.h"
#include "qv/ui/game/gmtipcharattrib.h"
#include "support/screentest.h"
#include "support/testsupport.h"

namespace {

const uint32_t AGENT = 41;

class QvUiGmAttribList : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[2] = L"\n";
        strings[4] = L"%num1%";
        SetStrings(0, strings);
        const FrameFormControl controls[] = {
            {GM_ATTRIB_ITEM_CHILD_DEC, 0, 0, 32, 32, CTL_SPEC_LEFT | CTL_SPEC_TOP, 32, 32},
            {GM_ATTRIB_ITEM_CHILD_INC, 32, 0, 32, 32, CTL_SPEC_LEFT | CTL_SPEC_TOP, 32, 32},
            {GM_ATTRIB_ITEM_CHILD_LEVEL, 64, 0, 32, 32, CTL_SPEC_LEFT | CTL_SPEC_TOP, 32, 32},
            {GM_ATTRIB_ITEM_CHILD_NAME, 100, 0, 140, 32, CTL_SPEC_LEFT | CTL_SPEC_TOP, 40, 32},
        };
        const int32_t size[2] = {240, 32};
        FormRegister(L"Attributes-ListItem", size, 4, controls);
        AttribStateCreate(AGENT, 10, 20);
        const uint32_t attribs[3] = {1, 2, 3};
        const int32_t bases[3] = {0, 3, 12};
        const int32_t values[3] = {0, 5, -2};
        AttribSetAll(AGENT, 3, attribs, bases, values);
    }
    void TearDown() override {
        if (m_list && FrameIsValid(m_list))
            FrameDestroy(m_list);
        AttribStateRemove(AGENT);
        FormResetAll();
        ScreenTest::TearDown();
    }
    void Open() {
        m_list = Create("AttribList", GmAttribListProc, {100, 100, 400, 500});
        ASSERT_NE(0u, m_list);
        FrameSendMessage(m_list, GM_ATTRIB_LIST_MSG_SET_AGENT, AGENT, 0);
        Step();
        Step();
    }
    unsigned Item(uint32_t attrib) { return CtlFrameListGetItemFrameId(GmAttribListGetList(m_list), attrib); }
    unsigned Button(uint32_t attrib, unsigned which) {
        return FrameGetChild(FrameGetChild(Item(attrib), which), GM_ATTRIB_BTN_CHILD_BUTTON);
    }
    uint32_t RankColor(uint32_t attrib) {
        uint32_t color = 0;
        FrameSendMessage(FrameGetChild(FrameGetChild(Item(attrib), GM_ATTRIB_ITEM_CHILD_LEVEL), 0),
                         CTLTEXT_MSG_GET_COLOR, 0, (uintptr_t)&color);
        return color;
    }
    // Sets an entry as the server would and reports it.
    void Entry(uint32_t attrib, int32_t base, int32_t value, int32_t refund, int32_t cost) {
        AttribEntry* e = const_cast<AttribEntry*>(CharCliGetAttribute(AGENT, attrib));
        e->baseValue = base;
        e->value = value;
        e->refund = refund;
        e->raiseCost = cost;
        const CharUiAttribEntry record = {AGENT, e};
        FrameBroadcastMessage(CHAR_UI_ATTRIB_ENTRY, (uintptr_t)&record, 0);
    }
    unsigned m_list = 0;
};

}  // namespace

TEST(QvUiGmAttribListRules, RankColoursAndButtonImages) {
    const struct {
        int32_t base, effective;
        uint32_t color;
    } ranks[] = {{3, 3, 0xFFF0F0F0u}, {3, 5, 0xFF4BB3F6u}, {3, 1, 0xFFE65046u}, {2, -1, 0xFFE65046u},
                 {0, -1, 0xFFF0F0F0u}};
    for (const auto& k : ranks)
        EXPECT_EQ(k.color, GmAttribRankColor(k.base, k.effective)) << k.base << " " << k.effective;
    const struct {
        unsigned art;
        bool disabled, pushed, hover;
        unsigned image;
    } images[] = {{0, false, false, false, 0}, {0, false, false, true, 1}, {0, false, true, true, 2},
                  {0, true, true, true, 3},    {1, false, false, false, 4}, {1, false, false, true, 5},
                  {1, false, true, false, 6},  {1, true, false, false, 7}};
    for (const auto& k : images)
        EXPECT_EQ(k.image, GmAttribBtnImage(k.art, k.disabled, k.pushed, k.hover)) << k.art;
}

TEST_F(QvUiGmAttribList, ItemsButtonsAndRanks) {
    Open();
    // Items come with the client's reports of the attributes.
    EXPECT_EQ(0u, Item(1));
    Entry(1, 0, 0, 0, 1);
    Entry(2, 3, 5, 3, 4);
    Entry(3, 12, -2, 12, -1);
    Step();
    for (uint32_t a : {1u, 2u, 3u})
        ASSERT_NE(0u, Item(a)) << a;
    // Base 0: no decrease; cost -1: no increase.
    EXPECT_FALSE(FrameIsShown(Button(1, GM_ATTRIB_ITEM_CHILD_DEC)));
    EXPECT_TRUE(FrameIsShown(Button(1, GM_ATTRIB_ITEM_CHILD_INC)));
    EXPECT_TRUE(FrameIsShown(Button(3, GM_ATTRIB_ITEM_CHILD_DEC)));
    EXPECT_FALSE(FrameIsShown(Button(3, GM_ATTRIB_ITEM_CHILD_INC)));
    EXPECT_EQ(0xFFF0F0F0u, RankColor(1));
    EXPECT_EQ(0xFF4BB3F6u, RankColor(2));
    EXPECT_EQ(0xFFE65046u, RankColor(3));      // -2 shown as 0, below 12
    // Fewer free points than the cost: disabled.
    Entry(2, 3, 5, 3, 11);
    Step();
    EXPECT_FALSE(FrameIsEnabled(Button(2, GM_ATTRIB_ITEM_CHILD_INC)));
    Entry(2, 3, 5, 3, 4);
    Step();
    EXPECT_TRUE(FrameIsEnabled(Button(2, GM_ATTRIB_ITEM_CHILD_INC)));
    // An attribute the client drops loses its item; one it reports gains one.
    const CharUiAttribValue removed = {AGENT, 3};
    FrameBroadcastMessage(CHAR_UI_ATTRIB_REMOVED, (uintptr_t)&removed, 0);
    Step();
    EXPECT_EQ(0u, Item(3));
    const CharUiAttribValue other = {AGENT + 1, 2};
    FrameBroadcastMessage(CHAR_UI_ATTRIB_REMOVED, (uintptr_t)&other, 0);
    Step();
    EXPECT_NE(0u, Item(2));
}

// A click asks the client; the client applies it at once and the rank
// follows its broadcast.
TEST_F(QvUiGmAttribList, ClickGoesThroughTheClient) {
    Open();
    Entry(2, 3, 5, 3, 4);
    Step();
    ASSERT_NE(0u, Item(2));
    const int32_t before = CharCliGetAttribute(AGENT, 2)->baseValue;
    const int32_t points = CharCliGetAttributePoints(AGENT);
    const int32_t cost = CharCliGetAttribute(AGENT, 2)->raiseCost;
    ASSERT_GT(cost, 0);
    ASSERT_GE(points, cost);
    FrameNotify(Button(2, GM_ATTRIB_ITEM_CHILD_INC), CTL_BTN_NOTIFY_CLICKED, 0, 0);
    Step();
    EXPECT_EQ(before + 1, CharCliGetAttribute(AGENT, 2)->baseValue);
    EXPECT_EQ(points - cost, CharCliGetAttributePoints(AGENT));
    TArray<wchar_t> text;
    CtlTextGetText(FrameGetChild(FrameGetChild(Item(2), GM_ATTRIB_ITEM_CHILD_LEVEL), 0), &text);
    const int32_t shown = CharCliGetAttribute(AGENT, 2)->value;
    EXPECT_EQ(std::to_wstring(shown > 0 ? shown : 0), std::wstring(text.Ptr()));
    FrameNotify(Button(2, GM_ATTRIB_ITEM_CHILD_DEC), CTL_BTN_NOTIFY_CLICKED, 0, 0);
    Step();
    EXPECT_EQ(before, CharCliGetAttribute(AGENT, 2)->baseValue);
}

TEST_F(QvUiGmAttribList, TipSectionsByStyle) {
    AttribEntry* e = const_cast<AttribEntry*>(CharCliGetAttribute(AGENT, 2));
    e->baseValue = 3;
    e->value = 5;
    e->refund = 3;
    e->raiseCost = 40;
    const std::wstring name = TextEncodeId(ConstAttribGetNameTextId(2));
    const unsigned n1 = TEXT_PARAM_NUM1, n2 = n1 + 1, n3 = n1 + 2, c1 = TEXT_PARAM_CODED1;
    const std::wstring rank = TextEncodeIdArgs(708, n1, 3u, n2, 5u, c1, name.c_str(), 0u);
    EXPECT_EQ(rank, GmTipCharAttribText(AGENT, 2, GM_TIP_ATTRIB_RANK));
    std::wstring inc = TextEncodeIdArgs(711, n1, 40u, n2, 3u, n3, 4u, c1, name.c_str(), 0u);
    inc = TextAppendIdArgs(inc.c_str(), 712, c1, name.c_str(), n1, (unsigned)(40 - CharCliGetAttributePoints(AGENT)), 0u);
    EXPECT_EQ(inc, GmTipCharAttribText(AGENT, 2, GM_TIP_ATTRIB_INCREASE));
    std::wstring both = rank;
    both = TextAppendId(both.c_str(), 2);
    both = TextAppendId(both.c_str(), 2);
    both = TextConcatCoded(both.c_str(), inc.c_str());
    EXPECT_EQ(both, GmTipCharAttribText(AGENT, 2, GM_TIP_ATTRIB_RANK | GM_TIP_ATTRIB_INCREASE));
    std::wstring plain = name;
    plain = TextAppendId(plain.c_str(), 2);
    plain = TextAppendId(plain.c_str(), ConstAttribGet(2));
    EXPECT_EQ(plain, GmTipCharAttribText(AGENT, 2, 0));
    const std::wstring dec = TextEncodeIdArgs(709, n1, 3u, n2, 3u, n3, 2u, c1, name.c_str(), 0u);
    if (GmAttribMayLower()) {
        EXPECT_EQ(dec, GmTipCharAttribText(AGENT, 2, GM_TIP_ATTRIB_DECREASE));
    }
    // The tip frame holds the text and is at most 400 wide.
    GmAttribParam param = {AGENT, 2};
    const unsigned tip = Create("Tip", GmTipCharAttribProc, {100, 100, 900, 300}, GM_TIP_ATTRIB_RANK, &param);
    ASSERT_NE(0u, tip);
    Step();
    EXPECT_NE(0u, FrameGetChild(tip, GM_TIP_ATTRIB_CHILD_TEXT));
    const FrameSizeF limits = {900, 0};
    EXPECT_LE(FrameCalcDims(tip, &limits).w, 400.0f);
    FrameDestroy(tip);
}
