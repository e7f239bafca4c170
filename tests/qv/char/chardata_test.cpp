// Character data tables and value pools: the appearance word, attribute
// costs, the experience curve on both sides of its join and past 32 bits,
// the step table, and pools that regenerate, degenerate and stop.
#include <gtest/gtest.h>

#include "qv/char/chardata.h"
#include "support/testsupport.h"

namespace {

TEST(QvCharData, AppearanceWord) {
    const uint32_t values[CHAR_SLOTS] = {3, 4, 5, 2, 1, 9, 1, 6};   // face .. skin colour
    uint32_t word = 0;
    for (unsigned slot = 0; slot < CHAR_SLOTS; ++slot)
        word |= CharDataAppearancePack(slot, values[slot]);
    EXPECT_EQ(0x452190D3u, word);
    for (unsigned slot = 0; slot < CHAR_SLOTS; ++slot)
        EXPECT_EQ(values[slot], CharDataAppearanceGet(slot, word)) << slot;
    EXPECT_EQ(1u, CharDataAppearancePack(CHAR_SLOT_SEX, 3));      // masked to one bit
    EXPECT_EQ(63u, CharDataAppearanceGet(CHAR_SLOT_HAIR_STYLE, 0xFFFFFFFF));
    EXPECT_EQ(2u, CharDataGetSlotValue(CHAR_SLOT_PROFESSION, word));
    AssertCapture capture;
    EXPECT_EQ(0u, CharDataAppearancePack(8, 1));
    EXPECT_TRUE(capture.saw("slot < arrsize(s_appearanceSlot)"));
}

TEST(QvCharData, AttributePointsAndSteps) {
    EXPECT_EQ(0u, CharDataAttribPointsForRank(0));
    EXPECT_EQ(9u, CharDataAttribPointsForRank(8));
    EXPECT_EQ(20u, CharDataAttribPointsForRank(12));
    EXPECT_EQ(1u, CharDataAttribPointsNextRank(0));
    EXPECT_EQ(0xFFFFFFFFu, CharDataAttribPointsNextRank(12));
    EXPECT_EQ(50u, CharDataGetStepValue(0));
    EXPECT_EQ(1000u, CharDataGetStepValue(20));
    EXPECT_EQ(1000u, CharDataGetStepValue(21));
    EXPECT_EQ(1000u, CharDataGetStepValue(1000));
}

TEST(QvCharData, ExperienceRanges) {
    const struct {
        uint32_t experience, current, next;
    } cases[] = {
        {0, 0, 2000},
        {1999, 0, 2000},
        {2000, 2000, 4600},
        {4599, 2000, 4600},
        {182599, 168000, 182600},
        {182600, 182600, 197600},
        {197599, 182600, 197600},
        {0xFFFFFFFFu - 147400 + 1, 4294817600u, 4294832600u},     // e + 147400 passes 32 bits
        {0xFFFFFFFFu, 4294952600u, 0xFFFFFFFFu},                  // the end lies past 32 bits
    };
    for (const auto& c : cases) {
        uint32_t current = 1, next = 1;
        CharDataExperienceGetSkillRange(c.experience, &current, &next);
        EXPECT_EQ(c.current, current) << c.experience;
        EXPECT_EQ(c.next, next) << c.experience;
    }
    // Every requirement up to 40 lands at the start of its own range.
    for (uint64_t s = 0; s < 40; ++s) {
        const uint32_t e = (uint32_t)CharDataExperienceGetSkillRequirement(s);
        uint32_t current = 0, next = 0;
        CharDataExperienceGetSkillRange(e, &current, &next);
        EXPECT_EQ(e, current) << s;
        CharDataExperienceGetSkillRange(e - (s ? 1 : 0), &current, &next);
        EXPECT_EQ(s ? (uint32_t)CharDataExperienceGetSkillRequirement(s - 1) : 0u, current) << s;
    }
}

TEST(QvCharData, Pools) {
    CharPool pool;
    CharPoolInit(&pool);
    EXPECT_EQ(1.0f, pool.value);
    EXPECT_EQ(1, CharPoolSetMax(&pool, 0, 100, false));
    EXPECT_EQ(0, CharPoolSetMax(&pool, 0, 100, false));
    CharPoolSetValue(&pool, 1000, 10);
    EXPECT_EQ(1, CharPoolSetRate(&pool, 1000, -5));
    EXPECT_EQ(0, CharPoolSetRate(&pool, 1000, -5));
    EXPECT_EQ(5.0f, CharPoolGetValue(&pool, 2000));
    EXPECT_EQ(10.0f, pool.value);                       // reading changes nothing
    EXPECT_EQ(0.0f, CharPoolUpdate(&pool, 4000));       // stops at 0, not -5
    // A pool at or below 0 sinks no further.
    CharPoolSetDelta(&pool, 4000, 0, -2, false);
    CharPoolSetRate(&pool, 4000, -1);
    EXPECT_EQ(-2.0f, CharPoolUpdate(&pool, 9000));
    // Regenerating up to the maximum; a time before the pool's is a very
    // long time.
    CharPoolSetRate(&pool, 9000, 10);
    EXPECT_EQ(100.0f, CharPoolUpdate(&pool, 8999));
    // Deltas with and without the floor, and the cap.
    EXPECT_EQ(0.0f, CharPoolSetDelta(&pool, 0, 5, -8, true));
    EXPECT_EQ(-3.0f, CharPoolSetDelta(&pool, 0, 5, -8, false));
    EXPECT_EQ(-4.0f, CharPoolSetDelta(&pool, 0, -4, -8, true));
    EXPECT_EQ(100.0f, CharPoolSetDelta(&pool, 0, 90, 20, true));
    // The maximum carries the value along, capped when it grows.
    CharPoolSetRate(&pool, 0, 0);
    CharPoolSetValue(&pool, 0, 80);
    CharPoolSetMax(&pool, 0, 150, true);
    EXPECT_EQ(130.0f, pool.value);
    CharPoolSetMax(&pool, 0, 120, true);
    EXPECT_EQ(100.0f, pool.value);
    CharPoolSetMax(&pool, 0, 200, false);
    EXPECT_EQ(100.0f, pool.value);
    CharPoolSetFraction(&pool, 5, 0.25f);
    EXPECT_EQ(50.0f, pool.value);
    EXPECT_EQ(5u, pool.time);
    // Server values a pool cannot take are refused.
    TestLogLines log;
    CharPoolSetFraction(&pool, 6, 1.5f);
    EXPECT_EQ(50.0f, pool.value);
    EXPECT_EQ(0, CharPoolSetMax(&pool, 6, 0, true));
    EXPECT_EQ(200.0f, pool.maximum);
    EXPECT_TRUE(log.Saw(L"CharPoolSetFraction"));
}

}  // namespace
