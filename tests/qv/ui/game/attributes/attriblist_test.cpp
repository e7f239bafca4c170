// The attribute point list over the character client's attribute state:
// items follow the client's reports (added by 0x10000030, removed by
// 0x1000002D); a button shows by the base rank or the cost and is enabled
// by the free points and the map; ranks take their colour from base and
// effective rank (a negative rank shown as 0, below); a click goes to the
// client, which applies it at once, and the list redraws from the client's
// broadcasts; the tip's sections follow its styles; on the device each
// button shows its state's image and its label in the state's colour,
// centred on the image with the state's offset ("attribute_list.bmp").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
        m_savedMapKind = MissionCliGetContext()->mapKind;
        m_savedMissionFlags = MissionCliGetContext()->flags;
    }
    void TearDown() override {
        if (m_list && FrameIsValid(m_list))
            FrameDestroy(m_list);
        AttribStateRemove(AGENT);
        MissionCliGetContext()->mapKind = m_savedMapKind;
        MissionCliGetContext()->flags = m_savedMissionFlags;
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
    uint32_t m_savedMapKind = 0, m_savedMissionFlags = 0;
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

TEST(QvUiGmAttribListRules, ButtonLabelColoursAndOffsets) {
    const uint32_t N = GM_ATTRIB_LABEL_NORMAL, H = GM_ATTRIB_LABEL_HOVER, D = GM_ATTRIB_LABEL_DISABLED;
    const struct {
        unsigned art;
        bool disabled, pushed, hover, focus;
        uint32_t color;
        float dx, dy;
    } cases[] = {
        {0, false, false, false, false, N, 0, 1},  {0, false, false, true, false, H, -1, 1},
        {0, false, false, false, true, H, 0, 1},   {0, false, true, true, false, H, -1, 1},
        {0, true, false, false, false, D, -1, 2},  {0, true, false, true, true, D, -1, 2},
        {1, false, false, false, false, N, 0, 2},  {1, false, false, true, false, H, 0, 2},
        {1, false, true, true, false, H, 0, 3},    {1, false, false, false, true, H, 0, 2},
        {1, true, false, false, false, D, 0, 3},   {1, true, true, false, false, D, 0, 4},
    };
    for (const auto& k : cases) {
        const GmAttribBtnLabel l = GmAttribBtnLabelOf(k.art, k.disabled, k.pushed, k.hover, k.focus);
        const std::string what = std::to_string(k.art) + (k.disabled ? " disabled" : "") + (k.pushed ? " pushed" : "") +
                                 (k.hover ? " hover" : "") + (k.focus ? " focus" : "");
        EXPECT_EQ(k.color, l.color) << what;
        EXPECT_EQ(k.dx, l.dx) << what;
        EXPECT_EQ(k.dy, l.dy) << what;
    }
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
    const int32_t shown = CharCliGetAttribute(AGENT, 2)->value;
    EXPECT_EQ(std::to_wstring(shown > 0 ? shown : 0),
              TextOf(FrameGetChild(FrameGetChild(Item(2), GM_ATTRIB_ITEM_CHILD_LEVEL), 0)));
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

namespace {

// The button art: cell i (image i) in a colour of its own, far from the
// label colours.
uint32_t ArtCell(unsigned image) { return 0xFF203000u + image * 0x00081010u; }

// Glyphs reach the screen with four bits a channel: the nearest step of 17.
uint32_t OnScreen(uint32_t colour) {
    uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16})
        out |= (((colour >> shift & 0xFF) + 8) / 17 * 17) << shift;
    return out;
}

bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = (int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF);
        if (d < -2 || d > 2)
            return false;
    }
    return true;
}

struct LabelSpot {
    bool found;
    float dx, dy;   // the label's centre from the button's, in pixels (y up)
};

}  // namespace

