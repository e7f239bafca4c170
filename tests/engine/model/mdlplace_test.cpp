// Model placement rows in the z-down world and the view stack: the rows of
// known forward and up vectors, bad vectors logged (kept by
// ModelSetPosition, replaced by the defaults in ModelSetPositionUp), the
// world matrix of a placed and scaled model, the billboard frames of a
// view, a view looking straight down keeping the last frames, and the
// stack's limits (the tenth record and popping the first assert, the first
// stays).
#include <gtest/gtest.h>
#include <math.h>

#include "engine/gr/grtrans.h"
#include "engine/model/mdlplace.h"
#include "tests/engine/model/mdltest.h"

namespace {

void ExpectRows(const float expect[3][4], const float rows[3][4], const char* what) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expect[r][c], rows[r][c], 1e-6f) << what << " row " << r << " col " << c;
}

void View(MathVec3 eye, MathVec3 look) {
    ModelViewSet(&eye, &look);
}

// Restores the view stack to one record after a test.
struct ViewStackGuard {
    ~ViewStackGuard() {
        if (s_modelView.Count() > 1)
            s_modelView.Truncate(1);
    }
};

}  // namespace

TEST(MdlPlace, Rows) {
    const MathVec3 p = {10, 20, 30};
    struct {
        const char* what;
        MathVec3 forward, up;
        float rows[3][4];
    } cases[] = {
        {"defaults", {0, 1, 0}, {0, 0, -1}, {{1, 0, 0, 10}, {0, 1, 0, 20}, {0, 0, 1, 30}}},
        {"forward +x", {1, 0, 0}, {0, 0, -1}, {{0, 1, 0, 10}, {-1, 0, 0, 20}, {0, 0, 1, 30}}},
        {"forward -y", {0, -1, 0}, {0, 0, -1}, {{-1, 0, 0, 10}, {0, -1, 0, 20}, {0, 0, 1, 30}}},
        // Up along +y, forward along -z: S = F x U = (1, 0, 0).
        {"lying", {0, 0, -1}, {0, 1, 0}, {{-1, 0, 0, 10}, {0, 0, 1, 20}, {0, 1, 0, 30}}},
    };
    for (auto& k : cases) {
        float rows[3][4];
        MdlPlaceRows(&p, &k.forward, &k.up, rows);
        ExpectRows(k.rows, rows, k.what);
    }
    // The basis scales the rotation, not the translation.
    float rows[3][4];
    const MathVec3 f = {1, 0, 0}, u = {0, 0, -1};
    ModelBuildBasis(&p, &f, &u, 2, rows);
    const float scaled[3][4] = {{0, 2, 0, 10}, {-2, 0, 0, 20}, {0, 0, 2, 30}};
    ExpectRows(scaled, rows, "basis");
}

