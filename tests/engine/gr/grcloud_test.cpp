// Particle clouds: the generator is seeded on the advancing thread and the
// tests check counts, bounds and worked figures: the catch-up of a long
// step, exact motion under constant acceleration, removal by the last
// particle, obstacles, the draw order of one particle replayed, the shapes'
// reach, the ramps, the reserve rule, the written vertices and indices, and
// the model emitter's refusals of submodels it cannot use.  Values a model
// file may carry are refused with a log line, never an assertion.
#include "engine/gr/grcloud.h"

#include <math.h>
#include <stdlib.h>
#include <algorithm>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grstage.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

const float CLOUD_PI = 3.14159265f;
const float ZERO2[2] = {0, 0};
const float ZERO3[3] = {0, 0, 0};

class GrCloudTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    }
    void TearDown() override {
        for (void* h : m_handles)
            HandleClose(h);
        m_handles.clear();
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrTest::TearDown();
    }
    HGrCloud Cloud(float lifeMin, float lifeMax, unsigned flags = 0, float size = 1.0f, const float* accel = ZERO3,
                   float drag = 0.0f) {
        const float life[2] = {lifeMin, lifeMax};
        HGrCloud c = GrCloudCreate(0, size, ZERO3, accel, drag, life, 0.0f, nullptr, flags);
        if (c)
            m_handles.push_back(c);
        return c;
    }
    struct EmitterDesc {
        unsigned shape = GR_CLOUD_EMITTER_LINE;
        float period = 1.0f;
        float extent[2] = {0, 0};
        float velocity[3] = {0, 0, 0};
        float inherit[2] = {0, 0};
        float radial[2] = {0, 0};
        float random[2] = {0, 0};
        float mass[2] = {1, 1};
    };
    unsigned Emitter(HGrCloud c, const EmitterDesc& d) {
        return GrCloudAddEmitter(c, d.shape, d.period, d.extent, d.velocity, d.inherit, d.radial, d.random, d.mass);
    }
    static GrCloud* Obj(HGrCloud c) { return dynamic_cast<GrCloud*>(IGrGeometryResolve(c)); }
    static int Advance(HGrCloud c, float dt, unsigned enabled = 1) {
        std::vector<unsigned> enables(enabled, 1);
        return GrCloudAdvance(c, dt, ZERO3, enabled, enables.data());
    }
    // The vertices and indices the back end would be given.
    struct Output {
        std::vector<CloudVertex> v;
        std::vector<uint16_t> i;
        unsigned pre = 0;
    };
    static Output Draw(HGrCloud c, unsigned materialFlags = 0, const GrMatrix* world = nullptr,
                       const GrMatrix* view = nullptr) {
        GrCloud* g = Obj(c);
        GrMatrix identity;
        GrMatrixIdentity(&identity);
        Output o;
        o.v.resize(g->GetVertexCount());
        o.i.resize(g->GetIndexCount());
        EXPECT_EQ(g->GetVertexFvf(), 0x109u);
        g->OutputVertices((unsigned)o.v.size(), o.v.data(), g->GetVertexFvf(), (unsigned)o.i.size(), o.i.data(),
                          world ? world : &identity, view ? view : &identity, &o.pre, materialFlags);
        return o;
    }
    // A particle placed directly, living 10 s.
    static CloudParticle Particle(MathVec3 pos, MathVec3 vel, float age = 0.0f, float lifetime = 10.0f) {
        CloudParticle p = {};
        p.position = pos;
        p.velocity = vel;
        p.inverseMass = 1.0f;
        p.age = age;
        p.lifetime = lifetime;
        return p;
    }

    std::vector<void*> m_handles;
};

float Len(const MathVec3& v) {
    return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
}

