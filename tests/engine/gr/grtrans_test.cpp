// Transform stacks and frustum records: pool and push limits with the
// recording assertion hook, in-place edits under pushes, the kept inverse
// staying exact, frustum records shared, dropped, recycled and freed, and
// the projection arithmetic against values worked out by hand.
#include "engine/gr/grtrans.h"

#include <math.h>

#include "engine/gr/grbound.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

const float PI = 3.14159265358979f;

// Puts each public stack back to one identity entry with no pushes outstanding. The pops come
// first, because a load under a push would leave the saved entries below it, and they are skipped
// when nothing is pushed, as a pop count of 0 asserts. The kept inverse at index GR_TRANSFORMS is
// outside the loop, since it follows the projection's operations.
void ResetStacks() {
    for (unsigned t = 0; t < GR_TRANSFORMS; ++t) {
        const GrTransformStack* st = IGrTransformGetStack(t);
        if (st->m_pushIndex)
            GrTransformPop(t, st->m_pushIndex);
        GrTransformLoadIdentity(t);
    }
}

// Position of the current entry in the stack's pool. It is 1 for a freshly reset stack, so the
// tests read it to tell an appended entry from an in-place edit or a refused call.
unsigned Index(unsigned t) {
    return IGrTransformGetStack(t)->m_matrixIndex;
}

// The stack one past the public transforms holds the inverse of the projection. The returned
// pointer goes into the live stack, so a later projection call can change what it shows or leave
// it on an older entry; call this again after each operation, or copy the matrix.
const GrMatrix* KeptInverse() {
    const GrTransformStack* st = IGrTransformGetStack(GR_TRANSFORMS);
    return &st->m_matrix[st->m_matrixIndex];
}

// The tolerance scales with the expected value: 1000 at 1e-6 allows 0.001. The added 1e-12 keeps
// an expected 0 from demanding a tolerance of exactly zero.
void ExpectNear(float actual, double expected, double relative) {
    EXPECT_NEAR(actual, expected, fabs(expected) * relative + 1e-12) << "expected " << expected;
}

// a . b is the identity within tolerance.
void ExpectInverse(const GrMatrix* a, const GrMatrix* b, float tolerance) {
    GrMatrix product;
    GrMatrixMultiply(&product, a, b);
    // Column 3 is the translation, so a wrong offset fails here just as a wrong rotation or scale
    // does.
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, tolerance) << r << "," << c;
}

// The stacks are reached by transform number alone, with no object that a test could own, so
// whatever one test pushes or loads would be seen by the next. Resetting on both sides lets tests
// count entries from 1 and keeps their leftovers from other fixtures.
class GrTransform : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        ResetStacks();
    }
    void TearDown() override {
        ResetStacks();
        GrTest::TearDown();
    }
};

} // namespace

TEST_F(GrTransform, PoolAndPushLimitsAssertAndLeaveTheStack) {
    EXPECT_EQ(Index(GR_TRANSFORM_WORLD), 1u);
    // Without a push, each scale takes a new entry even when it multiplies by 1: 1 + 94 = 95, the
    // last entry the pool gives out.
    for (unsigned i = 0; i < 94; ++i)
        GrTransformScaleUniform(GR_TRANSFORM_WORLD, 1.0f);
    EXPECT_EQ(Index(GR_TRANSFORM_WORLD), 95u);
    {
        AssertCapture capture;
        // The factor is 2 here so that a scale applied in spite of the assertion would show as 2
        // in m[0][0] instead of 1.
        GrTransformScaleUniform(GR_TRANSFORM_WORLD, 2.0f);
        EXPECT_TRUE(capture.saw("m_matrixIndex != MATRIX_COUNT"));
        EXPECT_EQ(Index(GR_TRANSFORM_WORLD), 95u);
        EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[0][0], 1.0f);
    }
    // With no push outstanding, loading identity also rewinds the pool to entry 1, which is how a
    // long run of operations gets its room back.
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    EXPECT_EQ(Index(GR_TRANSFORM_WORLD), 1u);

    // 29 pushes fit and the thirtieth is refused. The refused calls after it, one pop too many and
    // a pop of none, must leave the count at 29 too, so a bad count never turns into a partial
    // pop.
    for (unsigned i = 0; i < 29; ++i)
        GrTransformPush(GR_TRANSFORM_TEXTURE);
    AssertCapture capture;
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    EXPECT_TRUE(capture.saw("m_pushIndex != PUSH_COUNT"));
    EXPECT_EQ(IGrTransformGetStack(GR_TRANSFORM_TEXTURE)->m_pushIndex, 29u);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 30);
    EXPECT_TRUE(capture.saw("m_pushIndex >= popCount"));
    GrTransformPop(GR_TRANSFORM_TEXTURE, 0);
    EXPECT_TRUE(capture.saw("popCount"));
    EXPECT_EQ(IGrTransformGetStack(GR_TRANSFORM_TEXTURE)->m_pushIndex, 29u);
    // Forgets the assertions recorded so far, so the checks below can only be met by the calls
    // that follow.
    capture.clear();
    GrTransformPop(GR_TRANSFORM_TEXTURE, 29);
    // GR_TRANSFORMS is a valid index for IGrTransformGetStack, where it names the kept inverse,
    // but the public getter must refuse it.
    GrTransformGetMatrix(GR_TRANSFORMS);
    EXPECT_TRUE(capture.saw("transform < GR_TRANSFORMS"));
    MathVec3 s = {1, 1, 1};
    // The view takes no scale, not even this one of 1 on each axis; the unchanged index shows that
    // nothing was appended.
    GrTransformScale(GR_TRANSFORM_VIEW, &s);
    EXPECT_TRUE(capture.saw("transform != GR_TRANSFORM_VIEW"));
    EXPECT_EQ(Index(GR_TRANSFORM_VIEW), 1u);
}

