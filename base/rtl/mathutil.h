// Float conversions, bit positions, fast estimates and small 2-D / 3-D
// geometry.
#pragma once

struct MathVec2 {
    float x, y;
};
struct MathVec3 {
    float x, y, z;
};
// Plane n . p + w = 0.
struct MathPlane {
    float nx, ny, nz, w;
};
struct MathCircle {
    float x, y, radius;
};

// Float to integer with fixed input ranges (|val| <= 0x1FFFFF for the signed
// forms, -0.5 .. 0x3FFFFF for the unsigned ones); rounding is to nearest,
// ties to even.
int MathRoundToInt(float val);
int MathCeilToInt(float val);
int MathFloorToInt(float val);
float MathRoundf(float val);
float MathCeilf(float val);
float MathFloorf(float val);
unsigned MathRoundToUnsigned(float val);
unsigned MathCeilToUnsigned(float val);
unsigned MathFloorToUnsigned(float val);

// Index of the highest set bit of (value | 1).
unsigned MathHighBitPos(unsigned value);
// Index of the lowest set bit (value != 0).
unsigned MathLowBitPos(unsigned value);
// Whether value has at most one bit set (0 counts: callers check it first).
inline bool MathIsPow2(unsigned value) { return !(value & (value - 1)); }

// Table-driven estimates, replacing *x.
void MathRecipEstimate(float* x);
void MathRsqrtEstimate(float* x);
void MathSqrtEstimate(float* x);

// Damped springs: a value eased towards its target, critically damped, with
// the given smooth time (seconds).  The owner writes the target (and the
// current value to jump); a step writes the current value and the velocity.
struct MathSpring {
    float smoothTime;
    float current;
    float target;
    float velocity;
};
// Two values sharing one smooth time.
struct MathSpring2 {
    float smoothTime;
    float current[2];
    float target[2];
    float velocity[2];
};
static_assert(sizeof(MathSpring) == 16, "spring record: four floats");
static_assert(sizeof(MathSpring2) == 28, "two-value spring record: seven floats");
void MathSpringDamp1(MathSpring* spring, float dt);
void MathSpringDamp2(MathSpring2* spring, float dt);
// The unit vector of in through the reciprocal square-root estimate (its
// accuracy, not an exact root's); the zero vector stays zero.  out may be in.
MathVec3* MathVec3Normalize(MathVec3* out, const MathVec3* in);

// Geometry.
void MathClosestPointOnSegment3d(MathVec3* out, const MathVec3& p, const MathVec3& a, const MathVec3& b);
// Squared distance from p to the segment ab.
float MathDistPointSegment2d(const MathVec2& p, const MathVec2& a, const MathVec2& b);
// Squared distance from p to the segment ab; *t = parameter of the nearest point.
float MathClosestPointOnSegment2d(const MathVec2& p, const MathVec2& a, const MathVec2& b, float* t);
// The parameters t1 <= t2 where the line p + t d meets the circle.
bool MathLineCircleParams(const MathCircle& circle, const MathVec2& p, const MathVec2& d, float* t1, float* t2);
// As above, true only when the segment p .. p + d touches or lies in the circle.
bool MathIntersectLineCircle(const MathCircle& circle, const MathVec2& p, const MathVec2& d, float* t1, float* t2);
// p1 + s d1 = p2 + t d2; false when parallel.
bool MathIntersectLines2d(const MathVec2& p1, const MathVec2& d1, const MathVec2& p2, const MathVec2& d2,
                          float* s, float* t);
// True when the segments p1 + s d1 and p2 + t d2 (s, t in [0, 1]) meet.
bool MathIntersectSegments2d(const MathVec2& p1, const MathVec2& d1, const MathVec2& p2, const MathVec2& d2);
void MathPlaneFromPoints(MathPlane* plane, const MathVec3& a, const MathVec3& b, const MathVec3& c);
void MathNormalize2(MathVec2* out, const MathVec2& v);
void MathNormalize3(MathVec3* out, const MathVec3& v);
void MathNormalize2InPlace(MathVec2* v);
void MathNormalize3InPlace(MathVec3* v);

// The smooth curve through p1 (t = 0) and p2 (t = 1) that p0 leads into:
// out = h' p0 + (1 - 2h) p1 + h'' p2 with h = 0.75 t^2 - 0.25 t^3,
// h' = h - t / 2, h'' = h + t / 2.  out may alias none of the points.
void MathVec3Spline3(float t, const MathVec3& p0, const MathVec3& p1, const MathVec3& p2, MathVec3* out);

// ---- small vector helpers: each writes its output and returns it ----
// The larger of the two (b unless b < a) / the smaller (b unless b > a).
float MathMaxf(const float* a, const float* b);
float MathMinf(const float* a, const float* b);
MathVec2* MathVec2Add(MathVec2* out, const MathVec2& a, const MathVec2& b);
MathVec2* MathVec2Sub(MathVec2* out, const MathVec2& a, const MathVec2& b);
MathVec2* MathVec2Scale(MathVec2* out, const MathVec2& a, float s);
// a times the reciprocal-square-root estimate of its squared length (the
// zero vector stays zero).
MathVec2* MathVec2Normalize(MathVec2* out, const MathVec2& a);
MathVec3* MathVec3Add(MathVec3* out, const MathVec3& a, const MathVec3& b);
MathVec3* MathVec3Sub(MathVec3* out, const MathVec3& a, const MathVec3& b);
MathVec3* MathVec3Scale(MathVec3* out, const MathVec3& a, float s);
// Every component of v that is not a number becomes value.
MathVec3* MathVec3FixNaN(MathVec3* v, float value);
// a brought into [-pi, pi]: beyond +-3 pi first reduced by fmod 2 pi, then
// one step of 2 pi added or taken off.
float MathAngleNormalize(float a);
// (u, v) with P = A + u (B - A) + v (C - A) in the triangle's plane; (0, 0)
// for a degenerate triangle.
MathVec2* MathTriangleBarycentric(MathVec2* out, const MathVec3& a, const MathVec3& b, const MathVec3& c,
                                  const MathVec3& p);
// The nearest to p of the closest points on the edges AB, BC and CA.
MathVec3* MathClosestPointOnTriangleEdges(MathVec3* out, const MathVec3& p, const MathVec3& a, const MathVec3& b,
                                          const MathVec3& c);
