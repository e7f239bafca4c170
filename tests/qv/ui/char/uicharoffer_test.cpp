// The account offer panel: its offer table against flag sets and features,
// the value bits' texts and pictures, the sizes; then the panel on the game
// window, which draws nothing until the offer value arrives.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/array.h"
#include "engine/controls/ctltext.h"
#include "qv/ui/char/uicharoffer.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "support/testcharlogin.h"
#include "tests/qv/ui/codedrender.h"

namespace {

const uint64_t kOfferAllCampaigns = 0x3F80;
const uint64_t kOfferExpansion = 0x20000;
const uint64_t kOfferBit33 = 0x200000000ull;

TEST(QvUiCharOfferTables, OffersByFlagSets) {
    // Without a login every feature counts 0.
    struct {
        uint64_t a, b;
        unsigned offer;
    } cases[] = {
        {0x0, 0x0, 31},                                     // A lacks 0x1
        {0x7, kOfferAllCampaigns & ~0x80ull, 31},           // or B lacks a campaign bit
        {0x3, kOfferAllCampaigns, 14},                      // A lacks 0x4
        {0x5, kOfferAllCampaigns, 7},                       // A lacks 0x2
        {0x7, kOfferAllCampaigns, 17},                      // B lacks the expansion
        {0x7, kOfferAllCampaigns | kOfferExpansion, 87},    // no exclusion met
        {0x7, kOfferAllCampaigns | kOfferExpansion | kOfferBit33, 87},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.offer, UiCharOfferChoose(c.a, c.b)) << std::hex << c.a << " " << c.b;
    // Rows as data: the first and the last rows, one with four exclusions.
    EXPECT_EQ(31u, g_uiCharOfferRows[0].offer);
    EXPECT_EQ(0x3F80ull, g_uiCharOfferRows[0].notAllB);
    EXPECT_EQ(53u, g_uiCharOfferRows[UI_CHAR_OFFER_ROWS - 1].offer);
    EXPECT_EQ(27u, g_uiCharOfferRows[UI_CHAR_OFFER_ROWS - 1].requiredFeature);
    EXPECT_EQ(18u, g_uiCharOfferRows[24].exclusions[3].feature);
    EXPECT_EQ(0x200000000ull, g_uiCharOfferRows[21].notAllB);
}

TEST(QvUiCharOfferTables, TextsPicturesAndSizes) {
    struct {
        unsigned offer, first, second;
    } texts[] = {{7, 81805, 0},       {17, 82399, 0},       {19, 82394, 82397}, {50, 82393, 82396},
                 {56, 82392, 82395},  {65, 88927, 88925},   {87, 82397, 94065}, {94, 97696, 0},
                 {100, 33141, 0},     {74, 33141, 0}};
    for (const auto& t : texts) {
        unsigned first = 0, second = 0;
        UiCharOfferTexts(t.offer, &first, &second);
        EXPECT_EQ(t.first, first) << t.offer;
        EXPECT_EQ(t.second, second) << t.offer;
    }
    // Value bits in order: the lower bit of two wins by the table's order.
    struct {
        uint32_t value;
        uint64_t b;
        unsigned first, second;
    } values[] = {
        {0x4 | 0x20, 0, 78771, 78769},   {0x20 | 0x8, 0, 90032, 1},       {0x100, 0, 92305, 1},
        {0x100 | 0x80, 0, 92305, 1},     {0x100 | 0x80, kOfferExpansion, 92301, 1},
        {0x1000, 0, 1, 88094},           {0x8000, 0, 94707, 94706},       {0x20000, 0, 96311, 1},
    };
    for (const auto& v : values) {
        unsigned first = 0, second = 0;
        ASSERT_TRUE(UiCharOfferValueTexts(v.value, v.b, &first, &second)) << std::hex << v.value;
        EXPECT_EQ(v.first, first) << std::hex << v.value;
        EXPECT_EQ(v.second, second) << std::hex << v.value;
    }
    unsigned first = 0, second = 0;
    EXPECT_FALSE(UiCharOfferValueTexts(0x1 | 0x2 | 0x10 | 0x400, 0, &first, &second));

    struct {
        uint32_t value;
        unsigned offer;
        unsigned file, artWidth;
        float x, width;
        unsigned offerAfter;
    } pictures[] = {
        {0x4, 100, 347724, 512, 249, 263, 100},  {0x40000, 100, 373559, 256, 6, 244, 100},
        {0x800, 100, 369091, 256, 6, 244, 87},   {0x2000, 7, 350610, 256, 48, 160, 61},
        {0x10000, 7, 369573, 256, 6, 244, 7},    {0, 100, 344384, 256, 20, 216, 100},
        {0, 14, 344376, 256, 48, 160, 14},       {0, 74, 361131, 256, 6, 244, 74},
    };
    for (const auto& p : pictures) {
        unsigned offer = p.offer;
        const UiCharOfferPicture picture = UiCharOfferPictureOf(p.value, 0, &offer);
        EXPECT_EQ(p.file, picture.fileId) << std::hex << p.value << std::dec << " " << p.offer;
        EXPECT_EQ(p.artWidth, picture.artWidth);
        EXPECT_EQ(p.x, picture.x);
        EXPECT_EQ(p.width, picture.width);
        EXPECT_EQ(p.offerAfter, offer);
    }
    // Sizes: offers 74, 75 and 83 are drawn with the narrow margin but
    // sized with the wide one.
    struct {
        uint32_t value;
        unsigned offer;
        float w, h;
    } sizes[] = {{0x4, 7, 263, 392}, {0x200, 7, 244, 256}, {0, 100, 216, 256}, {0, 69, 244, 256},
                 {0, 74, 160, 256},  {0, 83, 160, 256},    {0x800, 7, 160, 256}};
    for (const auto& s : sizes) {
        float w = 0, h = 0;
        UiCharOfferSize(s.value, s.offer, &w, &h);
        EXPECT_EQ(s.w, w) << std::hex << s.value << std::dec << " " << s.offer;
        EXPECT_EQ(s.h, h);
    }
}

class QvUiCharOffer : public ScreenTest {
protected:
    void TearDown() override {
        if (m_frame && FrameIsValid(m_frame))
            FrameDestroy(m_frame);
        m_login.reset();
        ScreenTest::TearDown();
    }
    unsigned m_frame = 0;
    std::unique_ptr<TestDevLogin> m_login;
};

// An account with every flag but features that exclude the first offers:
// offer 19 (rows 7-18 excluded); nothing is drawn before the value, the
// offer's picture after it, a value bit's texts replace the offer's, and a
// click on the panel or the button raises 6.
TEST_F(QvUiCharOffer, PanelDrawsOnceTheValueArrives) {
    TestDevAccount account;
    account.flagsA = 0x7;
    account.flagsB = kOfferAllCampaigns | kOfferExpansion;
    account.features = {{91, 2}, {90, 2}, {93, 1}};
    m_login.reset(new TestDevLogin(account));
    ASSERT_TRUE(m_login->Login([this] { Step(); }));
    ASSERT_TRUE(TestWriteCellArt(344382, 256, 256, 256, 256, [](unsigned) { return 0xFF2080E0u; }));
    m_frame = Create("offer", UiCharOfferProc, {100, 100, 308, 356});
    Step();
    TArray<wchar_t> coded;
    FrameSendMessage(FrameGetChild(m_frame, UI_CHAR_OFFER_CHILD_TEXT1), CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
    ASSERT_TRUE(coded.Count());
    EXPECT_EQ("82394", codedrender::Render(coded.Ptr()));
    auto blue = [&] {
        std::vector<uint32_t> screen = Screen();
        return TestColourNear(PixelAt(screen, 303, 200), 0x2080E0, 24);
    };
    Step();
    EXPECT_FALSE(blue());
    FrameSendMessage(m_frame, UI_CHAR_OFFER_MSG_SET_VALUE, 0, 0);
    EXPECT_TRUE(StepUntil(blue, 60));
    FrameSendMessage(m_frame, UI_CHAR_OFFER_MSG_SET_VALUE, 0x20, 0);
    FrameSendMessage(FrameGetChild(m_frame, UI_CHAR_OFFER_CHILD_TEXT1), CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
    EXPECT_EQ("90032", codedrender::Render(coded.Ptr()));
    FrameSizeF limits = {0, 0};
    const FrameSizeF size = FrameCalcDims(m_frame, &limits);
    EXPECT_EQ(244.0f, size.w);
    Trace();
    Click(FrameGetChild(m_frame, UI_CHAR_OFFER_CHILD_BUTTON));
    Click(303, 200);
    Step();
    EXPECT_EQ("offer:6:0:0 offer:6:0:0", Trace());
}

}  // namespace
