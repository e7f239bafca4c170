// Impostors.
//
// Not built yet: no model gets an impostor.  ImpostorCreate answers id 0,
// which every caller takes as "none" (the model keeps drawing itself at any
// distance), and moving or releasing id 0 does nothing.
#include "engine/model/mdlimpostor.h"

#include "base/rtl/log.h"

unsigned ImpostorCreate(ModelGeometry*, ModelSkeleton*, const MathVec3*, const MathVec3*, const MathVec3*,
                        unsigned, unsigned) {
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "ImpostorCreate: not built");
    return 0;
}

void ImpostorMove(unsigned impostorId, const MathVec3*, const MathVec3*) {
    if (impostorId)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ImpostorMove: not built");
}

void ImpostorRelease(unsigned impostorId) {
    if (impostorId)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ImpostorRelease: not built");
}

// The sheets come with the impostors themselves; until then there is
// nothing to create and no impostor can be made (ImpostorCreate answers 0).
void ModelImpostorsRestore() {
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "ModelImpostorsRestore: not built, no impostor sheets");
}

void ModelImpostorsReset() {
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "ModelImpostorsReset: not built");
}
