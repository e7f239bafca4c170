// Matrices: products, inverses, part removal and flag derivation.
#include "engine/gr/grmatrix.h"
#include <math.h>
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"

namespace {

// A determinant this close to zero makes the 3 x 3 part singular.
const float SINGULAR_DET = 1e-8f;

// Composes two 3 x 4 matrices as if both had a fourth row 0 0 0 1. The out array must be neither a
// nor b, because entries of both are still read after the first one is written; callers that allow
// aliasing pass a local array.
void RowsProduct(float out[3][4], const float a[3][4], const float b[3][4]) {
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
        // b's implied fourth row is 0 0 0 1, so a's translation enters column 3 alone: moving x by
        // 2 in b and by 1 in a gives 2 + 1 = 3.
        out[r][3] += a[r][3];
    }
}

uint32_t DeriveScaleFlags(float l0, float l1, float l2, bool threeRows) {
    uint32_t flags = 0;
    if (fabsf(l0 - 1.0f) > 0.01f || fabsf(l1 - 1.0f) > 0.01f || (threeRows && fabsf(l2 - 1.0f) > 0.01f)) {
        flags |= GR_MATRIX_SCALE;
        if (fabsf(l0 - l1) > 0.01f || (threeRows && fabsf(l0 - l2) > 0.01f))
            flags |= GR_MATRIX_NON_UNIFORM_SCALE;
    }
    return flags;
}

float EstimateSqrt(float x) {
    MathSqrtEstimate(&x);
    return x;
}

float EstimateRsqrt(float x) {
    MathRsqrtEstimate(&x);
    return x;
}

// 1 / squared length of column 0, or 1 without a scale; asserts on a
// non-uniform scale.
float UntransformScale(const GrMatrix* matrix) {
    if (matrix->flags & GR_MATRIX_NON_UNIFORM_SCALE)
        AssertFail("!(flags & GR_MATRIX_NON_UNIFORM_SCALE)", __FILE__, __LINE__);
    if (!(matrix->flags & GR_MATRIX_SCALE))
        return 1.0f;
    const float(*m)[4] = matrix->m;
    // Column 0 stands for all three, which holds only while they are scaled alike; a scale of 2
    // gives 1 / 4.
    return 1.0f / (m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0]);
}

