// Skeletal pose: key lookup, quaternion blending and rows; bones climbing
// the world transform stack by their pop counts, emitters' levels taken
// back by the stored counts, files that do not balance the stack, and
// sequences whose skeleton cannot be posed from.
#include "engine/model/mdlanim.h"

#include <math.h>
#include <string.h>

#include "base/rtl/handle.h"
#include "engine/gr/grcombine.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlseq.h"
#include "tests/engine/model/mdltest.h"
#include "tests/support/testmdlwriter.h"

namespace {

// ---- keys and quaternions ----

TEST(MdlKeys, LookupHoldsTheEndValues) {
    const int32_t times[] = {0, 1000, 3000};
    const float values[][3] = {{0, 0, 0}, {10, 1, 0}, {30, 3, 0}};
    const struct { int32_t t; float x; } cases[] = {{-5, 0}, {0, 0}, {500, 5}, {2000, 20}, {3000, 30}, {9000, 30}};
    for (const auto& c : cases) {
        float out[3];
        MdlKeyVec3(times, values, 3, c.t, out);
        EXPECT_FLOAT_EQ(c.x, out[0]) << "t = " << c.t;
    }
}

TEST(MdlKeys, OneKeyIsAConstantAndEqualTimesHold) {
    // A single key: its value at every time, no second key read.
    const int32_t one[] = {500};
    const float oneValue[][3] = {{4, 5, 6}};
    const float oneQuat[][4] = {{0, 0, 1, 0}};
    for (int32_t t : {-100000, 500, 100000}) {
        float v[3], q[4];
        MdlKeyVec3(one, oneValue, 1, t, v);
        MdlKeyQuat(one, oneQuat, 1, t, q);
        EXPECT_EQ(6.0f, v[2]);
        EXPECT_EQ(1.0f, q[2]);
    }
    // Neighbouring keys at one time (or out of order): finite values, the
    // earlier of a zero-length span.
    const int32_t equal[] = {0, 1000, 1000, 2000};
    const int32_t reversed[] = {0, 2000, 1000, 3000};
    const float values[][3] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
    for (const int32_t* times : {equal, reversed})
        for (int32_t t = -500; t <= 3500; t += 250) {
            float v[3];
            MdlKeyVec3(times, values, 4, t, v);
            EXPECT_TRUE(isfinite(v[0]) && v[0] >= 0 && v[0] <= 30) << t;
        }
    float v[3];
    MdlKeyVec3(equal, values, 4, 1000, v);
    EXPECT_FLOAT_EQ(20, v[0]);
    MdlKeyVec3(equal, values, 4, 1500, v);
    EXPECT_FLOAT_EQ(25, v[0]);
}

TEST(MdlKeys, NlerpTakesTheShorterArcAndNormalises) {
    const float identity[4] = {0, 0, 0, 1}, negated[4] = {0, 0, 0, -1};
    float q[4];
    MdlNlerp(identity, negated, 0.5f, q);
    EXPECT_FLOAT_EQ(0, q[2]);
    EXPECT_FLOAT_EQ(1, q[3]);

    // 90 degrees apart: |q|^2 = 0.853... lies outside [0.9, 1.1], so the
    // exact square root gives the 45-degree rotation.
    const float s = sqrtf(0.5f);
    const float quarter[4] = {0, 0, s, s};
    MdlNlerp(identity, quarter, 0.5f, q);
    EXPECT_NEAR(sinf(0.3926991f), q[2], 1e-6f);
    EXPECT_NEAR(cosf(0.3926991f), q[3], 1e-6f);

    // 20 degrees apart: |q|^2 near 1, the two-step estimate of 1/sqrt.
    const float close20[4] = {0, 0, sinf(0.1745329f), cosf(0.1745329f)};
    MdlNlerp(identity, close20, 0.5f, q);
    const float h[2] = {0.5f * close20[2], 0.5f + 0.5f * close20[3]};
    const float m = h[0] * h[0] + h[1] * h[1];
    ASSERT_TRUE(m > 0.9f && m < 1.1f);
    const float estimate = (3 - m) * (12 - m * (3 - m) * (3 - m)) * 0.0625f;
    EXPECT_FLOAT_EQ(h[0] * estimate, q[2]);
    EXPECT_FLOAT_EQ(h[1] * estimate, q[3]);
    EXPECT_NEAR(1.0f, sqrtf(q[2] * q[2] + q[3] * q[3]), 1e-4f);

    // Zero keys have no direction: no rotation instead of NaN.
    const float zero[4] = {0, 0, 0, 0};
    MdlNlerp(zero, zero, 0.5f, q);
    EXPECT_EQ(1.0f, q[3]);
}

TEST(MdlKeys, RowsOfAQuarterTurn) {
    const float s = sqrtf(0.5f);
    const float q[4] = {0, 0, s, s};       // 90 degrees about z
    const float t[3] = {1, 2, 3};
    float rows[3][4];
    MdlQuatRows(q, t, rows);
    const float expected[3][4] = {{0, 1, 0, 1}, {-1, 0, 0, 2}, {0, 0, 1, 3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected[r][c], rows[r][c], 1e-6f) << r << "," << c;
}

// ---- poses ----

class MdlPose : public MdlTest {
protected:
    void SetUp() override {
        MdlTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice());
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    }
    void TearDown() override {
        for (HModel h : m_models)
            HandleClose(h);
        m_models.clear();
        MdlTest::TearDown();
    }
    CModel* Create(const TestMdlFile& file, const wchar_t* name = nullptr) {
        std::wstring fileName = name ? name : L"pose" + std::to_wstring(++m_files) + L".mdl";
        std::wstring path = WriteDisk(fileName.c_str(), file.Bytes());
        const MathVec3 origin = {0, 0, 0};
        HModel h = ModelCreate(path.c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
        m_models.push_back(h);
        return ModelResolve(h);
    }
    static unsigned Depth() { return IGrTransformGetStack(GR_TRANSFORM_WORLD)->m_pushIndex; }
    static MathVec3 Stored(const CModel* m, unsigned k) {
        const GrMatrix* mat = IGrCombinerGetWorldTransform(&IGrModelResolve(m->m_grModel)->m_combiner, k);
        return mat ? MathVec3{mat->m[0][3], mat->m[1][3], mat->m[2][3]} : MathVec3{NAN, NAN, NAN};
    }
    std::vector<HModel> m_models;
    unsigned m_files = 0;
};

// A geoset skinned to bones 0 .. count-1, one vertex each.
TestMdlGeoset Skinned(unsigned count) {
    TestMdlGeoset g = TestMdlGeoset::Triangle(0);
    unsigned vertices = count < 3 ? 3 : count;
    g.positions.resize(vertices);
    g.normals.resize(vertices);
    g.texcoords[0].resize(vertices);
    g.groupOfVertex.clear();
    g.groupMatrixCounts.clear();
    g.groupMatrices.clear();
    for (unsigned i = 0; i < vertices; ++i)
        g.groupOfVertex.push_back(i < count ? i : 0);
    for (unsigned i = 0; i < count; ++i) {
        g.groupMatrixCounts.push_back(1);
        g.groupMatrices.push_back(i);
    }
    return g;
}

TestMdlBone Bone(uint32_t flags, float x, float y, float z) {
    TestMdlBone b;
    b.flags = flags;
    b.tTimes = {0};
    b.translations.resize(1);
    b.translations[0].v[0] = x;
    b.translations[0].v[1] = y;
    b.translations[0].v[2] = z;
    return b;
}

// Bones of the given pop counts and constant translations; no emitters.
TestMdlFile Chain(const std::vector<TestMdlBone>& bones, uint32_t finalPop) {
    TestMdlFile f = TestMdlFile::Sample();
    f.geometry.clouds.clear();
    f.geometry.lights.clear();
    f.geometry.geosets = {Skinned((unsigned)bones.size())};
    f.skeleton.bones = bones;
    f.skeleton.attachments.clear();
    f.skeleton.boneWord2 = finalPop;
    return f;
}

TEST_F(MdlPose, PopCountsClimbAndBonesWithoutMatricesStoreNone) {
    // root, child, grandchild (no matrix), then pop count 2: a sibling of
    // the child.
    CModel* m = Create(Chain({Bone(0, 10, 0, 0), Bone(0, 0, 10, 0), Bone(0x10000000, 0, 0, 10), Bone(2, 1, 1, 1)}, 2));
    ASSERT_TRUE(m && (m->m_state & MODEL_STATE_READY));
    unsigned depth = Depth();
    AssertCapture capture;
    EXPECT_TRUE(ModelPose(m, 0, 0));
    EXPECT_EQ(0u, capture.count());
    EXPECT_EQ(depth, Depth());
    const float expected[][3] = {{10, 0, 0}, {10, 10, 0}, {11, 1, 1}};
    for (unsigned k = 0; k < 3; ++k) {
        MathVec3 t = Stored(m, k);
        EXPECT_FLOAT_EQ(expected[k][0], t.x) << k;
        EXPECT_FLOAT_EQ(expected[k][1], t.y) << k;
        EXPECT_FLOAT_EQ(expected[k][2], t.z) << k;
    }
}

TEST_F(MdlPose, EmittersLeaveTheStackAsTheyFoundIt) {
    // Bone 1 carries an attachment point with an emitter.  The emitter's
    // frame is taken relative to its cloud's (the inverse takes back its
    // inner level, the pop the outer one): bone 2 with pop count 1 is bone
    // 1's sibling, and the final count 2 balances.
    TestMdlFile f = Chain({Bone(0, 10, 0, 0), Bone(0, 0, 0, 0), Bone(1, 0, 5, 0)}, 2);
    TestMdlAttachment point;
    point.key = 7;
    point.bone = 1;
    point.pos[2] = 4;
    f.skeleton.attachments = {point};
    TestMdlCloud cloud;
    const float lifetime[2] = {1, 2}, mass[2] = {1, 1};
    memcpy(cloud.bytes52, lifetime, sizeof lifetime);
    TestMdlEmitter emitter;
    emitter.f24 = 0.1f;
    memcpy(emitter.params + 44, mass, sizeof mass);
    cloud.emitters.push_back(emitter);
    f.geometry.clouds.push_back(cloud);
    CModel* m = Create(f);
    ASSERT_TRUE(m && (m->m_state & MODEL_STATE_READY));
    ASSERT_EQ(1u, m->m_geom->m_sClouds.emitterCount);
    unsigned depth = Depth();
    TestLogLines log;
    AssertCapture capture;
    EXPECT_TRUE(ModelPose(m, 0, 0));
    EXPECT_EQ(0u, capture.count());
    EXPECT_EQ(depth, Depth());
    EXPECT_FALSE(log.Saw(L"do not balance"));
    EXPECT_FLOAT_EQ(0, Stored(m, 1).z);
    MathVec3 sibling = Stored(m, 2);
    EXPECT_FLOAT_EQ(10, sibling.x);
    EXPECT_FLOAT_EQ(5, sibling.y);
    EXPECT_FLOAT_EQ(0, sibling.z);
    EXPECT_FLOAT_EQ(10, m->m_attach[0].position.x);
    EXPECT_FLOAT_EQ(4, m->m_attach[0].position.z);
    EXPECT_EQ(7u, m->m_attach[0].key);
}

TEST_F(MdlPose, CountsThatDoNotBalanceTheStack) {
    struct Case {
        const char* what;
        std::vector<TestMdlBone> bones;
        uint32_t finalPop;
        const wchar_t* line;
    };
    std::vector<TestMdlBone> deep(40, Bone(0, 1, 0, 0));     // nested past the 30 levels
    const Case cases[] = {
        {"final count too small", {Bone(0, 1, 0, 0), Bone(0, 1, 0, 0)}, 0, L"do not balance"},
        {"final count too large", {Bone(0, 1, 0, 0)}, 200, nullptr},
        {"first bone climbs above the root", {Bone(5, 1, 0, 0), Bone(3, 0, 1, 0)}, 1, L"climbs above"},
        {"deeper than the stack", deep, 40, L"deeper than the transform stack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CModel* m = Create(Chain(c.bones, c.finalPop));
        ASSERT_TRUE(m && (m->m_state & MODEL_STATE_READY));
        GrTransformPush(GR_TRANSFORM_WORLD);        // the caller's own level stays
        unsigned depth = Depth();
        TestLogLines log;
        AssertCapture capture;
        ModelPose(m, 0, 0);
        EXPECT_EQ(0u, capture.count());
        EXPECT_EQ(depth, Depth());
        if (c.line) {
            EXPECT_TRUE(log.Saw(c.line));
        }
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
}

TEST_F(MdlPose, BlendsWithSlotBAndDeformers) {
    // Bone 0 moves from x 0 to 100 over [0, 100000); sequence 2 holds x 50
    // at 200000.
    TestMdlFile f = Chain({Bone(0, 0, 0, 0), Bone(1, 0, 0, 0)}, 1);
    TestMdlBone& b = f.skeleton.bones[0];
    b.tTimes = {0, 100000, 200000};
    b.translations.resize(3);
    b.translations[1].v[0] = 100;
    b.translations[2].v[0] = 50;
    TestMdlSequence walk;
    walk.id = 2;
    walk.start = 200000;
    walk.end = 300000;
    f.skeleton.sequences.resize(1);             // id 1 [0, 100000)
    f.skeleton.sequences.push_back(walk);
    TestMdlDeformer d;
    d.sequenceId = 2;
    d.bones = {1};
    f.skeleton.deformers = {d};
    CModel* m = Create(f);
    ASSERT_TRUE(m && (m->m_state & MODEL_STATE_READY));

    m->m_seqA.time = 50000;
    EXPECT_TRUE(ModelPose(m, 0, 0));
    EXPECT_FLOAT_EQ(50, Stored(m, 0).x);
    m->m_seqA.time = 20000;
    m->m_seqB = {0, 200000, &m->m_skel->m_sequences[1]};
    EXPECT_TRUE(ModelPose(m, 0.5f, 0));
    EXPECT_FLOAT_EQ(35, Stored(m, 0).x);            // 0.5 x 20 + 0.5 x 50

    // A deformer of bone 0 wins over slot B.
    ModelPlaySequenceBlend(m_models[0], 2, 0.25f, 0);
    ASSERT_EQ(1u, m->m_deformers.Count());
    EXPECT_TRUE(ModelPose(m, 0.5f, 0));
    EXPECT_FLOAT_EQ(27.5f, Stored(m, 0).x);         // 0.75 x 20 + 0.25 x 50
}

TEST_F(MdlPose, SequencesWhoseSkeletonIsShortAreNotPosedFrom) {
    // The lineage skeleton has one bone; the model has three.
    WriteDisk(L"lineage.mdl", Chain({Bone(0, 0, 0, 0)}, 1).Bytes());
    TestMdlFile f = Chain({Bone(0, 1, 0, 0), Bone(0, 0, 1, 0), Bone(0, 0, 0, 1)}, 3);
    f.lineage = {L"lineage.mdl"};
    TestMdlSequence borrowed;
    borrowed.id = 8;
    borrowed.lineage = 1;
    f.skeleton.sequences.push_back(borrowed);
    CModel* m = Create(f);
    ASSERT_TRUE(m && (m->m_state & MODEL_STATE_READY));
    ASSERT_EQ(1u, m->m_skel->m_lineageCount);

    unsigned depth = Depth();
    TestLogLines log;
    AssertCapture capture;
    EXPECT_TRUE(ModelPose(m, 0, 0));
    ModelPlaySequence(m_models[0], 8, MODEL_SEQ_NO_CROSSFADE);
    EXPECT_FALSE(ModelPose(m, 0, 0));
    EXPECT_TRUE(log.Saw(L"too few bones"));
    // As slot B it is left out of the blend.
    m->m_seqB = m->m_seqA;
    m->m_seqA = {0, 0, &m->m_skel->m_sequences[0]};
    EXPECT_TRUE(ModelPose(m, 0.5f, 0));
    EXPECT_FLOAT_EQ(1, Stored(m, 0).x);
    EXPECT_EQ(0u, capture.count());
    EXPECT_EQ(depth, Depth());
}

} // namespace

namespace {

TEST_F(MdlPose, BillboardsZeroScalesAndTextureTransforms) {
    TestMdlFile f = Chain({Bone(0x40000000, 0, 0, 0), Bone(1, 0, 0, 0)}, 1);
    f.skeleton.bones[0].keepFlags = true;
    TestMdlBone& shrunk = f.skeleton.bones[1];
    shrunk.sTimes = {0};
    shrunk.scales.resize(1);                    // scale 0: the part is shrunk away
    TestMdlTexAnim clocked, sliding;
    clocked.flags = 0x8000000;                  // runs on the model clock
    clocked.tTimes = {0, 100000};
    clocked.tValues.resize(2);
    clocked.tValues[1].v[0] = 1;
    sliding.flags = 0x20000000;                 // slot A's time, centre flip
    sliding.base[1] = 0.25f;
    f.skeleton.texAnims = {clocked, sliding};
    CModel* m = Create(f);
    ASSERT_TRUE(m && (m->m_state & MODEL_STATE_READY));

    const MathVec3 eye = {0, 0, -100}, look = {1, 0, 0};
    ModelViewSet(&eye, &look);
    AssertCapture capture;
    EXPECT_TRUE(ModelPose(m, 0, 250000));
    EXPECT_EQ(0u, capture.count());

    GrModel* gr = IGrModelResolve(m->m_grModel);
    const GrMatrix* bb = IGrCombinerGetWorldTransform(&gr->m_combiner, 0);
    const ModelView& view = s_modelView.Top();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(view.billboard[r][c], bb->m[r][c], 1e-6f) << r << "," << c;
    const GrMatrix* zero = IGrCombinerGetWorldTransform(&gr->m_combiner, 1);
    EXPECT_EQ(0.0f, zero->m[0][0]);
    EXPECT_EQ(0.0f, zero->m[2][2]);

    // Clock 250000 modulo the last key 100000: half-way, x 0.5, then the
    // shift to the texture's centre.
    ASSERT_GE(gr->m_textureMatrix.Count(), 2u);
    EXPECT_NEAR(0.0f, gr->m_textureMatrix[0].m[0][3], 1e-6f);
    EXPECT_NEAR(-0.5f, gr->m_textureMatrix[0].m[1][3], 1e-6f);
    // Base y 0.25, centred, moved back and flipped: v' = 0.25 - 0.5 v.
    const GrMatrix& flip = gr->m_textureMatrix[1];
    EXPECT_FLOAT_EQ(0.5f, flip.m[0][0]);
    EXPECT_FLOAT_EQ(-0.5f, flip.m[1][1]);
    EXPECT_NEAR(0.25f, flip.m[1][3], 1e-6f);
}

} // namespace
