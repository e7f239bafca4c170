// Model placement and the model view stack.
//
// A model stands at a position, turned by a forward and an up vector and
// scaled uniformly; MdlPlaceRows turns these into the rows of its world
// matrix.  World space has z growing downward: the default up vector is
// (0, 0, -1) and the default forward (0, 1, 0), which give the identity.
//
// The view stack is the camera the model system draws for: the eye, and the
// two billboard frames that camera-facing bones and impostor quads use.
// Windows that draw models with a camera of their own push a copy, set it
// and pop it again; the first record is never popped.
#pragma once
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/model/mdlapi.h"

enum : unsigned {
    MODEL_VIEW_ABUSE = 10,                      // the stack holds fewer records than this
};

struct ModelView {
    MathVec3 eye;
    float billboard[3][4];                      // full billboard rows
    float upright[3][4];                        // upright billboard rows (turn about z only)
};
static_assert(sizeof(ModelView) == 27 * 4, "view record of 27 floats");

extern TArray<ModelView> s_modelView;

// Placement rows for GrTransformMultiplyBasis: with S = F x U,
// row 0 (-S.x, S.y, -S.z, P.x), row 1 (-F.x, F.y, -F.z, P.y),
// row 2 (-U.x, U.y, -U.z, P.z).
void MdlPlaceRows(const MathVec3* position, const MathVec3* forward, const MathVec3* up, float rows[3][4]);
// The same with every rotation element multiplied by scale (the
// translation column unscaled); for map code that places geometry like
// models.
void ModelBuildBasis(const MathVec3* position, const MathVec3* forward, const MathVec3* up, float scale,
                     float rows[3][4]);

// Placement of a model.  A forward or up vector whose squared length
// differs from 1 by 0.01 or more is logged; ModelSetPosition keeps it,
// ModelSetPositionUp places the model with the default forward and up.
// Each marks the model changed and moves its impostor.
void ModelSetPosition(HModel model, const MathVec3* position, const MathVec3* forward);
void ModelSetPositionUp(HModel model, const MathVec3* position, const MathVec3* forward, const MathVec3* up);
void ModelSetPositionOnly(HModel model, const MathVec3* position);
// Uniform scale, above 0 and below 10000.
void ModelSetScale(HModel model, float scale);
float ModelGetScale(HModel model);

// The model's world matrix into the world transform: identity, then the
// placement rows (or only the translation for a model placed by position
// alone), then the scale when it is not 1.  With store, also kept as
// matrix 0 of its renderer models.
void MdlPlaceLoadMatrix(const CModel* model, bool store);

// Sets the top view record from the eye and the look direction.
void ModelViewSet(const MathVec3* eye, const MathVec3* look);
void ModelViewPushCopy();
void ModelViewPop();