void MatrixCross(float out[3], const float a[3], const float b[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void NormalizeExact(float v[3]) {
    float len = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is instead of being divided by zero.
    if (len > 0.0f) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

} // namespace

void GrMatrixIdentity(GrMatrix* matrix) {
    memset(matrix->m, 0, sizeof(matrix->m));
    matrix->m[0][0] = matrix->m[1][1] = matrix->m[2][2] = 1.0f;
    // No flag is set, so a product with the identity carries just the other factor's flags.
    matrix->flags = 0;
}

GrMatrix* GrMatrixMultiply(GrMatrix* dest, const GrMatrix* a, const GrMatrix* b) {
    // RowsProduct writes dest while it still reads a and b, hence the ban on aliasing that the
    // post- and pre-multiply functions avoid with a local result.
    ASSERT(dest != a && dest != b);
    RowsProduct(dest->m, a->m, b->m);
    dest->flags = a->flags | b->flags;
    return dest;
}

void GrMatrixPostMultiply(GrMatrix* dest, const GrMatrix* source, const float r0[4], const float r1[4],
                          const float r2[4], uint32_t flags) {
    // The rows are copied and the product is built in out, so dest may be source, and r0 to r2 may
    // point into dest.
    float rows[3][4];
    memcpy(rows[0], r0, 16);
    memcpy(rows[1], r1, 16);
    memcpy(rows[2], r2, 16);
    float out[3][4];
    RowsProduct(out, source->m, rows);
    memcpy(dest->m, out, sizeof(out));
    dest->flags = source->flags | flags;
}

void GrMatrixPreMultiply(GrMatrix* dest, const float r0[4], const float r1[4], const float r2[4], uint32_t flags,
                         const GrMatrix* source) {
    float rows[3][4];
    memcpy(rows[0], r0, 16);
    memcpy(rows[1], r1, 16);
    memcpy(rows[2], r2, 16);
    float out[3][4];
    RowsProduct(out, rows, source->m);
    memcpy(dest->m, out, sizeof(out));
    // The caller's flags must describe the three rows; they are not derived here as
    // GrMatrixSetRows does.
    dest->flags = flags | source->flags;
}

// The move happens before source applies, so the 3 x 3 part stays and the new column 3 is source
// applied to the point p. If source scales by 2 and moves x by 5, p.x = 3 gives 2 * 3 + 5 = 11.
void GrMatrixPostTranslate(GrMatrix* dest, const GrMatrix* source, const MathVec3* p) {
    float t[3];
    for (unsigned r = 0; r < 3; ++r)
        t[r] = source->m[r][0] * p->x + source->m[r][1] * p->y + source->m[r][2] * p->z + source->m[r][3];
    if (dest != source)
        *dest = *source;
    for (unsigned r = 0; r < 3; ++r)
        dest->m[r][3] = t[r];
}

// The move happens after source, so p is added to column 3 neither rotated nor scaled: with an x
// translation of 5 and p.x = 3 the result is 8.
void GrMatrixPreTranslate(GrMatrix* dest, const MathVec3* p, const GrMatrix* source) {
    if (dest != source)
        *dest = *source;
    dest->m[0][3] += p->x;
    dest->m[1][3] += p->y;
    dest->m[2][3] += p->z;
}

void GrMatrixInvertFast(GrMatrix* matrix) {
    // The transpose leads to the inverse only when the rows are orthogonal and of one common
    // length; any other matrix is left unchanged after the assertion.
    if (matrix->flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR)) {
        AssertFail("!(flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR))", __FILE__, __LINE__);
        return;
    }
    float(*m)[4] = matrix->m;
    // For a rotation times s, the inverse is the transpose divided by s squared: with s = 2, a
    // diagonal entry 2 becomes 2 / 4 = 0.5. Row 0 alone supplies s, so it must not have zero
    // length.
    float k = 1.0f / (m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2]);
    float r[3][3];
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            r[i][j] = k * m[j][i];
    // The old translation is saved because each result row needs all three entries while column 3
    // is being overwritten.
    float t[3] = {m[0][3], m[1][3], m[2][3]};
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j)
            m[i][j] = r[i][j];
        m[i][3] = -(r[i][0] * t[0] + r[i][1] * t[1] + r[i][2] * t[2]);
    }
}

