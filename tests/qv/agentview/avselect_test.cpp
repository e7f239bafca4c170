// Candidate scores of the automatic target and of target cycling; camera
// points.
#include <gtest/gtest.h>

#include <math.h>

#include "qv/agentview/avselect.h"
#include "support/testsupport.h"

TEST(QvAvSelect, ScoresOfCandidates) {
    struct { float d, a, score; } cases[] = {
        {84.0f, 1.0f, 0.952733f},
        {500.0f, 0.75f, 0.1f},
        {500.0f, 0.5f, 0.0f},       // not facing: only the near terms, both 0
        {0.0f, 1.0f, (0.2f + 1.0f) / 1.2f},
        {1250.0f, 1.0f, (12499.997f - 1250.0f) / 12499.997f / 1.2f},
        {1250.5f, 1.0f, 0.0f},      // beyond 1250 units
    };
    for (auto& c : cases)
        EXPECT_NEAR(c.score, AvSelectScore(c.d, c.a), 2e-6f) << c.d << " " << c.a;
    EXPECT_FLOAT_EQ(1.0f, AvSelectStickinessFactor(0.0f));
    EXPECT_FLOAT_EQ(1.100000024f, AvSelectStickinessFactor(0.2f));
    EXPECT_FLOAT_EQ(3.1830988f * 3.14159265f + 1000.0f + 750.0f, AvSelectCycleScore(3.14159265f, 1000.0f, 1.0f));
}

TEST(QvAvSelect, CameraPointsAndCosines) {
    AgentViewSetCameraPoints(MathVec3{100.0f, 100.0f, -500.0f}, MathVec3{100.0f, 400.0f, -100.0f});
    MathVec2 dir = AvSelectGetCameraDir();
    EXPECT_FLOAT_EQ(0.0f, dir.x);
    EXPECT_FLOAT_EQ(1.0f, dir.y);
    EXPECT_FLOAT_EQ(500.0f, AvSelectDistanceToEye(MathVec3{100.0f, 400.0f, -100.0f}));
    EXPECT_FLOAT_EQ(1.0f, AvSelectCosine(0.0f, 84.0f));
    EXPECT_NEAR(0.70710678f, AvSelectCosine(30.0f, 30.0f), 1e-6f);
    // A candidate on the reference point: straight ahead, never NaN.
    float a = AvSelectCosine(0.0f, 0.0f);
    EXPECT_EQ(1.0f, a);
    EXPECT_FALSE(isnan(AvSelectScore(0.0f, a)));
    // Eye on target: zero directions, no NaN.
    AgentViewSetCameraPoints(MathVec3{5.0f, 5.0f, 5.0f}, MathVec3{5.0f, 5.0f, 5.0f});
    EXPECT_EQ(0.0f, AvSelectGetCameraDir().x);
    EXPECT_EQ(0.0f, AvSelectGetCameraDir().y);
}
