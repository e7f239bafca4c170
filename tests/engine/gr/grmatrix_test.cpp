// Matrices and bounds against values worked out by hand: inverses (mirrored
// ones included), flag bookkeeping, part removal, and the frustum test with
// its one-sided shortcut, box corners and occluder groups.
#include "engine/gr/grbound.h"
#include "engine/gr/grmatrix.h"

#include <math.h>

#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

// The flags are stored as given and not derived from the numbers, so a test can pair numbers and
// flags that disagree and see which of the two a function goes by.
GrMatrix Rows(const float (&r)[3][4], uint32_t flags) {
    GrMatrix m;
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 4; ++j)
            m.m[i][j] = r[i][j];
    m.flags = flags;
    return m;
}

// The comparison is exact, which works because the inputs were chosen so that the results are
// representable in a float. Negative zero compares equal to zero and passes.
void ExpectRows(const GrMatrix& m, const float (&r)[3][4]) {
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 4; ++j)
            EXPECT_EQ(m.m[i][j], r[i][j]) << "row " << i << " column " << j;
}

// Scales d together with the normal, so the plane stays where it was and distances come out in
// world units, comparable with a sphere radius. The normal must not be zero, since its length is a
// divisor.
MathPlane Plane(float x, float y, float z, float d) {
    float k = 1.0f / sqrtf(x * x + y * y + z * z);
    return {x * k, y * k, z * k, d * k};
}

} // namespace