TEST_F(GrCloudTest, CreationAndEmittersRefuseWhatAFileMayHold) {
    HGrCloud c = Cloud(1, 1);
    ASSERT_TRUE(c);
    EXPECT_STREQ(static_cast<HandleRec*>((void*)c)->typeName, "HGrCloud");
    GrCloud* g = Obj(c);
    EXPECT_EQ(g->m_colorTable.Count(), 1u);
    EXPECT_EQ(g->m_colorTable[0], 0xFFFFFFFFu);
    EXPECT_EQ(g->GetVertexCount(), 0u);
    EXPECT_EQ(g->m_transformCount, 1u);

    AssertCapture capture;                      // nothing below may assert
    const float badLife[2] = {0, 1}, inverted[2] = {2, 1};
    EXPECT_FALSE(GrCloudCreate(0, 1, ZERO3, ZERO3, 0, badLife, 0, nullptr, 0));
    EXPECT_FALSE(GrCloudCreate(0, 1, ZERO3, ZERO3, 0, inverted, 0, nullptr, 0));
    const float life[2] = {1, 1};
    EXPECT_FALSE(GrCloudCreate(0, 1, ZERO3, ZERO3, 0, life, 0.5f, nullptr, 0));   // rebirth without a cloud

    struct {
        const char* name;
        unsigned shape;
        float period;
        float extentMax;
        float massMin;
    } refused[] = {
        {"unknown shape", 5, 1, 0, 1},
        {"period 0", GR_CLOUD_EMITTER_LINE, 0, 0, 1},
        {"period NaN", GR_CLOUD_EMITTER_LINE, NAN, 0, 1},
        {"mass 0", GR_CLOUD_EMITTER_LINE, 1, 0, 0},
        {"inverted extent", GR_CLOUD_EMITTER_LINE, 1, -1, 1},
    };
    for (auto& k : refused) {
        EmitterDesc d;
        d.shape = k.shape;
        d.period = k.period;
        d.extent[1] = k.extentMax;
        d.mass[0] = k.massMin;
        EXPECT_EQ(Emitter(c, d), 0xFFFFFFFFu) << k.name;
    }
    const unsigned twelve[1] = {0};
    GrCloudSetEmitterModel(c, 0xFFFFFFFFu, nullptr, 1, twelve);
    GrCloudSetFlipbook(c, 0, 2, 0, 4, 10);
    GrCloudSetFlipbook(c, 2, 2, 0, 0, 10);
    GrCloudSetFlipbook(c, 2, 2, 0, 4, -1);
    EXPECT_EQ(g->m_flipbook, nullptr);
    EXPECT_EQ(g->m_flags, 0u);
    GrCloudSetColorRamp(c, 0, nullptr, nullptr);
    EXPECT_EQ(capture.count(), 0u);
    EXPECT_EQ(g->m_emitterArray.Count(), 0u);

    // A rebirth cloud is kept alive by the cloud that names it.
    HGrCloud rebirth = GrCloudCreate(0, 1, ZERO3, ZERO3, 0, life, 0, nullptr, 0);
    HGrCloud parent = GrCloudCreate(0, 1, ZERO3, ZERO3, 0, life, 0.25f, rebirth, GR_CLOUD_ROTATED_QUADS);
    ASSERT_TRUE(parent);
    GrCloud* p = Obj(parent);
    GrCloud* r = Obj(rebirth);
    EXPECT_EQ(p->m_rebirthProbability, 8192u);
    EXPECT_EQ(p->m_flags, (uint32_t)(GR_CLOUD_ROTATED_QUADS | GR_CLOUD_QUAD_GEOMETRY));
    HandleClose(rebirth);
    EXPECT_EQ(p->m_rebirthCloud, r);
    EXPECT_EQ(r->m_refCount, 1);
    HandleClose(parent);
}

TEST_F(GrCloudTest, ReserveFollowsEachEmittersSteadyCount) {
    HGrCloud c = Cloud(1, 1);
    EmitterDesc d;
    d.period = 0.1f;                             // 10 alive, room for 11
    Emitter(c, d);
    EXPECT_GE(Obj(c)->m_particleArray.Alloc(), 11u);
    d.period = 1e-9f;                            // capped at 128, no assertion
    {
        AssertCapture capture;
        EXPECT_EQ(Emitter(c, d), 1u);
        EXPECT_EQ(capture.count(), 0u);
    }
    EXPECT_GE(Obj(c)->m_particleArray.Alloc(), 139u);
}

TEST_F(GrCloudTest, LongStepIsCutToTheLastLifetime) {
    // Period 0.1 s, lifetime 1 s, one step of 5 s: the accumulator of 5.1 s
    // is cut to about 1 s, so about ten are born, aged over the last second.
    HGrCloud c = Cloud(1, 1);
    EmitterDesc d;
    d.period = 0.1f;
    Emitter(c, d);
    srand(1);
    EXPECT_TRUE(Advance(c, 5.0f));
    GrCloud* g = Obj(c);
    unsigned n = g->m_particleArray.Count();
    EXPECT_GE(n, 9u);
    EXPECT_LE(n, 11u);
    float youngest = 1, oldest = 0;
    for (const CloudParticle& p : g->m_particleArray) {
        youngest = std::min(youngest, p.age);
        oldest = std::max(oldest, p.age);
    }
    EXPECT_LT(youngest, 0.1f);
    EXPECT_GT(oldest, 0.85f);
    EXPECT_LE(oldest, 1.0f);
    EXPECT_NEAR(g->m_emitterArray[0]->accumulator, 0.0f, 0.1f);

    // A step of zero moves nothing, answers whether particles exist and
    // leaves the bound alone.
    GrBound before = g->m_bound;
    uint32_t counted = g_grCounter[GR_COUNTER_PARTICLES];
    EXPECT_TRUE(Advance(c, 0.0f));
    EXPECT_EQ(memcmp(&before, &g->m_bound, sizeof(before)), 0);
    EXPECT_EQ(g->m_particleArray.Count(), n);
    EXPECT_EQ(g_grCounter[GR_COUNTER_PARTICLES] - counted, n);

    // A step far beyond what rounding can count is cut the same way.
    HGrCloud fine = Cloud(1, 1);
    d.period = 0.001f;
    Emitter(fine, d);
    AssertCapture capture;
    Advance(fine, 1e6f);
    EXPECT_EQ(capture.count(), 0u);
    EXPECT_GE(Obj(fine)->m_particleArray.Count(), 990u);
    EXPECT_LE(Obj(fine)->m_particleArray.Count(), 1010u);
}

