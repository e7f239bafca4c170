// Float conversions, bit positions, fast estimates and small geometry.
#include "base/rtl/mathutil.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"

// Converts floats to integers by reading bit patterns, then builds table estimates, spring steps
// and 2-D and 3-D geometry on plain arithmetic. The rounding functions check the range first,
// since the bit trick is right only inside it, and ceil and floor correct the rounded result by
// one. The estimates share one set of tables, built at the first call and constant afterwards; the
// fast normalizers use them, while MathNormalize2 and MathNormalize3 take an exact root. The
// remaining functions keep no state between calls, so a spring's progress lives in the caller's
// record.
static inline unsigned FloatBits(float x) {
    unsigned bits;
    memcpy(&bits, &x, sizeof(bits));
    return bits;
}
static inline float BitsFloat(unsigned bits) {
    float x;
    memcpy(&x, &bits, sizeof(x));
    return x;
}

// ---- float conversions ------------------------------------------------------
// Adding 1.75 * 2^23 rounds x to an integer (to nearest, ties to even) and
// leaves round(x) + 0x200000 in the low 22 bits of the sum's pattern; adding
// 1.5 * 2^23 leaves round(x) itself for x in -0.5 .. 0x3FFFFF.
static inline int RoundSigned(float val) {
    // The volatile store forces the sum to single precision; extra precision would keep the
    // fraction and spoil the rounding. For -3 the sum is 14680061, its low 22 bits are 0x1FFFFD,
    // and taking off 0x200000 gives -3.
    volatile float sum = val + 14680064.0f;
    return (int)(FloatBits(sum) & 0x3FFFFF) - 0x200000;
}
static inline unsigned RoundUnsigned(float val) {
    volatile float sum = val + 12582912.0f;
    return FloatBits(sum) & 0x3FFFFF;
}

// Range checks; false (after the assertion) for a value out of range or NaN.
static bool CheckSigned(float val) {
    // A NaN fails both comparisons, so it is rejected like a value out of range.
    bool low = val >= -0x001FFFFF;
    bool high = val <= 0x001FFFFF;
    ASSERT_MSG(low, "val >= -0x001FFFFF");
    ASSERT_MSG(high, "val <= 0x001FFFFF");
    return low && high;
}
// The minimum differs by caller: -0.5 still rounds to 0 (a tie going to even), but anything lower
// could round to -1, which the 22-bit mask would turn into 0x3FFFFF.
static bool CheckUnsigned(float val, float minimum, const char* minText) {
    bool low = val >= minimum;
    bool high = val <= 0x003FFFFF;
    ASSERT_MSG(low, minText);
    ASSERT_MSG(high, "val <= 0x003FFFFF");
    return low && high;
}

int MathRoundToInt(float val) {
    return CheckSigned(val) ? RoundSigned(val) : 0;
}

int MathCeilToInt(float val) {
    if (!CheckSigned(val))
        return 0;
    int result = RoundSigned(val);
    // Rounding may have gone below val, and then one more is the ceiling: 2.3 rounds to 2 and
    // becomes 3, while 2.7 is already 3.
    return (float)result < val ? result + 1 : result;
}

int MathFloorToInt(float val) {
    if (!CheckSigned(val))
        return 0;
    int result = RoundSigned(val);
    // The mirror of the ceiling: -2.5 rounds to the even -2, which lies above it, so the result is
    // -3.
    return (float)result > val ? result - 1 : result;
}

// Goes through int, so an input outside the signed range gives 0 rather than itself, and a small
// negative input gives plain 0 without its sign.
float MathRoundf(float val) {
    return (float)MathRoundToInt(val);
}
float MathCeilf(float val) {
    return (float)MathCeilToInt(val);
}
float MathFloorf(float val) {
    return (float)MathFloorToInt(val);
}

unsigned MathRoundToUnsigned(float val) {
    return CheckUnsigned(val, -0.5f, "val >= -0.5f") ? RoundUnsigned(val) : 0;
}

unsigned MathCeilToUnsigned(float val) {
    if (!CheckUnsigned(val, -0.5f, "val >= -0.5f"))
        return 0;
    unsigned result = RoundUnsigned(val);
    return (float)result < val ? result + 1 : result;
}

unsigned MathFloorToUnsigned(float val) {
    if (!CheckUnsigned(val, 0.0f, "val >= 0"))
        return 0;
    unsigned result = RoundUnsigned(val);
    return (float)result > val ? result - 1 : result;
}

