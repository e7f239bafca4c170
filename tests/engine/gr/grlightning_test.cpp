// Lightning: sources fire on their timers at the targets their masks allow
// (an advance of 3 s counts as 1 s), every strike and flicker draws its
// random numbers in a fixed number, bolts follow their moved sources and
// targets, and the ribbons have the announced counts, faces and colours.
// A target mask that meets no enabled target, an interval of 0 given to
// SetSource and a bolt whose ends coincide are handled without a division,
// a hang or a NaN.
#include "engine/gr/grlightning.h"

#include <math.h>
#include <stdlib.h>
#include <vector>

#include "base/rtl/handle.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

typedef GrLightning::Vertex LightningV;

class GrLightningTest : public GrTest {
protected:
    void TearDown() override {
        for (HGrLightning h : m_handles)
            HandleClose(h);
        m_handles.clear();
        GrTest::TearDown();
    }
    // Bolts that live 10 s, no flicker unless asked.
    HGrLightning Make(unsigned numSegments, float flicker = 0.0f, float jitter = 0.0f, unsigned flags = 0,
                      float lifetimeMax = 10.0f) {
        const float life[2] = {lifetimeMax, lifetimeMax};
        HGrLightning h = GrLightningCreate(0, life, flicker, numSegments, 0.0f, 2.0f, 0.5f, jitter, flags);
        if (h)
            m_handles.push_back(h);
        return h;
    }
    // The eye at (0, 0, -10), the geometry at the origin.
    void Output(GrLightning* l, std::vector<LightningV>* v, std::vector<uint16_t>* i, unsigned flags = 0) {
        GrMatrix world, view;
        GrMatrixIdentity(&world);
        GrMatrixIdentity(&view);
        view.m[2][3] = 10.0f;
        v->assign(l->GetVertexCount(), LightningV{});
        i->assign(l->GetIndexCount(), 0);
        unsigned pretransformed = 7;
        l->OutputVertices((unsigned)v->size(), v->data(), l->GetVertexFvf(), (unsigned)i->size(), i->data(), &world,
                          &view, &pretransformed, flags);
        EXPECT_EQ(pretransformed, 0u);
    }
    std::vector<HGrLightning> m_handles;
};

const float NONE[2] = {0.0f, 0.0f};

// The generator's value after skipping n draws from seed.
int After(unsigned seed, unsigned n) {
    srand(seed);
    for (unsigned k = 0; k < n; ++k)
        rand();
    return rand();
}

