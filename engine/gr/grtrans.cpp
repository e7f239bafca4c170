// Transform stacks and frustum records.
//
// Every stack operation follows one rule: it either appends a pool entry
// computed from the current one, or (translation, part removal) edits the
// current entry in place when no push protects it.  On transform 0 the same
// operation is mirrored on the kept inverse, prepending the closed-form
// inverse of its matrix.  Limits (a full pool, a full push table, popping
// more than was pushed) are assertions that leave both stacks as they were.
//
// The frustum-record cache holds at most one current record.  Operations on
// transforms 0 and 1 drop it; a record whose last holder lets go goes to the
// spare list with its id released and is reused by the next build.
#include "engine/gr/grtrans.h"
#include "base/rtl/log.h"
#include "engine/gr/grmodel.h"
#include <math.h>
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/gr/grint.h"

namespace {

const unsigned MATRIX_COUNT = GR_TRANSFORM_MATRIX_COUNT;
const unsigned PUSH_COUNT = GR_TRANSFORM_PUSH_COUNT;
// The extra stack past the public transforms, which holds the inverse of the projection step for
// step. CheckTransform rejects this index, so callers of the stack operations cannot change it
// directly, though IGrTransformGetStack does hand it out for reading.
const unsigned INVERSE_PROJECTION = GR_TRANSFORMS;

struct TransformStacks {
    // Zeroing sets each push table's level 0 to entry 0. IsProtected therefore holds for the
    // identity placed there, and the first translation or part removal appends entry 1 instead of
    // editing the base.
    TransformStacks() {
        memset(stack, 0, sizeof(stack));
        for (GrTransformStack& s : stack)
            GrMatrixIdentity(&s.m_matrix[0]);
    }
    GrTransformStack stack[GR_TRANSFORMS + 1];
};
TransformStacks s_stacks;

// Holds the record that matches the present projection and view, if one has been built, and the
// idle records waiting for reuse. A record on the spare list still has a reference count of 1,
// which is the list's own reference.
struct SnapshotCache {
    SnapshotCache() : m_current(nullptr), m_spareList(LINK_OFFSET(GrFrustum, m_spareLink)) {}
    ~SnapshotCache() {
        // GrTransformFreeSnapshots has to run before static destruction, since nothing here
        // deletes records. UnlinkAll only detaches leftovers so that their links do not outlive
        // the list head.
        ASSERT(!m_current);
        ASSERT(!m_spareList.Head());
        m_spareList.UnlinkAll();
    }
    GrFrustum* m_current;
    TList<GrFrustum> m_spareList;
};
SnapshotCache s_cache;

GrTransformStack* Stack(unsigned index) {
    return &s_stacks.stack[index];
}

GrMatrix* Current(GrTransformStack* st) {
    return &st->m_matrix[st->m_matrixIndex];
}

// True when the current entry is the one the latest push saved. For example, with the current
// entry at 3, a push stores 3 and protects it; after one append the current entry is 4, which may
// be edited in place because a pop returns to 3.
bool IsProtected(const GrTransformStack* st) {
    return st->m_matrixIndex == st->m_push[st->m_pushIndex];
}

bool CheckTransform(unsigned transform) {
    if (transform < GR_TRANSFORMS)
        return true;
    AssertFail("transform < GR_TRANSFORMS", __FILE__, __LINE__);
    return false;
}

bool CheckNotView(unsigned transform) {
    if (transform != GR_TRANSFORM_VIEW)
        return true;
    AssertFail("transform != GR_TRANSFORM_VIEW", __FILE__, __LINE__);
    return false;
}

// The last usable entry is MATRIX_COUNT - 1, so an append from that index is refused. Callers test
// this before they change anything, which is what leaves the stacks intact on failure.
bool HasRoomAfter(unsigned index) {
    if (index + 1 < MATRIX_COUNT)
        return true;
    AssertFail("m_matrixIndex != MATRIX_COUNT", __FILE__, __LINE__);
    return false;
}

// The stacks an operation on transform touches: its own and, for the
// projection, the kept inverse.
unsigned StacksOf(unsigned transform, GrTransformStack* out[2]) {
    // The first stack returned is the transform's own, and the second slot is written only for the
    // projection. Callers must loop over the returned count and not over both slots.
    out[0] = Stack(transform);
    if (transform != GR_TRANSFORM_PROJECTION)
        return 1;
    out[1] = Stack(INVERSE_PROJECTION);
    return 2;
}

// Room for one appended entry on every stack touched.
bool HasRoom(unsigned transform) {
    GrTransformStack* stacks[2];
    unsigned n = StacksOf(transform, stacks);
    for (unsigned i = 0; i < n; ++i)
        if (!HasRoomAfter(stacks[i]->m_matrixIndex))
            return false;
    return true;
}

// Room for an in-place edit, or an appended entry where a push protects the
// current one.
bool HasRoomForEdit(unsigned transform) {
    // Both stacks are tested before either is edited, so a projection edit cannot succeed on one
    // stack and fail on its inverse.
    GrTransformStack* stacks[2];
    unsigned n = StacksOf(transform, stacks);
    for (unsigned i = 0; i < n; ++i)
        if (IsProtected(stacks[i]) && !HasRoomAfter(stacks[i]->m_matrixIndex))
            return false;
    return true;
}

// The current entry made editable: copied into a new entry when protected.
GrMatrix* Editable(GrTransformStack* st) {
    // The caller must have passed HasRoomForEdit first, because the index is advanced here without
    // a check. The copy leaves the pushed entry as it was for the pop that will return to it.
    if (IsProtected(st)) {
        GrMatrix* old = Current(st);
        ++st->m_matrixIndex;
        *Current(st) = *old;
    }
    return Current(st);
}

// Only the projection and view feed a frustum record, so changes to later transforms leave it
// alone. The cache pointer is cleared before the release so that it never refers to a record
// already on the spare list.
void DropSnapshot(unsigned transform) {
    if (transform > GR_TRANSFORM_VIEW || !s_cache.m_current)
        return;
    GrFrustum* current = s_cache.m_current;
    s_cache.m_current = nullptr;
    GrTransformReleaseSnapshot(current);
}

void Rows3(float rows[3][4], float a0, float a1, float a2, float a3, float b0, float b1, float b2, float b3, float c0,
           float c1, float c2, float c3) {
    const float values[3][4] = {{a0, a1, a2, a3}, {b0, b1, b2, b3}, {c0, c1, c2, c3}};
    memcpy(rows, values, sizeof(values));
}

// The test compares squared differences against 0.0001, so components may differ by about 0.01 in
// absolute terms and still count as uniform. Scale (1, 1, 1.005) gives 0.000025 and is uniform;
// (1, 1, 1.02) gives 0.0004 and is marked non-uniform.
uint32_t ScaleFlags(const MathVec3* s) {
    float a = s->x - s->y, b = s->y - s->z;
    return a * a + b * b < 0.0001f ? GR_MATRIX_SCALE : GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE;
}

// Positive components, asserted except where no inverse is kept.
bool CheckPositiveScale(unsigned transform, const MathVec3* s, bool bumpAccepts) {
    // Texture scales may be zero or negative, and bump scales too where the caller allows it. For
    // the rest, the negated comparisons below also turn away NaN, which a plain "<= 0" test would
    // let through.
    if (transform == GR_TRANSFORM_TEXTURE || (bumpAccepts && transform == GR_TRANSFORM_BUMP))
        return true;
    if (!(s->x > 0)) {
        AssertFail("scale.x > 0", __FILE__, __LINE__);
        return false;
    }
    if (!(s->y > 0)) {
        AssertFail("scale.y > 0", __FILE__, __LINE__);
        return false;
    }
    if (!(s->z > 0)) {
        AssertFail("scale.z > 0", __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool TransAllFinite(const float rows[3][4]) {
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (!isfinite(rows[r][c]))
                return false;
    return true;
}

// Works in place, each result overwriting its input. Without the translation the elements are
// treated as directions, so only the 3 x 3 part applies to them.
void ApplyPoints(const GrMatrix* m, bool inverseOfM, bool withTranslation, unsigned count, MathVec3* points) {
    for (unsigned i = 0; i < count; ++i) {
        if (inverseOfM) {
            if (withTranslation)
                GrMatrixUntransformPoint(&points[i], m, &points[i]);
            else
                GrMatrixUntransformVector(&points[i], m, &points[i]);
        } else if (withTranslation) {
            GrMatrixTransformPoint(&points[i], m, &points[i]);
        } else {
            GrMatrixTransformVector(&points[i], m, &points[i]);
        }
    }
}

void TransformArray(unsigned transform, int inverse, unsigned count, MathVec3* points, bool withTranslation) {
    if (!CheckTransform(transform))
        return;
    // The inverse projection is applied as an ordinary forward transform from its own stack, while
    // other transforms are undone through their single current matrix.
    if (!inverse)
        ApplyPoints(Current(Stack(transform)), false, withTranslation, count, points);
    else if (transform == GR_TRANSFORM_PROJECTION)
        ApplyPoints(Current(Stack(INVERSE_PROJECTION)), false, withTranslation, count, points);
    else
        ApplyPoints(Current(Stack(transform)), true, withTranslation, count, points);
}

} // namespace

// ---------------------------------------------------------------------------
// Frustum records

GrFrustum::GrFrustum() : GrIdObject(DDI_IDS), m_depthExtent(0.0f), m_cullPlanes(16) {
    GrMatrixIdentity(&m_view);
    GrMatrixIdentity(&m_projection);
    memset(m_planes, 0, sizeof(m_planes));
    memset(m_points, 0, sizeof(m_points));
}

GrFrustum::~GrFrustum() {
    // GrTransformFreeSnapshots counts on a deleted record leaving the spare list, as its loop goes
    // on until the list has no head.
    m_spareLink.Unlink();
    m_cullPlanes.Clear();
}

// ---------------------------------------------------------------------------
// Stack operations

const GrTransformStack* IGrTransformGetStack(unsigned index) {
    // Index GR_TRANSFORMS itself is valid here and gives the kept inverse of the projection, so
    // the bound is one wider than in CheckTransform.
    if (!(index <= GR_TRANSFORMS)) {
        AssertFail("index <= GR_TRANSFORMS", __FILE__, __LINE__);
        return nullptr;
    }
    return Stack(index);
}

// Both stacks are logged before the single assertion, so one unbalanced frame names every
// offender. Nothing is popped; the stacks keep their depth into the next frame.
bool IGrTransformCheckFrameEnd() {
    bool balanced = true;
    const struct {
        unsigned transform;
        const char* name;
    } stacks[] = {{GR_TRANSFORM_PROJECTION, "projection"}, {GR_TRANSFORM_VIEW, "view"}};
    for (const auto& s : stacks) {
        const unsigned depth = Stack(s.transform)->m_pushIndex;
        if (depth) {
            LogMsg(LOG_SEVERITY_WARNING, "Transforms: the %s stack ends the frame %u push(es) deep", s.name, depth);
            balanced = false;
        }
    }
    if (!balanced)
        AssertFail("projection and view stacks balanced at the frame's end", __FILE__, __LINE__);
    return balanced;
}

bool IGrTransformAppend(unsigned transform, const float rows[3][4], uint32_t flags, const float inverseRows[3][4]) {
    // All refusals come before the snapshot is dropped, so a failed append leaves the cached
    // record valid as well as the stacks.
    if (!CheckTransform(transform) || !HasRoom(transform))
        return false;
    DropSnapshot(transform);
    GrTransformStack* st = Stack(transform);
    GrMatrix* old = Current(st);
    ++st->m_matrixIndex;
    // The new matrix goes on the right of the old one, so it acts on a point before the earlier
    // ones do. The old entry is read from its own slot, untouched, and stays available for a pop.
    GrMatrixPostMultiply(Current(st), old, rows[0], rows[1], rows[2], flags);
    if (transform == GR_TRANSFORM_PROJECTION) {
        GrTransformStack* inv = Stack(INVERSE_PROJECTION);
        old = Current(inv);
        ++inv->m_matrixIndex;
        // Since the inverse of A.B is B^-1.A^-1, the step's inverse goes on the left here.
        // inverseRows is read only in this branch, so callers may leave it unfilled for other
        // transforms.
        GrMatrixPreMultiply(Current(inv), inverseRows[0], inverseRows[1], inverseRows[2], flags, old);
    }
    return true;
}

void GrTransformLoadIdentity(unsigned transform) {
    if (!CheckTransform(transform))
        return;
    GrTransformStack* stacks[2];
    unsigned n = StacksOf(transform, stacks);
    // The identity goes directly after the last pushed entry, so room is measured from there and
    // not from the current entry. A pool that is full of appended entries can still be reset this
    // way.
    for (unsigned i = 0; i < n; ++i)
        if (!HasRoomAfter(stacks[i]->m_push[stacks[i]->m_pushIndex]))
            return;
    DropSnapshot(transform);
    for (unsigned i = 0; i < n; ++i) {
        GrTransformStack* st = stacks[i];
        // Entries appended since the last push are discarded and their slots reused. With a push
        // saved at 3 and the current entry at 6, the identity lands in 4 and a pop still returns
        // to 3.
        st->m_matrixIndex = st->m_push[st->m_pushIndex] + 1;
        GrMatrixIdentity(Current(st));
    }
}

void GrTransformLoadMatrix(unsigned transform, const GrMatrix* matrix) {
    if (!CheckTransform(transform))
        return;
    GrTransformStack* st = Stack(transform);
    if (!HasRoomAfter(st->m_push[st->m_pushIndex]))
        return;
    st->m_matrixIndex = st->m_push[st->m_pushIndex] + 1;
    *Current(st) = *matrix;
}

// The pointer refers to the live pool entry and is not a copy. A later translation may edit it in
// place, and after an append or pop it may no longer be the current entry.
const GrMatrix* GrTransformGetMatrix(unsigned transform) {
    if (!CheckTransform(transform))
        return nullptr;
    return Current(Stack(transform));
}

void GrTransformPush(unsigned transform) {
    if (!CheckTransform(transform))
        return;
    GrTransformStack* stacks[2];
    unsigned n = StacksOf(transform, stacks);
    for (unsigned i = 0; i < n; ++i) {
        // Level 0 is the base and is not a push, so at most PUSH_COUNT - 1 pushes can be open.
        // Both stacks are checked before either is changed.
        if (stacks[i]->m_pushIndex + 1 == PUSH_COUNT) {
            AssertFail("m_pushIndex != PUSH_COUNT", __FILE__, __LINE__);
            return;
        }
    }
    DropSnapshot(transform);
    for (unsigned i = 0; i < n; ++i) {
        GrTransformStack* st = stacks[i];
        ++st->m_pushIndex;
        // A push saves only the index and copies no matrix. The next edit makes the copy when it
        // finds the entry protected.
        st->m_push[st->m_pushIndex] = st->m_matrixIndex;
    }
}

void GrTransformPop(unsigned transform, unsigned popCount) {
    if (!CheckTransform(transform))
        return;
    if (!popCount) {
        AssertFail("popCount", __FILE__, __LINE__);
        return;
    }
    GrTransformStack* stacks[2];
    unsigned n = StacksOf(transform, stacks);
    for (unsigned i = 0; i < n; ++i) {
        if (!(stacks[i]->m_pushIndex >= popCount)) {
            AssertFail("m_pushIndex >= popCount", __FILE__, __LINE__);
            return;
        }
    }
    DropSnapshot(transform);
    for (unsigned i = 0; i < n; ++i) {
        GrTransformStack* st = stacks[i];
        st->m_pushIndex -= popCount;
        // Level m_pushIndex + 1 is the oldest of the levels just removed, and it holds the entry
        // that was current at that push. With pushes saved at 2 and 5 and the current entry at 7,
        // popping one returns to 5 and popping two returns to 2.
        st->m_matrixIndex = st->m_push[st->m_pushIndex + 1];
    }
}

void GrTransformPopPush(unsigned transform, unsigned popCount) {
    if (!CheckTransform(transform))
        return;
    if (!popCount) {
        AssertFail("popCount", __FILE__, __LINE__);
        return;
    }
    GrTransformStack* stacks[2];
    unsigned n = StacksOf(transform, stacks);
    for (unsigned i = 0; i < n; ++i) {
        if (stacks[i]->m_pushIndex + 1 == PUSH_COUNT) {
            AssertFail("m_pushIndex != PUSH_COUNT", __FILE__, __LINE__);
            return;
        }
        if (!(stacks[i]->m_pushIndex + 1 >= popCount)) {
            AssertFail("m_pushIndex >= popCount", __FILE__, __LINE__);
            return;
        }
    }
    DropSnapshot(transform);
    for (unsigned i = 0; i < n; ++i) {
        GrTransformStack* st = stacks[i];
        st->m_pushIndex = st->m_pushIndex + 1 - popCount;
        // A pop followed by a push would store the same index back into this level, so the table
        // needs no write. With pushes saved at 2 and 5, a popCount of 1 keeps two levels and
        // returns to 5; a popCount of 2 leaves one level and returns to 2.
        st->m_matrixIndex = st->m_push[st->m_pushIndex];
    }
}

void GrTransformTranslate(unsigned transform, const MathVec3* v) {
    if (!CheckTransform(transform) || !HasRoomForEdit(transform))
        return;
    DropSnapshot(transform);
    GrTransformStack* st = Stack(transform);
    // A run of translations after one another uses at most one pool entry, because only the first
    // can meet a protected matrix. Appending each of them would fill the pool much sooner.
    if (IsProtected(st)) {
        GrMatrix* old = Current(st);
        ++st->m_matrixIndex;
        GrMatrixPostTranslate(Current(st), old, v);
    } else {
        GrMatrixPostTranslate(Current(st), Current(st), v);
    }
    if (transform == GR_TRANSFORM_PROJECTION) {
        GrTransformStack* inv = Stack(INVERSE_PROJECTION);
        MathVec3 back = {-v->x, -v->y, -v->z};
        // The source is taken before the index moves. When the entry is unprotected the index
        // stays, and source and destination are the same matrix.
        GrMatrix* old = Current(inv);
        if (IsProtected(inv))
            ++inv->m_matrixIndex;
        GrMatrixPreTranslate(Current(inv), &back, old);
    }
}

void GrTransformScale(unsigned transform, const MathVec3* scale) {
    if (!CheckTransform(transform) || !CheckNotView(transform) || !CheckPositiveScale(transform, scale, true))
        return;
    // The inverse is filled in only for the projection, whose scale has passed the positive check,
    // so the divisions there never meet a zero.
    float rows[3][4], inverse[3][4];
    Rows3(rows, scale->x, 0, 0, 0, 0, scale->y, 0, 0, 0, 0, scale->z, 0);
    if (transform == GR_TRANSFORM_PROJECTION)
        Rows3(inverse, 1.0f / scale->x, 0, 0, 0, 0, 1.0f / scale->y, 0, 0, 0, 0, 1.0f / scale->z, 0);
    IGrTransformAppend(transform, rows, ScaleFlags(scale), inverse);
}

void GrTransformScaleUniform(unsigned transform, float scale) {
    if (!CheckTransform(transform) || !CheckNotView(transform))
        return;
    if (transform != GR_TRANSFORM_TEXTURE) {
        if (!(scale > 0)) {
            AssertFail("scale > 0", __FILE__, __LINE__);
            return;
        }
        if (!(scale < 10000.0f)) {
            AssertFail("scale < 10000.0f", __FILE__, __LINE__);
            return;
        }
    }
    float rows[3][4], inverse[3][4];
    Rows3(rows, scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0);
    // For a texture scale of zero this is infinite, but the append reads the inverse only for the
    // projection, where the scale is known to lie between 0 and 10000.
    float k = 1.0f / scale;
    Rows3(inverse, k, 0, 0, 0, 0, k, 0, 0, 0, 0, k, 0);
    IGrTransformAppend(transform, rows, GR_MATRIX_SCALE, inverse);
}

void GrTransformScaleTranslate(unsigned transform, const MathVec3* scale, const MathVec3* offset) {
    if (!CheckTransform(transform) || !CheckNotView(transform) || !CheckPositiveScale(transform, scale, false))
        return;
    float rows[3][4], inverse[3][4];
    Rows3(rows, scale->x, 0, 0, offset->x, 0, scale->y, 0, offset->y, 0, 0, scale->z, offset->z);
    // Solving x' = s * x + o for x gives x = x' / s - o / s, hence the divided offsets. With s = 2
    // and o = 6, x = 1 becomes 8, and 8 * 0.5 - 3 gives 1 again.
    if (transform == GR_TRANSFORM_PROJECTION)
        Rows3(inverse, 1.0f / scale->x, 0, 0, -offset->x / scale->x, 0, 1.0f / scale->y, 0, -offset->y / scale->y, 0,
              0, 1.0f / scale->z, -offset->z / scale->z);
    IGrTransformAppend(transform, rows, ScaleFlags(scale), inverse);
}

void GrTransformScaleAbout(unsigned transform, const MathVec3* scale, const MathVec3* centre) {
    if (!CheckPositiveScale(transform, scale, false))
        return;
    // x' = s * (x - c) + c
    MathVec3 offset = {centre->x * (1.0f - scale->x), centre->y * (1.0f - scale->y), centre->z * (1.0f - scale->z)};
    // The centre stays fixed: with scale 2 about 3 the offset is 3 * (1 - 2) = -3, so 3 maps to 3
    // and 4 maps to 5. The transform index and view checks happen in the called function.
    GrTransformScaleTranslate(transform, scale, &offset);
}

void GrTransformRotateAxis(unsigned transform, float angle, const MathVec3* a) {
    // The axis is used as given and is not normalised, so its squared length must be within 0.02
    // of 1, which is about one percent in length. A longer error would bring scale into a matrix
    // flagged as a pure rotation.
    float magSq = a->x * a->x + a->y * a->y + a->z * a->z;
    if (!(fabsf(magSq - 1.0f) < 0.02f)) {
        AssertFail("fabs(magSq - 1.0f) < 0.02f", __FILE__, __LINE__);
        return;
    }
    float c = cosf(angle), s = sinf(angle), k = 1.0f - c;
    float rows[3][4], inverse[3][4];
    // The sine terms set the direction: a quarter turn about +z gives the rows (0, 1, 0), (-1, 0,
    // 0), (0, 0, 1), which take (1, 0, 0) to (0, -1, 0).
    Rows3(rows, c + k * a->x * a->x, k * a->x * a->y + s * a->z, k * a->x * a->z - s * a->y, 0,
          k * a->x * a->y - s * a->z, c + k * a->y * a->y, k * a->y * a->z + s * a->x, 0,
          k * a->x * a->z + s * a->y, k * a->y * a->z - s * a->x, c + k * a->z * a->z, 0);
    // A rotation's inverse is its transpose, so no general inversion is needed.
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned col = 0; col < 3; ++col)
            inverse[r][col] = rows[col][r];
        inverse[r][3] = 0.0f;
    }
    IGrTransformAppend(transform, rows, GR_MATRIX_ROTATION, inverse);
}

void GrTransformMultiplyBasis(unsigned transform, const float r0[4], const float r1[4], const float r2[4]) {
    float rows[3][4], inverse[3][4];
    memcpy(rows[0], r0, 16);
    memcpy(rows[1], r1, 16);
    memcpy(rows[2], r2, 16);
    // For a rotation R with translation t the inverse is the transpose of R with translation -(R
    // transposed) * t. This holds only when the 3 x 3 part is orthonormal, which callers must
    // ensure, as neither the inverse nor the rotation flag is checked against the values.
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 3; ++c)
            inverse[r][c] = rows[c][r];
        inverse[r][3] = -(rows[0][r] * rows[0][3] + rows[1][r] * rows[1][3] + rows[2][r] * rows[2][3]);
    }
    IGrTransformAppend(transform, rows, GR_MATRIX_ROTATION, inverse);
}