TEST(GrMatrix, InversesOfScaledMirroredAndSingularMatrices) {
    // The inverse of scale 2 is 0.5, and the translation becomes -(2 * 0.5) = -1.
    GrMatrix fast = Rows({{2, 0, 0, 2}, {0, 2, 0, 0}, {0, 0, 2, 0}}, GR_MATRIX_SCALE);
    GrMatrixInvertFast(&fast);
    ExpectRows(fast, {{0.5f, 0, 0, -1}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}});
    EXPECT_EQ(fast.flags, (uint32_t)GR_MATRIX_SCALE);

    // A mirror is not singular: its inverse is itself.
    GrMatrix mirror = Rows({{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0);
    GrMatrixInvert(&mirror);
    ExpectRows(mirror, {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}});

    // Each axis has its own scale, one of them negative. The translation is divided by it and
    // negated: -1/2, -2/4 and -3/-8 = 0.375.
    GrMatrix general = Rows({{2, 0, 0, 1}, {0, 4, 0, 2}, {0, 0, -8, 3}}, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
    GrMatrixInvert(&general);
    ExpectRows(general, {{0.5f, 0, 0, -0.5f}, {0, 0.25f, 0, -0.5f}, {0, 0, -0.125f, 0.375f}});

    // A sheared matrix with a negative determinant: M^-1 M is the identity.
    GrMatrix sheared = Rows({{1, 2, 0, 3}, {0, 1, 0, -1}, {0, 0, -2, 4}}, GR_MATRIX_SHEAR);
    GrMatrix inverse = sheared;
    GrMatrixInvert(&inverse);
    GrMatrix product;
    // The determinant is -2, and the inverse has entries a float holds exactly, so even the
    // product can be compared without a tolerance.
    GrMatrixMultiply(&product, &inverse, &sheared);
    ExpectRows(product, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}});

    // The determinant equals tiny here. Both signs are tried because the check must go by
    // magnitude: a plain "less than epsilon" would also throw out the mirror above, whose
    // determinant is -1.
    for (float tiny : {0.0f, 1e-9f, -1e-9f}) {
        GrMatrix singular = Rows({{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, tiny, 7}}, GR_MATRIX_SCALE);
        GrMatrixInvert(&singular);
        // A singular matrix becomes all zeros, translation included, while its flags stay as they
        // were.
        ExpectRows(singular, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
        EXPECT_EQ(singular.flags, (uint32_t)GR_MATRIX_SCALE);
    }

    AssertCapture capture;
    // The flag decides, and the fast inverse refuses with an assertion. The capture must exist
    // before the call, and the matrix must come back untouched: 2 and not 0.5.
    GrMatrix refused = Rows({{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, GR_MATRIX_NON_UNIFORM_SCALE);
    GrMatrixInvertFast(&refused);
    EXPECT_TRUE(capture.saw("!(flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR))"));
    EXPECT_EQ(refused.m[0][0], 2.0f);
}

TEST(GrMatrix, ProductsOrFlagsAndComposeTranslations) {
    // The rotation flag survives although the numbers are the identity.
    GrMatrix a = Rows({{2, 0, 0, 1}, {0, 2, 0, 2}, {0, 0, 2, 3}}, GR_MATRIX_SCALE);
    GrMatrix b = Rows({{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}}, GR_MATRIX_ROTATION);
    GrMatrix ab;
    // The product is a * b with points as columns, so b acts first: its translation of 1 is scaled
    // by 2 and added to a's 1, giving 3. The function returns its output pointer.
    EXPECT_EQ(GrMatrixMultiply(&ab, &a, &b), &ab);
    ExpectRows(ab, {{2, 0, 0, 3}, {0, 2, 0, 2}, {0, 0, 2, 3}});
    EXPECT_EQ(ab.flags, (uint32_t)(GR_MATRIX_SCALE | GR_MATRIX_ROTATION));

    // A quarter turn about z with a shift of 5 along z. The turn does not commute with a's
    // translation, so a mixed-up order of multiplication shows in the numbers.
    const float r0[4] = {0, -1, 0, 0}, r1[4] = {1, 0, 0, 0}, r2[4] = {0, 0, 1, 5};
    GrMatrix post, pre;
    // The rows act before a, so the shift is scaled: 2 * 5 + 3 = 13 in z.
    GrMatrixPostMultiply(&post, &a, r0, r1, r2, GR_MATRIX_ROTATION);
    ExpectRows(post, {{0, -2, 0, 1}, {2, 0, 0, 2}, {0, 0, 2, 13}});
    // Now the rows act after a: the shift is added unscaled, 3 + 5 = 8, and a's translation (1, 2)
    // is turned into (-2, 1). The shear flag is not true of these rows; it shows that the flags
    // are joined without looking at the numbers.
    GrMatrixPreMultiply(&pre, r0, r1, r2, GR_MATRIX_SHEAR, &a);
    ExpectRows(pre, {{0, -2, 0, -2}, {2, 0, 0, 1}, {0, 0, 2, 8}});
    EXPECT_EQ(pre.flags, (uint32_t)(GR_MATRIX_SCALE | GR_MATRIX_SHEAR));

    MathVec3 p = {1, 1, 1};
    // The post version sends the vector through the scale, 2 * 1 + 1 = 3, while the pre version
    // below just adds it, 1 + 1 = 2.
    GrMatrixPostTranslate(&post, &a, &p);
    ExpectRows(post, {{2, 0, 0, 3}, {0, 2, 0, 4}, {0, 0, 2, 5}});
    GrMatrixPreTranslate(&pre, &p, &a);
    ExpectRows(pre, {{2, 0, 0, 2}, {0, 2, 0, 3}, {0, 0, 2, 4}});

    MathVec3 out, q = {4, 2, 0};
    GrMatrix scaled = Rows({{2, 0, 0, 2}, {0, 2, 0, 0}, {0, 0, 2, 0}}, GR_MATRIX_SCALE);
    // For a point the translation is undone first, (4 - 2) / 2 = 1. A vector has no position, so
    // below it is simply 4 / 2 = 2.
    GrMatrixUntransformPoint(&out, &scaled, &q);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 1.0f);
    EXPECT_EQ(out.z, 0.0f);
    GrMatrixUntransformVector(&out, &scaled, &q);
    EXPECT_EQ(out.x, 2.0f);
    EXPECT_EQ(out.y, 1.0f);
}

TEST(GrMatrix, DerivedFlagsAndPartRemoval) {
    struct {
        float r[3][4];
        uint32_t flags;
    } cases[] = {
        {{{sqrtf(1.005f), 0, 0, 9}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0},
        {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}}, GR_MATRIX_ROTATION},
        {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}}, GR_MATRIX_SCALE},
        {{{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE},
    };
    // Here the flags come from the numbers. The first row's squared length of 1.005 still counts
    // as unscaled, so there is a tolerance, and its translation of 9 raises no flag. Unequal axes
    // set the non-uniform flag in addition to the scale flag.
    for (auto& k : cases) {
        GrMatrix m;
        GrMatrixSetRows(&m, k.r[0], k.r[1], k.r[2]);
        EXPECT_EQ(m.flags, k.flags);
    }
    // The third component of each axis is an offset and lands in the translation column; the z row
    // is filled in as identity.
    MathVec3 x = {2, 0, 0.5f}, y = {0, 1, 0.25f};
    GrMatrix tex;
    GrMatrixSetTexAxes(&tex, &x, &y);
    ExpectRows(tex, {{2, 0, 0, 0.5f}, {0, 1, 0, 0.25f}, {0, 0, 1, 0}});
    EXPECT_EQ(tex.flags, (uint32_t)(GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE));

    // The row lengths are 3, 2 and 5, and all five flag bits are set, so each removal shows which
    // bits it clears.
    GrMatrix all = Rows({{0, 3, 0, 1}, {-2, 0, 0, 2}, {0, 0, 5, 3}}, 0x1F);
    GrMatrix m = all;
    GrMatrixRemoveParts(&m, GR_MATRIX_PART_ROTATION | GR_MATRIX_PART_SCALE);
    ExpectRows(m, {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}});
    EXPECT_EQ(m.flags, (uint32_t)(GR_MATRIX_SHEAR | GR_MATRIX_ORTHO));

    m = all;
    // With the rotation gone, the row lengths move to the diagonal: (0, 3, 0) gives 3 and (-2, 0,
    // 0) gives 2, the sign being lost with the rotation.
    GrMatrixRemoveParts(&m, GR_MATRIX_PART_ROTATION | GR_MATRIX_PART_TRANSLATION);
    EXPECT_NEAR(m.m[0][0], 3.0f, 0.03f);         // estimate roots
    EXPECT_NEAR(m.m[1][1], 2.0f, 0.02f);
    EXPECT_NEAR(m.m[2][2], 5.0f, 0.05f);
    EXPECT_EQ(m.m[0][1], 0.0f);
    EXPECT_EQ(m.m[0][3], 0.0f);
    // Just the rotation bit goes. Translation has no flag of its own, so removing it changes no
    // bit.
    EXPECT_EQ(m.flags, 0x1Eu);

    m = all;
    // The rows are divided by their lengths and keep direction and sign. The scale bit and the
    // non-uniform bit go together: 0x1F without 0x6 is 0x19.
    GrMatrixRemoveParts(&m, GR_MATRIX_PART_SCALE);
    EXPECT_NEAR(m.m[0][1], 1.0f, 0.01f);
    EXPECT_NEAR(m.m[1][0], -1.0f, 0.01f);
    EXPECT_EQ(m.m[0][0], 0.0f);
    EXPECT_EQ(m.flags, 0x19u);

    // The flags steer the result: with the scale flag alone the first axis stands for all, so the
    // 3 goes unnoticed; the non-uniform flag makes it compare the axes; with no flag the answer is
    // exactly 1 whatever the numbers say.
    GrMatrix s = Rows({{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}}, GR_MATRIX_SCALE);
    EXPECT_NEAR(GrMatrixGetMaxScale(&s), 2.0f, 0.02f);
    s.flags |= GR_MATRIX_NON_UNIFORM_SCALE;
    EXPECT_NEAR(GrMatrixGetMaxScale(&s), 3.0f, 0.03f);
    s.flags = 0;
    EXPECT_EQ(GrMatrixGetMaxScale(&s), 1.0f);
}

