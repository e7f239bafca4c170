// The play-style page on the screen harness: the two cards' availability
// from the account's chapter masks (greyed and unselectable without it),
// the card Next reports (-1 with neither), the restriction text that
// hovering an unavailable card fades in (never for an available one),
// activation, and Back; children at the rectangles of the page's form.
#include <initializer_list>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/char/chplaystyle.h"
#include "qv/ui/uicardselect.h"
#include "support/screentest.h"
#include "tests/support/testsupport.h"

namespace {

const FrameFormControl PLAYSTYLE_FORM[] = {
    {CH_PLAYSTYLE_CHILD_TITLE, 312, 20, 400, 40, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
    {CH_PLAYSTYLE_CHILD_CAROUSEL, 112, 80, 800, 500, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
    {CH_PLAYSTYLE_CHILD_BACK, 40, 700, 120, 32, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
    {CH_PLAYSTYLE_CHILD_NEXT, 864, 700, 120, 32, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
    {CH_PLAYSTYLE_CHILD_PVM_RESTRICT, 312, 600, 400, 40, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
    {CH_PLAYSTYLE_CHILD_PVP_RESTRICT, 312, 640, 400, 40, CTL_SPEC_LEFT | CTL_SPEC_TOP, 0, 0},
};
const int32_t PLAYSTYLE_FORM_SIZE[2] = {1024, 768};

class QvUiPlayStyle : public ScreenTest {
protected:
    QvUiPlayStyle() { m_stringsPerFile = 86000; }
    void SetUp() override {
        ScreenTest::SetUp();
        std::vector<std::wstring> strings(86000);
        strings[CH_PLAYSTYLE_STR_TITLE] = L"Choose your play style";
        strings[CH_PLAYSTYLE_STR_PVM] = L"Roleplaying";
        strings[CH_PLAYSTYLE_STR_PVP] = L"Player versus player";
        strings[CH_PLAYSTYLE_STR_PVM_RESTRICT] = L"Needs a chapter";
        strings[CH_PLAYSTYLE_STR_PVP_RESTRICT] = L"Needs a PvP chapter";
        strings[CH_PLAYSTYLE_STR_BACK] = L"Back";
        strings[CH_PLAYSTYLE_STR_NEXT] = L"Next";
        SetStrings(0, strings);
        TestWriteArt(CH_PLAYSTYLE_PVM_ART, 64, 64, [](unsigned, unsigned) { return 0xFF20A020u; });
        TestWriteArt(CH_PLAYSTYLE_PVP_ART, 64, 64, [](unsigned, unsigned) { return 0xFFC02020u; });
    }
    // The account's masks: first for world characters, second for PvP ones.
    unsigned Open(uint32_t first, uint32_t second) {
        MissionClientContext* mission = MissionCliGetContext();
        mission->chapterMask[0] = first;
        mission->chapterMask[1] = 0;
        mission->chapterMask[2] = 0;
        mission->chapterMask[3] = second;
        m_page = Create("PlayStyle", ChPlayStyleProc, {0, 0, (float)WIDTH, (float)HEIGHT}, 0);
        if (m_page)
            FrameRegisterForm(m_page, L"CharCreate-PvpPvm", PLAYSTYLE_FORM_SIZE, 6, PLAYSTYLE_FORM);
        Step();
        Step();
        return m_page;
    }
    unsigned Child(unsigned child) const { return FrameGetChild(m_page, child); }
    // Notifications the page raised (id, first value).
    std::vector<std::pair<unsigned, uint32_t>> Raised() {
        std::vector<std::pair<unsigned, uint32_t>> out;
        for (const Notification& n : m_notifications)
            if (n.frameId == m_page && n.notifyId >= 6)
                out.push_back({n.notifyId, (uint32_t)n.value1});
        Trace();
        return out;
    }
    // The carousel telling the page about the mouse over a card, or an
    // activation, as it does when the player points or double-clicks.
    void CarouselNotify(unsigned notify, uint32_t value, uint32_t index) {
        UiCardSelectEvent event = {value, index};
        FrameNotify(Child(CH_PLAYSTYLE_CHILD_CAROUSEL), notify, (uintptr_t)&event, 0);
    }
    unsigned m_page = 0;
};

typedef std::vector<std::pair<unsigned, uint32_t>> Raised_;

}  // namespace

TEST_F(QvUiPlayStyle, CardsFollowTheAccountAndNextReportsTheSelection) {
    struct {
        uint32_t first, second;
        bool pvm, pvp;
        uint32_t next;
    } cases[] = {
        {0x2, 0x4, true, true, 0},
        {0x2, 0, true, false, 0},
        {0, 0x4, false, true, 1},
        {0, 0, false, false, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        ASSERT_NE(0u, Open(c.first, c.second));
        const unsigned carousel = Child(CH_PLAYSTYLE_CHILD_CAROUSEL);
        ASSERT_NE(0u, carousel);
        EXPECT_EQ(c.pvm, (UiCardSelectGetCardFlags(carousel, 0) & UI_CARD_FLAG_ENABLED) != 0) << c.first;
        EXPECT_EQ(c.pvp, (UiCardSelectGetCardFlags(carousel, 1) & UI_CARD_FLAG_ENABLED) != 0) << c.second;
        Trace();
        m_notifications.clear();
        Click(Child(CH_PLAYSTYLE_CHILD_NEXT));
        EXPECT_EQ(Raised_({{CH_PLAYSTYLE_NOTIFY_CHOSEN, c.next}}), Raised()) << c.first << " " << c.second;
        FrameDestroy(m_page);
        Step();
    }
}

TEST_F(QvUiPlayStyle, RestrictionTextsOnlyForUnavailableCards) {
    ASSERT_NE(0u, Open(0x2, 0));
    // The available card never shows its restriction.
    CarouselNotify(UI_CARDSELECT_NOTIFY_HIGHLIGHT, 1, CH_PLAYSTYLE_CARD_PVM);
    EXPECT_EQ(0u, Child(CH_PLAYSTYLE_CHILD_PVM_RESTRICT));
    // The unavailable one makes its text under the mouse and fades it in,
    // at the form's rectangle; leaving fades it out again.
    CarouselNotify(UI_CARDSELECT_NOTIFY_HIGHLIGHT, 1, CH_PLAYSTYLE_CARD_PVP);
    const unsigned text = Child(CH_PLAYSTYLE_CHILD_PVP_RESTRICT);
    ASSERT_NE(0u, text);
    for (int i = 0; i < 40; ++i)
        Step();
    EXPECT_NEAR(1.0f, FrameGetOpacity(text), 0.01f);
    const FrameRectF page = RectOf(m_page);
    const FrameRectF r = RectOf(text);
    EXPECT_NEAR(400.0f, r.x1 - r.x0, 1.0f);
    EXPECT_NEAR(page.x0 + 312.0f, r.x0, 1.0f);
    CarouselNotify(UI_CARDSELECT_NOTIFY_HIGHLIGHT, 0, CH_PLAYSTYLE_CARD_PVP);
    for (int i = 0; i < 40; ++i)
        Step();
    EXPECT_NEAR(0.0f, FrameGetOpacity(text), 0.01f);
    // Coming back reuses the child.
    CarouselNotify(UI_CARDSELECT_NOTIFY_HIGHLIGHT, 1, CH_PLAYSTYLE_CARD_PVP);
    EXPECT_EQ(text, Child(CH_PLAYSTYLE_CHILD_PVP_RESTRICT));
    for (int i = 0; i < 40; ++i)
        Step();
    EXPECT_TRUE(SaveScreen(Screen(), "playstyle.bmp"));
    // The other children where the form puts them (the carousel fills the
    // page by its style).
    for (unsigned k : {0u, 2u, 3u}) {
        const FrameRectF c = RectOf(Child(PLAYSTYLE_FORM[k].childId));
        EXPECT_NEAR(page.x0 + PLAYSTYLE_FORM[k].x, c.x0, 1.0f) << k;
        EXPECT_NEAR((float)PLAYSTYLE_FORM[k].width, c.x1 - c.x0, 1.0f) << k;
        EXPECT_NEAR(page.y1 - PLAYSTYLE_FORM[k].y, c.y1, 1.0f) << k;
    }
}

TEST_F(QvUiPlayStyle, ActivationReportsAndBackLeaves) {
    ASSERT_NE(0u, Open(0x2, 0x4));
    Trace();
    m_notifications.clear();
    // A plain selection reports nothing; an activation reports the card.
    CarouselNotify(UI_CARDSELECT_NOTIFY_SELECT, 0, 1);
    EXPECT_TRUE(Raised().empty());
    FrameSendMessage(Child(CH_PLAYSTYLE_CHILD_CAROUSEL), UI_CARDSELECT_MSG_SET_SELECTED, 1, 0);
    CarouselNotify(UI_CARDSELECT_NOTIFY_SELECT, 1, 1);
    EXPECT_EQ(Raised_({{CH_PLAYSTYLE_NOTIFY_CHOSEN, 1}}), Raised());
    Click(Child(CH_PLAYSTYLE_CHILD_BACK));
    EXPECT_EQ(Raised_({{CH_PLAYSTYLE_NOTIFY_BACK, 0}}), Raised());
    // Disabled while the scene tears it down: a second click reaches nothing.
    EXPECT_FALSE(FrameIsEnabled(m_page));
    Click(Child(CH_PLAYSTYLE_CHILD_BACK));
    EXPECT_TRUE(Raised().empty());
}