void GrTransformSetBasis(unsigned transform, const MathVec3* x, const MathVec3* y, const MathVec3* z,
                         const MathVec3* origin) {
    if (!x || !y || !z || !origin) {
        AssertFail("x && y && z && origin", __FILE__, __LINE__);
        return;
    }
    // The axes become the columns, so the finished matrix takes (1, 0, 0) to x + origin and (0, 0,
    // 0) to origin.
    const float r0[4] = {x->x, y->x, z->x, origin->x};
    const float r1[4] = {x->y, y->y, z->y, origin->y};
    const float r2[4] = {x->z, y->z, z->z, origin->z};
    // This replaces whatever was built since the last push, then the basis is appended as a second
    // pool entry. For the projection both calls also keep the inverse stack in step.
    GrTransformLoadIdentity(transform);
    GrTransformMultiplyBasis(transform, r0, r1, r2);
}

void GrTransformMultiplyInverseView(unsigned transform) {
    // Taken by value because the append may write to the pool, and because the untouched view
    // serves as the inverse of the appended matrix when the target is the projection.
    GrMatrix view = *Current(Stack(GR_TRANSFORM_VIEW));
    GrMatrix inverseView = view;
    GrMatrixInvertFast(&inverseView);
    if (view.flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR))
        return;                             // asserted by the fast inverse
    IGrTransformAppend(transform, inverseView.m, inverseView.flags, view.m);
}