TEST_F(GrCloudTest, FirstAdvanceEmitsAndOnlyEnabledEmittersRun) {
    HGrCloud c = Cloud(10, 10);
    EmitterDesc d;
    d.period = 1.0f;
    Emitter(c, d);
    Emitter(c, d);
    Emitter(c, d);
    srand(2);
    const unsigned enables[3] = {1, 0, 1};
    GrCloudAdvance(c, 0.01f, ZERO3, 3, enables);     // emitters 0 and 2
    EXPECT_EQ(Obj(c)->m_particleArray.Count(), 2u);
    GrCloudAdvance(c, 1.0f, ZERO3, 1, enables);      // only the first may emit
    EXPECT_EQ(Obj(c)->m_particleArray.Count(), 3u);
    EXPECT_FLOAT_EQ(Obj(c)->m_emitterArray[1]->accumulator, 1.0f);
}

TEST_F(GrCloudTest, ParticlesMoveByTheAveragedVelocity) {
    // Born at the emitter at the start of a 0.5 s step with velocity (1, 0,
    // 0) under an acceleration of 10 downwards, and stepped again by 0.25 s:
    // exactly the path of constant acceleration.
    const float gravity[3] = {0, 0, -10};
    HGrCloud c = Cloud(10, 10, 0, 2.0f, gravity);
    EmitterDesc d;
    d.velocity[0] = 1;
    Emitter(c, d);
    MathVec3 at = {3, 4, 5};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    GrCloudSetEmitterTransform(c, 0);
    srand(3);
    Advance(c, 0.5f);
    Advance(c, 0.25f);
    GrCloud* g = Obj(c);
    ASSERT_EQ(g->m_particleArray.Count(), 1u);
    const CloudParticle& p = g->m_particleArray[0];
    EXPECT_FLOAT_EQ(p.position.x, 3.75f);
    EXPECT_FLOAT_EQ(p.position.y, 4.0f);
    EXPECT_FLOAT_EQ(p.position.z, 5.0f - 0.5f * 10 * 0.75f * 0.75f);
    EXPECT_FLOAT_EQ(p.velocity.z, -7.5f);
    EXPECT_FLOAT_EQ(p.age, 0.75f);
    // The bound: where the particle was and is (x 3.5 .. 3.75), widened
    // by 1.5 sizes.
    EXPECT_NEAR(g->m_bound.m_center.x, 3.625f, 1e-4f);
    EXPECT_NEAR(g->m_bound.m_boxExtent.x, 3.125f, 1e-4f);

    // Drag takes its share of the velocity per second.
    HGrCloud dragged = Cloud(10, 10, 0, 1.0f, ZERO3, 0.5f);
    Obj(dragged)->m_particleArray.Add(Particle({0, 0, 0}, {4, 0, 0}));
    Advance(dragged, 0.5f, 0);
    EXPECT_FLOAT_EQ(Obj(dragged)->m_particleArray[0].velocity.x, 3.0f);
    EXPECT_FLOAT_EQ(Obj(dragged)->m_particleArray[0].position.x, 1.75f);
}

TEST_F(GrCloudTest, DeadParticleIsReplacedByTheLast) {
    HGrCloud c = Cloud(10, 10);
    GrCloud* g = Obj(c);
    for (unsigned k = 0; k < 5; ++k)
        g->m_particleArray.Add(Particle({(float)k, 0, 0}, {0, 0, 0}, 0.0f, (k == 1 || k == 3) ? 0.5f : 10.0f));
    EXPECT_TRUE(Advance(c, 1.0f, 0));
    ASSERT_EQ(g->m_particleArray.Count(), 3u);
    EXPECT_EQ(g->m_particleArray[0].position.x, 0.0f);
    EXPECT_EQ(g->m_particleArray[1].position.x, 4.0f);
    EXPECT_EQ(g->m_particleArray[2].position.x, 2.0f);

    for (auto& p : g->m_particleArray)
        p.lifetime = 0.0f;
    EXPECT_FALSE(Advance(c, 0.1f, 0));
}

