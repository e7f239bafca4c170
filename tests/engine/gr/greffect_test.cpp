// Effect helpers: the random draws consume the run-time generator in the
// documented order (replayed from the same seed), the ball and sphere
// shapes hold, and colour ramps resample to the expected table sizes and
// colours.
#include "engine/gr/greffect.h"

#include <math.h>
#include <stdlib.h>

#include "support/testsupport.h"

namespace {

float Length(const MathVec3& v) {
    return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
}

TEST(GrEffect, RangeWithoutSizeDrawsNothing) {
    srand(11);
    int next = rand();
    srand(11);
    GrRange range;
    ASSERT_TRUE(GrRangeFromMinMax(&range, 5.0f, 5.0f));
    EXPECT_EQ(GrRangeRandom(&range), 5.0f);
    MathVec3 zero;
    GrRange none = {0.0f, 0.0f};
    GrRangeRandomVector(&zero, &none);
    EXPECT_EQ(Length(zero), 0.0f);
    EXPECT_EQ(rand(), next);

    AssertCapture capture;
    EXPECT_FALSE(GrRangeFromMinMax(&range, 2.0f, 1.0f));
    EXPECT_TRUE(capture.saw("range.min <= range.max"));
}

TEST(GrEffect, DirectionIsDrawnBeforeItsLength) {
    // Replay: triples until one lies inside the unit ball (and is not zero),
    // then one more draw for the length.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        srand(seed);
        float x, y, z, l2;
        do {
            x = rand() * 2.0f / 32767.0f - 1.0f;
            y = rand() * 2.0f / 32767.0f - 1.0f;
            z = rand() * 2.0f / 32767.0f - 1.0f;
            l2 = x * x + y * y + z * z;
        } while (l2 == 0.0f || l2 > 1.0f);
        float length = 1.0f + rand() * 2.0f / 32767.0f;
        int after = rand();

        srand(seed);
        GrRange range = {1.0f, 2.0f};
        MathVec3 v;
        GrRangeRandomVector(&v, &range);
        float l = sqrtf(l2);
        EXPECT_NEAR(Length(v), length, 5e-3f * length) << seed;
        EXPECT_NEAR(v.x / Length(v), x / l, 2e-3f) << seed;
        EXPECT_NEAR(v.z / Length(v), z / l, 2e-3f) << seed;
        EXPECT_EQ(rand(), after) << seed;
    }
}

TEST(GrEffect, BallSphereAndHemisphereShapes) {
    srand(5);
    GrRange ball = {0.0f, 2.0f}, sphere = {1.0f, 0.0f};
    unsigned inner = 0;
    MathVec3 dir = {0.0f, 0.0f, 1.0f};
    for (unsigned i = 0; i < 1000; ++i) {
        MathVec3 v;
        GrRangeRandomVector(&v, &ball);
        EXPECT_LE(Length(v), 2.0f);
        inner += Length(v) < 1.0f;
        GrRangeRandomVector(&v, &sphere);
        EXPECT_NEAR(Length(v), 1.0f, 5e-3f);             // the root is an estimate
        GrRangeRandomHemisphere(&v, &sphere, &dir);
        EXPECT_GE(v.z, 0.0f);
    }
    // Uniform in the ball: an eighth of the points lie within half the radius.
    EXPECT_GT(inner, 80u);
    EXPECT_LT(inner, 180u);
}

TEST(GrEffect, ColourRampResampling) {
    const float times[2] = {0.5f, 1.0f};
    const uint32_t colours[2] = {0xFF0000FFu, 0x80FF0000u};
    TArray<uint32_t> table;
    float rate;

    GrColorRampResample(2, times, colours, 1.5f, 256, true, &table, &rate);
    ASSERT_EQ(table.Count(), 91u);
    EXPECT_FLOAT_EQ(rate, 60.0f);
    for (unsigned k = 0; k < 30; ++k)          // ages below 0.5 s
        EXPECT_EQ(table[k], colours[0]) << k;
    EXPECT_EQ(table[60], colours[1]);          // 1 s and after: the last key
    EXPECT_EQ(table[90], colours[1]);
    // Half way between the keys every channel is half way.
    uint32_t mid = table[45];
    EXPECT_NEAR((int)(mid >> 24), 0xC0, 1);
    EXPECT_NEAR((int)((mid >> 16) & 0xFF), 0x80, 1);
    EXPECT_NEAR((int)(mid & 0xFF), 0x80, 1);

    GrColorRampResample(2, times, colours, 1.5f, 16, true, &table, &rate);
    EXPECT_EQ(table.Count(), 16u);
    EXPECT_FLOAT_EQ(rate, 10.0f);

    GrColorRampResample(1, times, colours, 1.5f, 256, true, &table, &rate);
    ASSERT_EQ(table.Count(), 1u);
    EXPECT_EQ(table[0], colours[0]);
    EXPECT_EQ(rate, 0.0f);

    // An age of 0 still gives one entry, never a division by zero.
    GrColorRampResample(2, times, colours, 0.0f, 256, true, &table, &rate);
    EXPECT_EQ(table.Count(), 1u);
    EXPECT_EQ(rate, 0.0f);
}

}  // namespace