void GrMatrixInvert(GrMatrix* matrix) {
    float(*m)[4] = matrix->m;
    float c[3][3];                              // cofactors, transposed
    c[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    c[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    c[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    c[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    c[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    c[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    c[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    c[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    c[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    // Row 0 times the first column of the transposed cofactors is the expansion of the determinant
    // along row 0.
    float det = m[0][0] * c[0][0] + m[0][1] * c[1][0] + m[0][2] * c[2][0];
    // Only a (near) zero determinant is singular: a negative one is a
    // mirrored placement and has a proper inverse.
    if (!(fabsf(det) > SINGULAR_DET)) {
        // The negated comparison also brings a NaN determinant here. The translation is cleared
        // with the rest while the flags stay. A uniform scale of 0.002 has the determinant 8e-9
        // and gives the zero matrix; 0.003 has 2.7e-8 and is inverted.
        memset(m, 0, sizeof(matrix->m));
        return;
    }
    float k = 1.0f / det;
    float t[3] = {m[0][3], m[1][3], m[2][3]};
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j)
            m[i][j] = c[i][j] * k;
        // Undoing p' = M p + t gives p = M^-1 p' - M^-1 t, hence the negated product with the new
        // row.
        m[i][3] = -(m[i][0] * t[0] + m[i][1] * t[1] + m[i][2] * t[2]);
    }
}

// Removing the rotation rebuilds the 3 x 3 part as a diagonal of the row lengths, or of ones when
// the scale goes too. Removing the scale alone brings each row to about unit length and keeps its
// direction. The lengths come from the estimate functions, so they are approximate.
void GrMatrixRemoveParts(GrMatrix* matrix, unsigned parts) {
    float(*m)[4] = matrix->m;
    if (parts & GR_MATRIX_PART_ROTATION) {
        float len[3];
        for (unsigned r = 0; r < 3; ++r)
            len[r] = (parts & GR_MATRIX_PART_SCALE)
                         ? 1.0f
                         : EstimateSqrt(m[r][0] * m[r][0] + m[r][1] * m[r][1] + m[r][2] * m[r][2]);
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned c = 0; c < 3; ++c)
                m[r][c] = r == c ? len[r] : 0.0f;
    } else if (parts & GR_MATRIX_PART_SCALE) {
        for (unsigned r = 0; r < 3; ++r) {
            float k = EstimateRsqrt(m[r][0] * m[r][0] + m[r][1] * m[r][1] + m[r][2] * m[r][2]);
            for (unsigned c = 0; c < 3; ++c)
                m[r][c] *= k;
        }
    }
    if (parts & GR_MATRIX_PART_TRANSLATION)
        m[0][3] = m[1][3] = m[2][3] = 0.0f;
    // Only the flags of the removed parts are cleared: without its rotation, a scaled matrix still
    // carries the scale flags for its diagonal.
    if (parts & GR_MATRIX_PART_SCALE)
        matrix->flags &= ~(uint32_t)(GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
    if (parts & GR_MATRIX_PART_ROTATION)
        matrix->flags &= ~(uint32_t)GR_MATRIX_ROTATION;
}

// Goes by the flags before the numbers: without the scale flag the result is 1 whatever the rows
// hold, and without the non-uniform flag row 0 speaks for all three. Squared lengths are compared,
// so one root estimate at the end is enough.
float GrMatrixGetMaxScale(const GrMatrix* matrix) {
    if (!(matrix->flags & GR_MATRIX_SCALE))
        return 1.0f;
    const float(*m)[4] = matrix->m;
    float best = m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2];
    if (matrix->flags & GR_MATRIX_NON_UNIFORM_SCALE) {
        for (unsigned r = 1; r < 3; ++r) {
            float l = m[r][0] * m[r][0] + m[r][1] * m[r][1] + m[r][2] * m[r][2];
            if (l > best)
                best = l;
        }
    }
    return EstimateSqrt(best);
}

void GrMatrixSetRows(GrMatrix* matrix, const float r0[4], const float r1[4], const float r2[4]) {
    memcpy(matrix->m[0], r0, 16);
    memcpy(matrix->m[1], r1, 16);
    memcpy(matrix->m[2], r2, 16);
    const float(*m)[4] = matrix->m;
    uint32_t flags = 0;
    // Compared with exact zero, so an off-diagonal entry sets the rotation flag however small it
    // is.
    if (m[0][1] != 0.0f || m[0][2] != 0.0f || m[1][0] != 0.0f || m[1][2] != 0.0f || m[2][0] != 0.0f ||
        m[2][1] != 0.0f)
        flags |= GR_MATRIX_ROTATION;
    float l[3];
    for (unsigned r = 0; r < 3; ++r)
        l[r] = m[r][0] * m[r][0] + m[r][1] * m[r][1] + m[r][2] * m[r][2];
    matrix->flags = flags | DeriveScaleFlags(l[0], l[1], l[2], true);
}

// With x = (2, 0, 0.5), row 0 gives u' = 2u + 0.5 and a squared length of 4; with y = (0, 1, 0)
// both scale flags are then set. The offsets have no part in the flags.
void GrMatrixSetTexAxes(GrMatrix* matrix, const MathVec3* x, const MathVec3* y) {
    const float r0[4] = {x->x, x->y, 0.0f, x->z};
    const float r1[4] = {y->x, y->y, 0.0f, y->z};
    memcpy(matrix->m[0], r0, 16);
    memcpy(matrix->m[1], r1, 16);
    const float r2[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    memcpy(matrix->m[2], r2, 16);
    uint32_t flags = (x->y != 0.0f || y->x != 0.0f) ? (uint32_t)GR_MATRIX_ROTATION : 0u;
    float l0 = x->x * x->x + x->y * x->y;
    float l1 = y->x * y->x + y->y * y->y;
    matrix->flags = flags | DeriveScaleFlags(l0, l1, 1.0f, false);
}

// The rows are the side, up and forward axes, so a point maps to its coordinates along them.
// forward enters row 2 as given and must have unit length for a rigid result. If the cross product
// of up and forward is zero, rows 0 and 1 come out zero.
void GrMatrixSetLookDir(GrMatrix* matrix, const MathVec3* position, const MathVec3* forward, const MathVec3* up) {
    const float f[3] = {forward->x, forward->y, forward->z};
    const float u[3] = {up->x, up->y, up->z};
    float s[3], t[3];
    // The order fixes the handedness: up (0, 1, 0) and forward (0, 0, 1) give the side (1, 0, 0),
    // and forward x side gives (0, 1, 0) again.
    MatrixCross(s, u, f);
    NormalizeExact(s);
    MatrixCross(t, f, s);
    NormalizeExact(t);
    const float* rows[3] = {s, t, f};
    const float p[3] = {position->x, position->y, position->z};
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 3; ++c)
            matrix->m[r][c] = rows[r][c];
        // Column 3 is minus the position measured along the axes, so the position itself maps to
        // the origin.
        matrix->m[r][3] = -(rows[r][0] * p[0] + rows[r][1] * p[1] + rows[r][2] * p[2]);
    }
    matrix->flags = GR_MATRIX_ROTATION;
}

void GrMatrixUntransformPoint(MathVec3* out, const GrMatrix* matrix, const MathVec3* point) {
    float k = UntransformScale(matrix);
    const float(*m)[4] = matrix->m;
    // The translation is undone first; then the transposed 3 x 3 part and k undo rotation and
    // scale together.
    float d[3] = {point->x - m[0][3], point->y - m[1][3], point->z - m[2][3]};
    float r[3];
    for (unsigned c = 0; c < 3; ++c)
        r[c] = (m[0][c] * d[0] + m[1][c] * d[1] + m[2][c] * d[2]) * k;
    out->x = r[0];
    out->y = r[1];
    out->z = r[2];
}

// As for a point, but without subtracting the translation, which has no meaning for a direction.
void GrMatrixUntransformVector(MathVec3* out, const GrMatrix* matrix, const MathVec3* vector) {
    float k = UntransformScale(matrix);
    const float(*m)[4] = matrix->m;
    float d[3] = {vector->x, vector->y, vector->z};
    float r[3];
    for (unsigned c = 0; c < 3; ++c)
        r[c] = (m[0][c] * d[0] + m[1][c] * d[1] + m[2][c] * d[2]) * k;
    out->x = r[0];
    out->y = r[1];
    out->z = r[2];
}

void GrMatrixTransformPoint(MathVec3* out, const GrMatrix* matrix, const MathVec3* point) {
    const float(*m)[4] = matrix->m;
    // Built in r first, since out may be the input and each row reads all three coordinates.
    float r[3];
    for (unsigned i = 0; i < 3; ++i)
        r[i] = m[i][0] * point->x + m[i][1] * point->y + m[i][2] * point->z + m[i][3];
    out->x = r[0];
    out->y = r[1];
    out->z = r[2];
}

void GrMatrixTransformVector(MathVec3* out, const GrMatrix* matrix, const MathVec3* vector) {
    const float(*m)[4] = matrix->m;
    float r[3];
    for (unsigned i = 0; i < 3; ++i)
        r[i] = m[i][0] * vector->x + m[i][1] * vector->y + m[i][2] * vector->z;
    out->x = r[0];
    out->y = r[1];
    out->z = r[2];
}