TEST_F(GrTransform, PushesProtectEntriesAndPopsRestoreThem) {
    MathVec3 v = {1, 2, 3};
    GrTransformPush(GR_TRANSFORM_WORLD);                 // saves entry 1
    GrTransformTranslate(GR_TRANSFORM_WORLD, &v);
    EXPECT_EQ(Index(GR_TRANSFORM_WORLD), 2u);
    // The pushed entry still has no translation: the first change after the push went to a new
    // entry, which is what lets a pop restore the old matrix without recomputing it.
    EXPECT_EQ(IGrTransformGetStack(GR_TRANSFORM_WORLD)->m_matrix[1].m[0][3], 0.0f);
    GrTransformTranslate(GR_TRANSFORM_WORLD, &v);        // edits entry 2 in place
    EXPECT_EQ(Index(GR_TRANSFORM_WORLD), 2u);
    // Both translations reached entry 2: 3 + 3 = 6 in z.
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->m[2][3], 6.0f);

    // Pushes saving 3 and 7: popping both makes 3 current.
    GrTransformLoadIdentity(GR_TRANSFORM_BUMP);
    GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 1.0f);
    GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 1.0f);
    EXPECT_EQ(Index(GR_TRANSFORM_TEXTURE), 3u);
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    // Unlike the world translation above, these scales take an entry each even under a push: 3 + 4
    // = 7 is what the second push saves, and one more scale makes 8.
    for (unsigned i = 0; i < 4; ++i)
        GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 2.0f);
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 2.0f);
    EXPECT_EQ(Index(GR_TRANSFORM_TEXTURE), 8u);
    // A pop of several goes straight to the entry saved by the oldest push it removes, so the
    // result is 3 and not 7.
    GrTransformPop(GR_TRANSFORM_TEXTURE, 2);
    EXPECT_EQ(Index(GR_TRANSFORM_TEXTURE), 3u);
    EXPECT_EQ(IGrTransformGetStack(GR_TRANSFORM_TEXTURE)->m_pushIndex, 0u);

    // Pop-push returns to the pushed matrix and keeps the push.
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    // Each round scales into the entry above the saved one and then drops it. Three rounds show
    // that nothing builds up: a leaked scale would leave 3 in m[0][0], and a push not taken off
    // first would raise the push count.
    for (unsigned round = 0; round < 3; ++round) {
        GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 3.0f);
        GrTransformPopPush(GR_TRANSFORM_TEXTURE, 1);
        EXPECT_EQ(Index(GR_TRANSFORM_TEXTURE), 3u);
        EXPECT_EQ(IGrTransformGetStack(GR_TRANSFORM_TEXTURE)->m_pushIndex, 1u);
        EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_TEXTURE)->m[0][0], 1.0f);
    }

    // Translate-then-scale, pushed, inverted: S . X becomes X^-1.
    GrTransformLoadIdentity(GR_TRANSFORM_BUMP);
    GrTransformTranslate(GR_TRANSFORM_BUMP, &v);
    GrTransformPush(GR_TRANSFORM_BUMP);
    GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, 1.0f);
    MathVec3 two = {2, 2, 2};
    GrTransformScale(GR_TRANSFORM_BUMP, &two);
    // Only what was added since the push is inverted; the translation saved by the push is dropped
    // and the push is used up. The scale by 2 becomes 0.5 with no offset. Inverting the whole
    // matrix, p -> v + 2p, would give (p - v) / 2 and leave -0.5 in m[0][3].
    GrTransformInvert(GR_TRANSFORM_BUMP);
    const GrMatrix* m = GrTransformGetMatrix(GR_TRANSFORM_BUMP);
    EXPECT_EQ(m->m[0][0], 0.5f);
    EXPECT_EQ(m->m[2][2], 0.5f);
    EXPECT_EQ(m->m[0][3], 0.0f);
    EXPECT_EQ(m->m[2][3], 0.0f);
    EXPECT_EQ(IGrTransformGetStack(GR_TRANSFORM_BUMP)->m_pushIndex, 0u);
}

