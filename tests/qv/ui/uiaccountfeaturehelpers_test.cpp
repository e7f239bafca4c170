// Account-feature helpers: the unlock type of every feature (and back to
// the feature that names it), the count of an unlock type while the
// account client keeps no features, and the state table's start.
#include <gtest/gtest.h>

#include "qv/const/constaccount.h"
#include "qv/ui/uiaccountfeaturehelpers.h"
#include "support/testsupport.h"

TEST(QvUiAccountFeature, UnlockTypesAndNames) {
    struct {
        unsigned feature, type;
    } cases[] = {{2, 3}, {44, 3}, {3, 4}, {45, 4}, {4, 2}, {5, 0}, {36, 1}, {0, 5}, {1, 5}, {37, 5}, {131, 5}};
    for (auto& k : cases)
        EXPECT_EQ(UiAccountFeatureGetUnlockType(k.feature), k.type) << k.feature;
    const unsigned named[UI_UNLOCK_TYPES] = {5, 36, 4, 2, 3};
    for (unsigned type = 0; type < UI_UNLOCK_TYPES; ++type) {
        EXPECT_EQ(UiAccountFeatureGetName(type), ConstAccountGetFeature(named[type])) << type;
        EXPECT_EQ(UiAccountFeatureGetUnlockType(named[type]), type);
        // The account client keeps no features yet: nothing is left.
        EXPECT_EQ(UiAccountFeatureCount(type), 0u);
    }
    AssertCapture capture;
    EXPECT_EQ(UiAccountFeatureGetName(UI_UNLOCK_TYPES), 0u);
    EXPECT_EQ(UiAccountFeatureCount(UI_UNLOCK_TYPES), 0u);
    EXPECT_EQ(ConstAccountGetFeature(ACCOUNT_FEATURES), ConstAccountGetFeature(0));
    EXPECT_EQ(capture.count(), 3u);
}

TEST(QvUiAccountFeature, StateTableStartsEmpty) {
    UiStateTable table;
    table.current = 7;
    UiStateTableInit(&table, 4);
    EXPECT_EQ(table.current, -1);
    ASSERT_EQ(table.pairs.Count(), 4u);
    for (const UiStatePair& pair : table.pairs) {
        EXPECT_EQ(pair.a, -1);
        EXPECT_EQ(pair.b, -1);
    }
}
