// The stylist's rules: the parts of an appearance word and the word
// composed back from them, the wrap of a choice, the limits for a
// profession the tables do not know (no choice, no division by zero), the
// colour tile substitution, the cost kind and texts, and the random draw,
// which never touches height or sex.
#include <gtest/gtest.h>

#include "qv/char/chardata.h"
#include "qv/ui/game/gmhairstyle.h"
#include "support/testsupport.h"

namespace {

const uint32_t HAIR_WORD = 0x2143B125;

unsigned s_hairDraws;
unsigned HairDraw() {
    return s_hairDraws += 7;
}

}  // namespace

TEST(QvUiGmHairStyleRules, PartsOfAWordAndTheWordComposedBack) {
    const GmHairStyleParts parts = GmHairStyleReadParts(HAIR_WORD);
    EXPECT_EQ(7, parts.face);
    EXPECT_EQ(12, parts.hairColor);
    EXPECT_EQ(33, parts.hairStyle);
    EXPECT_EQ(9, parts.skinColor);
    EXPECT_EQ(10, parts.height);
    EXPECT_EQ(4u, GmHairStyleProfession(HAIR_WORD));
    EXPECT_EQ(1u, GmHairStyleSex(HAIR_WORD));

    // The same parts give the same word; height 3 is stored as 11.
    EXPECT_EQ(HAIR_WORD, GmHairStyleComposeAppearance(HAIR_WORD, 33, 12, 9, 7, 10, false));
    const uint32_t shorter = GmHairStyleComposeAppearance(HAIR_WORD, 33, 12, 9, 7, 3, false);
    EXPECT_EQ(11u, CharDataAppearanceGet(CHAR_SLOT_HEIGHT, shorter));
    EXPECT_EQ(3, GmHairStyleReadParts(shorter).height);
    // Out of range: the slot stays; the sex toggle inverts the sex only.
    EXPECT_EQ(HAIR_WORD, GmHairStyleComposeAppearance(HAIR_WORD, 64, 32, 32, 32, 16, false));
    const uint32_t other = GmHairStyleComposeAppearance(HAIR_WORD, 64, 32, 32, 32, 16, true);
    EXPECT_EQ(0u, GmHairStyleSex(other));
    EXPECT_EQ(HAIR_WORD & ~CharDataAppearancePack(CHAR_SLOT_SEX, 1), other);
}

