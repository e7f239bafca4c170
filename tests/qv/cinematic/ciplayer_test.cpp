// The cinematic script player: camera keys, blending and the timed list.
#include <gtest/gtest.h>

#include <math.h>

#include "qv/cinematic/ciscript.h"
#include "support/testcinescript.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {
const float kPlayerPi = 3.14159265f;
float PlayerDeg(float d) { return d * kPlayerPi / 180.0f; }
float PlayerWrap(float a) {
    while (a > kPlayerPi)
        a -= 2 * kPlayerPi;
    while (a < -kPlayerPi)
        a += 2 * kPlayerPi;
    return a;
}
}  // namespace

TEST(QvCinePlayer, YawTakesTheShorterOrTheAskedWay) {
    struct {
        uint8_t options;
        float yawAtOne;
    } cases[] = {{0x01, kPlayerPi}, {0x02, 0.0f}, {0x04, kPlayerPi}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        TestCineScript s;
        s.Angle(0, 0, 500, 170, -20, 0).Angle(0, 2000, 500, -170, -20, c.options);
        CineScript script(s.Size(), s.Data());
        script.PlaySequence(0);
        script.Advance(0.0f);
        EXPECT_NEAR(PlayerDeg(170), script.GetAngle().yaw, 1e-4);
        script.Advance(1.0f);
        EXPECT_NEAR(c.yawAtOne, fabsf(PlayerWrap(script.GetAngle().yaw)), 1e-4);
        EXPECT_NEAR(PlayerDeg(-20), script.GetAngle().pitch, 1e-5);
        script.Advance(1.5f);
        EXPECT_NEAR(PlayerDeg(-170), PlayerWrap(script.GetAngle().yaw), 1e-4);
    }
}

// Options 0x09: blended and eased in; half way the factor is 0.125.
TEST(QvCinePlayer, EasingAndFieldOfView) {
    TestCineScript s;
    s.Angle(0, 0, 0, 0, 0, 0).Angle(0, 2000, 800, 0, 0, 0x09);
    s.Fov(0, 0, 20, 0).Fov(0, 1000, 127, 0);
    CineScript script(s.Size(), s.Data());
    script.PlaySequence(0);
    script.Advance(0.0f);
    EXPECT_NEAR(1.308997f, script.GetFov(), 1e-6);   // 20 degrees is below the range
    script.Advance(1.0f);
    EXPECT_NEAR(100.0f, script.GetAngle().distance, 1e-3);
    EXPECT_NEAR(PlayerDeg(127), script.GetFov(), 1e-5);
    MathVec3 position, lookAt;
    float fov = 0;
    script.GetCamera(&position, &lookAt, &fov);
    EXPECT_NEAR(PlayerDeg(127), fov, 1e-5);
    EXPECT_NEAR(100.0f, position.x, 1e-3);

    // Stopping returns to the start camera with the end pending.
    script.StopTimeline();
    EXPECT_TRUE(script.GetState() & CINE_STATE_END_PENDING);
    EXPECT_NEAR(1.308997f, script.GetFov(), 1e-6);
    EXPECT_EQ(0u, script.GetTimedCount());
}

// A zero distance logs and keeps the last camera; nothing asserts.
TEST(QvCinePlayer, ZeroDistanceKeepsTheLastCamera) {
    EventTestContext context;
    TestCineScript s;
    s.Angle(0, 0, 10, 0, 0, 0).Angle(0, 1000, 0, 0, 0, 0);
    CineScript script(s.Size(), s.Data());
    script.PlaySequence(0);
    script.Advance(0.0f);
    MathVec3 position, lookAt;
    float fov;
    script.GetCamera(&position, &lookAt, &fov);
    EXPECT_NEAR(10.0f, position.x, 1e-5);
    AssertCapture asserts;
    TestLogLines log;
    script.Advance(1.0f);
    MathVec3 again;
    script.GetCamera(&again, &lookAt, &fov);
    EXPECT_EQ(position.x, again.x);
    EXPECT_TRUE(log.Saw(L"Cinematic Camera: mission="));
    EXPECT_EQ(0u, asserts.count());
}

// Code 90 with n 2 replays its group twice more; repeats that would grow
// without end stop at the timeline's bound.
TEST(QvCinePlayer, RepeatsReplayTheGroup) {
    TestCineScript s(1);
    s.Head(1, 0, 100, 5).U32(0);
    s.Head(90, 0, 1000, 5).U8(2);
    s.Head(1, 0, 100, 6).U32(0);
    CineScript script(s.Size(), s.Data());
    script.PlaySequence(0);
    EXPECT_EQ(3u, script.GetTimedCount());
    script.Advance(0.1f);             // group 6's statement waits behind the repeat
    EXPECT_EQ(2u, script.GetTimedCount());
    script.Advance(0.9f);             // the repeat: 1 at 1.1 s, 90 (n 1) at 2 s; then group 6's
    EXPECT_EQ(2u, script.GetTimedCount());
    script.Advance(1.0f);             // 1, then the repeat: 1 at 2.1 s, 90 (n 0) at 3 s
    EXPECT_EQ(2u, script.GetTimedCount());
    script.Advance(1.0f);
    EXPECT_EQ(0u, script.GetTimedCount());

    TestCineScript grow(1);
    grow.Head(90, 0, 0, 1).U8(255).Head(90, 0, 0, 1).U8(255);
    CineScript bounded(grow.Size(), grow.Data());
    TestLogLines log;
    bounded.PlaySequence(0);
    for (int i = 0; i < 3; ++i)
        bounded.Advance(0.0f);
    EXPECT_LE(bounded.GetTimedCount(), (unsigned)CINE_TIMED_MAX);
    EXPECT_TRUE(log.Saw(L"Cinematic timeline full"));
}