void GrTransformSetFlags(unsigned transform, uint32_t flags) {
    if (!CheckTransform(transform) || !HasRoomForEdit(transform))
        return;
    DropSnapshot(transform);
    // Only the flags change, not the matrix values. Other code acts on them, such as
    // GrTransformInvert when it chooses between the full and the fast inversion.
    Editable(Stack(transform))->flags = flags;
}

void GrTransformInvert(unsigned transform) {
    if (!CheckTransform(transform))
        return;
    GrTransformStack* stacks[2];
    unsigned n = StacksOf(transform, stacks);
    for (unsigned i = 0; i < n; ++i) {
        // The operation uses up one push, so at least one must be open on each stack. The result
        // is stored right after the entry that push saved, hence the room test from there.
        if (!(stacks[i]->m_pushIndex >= 1)) {
            AssertFail("m_pushIndex >= popCount", __FILE__, __LINE__);
            return;
        }
        if (!HasRoomAfter(stacks[i]->m_push[stacks[i]->m_pushIndex]))
            return;
    }
    GrTransformStack* st = stacks[0];
    // Copied because the result may overwrite this very slot, and the inverse stack's product
    // below still needs the forward matrix afterwards.
    GrMatrix current = *Current(st);
    GrMatrix inverse;
    if (transform == GR_TRANSFORM_PROJECTION) {
        inverse = *Current(Stack(INVERSE_PROJECTION));
    } else {
        inverse = current;
        if (current.flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR))
            GrMatrixInvert(&inverse);
        else
            GrMatrixInvertFast(&inverse);
    }
    DropSnapshot(transform);
    unsigned saved = st->m_push[st->m_pushIndex];
    --st->m_pushIndex;
    GrMatrix result;
    // If the saved entry is P and the steps since the push are L, the current matrix is P.L and
    // this product is the inverse of L alone. With a saved scale of 2 and a further scale of 4,
    // the current scale is 8 and the result is 1/8 * 2 = 1/4.
    GrMatrixMultiply(&result, &inverse, &st->m_matrix[saved]);
    st->m_matrixIndex = saved + 1;
    *Current(st) = result;
    if (n == 2) {
        GrTransformStack* inv = stacks[1];
        unsigned invSaved = inv->m_push[inv->m_pushIndex];
        --inv->m_pushIndex;
        // The factors swap for the kept inverse: the saved P^-1 times P.L leaves L. In the same
        // numbers that is 1/2 * 8 = 4, the inverse of 1/4.
        GrMatrixMultiply(&result, &inv->m_matrix[invSaved], &current);
        inv->m_matrixIndex = invSaved + 1;
        *Current(inv) = result;
    }
}

