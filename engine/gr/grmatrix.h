// Matrices of the renderer.
//
// A GrMatrix is 3 rows of 4 floats acting on column vectors: a point p maps
// to p'r = m[r][0] p0 + m[r][1] p1 + m[r][2] p2 + m[r][3], column 3 being
// the translation; A.B applies B first.  The flags word says what the matrix
// may contain.  Flags are ORed through products and never recomputed from
// the numbers, so a product that happens to be rigid still carries the
// flags of its factors; they select the cheap inverses.
#pragma once
#include <stdint.h>
#include "base/rtl/mathutil.h"

enum : uint32_t {
    GR_MATRIX_ROTATION = 0x1,             // off-diagonal entries
    GR_MATRIX_SCALE = 0x2,                // rows of a length other than 1
    GR_MATRIX_NON_UNIFORM_SCALE = 0x4,    // rows of different lengths
    GR_MATRIX_SHEAR = 0x8,                // rows not orthogonal
    GR_MATRIX_ORTHO = 0x10,               // orthographic projection
};

// Parts of GrMatrixRemoveParts.
enum : unsigned {
    GR_MATRIX_PART_TRANSLATION = 0x1,
    GR_MATRIX_PART_ROTATION = 0x2,
    GR_MATRIX_PART_SCALE = 0x4,
};

struct GrMatrix {
    float m[3][4];
    uint32_t flags;
};
static_assert(sizeof(GrMatrix) == 52, "tables of matrices hold 13 words per entry");

void GrMatrixIdentity(GrMatrix* matrix);
// dest = a.b; dest may not alias a or b.
GrMatrix* GrMatrixMultiply(GrMatrix* dest, const GrMatrix* a, const GrMatrix* b);
// dest = source.M and dest = M.source, M given by three rows.
void GrMatrixPostMultiply(GrMatrix* dest, const GrMatrix* source, const float r0[4], const float r1[4],
                          const float r2[4], uint32_t flags);
void GrMatrixPreMultiply(GrMatrix* dest, const float r0[4], const float r1[4], const float r2[4], uint32_t flags,
                         const GrMatrix* source);
// dest = source.T(p) and dest = T(p).source (dest may be source).
void GrMatrixPostTranslate(GrMatrix* dest, const GrMatrix* source, const MathVec3* p);
void GrMatrixPreTranslate(GrMatrix* dest, const MathVec3* p, const GrMatrix* source);
// In place.  The fast inverse handles rigid and uniformly scaled matrices
// only; the general one gives the zero matrix for a singular 3 x 3 part.
void GrMatrixInvertFast(GrMatrix* matrix);
void GrMatrixInvert(GrMatrix* matrix);
void GrMatrixRemoveParts(GrMatrix* matrix, unsigned parts);
float GrMatrixGetMaxScale(const GrMatrix* matrix);
// Rows copied, flags derived from them.
void GrMatrixSetRows(GrMatrix* matrix, const float r0[4], const float r1[4], const float r2[4]);
// 2-D texture-coordinate form; z of each vector is its offset.
void GrMatrixSetTexAxes(GrMatrix* matrix, const MathVec3* x, const MathVec3* y);
void GrMatrixSetLookDir(GrMatrix* matrix, const MathVec3* position, const MathVec3* forward, const MathVec3* up);
// R^T (p - t), divided by the squared scale when the matrix is scaled
// uniformly.
void GrMatrixUntransformPoint(MathVec3* out, const GrMatrix* matrix, const MathVec3* point);
void GrMatrixUntransformVector(MathVec3* out, const GrMatrix* matrix, const MathVec3* vector);
// p' = M p with and without the translation (out may be the input).
void GrMatrixTransformPoint(MathVec3* out, const GrMatrix* matrix, const MathVec3* point);
void GrMatrixTransformVector(MathVec3* out, const GrMatrix* matrix, const MathVec3* vector);
