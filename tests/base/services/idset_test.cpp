// Id sets.
#include <gtest/gtest.h>

#include <set>

#include "base/services/idset.h"
#include "support/testsupport.h"

TEST(SvcIdSet, SizingAndRebuild) {
    IdSet set;
    EXPECT_FALSE(set.IdSetContains(1));         // empty: no table at all
    // The table takes the smallest power of two for which 3 * count < 2 * slots. For 3 ids, 4
    // slots fail (9 < 8) and 8 pass (9 < 16).
    set.IdSetInit(3);
    EXPECT_EQ(8u, set.Slots());
    const uint32_t five[] = {1, 9, 17, 2, 100};  // 1, 9 and 17 share a start slot
    set.IdSetAddMany(5, five);                  // 15 < 16: no rebuild
    EXPECT_EQ(8u, set.Slots());
    EXPECT_EQ(5u, set.Count());
    const uint32_t sixth = 33;
    set.IdSetAddMany(1, &sixth);                // 18 >= 16: rebuilt
    EXPECT_EQ(16u, set.Slots());
    EXPECT_EQ(6u, set.Count());
    for (uint32_t id : {1u, 9u, 17u, 2u, 100u, 33u})
        EXPECT_TRUE(set.IdSetContains(id)) << id;
    for (uint32_t id : {0u, 3u, 25u, 0xFFFFFFFFu})
        EXPECT_FALSE(set.IdSetContains(id)) << id;

    set.IdSetInit(100);                         // holds ids: nothing happens
    EXPECT_EQ(16u, set.Slots());
    set.IdSetClear();
    EXPECT_EQ(0u, set.Count());
    EXPECT_FALSE(set.IdSetContains(1));
    // The clear makes sizing possible again. 128 slots are too few for 100 ids (300 < 256 fails),
    // so the table gets 256.
    set.IdSetInit(100);
    EXPECT_EQ(256u, set.Slots());
    set.IdSetInit(0);
    EXPECT_EQ(0u, set.Slots());
}

TEST(SvcIdSet, DuplicatesZeroAndManyIds) {
    IdSet set;
    const uint32_t twice[] = {7, 7, 0};
    set.IdSetAddMany(3, twice);                 // first addition rebuilds
    // The repeated 7 counts once, and 0 is passed over without being stored.
    EXPECT_EQ(1u, set.Count());
    EXPECT_TRUE(set.IdSetContains(7));
    EXPECT_FALSE(set.IdSetContains(0));
    set.IdSetAddMany(1, twice);
    EXPECT_EQ(1u, set.Count());

    // Many ids with colliding low bits, against a reference set.
    std::set<uint32_t> reference = {7};
    uint32_t batch[37];
    unsigned seed = 99;
    for (unsigned round = 0; round < 60; ++round) {
        for (uint32_t& id : batch) {
            seed = seed * 1103515245u + 12345u;
            // The ids are multiples of 64 up to 32000, so their low six bits are zero. With 2220
            // draws from 500 values, repeats are certain, within a batch and between batches.
            id = ((seed >> 4) % 500 + 1) << 6;
            reference.insert(id);
        }
        set.IdSetAddMany(37, batch);
        ASSERT_EQ(reference.size(), set.Count());
        // The table stays less than two thirds full, so a free slot remains after each batch.
        ASSERT_LT(3 * set.Count(), 2 * set.Slots());
    }
    for (uint32_t id = 1; id < 600 << 6; id += 32)
        ASSERT_EQ(reference.count(id) != 0, set.IdSetContains(id)) << id;
}