void GrTransformRemoveParts(unsigned transform, unsigned parts) {
    if (!CheckTransform(transform) || !HasRoomForEdit(transform))
        return;
    DropSnapshot(transform);
    GrTransformStack* stacks[2];
    unsigned n = StacksOf(transform, stacks);
    for (unsigned i = 0; i < n; ++i)
        GrMatrixRemoveParts(Editable(stacks[i]), parts);
}

void GrTransformRemapRect(unsigned transform, const GrRect* src, const GrRect* dst, const float offset[2],
                          const float scale[2], int perspective) {
    if (!CheckTransform(transform) || !CheckNotView(transform))
        return;
    // The size ratio gives the scale and the difference between the centres gives the offset. From
    // -1..1 to 0..1 with no extra scale or offset, the scale is 0.5 and the offset 0.5, so -1 maps
    // to 0 and 1 maps to 1.
    float sx = (dst->x1 - dst->x0) / (src->x1 - src->x0) * scale[0];
    float sy = (dst->y1 - dst->y0) / (src->y1 - src->y0) * scale[1];
    float ox = ((dst->x1 + dst->x0) - (src->x1 + src->x0)) * 0.5f + offset[0];
    float oy = ((dst->y1 + dst->y0) - (src->y1 + src->y0)) * 0.5f + offset[1];
    float rows[3][4], inverse[3][4];
    // For a perspective matrix the offset sits in the z column, so the shift grows with z and
    // becomes constant once the result is divided by depth. Otherwise it is a plain translation in
    // the last column.
    if (perspective) {
        Rows3(rows, sx, 0, ox, 0, 0, sy, oy, 0, 0, 0, 1, 0);
        Rows3(inverse, 1.0f / sx, 0, -ox / sx, 0, 0, 1.0f / sy, -oy / sy, 0, 0, 0, 1, 0);
    } else {
        Rows3(rows, sx, 0, 0, ox, 0, sy, 0, oy, 0, 0, 1, 0);
        Rows3(inverse, 1.0f / sx, 0, 0, -ox / sx, 0, 1.0f / sy, 0, -oy / sy, 0, 0, 1, 0);
    }
    // A degenerate source rectangle, or a zero scale on the projection,
    // would put infinities into the stack and the kept inverse.
    if (!TransAllFinite(rows) || (transform == GR_TRANSFORM_PROJECTION && !TransAllFinite(inverse))) {
        AssertFail("isfinite(remap)", __FILE__, __LINE__);
        return;
    }
    uint32_t flags = (sx == 1.0f && sy == 1.0f) ? 0 : sx == sy ? GR_MATRIX_SCALE
                                                               : GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE;
    // An offset in the z column skews the 3 x 3 part, so it is flagged as shear; this steers
    // GrTransformInvert away from the fast inversion.
    if (perspective && (ox != 0.0f || oy != 0.0f))
        flags |= GR_MATRIX_SHEAR;
    IGrTransformAppend(transform, rows, flags, inverse);
}

