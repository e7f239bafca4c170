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

// ---- rows ---------------------------------------------------------------------------------

void MdlPlaceRows(const MathVec3& p, const MathVec3& f, const MathVec3& u, float rows[3][4]) {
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

void ModelBuildBasis(const MathVec3& position, const MathVec3& forward, const MathVec3& up, float scale,
                     float rows[3][4]) {
    MdlPlaceRows(position, forward, up, rows);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rows[r][c] *= scale;
}

// ---- view stack ---------------------------------------------------------------------------

TArray<ModelView> s_modelView(2);

namespace {
// The stack starts with one record before the main routine runs.
struct ModelViewInit {
    ModelViewInit() { s_modelView.GrowZero(1); }
} s_modelViewInit;
}  // namespace

void ModelViewSet(const MathVec3& eye, const MathVec3& look) {
    ASSERT_MSG(s_modelView.Count(), "m_count");
    if (!s_modelView.Count())
        return;
    ModelView* view = &s_modelView.Top();
    ASSERT(view);
    view->eye = eye;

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