TEST_F(GrTransform, ScaleChecksDependOnTheTransform) {
    // One negative, one zero and one ordinary component. The texture stack takes them in all its
    // calls below, while the bump stack takes them only through GrTransformScale.
    MathVec3 negative = {-1, 0, 2};
    GrTransformScale(GR_TRANSFORM_TEXTURE, &negative);
    GrTransformScale(GR_TRANSFORM_BUMP, &negative);
    GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, -2.0f);
    GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, &negative, &negative);
    // Three accepted calls on top of entry 1 make 4.
    EXPECT_EQ(Index(GR_TRANSFORM_TEXTURE), 4u);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_BUMP)->flags, (uint32_t)(GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE));

    AssertCapture capture;
    GrTransformScaleUniform(GR_TRANSFORM_BUMP, -2.0f);
    EXPECT_TRUE(capture.saw("scale > 0"));
    // The upper limit is exclusive, so exactly 10000 is already refused.
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, 10000.0f);
    EXPECT_TRUE(capture.saw("scale < 10000.0f"));
    GrTransformScaleTranslate(GR_TRANSFORM_BUMP, &negative, &negative);
    GrTransformScale(GR_TRANSFORM_WORLD, &negative);
    EXPECT_TRUE(capture.saw("scale.x > 0"));
    // The squared length of this axis is 2, far outside the 0.02 allowed around 1. The rotation
    // asserts instead of normalizing the axis, so callers must pass a unit vector.
    MathVec3 axis = {1, 1, 0};
    GrTransformRotateAxis(GR_TRANSFORM_WORLD, 1.0f, &axis);
    EXPECT_TRUE(capture.saw("fabs(magSq - 1.0f) < 0.02f"));
    // The bump stack holds only its first, accepted scale, and the world stack is still at its
    // identity: a call that asserts appends nothing.
    EXPECT_EQ(Index(GR_TRANSFORM_BUMP), 2u);
    EXPECT_EQ(Index(GR_TRANSFORM_WORLD), 1u);

    // A difference of 0.001 between the components still counts as uniform, so the non-uniform
    // flag stays clear.
    MathVec3 uniform = {2, 2, 2.001f};
    GrTransformScale(GR_TRANSFORM_WORLD, &uniform);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_WORLD)->flags, (uint32_t)GR_MATRIX_SCALE);
}

TEST_F(GrTransform, KeptInverseStaysExactThroughEveryOperation) {
    GrRect rect = {-2, -1, 2, 1};
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, 100);
    // The axis has unit length, 0.36 + 0.64 = 1, as the rotation requires. The three scale factors
    // differ, so a scale undone in the wrong order would not cancel out.
    MathVec3 v = {1, 2, 3}, s = {2, 3, 4}, axis = {0.6f, 0, 0.8f};
    GrTransformTranslate(GR_TRANSFORM_PROJECTION, &v);
    // The push comes after the frustum and one translation, so the inversion further down has a
    // saved part to drop and a pushed part to invert.
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformTranslate(GR_TRANSFORM_PROJECTION, &v);
    GrTransformScale(GR_TRANSFORM_PROJECTION, &s);
    GrTransformScaleUniform(GR_TRANSFORM_PROJECTION, 0.5f);
    GrTransformScaleTranslate(GR_TRANSFORM_PROJECTION, &s, &v);
    GrTransformRotateAxis(GR_TRANSFORM_PROJECTION, 0.3f, &axis);
    // A quarter turn about z with the offset (5, 0, -2), so the basis can be inverted.
    const float r0[4] = {0, -1, 0, 5}, r1[4] = {1, 0, 0, 0}, r2[4] = {0, 0, 1, -2};
    GrTransformMultiplyBasis(GR_TRANSFORM_PROJECTION, r0, r1, r2);
    GrRect src = {0, 0, 2, 2}, dst = {-1, -1, 1, 1};
    const float offset[2] = {0.1f, -0.2f}, scale[2] = {1, 2};
    GrTransformRemapRect(GR_TRANSFORM_PROJECTION, &src, &dst, offset, scale, 1);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_PROJECTION)->flags & 0xF, 0xFu);
    // For a step that makes A . B the kept inverse has to become B^-1 . A^-1, so the steps build
    // up in opposite orders on the two stacks. The product is checked both ways round, and the
    // tolerance leaves room for the float rounding of all the steps together.
    ExpectInverse(GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), KeptInverse(), 1e-4f);
    ExpectInverse(KeptInverse(), GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), 1e-4f);

    // Inverting the pushed part: the projection becomes its inverse, the
    // kept inverse the part itself.
    GrTransformInvert(GR_TRANSFORM_PROJECTION);
    ExpectInverse(GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), KeptInverse(), 1e-4f);
    EXPECT_EQ(IGrTransformGetStack(GR_TRANSFORM_PROJECTION)->m_pushIndex, 0u);
    // The kept inverse counts its own pushes, and they have to go in step with the projection's;
    // if one were left here, later pops would restore mismatched entries.
    EXPECT_EQ(IGrTransformGetStack(GR_TRANSFORMS)->m_pushIndex, 0u);

    // The view's inverse appended on the world.
    MathVec3 eye = {3, 4, -10}, target = {0, 0, 0}, up = {0, 1, 0};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    // The world stack is still at identity here, so it ends up as the view's inverse alone.
    GrTransformMultiplyInverseView(GR_TRANSFORM_WORLD);
    ExpectInverse(GrTransformGetMatrix(GR_TRANSFORM_VIEW), GrTransformGetMatrix(GR_TRANSFORM_WORLD), 1e-5f);

    MathVec3 pts[2] = {{1, 1, 1}, {0, 0, 0}};
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, &v);
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, 2.0f);
    // The second argument picks the direction: 0 applies the matrix and 1 its inverse. Later
    // operations act on the point first, so p becomes v + 2p: (1, 1, 1) goes to (3, 4, 5) and the
    // origin to (1, 2, 3). The inverse call then takes both back.
    GrTransformPoints(GR_TRANSFORM_WORLD, 0, 2, pts);
    EXPECT_EQ(pts[0].x, 3.0f);
    EXPECT_EQ(pts[0].z, 5.0f);
    EXPECT_EQ(pts[1].y, 2.0f);
    GrTransformPoints(GR_TRANSFORM_WORLD, 1, 2, pts);
    EXPECT_EQ(pts[0].x, 1.0f);
    EXPECT_EQ(pts[1].z, 0.0f);
    // Vectors leave out the translation: 1 becomes 2, where a point would become 3.
    GrTransformVectors(GR_TRANSFORM_WORLD, 0, 1, pts);
    EXPECT_EQ(pts[0].x, 2.0f);
}