void GrTransformPoints(unsigned transform, int inverse, unsigned count, MathVec3* points) {
    TransformArray(transform, inverse, count, points, true);
}

void GrTransformVectors(unsigned transform, int inverse, unsigned count, MathVec3* vectors) {
    TransformArray(transform, inverse, count, vectors, false);
}

// ---------------------------------------------------------------------------
// Frustum records

GrFrustum* GrTransformGetSnapshot() {
    // The result carries no reference of its own for the caller: the one count belongs to the
    // cache. A caller that keeps the record past the next projection or view change must add a
    // reference and give it back through GrTransformReleaseSnapshot.
    if (s_cache.m_current)
        return s_cache.m_current;
    if (!IGrDeviceGetCount()) {
        AssertFail("IGrDeviceGetCount()", __FILE__, __LINE__);
        return nullptr;
    }
    GrFrustum* record = s_cache.m_spareList.Head();
    if (record) {
        record->m_spareLink.Unlink();
    } else {
        record = new GrFrustum;
        // This first reference stays with the record through its reuse, which is why spare and
        // fresh records both pass the count check below.
        record->AddRef();
    }
    s_cache.m_current = record;
    ASSERT(record->GetRefCount() == 1);
    if (!(record->m_id == DDI_INVALID_ID))
        AssertFail("m_id == DDI_INVALID_ID", __FILE__, __LINE__);
    if (!(record->m_type == DDI_IDS))
        AssertFail("m_type == DDI_IDS", __FILE__, __LINE__);
    record->AssignId(DDI_TYPE_TRANSFORM);
    record->m_view = *Current(Stack(GR_TRANSFORM_VIEW));
    record->m_projection = *Current(Stack(GR_TRANSFORM_PROJECTION));
    IGrTransformBuildFrustum(record);
    return record;
}