// ---- bits -------------------------------------------------------------------
unsigned MathHighBitPos(unsigned value) {
    // The | 1 keeps __builtin_clz away from 0, where it is undefined; 0 and 1 both give position
    // 0, and 0x50 gives 6.
    return 31 - (unsigned)__builtin_clz(value | 1);
}

unsigned MathLowBitPos(unsigned value) {
    ASSERT(value);
    // __builtin_ctz is undefined for 0. The 0 returned here equals the answer for an odd value, so
    // the result alone cannot tell them apart.
    if (!value)
        return 0;
    return (unsigned)__builtin_ctz(value);
}

// ---- estimates --------------------------------------------------------------
namespace {

// R: the 23-bit mantissa of 1 / (1 + (i + 0.5) / 256).
// S, Q: index = the exponent's lowest bit, then the mantissa's top 7 bits;
// entries 0-127 cover [2, 4), entries 128-255 cover [1, 2), each in steps of
// 1/128 of the octave.  Entry i holds the pattern of f at the upper end of
// its step minus the exponent part that the estimate formula adds.
struct EstimateTables {
    unsigned recip[256];
    unsigned rsqrt[256];
    unsigned sqrt[256];
    EstimateTables() {
        for (unsigned i = 0; i < 256; ++i) {
            // Uses the middle of each step, so the error falls on both sides; only the mantissa is
            // kept because the estimate supplies the exponent.
            recip[i] = FloatBits((float)(1.0 / (1.0 + (i + 0.5) / 256.0))) & 0x7FFFFF;

            // Upper end of the step, and the exponent byte (b >> 24) of x.
            double x;
            unsigned top;
            if (i < 128) {
                x = 2.0 + 2.0 * (i + 1) / 128.0;
                top = 0x40;
            } else {
                x = 1.0 + (i - 128 + 1) / 128.0;
                top = 0x3F;
            }
            // Takes off in advance what MathRsqrtEstimate adds for this octave. The member named
            // sqrt hides the library function inside the struct, hence ::sqrt.
            rsqrt[i] = FloatBits((float)(1.0 / ::sqrt(x))) + (top << 23) - 0x5E800000u;
            sqrt[i] = FloatBits((float)::sqrt(x)) - ((top + 63) << 23);
        }
    }
};

const EstimateTables& Tables() {
    // Built on first use, so a call made during the start-up of another module still finds filled
    // tables.
    static const EstimateTables s_tables;
    return s_tables;
}

}  // namespace

// Subtracting the exponent field negates the exponent, and the sign bit, subtracted with it,
// survives. For 2.0 the result is about 0.499. Zero gives a huge finite number (about 1.7e38), not
// infinity.
void MathRecipEstimate(float* x) {
    unsigned b = FloatBits(*x);
    *x = BitsFloat(Tables().recip[(b >> 15) & 0xFF] - (b & 0xFF800000u) + 0x7E800001u);
}

// Dropping the exponent's lowest bit halves the exponent, and that bit selects the table half
// instead. Entries come from the upper end of a step, so the result is never above the true root's
// reciprocal by design: 4.0 gives about 0.498. The input must not be negative, as its sign bit
// would be read as exponent.
void MathRsqrtEstimate(float* x) {
    unsigned b = FloatBits(*x);
    *x = BitsFloat(Tables().rsqrt[(b >> 16) & 0xFF] - ((b >> 24) << 23) + 0x5E800000u);
}

// Same indexing as the reciprocal root, but the halved exponent is added. The estimate leans high:
// 4.0 gives about 2.008, and 0 gives a tiny positive number instead of 0.
void MathSqrtEstimate(float* x) {
    unsigned b = FloatBits(*x);
    *x = BitsFloat(Tables().sqrt[(b >> 16) & 0xFF] + (((b >> 24) + 63) << 23));
}

// ---- damped springs ---------------------------------------------------------
// k stands for e^-x through the first four terms of its series; all in single
// precision.
static inline float SpringDecay(float omega, float dt) {
    float x = omega * dt;
    // The denominator is the series of e^x, so k is 1 at dt = 0 and falls towards 0 for long steps
    // without turning negative; x = 1 gives 0.375 against the exact 0.368.
    return 1.0f / (x * (x * (0.16666667f * x + 0.5f) + 1.0f) + 1.0f);
}

static inline void SpringStep(float omega, float k, float dt, float* current, float target, float* velocity) {
    // Both change and temp must be taken before current and velocity are overwritten. With omega
    // 2, dt 0.5, current 10, target 0 and velocity 0, temp is 10 and k 0.375, so current becomes
    // 7.5 and velocity -7.5.
    float change = *current - target;
    float temp = (*velocity + omega * change) * dt;
    *current = target + (change + temp) * k;
    *velocity = (*velocity - omega * temp) * k;
}