TEST_F(GrTransform, DegenerateProjectionsAreRefusedAndChangeNothing) {
    GrRect good = {-1, -1, 1, 1};
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, &good, 10);
    // Copied by value, because the getters return pointers into the live stacks and would
    // otherwise compare the state with itself.
    GrMatrix projection = *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
    GrMatrix inverse = *KeptInverse();
    unsigned index = Index(GR_TRANSFORM_PROJECTION);

    // Each rectangle has no extent on one axis: x runs from 1 to 1, and y from 2 to 2. Scaling by
    // the inverse extent would divide by zero, as it would for the far distance of 0 below.
    GrRect flatX = {1, -1, 1, 1}, flatY = {-1, 2, 1, 2};
    struct {
        const GrRect* rect;
        float farDistance;
        bool ortho;
    } cases[] = {{&flatX, 10, false}, {&flatY, 10, false}, {&good, 0, false},
                 {&flatX, 10, true},  {&flatY, 10, true},  {&good, 0, true}};
    AssertCapture capture;
    for (auto& k : cases) {
        // Cleared for each case so that the count belongs to this call alone: one bad argument
        // gives exactly one assertion.
        capture.clear();
        if (k.ortho)
            GrTransformOrtho(GR_TRANSFORM_PROJECTION, k.rect, k.farDistance);
        else
            GrTransformFrustum(GR_TRANSFORM_PROJECTION, k.rect, k.farDistance);
        EXPECT_EQ(capture.count(), 1u);
    }
    // A zero angle gives zero extents, and the source rectangle below has no width. For these two
    // calls the test relies on the final comparison, which shows that nothing changed.
    GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 0.0f, 100, 1, GR_PERSPECTIVE_VERTICAL);
    GrRect src = {0, 0, 0, 1};
    const float offset[2] = {0, 0}, scale[2] = {1, 1};
    GrTransformRemapRect(GR_TRANSFORM_PROJECTION, &src, &good, offset, scale, 0);
    GrTransformFrustum(GR_TRANSFORM_VIEW, &good, 10);
    EXPECT_TRUE(capture.saw("transform != GR_TRANSFORM_VIEW"));
    GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1, 100, 1, (EGrPerspectiveType)3);
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'EGrPerspectiveType'"));

    EXPECT_EQ(Index(GR_TRANSFORM_PROJECTION), index);
    // A byte comparison covers the flags as well as the elements, so even a refused call that only
    // touched the flags would be caught.
    EXPECT_EQ(memcmp(GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), &projection, sizeof(GrMatrix)), 0);
    EXPECT_EQ(memcmp(KeptInverse(), &inverse, sizeof(GrMatrix)), 0);
    EXPECT_EQ(Index(GR_TRANSFORM_VIEW), 1u);
}

