// The skill card and the skill tool tip on the real device, with strings
// that decode and stat icons of distinct cell colours: the tip's stats
// stand from the right edge in the order recharge, activation, adrenaline,
// energy, second cost, sacrifice, upkeep, each at least 35 wide; a tip
// narrower than 200 takes the description's width at 200; the picture
// "skill_tip.bmp" shows a card and three tips, the skill icon and the stat
// icons checked at their centres.  The development data set's wording
// names the development character's skills: their tips show the name
// ("skill_tip_named.bmp").
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "engine/frame/framecursor.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framerect.h"
#include "qv/const/constattrib.h"
#include "qv/const/constskill.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlskillcard.h"
#include "qv/ui/game/controls/gmctlskillstat.h"
#include "qv/ui/game/controls/gmtipskill.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testdevdata.h"

namespace {

const uint32_t GM_SCREEN_TIP_BODY = 0xFF283040u;
const uint32_t GM_SCREEN_ICON = 0xFF8482u;
const unsigned GM_SCREEN_BORDER_ATLAS = 265492;

uint32_t GmScreenStatColour(unsigned cell) {
    static const uint32_t colours[] = {0xFFE04040u, 0xFF40E040u, 0xFF4040E0u, 0xFFE0E040u, 0xFFE040E0u, 0xFF40E0E0u,
                                       0xFFE08040u, 0xFF8040E0u, 0xFF40E080u, 0xFFE0E0E0u, 0xFF808080u};
    return cell < sizeof(colours) / sizeof(colours[0]) ? colours[cell] : 0xFF000000u;
}

bool GmScreenNear(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        if (d < -12 || d > 12)
            return false;
    }
    return true;
}

class QvUiGmSkillScreen : public ScreenTest {
protected:
    QvUiGmSkillScreen() { m_stringsPerFile = 120400; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        m_concise = PrefGetFlag(GM_SKILL_PREF_FLAG_CONCISE_SCREEN);
        PrefSetFlag(GM_SKILL_PREF_FLAG_CONCISE_SCREEN, 0);
        ASSERT_TRUE(TestWriteCellArt(GM_CTL_SKILL_STAT_ART, 128, 32, 16, 16, GmScreenStatColour));
        ASSERT_TRUE(TestWriteArt(UI_TIP_ART_BODY, 32, 32, [](unsigned, unsigned) { return GM_SCREEN_TIP_BODY; }));
        // The card's skill icon and the icons' border atlas in one opaque
        // colour (this writer keeps no alpha), so the drawn icon shows it.
        for (unsigned file : {GM_SCREEN_BORDER_ATLAS, UiSkillGetArtFileId(3416)})
            ASSERT_TRUE(TestWriteArt(file, file == GM_SCREEN_BORDER_ATLAS ? 256 : 64,
                                     file == GM_SCREEN_BORDER_ATLAS ? 256 : 64,
                                     [](unsigned, unsigned) { return 0xFF000000u | GM_SCREEN_ICON; }));
        std::vector<std::wstring> strings(m_stringsPerFile);
        const struct {
            unsigned id;
            const wchar_t* text;
        } texts[] = {
            {3, L"?"}, {4, L"%num1%"}, {5, L"%num1%"}, {7, L"\n"}, {8, L"%str1%"}, {858, L"%str1%%"},
            {859, L"%num1%..%num2%"}, {876, L"%str1%. %str2% %str3%"}, {877, L"%str1% %str2%"},
            {878, L"(%str1%)"}, {903, L"NEW"}, {905, L"Adrenaline %str1%"}, {907, L"Energy %str1%"},
            {908, L"Recharge %str1%"}, {910, L"Activation %str1%"}, {73188, L"Sacrifice %str1%"},
            {931, L"Spell"},
        };
        for (const auto& t : texts)
            strings[t.id] = t.text;
        // The development data set's skill and mission texts, at the
        // constant tables' ids.
        for (const auto& t : TestDevDataTexts())
            strings[t.first] = t.second;
        for (unsigned skill : {3415u, 3416u, 3417u}) {
            const ConstSkill* record = ConstSkillGet(skill);
            strings[record->nameTextId] = L"Skill " + std::to_wstring(skill);
            strings[record->descriptionTextId] =
                L"Strikes for %str1% damage and heals %str2% health over %str3% seconds of steady effort.";
            strings[record->conciseTextId] = L"Strike %str1%, heal %str2%.";
            if (record->attribute < CHAR_ATTRIBS)
                strings[ConstAttribGetNameTextId(record->attribute)] = L"Attribute";
        }
        SetStrings(0, strings);
        // The card's two layouts: the icon at the top left, the name beside
        // it (the tag under the name), the stats along the bottom, the
        // description between.
        const int32_t size[2] = {400, 160};
        const FrameFormControl noTag[] = {
            {GM_CTL_SKILL_CARD_CHILD_ICON, 4, 4, 56, 56, CTL_SPEC_LEFT | CTL_SPEC_TOP, 56, 56},
            {GM_CTL_SKILL_CARD_CHILD_NAME, 68, 4, 320, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP, 20, 20},
            {GM_CTL_SKILL_CARD_CHILD_DESC, 68, 30, 320, 90, CTL_SPEC_LEFT | CTL_SPEC_TOP, 20, 20},
            {GM_CTL_SKILL_CARD_CHILD_STAT_COST, 68, 130, 60, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP, 20, 20},
            {GM_CTL_SKILL_CARD_CHILD_STAT_ACTIVATION, 140, 130, 60, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP, 20, 20},
            {GM_CTL_SKILL_CARD_CHILD_STAT_RECHARGE, 212, 130, 60, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP, 20, 20},
            {GM_CTL_SKILL_CARD_CHILD_STAT_OTHER, 284, 130, 60, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP, 20, 20},
        };
        FormRegister(L"GmCtlSkList-Description-NoTag", size, sizeof(noTag) / sizeof(noTag[0]), noTag);
        std::vector<FrameFormControl> tag(noTag, noTag + sizeof(noTag) / sizeof(noTag[0]));
        tag[2].y = 50;
        tag[2].height = 70;
        tag.push_back({GM_CTL_SKILL_CARD_CHILD_TAG, 68, 26, 100, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP, 20, 20});
        FormRegister(L"GmCtlSkList-Description-Tag", size, (unsigned)tag.size(), tag.data());
    }
    void TearDown() override {
        PrefSetFlag(GM_SKILL_PREF_FLAG_CONCISE_SCREEN, m_concise);
        ScreenTest::TearDown();
    }
    // A tip frame at its own size with its bottom left at (x, y).
    unsigned Tip(const char* name, unsigned skill, float x, float y) {
        TipSkillMsgCreate record = {skill, 0, TipSkillMsgCreate::POWER_GENERAL, 0, 0};
        const unsigned tip = Create(name, GmTipSkillProc, {x, y, x + 10, y + 10}, 0, &record);
        for (int i = 0; i < 4; ++i) {
            Step();
            const FrameSizeF avail = {1000, 700};
            const FrameSizeF size = FrameCalcDims(tip, &avail);
            const FramePointF at = {x, y};
            FrameSetPlacement(tip, &at, &size);
        }
        Step();
        return tip;
    }
    enum : unsigned { GM_SKILL_PREF_FLAG_CONCISE_SCREEN = 50 };
    unsigned m_concise = 0;
};

}  // namespace