TEST_F(GrLightningTest, CreationAndHandle) {
    HGrLightning h = Make(3);
    ASSERT_TRUE(h);
    EXPECT_STREQ(static_cast<const HandleRec*>(static_cast<const void*>(h))->typeName, "HGrLightning");
    GrLightning* l = IGrLightningResolve(h);
    EXPECT_EQ(l->GetVertexFvf(), 0x109u);
    EXPECT_EQ(l->m_colors.Count(), 1u);
    EXPECT_EQ(l->m_colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(l->GetVertexCount(), 0u);

    // No interior point: refused, no handle.
    AssertCapture capture;
    EXPECT_EQ(Make(0), nullptr);
    EXPECT_TRUE(capture.saw("numSegments >= 1"));
}

TEST_F(GrLightningTest, TimersFireAndLongStepsCountAsOneSecond) {
    HGrLightning h = Make(1);
    GrLightning* l = IGrLightningResolve(h);
    MathVec3 s = {0, 0, 0}, t = {0, 10, 0};
    srand(3);
    ASSERT_EQ(GrLightningAddSource(h, GR_LIGHTNING_END_SPHERE, 0.25f, NONE, &s, 1), 0u);
    ASSERT_EQ(GrLightningAddTarget(h, GR_LIGHTNING_END_SPHERE, NONE, &t), 0u);
    float t0 = l->m_sources[0].timer;
    EXPECT_GE(t0, 0.0f);
    EXPECT_LE(t0, 0.25f);

    EXPECT_NE(GrLightningAdvance(h, 3.0f, 1, 1), 0);
    float t1 = l->m_sources[0].timer;
    unsigned strikes = (unsigned)lroundf((t0 + 1.0f - t1) / 0.25f);
    EXPECT_GT(t1, 0.0f);
    EXPECT_LE(t1, 0.25f);
    EXPECT_GE(strikes, 3u);
    EXPECT_LE(strikes, 4u);
    EXPECT_EQ(l->m_bolts.Count(), strikes);
    // numSegments 1: four vertices and six indices per bolt.
    EXPECT_EQ(l->GetVertexCount(), 4 * strikes);
    EXPECT_EQ(l->GetIndexCount(), 6 * strikes);

    // A timer exactly at the interval waits until it grows past it.
    l->m_sources[0].timer = 0.25f;
    GrLightningAdvance(h, 0.0f, 1, 1);
    EXPECT_EQ(l->m_bolts.Count(), strikes);
    GrLightningAdvance(h, 0.001f, 1, 1);
    EXPECT_EQ(l->m_bolts.Count(), strikes + 1);

    // Disabled targets: timers run, nothing strikes.  A disabled source's
    // timer stands still.
    float before = l->m_sources[0].timer;
    GrLightningAdvance(h, 0.3f, 1, 0);
    EXPECT_EQ(l->m_bolts.Count(), strikes + 1);
    EXPECT_NE(l->m_sources[0].timer, before);
    before = l->m_sources[0].timer;
    GrLightningAdvance(h, 0.5f, 0, 1);
    EXPECT_EQ(l->m_sources[0].timer, before);

    // Bolts die once their age passes their lifetime.
    for (int k = 0; k < 12; ++k)
        GrLightningAdvance(h, 1.0f, 0, 0);
    EXPECT_EQ(GrLightningAdvance(h, 1.0f, 0, 0), 0);
    EXPECT_EQ(l->m_bolts.Count(), 0u);
    EXPECT_EQ(l->m_freePoints.Count(), strikes + 1);        // buffers kept for reuse
}

TEST_F(GrLightningTest, TargetChoiceAndItsDraws) {
    HGrLightning h = Make(3);
    GrLightning* l = IGrLightningResolve(h);
    MathVec3 s = {0, 0, 0};
    GrLightningAddSource(h, GR_LIGHTNING_END_SPHERE, 0.9f, NONE, &s, 0x5);
    for (int k = 0; k < 3; ++k) {
        MathVec3 t = {(float)k, 10, 0};
        GrLightningAddTarget(h, GR_LIGHTNING_END_SPHERE, NONE, &t);
    }
    // Targets 0 and 2 only, both hit over many strikes.
    unsigned hits[3] = {};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        srand(seed);
        l->m_sources[0].timer = 0.0f;
        GrLightningAdvance(h, 1.0f, 1, 0x7);
        hits[l->m_bolts.Top().target]++;
        // One draw for the target, two per interior point, one for the
        // phase: zero-size ends and a fixed lifetime draw nothing.
        int next = rand();
        EXPECT_EQ(next, After(seed, 1 + 2 * 3 + 1)) << seed;
    }
    EXPECT_GT(hits[0], 0u);
    EXPECT_EQ(hits[1], 0u);
    EXPECT_GT(hits[2], 0u);

    // A mask that meets no enabled target: no strike, no draw.
    srand(9);
    l->m_sources[0].timer = 0.0f;
    GrLightningAdvance(h, 1.0f, 1, 0x2);
    EXPECT_GT(l->m_bolts.Top().age, 0.0f);                  // no new bolt
    int next = rand();
    EXPECT_EQ(next, After(9, 0));
}