TEST_F(GrTransform, ProjectionArithmetic) {
    // Diagonal field of view: the half-height uses the clamped aspect, the
    // half-width the real one.
    GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, PI / 2, 1000, 2.0f, GR_PERSPECTIVE_DIAGONAL);
    // The tangent of half the angle is 1, so the half-diagonal at far 1000 is 1000. Aspect 2 is
    // clamped to 1.777778 here, which gives a half-height of about 490.3, and the half-width is
    // twice that, about 980.5. The kept inverse carries these extents on its diagonal, with the
    // far distance in z.
    double hh = 1000.0 / sqrt(1.777778 * 1.777778 + 1.0);
    ExpectNear(KeptInverse()->m[1][1], hh, 1e-6);
    ExpectNear(KeptInverse()->m[0][0], 2 * hh, 1e-6);
    EXPECT_EQ(KeptInverse()->m[2][2], 1000.0f);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_PROJECTION)->flags, (uint32_t)(GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE));

    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, PI / 2, 500, 1.0f, GR_PERSPECTIVE_VERTICAL);
    float scale[2];
    // At 90 degrees the half-extent at far 500 is 500 on both axes, so the ratio of distance to
    // extent is 1.
    GrTransformGetProjectionScale(scale);
    ExpectNear(scale[0], 1.0, 1e-6);
    ExpectNear(scale[1], 1.0, 1e-6);

    // The centre lies at x = 1, so neither projection is symmetric. The two flag values share the
    // bits 6 and differ in 8 against 0x10, which keeps the perspective and the orthographic matrix
    // apart.
    GrRect offCentre = {-1, -1, 3, 1};
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, &offCentre, 10);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_PROJECTION)->flags, 14u);
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &offCentre, 10);
    EXPECT_EQ(GrTransformGetMatrix(GR_TRANSFORM_PROJECTION)->flags, 0x16u);

    // Conversions go through tangents of the half-angle, which is 1 here. At 4:3 the vertical one
    // is 1 / (4/3) = 0.75; a diagonal of 5 has sides 4 and 3, hence 0.8 and 0.6 below.
    ExpectNear(GrTransformConvertFov(PI / 2, 4.0f / 3, GR_PERSPECTIVE_HORIZONTAL, GR_PERSPECTIVE_VERTICAL),
               2 * atan(0.75), 1e-6);
    ExpectNear(GrTransformConvertFov(PI / 2, 4.0f / 3, GR_PERSPECTIVE_DIAGONAL, GR_PERSPECTIVE_HORIZONTAL),
               2 * atan(0.8), 1e-6);
    ExpectNear(GrTransformConvertFov(PI / 2, 4.0f / 3, GR_PERSPECTIVE_DIAGONAL, GR_PERSPECTIVE_VERTICAL),
               2 * atan(0.6), 1e-6);
    ExpectNear(GrTransformConvertFov(1.2f, 1.0f, GR_PERSPECTIVE_HORIZONTAL, GR_PERSPECTIVE_VERTICAL), 1.2, 1e-6);
    // An aspect of 0 gives an angle of 0, while equal source and target types hand the angle back
    // exactly.
    EXPECT_EQ(GrTransformConvertFov(1.2f, 0.0f, GR_PERSPECTIVE_DIAGONAL, GR_PERSPECTIVE_HORIZONTAL), 0.0f);
    EXPECT_EQ(GrTransformConvertFov(1.2f, 2.0f, GR_PERSPECTIVE_VERTICAL, GR_PERSPECTIVE_VERTICAL), 1.2f);

    // Device form of the unit rectangle at far 1000.
    GrRect unit = {-1, -1, 1, 1};
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, &unit, 1000);
    float f[4][4];
    GrTransformPerspectiveForm(GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), f);
    // This is far / (far - near) with near = far / 1024, or 1024 / 1023. In the device form points
    // are rows, so the offset sits in the last row and the 1 in f[2][3] copies the view depth to
    // w. At z = 1000 an x of 1 becomes 1000 / 1000 = 1, the edge of the view.
    const double k = 1.0009775161743164;
    const double expected[4][4] = {{1000, 0, 0, 0}, {0, 1000, 0, 0}, {0, 0, k, 1}, {0, 0, -1000 * k / 1024, 0}};
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            ExpectNear(f[i][j], expected[i][j], 1e-6);
    EXPECT_EQ(f[2][2], (float)k);
    EXPECT_EQ(f[2][3], 1.0f);

    // Depth 0 at the near plane (far / 1024), 1 at the far plane; w is the
    // view depth.
    float points[2][4] = {{0, 0, 1000.0f / 1024, 1}, {0, 0, 1000, 1}};
    // The points are transformed in place and not divided by w; the caller does that, as the
    // far-plane check below shows.
    GrTransformProjectPoints(2, points);
    EXPECT_NEAR(points[0][2], 0.0f, 1e-6f);
    EXPECT_EQ(points[0][3], 1000.0f / 1024);
    ExpectNear(points[1][2] / points[1][3], 1.0, 1e-6);

    MathVec3 out;
    // Depth 0 comes back as the near plane, 1000 / 1024 = 0.9765625, and not as the eye. Depth 1
    // with (1, -1) gives the far corner of the unit rectangle.
    GrTransformUnprojectPoint(&out, 0, 0, 0);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.z, 0.9765625f);
    GrTransformUnprojectPoint(&out, 1, -1, 1);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, -1.0f);
    EXPECT_EQ(out.z, 1000.0f);

    MathVec3 eye = {0, 0, -10}, target = {0, 0, 0}, up = {0, 1, 0};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    GrTransformUnprojectPoint(&out, 0, 0, 0);
    // With a view loaded the result is in world space: the near distance counts from the eye at z
    // = -10.
    EXPECT_EQ(out.z, -10.0f + 0.9765625f);
    GrTransformUnprojectDir(&out, 0, 0);
    EXPECT_NEAR(out.z, 1.0f, 0.01f);
    EXPECT_EQ(out.x, 0.0f);

    AssertCapture capture;
    // The length is off by 0.02, twice what is allowed; eye and target are the same as in the
    // accepted call, so only the up vector can assert.
    MathVec3 longUp = {0, 1.02f, 0};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &longUp);
    EXPECT_TRUE(capture.saw("fabs(upMag - 1.0f) < 0.01f"));
}

