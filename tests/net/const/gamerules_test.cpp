// District, flag and text rules of the game library.
#include <gtest/gtest.h>

#include "net/const/gamerules.h"

namespace {

// Pins down lookups and predicates of the game rules with small case tables. Region pairs are
// tried in both orders where it matters: 0 and 7 do not match either way. Regions 5 and 6 match
// themselves but not DISTRICT_REGION_ANY, while region 2 does.
TEST(SvcGameRules, DistrictRegions) {
    struct Case { unsigned region, other; bool matches; };
    const Case cases[] = {
        {1, 3, true}, {5, 6, false}, {5, 5, true}, {6, DISTRICT_REGION_ANY, false},
        {2, DISTRICT_REGION_ANY, true}, {7, 0, false}, {0, 7, false}, {4, 0, true},
        {0, 5, false}, {6, 6, true}, {5, DISTRICT_REGION_ANY, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, DistrictRegionMatches(c.region, c.other)) << c.region << " " << c.other;
}

TEST(SvcGameRules, DistrictTypes) {
    for (unsigned type = 0; type < 12; ++type) {
        // An allowed type comes back as itself and a refused one as 0, so for type 0 the result is
        // the same either way.
        const bool listed = type == 2 || type == 3 || type == 4 || type == 5 || type == 9 || type == 10;
        EXPECT_EQ(listed ? type : 0u, DistrictTypeAllowed(2, type)) << type;
        EXPECT_EQ(0u, DistrictTypeAllowed(1, type)) << type;
    }
    unsigned count = 0;
    const unsigned* types = GameLibDistrictRule(2, &count);
    // The count has to be right before the list is indexed. The list starts with 0, followed by
    // the types accepted above.
    ASSERT_EQ(7u, count);
    const unsigned expected[] = {0, 2, 3, 4, 5, 9, 10};
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(expected[i], types[i]);
    types = GameLibDistrictRule(0, &count);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(0u, types[0]);
}

TEST(SvcGameRules, FlagsAdjust) {
    struct Case { uint32_t a1; unsigned type; uint32_t a0, b0, b1; };
    // The cases straddle a threshold in a[1]: 0x40000000 sets bits and 0x3FFFFFFF sets none. Type
    // 3 also changes both words of b, which types 10 and 12 leave at zero. The input a[1] doubles
    // as its expected value, since it must not change.
    const Case cases[] = {
        {0x40000000, 10, 0x2d, 0, 0}, {0x40000000, 12, 0x2d, 0, 0},
        {0x40000000, 3, 0x3f, 0x20000, 1}, {0x3FFFFFFF, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t a[2] = {0, c.a1}, b[2] = {0, 0};
        GameFlagsAdjust(a, b, c.type);
        EXPECT_EQ(c.a0, a[0]);
        EXPECT_EQ(c.a1, a[1]);
        EXPECT_EQ(c.b0, b[0]);
        EXPECT_EQ(c.b1, b[1]);
    }
}

TEST(SvcGameRules, TextLength) {
    EXPECT_FALSE(TextIsLongerThanSix(L""));
    // Exactly six characters is not longer than six; null counts as not longer too.
    EXPECT_FALSE(TextIsLongerThanSix(L"sixsix"));
    EXPECT_TRUE(TextIsLongerThanSix(L"sevenxx"));
    EXPECT_FALSE(TextIsLongerThanSix(nullptr));
}

}  // namespace
