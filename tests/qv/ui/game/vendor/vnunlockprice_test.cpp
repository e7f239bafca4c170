// The unlock price displays as the unlock pages place them, in the game
// view of the merchant fixture; the account's free unlocks come from the
// test game server (account message 16 {feature, count, used}), the
// unlock points from the character's stats (0xEA).  Free unlock types per
// price kind (kind 1 prefers type 2), the points and price texts with
// their colours, and the summary's phrases and joins.
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "qv/char/cli/charcliquery.h"
#include "qv/ui/game/vendor/vnaccountfeaturessummary.h"
#include "qv/ui/game/vendor/vnrewardpoints.h"
#include "qv/ui/uiaccountfeaturehelpers.h"

namespace {

// The feature behind each unlock type (the account client counts them).
const unsigned s_vnupFeature[UI_UNLOCK_TYPES] = {5, 36, 4, 2, 3};

class QvUiVendorUnlockPrice : public VnPageScreenTest {
protected:
    // Free unlocks of a type: the feature's count with none used.
    void FreeUnlocks(unsigned type, uint32_t count) {
        TestRecord r(16);
        r.U32(s_vnupFeature[type]).U32(count).U32(0);
        m_server.Send(r);
        ASSERT_TRUE(m_session->RunUntil([&] { return UiAccountFeatureCount(type) == count; })) << type;
        Step();
    }
    void UnlockPoints(uint32_t points) {
        std::vector<uint32_t> words(1 + CHAR_MSG_STATS, 0);
        words[0] = 0xEA;
        words[1 + VN_UNLOCK_STAT_POINTS] = points;
        Deliver(words);
        ASSERT_EQ(points, CharCliGetStat(VN_UNLOCK_STAT_POINTS));
        Step();
    }
    static std::wstring Coded(unsigned text, bool ml) {
        TArray<wchar_t> coded;
        if (ml)
            CtlTextMlGetCodedText(text, &coded);
        else
            FrameSendMessage(text, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
        return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
    }
    static uint32_t ColorOf(unsigned text) {
        uint32_t color = 0;
        FrameSendMessage(text, CTLTEXT_MSG_GET_COLOR, 0, (uintptr_t)&color);
        return color;
    }
    static bool Affordable(unsigned display) {
        bool out = false;
        FrameSendMessage(display, VN_REWARD_POINTS_MSG_AFFORDABLE, 0, (uintptr_t)&out);
        return out;
    }
    // The phrase of a type as the summary words it.
    static std::wstring Phrase(unsigned type, bool highlighted) {
        const std::wstring name = TextEncodeId(UiAccountFeatureGetName(type));
        std::wstring phrase = TextEncodeIdArgs(1065, (unsigned)TEXT_PARAM_NUM1, UiAccountFeatureCount(type),
                                               (unsigned)TEXT_PARAM_CODED1, name.c_str(), 0u);
        if (!highlighted)
            return phrase;
        const std::wstring open = TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, L"<c=@Quest>", 0u);
        const std::wstring close = TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, L"</c>", 0u);
        const std::wstring opened = TextConcatCoded(open.c_str(), phrase.c_str());
        return TextConcatCoded(opened.c_str(), close.c_str());
    }
    static std::wstring Join(unsigned id, const std::wstring& a, const std::wstring& b) {
        return TextEncodeIdArgs(id, (unsigned)TEXT_PARAM_CODED1, a.c_str(), (unsigned)TEXT_PARAM_CODED1 + 1, b.c_str(),
                                0u);
    }
    static std::wstring All(const std::wstring& inner) {
        return TextEncodeIdArgs(1066, (unsigned)TEXT_PARAM_CODED1, inner.c_str(), 0u);
    }
};

}  // namespace

