// Effect overlay models.
//
// Not built yet: no overlay type can be built, so a model keeps its overlay
// type and has no overlay model.
#include "engine/model/mdloverlay.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/model/mdlapi.h"

bool MdlTexBuildEffectModel(CModel* model, unsigned) {
    if (model->m_grEffectModel) {
        AssertFail("!m_grEffectModel", __FILE__, __LINE__);
        return false;
    }
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "MdlTexBuildEffectModel: not built");
    return false;
}

void MdlTexRebuildEffectModel(CModel* model) {
    if (!model->m_overlayType)
        return;
    HandleCloseSafe(model->m_grEffectModel);
    model->m_grEffectModel = nullptr;
    model->m_state &= ~MODEL_STATE_EFFECT_BONES;
    MdlTexBuildEffectModel(model, model->m_overlayType);
}