TEST(QvUiGmHairStyleRules, ChoicesWrapAndUnknownProfessionsOfferNone) {
    struct {
        int v, highest, old, result;
    } cases[] = {{5, 9, 2, 5}, {10, 9, 2, 0}, {11, 9, 2, 9}, {40, 9, 2, 9}, {-1, 9, 2, 0}, {3, -1, 2, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.result, GmHairStyleLimit(c.v, c.highest, c.old)) << c.v << " of " << c.highest;

    // Profession 0 and 15 (the server's word): no choice anywhere, no
    // assertion of the tables, the height alone stays free.
    AssertCapture capture;
    for (uint32_t profession : {0u, 11u, 15u}) {
        const uint32_t word = (HAIR_WORD & ~CharDataAppearancePack(CHAR_SLOT_PROFESSION, 0xFFFFFFFFu)) |
                              CharDataAppearancePack(CHAR_SLOT_PROFESSION, profession);
        const GmHairStyleParts limits = GmHairStyleGetLimits(word, false);
        EXPECT_EQ(-1, limits.face) << profession;
        EXPECT_EQ(-1, limits.hairColor) << profession;
        EXPECT_EQ(-1, limits.hairStyle) << profession;
        EXPECT_EQ(-1, limits.skinColor) << profession;
        EXPECT_EQ(15, limits.height);
        const GmHairStyleParts chosen = GmHairStyleReadParts(word);
        const GmHairStyleParts drawn = GmHairStyleRandom(word, false, chosen, HairDraw);
        EXPECT_EQ(chosen.face, drawn.face);
        EXPECT_EQ(chosen.hairStyle, drawn.hairStyle);
    }
    EXPECT_EQ(0u, capture.count());
    const GmHairStyleParts known = GmHairStyleGetLimits(HAIR_WORD, false);
    EXPECT_GE(known.hairStyle, 0);
}

TEST(QvUiGmHairStyleRules, RandomNeverChangesHeightOrSex) {
    const GmHairStyleParts chosen = GmHairStyleReadParts(HAIR_WORD);
    for (int round = 0; round < 20; ++round) {
        const GmHairStyleParts drawn = GmHairStyleRandom(HAIR_WORD, round & 1, chosen, HairDraw);
        EXPECT_EQ(chosen.height, drawn.height);
        const GmHairStyleParts limits = GmHairStyleGetLimits(HAIR_WORD, round & 1);
        EXPECT_LE(drawn.hairStyle, limits.hairStyle < 0 ? chosen.hairStyle : 63);
        const uint32_t word = GmHairStyleComposeAppearance(HAIR_WORD, drawn.hairStyle, drawn.hairColor,
                                                           drawn.skinColor, drawn.face, drawn.height, false);
        EXPECT_EQ(GmHairStyleSex(HAIR_WORD), GmHairStyleSex(word));
        EXPECT_EQ(CharDataAppearanceGet(CHAR_SLOT_HEIGHT, HAIR_WORD), CharDataAppearanceGet(CHAR_SLOT_HEIGHT, word));
    }
}

TEST(QvUiGmHairStyleRules, ColourTilesAndCosts) {
    auto word = [](uint32_t profession, uint32_t sex, uint32_t style) {
        return CharDataAppearancePack(CHAR_SLOT_PROFESSION, profession) | CharDataAppearancePack(CHAR_SLOT_SEX, sex) |
               CharDataAppearancePack(CHAR_SLOT_HAIR_STYLE, style) | CharDataAppearancePack(CHAR_SLOT_HAIR_COLOR, 5);
    };
    struct {
        uint32_t profession, sex, style, shown;
    } tiles[] = {{4, 0, 19, 15}, {3, 0, 8, 3}, {3, 1, 4, 3}, {3, 1, 5, 5}, {1, 1, 20, 10}, {9, 0, 3, 2}, {9, 1, 3, 3}};
    for (const auto& t : tiles)
        EXPECT_EQ(word(t.profession, t.sex, t.shown), GmHairStyleAdjustForColorTile(word(t.profession, t.sex, t.style)))
            << t.profession << "/" << t.sex << "/" << t.style;

    struct {
        bool changed, sex;
        unsigned r101, r102, kind, cost, apply;
        bool flag;
    } costs[] = {
        {false, false, 1, 1, 101, GM_HAIR_TEXT_NONE, GM_HAIR_TEXT_CONFIRM, false},
        {true, false, 1, 1, 101, GM_HAIR_TEXT_COST, GM_HAIR_TEXT_CONFIRM, false},
        {true, true, 1, 1, 102, GM_HAIR_TEXT_COST_SEX, GM_HAIR_TEXT_CONFIRM_SEX, false},
        {true, false, 0, 1, 102, GM_HAIR_TEXT_COST_SEX, GM_HAIR_TEXT_CONFIRM_SEX, false},
        {true, false, 0, 0, 102, GM_HAIR_TEXT_COST, GM_HAIR_TEXT_NO_USES, false},
        {true, true, 5, 0, 102, GM_HAIR_TEXT_COST_SEX, GM_HAIR_TEXT_NO_USES, false},
        {true, true, 5, 0, 102, GM_HAIR_TEXT_COST_SEX, GM_HAIR_TEXT_CONFIRM_SEX, true},
    };
    for (const auto& c : costs) {
        EXPECT_EQ(c.kind, GmHairStyleCostKind(c.sex, c.r101));
        EXPECT_EQ(c.cost, GmHairStyleCostText(c.changed, c.sex, c.r101, c.r102));
        EXPECT_EQ(c.apply, GmHairStyleApplyText(c.sex, c.r101, c.r102, c.flag));
    }
}