// The buttons on the device: the image of the state in the middle of the
// button, the label in the state's colour, centred on the square with the
// state's offset (the glyph sits in its cell the same way for every label,
// so offsets are compared with the decrease label at rest).
TEST_F(QvUiGmAttribList, ButtonArtAndLabelsOnScreen) {
    ASSERT_TRUE(TestWriteCellArt(GM_ATTRIB_ART_BUTTONS, 128, 64, 32, 32, ArtCell));
    AttribSetPointsAvail(AGENT, 3);
    MissionCliGetContext()->mapKind = 0;
    MissionCliGetContext()->flags = 0;
    Open();
    Entry(1, 0, 0, 0, 2);          // no decrease; raise for 2
    Entry(2, 3, 3, 3, 1);          // lower for 3, raise for 1
    Entry(3, 9, -2, 9, 4);         // raise for 4 of 3 free: disabled
    Step();
    for (uint32_t a : {1u, 2u, 3u})
        ASSERT_NE(0u, Item(a)) << a;
    MouseMove(10, 10);
    auto spot = [&](const std::vector<uint32_t>& screen, unsigned button, uint32_t colour) {
        const FrameRectF r = RectOf(button);
        LabelSpot out = {false, 0, 0};
        int c0 = 1 << 20, c1 = -1, r0 = 1 << 20, r1 = -1;
        const int cx0 = (int)floorf(r.x0) - 4, cx1 = (int)ceilf(r.x1) + 4;
        const int ry0 = HEIGHT - (int)ceilf(r.y1) - 4, ry1 = HEIGHT - (int)floorf(r.y0) + 4;
        for (int row = ry0; row < ry1; ++row)
            for (int col = cx0; col < cx1; ++col)
                if (row >= 0 && row < (int)HEIGHT && col >= 0 && col < (int)WIDTH &&
                    Near(screen[row * WIDTH + col], OnScreen(colour))) {
                    c0 = std::min(c0, col);
                    c1 = std::max(c1, col);
                    r0 = std::min(r0, row);
                    r1 = std::max(r1, row);
                }
        if (c1 < 0)
            return out;
        out.found = true;
        out.dx = (c0 + c1 + 1) * 0.5f - (r.x0 + r.x1) * 0.5f;
        out.dy = (HEIGHT - (r0 + r1 + 1) * 0.5f) - (r.y0 + r.y1) * 0.5f;
        return out;
    };
    // The image under the label's reach: 3 pixels in from the corner.
    auto image = [&](const std::vector<uint32_t>& screen, unsigned button) {
        const FrameRectF r = RectOf(button);
        return PixelAt(screen, r.x0 + 3.5f, r.y0 + 3.5f);
    };
    const unsigned dec2 = Button(2, GM_ATTRIB_ITEM_CHILD_DEC), inc2 = Button(2, GM_ATTRIB_ITEM_CHILD_INC);
    const unsigned dec3 = Button(3, GM_ATTRIB_ITEM_CHILD_DEC), inc3 = Button(3, GM_ATTRIB_ITEM_CHILD_INC);
    std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "attribute_list.bmp"));
    EXPECT_PRED2(Near, ArtCell(0), image(screen, dec2));
    EXPECT_PRED2(Near, ArtCell(4), image(screen, inc2));
    EXPECT_PRED2(Near, ArtCell(7), image(screen, inc3));
    const LabelSpot rest = spot(screen, dec2, GM_ATTRIB_LABEL_NORMAL);
    ASSERT_TRUE(rest.found);
    // The glyph's place in its cell, the same for every label.
    const float bx = rest.dx - 0, by = rest.dy - 1;
    EXPECT_LE(fabsf(bx), 2.0f);
    EXPECT_LE(fabsf(by), 3.0f);
    const struct {
        const char* what;
        unsigned button;
        uint32_t colour;
        float dx, dy;
    } still[] = {
        {"decrease 9", dec3, GM_ATTRIB_LABEL_NORMAL, 0, 1},
        {"increase 1", inc2, GM_ATTRIB_LABEL_NORMAL, 0, 2},
        {"increase 4 disabled", inc3, GM_ATTRIB_LABEL_DISABLED, 0, 3},
    };
    for (const auto& k : still) {
        const LabelSpot s = spot(screen, k.button, k.colour);
        ASSERT_TRUE(s.found) << k.what;
        EXPECT_EQ(bx + k.dx, s.dx) << k.what;
        EXPECT_EQ(by + k.dy, s.dy) << k.what;
    }
    // Under the mouse: the hover image and colour, one pixel to the left.
    const FramePointF c = CentreOf(dec2);
    MouseMove(c.x, c.y);
    screen = Screen();
    EXPECT_PRED2(Near, ArtCell(1), image(screen, dec2));
    LabelSpot s = spot(screen, dec2, GM_ATTRIB_LABEL_HOVER);
    ASSERT_TRUE(s.found);
    EXPECT_EQ(bx - 1, s.dx);
    EXPECT_EQ(by + 1, s.dy);
    EXPECT_FALSE(spot(screen, dec2, GM_ATTRIB_LABEL_NORMAL).found);
    // Pushed: the increase label one pixel higher.
    const FramePointF ci = CentreOf(inc2);
    MouseMove(ci.x, ci.y);
    MouseDown(0, ci.x, ci.y);
    screen = Screen();
    EXPECT_PRED2(Near, ArtCell(6), image(screen, inc2));
    s = spot(screen, inc2, GM_ATTRIB_LABEL_HOVER);
    ASSERT_TRUE(s.found);
    EXPECT_EQ(bx, s.dx);
    EXPECT_EQ(by + 3, s.dy);
    MouseMove(10, 10);
    MouseUp(0, 10, 10);
    EXPECT_EQ(3, CharCliGetAttribute(AGENT, 2)->baseValue);     // released outside: no click
    // In a map where lowering is refused: the decrease disabled, 2 up and
    // 1 to the left.
    FrameDestroy(m_list);
    m_list = 0;
    MissionCliGetContext()->mapKind = 1;
    Open();
    ASSERT_FALSE(GmAttribMayLower());
    screen = Screen();
    EXPECT_PRED2(Near, ArtCell(3), image(screen, Button(2, GM_ATTRIB_ITEM_CHILD_DEC)));
    s = spot(screen, Button(2, GM_ATTRIB_ITEM_CHILD_DEC), GM_ATTRIB_LABEL_DISABLED);
    ASSERT_TRUE(s.found);
    EXPECT_EQ(bx - 1, s.dx);
    EXPECT_EQ(by + 2, s.dy);
}