void MathSpringDamp1(MathSpring* spring, float dt) {
    ASSERT(spring);
    if (!spring)
        return;
    // smoothTime is a divisor and must be above zero.
    float omega = 2.0f / spring->smoothTime;
    SpringStep(omega, SpringDecay(omega, dt), dt, &spring->current, spring->target, &spring->velocity);
}

void MathSpringDamp2(MathSpring2* spring, float dt) {
    ASSERT(spring);
    if (!spring)
        return;
    float omega = 2.0f / spring->smoothTime;
    // One decay factor serves both values, since it depends only on the shared smooth time and dt.
    float k = SpringDecay(omega, dt);
    for (int i = 0; i < 2; ++i)
        SpringStep(omega, k, dt, &spring->current[i], spring->target[i], &spring->velocity[i]);
}

MathVec3* MathVec3Normalize(MathVec3* out, const MathVec3* in) {
    ASSERT(out && in);
    if (!out || !in)
        return out;
    float x = in->x, y = in->y, z = in->z;
    float r = x * x + y * y + z * z;
    // The estimate for 0 is large but finite, so a zero vector multiplies out to zero without a
    // test.
    MathRsqrtEstimate(&r);
    out->x = x * r;
    out->y = y * r;
    out->z = z * r;
    return out;
}

// ---- geometry ---------------------------------------------------------------
static inline float Clamp01(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

void MathClosestPointOnSegment3d(MathVec3* out, const MathVec3& p, const MathVec3& a, const MathVec3& b) {
    ASSERT(out);
    if (!out)
        return;
    float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    float len2 = dx * dx + dy * dy + dz * dz;
    float t = 0.0f;
    // A segment of no length leaves t at 0, which selects a and avoids dividing by zero.
    if (len2 > 0.0f)
        t = Clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2);
    out->x = a.x + t * dx;
    out->y = a.y + t * dy;
    out->z = a.z + t * dz;
}

float MathClosestPointOnSegment2d(const MathVec2& p, const MathVec2& a, const MathVec2& b, float* t) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    float param = 0.0f;
    if (len2 > 0.0f)
        param = Clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2);
    if (t)
        *t = param;
    float ex = a.x + param * dx - p.x;
    float ey = a.y + param * dy - p.y;
    return ex * ex + ey * ey;
}

float MathDistPointSegment2d(const MathVec2& p, const MathVec2& a, const MathVec2& b) {
    return MathClosestPointOnSegment2d(p, a, b, nullptr);
}

bool MathLineCircleParams(const MathCircle& circle, const MathVec2& p, const MathVec2& d, float* t1, float* t2) {
    float a = d.x * d.x + d.y * d.y;
    if (a == 0.0f)
        return false;
    float ox = p.x - circle.x, oy = p.y - circle.y;
    float b = 2.0f * (d.x * ox + d.y * oy);
    float c = ox * ox + oy * oy - circle.radius * circle.radius;
    // Solves |p + t d - centre|^2 = radius^2 as a quadratic in t. For a unit circle at the origin,
    // p = (-2, 0) and d = (4, 0), a is 16, b -16, c 3 and disc 64, giving t = 0.25 and 0.75. A
    // tangent gives two equal values.
    float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return false;
    float root = sqrtf(disc);
    float first = (-b - root) / (2.0f * a);
    float second = (-b + root) / (2.0f * a);
    if (t1)
        *t1 = first;
    if (t2)
        *t2 = second;
    return true;
}

bool MathIntersectLineCircle(const MathCircle& circle, const MathVec2& p, const MathVec2& d, float* t1, float* t2) {
    float first, second;
    if (!MathLineCircleParams(circle, p, d, &first, &second))
        return false;
    // Written as soon as the infinite line meets the circle, so they can be set even when the
    // segment test below returns false.
    if (t1)
        *t1 = first;
    if (t2)
        *t2 = second;
    bool firstIn = first >= 0.0f && first <= 1.0f;
    bool secondIn = second >= 0.0f && second <= 1.0f;
    // The last case is a segment wholly inside the circle: p = (-0.5, 0), d = (1, 0) in the unit
    // circle gives -0.5 and 1.5.
    return firstIn || secondIn || (first < 0.0f && second > 1.0f);
}

