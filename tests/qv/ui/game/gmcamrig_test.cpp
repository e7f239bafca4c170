// The camera rig and the terrain clearance on terrain maps of the map
// writer: the pitch curve, zoom steps, pitch limits, tension, the height
// floor, the terrain pitch limit of a rise behind the look-at point, the
// clearance sphere over flat ground and across a tile border, and the tile
// cursor's placement.
#include <math.h>

#include "engine/map/map.h"
#include "engine/map/terrain/terrain.h"
#include "qv/ui/game/gmcammath.h"
#include "tests/qv/ui/game/gmcamtest.h"

namespace {

class QvGmCamRig : public GmCamRoadTest {
protected:
    void SetUp() override {
        GmCamRoadTest::SetUp();
        GmCamRigInit(&m_rig);
    }
    // A rig already placed: yaw 0, the given pitch (manual) and distance.
    void Place(float pitch, float distance) {
        m_rig.yaw = m_rig.yawTarget = m_rig.m_persistentAngle = 0.0f;
        m_rig.pitchMode = 1;
        m_rig.pitch = m_rig.pitchTarget = pitch;
        m_rig.distance = m_rig.distanceTarget = distance;
    }
    void Apply(const MathVec3& base, float tension = 6.0f, float seconds = 0.1f) {
        GmCamRigApply(&m_rig, seconds, tension, base, MathVec2{1, 0}, 1.0f);
    }
    GmCamRig m_rig;
};

// Ground at z = -100, with the vertex columns up to 20 raised 30 units: the
// rise begins 100 units behind a look-at point at x = -1052.
class QvGmCamRigRise : public QvGmCamRig {
protected:
    float Height(int i, int) override { return i <= 20 ? -130.0f : -100.0f; }
};

// A ridge on the border of the first two tile columns: vertex column 32
// stands 300 units high.
class QvGmCamRigBorder : public QvGmCamRig {
protected:
    float Height(int i, int) override { return i == 32 ? -300.0f : 0.0f; }
};

}  // namespace

// Pitch curve of the defaults, and the same curve moved by a controller's
// parameters.
TEST_F(QvGmCamRig, PitchCurve) {
    const struct {
        float distance, pitch;
    } cases[] = {{25, -0.3927f}, {212.5f, 0.1033f}, {400, 0.2646f}, {900, 0.5236f}, {10, -0.3927f}, {2000, 0.5236f}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.pitch, GmCamRigPitchForDistance(&m_rig, c.distance), 2e-4f) << c.distance;
}

// Zoom steps land at once on 400 - k x 93.75 within the limits; the
// pitch target stops at 54 degrees and turns the pitch manual.
TEST_F(QvGmCamRig, ZoomStepsAndPitchLimit) {
    GmCamRigZoomSteps(&m_rig, 0);
    EXPECT_EQ(GM_CAM_UNSET, m_rig.timers[GM_CAM_TIMER_ZOOM]);
    GmCamRigZoomSteps(&m_rig, 2);
    EXPECT_EQ(212.5f, m_rig.distanceTarget);
    EXPECT_EQ(212.5f, m_rig.distance);
    EXPECT_EQ(0.0f, m_rig.timers[GM_CAM_TIMER_ZOOM]);
    EXPECT_EQ(400.0f, m_rig.persistentDistance);    // not persistent without flag 0x20
    m_rig.flags |= GM_CAM_RIG_PERSIST;
    m_rig.distanceTarget = 400.0f;
    GmCamRigZoomSteps(&m_rig, 5);
    EXPECT_EQ(25.0f, m_rig.distanceTarget);
    EXPECT_EQ(25.0f, m_rig.persistentDistance);
    GmCamRigZoomSteps(&m_rig, -20);
    EXPECT_EQ(900.0f, m_rig.distance);

    m_rig.pitchMode = 0;
    GmCamRigRotatePitch(&m_rig, 1.0f, false);
    EXPECT_EQ(GM_CAM_PITCH_LIMIT, m_rig.pitchTarget);
    EXPECT_EQ(1, m_rig.pitchMode);
    EXPECT_EQ(0.0f, m_rig.pitch);
    GmCamRigRotatePitch(&m_rig, -3.0f, true);
    EXPECT_EQ(-GM_CAM_PITCH_LIMIT, m_rig.pitch);
}