TEST_F(GrTransform, FrustumRecordsAreSharedDroppedAndRecycled) {
    {
        AssertCapture capture;
        EXPECT_EQ(GrTransformGetSnapshot(), nullptr);
        EXPECT_TRUE(capture.saw("IGrDeviceGetCount()"));
    }
    GrDevice* device = BareDevice();
    GrFrustum* first = GrTransformGetSnapshot();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetType(), (unsigned)DDI_TYPE_TRANSFORM);
    // The one reference belongs to the module, as asking for a snapshot adds none. Whoever keeps
    // the record beyond the next view or projection change must add a reference, as the model
    // below does.
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(GrIdLookup(DDI_TYPE_TRANSFORM, first->GetId()), first);
    EXPECT_EQ(GrTransformGetSnapshot(), first);

    // A model binds it; world and texture changes keep it; a push on the
    // projection drops it although the matrix did not change.
    first->AddRef();
    unsigned firstId = first->GetId();
    // The release looked for further down goes to the device that created the id, so the id has to
    // be marked as created there first.
    GrDdiIdMarkCreated(device->m_id, DDI_TYPE_TRANSFORM, firstId);
    MathVec3 v = {1, 0, 0};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &v);
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    EXPECT_EQ(GrTransformGetSnapshot(), first);
    // Loading the view with its own contents changes no value, and the record stays current.
    GrTransformLoadMatrix(GR_TRANSFORM_VIEW, GrTransformGetMatrix(GR_TRANSFORM_VIEW));
    EXPECT_EQ(GrTransformGetSnapshot(), first);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrFrustum* second = GrTransformGetSnapshot();
    EXPECT_NE(second, first);
    EXPECT_EQ(first->GetId(), firstId);              // the model's record lives on
    EXPECT_EQ(first->GetRefCount(), 1);

    // The model lets go: the record goes spare, its id released on the
    // device that created it.
    GrTransformReleaseSnapshot(first);
    // The record is kept for reuse and not freed, which is why it can still be read here. Its id
    // and type no longer name a live object, so holders must not use the pointer after giving up
    // their reference.
    EXPECT_EQ(first->GetId(), DDI_INVALID_ID);
    EXPECT_EQ(first->GetType(), (unsigned)DDI_IDS);
    const GrDdiCmdReleaseId* release =
        GrFindRecord<GrDdiCmdReleaseId>(device, GR_QUEUE_RELEASE, DDI_CMD_RELEASE_ID);
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->type, (uint32_t)DDI_TYPE_TRANSFORM);
    EXPECT_EQ(release->id, firstId);

    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);       // drops the second one too
    // Nothing but the module held this one, so dropping it as current sends it straight to the
    // spares.
    EXPECT_EQ(second->GetId(), DDI_INVALID_ID);
    GrFrustum* third = GrTransformGetSnapshot();
    EXPECT_EQ(third, first);                          // the oldest spare, with a new id
    EXPECT_NE(third->GetId(), DDI_INVALID_ID);
    EXPECT_EQ(third->GetType(), (unsigned)DDI_TYPE_TRANSFORM);
}

