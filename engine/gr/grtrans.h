// Transform stacks, frustum records, projection, view and picking.
//
// One process-wide set of GR_TRANSFORMS matrix stacks states where things
// are: 0 the projection, 1 the view (camera), 2 the world placement of the
// next model, 3 the texture-coordinate transform and 4 the bump-environment
// transform.  Each stack is a pool of MATRIX_COUNT matrices and a push table
// of PUSH_COUNT slots whose slot 0 is fixed.  An operation appends a pool
// entry computed from the current one (current . M: M acts first), except
// translation and part removal, which edit the current entry in place
// unless the last push protects it.  A sixth, hidden stack keeps the exact
// inverse of the projection: every operation on transform 0 prepends the
// closed-form inverse of its matrix there, so unprojection and frustum
// building never invert a general matrix.
//
// Models bind a frustum record (GrFrustum, id type 3): the frozen view and
// projection with the frustum's corner points, planes, depth extent and
// occluder planes.  One record is shared while projection and view stay the
// same; any change on transforms 0 and 1 (push and pop included, loading a
// matrix excepted) drops it, and released records are kept on a spare list
// for reuse.  Everything here runs on the rendering thread; only record
// reference counts change atomically.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmatrix.h"

enum : unsigned {
    GR_TRANSFORM_PROJECTION = 0,
    GR_TRANSFORM_VIEW = 1,
    GR_TRANSFORM_WORLD = 2,
    GR_TRANSFORM_TEXTURE = 3,
    GR_TRANSFORM_BUMP = 4,
    GR_TRANSFORMS = 5,
};

// Which extent of the view a field of view measures.
enum EGrPerspectiveType {
    GR_PERSPECTIVE_DIAGONAL = 0,        // of a view whose aspect is clamped to 1.777778
    GR_PERSPECTIVE_HORIZONTAL = 1,
    GR_PERSPECTIVE_VERTICAL = 2,
};

struct GrRect {
    float x0, y0, x1, y1;
};

// A transform stack (exposed for the renderer's own diagnostics and tests).
enum : unsigned { GR_TRANSFORM_MATRIX_COUNT = 96, GR_TRANSFORM_PUSH_COUNT = 30 };
struct GrTransformStack {
    uint32_t m_push[GR_TRANSFORM_PUSH_COUNT];
    uint32_t m_pushIndex;
    GrMatrix m_matrix[GR_TRANSFORM_MATRIX_COUNT];
    uint32_t m_matrixIndex;
};

class GrFrustum : public GrIdObject {
public:
    GrFrustum();
    ~GrFrustum() override;
    long GetRefCount() const { return m_refCount; }
    unsigned GetId() const { return m_id; }
    unsigned GetType() const { return m_type; }

    float m_depthExtent;                // near-face centre to far-face centre
    GrMatrix m_view;
    GrMatrix m_projection;
    MathPlane m_planes[5];              // left, bottom, right, top, far; normals point out
    MathVec3 m_points[5];               // eye (near centre when orthographic), far corners
    TArray<MathPlane> m_cullPlanes;     // 5 per occluder quad
    TLink<GrFrustum> m_spareLink;
};

// ---- stack operations ----
void GrTransformLoadIdentity(unsigned transform);
void GrTransformLoadMatrix(unsigned transform, const GrMatrix* matrix);
// Valid until the next operation on that stack.
const GrMatrix* GrTransformGetMatrix(unsigned transform);
void GrTransformPush(unsigned transform);
void GrTransformPop(unsigned transform, unsigned popCount);
void GrTransformPopPush(unsigned transform, unsigned popCount);
void GrTransformTranslate(unsigned transform, const MathVec3* v);
void GrTransformScale(unsigned transform, const MathVec3* scale);
void GrTransformScaleUniform(unsigned transform, float scale);
void GrTransformScaleTranslate(unsigned transform, const MathVec3* scale, const MathVec3* offset);
// Scaling about a centre point: the centre stays where it is.
void GrTransformScaleAbout(unsigned transform, const MathVec3* scale, const MathVec3* centre);
void GrTransformRotateAxis(unsigned transform, float angle, const MathVec3* axis);
void GrTransformMultiplyBasis(unsigned transform, const float r0[4], const float r1[4], const float r2[4]);
void GrTransformMultiplyInverseView(unsigned transform);
// The current matrix becomes the basis with the axes x, y and z (the images
// of the unit axes, orthonormal) and the origin.
void GrTransformSetBasis(unsigned transform, const MathVec3* x, const MathVec3* y, const MathVec3* z,
                         const MathVec3* origin);