// The first step starts every unset value from the facing and the three
// points jump to their first places; a given tension other than 6 holds at
// once and 6 climbs back by the frame's fraction; the reset restarts only
// timer 4.
TEST_F(QvGmCamRig, FirstStepTensionAndReset) {
    m_rig.flags |= GM_CAM_RIG_NO_SIGHT | GM_CAM_RIG_NO_TERRAIN;
    GmCamRigApply(&m_rig, 0.1f, 6.0f, MathVec3{0, 0, -100}, MathVec2{0, 1}, 1.0f);
    EXPECT_NEAR(1.5707964f, m_rig.yawTarget, 1e-6f);
    EXPECT_NEAR(1.5707964f, m_rig.yaw, 1e-6f);
    EXPECT_NEAR(1.5707964f, m_rig.m_persistentAngle, 1e-6f);
    EXPECT_EQ(m_rig.eyePoint.target.x, m_rig.eyePoint.current.x);
    EXPECT_EQ(m_rig.lookAtPoint.target.z, m_rig.lookAtPoint.current.z);
    EXPECT_EQ(-100.0f, m_rig.lookAtPoint.current.z);

    Apply(MathVec3{0, 0, -100}, 0.7f);
    EXPECT_EQ(0.7f, m_rig.tension);
    Apply(MathVec3{0, 0, -100}, 6.0f, 0.25f);
    EXPECT_NEAR(0.7f + 5.3f * 0.25f, m_rig.tension, 1e-5f);

    m_rig.timers[GM_CAM_TIMER_INPUT] = 3.0f;
    GmCamRigReset(&m_rig, 1.2f);
    EXPECT_EQ(0.0f, m_rig.timers[GM_CAM_TIMER_RESET]);
    EXPECT_EQ(3.0f, m_rig.timers[GM_CAM_TIMER_INPUT]);
    EXPECT_EQ(GM_CAM_UNSET, m_rig.yaw);
    EXPECT_EQ(1.2f, m_rig.fov);
    EXPECT_NEAR(1.5707964f, m_rig.yawTarget, 1e-6f);    // kept
}

// The look-at point never stands lower than z = -20, and an eye below
// that lifts eye, mirror and look-at point together; a manual pitch below
// the look-at height cuts the distance to 60 / cos(pitch + 90 degrees), but
// not below the minimum.
TEST_F(QvGmCamRig, HeightFloorAndLowPitch) {
    m_rig.flags |= GM_CAM_RIG_NO_SIGHT | GM_CAM_RIG_NO_TERRAIN;
    Place(0.0f, 100.0f);
    Apply(MathVec3{0, 0, -5});
    EXPECT_EQ(-20.0f, m_rig.lookAtPoint.current.z);

    GmCamRigInit(&m_rig);
    m_rig.flags |= GM_CAM_RIG_NO_SIGHT | GM_CAM_RIG_NO_TERRAIN;
    Place(asinf(-0.1f), 100.0f);
    Apply(MathVec3{0, 0, -5});
    EXPECT_NEAR(-30.0f, m_rig.lookAtPoint.current.z, 1e-3f);
    EXPECT_NEAR(-20.0f, m_rig.eyePoint.current.z, 1e-3f);
    EXPECT_NEAR(-20.0f, m_rig.mirrorPoint.current.z, 1e-3f);

    GmCamRigInit(&m_rig);
    m_rig.flags |= GM_CAM_RIG_NO_SIGHT | GM_CAM_RIG_NO_TERRAIN;
    Place(-0.5236f, 400.0f);
    Apply(MathVec3{0, 0, -500});
    EXPECT_NEAR(120.0f, m_rig.distance, 0.01f);
    m_rig.distance = 400.0f;
    m_rig.minDistance = 150.0f;
    Apply(MathVec3{0, 0, -500});
    EXPECT_EQ(150.0f, m_rig.distance);
}