TEST_F(GrLightningTest, SubdivisionBoundsAndFlicker) {
    struct {
        unsigned numSegments;
        float flicker;
    } cases[] = {{1, 0.0f}, {6, 0.0f}, {6, 10.0f}};
    for (auto& k : cases) {
        HGrLightning h = Make(k.numSegments, k.flicker, 0.5f);
        GrLightning* l = IGrLightningResolve(h);
        MathVec3 s = {0, 0, 0}, t = {0, 10, 0};
        srand(21);
        GrLightningAddSource(h, GR_LIGHTNING_END_SPHERE, 0.9f, NONE, &s, 1);
        GrLightningAddTarget(h, GR_LIGHTNING_END_SPHERE, NONE, &t);
        l->m_sources[0].timer = 0.0f;
        GrLightningAdvance(h, 1.0f, 1, 1);
        ASSERT_EQ(l->m_bolts.Count(), 1u);
        const float* p = l->m_bolts[0].points;
        unsigned last = k.numSegments + 1;
        EXPECT_EQ(p[0], 0.0f);
        EXPECT_EQ(p[1], 0.0f);
        EXPECT_EQ(p[2 * last], 0.0f);
        EXPECT_EQ(p[2 * last + 1], 0.0f);
        // Each displacement stays within the sum of the amplitudes above it:
        // m / numSegments x jitter, m halving from numSegments + 1.
        float bound = 0.0f;
        for (unsigned m = last; m > 1; m -= m / 2)
            bound += (float)m / (float)k.numSegments * 0.5f;
        for (unsigned i = 1; i < last; ++i) {
            EXPECT_LE(fabsf(p[2 * i]), bound + 1e-5f);
            EXPECT_LE(fabsf(p[2 * i + 1]), bound + 1e-5f);
        }
        if (k.numSegments == 1) {
            EXPECT_LE(bound, 2.0f * 0.5f);
        }
        EXPECT_GE(l->m_bolts[0].phase, 0.0f);
        EXPECT_LE(l->m_bolts[0].phase, 1.0f);

        std::vector<float> first(p, p + 2 * last + 2);
        GrLightningAdvance(h, 0.15f, 0, 0);
        std::vector<float> later(p, p + 2 * last + 2);
        if (k.flicker > 0.0f) {
            EXPECT_NE(first, later);                    // reshaped at the flicker
            EXPECT_GE(l->m_flickerOffset, -1.0f);
            EXPECT_LE(l->m_flickerOffset, 1.0f);
            EXPECT_NEAR(l->m_flickerCountdown, 0.1f, 1e-6f);
        } else {
            EXPECT_EQ(first, later);
        }
    }
}

TEST_F(GrLightningTest, MovedSourcesAndTargetsDragTheirBolts) {
    HGrLightning h = Make(2, 0.0f, 0.3f);
    GrLightning* l = IGrLightningResolve(h);
    MathVec3 s = {0, 0, 0}, t = {0, 10, 0};
    GrLightningAddSource(h, GR_LIGHTNING_END_HEMISPHERE, 0.9f, NONE, &s, 1);
    GrLightningAddTarget(h, GR_LIGHTNING_END_SPHERE, NONE, &t);
    l->m_sources[0].timer = 0.0f;
    GrLightningAdvance(h, 1.0f, 1, 1);
    ASSERT_EQ(l->m_bolts.Count(), 1u);
    // A hemispherical end of zero range is the source point itself.
    EXPECT_EQ(l->m_bolts[0].start.x, 0.0f);
    EXPECT_EQ(l->m_bolts[0].start.y, 0.0f);
    std::vector<float> shape(l->m_bolts[0].points, l->m_bolts[0].points + 8);

    MathVec3 s2 = {3, 1, 0}, t2 = {-2, 12, 0};
    GrLightningSetSource(h, 0, GR_LIGHTNING_END_SPHERE, 1.0f, NONE, &s2, 1);
    GrLightningSetTarget(h, 0, GR_LIGHTNING_END_SPHERE, NONE, &t2);
    EXPECT_EQ(l->m_bolts[0].start.x, 3.0f);
    EXPECT_EQ(l->m_bolts[0].start.y, 1.0f);
    EXPECT_EQ(l->m_bolts[0].end.x, -2.0f);
    EXPECT_EQ(l->m_bolts[0].end.y, 12.0f);
    EXPECT_EQ(std::vector<float>(l->m_bolts[0].points, l->m_bolts[0].points + 8), shape);

    // An interval of 0 is raised as when the source was added: the advance
    // ends, at most 100 bolts per second.
    GrLightningSetSource(h, 0, GR_LIGHTNING_END_SPHERE, 0.0f, NONE, &s2, 1);
    EXPECT_EQ(l->m_sources[0].interval, 0.01f);
    l->m_sources[0].timer = 0.0f;
    GrLightningAdvance(h, 1.0f, 1, 1);
    EXPECT_LE(l->m_bolts.Count(), 1u + 100u);
    EXPECT_GE(l->m_bolts.Count(), 1u + 99u);

    AssertCapture capture;
    GrLightningSetSource(h, 1, 0, 1.0f, NONE, &s2, 1);
    EXPECT_TRUE(capture.saw("index < m_sources.Count()"));
}