void GrTransformReleaseSnapshot(GrFrustum* frustum) {
    if (!frustum)
        return;
    // The last reference is handed to the spare list and not dropped, so the count stays at 1.
    // Releasing the id makes later lookups of it fail, and emptying the plane array leaves it
    // ready for the next build.
    if (frustum->GetRefCount() == 1) {
        frustum->ReleaseId();
        frustum->m_cullPlanes.Truncate(0);
        s_cache.m_spareList.LinkTail(frustum);
        return;
    }
    // InterlockedDecrement returns the new count, so adding 1 gives the count before: 2 becomes 1
    // and yields 2. A former count of 0 means one release too many, and the decrement is taken
    // back.
    long prevCount = InterlockedDecrement(&frustum->m_refCount) + 1;
    if (!prevCount) {
        AssertFail("prevCount", __FILE__, __LINE__);
        InterlockedIncrement(&frustum->m_refCount);
        return;
    }
    if (prevCount == 1)
        delete frustum;                     // another holder let go meanwhile
}

void GrTransformFreeSnapshots() {
    // Moves the current record to the spare list if the cache is its only holder. A record that
    // others still hold is not freed by the loop below.
    DropSnapshot(GR_TRANSFORM_PROJECTION);
    while (GrFrustum* curr = s_cache.m_spareList.Head()) {
        ASSERT(curr->GetId() == DDI_INVALID_ID);
        ASSERT(curr->GetType() == DDI_IDS);
        ASSERT(curr->GetRefCount() == 1);
        curr->Release();
        // Only the address is compared. If the record is still at the head after its release, it
        // is unlinked by hand, as the loop would otherwise never end.
        if (curr == s_cache.m_spareList.Head()) {
            AssertFail("curr != m_spareList.Head()", __FILE__, __LINE__);
            curr->m_spareLink.Unlink();
        }
    }
}

