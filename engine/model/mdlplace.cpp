// Model placement and the model view stack.
//
// Placement: a model's position P, forward F, up U and scale become its
// world matrix.  The rows take S = F x U as the side vector and negate the
// x and z components of all three, which maps the model's own axes onto the
// world's z-down frame; the default F (0, 1, 0) and U (0, 0, -1) give the
// identity.  A forward or up vector that is not of unit length is logged;
// ModelSetPosition still uses it (callers pass scaled vectors on purpose
// now and then), ModelSetPositionUp falls back to the defaults, since a bad
// pair would shear the model.
//
// View stack: a growable array that starts with one record and never
// becomes empty; the game view sets the top record every frame, windows
// with a camera of their own push a copy and pop it again.
#include "engine/model/mdlplace.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/model/mdlimpostor.h"

// ---- rows ---------------------------------------------------------------------------------

void MdlPlaceRows(const MathVec3* position, const MathVec3* forward, const MathVec3* up, float rows[3][4]) {
    const MathVec3& p = *position;
    const MathVec3& f = *forward;
    const MathVec3& u = *up;
    MathVec3 s = {f.y * u.z - f.z * u.y, f.z * u.x - f.x * u.z, f.x * u.y - f.y * u.x};
    const MathVec3* axes[3] = {&s, &f, &u};
    const float translation[3] = {p.x, p.y, p.z};
    for (int r = 0; r < 3; ++r) {
        rows[r][0] = -axes[r]->x;
        rows[r][1] = axes[r]->y;
        rows[r][2] = -axes[r]->z;
        rows[r][3] = translation[r];
    }
}

void ModelBuildBasis(const MathVec3* position, const MathVec3* forward, const MathVec3* up, float scale,
                     float rows[3][4]) {
    MdlPlaceRows(position, forward, up, rows);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rows[r][c] *= scale;
}

// ---- models -------------------------------------------------------------------------------

static const MathVec3 s_defaultForward = {0, 1, 0};
static const MathVec3 s_defaultUp = {0, 0, -1};

