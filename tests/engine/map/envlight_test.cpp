// Environment light: the sun direction from the sun angle, zone selection
// (and its broken precondition), the fill light turned off the view, and a
// view straight up or down keeping the fill light's last direction.
#include <gtest/gtest.h>

#include <math.h>

#include "base/rtl/mathrot.h"
#include "engine/gr/grlight.h"
#include "engine/map/environment/envlight.h"
#include "tests/support/testsupport.h"

namespace {

// Groups made here differ only in sun angle, so when a test passes two of them to an update, a
// change in the result comes from the angle alone.
EnvLightGroup EnvLightTestGroup(float sunAngle) {
    EnvLightGroup g = {{10, 20, 30}, 1.5f, {40, 50, 60}, 0.5f, sunAngle};
    return g;
}

const MapRect ENVLIGHT_TEST_RECT = {-6144.0f, -6144.0f, 6144.0f, 6144.0f};

}  // namespace

TEST(MapEnvLight, SunDirectionAndZones) {
    AssertCapture asserts;
    EnvLightSet light;
    const EnvLightGroup g = EnvLightTestGroup(0.5f);
    EnvLightInit(&light, &g, &ENVLIGHT_TEST_RECT);
    ASSERT_NE(nullptr, light.sunLight);
    ASSERT_NE(nullptr, light.fillLight);
    ASSERT_NE(nullptr, light.sunZoneLight);
    // The direction lies in the x-z plane as (cos a, 0, sin a); for 0.5 that is about (0.878, 0,
    // 0.479).
    MathVec3 sun;
    EnvLightGetSunDirection(&light, &sun);
    EXPECT_FLOAT_EQ(cosf(0.5f), sun.x);
    EXPECT_EQ(0.0f, sun.y);
    EXPECT_FLOAT_EQ(sinf(0.5f), sun.z);

    // Resetting first gives a known default zone to compare with: zone 2 must select the sun's
    // zone, 1 the fill light's, and 0 must bring this same pointer back.
    GrLightZoneResetDefault();
    GrLightZone* const first = IGrLightZoneGetDefault();
    EnvLightSetZone(2);
    EXPECT_EQ(IGrLightZoneResolve(light.sunZone), IGrLightZoneGetDefault());
    EnvLightSetZone(1);
    EXPECT_EQ(IGrLightZoneResolve(light.fillZone), IGrLightZoneGetDefault());
    EnvLightSetZone(0);
    EXPECT_EQ(first, IGrLightZoneGetDefault());
    // Counted before the next call, which raises an assertion on purpose; the bad zone must also
    // leave the default as it was.
    EXPECT_EQ(0u, asserts.count());
    EnvLightSetZone(3);
    EXPECT_TRUE(asserts.saw("No valid case for switch variable 'zone'"));
    EXPECT_EQ(first, IGrLightZoneGetDefault());

    // The update follows the new group's sun angle.
    const EnvLightGroup turned = EnvLightTestGroup(1.0f);
    const MathVec3 view = {1, 0, 0};
    // The old group still has angle 0.5, so a result at 1.0 shows that the last argument decides
    // the direction.
    EnvLightUpdate(&light, &view, &g, &turned);
    EnvLightGetSunDirection(&light, &sun);
    EXPECT_FLOAT_EQ(cosf(1.0f), sun.x);
    EXPECT_FLOAT_EQ(sinf(1.0f), sun.z);
    EnvLightDestroy(&light);
    EXPECT_EQ(nullptr, light.sunZone);
    // Read again after the destroy, so the check does not depend on what the destroy did to the
    // default zone.
    GrLightZone* const after = IGrLightZoneGetDefault();
    EnvLightSetZone(2);                             // no light set: nothing changes
    EXPECT_EQ(after, IGrLightZoneGetDefault());
}

TEST(MapEnvLight, FillLightTurnsOffTheViewAndKeepsItAlongTheVertical) {
    AssertCapture asserts;
    EnvLightSet light;
    const EnvLightGroup g = EnvLightTestGroup(0.0f);
    EnvLightInit(&light, &g, &ENVLIGHT_TEST_RECT);
    // Looking along +x: -v = (-1, 0, 0) turned by pi/3 about (0, -1, 0).
    const MathVec3 view = {1, 0, 0};
    EnvLightUpdate(&light, &view, &g, &g);
    // cos(pi/3) = 0.5 scales -v, and sin(pi/3) = 0.866 goes along axis x -v = (0, 0, -1).
    EXPECT_NEAR(-0.5f, light.fillDirection.x, 5e-3f);
    EXPECT_NEAR(0.0f, light.fillDirection.y, 5e-3f);
    EXPECT_NEAR(-0.8660254f, light.fillDirection.z, 5e-3f);
    // Looking along +y: the same turn about (1, 0, 0).
    const MathVec3 north = {0, 1, 0};
    EnvLightUpdate(&light, &north, &g, &g);
    EXPECT_NEAR(0.0f, light.fillDirection.x, 5e-3f);
    EXPECT_NEAR(-0.5f, light.fillDirection.y, 5e-3f);
    EXPECT_NEAR(-0.8660254f, light.fillDirection.z, 5e-3f);
    // Copied by value because each update may rewrite the field. The comparisons below are exact:
    // the direction must stay untouched, and a NaN from a zero-length axis would fail them.
    const MathVec3 kept = light.fillDirection;
    const MathVec3 verticals[] = {{0, 0, 1}, {0, 0, -1}};
    for (const MathVec3& v : verticals) {
        EnvLightUpdate(&light, &v, &g, &g);
        EXPECT_EQ(kept.x, light.fillDirection.x);
        EXPECT_EQ(kept.y, light.fillDirection.y);
        EXPECT_EQ(kept.z, light.fillDirection.z);
    }
    EnvLightDestroy(&light);
    EXPECT_EQ(0u, asserts.count());
}

// The turns are right-handed: a quarter turn about z takes x to y. A half turn about y negates x
// and z, and a vector on the axis stays put.
TEST(MapEnvLight, RotateAboutAxis) {
    struct Case {
        MathVec3 v, axis;
        float angle;
        MathVec3 expected;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 1}, 1.5707964f, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, 1.5707964f, {0, 0, 1}},
        {{1, 2, 3}, {0, 1, 0}, 3.1415927f, {-1, 2, -3}},
        {{1, 0, 0}, {1, 0, 0}, 0.7f, {1, 0, 0}},
    };
    for (const Case& k : cases) {
        MathVec3 out = k.v;
        // The vector is both source and destination, so every case also checks rotation in place.
        MathVec3RotateAxis(&out, out, k.axis, k.angle);
        EXPECT_NEAR(k.expected.x, out.x, 1e-5f);
        EXPECT_NEAR(k.expected.y, out.y, 1e-5f);
        EXPECT_NEAR(k.expected.z, out.z, 1e-5f);
    }
}