TEST_F(QvUiGmSkillScreen, CardAndToolTips) {
    const unsigned card = Create("card", GmCtlSkillCardProc, {40, 520, 440, 680});
    FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_SKILL, 3416, 0);
    FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_FLAGS, GM_CTL_SKILL_CARD_FLAG_TAG_A, 0);
    const unsigned costs = Tip("costs", 3416, 500, 520);
    const unsigned upkeep = Tip("upkeep", 3417, 500, 360);
    const unsigned plain = Tip("plain", 3415, 40, 360);

    // Stats from the right: activation outermost (no recharge for
    // 0x7FFFFFFF), then adrenaline, second cost and sacrifice.
    const unsigned order[] = {5, 1, 9, 4};
    float right = RectOf(costs).x1 + 1;
    for (unsigned kind : order) {
        const unsigned stat = FrameGetChild(costs, kind);
        ASSERT_NE(0u, stat) << kind;
        const FrameRectF r = RectOf(stat);
        EXPECT_LT(r.x1, right) << kind;
        EXPECT_GE(r.x1 - r.x0, 35.0f - 0.01f) << kind;
        right = r.x1;
    }
    // Under 200 wide the tip takes the description laid out in 200.
    const unsigned description = FrameGetChild(plain, GM_TIP_SKILL_CHILD_DESCRIPTION);
    const FrameSizeF narrow = {200, 0};
    const float descW = FrameCalcDims(description, &narrow).w;
    EXPECT_GT(descW, 100.0f);
    EXPECT_NEAR(descW, RectOf(description).x1 - RectOf(description).x0, 1.0f);
    EXPECT_GE(RectOf(plain).x1 - RectOf(plain).x0, descW);
    // The description stands under the name.
    EXPECT_LT(RectOf(description).y1, RectOf(FrameGetChild(plain, GM_TIP_SKILL_CHILD_NAME)).y0 + 0.5f);

    for (int i = 0; i < 10; ++i)        // the icon's file loads in the background
        Step();
    const std::vector<uint32_t> screen = Screen();
    ASSERT_EQ((size_t)WIDTH * HEIGHT, screen.size());
    EXPECT_TRUE(SaveScreen(screen, "skill_tip.bmp"));
    // Each stat icon shows its image's cell at its centre.
    struct {
        unsigned tip, kind;
    } icons[] = {{costs, 5}, {costs, 1}, {costs, 4}, {upkeep, 3}, {upkeep, 6}, {upkeep, 7}};
    for (const auto& k : icons) {
        const unsigned icon = FrameGetChild(FrameGetChild(k.tip, k.kind), GM_CTL_SKILL_STAT_CHILD_ICON);
        ASSERT_NE(0u, icon);
        const FramePointF c = CentreOf(icon);
        const uint32_t expected = GmScreenStatColour(GmCtlSkillStatGetImage(k.kind));
        EXPECT_TRUE(GmScreenNear(expected, PixelAt(screen, c.x, c.y)))
            << k.kind << std::hex << " " << PixelAt(screen, c.x, c.y) << " " << expected;
    }
    // The card's stats: adrenaline, activation, no recharge, sacrifice.
    for (unsigned child : {1u, 2u, 4u}) {
        const unsigned icon = FrameGetChild(FrameGetChild(card, child), GM_CTL_SKILL_STAT_CHILD_ICON);
        ASSERT_NE(0u, icon) << child;
        const FramePointF c = CentreOf(icon);
        EXPECT_NE(CLEAR, PixelAt(screen, c.x, c.y)) << child;
    }
    EXPECT_EQ(0u, FrameGetChild(card, GM_CTL_SKILL_CARD_CHILD_STAT_RECHARGE));
    // The card's skill icon, drawn where the card places it.
    const FramePointF c = CentreOf(FrameGetChild(card, GM_CTL_SKILL_CARD_CHILD_ICON));
    EXPECT_TRUE(GmScreenNear(GM_SCREEN_ICON, PixelAt(screen, c.x, c.y))) << std::hex << PixelAt(screen, c.x, c.y);
}