bool MathIntersectLines2d(const MathVec2& p1, const MathVec2& d1, const MathVec2& p2, const MathVec2& d2,
                          float* s, float* t) {
    // The cross product of the directions, zero when they are parallel or one has no length; s and
    // t are then left unwritten.
    float c = d2.y * d1.x - d2.x * d1.y;
    if (c == 0.0f)
        return false;
    float dy = p1.y - p2.y;
    float dx = p1.x - p2.x;
    if (s)
        *s = (d2.x * dy - d2.y * dx) / c;
    if (t)
        *t = (dy * d1.x - dx * d1.y) / c;
    return true;
}

bool MathIntersectSegments2d(const MathVec2& p1, const MathVec2& d1, const MathVec2& p2, const MathVec2& d2) {
    float s, t;
    if (!MathIntersectLines2d(p1, d1, p2, d2, &s, &t))
        return false;
    return s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f;
}

void MathNormalize3(MathVec3* out, const MathVec3& v) {
    ASSERT(out);
    if (!out)
        return;
    float len2 = v.x * v.x + v.y * v.y + v.z * v.z;
    if (len2 == 0.0f) {
        // Zero (of either sign) or too short to square: the zero vector.
        out->x = out->y = out->z = 0.0f;
        return;
    }
    // Computed before any write, and each component reads only its own input, so out may be v;
    // MathPlaneFromPoints relies on this.
    float scale = 1.0f / sqrtf(len2);
    out->x = v.x * scale;
    out->y = v.y * scale;
    out->z = v.z * scale;
}

void MathNormalize2(MathVec2* out, const MathVec2& v) {
    ASSERT(out);
    if (!out)
        return;
    float len2 = v.x * v.x + v.y * v.y;
    if (len2 == 0.0f) {
        out->x = out->y = 0.0f;
        return;
    }
    float scale = 1.0f / sqrtf(len2);
    out->x = v.x * scale;
    out->y = v.y * scale;
}

void MathNormalize2InPlace(MathVec2* v) {
    ASSERT(v);
    if (v)
        MathNormalize2(v, MathVec2(*v));
}

void MathNormalize3InPlace(MathVec3* v) {
    ASSERT(v);
    if (v)
        MathNormalize3(v, MathVec3(*v));
}

void MathPlaneFromPoints(MathPlane* plane, const MathVec3& a, const MathVec3& b, const MathVec3& c) {
    ASSERT(plane);
    if (!plane)
        return;
    MathVec3 u = {c.x - b.x, c.y - b.y, c.z - b.z};
    MathVec3 v = {a.x - b.x, a.y - b.y, a.z - b.z};
    // The cross product (c - b) x (a - b); its direction follows the order of the points. For a =
    // (1, 0, 0), b = origin, c = (0, 1, 0) it is (0, 0, -1), and swapping two points flips it.
    // Points on one line give a zero normal.
    MathVec3 n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    MathNormalize3(&n, n);
    plane->nx = n.x;
    plane->ny = n.y;
    plane->nz = n.z;
    plane->w = -(n.x * a.x + n.y * a.y + n.z * a.z);
}

void MathVec3Spline3(float t, const MathVec3& p0, const MathVec3& p1, const MathVec3& p2, MathVec3* out) {
    // The three weights add up to 1 for any t, so moving all points moves the curve equally. At t
    // = 0.5 they are -0.09375, 0.6875 and 0.40625.
    const float h = 0.75f * t * t - 0.25f * t * t * t;
    const float w0 = h - 0.5f * t;
    const float w1 = 1.0f - 2.0f * h;
    const float w2 = h + 0.5f * t;
    out->x = w0 * p0.x + w1 * p1.x + w2 * p2.x;
    out->y = w0 * p0.y + w1 * p1.y + w2 * p2.y;
    out->z = w0 * p0.z + w1 * p1.z + w2 * p2.z;
}

// ---- small vector helpers ---------------------------------------------------

float MathMaxf(const float* a, const float* b) {
    // Comparisons with NaN are false, so a NaN in a yields b, while a NaN in b is returned.
    return *b < *a ? *a : *b;
}

float MathMinf(const float* a, const float* b) {
    return *b > *a ? *a : *b;
}

// The sum is complete before it is stored, so out may be a or b.
MathVec2* MathVec2Add(MathVec2* out, const MathVec2& a, const MathVec2& b) {
    *out = MathVec2{a.x + b.x, a.y + b.y};
    return out;
}

MathVec2* MathVec2Sub(MathVec2* out, const MathVec2& a, const MathVec2& b) {
    *out = MathVec2{a.x - b.x, a.y - b.y};
    return out;
}