TEST_F(GrLightningTest, TargetLimitShapesAndRangesFromFiles) {
    HGrLightning h = Make(1);
    MathVec3 p = {0, 0, 0};
    for (unsigned k = 0; k < 32; ++k)
        EXPECT_EQ(GrLightningAddTarget(h, GR_LIGHTNING_END_RING, NONE, &p), k);
    TestLogLines log;
    EXPECT_EQ(GrLightningAddTarget(h, GR_LIGHTNING_END_RING, NONE, &p), 0xFFFFFFFFu);
    EXPECT_EQ(IGrLightningResolve(h)->m_targets.Count(), 32u);
    EXPECT_EQ(GrLightningAddSource(h, 9, 1.0f, NONE, &p, 1), 0u);
    EXPECT_EQ(IGrLightningResolve(h)->m_sources[0].shape, (unsigned)GR_LIGHTNING_END_SPHERE);
    EXPECT_TRUE(log.Saw(L"end shape 9"));
    // A reversed range from the file: its minimum, no assertion.
    AssertCapture capture;
    const float reversed[2] = {2.0f, 1.0f};
    EXPECT_EQ(GrLightningAddSource(h, GR_LIGHTNING_END_RING, 1.0f, reversed, &p, 1), 1u);
    EXPECT_EQ(IGrLightningResolve(h)->m_sources[1].range.min, 2.0f);
    EXPECT_EQ(IGrLightningResolve(h)->m_sources[1].range.size, 0.0f);
    EXPECT_TRUE(log.Saw(L"reversed"));
    EXPECT_EQ(capture.count(), 0u);
}