TEST_F(GrCloudTest, ObstaclesKillBounceSlideAndStop) {
    // A particle falls through the floor z = 0 in one step of 0.5 s, moving
    // by (0.5, 0, -2): it meets the floor half-way.
    struct {
        unsigned type;
        float friction;
        bool alive;
        MathVec3 position, velocity;
    } cases[] = {
        {GR_CLOUD_OBSTACLE_KILL, 0, false, {}, {}},
        {GR_CLOUD_OBSTACLE_STOP, 0, true, {0.25f, 0, 0}, {0, 0, 0}},
        {GR_CLOUD_OBSTACLE_BOUNCE, 0, true, {0.5f, 0, 1}, {1, 0, 4}},
        {GR_CLOUD_OBSTACLE_BOUNCE, 0.5f, true, {0.375f, 0, 0.5f}, {0.5f, 0, 2}},
        {GR_CLOUD_OBSTACLE_SLIDE, 0, true, {0.5f, 0, 0}, {1, 0, 0}},
        {7, 0, false, {}, {}},                     // unknown: removed
    };
    const float floor[1][4] = {{0, 0, 1, 0}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.type);
        HGrCloud c = Cloud(10, 10);
        GrCloud* g = Obj(c);
        GrCloudSetObstacles(c, 1, floor, &k.type, &k.friction);
        g->m_particleArray.Add(Particle({0, 0, 1}, {1, 0, -4}));
        g->m_particleArray[0].acceleration = {0, 0, 0};
        AssertCapture capture;
        Advance(c, 0.5f, 0);
        EXPECT_EQ(capture.count(), 0u);
        ASSERT_EQ(g->m_particleArray.Count(), k.alive ? 1u : 0u);
        if (!k.alive)
            continue;
        const CloudParticle& p = g->m_particleArray[0];
        EXPECT_NEAR(p.position.x, k.position.x, 1e-5f);
        EXPECT_NEAR(p.position.z, k.position.z, 1e-5f);
        EXPECT_NEAR(p.velocity.x, k.velocity.x, 1e-5f);
        EXPECT_NEAR(p.velocity.z, k.velocity.z, 1e-5f);
    }

    // Stopped and slid particles stay on the floor under gravity.
    for (unsigned type : {(unsigned)GR_CLOUD_OBSTACLE_STOP, (unsigned)GR_CLOUD_OBSTACLE_SLIDE}) {
        HGrCloud c = Cloud(10, 10);
        GrCloud* g = Obj(c);
        float friction = 0;
        GrCloudSetObstacles(c, 1, floor, &type, &friction);
        g->m_particleArray.Add(Particle({0, 0, 1}, {1, 0, -4}));
        g->m_particleArray[0].acceleration = {0, 0, -10};
        for (unsigned step = 0; step < 4; ++step)
            Advance(c, 0.25f, 0);
        ASSERT_EQ(g->m_particleArray.Count(), 1u);
        EXPECT_NEAR(g->m_particleArray[0].position.z, 0.0f, 1e-5f) << type;
        EXPECT_EQ(g->m_particleArray[0].acceleration.z, 0.0f) << type;
    }
}

TEST_F(GrCloudTest, OneParticlesDrawsComeInOrder) {
    // Ring of radius 1..2, radial speed 0.5..1.5, mass 1..2, lifetime 1..3:
    // angle, radius, radial factor, mass, lifetime, rotation.
    HGrCloud c = Cloud(1, 3);
    EmitterDesc d;
    d.shape = GR_CLOUD_EMITTER_RING;
    d.extent[0] = 1, d.extent[1] = 2;
    d.radial[0] = 0.5f, d.radial[1] = 1.5f;
    d.mass[0] = 1, d.mass[1] = 2;
    d.period = 1.0f;
    Emitter(c, d);
    for (unsigned seed = 1; seed <= 8; ++seed) {
        srand(seed);
        float theta = 2 * CLOUD_PI * rand() / 32767.0f;
        float r = 1 + rand() * 1.0f / 32767.0f;
        float radial = 0.5f + rand() * 1.0f / 32767.0f;
        float mass = 1 + rand() * 1.0f / 32767.0f;
        float lifetime = 1 + rand() * 2.0f / 32767.0f;
        unsigned rotation = rand() & 15;
        int after = rand();

        GrCloud* g = Obj(c);
        g->m_particleArray.Truncate(0);
        g->m_emitterArray[0]->accumulator = 1.0f;
        srand(seed);
        Advance(c, 1e-6f);
        EXPECT_EQ(rand(), after) << seed;
        ASSERT_EQ(g->m_particleArray.Count(), 1u);
        const CloudParticle& p = g->m_particleArray[0];
        EXPECT_NEAR(p.position.x, r * cosf(theta), 1e-4f) << seed;
        EXPECT_NEAR(p.position.y, r * sinf(theta), 1e-4f) << seed;
        EXPECT_NEAR(p.velocity.x, radial * r * cosf(theta), 1e-4f) << seed;
        EXPECT_FLOAT_EQ(p.inverseMass, 1.0f / mass) << seed;
        EXPECT_FLOAT_EQ(p.lifetime, lifetime) << seed;
        EXPECT_EQ(p.rotation, rotation) << seed;
    }
}