// Free unlock types by price kind and what the account holds.
TEST_F(QvUiVendorUnlockPrice, UnlockTypesOfPriceKinds) {
    struct {
        uint32_t counts[UI_UNLOCK_TYPES];
        unsigned types[VN_PRICE_KINDS];
    } cases[] = {
        {{0, 0, 0, 0, 0}, {1, 1, 3, 4, 5}},
        {{1, 0, 0, 0, 0}, {0, 1, 3, 4, 5}},
        {{0, 3, 2, 0, 0}, {1, 2, 3, 4, 5}},
        {{2, 0, 0, 1, 1}, {0, 1, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        for (unsigned type = 0; type < UI_UNLOCK_TYPES; ++type)
            FreeUnlocks(type, c.counts[type]);
        for (unsigned kind = 0; kind < VN_PRICE_KINDS; ++kind)
            EXPECT_EQ(c.types[kind], VnUnlockTypeOfPriceKind(kind)) << "kind " << kind;
    }
}

// The price form: one free unlock of type 0 pays kind 0 (1074 naming it);
// once used the price is in points (1075), affordable at exactly the
// points and red one point more.  Skills read 1080/1081, nothing 3.  The
// points form reads 1070 and is red at 0 points.
TEST_F(QvUiVendorUnlockPrice, RewardPointsTexts) {
    FreeUnlocks(0, 1);
    UnlockPoints(500);
    const unsigned price = FrameCreate(m_view, REWARD_POINTS_STYLE_SHOW_AFFORDABLE, 0x7001, VnRewardPointsProc,
                                       nullptr, L"Price");
    const unsigned points = FrameCreate(m_view, REWARD_POINTS_STYLE_SHOW_AFFORDABLE | REWARD_POINTS_STYLE_SHOW_POINTS_AVAIL,
                                        0x7002, VnRewardPointsProc, nullptr, L"Points");
    ASSERT_TRUE(price && points);
    const unsigned priceText = FrameGetChild(price, VN_REWARD_POINTS_CHILD_TEXT);
    const unsigned pointsText = FrameGetChild(points, VN_REWARD_POINTS_CHILD_TEXT);
    EXPECT_EQ(std::wstring(TextEncodeId(3)), Coded(priceText, false));
    EXPECT_FALSE(Affordable(price));
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(1070, (unsigned)TEXT_PARAM_NUM1, 500u, 0u)), Coded(pointsText, false));

    FrameSendMessage(price, VN_REWARD_POINTS_MSG_PRICE, 500, 0);
    FrameSendMessage(price, VN_REWARD_POINTS_MSG_KIND, VN_PRICE_ITEM_FIRST, 0);
    const std::wstring name0 = TextEncodeId(UiAccountFeatureGetName(0));
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(1074, (unsigned)TEXT_PARAM_NUM1, 1u, (unsigned)TEXT_PARAM_CODED1,
                                            name0.c_str(), 0u)),
              Coded(priceText, false));
    EXPECT_TRUE(Affordable(price));

    FreeUnlocks(0, 0);
    FrameSendMessage(price, VN_REWARD_POINTS_MSG_KIND, VN_PRICE_SKILL, 0);
    FrameSendMessage(price, VN_REWARD_POINTS_MSG_KIND, VN_PRICE_ITEM_FIRST, 0);
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(1075, (unsigned)TEXT_PARAM_NUM1, 500u, 0u)), Coded(priceText, false));
    EXPECT_TRUE(Affordable(price));
    EXPECT_EQ((uint32_t)VN_REWARD_POINTS_COLOR, ColorOf(priceText));
    FrameSendMessage(price, VN_REWARD_POINTS_MSG_PRICE, 501, 0);
    EXPECT_FALSE(Affordable(price));
    EXPECT_EQ((uint32_t)VN_REWARD_POINTS_COLOR_SHORT, ColorOf(priceText));
    FrameSendMessage(price, VN_REWARD_POINTS_MSG_KIND, VN_PRICE_SKILL_ELITE, 0);
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(1081, (unsigned)TEXT_PARAM_NUM1, 501u, 0u)), Coded(priceText, false));

    UnlockPoints(0);
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(1070, (unsigned)TEXT_PARAM_NUM1, 0u, 0u)), Coded(pointsText, false));
    EXPECT_EQ((uint32_t)VN_REWARD_POINTS_COLOR_SHORT, ColorOf(pointsText));
    FrameDestroy(price);
    FrameDestroy(points);
}

// The summary: none gives 1066(3) and message 70 answers true; types 4, 2
// and 0 give 1066(1068(p4, 1069(p2, p0))); two types join with 1067; the
// type of the price kind is highlighted, and follows the account.
TEST_F(QvUiVendorUnlockPrice, SummaryPhrasesAndJoins) {
    const unsigned summary = FrameCreate(m_view, ACCOUNT_FEATURES_SUMMARY_STYLE_INCLUDE_ALL, 0x7003,
                                         VnAccountFeaturesSummaryProc, nullptr, L"Summary");
    ASSERT_TRUE(summary);
    const unsigned text = FrameGetChild(summary, VN_SUMMARY_CHILD_TEXT);
    EXPECT_EQ(All(TextEncodeId(3)), Coded(text, true));
    bool depleted = false;
    FrameSendMessage(summary, VN_SUMMARY_MSG_DEPLETED, 0, (uintptr_t)&depleted);
    EXPECT_TRUE(depleted);

    FreeUnlocks(4, 1);
    FreeUnlocks(2, 2);
    FreeUnlocks(0, 3);
    FrameSendMessage(summary, VN_SUMMARY_MSG_DEPLETED, 0, (uintptr_t)&depleted);
    EXPECT_FALSE(depleted);
    EXPECT_EQ(All(Join(1068, Phrase(4, false), Join(1069, Phrase(2, false), Phrase(0, false)))), Coded(text, true));
    // Kind 1 prefers type 2.
    FrameSendMessage(summary, VN_SUMMARY_MSG_KIND, VN_PRICE_ITEM_SECOND, 0);
    EXPECT_EQ(All(Join(1068, Phrase(4, false), Join(1069, Phrase(2, true), Phrase(0, false)))), Coded(text, true));
    FreeUnlocks(4, 0);
    EXPECT_EQ(All(Join(1067, Phrase(2, true), Phrase(0, false))), Coded(text, true));
    FreeUnlocks(2, 0);
    EXPECT_EQ(All(Phrase(0, false)), Coded(text, true));
    FrameDestroy(summary);
}
