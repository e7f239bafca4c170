// The offer of concise skill descriptions on the screen harness: its parts
// from the top with their gaps (2F, F, 2F, F), its width at least 400 or
// the wider button, and either button clicked: flag 37 cleared, flag 50
// set by the choice, the owner told, the dialog gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "qv/pref/prapi.h"
#include "qv/ui/account/actdlgconciseskilltextoffer.h"
#include "support/screentest.h"

namespace {

class QvActOffer : public ScreenTest {
protected:
    QvActOffer() { m_stringsPerFile = 82 * 1024; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        Strings(L"Concise");
    }
    // The dialog's strings (the skill texts stay "Text <id>" or empty),
    // with the given text on the concise button.
    void Strings(const std::wstring& conciseButton) {
        std::vector<std::wstring> strings(82 * 1024);
        const std::wstring words =
            L"Skill descriptions can be shown in a shorter form that leaves out the details of each rank. "
            L"Which form do you want to read from now on? You can change it in the options later.";
        strings[8] = L"%str1%";
        strings[81865] = conciseButton;
        strings[81866] = L"Full";
        strings[81867] = words;
        strings[81868] = L"Concise: %str1%: %str2% " + words;
        strings[81869] = L"Full: %str1%: %str2% " + words;
        SetStrings(0, strings);
    }
    unsigned Open() {
        m_offer = Create("Offer", ActDlgSkillTextOfferProc, {100, 50, 700, 650});
        SettleTexts();
        Step();
        Step();
        return m_offer;
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_offer, id); }
    unsigned m_offer = 0;
};

TEST_F(QvActOffer, PartsFromTheTopWithTheirGaps) {
    Open();
    const float f = FrameGetFontHeight(m_offer);
    ASSERT_GT(f, 0.0f);
    const unsigned order[] = {ACT_OFFER_CHILD_TEXT, ACT_OFFER_CHILD_FULL, ACT_OFFER_CHILD_BTN_FULL,
                              ACT_OFFER_CHILD_CONCISE, ACT_OFFER_CHILD_BTN_CONCISE};
    const float gaps[] = {2, 1, 2, 1};
    for (unsigned i = 0; i + 1 < 5; ++i) {
        const FrameRectF upper = RectOf(Child(order[i]));
        const FrameRectF lower = RectOf(Child(order[i + 1]));
        EXPECT_GT(upper.y1 - upper.y0, 0.0f) << order[i];
        EXPECT_NEAR(gaps[i] * f, upper.y0 - lower.y1, 0.5f) << order[i];
    }
    // The texts span the client width; the examples show the skill's name
    // and description (more than the bare strings).
    FrameSizeF client = {0, 0};
    FrameGetViewport(Child(ACT_OFFER_CHILD_FULL), nullptr, nullptr, &client, nullptr);
    EXPECT_GT(client.w, 0.0f);
    EXPECT_NEAR(client.w, RectOf(Child(ACT_OFFER_CHILD_FULL)).x1 - RectOf(Child(ACT_OFFER_CHILD_FULL)).x0, 0.5f);

    // The natural size: the texts measured at 400 with short buttons; a
    // button wider than 400 widens all by as much.
    const FrameSizeF none = {0, 0};
    const float narrow = FrameCalcDims(m_offer, &none).w;
    const std::wstring wideText = std::wstring(L"Concise descriptions ") + std::wstring(60, L'W');
    CtlBtnSetCodedText(Child(ACT_OFFER_CHILD_BTN_CONCISE), TextEncodeIdArgs(8, TEXT_PARAM_STR1, wideText.c_str(), 0));
    SettleTexts();
    Step();
    FrameSizeF limits = {0, 0};
    const float button = FrameCalcDims(Child(ACT_OFFER_CHILD_BTN_CONCISE), &limits).w;
    ASSERT_GT(button, 500.0f);
    const float wide = FrameCalcDims(m_offer, &none).w;
    EXPECT_NEAR(button - ACT_OFFER_MIN_WIDTH, wide - narrow, 2.0f);
    limits = {ACT_OFFER_MIN_WIDTH, 0};
    EXPECT_LE(FrameCalcDims(Child(ACT_OFFER_CHILD_TEXT), &limits).w, (float)ACT_OFFER_MIN_WIDTH + 0.5f);
}

TEST_F(QvActOffer, EitherButtonClearsTheOfferAndKeepsTheChoice) {
    struct {
        unsigned button;
        unsigned concise;
        const char* trace;
    } cases[] = {{ACT_OFFER_CHILD_BTN_FULL, 0, "Offer:7:0:0"}, {ACT_OFFER_CHILD_BTN_CONCISE, 1, "Offer:6:0:0"}};
    for (auto& c : cases) {
        PrefSetFlag(ACT_OFFER_PREF_FLAG_OFFER, 1);
        PrefSetFlag(ACT_OFFER_PREF_FLAG_CONCISE, c.concise ? 0 : 1);
        Open();
        Trace();
        Click(Child(c.button));
        Step();
        EXPECT_EQ(0u, PrefGetFlag(ACT_OFFER_PREF_FLAG_OFFER)) << c.button;
        EXPECT_EQ(c.concise, PrefGetFlag(ACT_OFFER_PREF_FLAG_CONCISE)) << c.button;
        EXPECT_EQ(c.trace, Trace());
        EXPECT_FALSE(FrameIsValid(m_offer));
    }
}

}  // namespace
