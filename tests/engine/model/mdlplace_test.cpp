// Model placement rows in the z-down world and the view stack: the rows of
// known forward and up vectors, the billboard frames of a view, a view
// looking straight down keeping the last frames, and the stack's limits
// (the tenth record and popping the first assert, the first stays).
#include <gtest/gtest.h>
#include <math.h>

#include "engine/model/mdlplace.h"
#include "tests/support/testsupport.h"

namespace {

void ExpectRows(const float expect[3][4], const float rows[3][4], const char* what) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expect[r][c], rows[r][c], 1e-6f) << what << " row " << r << " col " << c;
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
        MdlPlaceRows(p, k.forward, k.up, rows);
        ExpectRows(k.rows, rows, k.what);
    }
    // The basis scales the rotation, not the translation.
    float rows[3][4];
    ModelBuildBasis(p, {1, 0, 0}, {0, 0, -1}, 2, rows);
    const float scaled[3][4] = {{0, 2, 0, 10}, {-2, 0, 0, 20}, {0, 0, 2, 30}};
    ExpectRows(scaled, rows, "basis");
}

TEST(MdlPlace, ViewBillboards) {
    ViewStackGuard guard;
    ASSERT_EQ(1u, s_modelView.Count());
    // Looking along +x and down a little: s = (0, 1), q = -D normalised.
    const float d = sqrtf(0.5f);
    ModelViewSet({1, 2, 3}, {d, 0, d});
    const ModelView& v = s_modelView.Top();
    EXPECT_EQ(1.f, v.eye.x);
    EXPECT_EQ(3.f, v.eye.z);
    const float full[3][4] = {{0, -d, -d, 0}, {1, 0, 0, 0}, {0, -d, d, 0}};
    const float upright[3][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
    ExpectRows(full, v.billboard, "full");
    ExpectRows(upright, v.upright, "upright");

    // Straight down: the eye moves, the frames stay.
    ModelViewSet({5, 6, 7}, {0, 0, 1});
    EXPECT_EQ(5.f, s_modelView.Top().eye.x);
    ExpectRows(full, s_modelView.Top().billboard, "kept full");
    ExpectRows(upright, s_modelView.Top().upright, "kept upright");

    // An unnormalised look direction gives the same frames.
    ModelViewSet({1, 2, 3}, {3, 0, 3});
    ExpectRows(full, s_modelView.Top().billboard, "scaled look");
}

TEST(MdlPlace, ViewStackLimits) {
    ViewStackGuard guard;
    ModelViewSet({1, 1, 1}, {0, 1, 0});
    AssertCapture asserts;
    for (int i = 0; i < 8; ++i)
        ModelViewPushCopy();
    EXPECT_EQ(9u, s_modelView.Count());
    EXPECT_EQ(0u, asserts.count());
    // A pushed copy is set on its own; popping brings the old view back.
    ModelViewSet({2, 2, 2}, {1, 0, 0});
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
