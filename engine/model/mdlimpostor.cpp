// Impostors.
//
// Not built yet: no model gets an impostor.  The draw's impostor calls
// answer "not drawn" (the model draws itself) and the frame's housekeeping
// does nothing.  ImpostorCreate answers id 0,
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

void ImpostorUpdate(uint32_t) {
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "ImpostorUpdate: not built");
}

int ImpostorTest(unsigned, const ModelView*, float, uint32_t, unsigned, bool* testRan) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ImpostorTest: not built");
    if (testRan)
        *testRan = false;
    return 0;
}

int32_t ImpostorGetTransition(unsigned impostorId) {
    if (impostorId)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ImpostorGetTransition: not built");
    return -1;
}

bool ImpostorDraw(CModel*, TArray<HGrModel>*, unsigned) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ImpostorDraw: not built");
    return false;
}