const GrMatrix* GrTransformSnapshotGetView(const GrFrustum* frustum) {
    return &frustum->m_view;
}

void GrTransformSnapshotGetPlanes(const GrFrustum* frustum, const MathPlane** planes, const MathVec3** points) {
    *planes = frustum->m_planes;
    *points = frustum->m_points;
}

// The plane pointers refer to storage inside the record and are good only while the caller keeps
// it alive. Releasing the last reference empties the cull planes.
void GrTransformSnapshotGetInfo(const GrFrustum* frustum, unsigned* id, const MathPlane** planes, float* depthExtent,
                                unsigned* cullPlaneCount, const MathPlane** cullPlanes) {
    *id = frustum->m_id;
    *planes = frustum->m_planes;
    *depthExtent = frustum->m_depthExtent;
    *cullPlaneCount = frustum->m_cullPlanes.Count();
    *cullPlanes = frustum->m_cullPlanes.Ptr();
}

void GrDdiTransformGetMatrices(unsigned frustumId, const float** view, const float** projection, const float** eye) {
    // The results live in static buffers that the next call overwrites, so callers must use or
    // copy them before then. For an unknown id the output pointers are left untouched.
    static float s_view[4][4], s_projection[4][4], s_eye[3];
    GrFrustum* frustum = static_cast<GrFrustum*>(GrIdLookup(DDI_TYPE_TRANSFORM, frustumId));
    if (!frustum)
        return;
    GrTransformAffineForm(&frustum->m_view, s_view);
    if (frustum->m_projection.flags & GR_MATRIX_ORTHO)
        GrTransformAffineForm(&frustum->m_projection, s_projection);
    else
        GrTransformPerspectiveForm(&frustum->m_projection, s_projection);
    MathVec3 origin = {0, 0, 0}, e;
    // The eye is the point that the view matrix takes to the origin, found by undoing the view on
    // (0, 0, 0).
    GrMatrixUntransformPoint(&e, &frustum->m_view, &origin);
    s_eye[0] = e.x;
    s_eye[1] = e.y;
    s_eye[2] = e.z;
    *view = &s_view[0][0];
    *projection = &s_projection[0][0];
    *eye = s_eye;
}