TEST(GrMatrix, LookDirectionRowsAndTranslation) {
    MathVec3 position = {1, 2, 3}, forward = {0, 0, 2}, up = {0, 1, 0};
    GrMatrix m;
    // The translation is the negated position seen along each row, so the length of the forward
    // vector enters it too: -(2 * 3) = -6.
    GrMatrixSetLookDir(&m, &position, &forward, &up);
    // Row 2 is the forward vector as given, not normalised.
    ExpectRows(m, {{1, 0, 0, -1}, {0, 1, 0, -2}, {0, 0, 2, -6}});
    EXPECT_EQ(m.flags, (uint32_t)GR_MATRIX_ROTATION);
}

TEST(GrBound, BuildersAndBoxOverlap) {
    GrBound b;
    MathVec3 lo = {-1, -2, -3}, hi = {1, 2, 3};
    GrBoundFromBox(&b, &lo, &hi);
    EXPECT_EQ(b.m_center.x, 0.0f);
    EXPECT_EQ(b.m_boxExtent.z, 3.0f);
    // The radius comes from an estimated root, which may be up to 1% too large but must not be too
    // small, or the box corners would stick out of the sphere.
    EXPECT_NEAR(b.m_sphereRadius, sqrtf(14.0f), 0.01f * sqrtf(14.0f));
    EXPECT_GE(b.m_sphereRadius, sqrtf(14.0f));

    MathVec3 huge = {2000000, 0, 0};
    // A coordinate this large empties the bound. It was filled just before, so the zeros prove a
    // real reset, and the next call shows that it can be filled again.
    GrBoundSetBox(&b, &lo, &huge);
    EXPECT_EQ(b.m_sphereRadius, 0.0f);
    EXPECT_EQ(b.m_boxExtent.x, 0.0f);
    GrBoundSetBox(&b, &lo, &hi);
    EXPECT_EQ(b.m_boxExtent.y, 2.0f);

    // The pad makes the stride 16 bytes instead of 12, so a reader that ignored the stride would
    // pick up wrong coordinates from the second point on.
    struct { float x, y, z, pad; } points[] = {{4, 5, 6, 0}, {0, 1, 2, 0}, {2, 3, 10, 0}};
    GrBoundFromPoints(&b, 1, reinterpret_cast<MathVec3*>(points), sizeof(points[0]));
    EXPECT_EQ(b.m_center.x, 4.0f);
    EXPECT_EQ(b.m_center.z, 6.0f);
    EXPECT_EQ(b.m_boxExtent.x, 0.0f);
    EXPECT_EQ(b.m_boxExtent.z, 0.0f);
    GrBoundFromPoints(&b, 3, reinterpret_cast<MathVec3*>(points), sizeof(points[0]));
    EXPECT_EQ(b.m_center.x, 2.0f);
    EXPECT_EQ(b.m_center.z, 6.0f);
    EXPECT_EQ(b.m_boxExtent.z, 4.0f);
    // Farthest point (0, 1, 2): distance sqrt(4 + 4 + 16).
    EXPECT_NEAR(b.m_sphereRadius, sqrtf(24.0f), 0.01f * sqrtf(24.0f));
    // With no points the pointer may be null, and the bound comes out empty.
    GrBoundFromPoints(&b, 0, nullptr, 12);
    EXPECT_EQ(b.m_sphereRadius, 0.0f);

    GrSphere spheres[] = {{0, 0, 0, 1}, {4, 0, 0, 2}};
    // In x the spheres span -1 to 6, hence centre 2.5 and extent 3.5. In y the larger one alone
    // sets the extent.
    GrBoundFromSpheres(&b, 2, spheres);
    EXPECT_EQ(b.m_center.x, 2.5f);
    EXPECT_EQ(b.m_boxExtent.x, 3.5f);
    EXPECT_EQ(b.m_boxExtent.y, 2.0f);

    MathPlane plane = {0, 0, 1, -1};
    // The distance is that of the centre, here 0 - 1; the extents play no part.
    EXPECT_EQ(GrBoundPlaneDistance(&b, &plane), -1.0f);

    GrBoundFromBox(&b, &lo, &hi);
    MathVec3 a0 = {0.5f, 1.5f, 2.5f}, a1 = {5, 5, 5}, t0 = {1, 0, 0};
    EXPECT_TRUE(GrBoundOverlapsBox(&b, &a0, &a1));
    EXPECT_FALSE(GrBoundOverlapsBox(&b, &t0, &a1));   // touching is no overlap

    // A flat bound (a floor at y = 0) overlaps a box around it, and still
    // not one beside it.
    MathVec3 f0 = {-4, 0, -4}, f1 = {4, 0, 4}, around0 = {-3, -2, -3}, around1 = {3, 2, 3}, above0 = {-3, 1, -3};
    GrBoundFromBox(&b, &f0, &f1);
    // An extent of zero must not be mistaken for an empty bound. The strict comparison still finds
    // the overlap, since y = 0 lies between -2 and 2.
    EXPECT_EQ(0.0f, b.m_boxExtent.y);
    EXPECT_TRUE(GrBoundOverlapsBox(&b, &around0, &around1));
    EXPECT_FALSE(GrBoundOverlapsBox(&b, &above0, &around1));
}

