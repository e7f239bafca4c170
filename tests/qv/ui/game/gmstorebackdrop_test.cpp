// Store backdrops: the rows pack to the clear colours the store frame shows
// (the shared rows of states 0/3 and 4/6 included), and no row names a model
// or a colour component outside what the store frame can draw.
#include "qv/ui/game/gmstorebackdrop.h"

#include <gtest/gtest.h>

namespace {

uint32_t BackdropClearWord(const StoreStateBackdrop& row) {
    // The store frame truncates each component when it clears.
    return 0xFF000000u | (uint32_t)(uint8_t)row.red << 16 |
           (uint32_t)(uint8_t)row.green << 8 | (uint32_t)(uint8_t)row.blue;
}

}  // namespace

TEST(GmStoreBackdrop, StatesClearToTheirColours) {
    struct {
        unsigned state;
        uint32_t layer;
        uint32_t color;
    } cases[] = {
        {0, 0, 0xFF611004u}, {3, 0, 0xFF611004u}, {4, 0, 0xFF993300u},
        {6, 0, 0xFF993300u}, {1, 4, 0xFF16425Fu}, {7, 2, 0xFF27193Cu},
        {9, 1, 0xFF16425Fu}, {10, 4, 0xFF2B4B25u},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.state);
        EXPECT_EQ(s_storeStateBackdrops[k.state].layer, k.layer);
        EXPECT_EQ(BackdropClearWord(s_storeStateBackdrops[k.state]), k.color);
    }
    for (const StoreStateBackdrop& row : s_storeStateBackdrops) {
        EXPECT_LT(row.layer, (uint32_t)STORE_BACKDROP_LAYERS);
        for (float c : {row.blue, row.green, row.red}) {
            EXPECT_GE(c, 0.0f);
            EXPECT_LE(c, 255.0f);
        }
    }
}
