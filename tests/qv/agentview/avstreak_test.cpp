// Weapon streaks: refusals (the safe forms of the class and duration
// checks among them), segments laid along the curve of the streak points,
// the slot layout with its alphas, the fade that touches only alpha bytes,
// faded slots reused before the dynaset grows, and a streak that outlives
// its closed handle until its last slot has faded.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "engine/gr/grdyn.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlplace.h"
#include "qv/agentview/avstreak.h"
#include "qv/const/constfx.h"
#include "tests/engine/model/mdltest.h"

namespace {

struct AvStreakTestVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

class QvAvStreak : public MdlModelTest {
protected:
    void SetUp() override {
        MdlModelTest::SetUp();
        AvStreakSetClassRecord(1, &m_class);
        AvStreakSetClassRecord(2, &m_quick);
    }
    void TearDown() override {
        AvStreakShutdown();
        AvStreakSetClassRecord(1, nullptr);
        AvStreakSetClassRecord(2, nullptr);
        MdlModelTest::TearDown();
    }
    // A blade: streak points at the origin and 50 units up.
    HModel Blade(const MathVec3& at) {
        TestMdlFile f = Drawable({STREAK_POINT_KEY, STREAK_POINT_KEY});
        f.skeleton.attachments[1].pos[2] = -50;
        HModel model = Create(f, MODEL_CREATE_NO_IMPOSTOR, &at);
        TArray<HGrModel> posed;
        ModelDraw(model, 0, &posed, 0);
        return model;
    }
    static void MoveTo(HModel model, const MathVec3& at, float dt) {
        ModelSetPositionOnly(model, &at);
        TArray<HGrModel> posed;
        ModelDraw(model, dt, &posed, 0);
    }
    static std::vector<AvStreakTestVertex> Vertices(const AvStreakInfo& info) {
        GrDynaset* d = static_cast<GrDynaset*>(IGrGeometryResolve(info.dynaset));
        const AvStreakTestVertex* v = reinterpret_cast<const AvStreakTestVertex*>(d->m_vertex.Ptr());
        return std::vector<AvStreakTestVertex>(v, v + d->m_vertexCount);
    }
    static uint8_t Alpha(const AvStreakTestVertex& v) { return (uint8_t)(v.color >> 24); }

    // 128 segments, fade 1 s, solid texture, start alpha 192.
    ConstStreak m_class = {128, 1.0f, 0, 0xC0000000u};
    // Fades in 0.1 s.
    ConstStreak m_quick = {128, 0.1f, 0, 0xC0000000u};
    TArray<HGrModel> m_list;
};

}  // namespace

TEST_F(QvAvStreak, Refusals) {
    AssertCapture asserts;
    MdlLogLines log;
    HModel blade = Blade({0, 0, 0});
    TestMdlFile one = Drawable({STREAK_POINT_KEY});
    HModel single = Create(one);
    TArray<HGrModel> posed;
    ModelDraw(single, 0, &posed, 0);
    const MathVec3 nowhere = {HUGE_VALF, 0, 0};
    HModel unplaced = Create(Drawable({STREAK_POINT_KEY, STREAK_POINT_KEY}), MODEL_CREATE_NO_IMPOSTOR, &nowhere);
    struct {
        unsigned cls;
        HModel model;
        float duration;
        bool logged;
    } cases[] = {
        {12, blade, 1.0f, true},            // past the table (from skill records)
        {1, blade, 60.0f, true},            // a minute or more (from the attack interval)
        {1, blade, NAN, true},
        {0, blade, 1.0f, true},             // class 0 never lays a segment
        {1, nullptr, 1.0f, false},
        {1, blade, 0.0f, false},
        {1, blade, -1.0f, false},
        {1, single, 1.0f, false},           // one streak point
        {1, unplaced, 1.0f, false},
    };
    for (auto& c : cases) {
        MdlLogLines lines;
        EXPECT_EQ(nullptr, AvStreakCreate(c.cls, c.model, c.duration, 0)) << c.cls << " " << c.duration;
        EXPECT_EQ(c.logged, lines.saw(L"AvStreakCreate")) << c.cls << " " << c.duration;
    }
    EXPECT_EQ(0u, AvStreakCount());
    EXPECT_EQ(0u, asserts.count());
    // Without a handle: it lives in the list, and null comes back.
    EXPECT_EQ(nullptr, AvStreakCreate(1, blade, 1.0f, STREAK_NO_HANDLE));
    EXPECT_EQ(1u, AvStreakCount());
    HandleClose(blade);
    HandleClose(single);
    HandleClose(unplaced);
}

