// Projectiles: the arc over a terrain profile (flat ground, a peak at
// mid-range, short flights that ignore the terrain, a target under the
// ground, the limits of the arc), the launch refusals, and flights over a
// current map: planned from its terrain line, still drawn at elapsed T,
// arriving on the next update, trailing a handle-less streak.
#include <gtest/gtest.h>

#include <math.h>

#include "engine/model/mdldraw.h"
#include "qv/agentview/avprojectile.h"
#include "qv/agentview/avstreak.h"
#include "qv/const/constfx.h"
#include "tests/engine/model/mdltest.h"
#include "tests/qv/agentview/avmaptest.h"

namespace {

class QvAvProjectile : public MdlModelTest {
protected:
    void TearDown() override {
        AvProjectileShutdown();
        AvStreakShutdown();
        AvStreakSetClassRecord(1, nullptr);
        MdlModelTest::TearDown();
    }
    std::wstring Arrow() {
        TestMdlFile f = Drawable({STREAK_POINT_KEY, STREAK_POINT_KEY});
        f.skeleton.attachments[1].pos[1] = -40;
        return WriteDisk(L"arrow.mdl", f.Bytes());
    }
    TArray<HGrModel> m_list;
};

}  // namespace

TEST(QvAvProjectilePlan, ArcOverTheProfile) {
    struct {
        const char* what;
        float T;
        MathVec3 end;
        std::vector<MathVec3> points;
        bool ok;
        float a, vz;
    } cases[] = {
        {"flat", 1.0f, {1000, 0, 0}, {{0, 0, 0}, {500, 0, 0}, {1000, 0, 0}}, true, 720, -720},
        {"flat, 2 s", 2.0f, {1000, 0, 0}, {{0, 0, 0}, {1000, 0, 0}}, true, 720, -1440},
        {"peak of 300 at mid-range", 1.0f, {1000, 0, 0}, {{0, 0, 0}, {500, 0, -300}, {1000, 0, 0}}, true, 1200, -1200},
        {"a low bump the arc clears", 1.0f, {1000, 0, 0}, {{0, 0, 0}, {500, 0, -100}, {1000, 0, 0}}, true, 720, -720},
        {"0.25 s ignores the terrain", 0.25f, {1000, 0, 0}, {{0, 0, 0}, {500, 0, -300}, {1000, 0, 0}}, true, 720, -180},
        {"target under the ground", 1.0f, {1000, 0, 50}, {{0, 0, 0}, {1000, 0, 0}}, true, 720, -720},
        {"target above the ground", 1.0f, {1000, 0, -100}, {{0, 0, 0}, {1000, 0, 0}}, true, 720, -820},
        // A hill needing more than 7200: capped, launched while |vz| <= 5000.
        {"high hill, fast", 0.5f, {1000, 0, 0}, {{0, 0, 0}, {500, 0, -2000}, {1000, 0, 0}}, true, 7200, -3600},
        {"high hill, slow", 1.0f, {1000, 0, 0}, {{0, 0, 0}, {500, 0, -2000}, {1000, 0, 0}}, false, 7200, -7200},
        {"no horizontal distance", 1.0f, {0, 0, 0}, {{0, 0, 0}, {0, 0, 0}}, false, 720, 0},
    };
    const MathVec3 start = {0, 0, 0};
    for (auto& c : cases) {
        AvProjectilePlan plan = {};
        EXPECT_EQ(c.ok, AvProjectilePlanPath(&start, &c.end, c.T, c.points.data(), (unsigned)c.points.size(), &plan))
            << c.what;
        if (c.end.x == 0)
            continue;
        EXPECT_NEAR(c.a, plan.a, 1e-2f) << c.what;
        EXPECT_NEAR(c.vz, plan.vz, 1e-2f) << c.what;
        EXPECT_NEAR(1000.0f / c.T, plan.vx, 1e-2f) << c.what;
    }
    // Flat, T = 1: the apex of -180 at t = 0.5; the peak's arc passes
    // exactly through it.
    ViewProjectile p = {};
    p.vx = 1000;
    p.a = 720;
    p.vz = -720;
    MathVec3 at;
    AvProjectileGetPosition(&p, 0.5f, &at);
    EXPECT_FLOAT_EQ(-180.0f, at.z);
    p.a = 1200;
    p.vz = -1200;
    AvProjectileGetPosition(&p, 0.5f, &at);
    EXPECT_FLOAT_EQ(-300.0f, at.z);
    EXPECT_FLOAT_EQ(500.0f, at.x);
    AvProjectilePlan none;
    EXPECT_FALSE(AvProjectilePlanPath(&start, &cases[0].end, 1.0f, nullptr, 0, &none));   // a line without points
}

