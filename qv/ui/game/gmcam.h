// Game camera: where the eye of the 3-D world view stands, what it looks at
// and with what field of view.  One camera for the whole program, owned by
// no frame: the game view feeds it input and asks it for the view every
// frame; the character scene, the compass and the agent texts ask it where
// the eye is.
//
// Three layers (see gmcam.cpp for the design page):
//   - the camera state here: whom the camera follows, the 11 mode requests
//     that choose the running controller, shake, the near-camera fade of the
//     player's own character, the buffs it knows and the view output;
//   - the rig (gmcamrig.h): the smoothed geometry and its per-frame solve;
//   - the controllers (gmcamctl.h, gmcamobserve.cpp): one at a time, turning
//     the world into targets for the rig.
//
// Angles are radians; z grows downward, so "above" is a smaller z.
#pragma once
#include <stdint.h>
#include "base/rtl/mathutil.h"

// Mode requests (index into the mode table).
enum : unsigned {
    GM_CAM_MODE_CINEMATIC = 0,
    GM_CAM_MODE_DEATH = 1,
    GM_CAM_MODE_FREE = 2,
    GM_CAM_MODE_STEER = 3,
    GM_CAM_MODE_WALK = 4,
    GM_CAM_MODE_MOUSE_LOOK = 5,
    GM_CAM_MODE_MOUSE_WALK = 6,
    GM_CAM_MODE_OBSERVE = 7,
    GM_CAM_MODE_OBSERVE_OVERVIEW = 8,
    GM_CAM_MODE_NO_MAP = 9,
    GM_CAM_MODE_PARTNER = 10,
    GM_CAM_MODES = 11,
};

// Controller kinds.
enum : unsigned {
    GM_CAM_FOLLOW = 0,
    GM_CAM_CINEMATIC = 1,
    GM_CAM_DEATH = 2,
    GM_CAM_FREE = 3,
    GM_CAM_STEER = 4,
    GM_CAM_WALK = 5,
    GM_CAM_MOUSE_WALK = 6,
    GM_CAM_OBSERVE = 7,
    GM_CAM_OBSERVE_OVERVIEW = 8,
    GM_CAM_PARTNER = 9,
    GM_CAM_KINDS = 10,
};

// Input kind bits of GmCamInput.
enum : unsigned {
    GM_CAM_INPUT_ZOOM = 0x2,
    GM_CAM_INPUT_ROTATE = 0x4,
};

// A buff of the controlled character as the game view passes it.
struct GmCamBuff {
    uint32_t skillId;
    uint32_t word;
    uint32_t buffId;
};

// The per-frame step: advances shake, runs the controller and writes the
// view.  False when no new view was made (no controller, or the controller
// could not make one): the outputs then keep what the caller holds.
bool GmCamUpdate(float seconds, MathVec3* eye, MathVec3* lookAt, float* fov);
// The current view (reverse view allowed); asserts non-null outputs.
void GmCamGetView(MathVec3* eye, MathVec3* lookAt, float* fov);
// Look-at minus eye of the current view.
MathVec3 GmCamGetTargetDelta(bool allowReverse);

// mode < GM_CAM_MODES.
void GmCamSetMode(unsigned mode, unsigned on);
unsigned GmCamGetModeValue(unsigned mode);
// The controller kind now selected.
unsigned GmCamGetKind();

void GmCamSetAgent(unsigned agentId);
unsigned GmCamGetAgent();
void GmCamOnAgentRemoved(unsigned agentId);
void GmCamSetMarker(uint32_t markerId);
// A second call with the same agent (or one with 0 or the followed agent)
// releases the look agent.
void GmCamSetLookAgent(unsigned agentId);
unsigned GmCamGetLookAgent();
// All mode requests off, the controller gone, the state and rig reset.
void GmCamReset();

// Field of view in degrees (kept in radians).
void GmCamSetFov(float degrees);
// Radians; 75 degrees until the preference is applied.
float GmCamGetFov();
// Rotation speed factor, never below 0.001; 1 until set.
void GmCamSetRotationSpeed(float factor);
float GmCamGetRotationSpeed();

// The view of the character scene: 400 units from a point 80 above the
// ground at (x, y), looking along yaw.
void GmCamGetViewForPoint(const MathVec2& point, float yaw, MathVec3* eye, MathVec3* lookAt);

void GmCamSetFreeLook(bool on);
bool GmCamIsFreeLook();
void GmCamSetInvertY(bool on);
// Continuous rotation (horizontal, vertical) applied every frame.
void GmCamSetRotationRate(const MathVec2& rate);
// Pointer input: kind bits (GM_CAM_INPUT_*), deltas.
void GmCamInput(unsigned kind, const MathVec2& delta);
// Wheel or key zoom: positive steps zoom in.
void GmCamZoomSteps(int steps);
void GmCamSetReverseView(bool on);
void GmCamNoteWalkTurn();
void GmCamNoteClickMove();
void GmCamNoteAgentClick();

// Random jitter of the given amplitude for the given seconds.
void GmCamSetJitter(float amplitude, float seconds);
// Smooth shake: random control points of the given size, one per period.
void GmCamShake(float magnitude, float period, float seconds);

void GmCamAddBuff(const GmCamBuff& buff);
void GmCamRemoveBuff(uint32_t buffId);

// Free camera keys (frame key codes); handled may be null.
void GmCamFreeKeyDown(unsigned key, bool* handled);
void GmCamFreeKeyUp(unsigned key, bool* handled);
void GmCamRegisterFreeKeys(unsigned frameId);