TEST_F(GrCloudTest, ShapesReachTheirExtent) {
    // Emitters placed at (10, 20, 30) by a matrix turned about z and scaled
    // by 2; five particles each (0.625 s at a period of 0.125 s), no motion.
    MathVec3 at = {10, 20, 30}, axis = {0, 0, 1};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    GrTransformRotateAxis(GR_TRANSFORM_WORLD, 0.5f, &axis);
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, 2.0f);
    const GrMatrix* m = GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    const MathVec3 row0 = {m->m[0][0], m->m[0][1], m->m[0][2]}, row1 = {m->m[1][0], m->m[1][1], m->m[1][2]};
    struct {
        unsigned shape;
        float min, max;
    } cases[] = {
        {GR_CLOUD_EMITTER_RING, 1, 2}, {GR_CLOUD_EMITTER_LINE, 1, 3}, {GR_CLOUD_EMITTER_RECT, 1, 3},
        {GR_CLOUD_EMITTER_SPHERE, 0, 2}, {GR_CLOUD_EMITTER_MODEL, 1, 2},   // no model: the path point
    };
    srand(4);
    for (auto& k : cases) {
        SCOPED_TRACE(k.shape);
        HGrCloud c = Cloud(10, 10);
        EmitterDesc d;
        d.shape = k.shape;
        d.period = 0.125f;
        d.extent[0] = k.min, d.extent[1] = k.max;
        Emitter(c, d);
        GrCloudSetEmitterTransform(c, 0);
        Advance(c, 0.5f);
        GrCloud* g = Obj(c);
        ASSERT_EQ(g->m_particleArray.Count(), 5u);
        for (const CloudParticle& p : g->m_particleArray) {
            MathVec3 o = {p.position.x - at.x, p.position.y - at.y, p.position.z - at.z};
            // Offsets in terms of the matrix rows (each of length 2).
            float a = (o.x * row0.x + o.y * row0.y + o.z * row0.z) / 4;
            float b = (o.x * row1.x + o.y * row1.y + o.z * row1.z) / 4;
            switch (k.shape) {
                case GR_CLOUD_EMITTER_RING:
                    EXPECT_NEAR(o.z, 0.0f, 1e-4f);
                    EXPECT_GE(sqrtf(a * a + b * b), 1.0f - 1e-4f);
                    EXPECT_LE(sqrtf(a * a + b * b), 2.0f + 1e-4f);
                    break;
                case GR_CLOUD_EMITTER_LINE:
                    EXPECT_NEAR(b, 0.0f, 1e-4f);
                    EXPECT_GE(a, 1.0f - 1e-4f);
                    EXPECT_LE(a, 3.0f + 1e-4f);
                    break;
                case GR_CLOUD_EMITTER_RECT:
                    EXPECT_LE(fabsf(a), 3.0f + 1e-4f);
                    EXPECT_LE(fabsf(b), 1.0f + 1e-4f);
                    break;
                case GR_CLOUD_EMITTER_SPHERE:
                    EXPECT_LE(Len(o), 2.0f + 1e-4f);
                    break;
                case GR_CLOUD_EMITTER_MODEL:
                    EXPECT_LE(Len(o), 1e-4f);
                    break;
            }
        }
    }
}

