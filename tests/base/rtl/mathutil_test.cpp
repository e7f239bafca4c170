/*
 * Checks the math helpers, and the memory block helpers beside them, mostly against tables of
 * values worked out by hand. The cases sit at ties, range limits, parallel or degenerate shapes
 * and zero vectors, where a changed comparison or rounding mode shows first. The tests share no
 * state and can run in any order. Arguments out of range are expected to assert and still return a
 * defined value, which AssertCapture lets a test observe.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "base/rtl/mathutil.h"
#include "base/rtl/mem.h"
#include "support/testsupport.h"

// The bit pattern of a float, for comparisons that allow no rounding slack. memcpy avoids reading
// the float through a pointer of another type.
static unsigned Bits(float x) {
    unsigned b;
    memcpy(&b, &x, 4);
    return b;
}

// Ties round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 1048575.5 gives 1048576. The
// signed conversions accept magnitudes up to 0x001FFFFF, which is 2097151, and the table goes up
// to both ends.
TEST(RtlMath, RoundingConversions) {
    struct Case {
        float val;
        int round, ceil, floor;
    } cases[] = {
        {2.5f, 2, 3, 2},    {3.5f, 4, 4, 3},     {-2.5f, -2, -2, -3}, {-0.5f, 0, 0, -1},
        {0.0f, 0, 0, 0},    {1.25f, 1, 2, 1},    {-1.25f, -1, -1, -2}, {7.0f, 7, 7, 7},
        {2097151.0f, 2097151, 2097151, 2097151}, {-2097151.0f, -2097151, -2097151, -2097151},
        {1048575.5f, 1048576, 1048576, 1048575},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.round, MathRoundToInt(c.val)) << c.val;
        EXPECT_EQ(c.ceil, MathCeilToInt(c.val)) << c.val;
        EXPECT_EQ(c.floor, MathFloorToInt(c.val)) << c.val;
        // The float forms must agree with the integer ones. A result of -0.0 also passes, as it
        // compares equal to 0.
        EXPECT_EQ((float)c.round, MathRoundf(c.val));
        EXPECT_EQ((float)c.ceil, MathCeilf(c.val));
        EXPECT_EQ((float)c.floor, MathFloorf(c.val));
    }

    // Rounding and ceiling accept values down to -0.5, since these still give 0. The upper limit
    // is 0x003FFFFF, or 4194303.
    struct UCase {
        float val;
        unsigned round, ceil;
    } ucases[] = {
        {-0.5f, 0, 0}, {-0.25f, 0, 0}, {0.5f, 0, 1}, {1.5f, 2, 2}, {2.5f, 2, 3}, {4194303.0f, 4194303, 4194303},
    };
    for (const UCase& c : ucases) {
        EXPECT_EQ(c.round, MathRoundToUnsigned(c.val)) << c.val;
        EXPECT_EQ(c.ceil, MathCeilToUnsigned(c.val)) << c.val;
    }
    // Floor is checked apart from the table because it accepts no negative value: -0.5 would have
    // to become -1.
    EXPECT_EQ(0u, MathFloorToUnsigned(0.0f));
    EXPECT_EQ(0u, MathFloorToUnsigned(0.5f));
    EXPECT_EQ(2u, MathFloorToUnsigned(2.5f));
    EXPECT_EQ(3u, MathFloorToUnsigned(3.5f));
}

// Each value lies just outside its range, such as 2097152 against a limit of 2097151. The
// conversion asserts and returns 0.
TEST(RtlMath, ConversionRangesAssert) {
    AssertCapture capture;
    EXPECT_EQ(0, MathRoundToInt(2097152.0f));
    EXPECT_TRUE(capture.saw("val <= 0x001FFFFF"));
    EXPECT_EQ(0, MathFloorToInt(-2097152.0f));
    EXPECT_TRUE(capture.saw("val >= -0x001FFFFF"));
    EXPECT_EQ(0u, MathRoundToUnsigned(-0.75f));
    EXPECT_TRUE(capture.saw("val >= -0.5f"));
    EXPECT_EQ(0u, MathFloorToUnsigned(-0.25f));
    EXPECT_TRUE(capture.saw("val >= 0"));
    EXPECT_EQ(0u, MathCeilToUnsigned(4194304.0f));
    EXPECT_TRUE(capture.saw("val <= 0x003FFFFF"));
    capture.clear();
    // NaN fails every comparison, so the lower and the upper range check both assert. The clear
    // above makes the count cover this call alone.
    EXPECT_EQ(0, MathRoundToInt(NAN));
    EXPECT_EQ(2u, capture.count());
}

// Positions count from 0 at the lowest bit. 0x00F0F000 has bits 12 to 15 and 20 to 23 set, so its
// high position is 23 and its low one 12.
TEST(RtlMath, BitPositions) {
    struct Case {
        unsigned value, high, low;
    } cases[] = {
        {1, 0, 0}, {2, 1, 1}, {3, 1, 0}, {0x80000000u, 31, 31}, {0x80000001u, 31, 0}, {0x00F0F000u, 23, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.high, MathHighBitPos(c.value)) << c.value;
        EXPECT_EQ(c.low, MathLowBitPos(c.value)) << c.value;
    }
    // Zero has no set bit. Both functions answer 0, but only MathLowBitPos asserts, so a caller of
    // MathHighBitPos cannot tell 0 from 1 by the result.
    EXPECT_EQ(0u, MathHighBitPos(0));
    AssertCapture capture;
    EXPECT_EQ(0u, MathLowBitPos(0));
    EXPECT_EQ(1u, capture.count());
}

TEST(RtlMath, Estimates) {
    float x = 1.0f;
    MathRecipEstimate(&x);
    // The estimate for 1 is about 0.998, not 1. Powers of two only scale it, hence 0.499 for 2 and
    // -0.2495 for -4, with the sign kept.
    EXPECT_EQ(0x3F7F8041u, Bits(x));
    x = 2.0f;
    MathRecipEstimate(&x);
    EXPECT_NEAR(0.499f, x, 0.0005f);
    x = -4.0f;
    MathRecipEstimate(&x);
    EXPECT_NEAR(-0.2495f, x, 0.0005f);

    // sqrt(2) exactly from the last entry (x just below 2).
    x = 1.9921875f;
    MathSqrtEstimate(&x);
    EXPECT_EQ(Bits(sqrtf(2.0f)), Bits(x));

    // Every estimate over many octaves lies within its step of the truth.
    for (float v = 1.0f / 1024; v < 4096.0f; v *= 1.0137f) {
        float r = v, s = v, q = v;
        MathRecipEstimate(&r);
        MathRsqrtEstimate(&s);
        MathSqrtEstimate(&q);
        // Each expression would be 1 for an exact answer, so the tolerances are relative and hold
        // equally for small and large v.
        ASSERT_NEAR(1.0f, r * v, 1.0f / 256) << v;
        ASSERT_NEAR(1.0f, s * sqrtf(v), 1.0f / 128) << v;
        ASSERT_NEAR(1.0f, q / sqrtf(v), 1.0f / 128) << v;
        // The tables take the upper end of each step: never below the truth
        // for the square root, never above it for the reciprocal root.
        ASSERT_GE(q, sqrtf(v) * (1.0f - 1e-6f)) << v;
        ASSERT_LE(s, 1.0f / sqrtf(v) * (1.0f + 1e-6f)) << v;
    }
}

// The result is the squared distance, and t is clamped to the segment. For (-4, 3) the foot would
// lie at t = -0.4; it becomes 0, and the distance to (0, 0) squared is 16 + 9 = 25.
TEST(RtlMath, SegmentsAndLines) {
    MathVec2 a = {0, 0}, b = {10, 0};
    struct Case {
        MathVec2 p;
        float dist2, t;
    } cases[] = {
        {{5, 3}, 9, 0.5f}, {{-4, 3}, 25, 0}, {{13, -4}, 25, 1}, {{10, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        // Starts outside 0 to 1, so a call that failed to write t would show.
        float t = -1;
        EXPECT_FLOAT_EQ(c.dist2, MathClosestPointOnSegment2d(c.p, a, b, &t));
        EXPECT_FLOAT_EQ(c.t, t);
        EXPECT_FLOAT_EQ(c.dist2, MathDistPointSegment2d(c.p, a, b));
    }
    // A degenerate segment is its start point.
    float t = -1;
    EXPECT_FLOAT_EQ(2.0f, MathClosestPointOnSegment2d({1, 1}, a, a, &t));
    EXPECT_EQ(0.0f, t);

    MathVec3 out;
    // The point comes first, then the two ends. z = 2 falls halfway along the segment, while z = 9
    // in the next call is clamped to the end at 4.
    MathClosestPointOnSegment3d(&out, {1, 5, 2}, {0, 0, 0}, {0, 0, 4});
    EXPECT_FLOAT_EQ(0, out.x);
    EXPECT_FLOAT_EQ(0, out.y);
    EXPECT_FLOAT_EQ(2, out.z);
    MathClosestPointOnSegment3d(&out, {1, 5, 9}, {0, 0, 0}, {0, 0, 4});
    EXPECT_FLOAT_EQ(4, out.z);

    float s;
    // A line is a start point and a direction, not two points. (0, 0) + s (2, 0) meets (1, -1) + t
    // (0, 4) at (1, 0), so s = 0.5 and t = 0.25.
    ASSERT_TRUE(MathIntersectLines2d({0, 0}, {2, 0}, {1, -1}, {0, 4}, &s, &t));
    EXPECT_FLOAT_EQ(0.5f, s);
    EXPECT_FLOAT_EQ(0.25f, t);
    EXPECT_FALSE(MathIntersectLines2d({0, 0}, {1, 1}, {0, 1}, {2, 2}, &s, &t));
    // The segments take the same form, and both parameters must lie within 0 to 1, ends included.
    EXPECT_TRUE(MathIntersectSegments2d({0, 0}, {2, 0}, {1, -1}, {0, 4}));
    EXPECT_TRUE(MathIntersectSegments2d({0, 0}, {2, 0}, {2, 0}, {0, 1}));     // touching ends
    EXPECT_FALSE(MathIntersectSegments2d({0, 0}, {2, 0}, {3, -1}, {0, 4}));   // s = 1.5
    EXPECT_FALSE(MathIntersectSegments2d({0, 0}, {2, 0}, {0, 1}, {2, 0}));    // parallel
}

TEST(RtlMath, LineAndCircle) {
    MathCircle circle = {0, 0, 1};
    float t1, t2;
    // The parameters count in lengths of the direction. From x = -2 with a step of 1 the unit
    // circle is crossed at x = -1 and x = 1, so t is 1 and 3, the nearer one first.
    ASSERT_TRUE(MathLineCircleParams(circle, {-2, 0}, {1, 0}, &t1, &t2));
    EXPECT_FLOAT_EQ(1.0f, t1);
    EXPECT_FLOAT_EQ(3.0f, t2);
    EXPECT_FALSE(MathLineCircleParams(circle, {-2, 2}, {1, 0}, &t1, &t2));   // misses
    EXPECT_FALSE(MathLineCircleParams(circle, {0, 0}, {0, 0}, &t1, &t2));    // zero direction

    // Here only the stretch from p to p + d counts, and the circle is a filled disc: it is hit
    // when t1 to t2 overlaps 0 to 1. The inside case has t1 = -1 and t2 = 3, the tangent one t1 =
    // t2 = 0.5.
    struct Case {
        MathVec2 p, d;
        bool hit;
    } cases[] = {
        {{-2, 0}, {1, 0}, true},      // reaches the circle at t = 1
        {{-3, 0}, {1, 0}, false},     // stops short (t1 = 2)
        {{-0.5f, 0}, {0.5f, 0}, true},  // inside: t1 < 0, t2 > 1
        {{2, 0}, {1, 0}, false},      // moving away (both t negative)
        {{-2, 1}, {4, 0}, true},      // tangent
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hit, MathIntersectLineCircle(circle, c.p, c.d, &t1, &t2)) << c.p.x << "," << c.p.y;
}

TEST(RtlMath, PlanesAndNormals) {
    MathPlane plane;
    MathPlaneFromPoints(&plane, {0, 0, 2}, {1, 0, 2}, {0, 1, 2});
    // n = normalize((c - b) x (a - b)) = normalize((-1, 1, 0) x (-1, 0, 0)) = (0, 0, 1)
    EXPECT_FLOAT_EQ(0, plane.nx);
    EXPECT_FLOAT_EQ(0, plane.ny);
    EXPECT_FLOAT_EQ(1, plane.nz);
    // w is minus the dot product of the normal with a point of the plane, so n . p + w = 0 on it;
    // here z = 2 gives -2.
    EXPECT_FLOAT_EQ(-2, plane.w);

    MathVec3 v3 = {3, 0, 4};
    MathNormalize3InPlace(&v3);
    EXPECT_FLOAT_EQ(0.6f, v3.x);
    EXPECT_FLOAT_EQ(0.8f, v3.z);
    MathVec2 v2;
    MathNormalize2(&v2, {0, -5});
    EXPECT_FLOAT_EQ(-1, v2.y);

    // Zero vectors, of either sign, stay zero (no NaN).
    MathNormalize3(&v3, {0, 0, 0});
    EXPECT_EQ(0.0f, v3.x);
    MathNormalize3(&v3, {-0.0f, 0, -0.0f});
    EXPECT_FALSE(isnan(v3.x) || isnan(v3.y) || isnan(v3.z));
    v2 = {-0.0f, -0.0f};
    MathNormalize2InPlace(&v2);
    EXPECT_FALSE(isnan(v2.x) || isnan(v2.y));
}

TEST(RtlMem, BlockHelpers) {
    unsigned char a[8] = {1, 2, 3, 0x80, 5, 6, 7, 8}, b[8];
    MemCopy(b, a, 8);
    EXPECT_EQ(0, MemCmp(a, b, 8));
    b[3] = 0x7F;
    // The result is exactly 1, 0 or -1, not just a value of that sign.
    EXPECT_EQ(1, MemCmp(a, b, 8));     // unsigned bytes: 0x80 > 0x7F
    EXPECT_EQ(-1, MemCmp(b, a, 8));
    EXPECT_EQ(0, MemCmp(a, b, 3));
    MemMove(a + 1, a, 6);              // overlapping
    // Six bytes move up by one and the last byte stays. A plain forward byte copy would have
    // spread the first 1 over all of them.
    const unsigned char moved[8] = {1, 1, 2, 3, 0x80, 5, 6, 8};
    EXPECT_EQ(0, memcmp(moved, a, 8));
    MemSet(a, 0xAB, 4);
    MemZero(a + 4, 4);
    const unsigned char set[8] = {0xAB, 0xAB, 0xAB, 0xAB, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(set, a, 8));
    unsigned words[3] = {1, 2, 3}, copy[3] = {};
    // The count is in words; three bytes would not reach copy[2].
    MemCopyWords(copy, words, 3);
    EXPECT_EQ(3u, copy[2]);
    void* block = MemNew(24);
    ASSERT_NE(nullptr, block);
    MemFreeProc(block);
}

// The curve of three points: p1 at t = 0, p2 at t = 1, and between them
// the weights of h = 0.75 t^2 - 0.25 t^3 (so a bend, not the chord).
TEST(RtlMath, Vec3Spline3) {
    // p0 is the origin, so its weight drops out of the wanted values. At t = 0.5, x is 6.875 +
    // 4.0625 = 10.9375, beyond both p1 and p2, which a straight chord could not give.
    const MathVec3 p0 = {0, 0, 0}, p1 = {10, 0, 0}, p2 = {10, 10, 4};
    struct {
        float t;
        MathVec3 want;
    } cases[] = {
        {0.0f, {10, 0, 0}},
        {1.0f, {10, 10, 4}},
        // h = 0.15625: weights -0.09375, 0.6875, 0.40625
        {0.5f, {10 * (0.6875f + 0.40625f), 10 * 0.40625f, 4 * 0.40625f}},
        // h = 0.028: weights -0.072, 0.944, 0.128
        {0.2f, {10 * (0.944f + 0.128f), 1.28f, 0.512f}},
    };
    for (auto& c : cases) {
        MathVec3 out = {};
        MathVec3Spline3(c.t, p0, p1, p2, &out);
        EXPECT_NEAR(c.want.x, out.x, 1e-4f) << c.t;
        EXPECT_NEAR(c.want.y, out.y, 1e-4f) << c.t;
        EXPECT_NEAR(c.want.z, out.z, 1e-4f) << c.t;
    }
}

// Angles come back into [-pi, pi]: far ones through fmod first, then one
// step of 2 pi; the order matters (10 -> 3.7168145 -> -2.5663710).
TEST(RtlMath, AngleNormalize) {
    // Values already in range stay as they are, pi included. 4 takes one step down to -2.2831855.
    const struct {
        float in, out;
    } cases[] = {
        {10.0f, -2.5663710f}, {-10.0f, 2.5663710f}, {3.0f, 3.0f},       {4.0f, 4.0f - 6.2831855f},
        {-4.0f, 2.2831855f},  {9.0f, 9.0f - 6.2831855f}, {3.1415927f, 3.1415927f}, {0.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.out, MathAngleNormalize(c.in), 2e-6f) << c.in;
}

// The small vector helpers write their output and return it; the
// estimate-based 2-D normalisation keeps zero at zero; only NaN components
// are replaced.
TEST(RtlMath, VectorHelpers) {
    const float one = 1.0f, two = 2.0f, nan = NAN;
    EXPECT_EQ(2.0f, MathMaxf(&one, &two));
    EXPECT_EQ(1.0f, MathMinf(&one, &two));
    EXPECT_TRUE(isnan(MathMaxf(&one, &nan)));     // b unless b < a
    // Every comparison with NaN is false, so the order of the arguments decides: NaN comes back
    // only when it is the second one.
    EXPECT_EQ(1.0f, MathMaxf(&nan, &one));
    MathVec2 v2;
    EXPECT_EQ(&v2, MathVec2Add(&v2, MathVec2{1, 2}, MathVec2{3, 5}));
    EXPECT_EQ(4.0f, v2.x);
    EXPECT_EQ(7.0f, v2.y);
    MathVec2Normalize(&v2, MathVec2{3, 4});
    EXPECT_NEAR(0.6f, v2.x, 2e-3f);
    EXPECT_NEAR(0.8f, v2.y, 2e-3f);
    MathVec2Normalize(&v2, MathVec2{0, 0});
    EXPECT_EQ(0.0f, v2.x);
    EXPECT_EQ(0.0f, v2.y);
    MathVec3 v3 = {NAN, 2.0f, NAN};
    MathVec3FixNaN(&v3, -INFINITY);
    EXPECT_EQ(-INFINITY, v3.x);
    EXPECT_EQ(2.0f, v3.y);
    EXPECT_EQ(-INFINITY, v3.z);
    // Sub returns its output, which feeds Scale while v3 is also the destination: (3, 4, 5) times
    // 2.
    MathVec3Scale(&v3, *MathVec3Sub(&v3, MathVec3{4, 6, 8}, MathVec3{1, 2, 3}), 2.0f);
    EXPECT_EQ(6.0f, v3.x);
    EXPECT_EQ(8.0f, v3.y);
    EXPECT_EQ(10.0f, v3.z);
}

// Plane coordinates of points in and out of a tilted triangle, and the
// nearest edge point with its tie order (AB only when strictly nearest).
TEST(RtlMath, TriangleHelpers) {
    // p is a + u (b - a) + v (c - a), which makes z = 5u - 5v. The last two pairs lie outside the
    // triangle, by u < 0 and by u + v = 1.5, and must come back unclamped.
    const MathVec3 a = {0, 0, 0}, b = {10, 0, 5}, c = {0, 10, -5};
    const struct {
        float u, v;
    } cases[] = {{0.25f, 0.25f}, {0, 0}, {1, 0}, {0, 1}, {-0.5f, 0.2f}, {0.8f, 0.7f}};
    for (const auto& k : cases) {
        const MathVec3 p = {a.x + k.u * 10.0f, a.y + k.v * 10.0f, 5.0f * k.u - 5.0f * k.v};
        MathVec2 uv;
        MathTriangleBarycentric(&uv, a, b, c, p);
        EXPECT_NEAR(k.u, uv.x, 1e-5f);
        EXPECT_NEAR(k.v, uv.y, 1e-5f);
    }
    // Starts at 9 so that the zeros for a triangle without area are seen to be written.
    MathVec2 uv = {9, 9};
    MathTriangleBarycentric(&uv, a, a, b, MathVec3{1, 1, 1});     // degenerate
    EXPECT_EQ(0.0f, uv.x);
    EXPECT_EQ(0.0f, uv.y);

    const MathVec3 f0 = {0, 0, 0}, f1 = {10, 0, 0}, f2 = {0, 10, 0};
    MathVec3 e;
    MathClosestPointOnTriangleEdges(&e, MathVec3{5, -3, 0}, f0, f1, f2);      // AB
    EXPECT_EQ(5.0f, e.x);
    EXPECT_EQ(0.0f, e.y);
    MathClosestPointOnTriangleEdges(&e, MathVec3{8, 8, 0}, f0, f1, f2);       // BC
    EXPECT_NEAR(5.0f, e.x, 1e-5f);
    EXPECT_NEAR(5.0f, e.y, 1e-5f);
    MathClosestPointOnTriangleEdges(&e, MathVec3{-2, 4, 0}, f0, f1, f2);      // CA
    EXPECT_EQ(0.0f, e.x);
    EXPECT_EQ(4.0f, e.y);
    MathClosestPointOnTriangleEdges(&e, MathVec3{-1, -1, 0}, f0, f1, f2);     // A: AB ties CA -> CA's
    EXPECT_EQ(0.0f, e.x);
    EXPECT_EQ(0.0f, e.y);
}
