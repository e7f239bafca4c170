// Projection and view builders, device forms, unprojection, and the
// geometry of frustum records (corner points, planes, depth extent,
// occluder planes).
//
// Perspective projections are frustums given by their rectangle at the far
// distance: they map view space so that w' = 1 on the far plane, and the
// device form puts the near plane at w' = 1/1024, so the near distance is
// always far / 1024.  The builders keep the projection's inverse exact by
// prepending closed-form inverses on the hidden stack (grtrans.cpp).
#include <math.h>
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grint.h"
#include "engine/gr/grtrans.h"

namespace {

// The w' of the near plane. The constant k in GrTransformPerspectiveForm equals 1 / (1 - this
// value), so the two must change together or the far plane no longer lands on device depth 1.
const float NEAR_FRACTION = 1.0f / 1024.0f;
// Past this aspect a diagonal field of view stops shrinking the height, and a wider view only
// gains width.
const float DIAGONAL_ASPECT_MAX = 1.777778f;

bool AllFinite(const float rows[3][4]) {
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (!isfinite(rows[r][c]))
                return false;
    return true;
}

// A rectangle with no width or height, or a far distance of 0, gives
// infinite entries that would poison the kept inverse: refused, and the
// stacks stay as they were.
bool CheckProjection(const float rows[3][4], const float inverse[3][4]) {
    // Both matrices are tested because either can fail alone: x0 == x1 puts 2 / 0 in the rows
    // while the inverse stays finite, and an infinite far distance gives finite rows but an
    // infinite inverse.
    if (AllFinite(rows) && AllFinite(inverse))
        return true;
    AssertFail("rect->x1 != rect->x0 && rect->y1 != rect->y0 && farDistance != 0", __FILE__, __LINE__);
    return false;
}

bool CheckProjectionTarget(unsigned transform) {
    if (!(transform < GR_TRANSFORMS)) {
        AssertFail("transform < GR_TRANSFORMS", __FILE__, __LINE__);
        return false;
    }
    // Transforms 2 to 4 are let through like the projection; for them the inverse the builders
    // pass goes unused, since only transform 0 keeps one.
    if (transform == GR_TRANSFORM_VIEW) {
        AssertFail("transform != GR_TRANSFORM_VIEW", __FILE__, __LINE__);
        return false;
    }
    return true;
}

MathVec3 TransProjSub(const MathVec3& a, const MathVec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

MathVec3 TransProjCross(const MathVec3& a, const MathVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float TransProjDot(const MathVec3& a, const MathVec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// n = unit(n) with the reciprocal-root estimate, d = -n.point.
MathPlane PlaneThrough(MathVec3 n, const MathVec3& point) {
    // The estimate turns k from n.n into roughly 1 / |n|, so the normal is only nearly unit.
    // Taking d from the already scaled normal keeps the point on the plane whatever the estimate's
    // error.
    float k = TransProjDot(n, n);
    MathRsqrtEstimate(&k);
    n = {n.x * k, n.y * k, n.z * k};
    return {n.x, n.y, n.z, -TransProjDot(n, point)};
}

MathVec3 UnitExact(const MathVec3& v) {
    // Uses the full root, not the estimate: GrTransformLookAt passes the transposed axes as the
    // inverse, which holds only while they have unit length. The vector must not be zero, as 0 / 0
    // gives NaN.
    float len = sqrtf(TransProjDot(v, v));
    return {v.x / len, v.y / len, v.z / len};
}

// World point of a projected point c (x, y, w) through the kept inverse
// projection and the view.
MathVec3 Unproject(const GrMatrix* inverseProjection, const GrMatrix* view, const MathVec3& c) {
    // Undoes the projection first and the view second, the reverse of how they apply. For a
    // perspective projection the caller must already have multiplied x and y by w. The second call
    // reads and writes q.
    MathVec3 q;
    GrMatrixTransformPoint(&q, inverseProjection, &c);
    GrMatrixUntransformPoint(&q, view, &q);
    return q;
}

MathPlane Negated(const MathPlane& p) {
    // The offset changes sign with the normal, which leaves the plane in place and swaps its
    // sides.
    return {-p.nx, -p.ny, -p.nz, -p.w};
}

// 2 atan2(c, b / tan(a / 2)).
float ConvertAngle(float a, double b, double c) {
    // Solves tan(result / 2) = c tan(a / 2) / b, where b is the half extent the angle a measures
    // and c the one wanted. With a = 90 degrees, b = 2 and c = 1 the result is 2 atan(1 / 2),
    // about 53.13 degrees. An angle of 0 makes the second argument infinite and comes back as 0.
    return (float)(2.0 * atan2(c, b / tan(a * 0.5)));
}

bool PerspectiveHalfExtents(float fov, float farDistance, float aspect, EGrPerspectiveType type, float* hw,
                            float* hh) {
    // Half extents are measured on the far plane, the rectangle GrTransformFrustum expects; fov is
    // in radians.
    double t = tan(fov * 0.5);
    switch (type) {
        case GR_PERSPECTIVE_DIAGONAL: {
            // Only the height uses the clamped aspect; the width below takes the real one. With
            // farDistance * t = 5 and aspect 4/3, h = 5 / (5/3) = 3 and the half width is 4.
            double clamped = aspect < DIAGONAL_ASPECT_MAX ? aspect : DIAGONAL_ASPECT_MAX;
            double h = farDistance * t / sqrt(clamped * clamped + 1.0);
            *hh = (float)h;
            *hw = (float)(h * aspect);
            return true;
        }
        case GR_PERSPECTIVE_HORIZONTAL:
            *hw = (float)(farDistance * t);
            *hh = (float)(farDistance * t / aspect);
            return true;
        case GR_PERSPECTIVE_VERTICAL:
            *hh = (float)(farDistance * t);
            *hw = (float)(farDistance * t * aspect);
            return true;
    }
    // The outputs are not written on this path, so the caller must not read them after false.
    AssertFail("No valid case for switch variable 'EGrPerspectiveType'", __FILE__, __LINE__);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Builders

void GrTransformFrustum(unsigned transform, const GrRect* r, float farDistance) {
    if (!CheckProjectionTarget(transform))
        return;
    // Doubles hold the differences and sums of the rectangle's edges, so rounding to float happens
    // once per entry.
    double w = (double)r->x1 - r->x0, h = (double)r->y1 - r->y0, sx = (double)r->x1 + r->x0,
           sy = (double)r->y1 + r->y0, f = farDistance;
    // A point (x, y, z) gets w' = z / f and x' = (2x - sx z / f) / w. With the far rectangle -2..2
    // by -1..1 and f = 100, (1, 0.5, 50) becomes (0.5, 0.5, 0.5), which is the corner (1, 1) after
    // division by w'.
    const float rows[3][4] = {{(float)(2.0 / w), 0, (float)(-sx / (f * w)), 0},
                              {0, (float)(2.0 / h), (float)(-sy / (f * h)), 0},
                              {0, 0, (float)(1.0 / f), 0}};
    const float inverse[3][4] = {{(float)(w / 2), 0, (float)(sx / 2), 0},
                                 {0, (float)(h / 2), (float)(sy / 2), 0},
                                 {0, 0, farDistance, 0}};
    // Must come before the append, which changes both the projection and its kept inverse.
    if (!CheckProjection(rows, inverse))
        return;
    uint32_t flags = GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE;
    // sx and sy are twice the rectangle's centre; when off centre, x' or y' also depends on z,
    // which is a shear.
    if (sx != 0.0 || sy != 0.0)
        flags |= GR_MATRIX_SHEAR;
    IGrTransformAppend(transform, rows, flags, inverse);
}

void GrTransformOrtho(unsigned transform, const GrRect* r, float farDistance) {
    if (!CheckProjectionTarget(transform))
        return;
    double w = (double)r->x1 - r->x0, h = (double)r->y1 - r->y0, sx = (double)r->x1 + r->x0,
           sy = (double)r->y1 + r->y0, f = farDistance;
    // The centre offset sits in the translation column instead of the z column, so x' and y' do
    // not vary with depth. The third row gives depth 0 at the eye plane and 1 at farDistance.
    const float rows[3][4] = {{(float)(2.0 / w), 0, 0, (float)(-sx / w)},
                              {0, (float)(2.0 / h), 0, (float)(-sy / h)},
                              {0, 0, (float)(1.0 / f), 0}};
    const float inverse[3][4] = {{(float)(w / 2), 0, 0, (float)(sx / 2)},
                                 {0, (float)(h / 2), 0, (float)(sy / 2)},
                                 {0, 0, farDistance, 0}};
    if (!CheckProjection(rows, inverse))
        return;
    // IGrTransformBuildFrustum reads the ORTHO flag to choose how it forms the side planes.
    IGrTransformAppend(transform, rows, GR_MATRIX_ORTHO | GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SCALE, inverse);
}

void GrTransformSetPerspective(unsigned transform, float fov, float farDistance, float aspect,
                               EGrPerspectiveType type) {
    float hw, hh;
    // An unknown type leaves hw and hh unset, so nothing is built from them.
    if (!PerspectiveHalfExtents(fov, farDistance, aspect, type, &hw, &hh))
        return;
    // Centred on the axis, hence no shear flag from GrTransformFrustum.
    GrRect rect = {-hw, -hh, hw, hh};
    GrTransformFrustum(transform, &rect, farDistance);
}

void GrTransformSetPerspectiveForDevice(unsigned transform, float fov, float farDistance, EGrPerspectiveType type) {
    // Stays 1 when there is no default device or its back buffer has a zero dimension, which also
    // avoids dividing by 0.
    float aspect = 1.0f;
    if (IGrDeviceGetDefault()) {
        unsigned width = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH);
        unsigned height = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
        if (width && height)
            aspect = (float)width / (float)height;
    }
    GrTransformSetPerspective(transform, fov, farDistance, aspect, type);
}

void GrTransformLookAt(unsigned transform, const MathVec3* eye, const MathVec3* target, const MathVec3* up) {
    float upMag = sqrtf(TransProjDot(*up, *up));
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(fabsf(upMag - 1.0f) < 0.01f)) {
        AssertFail("fabs(upMag - 1.0f) < 0.01f", __FILE__, __LINE__);
        return;
    }
    // The axes are built in order: f towards the target, s = up x f, then u = f x s. Recomputing u
    // lets up lean towards f, but up must not be parallel to f, nor the target equal the eye. Up
    // (0, 1, 0) and f (0, 0, 1) give s = (1, 0, 0), so depth grows along +z.
    MathVec3 f = UnitExact(TransProjSub(*target, *eye));
    MathVec3 s = UnitExact(TransProjCross(*up, f));
    MathVec3 u = UnitExact(TransProjCross(f, s));
    const float rows[3][4] = {{s.x, s.y, s.z, -TransProjDot(s, *eye)},
                              {u.x, u.y, u.z, -TransProjDot(u, *eye)},
                              {f.x, f.y, f.z, -TransProjDot(f, *eye)}};
    // For orthonormal axes the inverse rotation is the transpose, and the view origin maps back to
    // the eye.
    const float inverse[3][4] = {{s.x, u.x, f.x, eye->x}, {s.y, u.y, f.y, eye->y}, {s.z, u.z, f.z, eye->z}};
    IGrTransformAppend(transform, rows, GR_MATRIX_ROTATION, inverse);
}

// ---------------------------------------------------------------------------
// Queries and conversions

float GrTransformConvertFov(float fov, float aspect, EGrPerspectiveType from, EGrPerspectiveType to) {
    // Half extents are in units of the half height: vertical 1, horizontal aspect, diagonal s.
    double s = sqrt((double)aspect * aspect + 1.0);
    if ((unsigned)from < 3 && from == to)
        return fov;
    // The key is 3 * from + to; the equal pairs 0, 4 and 8 have already returned.
    switch ((unsigned)to + 3 * (unsigned)from) {
        case 1: return ConvertAngle(fov, s, aspect);      // diagonal to horizontal
        case 2: return ConvertAngle(fov, s, 1.0);         // diagonal to vertical
        case 3: return ConvertAngle(fov, aspect, s);      // horizontal to diagonal
        case 5: return ConvertAngle(fov, aspect, 1.0);    // horizontal to vertical
        case 6: return ConvertAngle(fov, 1.0, s);         // vertical to diagonal
        case 7: return ConvertAngle(fov, 1.0, aspect);    // vertical to horizontal
    }
    AssertFail("No valid case for switch variable 'EGrPerspectiveType'", __FILE__, __LINE__);
    return fov;
}

float GrTransformPerspectiveScale(float fov, float referenceAspect, float aspect, EGrPerspectiveType type) {
    if (!(referenceAspect > 0.0f)) {
        AssertFail("referenceAspect > 0.0f", __FILE__, __LINE__);
        return fov;
    }
    if (!(aspect > 0.0f) && IGrDeviceGetDefault()) {
        unsigned width = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH);
        unsigned height = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
        if (width && height)
            aspect = (float)width / (float)height;
    }
    // The vertical angle is what stays fixed, so a vertical field of view needs no conversion.
    if (!(aspect > 0.0f) || type == GR_PERSPECTIVE_VERTICAL)
        return fov;
    // Goes through the vertical angle, out at the reference aspect and back at the new one. A
    // horizontal 90 degrees chosen for aspect 1 is 90 vertical, and at aspect 2 becomes 2 atan(2),
    // about 126.87 degrees.
    float vertical = GrTransformConvertFov(fov, referenceAspect, type, GR_PERSPECTIVE_VERTICAL);
    return GrTransformConvertFov(vertical, aspect, GR_PERSPECTIVE_VERTICAL, type);
}

void GrTransformGetProjectionScale(float scale[2]) {
    const GrMatrix* p = GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
    // For a matrix from GrTransformFrustum this is (1 / f) / (2 / w) = w / 2f, the half width of
    // the view at depth 1; the second entry is the half height.
    scale[0] = p->m[2][2] / p->m[0][0];
    scale[1] = p->m[2][2] / p->m[1][1];
}

void GrTransformAffineForm(const GrMatrix* matrix, float form[4][4]) {
    // Transposes the column-vector matrix, so the translation column ends up as row 3.
    for (unsigned i = 0; i < 4; ++i) {
        for (unsigned j = 0; j < 3; ++j)
            form[i][j] = matrix->m[j][i];
        form[i][3] = 0.0f;
    }
    form[3][3] = 1.0f;
}

void GrTransformPerspectiveForm(const GrMatrix* matrix, float form[4][4]) {
    const float k = 1024.0f / 1023.0f;        // single precision: 1.0009775161743164
    const float(*m)[4] = matrix->m;
    double f[4][4];
    for (unsigned i = 0; i < 4; ++i) {
        f[i][0] = m[0][i];
        f[i][1] = m[1][i];
        f[i][3] = m[2][i];
        // Device z is k (w' - 1/1024), which is 0 at the near plane and k * 1023/1024 = 1 at the
        // far plane.
        f[i][2] = (double)k * ((double)m[2][i] - (i == 3 ? (double)NEAR_FRACTION : 0.0));
    }
    if (f[2][3] != 1.0) {
        if (f[2][3] == 0.0) {
            AssertFail("m[2][3]", __FILE__, __LINE__);
        } else {
            // Copied out because the loop overwrites f[2][3] too. Dividing all entries scales z
            // and w alike, so depth after the w division is unchanged while w becomes the view
            // depth. With far 1024, view depth 1 gives z = 0, w = 1, and view depth 1024 gives z =
            // w = 1024.
            double w = f[2][3];
            for (auto& row : f)
                for (double& value : row)
                    value /= w;
        }
    }
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            form[i][j] = (float)f[i][j];
    // Together these require w to be exactly the view z, so a projection whose third row also
    // depends on x, y or a constant asserts.
    ASSERT_MSG(form[0][3] == 0, "m[0][3] == 0");
    ASSERT_MSG(form[1][3] == 0, "m[1][3] == 0");
    ASSERT_MSG(form[2][3] == 1, "m[2][3] == 1");
    ASSERT_MSG(form[3][3] == 0, "m[3][3] == 0");
}

void GrTransformProjectPoints(unsigned count, float (*points)[4]) {
    float form[4][4];
    GrTransformPerspectiveForm(GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), form);
    for (unsigned n = 0; n < count; ++n) {
        float in[4];
        // The point is overwritten component by component, so the inputs are copied first. No
        // division by w takes place here.
        memcpy(in, points[n], sizeof(in));
        for (unsigned j = 0; j < 4; ++j)
            points[n][j] = in[0] * form[0][j] + in[1] * form[1][j] + in[2] * form[2][j] + in[3] * form[3][j];
    }
}

void GrTransformUnprojectPoint(MathVec3* out, float x, float y, int atFar) {
    float u = atFar ? 1.0f : NEAR_FRACTION;
    // Reverses the division by w': x and y are scaled by the w' of the chosen plane, 1 at the far
    // plane and 1/1024 at the near one.
    const MathVec3 c = {x * u, y * u, u};
    *out = Unproject(IGrTransformGetStack(GR_TRANSFORMS)->m_matrix + IGrTransformGetStack(GR_TRANSFORMS)->m_matrixIndex,
                     GrTransformGetMatrix(GR_TRANSFORM_VIEW), c);
}

void GrTransformUnprojectDir(MathVec3* out, float x, float y) {
    const GrTransformStack* inv = IGrTransformGetStack(GR_TRANSFORMS);
    // The far-plane point serves as a direction, since a perspective projection's eye is the view
    // origin. The result is unit length only to the estimate's precision.
    const MathVec3 c = {x, y, 1.0f};
    MathVec3 d;
    GrMatrixTransformVector(&d, &inv->m_matrix[inv->m_matrixIndex], &c);
    GrMatrixUntransformVector(&d, GrTransformGetMatrix(GR_TRANSFORM_VIEW), &d);
    float k = TransProjDot(d, d);
    MathRsqrtEstimate(&k);
    *out = {d.x * k, d.y * k, d.z * k};
}

void GrMathPlaneFromPoints(MathPlane* plane, const MathVec3* p0, const MathVec3* p1, const MathVec3* p2) {
    *plane = PlaneThrough(TransProjCross(TransProjSub(*p2, *p1), TransProjSub(*p0, *p1)), *p0);
}

// ---------------------------------------------------------------------------
// Frustum geometry

void IGrTransformBuildFrustum(GrFrustum* frustum) {
    // The kept inverse belongs to the current projection, so the record's m_projection must be
    // that same one; the view is taken from the record.
    const GrTransformStack* inv = IGrTransformGetStack(GR_TRANSFORMS);
    const GrMatrix* inverseProjection = &inv->m_matrix[inv->m_matrixIndex];
    const GrMatrix* view = &frustum->m_view;
    // The first corner has w' = 0. Under a perspective projection it maps to the eye, and under an
    // orthographic one to the centre of the rectangle at depth 0.
    static const MathVec3 corners[5] = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    MathVec3* p = frustum->m_points;
    for (unsigned k = 0; k < 5; ++k)
        p[k] = Unproject(inverseProjection, view, corners[k]);

    if (!(frustum->m_projection.flags & GR_MATRIX_ORTHO)) {
        // The order of the three points decides the side. For the left plane, corners 1, 4 and the
        // eye give a normal along (-1, 0, -1) in projected axes, away from the inside; swapping
        // two points would turn it inward.
        static const unsigned triples[5][3] = {{1, 4, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}, {1, 2, 3}};
        for (unsigned k = 0; k < 5; ++k)
            GrMathPlaneFromPoints(&frustum->m_planes[k], &p[triples[k][0]], &p[triples[k][1]], &p[triples[k][2]]);
    } else {
        // Orthographic sides are parallel and do not meet at point 0, so each takes its third
        // point from a corner at depth 0.
        static const MathVec3 nearCorners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        MathVec3 n[4];
        for (unsigned k = 0; k < 4; ++k)
            n[k] = Unproject(inverseProjection, view, nearCorners[k]);
        GrMathPlaneFromPoints(&frustum->m_planes[0], &p[1], &p[4], &n[3]);
        GrMathPlaneFromPoints(&frustum->m_planes[1], &p[2], &p[1], &n[0]);
        GrMathPlaneFromPoints(&frustum->m_planes[2], &p[3], &p[2], &n[1]);
        GrMathPlaneFromPoints(&frustum->m_planes[3], &p[4], &p[3], &n[2]);
        GrMathPlaneFromPoints(&frustum->m_planes[4], &p[3], &p[4], &p[1]);
    }

    // Starts at the near plane, not the eye: a centred projection with far 1024 under an unscaled
    // view has an extent of 1023.
    MathVec3 nearCentre = Unproject(inverseProjection, view, {0, 0, NEAR_FRACTION});
    MathVec3 farCentre = {(p[1].x + p[2].x + p[3].x + p[4].x) * 0.25f, (p[1].y + p[2].y + p[3].y + p[4].y) * 0.25f,
                          (p[1].z + p[2].z + p[3].z + p[4].z) * 0.25f};
    MathVec3 d = TransProjSub(farCentre, nearCentre);
    frustum->m_depthExtent = sqrtf(TransProjDot(d, d));
}

void GrTransformSetCullRects(unsigned count, const MathVec3* quads) {
    GrFrustum* frustum = GrTransformGetSnapshot();
    if (!frustum)
        return;
    const MathVec3 origin = {0, 0, 0};
    MathVec3 eye;
    // The view origin taken back to the world, which need not equal m_points[0] for an off-centre
    // orthographic projection.
    GrMatrixUntransformPoint(&eye, &frustum->m_view, &origin);
    if (!frustum->m_cullPlanes.SetAlloc(5 * count) || !frustum->m_cullPlanes.SetCount(5 * count))
        return;
    // Writing starts at the front, so a call replaces the planes of the previous one.
    MathPlane* out = frustum->m_cullPlanes.Ptr();
    for (unsigned q = 0; q < count; ++q) {
        const MathVec3* quad = &quads[4 * q];
        MathPlane plane = PlaneThrough(TransProjCross(TransProjSub(quad[2], quad[1]), TransProjSub(quad[0], quad[1])), quad[0]);
        // Either winding of the quad is accepted: the face normal is turned towards the eye, and
        // the same flip is applied to the four edge planes.
        bool flipped = TransProjDot(TransProjSub(eye, quad[0]), {plane.nx, plane.ny, plane.nz}) < 0.0f;
        *out++ = flipped ? Negated(plane) : plane;
        for (unsigned e = 0; e < 4; ++e) {
            const MathVec3& v = quad[e];
            const MathVec3& w = quad[(e + 1) & 3];
            // Each edge plane contains the eye and one side of the quad. After the flip its normal
            // points out of the hidden volume, so a point behind the quad is on the negative side
            // of all five planes. For a quad at z = 1 seen from the origin, the bottom edge's
            // normal runs along (0, -1, -1).
            MathPlane edge = PlaneThrough(TransProjCross(TransProjSub(w, v), TransProjSub(eye, v)), eye);
            *out++ = flipped ? Negated(edge) : edge;
        }
    }
}