TEST_F(GrLightningTest, RibbonsFaceTheEye) {
    HGrLightning h = Make(1, 0.0f, 0.0f, 0, 1.0f);
    GrLightning* l = IGrLightningResolve(h);
    MathVec3 s = {0, 0, 0}, t = {0, 10, 0};
    GrLightningAddSource(h, GR_LIGHTNING_END_SPHERE, 0.9f, NONE, &s, 1);
    GrLightningAddTarget(h, GR_LIGHTNING_END_SPHERE, NONE, &t);
    const float times[2] = {0.0f, 1.0f};
    const uint32_t colours[2] = {0xFF204060u, 0x00000000u};
    GrLightningSetColorRamp(h, 2, times, colours);
    EXPECT_EQ(l->m_colors.Count(), 16u);
    l->m_sources[0].timer = 0.0f;
    GrLightningAdvance(h, 1.0f, 1, 1);
    ASSERT_EQ(l->m_bolts.Count(), 1u);
    l->m_bolts[0].age = 0.0f;

    std::vector<LightningV> v;
    std::vector<uint16_t> i;
    Output(l, &v, &i);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(i, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    EXPECT_EQ(v[0].y, 0.0f);
    EXPECT_EQ(v[0].v, 0.5f);
    EXPECT_EQ(v[3].y, 10.0f);
    // The middle pair: halfway up, half a width to each side across the
    // view (the eye looks along z).
    EXPECT_NEAR(v[1].y, 5.0f, 1e-5f);
    EXPECT_NEAR(v[1].x, 0.5f, 5e-3f);
    EXPECT_NEAR(v[2].x, -0.5f, 5e-3f);
    EXPECT_EQ(v[1].z, 0.0f);
    EXPECT_EQ(v[1].v, 0.0f);
    EXPECT_EQ(v[2].v, 1.0f);
    // Texture: length 10 over two steps of texture length 2.
    EXPECT_NEAR(v[1].u - v[0].u, 2.5f, 1e-5f);
    EXPECT_NEAR(v[3].u - v[0].u, 5.0f, 1e-5f);
    for (const LightningV& x : v)
        EXPECT_EQ(x.color, 0xFF204060u);

    // The material's halving bit; and drawing twice gives the same bolt.
    std::vector<LightningV> half;
    Output(l, &half, &i, 0x2000);
    EXPECT_EQ(half[0].color, 0x7F102030u);
    std::vector<LightningV> again;
    srand(4);
    Output(l, &again, &i);
    EXPECT_EQ(memcmp(again.data(), v.data(), v.size() * sizeof(LightningV)), 0);
    int next = rand();
    EXPECT_EQ(next, After(4, 0));

    // Age picks the table entry.
    l->m_bolts[0].age = 1.0f;
    Output(l, &v, &i);
    EXPECT_EQ(v[0].color, 0u);

    // Counts that disagree write nothing.
    AssertCapture capture;
    unsigned pre;
    GrMatrix m;
    GrMatrixIdentity(&m);
    l->OutputVertices(2, v.data(), 0x109, 6, i.data(), &m, &m, &pre, 0);
    EXPECT_EQ(capture.count(), 1u);
}

TEST_F(GrLightningTest, BoltsWithCoincidentEndsAreWrittenCollapsed) {
    HGrLightning h = Make(3, 0.0f, 0.4f, GR_LIGHTNING_BOLT_PHASE);
    GrLightning* l = IGrLightningResolve(h);
    MathVec3 p = {1, 2, 3};
    GrLightningAddSource(h, GR_LIGHTNING_END_SPHERE, 0.9f, NONE, &p, 1);
    GrLightningAddTarget(h, GR_LIGHTNING_END_SPHERE, NONE, &p);
    // And a bolt on the line of sight: its side vector has no length.
    MathVec3 eyeward = {0, 0, -5};
    GrLightningAddTarget(h, GR_LIGHTNING_END_SPHERE, NONE, &eyeward);
    GrLightningAddSource(h, GR_LIGHTNING_END_SPHERE, 0.9f, NONE, &p, 2);
    l->m_sources[0].timer = l->m_sources[1].timer = 0.0f;
    GrLightningAdvance(h, 1.0f, 3, 3);
    ASSERT_EQ(l->m_bolts.Count(), 2u);
    l->m_bolts[0].start = l->m_bolts[0].end = {1, 2, -13};
    l->m_bolts[1].start = {0, 0, 0};
    l->m_bolts[1].end = {0, 0, -5};

    std::vector<LightningV> v;
    std::vector<uint16_t> i;
    Output(l, &v, &i);
    ASSERT_EQ(v.size(), 2u * 8u);
    ASSERT_EQ(i.size(), 2u * 18u);
    for (const LightningV& x : v) {
        EXPECT_TRUE(isfinite(x.x) && isfinite(x.y) && isfinite(x.z) && isfinite(x.u) && isfinite(x.v));
    }
    for (unsigned k = 0; k < 8; ++k) {
        EXPECT_EQ(v[k].x, 1.0f);
        EXPECT_EQ(v[k].z, -13.0f);
    }
    for (uint16_t x : i)
        EXPECT_LT(x, 16u);
}

}  // namespace
