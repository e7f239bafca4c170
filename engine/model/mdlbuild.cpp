// Building renderer models.
//
// Only the first decision is made here so far: whether the model's data is
// valid.  Every model is drawn as the placeholder shape (a white
// cylinder of the size of a standing character) and stays not ready; a
// model with valid data logs that its build is missing, since drawing it
// needs the geosets, materials and effects that are not built yet.
#include "engine/model/mdlbuild.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grbuild.h"
#include "engine/model/intern.h"
#include "engine/model/mdlapi.h"

namespace {

const float PLACEHOLDER_RADIUS = 36.0f;
const float PLACEHOLDER_Z[2] = {-72.0f, 0.0f};
const unsigned PLACEHOLDER_RINGS = 4;

} // namespace

bool ModelDataIsValid(const CModel* model) {
    const ModelGeometry* geom = model->m_geom;
    const ModelSkeleton* skel = model->m_skel;
    if (!geom || !skel || !skel->IsValid())
        return false;
    return geom->m_geosetCount || geom->m_sClouds.cloudCount || geom->m_cloths.count || geom->m_lightningCount ||
           geom->m_streakCount;
}

void ModelBuild(CModel* model) {
    if (model->m_grModel) {
        AssertFail("!m_grModel", __FILE__, __LINE__);
        return;
    }
    if (ModelDataIsValid(model))
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ModelBuild: not built, drawn as a placeholder");
    model->m_state &= ~MODEL_STATE_READY;
    const uint32_t white = 0xFFFFFFFF;
    HGrMaterial material = GrMaterialCreateSolid(&white);
    const MathVec3 centre = {0, 0, 0};
    model->m_grModel = GrBuildCylinderModel(&centre, PLACEHOLDER_RADIUS, PLACEHOLDER_Z, PLACEHOLDER_RINGS, material);
    HandleCloseSafe(material);
}