TEST(GrBound, FrustumTestSidesCornersOccludersAndDepthKey) {
    // Eye at the origin looking along +z, 90 degrees both ways, far at 100.
    const MathPlane wide[5] = {Plane(-1, 0, -1, 0), Plane(0, -1, -1, 0), Plane(1, 0, -1, 0), Plane(0, 1, -1, 0),
                               {0, 0, 1, -100}};
    // A slab 0.2 wide in x.
    const MathPlane narrow[5] = {{-1, 0, 0, -0.1f}, {0, -1, 0, -10}, {1, 0, 0, -0.1f}, {0, 1, 0, -10},
                                 {0, 0, 1, -100}};
    // Occluder quad at z = 10 over x, y in -5..5, seen from the eye.
    const MathPlane occluder[5] = {{0, 0, -1, 10}, Plane(2, 0, -1, 0), Plane(-2, 0, -1, 0), Plane(0, 2, -1, 0),
                                   Plane(0, -2, -1, 0)};
    struct {
        const MathPlane* planes;
        GrBound bound;
        unsigned cullCount;
        bool visible;
    } cases[] = {
        {wide, {{0, 0, 50}, 1, {0.5f, 0.5f, 0.5f}}, 0, true},
        {wide, {{0, 0, 102}, 1, {0.5f, 0.5f, 0.5f}}, 0, false},      // beyond far
        {wide, {{0, 0, -102}, 1, {0.5f, 0.5f, 0.5f}}, 0, false},     // before the near face
        {wide, {{-60, 0, 50}, 1, {0.5f, 0.5f, 0.5f}}, 0, false},     // left
        {wide, {{60, 0, 50}, 1, {0.5f, 0.5f, 0.5f}}, 0, false},      // right, inside left
        {wide, {{0, 60, 50}, 1, {0.5f, 0.5f, 0.5f}}, 0, false},      // top, inside bottom
        // Straddles the left plane: the right plane is never tested, although
        // its box corner lies outside it.
        {narrow, {{0.15f, 0, 50}, 0.3f, {0.01f, 0.01f, 0.01f}}, 0, true},
        // Wholly inside the left plane: the right plane's corner test rejects.
        {narrow, {{0.112f, 0, 50}, 0.015f, {0.01f, 0.01f, 0.01f}}, 0, false},
        // The sphere reaches in, its box does not.
        {narrow, {{-0.5f, 0, 50}, 1, {0.2f, 0.2f, 0.2f}}, 0, false},
        {wide, {{0, 0, 20}, 1, {0.5f, 0.5f, 0.5f}}, 5, false},       // behind the occluder
        {wide, {{9, 0, 20}, 1, {0.5f, 0.5f, 0.5f}}, 5, true},        // partly outside its edge
        {wide, {{0, 0, 20}, 1, {0.5f, 0.5f, 0.5f}}, 4, true},        // an incomplete group is no occluder
    };
    for (auto& k : cases) {
        // Starts at a value that is not a valid result, so a rejected bound passes only if the
        // function really wrote 0.
        float key = -1;
        EXPECT_EQ(GrBoundTestFrustum(&k.bound, k.planes, 100, k.cullCount, occluder, &key), k.visible)
            << k.bound.m_center.x << " " << k.bound.m_center.y << " " << k.bound.m_center.z;
        if (!k.visible) {
            EXPECT_EQ(key, 0.0f);
        }
    }

    GrBound b = {{0, 0, 500}, 10, {5, 5, 5}};
    const MathPlane deep[5] = {wide[0], wide[1], wide[2], wide[3], {0, 0, 1, -1000}};
    float key = 0;
    EXPECT_TRUE(GrBoundTestFrustum(&b, deep, 1000, 0, nullptr, &key));
    // The sphere's near edge is at 500 - 10 = 490, which is 0.49 of the far distance. The expected
    // key is that plus 1/1024 of the remaining 0.51.
    EXPECT_NEAR(key, 0.490498046875f, 0.490498046875f * 1e-6f);
}