TEST(MdlPlace, ViewBillboards) {
    ViewStackGuard guard;
    ASSERT_EQ(1u, s_modelView.Count());
    // Looking along +x and down a little: s = (0, 1), q = -D normalised.
    const float d = sqrtf(0.5f);
    View({1, 2, 3}, {d, 0, d});
    const ModelView& v = s_modelView.Top();
    EXPECT_EQ(1.f, v.eye.x);
    EXPECT_EQ(3.f, v.eye.z);
    const float full[3][4] = {{0, -d, -d, 0}, {1, 0, 0, 0}, {0, -d, d, 0}};
    const float upright[3][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
    ExpectRows(full, v.billboard, "full");
    ExpectRows(upright, v.upright, "upright");

    // Straight down: the eye moves, the frames stay.
    View({5, 6, 7}, {0, 0, 1});
    EXPECT_EQ(5.f, s_modelView.Top().eye.x);
    ExpectRows(full, s_modelView.Top().billboard, "kept full");
    ExpectRows(upright, s_modelView.Top().upright, "kept upright");

    // An unnormalised look direction gives the same frames.
    View({1, 2, 3}, {3, 0, 3});
    ExpectRows(full, s_modelView.Top().billboard, "scaled look");
}

TEST(MdlPlace, ViewStackLimits) {
    ViewStackGuard guard;
    View({1, 1, 1}, {0, 1, 0});
    AssertCapture asserts;
    for (int i = 0; i < 8; ++i)
        ModelViewPushCopy();
    EXPECT_EQ(9u, s_modelView.Count());
    EXPECT_EQ(0u, asserts.count());
    // A pushed copy is set on its own; popping brings the old view back.
    View({2, 2, 2}, {1, 0, 0});
    ModelViewPop();
    EXPECT_EQ(1.f, s_modelView.Top().eye.x);
    ModelViewPushCopy();
    ModelViewPushCopy();        // the tenth record
    EXPECT_TRUE(asserts.saw("s_modelView.Count()<MODEL_VIEW_ABUSE"));
    asserts.clear();
    while (s_modelView.Count() > 1)
        ModelViewPop();
    EXPECT_EQ(0u, asserts.count());
    ModelViewPop();             // the first record
    EXPECT_TRUE(asserts.saw("s_modelView.Count()"));
    EXPECT_EQ(1u, s_modelView.Count());
    EXPECT_EQ(1.f, s_modelView.Top().eye.x);
}

namespace {
class MdlPlaceModel : public MdlTest {
protected:
    void SetUp() override {
        MdlTest::SetUp();
        const MathVec3 pos = {0, 0, 0};
        m_handle = ModelCreate(ArchiveName(0x6701).c_str(), &pos, MODEL_CREATE_NO_IMPOSTOR, nullptr);
        m_model = ModelResolve(m_handle);
    }
    void TearDown() override {
        HandleCloseSafe(m_handle);
        MdlTest::TearDown();
    }
    void ExpectPlacement(const MathVec3& f, const MathVec3& u, const char* what) {
        EXPECT_EQ(f.x, m_model->m_forward.x) << what;
        EXPECT_EQ(f.y, m_model->m_forward.y) << what;
        EXPECT_EQ(f.z, m_model->m_forward.z) << what;
        EXPECT_EQ(u.x, m_model->m_up.x) << what;
        EXPECT_EQ(u.y, m_model->m_up.y) << what;
        EXPECT_EQ(u.z, m_model->m_up.z) << what;
    }
    HModel m_handle = nullptr;
    CModel* m_model = nullptr;
};
}  // namespace

TEST_F(MdlPlaceModel, BadVectors) {
    ASSERT_TRUE(m_model);
    const MathVec3 p = {1, 2, 3};
    const MathVec3 defaultF = {0, 1, 0}, defaultU = {0, 0, -1};
    TestLogLines log;

    // Up of squared length 0.81: logged, defaults used.
    m_model->m_state &= ~MODEL_STATE_CHANGED;
    const MathVec3 f = {1, 0, 0}, shortUp = {0, 0, -0.9f};
    ModelSetPositionUp(m_handle, &p, &f, &shortUp);
    EXPECT_TRUE(log.Saw(L"ModelSetPosition: Invalid forward(1.000000,0.000000,0.000000) mag 1.000000 or "
                        L"up(0.000000,0.000000,-0.900000) mag 0.810000"));
    ExpectPlacement(defaultF, defaultU, "short up");
    EXPECT_EQ(2.0f, m_model->m_position.y);
    EXPECT_TRUE(m_model->m_state & MODEL_STATE_CHANGED);

    // Within 0.01 of unit length: taken as given.
    const MathVec3 nearlyUp = {0, 0, -0.996f};
    ModelSetPositionUp(m_handle, &p, &f, &nearlyUp);
    ExpectPlacement(f, nearlyUp, "nearly unit up");

    // A forward of length 2: logged and still used.
    const MathVec3 longF = {0, 2, 0};
    ModelSetPosition(m_handle, &p, &longF);
    EXPECT_TRUE(log.Saw(L"ModelSetPosition: Invalid forward(0.000000,2.000000,0.000000)"));
    ExpectPlacement(longF, defaultU, "long forward");
    EXPECT_TRUE(m_model->m_state & MODEL_STATE_ORIENTED);

    ModelSetPositionOnly(m_handle, &p);
    ExpectPlacement(defaultF, defaultU, "position only");
    EXPECT_FALSE(m_model->m_state & MODEL_STATE_ORIENTED);
}

TEST_F(MdlPlaceModel, WorldMatrixAndScale) {
    ASSERT_TRUE(m_model);
    const MathVec3 p = {10, 20, 30}, f = {1, 0, 0};
    ModelSetPosition(m_handle, &p, &f);
    m_model->m_state &= ~MODEL_STATE_CHANGED;
    ModelSetScale(m_handle, 2);
    EXPECT_EQ(2.0f, ModelGetScale(m_handle));
    EXPECT_TRUE(m_model->m_state & MODEL_STATE_CHANGED);
    MdlPlaceLoadMatrix(m_model, true);
    const float expect[3][4] = {{0, 2, 0, 10}, {-2, 0, 0, 20}, {0, 0, 2, 30}};
    ExpectRows(expect, GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m, "oriented, scale 2");

    // Position only: the translation alone.
    ModelSetPositionOnly(m_handle, &p);
    ModelSetScale(m_handle, 1);
    MdlPlaceLoadMatrix(m_model, false);
    const float moved[3][4] = {{1, 0, 0, 10}, {0, 1, 0, 20}, {0, 0, 1, 30}};
    ExpectRows(moved, GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m, "position only");

    // Scales the transform stack would refuse assert and are not kept.
    AssertCapture asserts;
    ModelSetScale(m_handle, 0);
    EXPECT_TRUE(asserts.saw("scale>0"));
    ModelSetScale(m_handle, 10000.0f);
    EXPECT_TRUE(asserts.saw("scale<10000.0f"));
    EXPECT_EQ(1.0f, ModelGetScale(m_handle));
}