TEST_F(QvAvProjectile, LaunchRefusals) {
    AvTestMap map;
    ASSERT_TRUE(map.Load(AvTestMap::Flat));
    const std::wstring arrow = Arrow();
    const MathVec3 start = {0, 0, 0};
    struct {
        MathVec3 end;
        float T;
        bool ok;
    } cases[] = {
        {{1000, 0, 0}, 0.0f, false},
        {{1000, 0, 0}, -1.0f, false},
        {{HUGE_VALF, 0, 0}, 1.0f, false},
        {{1000, NAN, 0}, 1.0f, false},
        {{11, 0, 0}, 1.0f, false},          // under 12 units
        {{12, 0, 0}, 1.0f, true},
        {{3000, 3000, 0}, 1.0f, true},      // 4243 units
        {{0, 5001, 0}, 1.0f, false},        // beyond 5000 (and the map)
        {{0, 1000, 0}, 1.0f, true},
    };
    for (auto& c : cases) {
        ViewProjectile* p = AvProjectileLaunch(arrow.c_str(), &start, &c.end, c.T, 0);
        EXPECT_EQ(c.ok, p != nullptr) << c.end.x << " " << c.end.y << " " << c.T;
    }
    EXPECT_EQ(3u, AvProjectileCount());
    // Without a current map the terrain line fails.
    MapClose();
    const MathVec3 end = {1000, 0, 0};
    EXPECT_EQ(nullptr, AvProjectileLaunch(arrow.c_str(), &start, &end, 1.0f, 0));
}

TEST_F(QvAvProjectile, FlightOverTheRidge) {
    AvTestMap map;
    ASSERT_TRUE(map.Load(AvTestMap::Ridge));
    const std::wstring arrow = Arrow();
    const MathVec3 start = {-500, 0, 0}, end = {500, 0, 0};
    ViewProjectile* p = AvProjectileLaunch(arrow.c_str(), &start, &end, 1.0f, 0);
    ASSERT_NE(nullptr, p);
    EXPECT_NEAR(1200.0f, p->a, 1.0f);
    EXPECT_NEAR(-1200.0f, p->vz, 1.0f);
    MathVec3 at;
    AvProjectileGetPosition(p, 0.5f, &at);
    EXPECT_NEAR(-300.0f, at.z, 0.5f);
    // Flights of 0.25 s or less ignore it.
    ViewProjectile* quick = AvProjectileLaunch(arrow.c_str(), &start, &end, 0.25f, 0);
    ASSERT_NE(nullptr, quick);
    EXPECT_EQ(720.0f, quick->a);

    // The first update starts a streak without a handle.
    ConstStreak cls = {128, 0.5f, 0, 0xC0000000u};
    AvStreakSetClassRecord(1, &cls);
    AvProjectileSetStreak(p, 1);
    EXPECT_TRUE(AvProjectileCollect(0.25f, &m_list));      // quick: at 0.25, still drawn
    EXPECT_EQ(1u, AvStreakCount());
    EXPECT_EQ(2u, AvProjectileCount());
    EXPECT_FALSE(m_list.Count() == 0);
    AvProjectileCollect(0.25f, &m_list);
    EXPECT_EQ(1u, AvProjectileCount());                    // quick has arrived
    AvProjectileCollect(0.5f, &m_list);                    // p at exactly 1 s: drawn
    EXPECT_EQ(1u, AvProjectileCount());
    AvProjectileCollect(0.125f, &m_list);
    EXPECT_EQ(0u, AvProjectileCount());
    // Records are reused.
    ViewProjectile* again = AvProjectileLaunch(arrow.c_str(), &start, &end, 1.0f, PROJECTILE_FLAG_BACKWARDS);
    EXPECT_TRUE(again == p || again == quick);
}