TEST_F(GrTransform, FrustumGeometryAndBackEndMatrices) {
    BareDevice();
    GrRect rect = {-2, -1, 2, 1};
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, 100);
    MathVec3 eye = {0, 0, -10}, target = {0, 0, 0}, up = {0, 1, 0};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    GrFrustum* f = GrTransformGetSnapshot();
    ASSERT_NE(f, nullptr);
    // The eye comes first, then the far corners in order around the rectangle from (-2, -1). The
    // far plane lies at z = -10 + 100 = 90.
    const MathVec3 points[5] = {{0, 0, -10}, {-2, -1, 90}, {2, -1, 90}, {2, 1, 90}, {-2, 1, 90}};
    for (unsigned k = 0; k < 5; ++k) {
        EXPECT_EQ(f->m_points[k].x, points[k].x) << k;
        EXPECT_EQ(f->m_points[k].y, points[k].y) << k;
        EXPECT_EQ(f->m_points[k].z, points[k].z) << k;
    }
    // The extent runs from the near plane at far / 1024 to the far plane, not from the eye.
    EXPECT_EQ(f->m_depthExtent, 100.0f - 100.0f / 1024);
    // Left plane through the eye and the edge x = -2 at depth 100.
    double len = sqrt(100.0 * 100 + 2 * 2);
    ExpectNear(f->m_planes[0].nx, -100 / len, 0.01);
    ExpectNear(f->m_planes[0].nz, -2 / len, 0.01);
    // The normals point outward, so a positive value means outside. The eye lies on this plane:
    // (-2 * -10 - 20) / len = 0.
    ExpectNear(f->m_planes[0].w, -20 / len, 0.01);
    EXPECT_NEAR(f->m_planes[4].nz, 1.0f, 0.01f);
    ExpectNear(f->m_planes[4].w, -90, 0.01);
    struct {
        MathVec3 p;
        unsigned outside;     // planes the point lies outside of
    } probes[] = {{{0, 0, 0}, 0}, {{0, 0, 95}, 1u << 4}, {{-5, 0, 0}, 1u << 0}, {{0, 3, 50}, 1u << 3},
                  {{5, -5, 0}, (1u << 1) | (1u << 2)}};
    for (auto& k : probes) {
        unsigned outside = 0;
        for (unsigned i = 0; i < 5; ++i) {
            const MathPlane& pl = f->m_planes[i];
            if (pl.nx * k.p.x + pl.ny * k.p.y + pl.nz * k.p.z + pl.w > 0)
                outside |= 1u << i;
        }
        EXPECT_EQ(outside, k.outside) << k.p.x << " " << k.p.y << " " << k.p.z;
    }

    const float *view, *projection, *eyeOut;
    GrDdiTransformGetMatrices(f->GetId(), &view, &projection, &eyeOut);
    // The translation is in the last row, as in the device form: world z = -10, the eye, becomes 0
    // in view space.
    const float expectedView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(view[i], expectedView[i]) << i;
    // Far over half-width, 100 / 2, and below it far over half-height, 100 / 1.
    EXPECT_FLOAT_EQ(projection[0], 50.0f);
    EXPECT_FLOAT_EQ(projection[5], 100.0f);
    EXPECT_EQ(projection[11], 1.0f);
    EXPECT_EQ(projection[15], 0.0f);
    EXPECT_EQ(eyeOut[2], -10.0f);
    // The back end reaches this function through the callback table, so the entry has to be this
    // very function.
    EXPECT_EQ(g_grDdiCallbacks.proc[GR_DDI_TRANSFORM_GET_MATRICES], reinterpret_cast<GrDdiProc>(&GrDdiTransformGetMatrices));

    // Orthographic: planes through the near corners, the projection in
    // affine form.
    GrRect box = {-10, -5, 10, 5};
    // The view still looks from z = -10 and has to be cleared, or the points below would be
    // shifted by it.
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &box, 50);
    GrFrustum* o = GrTransformGetSnapshot();
    EXPECT_EQ(o->m_points[0].z, 0.0f);
    EXPECT_EQ(o->m_points[1].x, -10.0f);
    EXPECT_EQ(o->m_points[1].z, 50.0f);
    EXPECT_EQ(o->m_depthExtent, 50.0f - 50.0f / 1024);
    EXPECT_NEAR(o->m_planes[0].nx, -1.0f, 0.01f);
    // With parallel sides the left plane no longer passes through the eye: -x - 10 > 0 holds for x
    // below -10.
    EXPECT_NEAR(o->m_planes[0].w, -10.0f, 0.1f);
    EXPECT_NEAR(o->m_planes[3].ny, 1.0f, 0.01f);
    EXPECT_NEAR(o->m_planes[4].nz, 1.0f, 0.01f);
    EXPECT_NEAR(o->m_planes[4].w, -50.0f, 0.5f);
    GrDdiTransformGetMatrices(o->GetId(), &view, &projection, &eyeOut);
    // The scales are 1 / 10 in x and 1 / 50 in depth, and w stays 1 instead of taking the view
    // depth.
    EXPECT_EQ(projection[0], 0.1f);
    EXPECT_EQ(projection[10], 0.02f);
    EXPECT_EQ(projection[15], 1.0f);
    EXPECT_EQ(projection[11], 0.0f);
}

