// Game camera (see gmcam.h): the camera preferences.  The controllers, the
// rig and the view output come with the game view.
#include "qv/ui/game/gmcam.h"

namespace {

const float kPi = 3.1415927f;
const float kMinRotationSpeed = 0.001f;

float s_fov = 1.3089970f;        // 75 degrees
float s_rotationSpeed = 1.0f;

}  // namespace

void GmCamSetFov(float degrees) {
    s_fov = degrees * kPi / 180.0f;
}

float GmCamGetFov() {
    return s_fov;
}

void GmCamSetRotationSpeed(float factor) {
    // Also keeps a NaN out: every later turn would multiply by it.
    s_rotationSpeed = factor >= kMinRotationSpeed ? factor : kMinRotationSpeed;
}

float GmCamGetRotationSpeed() {
    return s_rotationSpeed;
}
