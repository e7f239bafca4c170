// Cinematic client.  Built so far: the game camera query that a cinematic
// starts from.
#include "qv/cinematic/cinecli.h"

#include <math.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"

namespace {

// An angle brought into -pi..pi.
float CineWrapAngle(float angle) {
    const double pi = 3.14159265358979323846;
    double a = fmod((double)angle, 2.0 * pi);
    if (a > pi)
        a -= 2.0 * pi;
    else if (a < -pi)
        a += 2.0 * pi;
    return (float)a;
}

}  // namespace

bool CineCliGetGameCamera(CineAngle* outAngle, float* outFov, MathVec3* outLookAt) {
    const float unset = (float)HUGE_VAL;
    MathVec3 position = {unset, unset, unset};
    MathVec3 lookAt = {unset, unset, unset};
    float fov = unset;
    struct {
        MathVec3* position;
        MathVec3* lookAt;
        float* fov;
    } query = {&position, &lookAt, &fov};
    FrameBroadcastMessage(CINE_UI_GAME_CAMERA_QUERY, (uintptr_t)&query, 0);
    if (position.x == unset) {
        AssertFail("position.x != (float)HUGE_VAL", __FILE__, __LINE__);
        return false;
    }
    const MathVec3 d = {position.x - lookAt.x, position.y - lookAt.y, position.z - lookAt.z};
    if (!d.x && !d.y) {
        AssertFail("vector.x || vector.y", __FILE__, __LINE__);
        return false;
    }
    const float distance = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    outAngle->distance = distance;
    outAngle->pitch = CineWrapAngle(asinf(-d.z / distance));
    outAngle->yaw = CineWrapAngle(atan2f(d.y / distance, d.x / distance));
    outAngle->options = 0;
    *outFov = fov;
    *outLookAt = lookAt;
    return true;
}

void CineCliReset() {
    LogMsg(LOG_SEVERITY_WARNING, "CineCliReset: not built");
}
