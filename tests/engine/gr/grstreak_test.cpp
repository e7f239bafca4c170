// Streaks: the ring's capacity and the refused emitters, segments dropped
// by time and by distance on the curve between positions, fading and the
// catch-up that keeps the ring within its capacity, the bound that follows
// one move behind, and ribbons with solid or fading alpha, fixed or moving
// texture and indices that stay within each emitter's vertices.
#include "engine/gr/grstreak.h"

#include <math.h>
#include <vector>

#include "base/rtl/handle.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

typedef GrStreak::Vertex V;

class GrStreakTest : public GrTest {
protected:
    void TearDown() override {
        for (HGrStreak h : m_handles)
            HandleClose(h);
        m_handles.clear();
        GrTest::TearDown();
    }
    HGrStreak Make() {
        HGrStreak h = GrStreakCreate(0);
        m_handles.push_back(h);
        return h;
    }
    static void Move(HGrStreak h, unsigned e, float step, MathVec3 a, MathVec3 b, MathVec3 va = {0, 0, 0}) {
        GrStreakMoveEmitter(h, e, step, &a, &va, &b, &va);
    }
    static void Output(GrStreak* s, std::vector<V>* v, std::vector<uint16_t>* i, unsigned flags = 0) {
        GrMatrix m;
        GrMatrixIdentity(&m);
        v->assign(s->GetVertexCount(), V{});
        i->assign(s->GetIndexCount(), 0);
        unsigned pretransformed = 7;
        s->OutputVertices((unsigned)v->size(), v->data(), s->GetVertexFvf(), (unsigned)i->size(), i->data(), &m, &m,
                          &pretransformed, flags);
        EXPECT_EQ(pretransformed, 0u);
    }
    static const StreakSegment& Seg(const StreakEmitter* e, unsigned k) {
        return e->segments[(e->head + k) % e->capacity];
    }
    std::vector<HGrStreak> m_handles;
};

TEST_F(GrStreakTest, CapacityAndRefusedEmitters) {
    HGrStreak h = Make();
    EXPECT_STREQ(static_cast<const HandleRec*>(static_cast<const void*>(h))->typeName, "HGrStreak");
    ASSERT_EQ(GrStreakAddEmitter(h, 1.0f, 0.1f, 1.0f, 0), 0u);
    GrStreak* s = IGrStreakResolve(h);
    EXPECT_EQ(s->m_emitters[0]->capacity, 13u);
    EXPECT_EQ(s->m_emitters[0]->color, 0xFFFFFFFFu);

    struct {
        float life, period;
    } bad[] = {{1.0f, 0.0f}, {0.0f, 0.1f}, {-1.0f, 0.1f}, {1.0f, -0.5f}, {NAN, 0.1f}, {1000.0f, 0.0001f}};
    AssertCapture capture;
    for (auto& k : bad) {
        TestLogLines log;
        EXPECT_EQ(GrStreakAddEmitter(h, k.life, k.period, 1.0f, 0), 0xFFFFFFFFu) << k.life << " " << k.period;
        EXPECT_TRUE(log.Saw(L"Streak emitter refused"));
    }
    EXPECT_EQ(capture.count(), 0u);
    EXPECT_EQ(s->m_emitters.Count(), 1u);
}