TEST_F(QvAvStreak, SegmentsFollowTheCurveAndFadeByAlphaAlone) {
    HModel blade = Blade({0, 0, 0});
    HStreak streak = AvStreakCreate(1, blade, 1.0f, 0);
    ASSERT_NE(nullptr, streak);
    AvStreakInfo info;
    ASSERT_TRUE(AvStreakGetInfo(streak, &info));
    EXPECT_EQ(128.0f, info.createRate);
    EXPECT_EQ(192.0f, info.fadeRate);
    EXPECT_EQ(-1, info.newestSlot);

    // Frame 1 along x: 6 segments (0.05 s x 128 per second).
    MoveTo(blade, {100, 0, 0}, 0.05f);
    EXPECT_TRUE(AvStreakCollect(0.05f, &m_list));
    ASSERT_EQ(1u, m_list.Count());
    ASSERT_TRUE(AvStreakGetInfo(streak, &info));
    EXPECT_EQ(6u, info.created);
    EXPECT_EQ(6u, info.slotCount);
    EXPECT_EQ(5, info.newestSlot);
    std::vector<AvStreakTestVertex> v = Vertices(info);
    ASSERT_EQ(36u, v.size());
    // The last slot ends at the current points with the start alpha.
    EXPECT_EQ(100.0f, v[5 * 6 + 2].x);
    EXPECT_EQ(0.0f, v[5 * 6 + 2].z);        // A, the first point
    EXPECT_EQ(-50.0f, v[5 * 6 + 5].z);      // B
    EXPECT_EQ(192, Alpha(v[5 * 6 + 2]));
    // Slot layout: 0 = previous B, 1 = previous A, 3 and 4 copies of 0 and 2.
    for (unsigned s = 1; s < 6; ++s) {
        const AvStreakTestVertex* slot = &v[s * 6];
        const AvStreakTestVertex* prev = &v[(s - 1) * 6];
        EXPECT_EQ(prev[5].x, slot[0].x);
        EXPECT_EQ(prev[2].x, slot[1].x);
        EXPECT_EQ(slot[0].x, slot[3].x);
        EXPECT_EQ(slot[2].x, slot[4].x);
        EXPECT_FLOAT_EQ(0.1f * s, slot[0].u);
        EXPECT_FLOAT_EQ(0.1f * s + 0.1f, slot[2].u);
        EXPECT_EQ(0.0f, slot[0].v);
        EXPECT_EQ(1.0f, slot[1].v);
        EXPECT_EQ(0x00FFFFFFu, slot[2].color & 0x00FFFFFFu);
    }

    // Frame 2 turns along y: the new edges lie on the curve through the
    // three pairs, not on the chord.
    MoveTo(blade, {100, 100, 0}, 0.05f);
    m_list.Truncate(0);
    AvStreakCollect(0.05f, &m_list);
    v = Vertices(info);
    ASSERT_TRUE(AvStreakGetInfo(streak, &info));
    ASSERT_EQ(12u, info.created);
    const MathVec3 before = {0, 0, 0}, last = {100, 0, 0}, now = {100, 100, 0};
    for (unsigned i = 1; i <= 6; ++i) {
        const float t = i / 6.0f;
        MathVec3 want;
        MathVec3Spline3(t, before, last, now, &want);
        const AvStreakTestVertex& a = v[(5 + i) * 6 + 2];
        EXPECT_NEAR(want.x, a.x, 1e-3f) << i;
        EXPECT_NEAR(want.y, a.y, 1e-3f) << i;
        if (i < 6) {
            EXPECT_GT(a.x, 100.0f + 1e-3f) << i;   // the chord keeps x at 100
        }
    }
    // The earlier slots faded by round(0.05 x 192) = 10, alpha bytes only.
    EXPECT_EQ(182, Alpha(v[5 * 6 + 2]));
    EXPECT_EQ(182, Alpha(v[5 * 6 + 4]));
    EXPECT_EQ(0x00FFFFFFu, v[5 * 6 + 2].color & 0x00FFFFFFu);
    EXPECT_EQ(100.0f, v[5 * 6 + 2].x);
    // A new edge's alpha runs from the previous edge's to the start alpha.
    EXPECT_EQ(MathRoundToInt(182 + (192 - 182) / 6.0f), Alpha(v[6 * 6 + 2]));
    HandleClose(streak);
    HandleClose(blade);
}

TEST_F(QvAvStreak, OutlivesItsHandleAndReusesFadedSlots) {
    HModel blade = Blade({0, 0, 0});
    HStreak streak = AvStreakCreate(2, blade, 1.0f, 0);
    ASSERT_NE(nullptr, streak);
    HandleClose(streak);                    // at once
    EXPECT_EQ(1u, AvStreakCount());
    AvStreakInfo info;
    unsigned frames = 0, drawn = 0;
    for (; frames < 200 && AvStreakCount(); ++frames) {
        MoveTo(blade, {(float)frames * 10, 0, 0}, 0.05f);
        m_list.Truncate(0);
        if (AvStreakCollect(0.05f, &m_list))
            ++drawn;
        if (AvStreakGetLiveInfo(0, &info)) {
            // Segments fading within 0.1 s free their slots for the next ones.
            EXPECT_LE(info.slotCount, 24u) << frames;
        }
    }
    // 1 s of growth, then at most 0.1 s of fading.
    EXPECT_EQ(0u, AvStreakCount());
    EXPECT_GE(frames, 20u);
    EXPECT_LE(frames, 24u);
    EXPECT_EQ(frames - 1, drawn);           // drawn every frame but the one that removed it
    HandleClose(blade);
}

TEST_F(QvAvStreak, EndsWhenItsModelIsNoLongerPlaced) {
    HModel blade = Blade({0, 0, 0});
    HStreak streak = AvStreakCreate(1, blade, 1.0f, 0);
    MoveTo(blade, {10, 0, 0}, 0.05f);
    AvStreakCollect(0.05f, &m_list);
    MoveTo(blade, {HUGE_VALF, 0, 0}, 0.05f);
    m_list.Truncate(0);
    EXPECT_FALSE(AvStreakCollect(0.05f, &m_list));
    EXPECT_EQ(0u, AvStreakCount());
    AvStreakInfo info;
    EXPECT_TRUE(AvStreakGetInfo(streak, &info));      // the handle still holds it
    HandleClose(streak);
    HandleClose(blade);
}
