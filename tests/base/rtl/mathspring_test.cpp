#include <gtest/gtest.h>
#include <math.h>

#include "base/rtl/mathutil.h"

TEST(RtlMathSpring, OneValueSteps) {
    MathSpring s = {1.0f, 0.0f, 1.0f, 0.0f};
    MathSpringDamp1(&s, 0.1f);
    EXPECT_FLOAT_EQ(s.current, 0.01746726f);
    EXPECT_FLOAT_EQ(s.velocity, 0.32751092f);

    // One smooth time: x = 2, k = 1 / 6.3333335; from rest the current value
    // lands at target - (1 + 2) k.
    MathSpring one = {0.5f, 0.0f, 1.0f, 0.0f};
    MathSpringDamp1(&one, 0.5f);
    EXPECT_FLOAT_EQ(1.0f - one.current, 3.0f * 0.15789473f);
    EXPECT_FLOAT_EQ(one.velocity, 8.0f * 0.15789473f);

    // At rest on the target, or no time: nothing moves.
    MathSpring rest = {0.3f, 4.0f, 4.0f, 0.0f};
    MathSpringDamp1(&rest, 7.0f);
    EXPECT_EQ(rest.current, 4.0f);
    EXPECT_EQ(rest.velocity, 0.0f);
    MathSpring still = {0.3f, 1.0f, 4.0f, 2.5f};
    MathSpringDamp1(&still, 0.0f);
    EXPECT_EQ(still.current, 1.0f);
    EXPECT_EQ(still.velocity, 2.5f);

    // A long step lands close to the target with almost no velocity.
    MathSpring longStep = {0.1f, -10.0f, 10.0f, 0.0f};
    MathSpringDamp1(&longStep, 50.0f);
    EXPECT_NEAR(longStep.current, 10.0f, 0.01f);
    EXPECT_NEAR(longStep.velocity, 0.0f, 0.01f);
}

TEST(RtlMathSpring, TwoValuesShareTheSmoothTime) {
    MathSpring2 two = {1.0f, {0.0f, 5.0f}, {1.0f, 5.0f}, {0.0f, 0.0f}};
    MathSpringDamp2(&two, 0.1f);
    EXPECT_FLOAT_EQ(two.current[0], 0.01746726f);
    EXPECT_FLOAT_EQ(two.velocity[0], 0.32751092f);
    EXPECT_EQ(two.current[1], 5.0f);
    EXPECT_EQ(two.velocity[1], 0.0f);
}

TEST(RtlMathSpring, NormaliseByTheEstimate) {
    MathVec3 v = {3.0f, 0.0f, 4.0f};
    MathVec3* out = MathVec3Normalize(&v, &v);
    EXPECT_EQ(out, &v);
    EXPECT_NEAR(v.x, 0.6f, 0.6f * 0.01f);
    EXPECT_NEAR(v.z, 0.8f, 0.8f * 0.01f);
    EXPECT_EQ(v.y, 0.0f);
    // The estimate, not an exact root.
    float r = 25.0f;
    MathRsqrtEstimate(&r);
    MathVec3 in = {3.0f, 0.0f, 4.0f}, res;
    MathVec3Normalize(&res, &in);
    EXPECT_EQ(res.x, 3.0f * r);
    MathVec3 zero = {0.0f, 0.0f, 0.0f};
    MathVec3Normalize(&zero, &zero);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}