TEST_F(GrCloudTest, ParticlesAreBornAlongTheEmittersPath) {
    // The emitter jumps from the origin to (8, 0, 0) in one step: particles
    // are spread along the way, the latest nearest the new place, and the
    // inherited velocity follows the path's speed (8 per second).
    HGrCloud c = Cloud(10, 10);
    EmitterDesc d;
    d.period = 0.25f;
    d.inherit[0] = d.inherit[1] = 1.0f;
    Emitter(c, d);
    GrCloudSetEmitterTransform(c, 0);
    srand(5);
    Advance(c, 1e-6f);                               // the first particle, at the origin
    MathVec3 to = {8, 0, 0};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &to);
    GrCloudSetEmitterTransform(c, 0);
    Advance(c, 1.0f);
    GrCloud* g = Obj(c);
    ASSERT_EQ(g->m_particleArray.Count(), 5u);
    std::vector<float> born;
    for (const CloudParticle& p : g->m_particleArray)
        if (p.position.x > 0.01f)                   // not the one left at the origin
            born.push_back(p.position.x - p.velocity.x * p.age);
    ASSERT_EQ(born.size(), 4u);
    std::sort(born.begin(), born.end());
    for (unsigned k = 0; k < 4; ++k)
        EXPECT_GT(born[k], k ? born[k - 1] + 0.5f : 0.5f);
    EXPECT_NEAR(born[3], 8.0f, 1e-3f);
    EXPECT_NEAR(g->m_emitterArray[0]->prevVelocity.x, 8.0f, 1e-3f);
}

TEST_F(GrCloudTest, ColourAndScaleRamps) {
    // Lifetime 1.5 s: 91 entries, 60 per second.
    HGrCloud c = Cloud(1.5f, 1.5f);
    GrCloud* g = Obj(c);
    const float one[1] = {0};
    const uint32_t red[1] = {0xFFFF0000};
    GrCloudSetColorRamp(c, 1, one, red);
    EXPECT_EQ(g->m_colorTable.Count(), 1u);
    EXPECT_EQ(g->m_rampRate, 0.0f);

    const float times[2] = {0, 1.5f}, scales[2] = {1, 3};
    GrCloudSetScaleRamp(c, 2, times, scales);
    ASSERT_EQ(g->m_colorTable.Count(), 91u);
    ASSERT_EQ(g->m_scaleTable.Count(), 91u);
    EXPECT_FLOAT_EQ(g->m_rampRate, 60.0f);
    for (unsigned k = 0; k < 91; ++k) {
        EXPECT_EQ(g->m_colorTable[k], 0xFFFF0000u);
        EXPECT_NEAR(g->m_scaleTable[k], 1.0f + 2.0f * k / 90.0f, 1e-4f);
    }
    EXPECT_EQ(g->m_particleSize, 3.0f);

    // Colour keys resampled into as many entries; drawn by age.
    const uint32_t fade[2] = {0xFF000000, 0x00FFFFFF};
    GrCloudSetColorRamp(c, 2, times, fade);
    ASSERT_EQ(g->m_colorTable.Count(), 91u);
    for (unsigned shift = 0; shift < 32; shift += 8)
        EXPECT_NEAR((int)((g->m_colorTable[45] >> shift) & 0xFF), 0x80, 1) << shift;
    g->m_particleArray.Add(Particle({0, 0, 0}, {0, 0, 0}, 0.75f));
    g->m_particleArray.Add(Particle({0, 0, 0}, {0, 0, 0}, 1.5f));
    Output o = Draw(c, 0x2000);                      // colours halved
    for (unsigned shift = 0; shift < 32; shift += 8)
        EXPECT_NEAR((int)((o.v[0].color >> shift) & 0xFF), 0x40, 1) << shift;
    EXPECT_EQ(o.v[3].color, 0x007F7F7Fu);
    EXPECT_NEAR(o.v[3].y, 1.5f * 3.0f, 0.05f);       // top corner: 1.5 x the last scale

    const float negative[2] = {-1, -2};
    GrCloudSetScaleRamp(c, 2, times, negative);
    EXPECT_EQ(g->m_particleSize, 0.0f);
    GrCloudSetScaleRamp(c, 1, times, scales);
    EXPECT_EQ(g->m_scaleTable.Count(), 0u);
    EXPECT_EQ(g->m_particleSize, 1.0f);
}