// The icon that follows the cursor while a card is dragged goes with the
// drag: dropped, or with the card destroyed while it is dragged; the next
// drag makes its own.
TEST_F(QvUiGmSkillScreen, CardDragIconGoesWithTheDrag) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy);
        const unsigned card = Create("card", GmCtlSkillCardProc, {40, 520, 440, 680});
        FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_SKILL, 3416, 0);
        m_onNotify = [card](const FrameNotifyRecord& n) {
            if (n.frameId == card && n.notifyId == GM_CTL_SKILL_CARD_NOTIFY_DRAG_ALLOW)
                *reinterpret_cast<bool*>(n.param2) = true;
        };
        Step();
        AssertCapture asserts;
        for (unsigned drag = 0; drag < 2; ++drag) {
            const FramePointF from = CentreOf(FrameGetChild(card, GM_CTL_SKILL_CARD_CHILD_ICON));
            MouseMove(from.x, from.y);
            MouseDown(0, from.x, from.y);
            MouseMove(from.x + 40, from.y + 41);
            MouseMove(from.x + 80, from.y + 80);
            Step();
            ASSERT_NE(nullptr, FrameCursorGetDragFrame()) << drag;
            if (destroy && drag == 1) {
                FrameDestroy(card);
                Step();
            } else {
                MouseUp(0, from.x + 80, from.y + 80);
                Step();
            }
            EXPECT_EQ(nullptr, FrameCursorGetDragFrame()) << drag;
            EXPECT_EQ(0u, FrameGetGlobalCounter()) << drag;
        }
        EXPECT_EQ(0u, asserts.count());
        m_onNotify = nullptr;
        if (!destroy)
            FrameDestroy(card);
        FrameDragDestroyFrame();
        Step();
    }
}

// A tip of the development character's first skill shows the name the
// development data set gives it, in the tip's name line; a skill without a
// string there shows none (the name line stays the tip's plate).
TEST_F(QvUiGmSkillScreen, DevelopmentSkillTipShowsItsName) {
    const unsigned named = Tip("named", TestDevDataSkills()[0], 40, 300);
    const unsigned unnamed = Tip("unnamed", 3418, 500, 300);
    for (int i = 0; i < 10; ++i)
        Step();
    const std::vector<uint32_t> screen = Screen();
    ASSERT_EQ((size_t)WIDTH * HEIGHT, screen.size());
    EXPECT_TRUE(SaveScreen(screen, "skill_tip_named.bmp"));
    auto inked = [&](unsigned tip) {
        const FrameRectF r = RectOf(FrameGetChild(tip, GM_TIP_SKILL_CHILD_NAME));
        unsigned n = 0;
        for (float y = r.y0; y < r.y1; ++y)
            for (float x = r.x0; x < r.x1; ++x)
                n += !GmScreenNear(GM_SCREEN_TIP_BODY, PixelAt(screen, x, y));
        return n;
    };
    EXPECT_GT(inked(named), 20u);
    EXPECT_EQ(0u, inked(unnamed));
}
