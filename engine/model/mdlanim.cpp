// Skeletal pose and the events the animation fires.
#include "engine/model/mdlanim.h"

#include "base/rtl/log.h"
#include "engine/model/intern.h"

unsigned MdlKeyFind(const int32_t*, unsigned, int32_t, float* fraction) {
    *fraction = 0;
    return 0;
}

void MdlKeyVec3(const int32_t*, const float (*)[3], unsigned, int32_t, float out[3]) {
    out[0] = out[1] = out[2] = 0;
}

void MdlKeyQuat(const int32_t*, const float (*)[4], unsigned, int32_t, float out[4]) {
    out[0] = out[1] = out[2] = 0;
    out[3] = 1;
}

void MdlNlerp(const float q0[4], const float[4], float, float out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = q0[i];
}

void MdlQuatRows(const float[4], const float[3], float rows[3][4]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            rows[r][c] = r == c ? 1.0f : 0.0f;
}

bool ModelPose(CModel*, float, uint32_t) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ModelPose: not built");
    return false;
}

void ModelFireSoundEvents(CModel*, const MdlSequence*, int32_t, int32_t) {
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "ModelFireSoundEvents: not built");
}
