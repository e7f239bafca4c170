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

// ---- interims: the controllers, the rig and the view output follow ----
#include "base/rtl/log.h"

namespace {
unsigned s_gmCamMode[GM_CAM_MODES];
void GmCamNotBuilt(const char* name) {
    LogMsg(LOG_SEVERITY_WARNING, "%s: not built", name);
}
}  // namespace

bool GmCamUpdate(float, MathVec3*, MathVec3*, float*) { GmCamNotBuilt("GmCamUpdate"); return false; }
void GmCamGetView(MathVec3*, MathVec3*, float*) { GmCamNotBuilt("GmCamGetView"); }
MathVec3 GmCamGetTargetDelta(bool) { GmCamNotBuilt("GmCamGetTargetDelta"); return MathVec3{1.0f, 0.0f, 0.0f}; }
void GmCamSetMode(unsigned mode, unsigned on) { if (mode < GM_CAM_MODES) s_gmCamMode[mode] = on; }
unsigned GmCamGetModeValue(unsigned mode) { return mode < GM_CAM_MODES ? s_gmCamMode[mode] : 0; }
unsigned GmCamGetKind() { GmCamNotBuilt("GmCamGetKind"); return 0; }
void GmCamSetAgent(unsigned) { GmCamNotBuilt("GmCamSetAgent"); }
unsigned GmCamGetAgent() { return 0; }
void GmCamOnAgentRemoved(unsigned) { GmCamNotBuilt("GmCamOnAgentRemoved"); }
void GmCamSetMarker(uint32_t) { GmCamNotBuilt("GmCamSetMarker"); }
void GmCamSetLookAgent(unsigned) { GmCamNotBuilt("GmCamSetLookAgent"); }
unsigned GmCamGetLookAgent() { return 0; }
void GmCamReset() { GmCamNotBuilt("GmCamReset"); }
void GmCamGetViewForPoint(const MathVec2&, float, MathVec3*, MathVec3*) { GmCamNotBuilt("GmCamGetViewForPoint"); }
void GmCamSetFreeLook(bool) { GmCamNotBuilt("GmCamSetFreeLook"); }
bool GmCamIsFreeLook() { return false; }
void GmCamSetInvertY(bool) { GmCamNotBuilt("GmCamSetInvertY"); }
void GmCamSetRotationRate(const MathVec2&) { GmCamNotBuilt("GmCamSetRotationRate"); }
void GmCamInput(unsigned, const MathVec2&) { GmCamNotBuilt("GmCamInput"); }
void GmCamZoomSteps(int) { GmCamNotBuilt("GmCamZoomSteps"); }
void GmCamSetReverseView(bool) { GmCamNotBuilt("GmCamSetReverseView"); }
void GmCamNoteWalkTurn() { GmCamNotBuilt("GmCamNoteWalkTurn"); }
void GmCamNoteClickMove() { GmCamNotBuilt("GmCamNoteClickMove"); }
void GmCamNoteAgentClick() { GmCamNotBuilt("GmCamNoteAgentClick"); }
void GmCamSetJitter(float, float) { GmCamNotBuilt("GmCamSetJitter"); }
void GmCamShake(float, float, float) { GmCamNotBuilt("GmCamShake"); }
void GmCamAddBuff(const GmCamBuff&) { GmCamNotBuilt("GmCamAddBuff"); }
void GmCamRemoveBuff(uint32_t) { GmCamNotBuilt("GmCamRemoveBuff"); }
void GmCamFreeKeyDown(unsigned, bool* handled) { GmCamNotBuilt("GmCamFreeKeyDown"); if (handled) *handled = false; }
void GmCamFreeKeyUp(unsigned, bool* handled) { GmCamNotBuilt("GmCamFreeKeyUp"); if (handled) *handled = false; }
void GmCamRegisterFreeKeys(unsigned) { GmCamNotBuilt("GmCamRegisterFreeKeys"); }