// Terrain 30 units above the look-at height 100 units behind it limits the
// slope to -0.4 (-30 and the clearance of 10, over 100): the eye rises to
// that line; in front nothing rises, and the flags that turn the limit off
// leave the pitch alone.
TEST_F(QvGmCamRigRise, TerrainLimitsThePitch) {
    const MathVec3 l = {-1052.0f, 144.0f, -100.0f};
    EXPECT_NEAR(atanf(0.4f), GmCamRigLimitPitch(&m_rig, MathVec2{1, 0}, 0.1f, 400.0f, l), 1e-4f);
    EXPECT_EQ(0.1f, GmCamRigLimitPitch(&m_rig, MathVec2{-1, 0}, 0.1f, 400.0f, l));
    EXPECT_EQ(0.5f, GmCamRigLimitPitch(&m_rig, MathVec2{1, 0}, 0.5f, 400.0f, l));     // already above
    EXPECT_EQ(0.1f, GmCamRigLimitPitch(&m_rig, MathVec2{0, 0}, 0.1f, 400.0f, l));
    m_rig.flags |= GM_CAM_RIG_NO_TERRAIN;
    EXPECT_EQ(0.1f, GmCamRigLimitPitch(&m_rig, MathVec2{1, 0}, 0.1f, 400.0f, l));

    // The whole step: the eye on the limited side, the mirror point not.
    GmCamRigInit(&m_rig);
    Place(0.1f, 400.0f);
    Apply(l);
    EXPECT_NEAR(-100.0f - 400.0f * sinf(atanf(0.4f)), m_rig.eyePoint.current.z, 0.05f);
    EXPECT_NEAR(-100.0f - 400.0f * sinf(0.1f), m_rig.mirrorPoint.current.z, 0.05f);
}

// The clearance sphere of radius 50: an eye 80 above flat ground stays, one
// 30 above rises to 50 above; points outside the map stay.
TEST_F(QvGmCamRig, ClearanceOverFlatGround) {
    const struct {
        MathVec3 in;
        float z;
    } cases[] = {
        {{10, 10, -80}, -80},     {{10, 10, -30}, -50},   {{10, 10, 20}, -50},  {{-3000, 3000, -10}, -50},
        {{5000, 0, 0}, 0},        {{-3072, 0, 0}, 0},     {{0, 3072, 0}, 0},
    };
    for (const auto& c : cases) {
        const MathVec3 out = GmCamTerrainClearance(c.in, 50.0f);
        EXPECT_EQ(c.in.x, out.x);
        EXPECT_EQ(c.in.y, out.y);
        EXPECT_NEAR(c.z, out.z, 0.01f) << c.in.x << " " << c.in.z;
    }
}

// Cells on either side of the tile border read the ridge's column: a point
// half a cell before or after it rises clear of the crest.
TEST_F(QvGmCamRigBorder, ClearanceReadsAcrossTileBorders) {
    for (float x : {-48.0f, 48.0f}) {
        const MathVec3 out = GmCamTerrainClearance(MathVec3{x, 144.0f, -100.0f}, 50.0f);
        EXPECT_NEAR(-314.0f, out.z, 1.0f) << x;
    }
    // Far from the ridge the ground is flat again.
    EXPECT_NEAR(-50.0f, GmCamTerrainClearance(MathVec3{-1000.0f, 144.0f, 0.0f}, 50.0f).z, 0.01f);

    // The tile cursor: a place in the second tile column reads the ridge;
    // one beyond the last tile starts over at (0, 0).
    TerrainCursor cursor;
    const uint32_t rect[4] = {0, 0, 65, 65};
    ASSERT_TRUE(MapTerrainCursorInit(&cursor, rect));
    TileGridCursorSet(&cursor, 32, 40);
    EXPECT_EQ(-300.0f, *TerrainCursorNext(&cursor));
    EXPECT_EQ(0.0f, *TerrainCursorNext(&cursor));
    TileGridCursorSet(&cursor, 5000, 7);
    EXPECT_EQ(0u, cursor.x);
    EXPECT_EQ(0u, cursor.y);
    TileGridCursorSet(&cursor, 3, 5000);
    EXPECT_EQ(0u, cursor.x);
    EXPECT_EQ(0u, cursor.y);
}