static float SquaredLength(const MathVec3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

static bool UnitLength(float squared) {
    return fabsf(squared - 1.0f) < 0.01f;
}

static void Place(CModel* m, const MathVec3& position, const MathVec3& forward, const MathVec3& up, bool oriented) {
    m->m_position = position;
    m->m_forward = forward;
    m->m_up = up;
    if (oriented)
        m->m_state |= MODEL_STATE_ORIENTED;
    else
        m->m_state &= ~MODEL_STATE_ORIENTED;
    m->m_state |= MODEL_STATE_CHANGED;
    ImpostorMove(m->m_impostor, &m->m_position, &m->m_forward);
}

void ModelSetPosition(HModel model, const MathVec3* position, const MathVec3* forward) {
    CModel* m = ModelResolve(model);
    if (!m || !position || !forward)
        return;
    if (!UnitLength(SquaredLength(*forward)))
        LogMsg(LOG_SEVERITY_WARNING, "ModelSetPosition: Invalid forward(%f,%f,%f)", forward->x, forward->y,
               forward->z);
    Place(m, *position, *forward, s_defaultUp, true);
}

void ModelSetPositionUp(HModel model, const MathVec3* position, const MathVec3* forward, const MathVec3* up) {
    CModel* m = ModelResolve(model);
    if (!m || !position || !forward || !up)
        return;
    float forwardMag = SquaredLength(*forward), upMag = SquaredLength(*up);
    if (!UnitLength(forwardMag) || !UnitLength(upMag)) {
        LogMsg(LOG_SEVERITY_WARNING, "ModelSetPosition: Invalid forward(%f,%f,%f) mag %f or up(%f,%f,%f) mag %f",
               forward->x, forward->y, forward->z, forwardMag, up->x, up->y, up->z, upMag);
        Place(m, *position, s_defaultForward, s_defaultUp, true);
        return;
    }
    Place(m, *position, *forward, *up, true);
}

void ModelSetPositionOnly(HModel model, const MathVec3* position) {
    CModel* m = ModelResolve(model);
    if (!m || !position)
        return;
    Place(m, *position, s_defaultForward, s_defaultUp, false);
}

void ModelSetScale(HModel model, float scale) {
    CModel* m = ModelResolve(model);
    if (!m)
        return;
    ASSERT(scale>0);
    ASSERT(scale<10000.0f);
    // A scale the transform stack would refuse is not kept.
    if (!(scale > 0 && scale < 10000.0f))
        return;
    m->m_scale = scale;
    m->m_state |= MODEL_STATE_CHANGED;
}

float ModelGetScale(HModel model) {
    CModel* m = ModelResolve(model);
    return m ? m->m_scale : 1.0f;
}

void MdlPlaceLoadMatrix(const CModel* m, bool store) {
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    if (m->m_state & MODEL_STATE_ORIENTED) {
        float rows[3][4];
        MdlPlaceRows(&m->m_position, &m->m_forward, &m->m_up, rows);
        GrTransformMultiplyBasis(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
    } else {
        GrTransformTranslate(GR_TRANSFORM_WORLD, &m->m_position);
    }
    if (m->m_scale != 1.0f)
        GrTransformScaleUniform(GR_TRANSFORM_WORLD, m->m_scale);
    if (!store)
        return;
    if (m->m_grModel)
        GrModelStoreWorldTransform(m->m_grModel, 0);
    if (m->m_grEffectModel)
        GrModelStoreWorldTransform(m->m_grEffectModel, 0);
}

// ---- view stack ---------------------------------------------------------------------------

TArray<ModelView> s_modelView(2);

namespace {
// The stack starts with one record before the main routine runs.
struct ModelViewInit {
    ModelViewInit() { s_modelView.GrowZero(1); }
} s_modelViewInit;
}  // namespace

void ModelViewSet(const MathVec3* eye, const MathVec3* direction) {
    ASSERT_MSG(s_modelView.Count(), "m_count");
    if (!s_modelView.Count())
        return;
    ModelView* view = &s_modelView.Top();
    ASSERT(view);
    view->eye = *eye;
    const MathVec3& look = *direction;

    MathVec3 q = {-look.x, -look.y, -look.z};
    // Looking straight up or down: no side vector, the billboards keep the
    // frames of the last view.
    if (q.x == 0 && q.y == 0)
        return;
    float side = sqrtf(look.x * look.x + look.y * look.y);
    float sx = -look.y / side, sy = look.x / side;
    float length = sqrtf(q.x * q.x + q.y * q.y + q.z * q.z);
    q.x /= length;
    q.y /= length;
    q.z /= length;

    const float full[3][4] = {
        {sx, q.x, q.z * sy, 0},
        {sy, q.y, -sx * q.z, 0},
        {0, q.z, sx * q.y - sy * q.x, 0},
    };
    const float upright[3][4] = {
        {sx, -sy, 0, 0},
        {sy, sx, 0, 0},
        {0, 0, 1, 0},
    };
    memcpy(view->billboard, full, sizeof(full));
    memcpy(view->upright, upright, sizeof(upright));
}

void ModelViewPushCopy() {
    ModelView top = s_modelView.Top();
    s_modelView.Add(top);
    ASSERT_MSG(s_modelView.Count() < MODEL_VIEW_ABUSE, "s_modelView.Count()<MODEL_VIEW_ABUSE");
}

void ModelViewPop() {
    // The first record stays: every reader of the stack expects a top.
    if (!s_modelView.Count()) {
        AssertFail("this->m_count", __FILE__, __LINE__);
        return;
    }
    if (s_modelView.Count() == 1) {
        AssertFail("s_modelView.Count()", __FILE__, __LINE__);
        return;
    }
    s_modelView.Pop();
}