void GrDdiTransformGetDepthPlanes(unsigned frustumId, unsigned modelId, unsigned submodel, const float** planes) {
    static TArray<float> s_planes(16);
    *planes = nullptr;
    GrFrustum* frustum = static_cast<GrFrustum*>(GrIdLookup(DDI_TYPE_TRANSFORM, frustumId));
    GrModel* model = IGrModelFromId(modelId);
    if (!frustum || !model)
        return;
    unsigned count;
    const GrMatrix* matrices = IGrModelGetSubmodelTransforms(model, submodel, &count);
    s_planes.Truncate(0);
    // With no matrices one zero float is still reserved, so the caller gets a non-null pointer for
    // an empty submodel; null then means a failed lookup or allocation. The array is shared by all
    // calls and holds only the latest result.
    float* out = s_planes.GrowZero(count ? 4 * count : 1);
    if (!out)
        return;
    // D: the world-space plane whose value is a point's projected w; in each
    // matrix's local space it is D . M.
    GrMatrix depth, local;
    GrMatrixMultiply(&depth, &frustum->m_projection, &frustum->m_view);
    for (unsigned i = 0; i < count; ++i) {
        GrMatrixMultiply(&local, &depth, &matrices[i]);
        // Row 2 of the product holds the four plane coefficients, so matrix i's plane starts at
        // float 4 * i.
        memcpy(out + 4 * i, local.m[2], 4 * sizeof(float));
    }
    *planes = out;
}