TEST(GrBound, SphereRays) {
    MathVec3 origin = {0, 0, 0}, along = {0, 0, 1};
    GrSphere ahead = {0, 0, 10, 2}, aside = {3, 0, 10, 1}, around = {0, 0, 0.5f, 2};
    // The near surface is at 10 - 2 = 8, again within the 1% of an estimated root. A miss gives
    // infinity, and an origin inside the sphere gives 0.
    EXPECT_NEAR(GrSphereRayDistance(&ahead, &origin, &along), 8.0f, 0.08f);
    EXPECT_EQ(GrSphereRayDistance(&aside, &origin, &along), INFINITY);
    EXPECT_EQ(GrSphereRayDistance(&around, &origin, &along), 0.0f);
    EXPECT_TRUE(GrSphereHitsRay(&ahead, &origin, &along, 0));
    EXPECT_FALSE(GrSphereHitsRay(&aside, &origin, &along, 0));
    EXPECT_TRUE(GrSphereHitsRay(&aside, &origin, &along, 0.25f));   // 1 + 10 * 0.25 >= 3
    // If the widening used the plain distance of 10, the radius would grow to 3.5, enough to cover
    // the 3 to the side, and this would count as a hit.
    GrSphere behind = {0, 3, -10, 1};
    EXPECT_FALSE(GrSphereHitsRay(&behind, &origin, &along, 0.25f)); // no widening behind the origin
}