void GrTransformInvert(unsigned transform);
// Replaces the flags of the current matrix (billboard bones set 2).
void GrTransformSetFlags(unsigned transform, uint32_t flags);
void GrTransformRemoveParts(unsigned transform, unsigned parts);
void GrTransformRemapRect(unsigned transform, const GrRect* src, const GrRect* dst, const float offset[2],
                          const float scale[2], int perspective);
// In place; inverse non-zero applies the inverse of the current matrix.
void GrTransformPoints(unsigned transform, int inverse, unsigned count, MathVec3* points);
void GrTransformVectors(unsigned transform, int inverse, unsigned count, MathVec3* vectors);

// ---- projection and view ----
void GrTransformFrustum(unsigned transform, const GrRect* rect, float farDistance);
void GrTransformOrtho(unsigned transform, const GrRect* rect, float farDistance);
void GrTransformSetPerspective(unsigned transform, float fov, float farDistance, float aspect,
                               EGrPerspectiveType type);
void GrTransformSetPerspectiveForDevice(unsigned transform, float fov, float farDistance, EGrPerspectiveType type);
void GrTransformLookAt(unsigned transform, const MathVec3* eye, const MathVec3* target, const MathVec3* up);
float GrTransformConvertFov(float fov, float aspect, EGrPerspectiveType from, EGrPerspectiveType to);
// A field of view of the given type chosen for a view of referenceAspect,
// rescaled for a view of aspect (0: the default device's back buffer) so
// that the vertical extent stays the same: a wider view shows more at the
// sides.  Unchanged when no aspect can be had.
float GrTransformPerspectiveScale(float fov, float referenceAspect, float aspect, EGrPerspectiveType type);
void GrTransformGetProjectionScale(float scale[2]);
// Each (x, y, z, w) becomes (x, y, z, w) . F, F the perspective device form.
void GrTransformProjectPoints(unsigned count, float (*points)[4]);
void GrTransformUnprojectPoint(MathVec3* out, float x, float y, int atFar);
void GrTransformUnprojectDir(MathVec3* out, float x, float y);
// Occluder quads, 4 world points each: 5 planes per quad in the current
// frustum record.
void GrTransformSetCullRects(unsigned count, const MathVec3* quads);
void GrMathPlaneFromPoints(MathPlane* plane, const MathVec3* p0, const MathVec3* p1, const MathVec3* p2);

// Device forms: row-vector 4 x 4 matrices.  The affine form serves the view
// and orthographic projections; the perspective form puts w at the view
// depth and device depth 0 at w' = 1/1024, 1 at w' = 1.
void GrTransformAffineForm(const GrMatrix* matrix, float form[4][4]);
void GrTransformPerspectiveForm(const GrMatrix* matrix, float form[4][4]);

// ---- frustum records ----
// The record of the current projection and view, built when there is none.
// The caller gets no reference of its own (models add one).
GrFrustum* GrTransformGetSnapshot();
void GrTransformReleaseSnapshot(GrFrustum* frustum);
// When the last device goes.
void GrTransformFreeSnapshots();
const GrMatrix* GrTransformSnapshotGetView(const GrFrustum* frustum);
void GrTransformSnapshotGetPlanes(const GrFrustum* frustum, const MathPlane** planes, const MathVec3** points);
void GrTransformSnapshotGetInfo(const GrFrustum* frustum, unsigned* id, const MathPlane** planes, float* depthExtent,
                                unsigned* cullPlaneCount, const MathPlane** cullPlanes);

// Back-end callback: the frozen view (affine form), projection (affine form
// when orthographic, else perspective form) and eye of a record, in buffers
// valid until the next call.
void GrDdiTransformGetMatrices(unsigned frustumId, const float** view, const float** projection, const float** eye);

// Back-end callback: for each combined matrix M of the model's submodel,
// the plane D . M (4 floats), D being the third row of projection . view:
// a point's projected w in the matrix's local space.  Valid until the next
// call.
void GrDdiTransformGetDepthPlanes(unsigned frustumId, unsigned modelId, unsigned submodel, const float** planes);

// ---- renderer internals ----
// Stack 0..4, or GR_TRANSFORMS for the kept inverse projection.
const GrTransformStack* IGrTransformGetStack(unsigned index);
// The end of a frame: every push of the projection and view stacks made
// during the frame has been popped.  False (logged and asserted) when one
// is left: the next frame's screen rays would be unprojected through what
// it left.
bool IGrTransformCheckFrameEnd();
// Appends rows/flags on a transform; on transform 0 prepends inverseRows to
// the kept inverse.  False (asserted) when a pool is full.
bool IGrTransformAppend(unsigned transform, const float rows[3][4], uint32_t flags, const float inverseRows[3][4]);
// Fills the geometry of a record from its view and projection and the
// current kept inverse.
void IGrTransformBuildFrustum(GrFrustum* frustum);