TEST_F(GrCloudTest, QuadsTrianglesAndFlipbookAsWritten) {
    // Particle size 2 under a world matrix moved by (5, 0, 0) and scaled by
    // 3: quads of side 6 facing the identity view.
    HGrCloud c = Cloud(10, 10, GR_CLOUD_QUAD_GEOMETRY, 2.0f);
    GrCloud* g = Obj(c);
    g->m_particleArray.Add(Particle({1, 0, 0}, {0, 0, 0}));
    g->m_particleArray.Add(Particle({0, 1, 0}, {0, 0, 0}));
    GrMatrix world;
    GrMatrixIdentity(&world);
    for (unsigned k = 0; k < 3; ++k)
        world.m[k][k] = 3;
    world.m[0][3] = 5;
    Output o = Draw(c, 0, &world);
    EXPECT_EQ(o.pre, 1u);
    ASSERT_EQ(o.v.size(), 8u);
    ASSERT_EQ(o.i.size(), 12u);
    const float corner[4][4] = {{-3, 3, 0, 0}, {3, 3, 1, 0}, {3, -3, 1, 1}, {-3, -3, 0, 1}};
    for (unsigned k = 0; k < 4; ++k) {
        EXPECT_NEAR(o.v[k].x, 8 + corner[k][0], 0.03f) << k;         // s is a root estimate
        EXPECT_NEAR(o.v[4 + k].y, 3 + corner[k][1], 0.03f) << k;
        EXPECT_EQ(o.v[k].u, corner[k][2]);
        EXPECT_EQ(o.v[k].v, corner[k][3]);
        EXPECT_EQ(o.v[k].color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(std::vector<uint16_t>({0, 1, 3, 3, 1, 2, 4, 5, 7, 7, 5, 6}), o.i);
    // Drawing twice writes the same.
    Output again = Draw(c, 0, &world);
    EXPECT_EQ(memcmp(o.v.data(), again.v.data(), o.v.size() * sizeof(CloudVertex)), 0);

    // Turned quads: at rotation 0 a diamond of half-diagonal 0.5 s in the
    // x-y plane; rotation 4 turns it by a quarter.
    HGrCloud r = Cloud(10, 10, GR_CLOUD_ROTATED_QUADS, 1.0f);
    Obj(r)->m_particleArray.Add(Particle({0, 0, 0}, {0, 0, 0}));
    Obj(r)->m_particleArray.Add(Particle({0, 0, 0}, {0, 0, 0}));
    Obj(r)->m_particleArray[1].rotation = 4;
    o = Draw(r);
    const float diamond[5][2] = {{0.5f, 0}, {0, -0.5f}, {-0.5f, 0}, {0, 0.5f}, {0.5f, 0}};
    for (unsigned k = 0; k < 4; ++k) {
        EXPECT_NEAR(o.v[k].x, diamond[k][0], 5e-3f) << k;
        EXPECT_NEAR(o.v[k].y, diamond[k][1], 5e-3f) << k;
        EXPECT_NEAR(o.v[4 + k].x, diamond[k + 1][0], 5e-3f) << k;
        EXPECT_NEAR(o.v[4 + k].y, diamond[k + 1][1], 5e-3f) << k;
    }

    // Triangles: one around the unit quad, no indices.
    HGrCloud t = Cloud(10, 10, 0, 2.0f);
    Obj(t)->m_particleArray.Add(Particle({0, 0, 0}, {0, 0, 0}));
    o = Draw(t);
    ASSERT_EQ(o.v.size(), 3u);
    EXPECT_TRUE(o.i.empty());
    const float tri[3][4] = {{0, 3, 0.5f, -1}, {2, -1, 1.5f, 1}, {-2, -1, -0.5f, 1}};
    for (unsigned k = 0; k < 3; ++k) {
        EXPECT_NEAR(o.v[k].x, tri[k][0], 0.03f);
        EXPECT_NEAR(o.v[k].y, tri[k][1], 0.03f);
        EXPECT_EQ(o.v[k].u, tri[k][2]);
        EXPECT_EQ(o.v[k].v, tri[k][3]);
    }

    // Flipbook of 4 x 2 cells from cell 1, 3 frames at 10 per second: at
    // age 0.1 the frame is (1 + 1) mod 3 = 2, cell 3: u 0.75..1, v 0..0.5.
    GrCloudSetFlipbook(t, 4, 2, 1, 3, 10);
    EXPECT_TRUE(Obj(t)->m_flags & GR_CLOUD_QUAD_GEOMETRY);
    Obj(t)->m_particleArray[0].age = 0.1f;
    o = Draw(t);
    ASSERT_EQ(o.v.size(), 4u);
    EXPECT_EQ(o.v[0].u, 0.75f);
    EXPECT_EQ(o.v[0].v, 0.0f);
    EXPECT_EQ(o.v[2].u, 1.0f);
    EXPECT_EQ(o.v[2].v, 0.5f);

    // Counts other than announced write nothing.
    AssertCapture capture;
    CloudVertex v[4];
    uint16_t idx[6];
    unsigned pre = 7;
    GrMatrix id;
    GrMatrixIdentity(&id);
    Obj(t)->OutputVertices(8, v, 0x109, 6, idx, &id, &id, &pre, 0);
    EXPECT_TRUE(capture.saw(
        "vertexCount == ((m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 4 * m_particleArray.Count() : 3 * "
        "m_particleArray.Count())"));
    EXPECT_EQ(pre, 7u);
}

TEST_F(GrCloudTest, TranslucentMaterialsSortBackToFront) {
    HGrCloud c = Cloud(10, 10, GR_CLOUD_QUAD_GEOMETRY, 1.0f);
    GrCloud* g = Obj(c);
    srand(6);
    for (unsigned k = 0; k < 40; ++k)
        g->m_particleArray.Add(Particle({0, 0, (float)(rand() % 100)}, {0, 0, 0}, 0, 10.0f + k));
    // The view looks along +z: the farthest (largest z) first.
    Output o = Draw(c, 0x40000);
    for (unsigned k = 1; k < 40; ++k)
        EXPECT_GE(o.v[4 * (k - 1)].z, o.v[4 * k].z) << k;
    // Every particle is still there.
    float total = 0;
    for (const CloudParticle& p : g->m_particleArray)
        total += p.lifetime;
    EXPECT_FLOAT_EQ(total, 40 * 10.0f + 39 * 20.0f);
}

TEST_F(GrCloudTest, ModelEmitterUsesTheMeshOrThePathPoint) {
    GrDevice* device = BareDevice();
    (void)device;
    // One submodel: a geoset of three vertices with normals at x = 100..102;
    // a second: a dynaset, whose vertices are not kept.
    struct PN {
        float x, y, z, nx, ny, nz;
    } verts[3] = {{100, 0, 0, 0, 0, 1}, {101, 0, 0, 0, 0, 1}, {102, 0, 0, 0, 0, 1}};
    uint16_t idx[3] = {0, 1, 2};
    HGrGeoset geoset = GrGeosetCreate(3, GR_FVF_POSITION | GR_FVF_NORMAL, verts, 3, idx, 0);
    HGrDynaset dynaset = GrDynasetCreate(GR_FVF_POSITION, 0);
    HGrTexture none = nullptr;
    unsigned op = GR_TEXOP_LOAD;
    uint32_t flags = 0;
    HGrMaterial material = GrMaterialCreate(1, &none, &op, &flags, nullptr, nullptr, 0, 1);
    const void* geometry[2] = {geoset, dynaset};
    HGrMaterial materials[2] = {material, material};
    HGrModel model = GrModelCreate(2, geometry, materials, nullptr, nullptr);
    ASSERT_TRUE(model);
    m_handles.insert(m_handles.end(), {(void*)geoset, (void*)dynaset, (void*)material});

    HGrCloud c = Cloud(100, 100);
    EmitterDesc d;
    d.shape = GR_CLOUD_EMITTER_MODEL;
    d.period = 0.125f;
    d.extent[0] = d.extent[1] = 1;                    // a unit offset to the normal's side
    Emitter(c, d);
    MathVec3 at = {0, 50, 0};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    GrCloudSetEmitterTransform(c, 0);
    // Three entries: s = 0 picks the geoset, 1 the dynaset, 2 lies past the
    // model's submodels.
    const unsigned list[3] = {0, 7, 8};
    GrCloudSetEmitterModel(c, 0, model, 3, list);
    GrModel* m = IGrModelResolve(model);
    long refs = m->m_refCount;
    HandleClose(model);
    EXPECT_EQ(m->m_refCount, refs - 1);

    GrCloud* g = Obj(c);
    srand(7);
    unsigned onMesh = 0, onPath = 0;
    for (unsigned step = 0; step < 30; ++step) {
        unsigned before = g->m_particleArray.Count();
        Advance(c, 0.25f);
        for (unsigned k = before; k < g->m_particleArray.Count(); ++k) {
            const MathVec3& p = g->m_particleArray[k].position;
            if (p.x >= 99.0f) {
                ++onMesh;
                EXPECT_LE(p.x, 103.0f + 1e-3f);
                EXPECT_GE(p.z, 0.0f);                 // turned to the normal's side
            } else {
                ++onPath;
                EXPECT_NEAR(p.y, 50.0f, 1e-3f);
            }
        }
    }
    EXPECT_GT(onMesh, 0u);
    EXPECT_GT(onPath, 0u);

    // Stopping removes the emitters (and lets the model go) but not the
    // particles; the answer is the longest life left.
    unsigned alive = g->m_particleArray.Count();
    float left = GrCloudStopEmitters(c);
    EXPECT_EQ(g->m_emitterArray.Count(), 0u);
    EXPECT_EQ(g->m_particleArray.Count(), alive);
    EXPECT_NEAR(left, 100.0f, 0.25f);
}

}  // namespace