TEST_F(GrStreakTest, TimeModeDropsFadesAndStaysInItsRing) {
    HGrStreak h = Make();
    GrStreakAddEmitter(h, 1.0f, 0.1f, 1.0f, 0);
    GrStreak* s = IGrStreakResolve(h);
    const StreakEmitter* e = s->m_emitters[0];

    // A first move shorter than the period leaves only the tip.
    Move(h, 0, 0.05f, {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(e->count, 1u);
    EXPECT_EQ(s->GetVertexCount(), 2u);
    EXPECT_EQ(s->GetIndexCount(), 0u);

    unsigned most = 0;
    for (unsigned step = 1; step <= 80; ++step) {
        float x = 0.1f * (float)step;
        Move(h, 0, 0.07f, {x, 0, 0}, {x, 1, 0});
        ASSERT_LE(e->count, e->capacity);
        EXPECT_EQ(s->m_totalSegments, e->count);
        EXPECT_EQ(Seg(e, e->count - 1).fade, 1.0f);
        EXPECT_EQ(Seg(e, e->count - 1).a.x, x);
        for (unsigned k = 0; k + 1 < e->count; ++k) {
            EXPECT_GE(Seg(e, k).fade, 0.0f);
            EXPECT_LE(Seg(e, k).fade, Seg(e, k + 1).fade);
            // Dropped on the line walked, behind the tip.
            EXPECT_LE(Seg(e, k).a.x, Seg(e, k + 1).a.x + 1e-5f);
        }
        most = e->count > most ? e->count : most;
    }
    // Segments of one second at 0.1 s, plus the tip.
    EXPECT_GE(most, 10u);
    EXPECT_EQ(s->GetIndexCount(), 6 * (e->count - 1));

    // A move of 0 s ages and drops nothing; the tip moves.
    std::vector<float> fades;
    for (unsigned k = 0; k < e->count; ++k)
        fades.push_back(Seg(e, k).fade);
    unsigned count = e->count;
    Move(h, 0, 0.0f, {50, 0, 0}, {50, 1, 0});
    EXPECT_EQ(e->count, count);
    for (unsigned k = 0; k + 1 < e->count; ++k)
        EXPECT_EQ(Seg(e, k).fade, fades[k]);
    EXPECT_EQ(Seg(e, e->count - 1).a.x, 50.0f);
    EXPECT_EQ(e->previousA.x, 8.0f);
    EXPECT_EQ(e->currentA.x, 50.0f);

    // A long step catches up: only what is still within the life is dropped.
    Move(h, 0, 30.0f, {60, 0, 0}, {60, 1, 0});
    EXPECT_LE(e->count, e->capacity);
    EXPECT_GE(e->count, 10u);
}

TEST_F(GrStreakTest, DistanceModeDropsByTheWayWalked) {
    HGrStreak h = Make();
    GrStreakAddEmitter(h, 1.0f, 0.1f, 1.0f, GR_STREAK_BY_DISTANCE);
    GrStreak* s = IGrStreakResolve(h);
    const StreakEmitter* e = s->m_emitters[0];
    Move(h, 0, 0.5f, {0, 0, 0}, {0, 1, 0});
    Move(h, 0, 0.5f, {0, 0, 0}, {0, 1, 0});
    // Standing still: nothing dropped, nothing fades.
    EXPECT_EQ(e->count, 2u);
    EXPECT_EQ(Seg(e, 0).fade, 1.0f);
    // 0.35 units: three segments between the old and the new position.
    Move(h, 0, 0.5f, {0.35f, 0, 0}, {0.35f, 1, 0});
    EXPECT_EQ(e->count, 2u + 3u);
    for (unsigned k = 2; k < 4; ++k) {
        EXPECT_GT(Seg(e, k).a.x, 0.0f);
        EXPECT_LT(Seg(e, k).a.x, 0.35f);
    }
    EXPECT_NEAR(e->dropAccumulator, 0.05f, 1e-5f);
    EXPECT_NEAR(Seg(e, 0).fade, 1.0f - 0.35f, 1e-5f);
}

TEST_F(GrStreakTest, BoundFollowsOneMoveBehind) {
    HGrStreak h = Make();
    GrStreak* s = IGrStreakResolve(h);
    // No emitters, or none that moved: no bound.
    s->m_bound.m_sphereRadius = 5.0f;
    GrStreakUpdateBound(h);
    EXPECT_EQ(s->m_bound.m_sphereRadius, 0.0f);
    GrStreakAddEmitter(h, 1.0f, 0.1f, 1.0f, 0);
    GrStreakUpdateBound(h);
    EXPECT_EQ(s->m_bound.m_sphereRadius, 0.0f);

    const StreakEmitter* e = s->m_emitters[0];
    Move(h, 0, 0.05f, {0, 0, 0}, {0, 1, 0});
    // Segments dropped with a velocity have moved off the line; the bound
    // takes them at the next move.
    Move(h, 0, 0.25f, {1, 0, 0}, {1, 1, 0}, {0, 0, 4});
    EXPECT_GT(e->count, 2u);
    EXPECT_EQ(e->boundMax.z, 0.0f);
    EXPECT_EQ(e->boundMin.x, 0.0f);
    EXPECT_EQ(e->boundMax.x, 1.0f);
    Move(h, 0, 0.0f, {1, 0, 0}, {1, 1, 0});
    EXPECT_GT(e->boundMax.z, 0.0f);
    GrStreakUpdateBound(h);
    EXPECT_NEAR(s->m_bound.m_center.x, 0.5f, 1e-5f);
    EXPECT_NEAR(s->m_bound.m_boxExtent.y, 0.5f, 1e-5f);
    EXPECT_NEAR(s->m_bound.m_boxExtent.z, e->boundMax.z * 0.5f, 1e-5f);
}

TEST_F(GrStreakTest, RibbonAlphaTextureAndIndices) {
    HGrStreak h = Make();
    GrStreak* s = IGrStreakResolve(h);
    // Emitter 0 never moves: it has no vertices, and emitter 1's indices
    // start at 0.
    GrStreakAddEmitter(h, 1.0f, 0.1f, 2.0f, 0);
    GrStreakAddEmitter(h, 1.0f, 0.1f, 2.0f, 0);
    GrStreakAddEmitter(h, 1.0f, 0.1f, 2.0f, GR_STREAK_SOLID | GR_STREAK_FIXED_TEXTURE);
    const uint32_t colour = 0x80FF8040u;
    GrStreakSetEmitterColor(h, 1, &colour);
    GrStreakSetEmitterColor(h, 2, &colour);
    for (unsigned e = 1; e <= 2; ++e) {
        Move(h, e, 0.05f, {0, 0, 0}, {0, 1, 0});
        Move(h, e, 0.3f, {1, 0, 0}, {1, 1, 0});
    }
    unsigned c1 = s->m_emitters[1]->count, c2 = s->m_emitters[2]->count;
    ASSERT_GE(c1, 3u);

    std::vector<V> v;
    std::vector<uint16_t> i;
    Output(s, &v, &i);
    ASSERT_EQ(v.size(), 2u * (c1 + c2));
    ASSERT_EQ(i.size(), 6u * (c1 - 1 + c2 - 1));
    EXPECT_EQ((std::vector<uint16_t>(i.begin(), i.begin() + 6)), (std::vector<uint16_t>{0, 2, 3, 0, 3, 1}));
    for (unsigned k = 0; k < 6 * (c1 - 1); ++k)
        EXPECT_LT(i[k], 2 * c1);
    for (unsigned k = 6 * (c1 - 1); k < i.size(); ++k) {
        EXPECT_GE(i[k], 2 * c1);
        EXPECT_LT(i[k], 2 * (c1 + c2));
    }

    // Fading alpha: the tip has the colour's, older segments less; the tip's
    // texture is at 1.
    const V* tip = &v[2 * (c1 - 1)];
    EXPECT_EQ(tip[0].color, colour);
    EXPECT_EQ(tip[0].u, 1.0f);
    EXPECT_EQ(tip[0].v, 0.0f);
    EXPECT_EQ(tip[1].v, 1.0f);
    EXPECT_LT(v[0].color >> 24, 0x80u);
    EXPECT_EQ(v[0].color & 0xFFFFFF, colour & 0xFFFFFF);
    EXPECT_LT(v[0].u, 1.0f);
    // Solid: alpha 255 everywhere; fixed texture: position over life times
    // scale.
    const StreakEmitter* e2 = s->m_emitters[2];
    for (unsigned k = 2 * c1; k < v.size(); ++k)
        EXPECT_EQ(v[k].color >> 24, 0xFFu);
    EXPECT_NEAR(v[2 * c1 + 2].u, Seg(e2, 1).texturePosition * 2.0f, 1e-6f);

    // Halved by the material.
    Output(s, &v, &i, 0x2000);
    EXPECT_EQ(v[2 * (c1 - 1)].color, 0x407F4020u);
}

}  // namespace