MathVec2* MathVec2Scale(MathVec2* out, const MathVec2& a, float s) {
    *out = MathVec2{a.x * s, a.y * s};
    return out;
}

MathVec2* MathVec2Normalize(MathVec2* out, const MathVec2& a) {
    float len2 = a.x * a.x + a.y * a.y;
    if (len2 == 0.0f) {
        *out = MathVec2{0.0f, 0.0f};
        return out;
    }
    // From here len2 holds the estimated reciprocal length, no longer the squared length.
    MathRsqrtEstimate(&len2);
    *out = MathVec2{a.x * len2, a.y * len2};
    return out;
}

MathVec3* MathVec3Add(MathVec3* out, const MathVec3& a, const MathVec3& b) {
    *out = MathVec3{a.x + b.x, a.y + b.y, a.z + b.z};
    return out;
}

MathVec3* MathVec3Sub(MathVec3* out, const MathVec3& a, const MathVec3& b) {
    *out = MathVec3{a.x - b.x, a.y - b.y, a.z - b.z};
    return out;
}

MathVec3* MathVec3Scale(MathVec3* out, const MathVec3& a, float s) {
    *out = MathVec3{a.x * s, a.y * s, a.z * s};
    return out;
}

MathVec3* MathVec3FixNaN(MathVec3* v, float value) {
    // Only NaN differs from itself; infinities pass unchanged.
    if (v->x != v->x)
        v->x = value;
    if (v->y != v->y)
        v->y = value;
    if (v->z != v->z)
        v->z = value;
    return v;
}

float MathAngleNormalize(float a) {
    const float kPi = 3.1415927f, kTwoPi = 6.2831855f;
    // Within 3 pi a single step of 2 pi is enough, so fmodf is kept for larger angles. It keeps
    // the sign: 10 becomes 3.717, then the step below gives -2.566.
    if (a > 9.424778f || a < -9.424778f)
        a = fmodf(a, kTwoPi);
    if (a > kPi)
        a -= kTwoPi;
    else if (a < -kPi)
        a += kTwoPi;
    return a;
}

static inline float MathDot3(const MathVec3& a, const MathVec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

MathVec2* MathTriangleBarycentric(MathVec2* out, const MathVec3& a, const MathVec3& b, const MathVec3& c,
                                  const MathVec3& p) {
    const MathVec3 e1 = {b.x - a.x, b.y - a.y, b.z - a.z};
    const MathVec3 e2 = {c.x - a.x, c.y - a.y, c.z - a.z};
    const MathVec3 w = {p.x - a.x, p.y - a.y, p.z - a.z};
    const float e11 = MathDot3(e1, e1), e12 = MathDot3(e1, e2), e22 = MathDot3(e2, e2);
    const float w1 = MathDot3(w, e1), w2 = MathDot3(w, e2);
    // The determinant of the two equations got by dotting w with each edge; any offset of p from
    // the plane drops out. With a = origin, b = (2, 0, 0), c = (0, 4, 0), p = (1, 1, 5), d is 64
    // and the result (0.5, 0.25). Nothing is clamped, so points outside the triangle give values
    // outside 0 to 1.
    const float d = e11 * e22 - e12 * e12;
    if (d == 0.0f) {
        // A degenerate triangle has no plane coordinates.
        *out = MathVec2{0.0f, 0.0f};
        return out;
    }
    *out = MathVec2{(w1 * e22 - e12 * w2) / d, (e11 * w2 - e12 * w1) / d};
    return out;
}

static inline float MathDist3Sq(const MathVec3& a, const MathVec3& b) {
    const MathVec3 d = {a.x - b.x, a.y - b.y, a.z - b.z};
    return MathDot3(d, d);
}

MathVec3* MathClosestPointOnTriangleEdges(MathVec3* out, const MathVec3& p, const MathVec3& a, const MathVec3& b,
                                          const MathVec3& c) {
    MathVec3 ab, bc, ca;
    MathClosestPointOnSegment3d(&ab, p, a, b);
    MathClosestPointOnSegment3d(&bc, p, b, c);
    MathClosestPointOnSegment3d(&ca, p, c, a);
    const float dab = MathDist3Sq(p, ab), dbc = MathDist3Sq(p, bc), dca = MathDist3Sq(p, ca);
    // Squared distances order the same as real ones. The strict tests send ties to the later edge.
    // A point inside the triangle also moves to an edge.
    if (dab < dbc && dab < dca)
        *out = ab;
    else if (dbc < dca)
        *out = bc;
    else
        *out = ca;
    return out;
}
