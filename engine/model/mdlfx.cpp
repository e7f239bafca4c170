// Animation-driven effects.
//
// Not built yet: the model update and the sequences already call each
// effect at its place with what it needs (the step, the draw flags),
// and each logs "not built" once and does nothing.  Stopping emitters sets
// the model's stop bit and reports no particle time left, so a transient
// child ends at its parent's next update instead of waiting for clouds
// nobody advances.
#include "engine/model/mdlfx.h"

#include "base/rtl/log.h"
#include "engine/model/mdlapi.h"

#define NOT_BUILT(name) LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, name ": not built")

void MdlFxUpdateSounds(CModel* model) {
    NOT_BUILT("MdlFxUpdateSounds");
    model->m_state &= ~MODEL_STATE_SOUNDS_PLAYING;
}

void MdlFxSubmodelColors(CModel*) {
    NOT_BUILT("MdlFxSubmodelColors");
}

void MdlFxMaterialConstants(CModel*) {
    NOT_BUILT("MdlFxMaterialConstants");
}

void MdlFxVisibility(CModel*) {
    NOT_BUILT("MdlFxVisibility");
}

bool MdlFxClouds(CModel*, int32_t) {
    NOT_BUILT("MdlFxClouds");
    return false;
}

void MdlFxCloth(CModel*, int32_t, bool) {
    NOT_BUILT("MdlFxCloth");
}

void MdlFxLightning(CModel*, int32_t) {
    NOT_BUILT("MdlFxLightning");
}

void MdlFxStreaks(CModel*, int32_t) {
    NOT_BUILT("MdlFxStreaks");
}

void MdlFxLightAnims(CModel*) {
    NOT_BUILT("MdlFxLightAnims");
}

float MdlStopEmitters(CModel* model, bool stop) {
    NOT_BUILT("MdlStopEmitters");
    if (stop)
        model->m_state |= MODEL_STATE_EMITTERS_STOPPING;
    return 0.0f;
}

float ModelStopEmitters(HModel model, bool stop) {
    CModel* m = ModelResolve(model);
    return m ? MdlStopEmitters(m, stop) : 0.0f;
}