TEST_F(GrTransform, CullRectanglesFaceTheEye) {
    BareDevice();
    GrRect rect = {-100, -100, 100, 100};
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, 100);
    // The same quad in both windings gives the same planes.
    const MathVec3 quads[8] = {{-5, -5, 10}, {5, -5, 10}, {5, 5, 10}, {-5, 5, 10},
                               {-5, 5, 10}, {5, 5, 10}, {5, -5, 10}, {-5, -5, 10}};
    GrTransformSetCullRects(2, quads);
    GrFrustum* f = GrTransformGetSnapshot();
    // Five planes for each rectangle: first its own plane, then one through the eye for each edge.
    // The second rectangle therefore starts at index 5.
    ASSERT_EQ(f->m_cullPlanes.Count(), 10u);
    const MathPlane* p = f->m_cullPlanes.Ptr();
    EXPECT_NEAR(p[0].nz, -1.0f, 0.01f);
    // The value -z + 10 is positive in front of the rectangle. Only what lies on the negative side
    // of all five planes is hidden.
    EXPECT_NEAR(p[0].w, 10.0f, 0.1f);
    EXPECT_NEAR(p[5].nz, -1.0f, 0.01f);
    EXPECT_NEAR(p[5].w, 10.0f, 0.1f);
    // Edge (Q0, Q1) of the first quad is the y = -5 edge: (0, -2, -1)/sqrt 5.
    EXPECT_NEAR(p[1].ny, -2 / sqrtf(5), 0.01f);
    EXPECT_NEAR(p[1].nz, -1 / sqrtf(5), 0.01f);
    // The eye is at the origin, and a plane through it has no constant term.
    EXPECT_NEAR(p[1].w, 0.0f, 1e-5f);

    unsigned id, cullCount;
    const MathPlane *planes, *cull;
    float depth;
    GrTransformSnapshotGetInfo(f, &id, &planes, &depth, &cullCount, &cull);
    // Both bounds lie behind the quad at depth 20, where its shadow reaches x = 10, twice the
    // half-width of 5 at depth 10. The centre at x = 9 is (20 - 18) / sqrt 5, about 0.89, inside
    // the edge plane; that is less than the bound's 1, so it still counts as visible.
    GrBound hidden = {{0, 0, 20}, 1, {0.5f, 0.5f, 0.5f}}, peeking = {{9, 0, 20}, 1, {0.5f, 0.5f, 0.5f}};
    float key;
    EXPECT_FALSE(GrBoundTestFrustum(&hidden, planes, depth, cullCount, cull, &key));
    EXPECT_TRUE(GrBoundTestFrustum(&peeking, planes, depth, cullCount, cull, &key));

    GrTransformSetCullRects(0, nullptr);
    // Clearing the rectangles also empties the list of the record already taken. The planes are
    // fetched again for the next call instead of using the earlier pointer.
    EXPECT_EQ(f->m_cullPlanes.Count(), 0u);
    EXPECT_TRUE(GrBoundTestFrustum(&hidden, planes, depth, 0, f->m_cullPlanes.Ptr(), &key));
}

TEST_F(GrTransform, ScaleAboutKeepsTheCentreAndPerspectiveScaleKeepsTheVerticalExtent) {
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    MathVec3 scale = {2.0f, 3.0f, 1.0f};
    MathVec3 centre = {10.0f, 20.0f, 5.0f};
    GrTransformScaleAbout(GR_TRANSFORM_WORLD, &scale, &centre);
    MathVec3 pts[2] = {centre, {11.0f, 21.0f, 6.0f}};
    // Each coordinate becomes c + s * (p - c), so the centre stays put and the second point goes
    // to 10 + 2 * 1 = 12, 20 + 3 * 1 = 23 and 5 + 1 * 1 = 6.
    GrTransformPoints(GR_TRANSFORM_WORLD, 0, 2, pts);
    EXPECT_FLOAT_EQ(10.0f, pts[0].x);
    EXPECT_FLOAT_EQ(20.0f, pts[0].y);
    EXPECT_FLOAT_EQ(5.0f, pts[0].z);
    EXPECT_FLOAT_EQ(12.0f, pts[1].x);
    EXPECT_FLOAT_EQ(23.0f, pts[1].y);
    EXPECT_FLOAT_EQ(6.0f, pts[1].z);
    {
        AssertCapture capture;
        MathVec3 bad = {1.0f, 0.0f, 1.0f};
        GrTransformScaleAbout(GR_TRANSFORM_WORLD, &bad, &centre);
        EXPECT_TRUE(capture.saw("scale.y > 0"));
    }

    // No device: unchanged.  A 16:9 view widens a horizontal 4:3 angle
    // and leaves a vertical one alone.
    float fov = PI / 2;
    EXPECT_FLOAT_EQ(fov, GrTransformPerspectiveScale(fov, 1.3333334f, 0.0f, GR_PERSPECTIVE_HORIZONTAL));
    // The tangent of the half-angle grows with the aspect: 1 * (16/9) / (4/3) = 1.333, which gives
    // about 106 degrees in place of 90.
    float wide = GrTransformPerspectiveScale(fov, 1.3333334f, 16.0f / 9.0f, GR_PERSPECTIVE_HORIZONTAL);
    // Same vertical half-extent: tan(wide / 2) / (16 / 9) == tan(fov / 2) / (4 / 3).
    EXPECT_NEAR(tanf(fov / 2) / 1.3333334f, tanf(wide / 2) / (16.0f / 9.0f), 1e-5f);
    EXPECT_GT(wide, fov);
    EXPECT_FLOAT_EQ(fov, GrTransformPerspectiveScale(fov, 1.3333334f, 16.0f / 9.0f, GR_PERSPECTIVE_VERTICAL));
}
