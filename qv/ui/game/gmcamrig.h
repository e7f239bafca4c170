// Camera rig: the geometric half of the game camera.  One rig inside the
// camera state holds where the camera looks from and to, eases every
// quantity toward the target the running controller sets, and places three
// points every frame: the eye, the mirror point (the same placement on the
// far side of the look-at point, for the reverse view) and the look-at
// point.  It keeps the eye out of the terrain, above a height floor and,
// when asked, in front of obstacles, and carries yaw and distance over from
// one controller to the next (the persistent values).
//
// "Unset" values are +infinity.  z grows downward.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

// Rig flags.
enum : uint32_t {
    GM_CAM_RIG_FREE_LOOK = 0x1,       // controllers do not turn the character
    GM_CAM_RIG_INVERT_Y = 0x2,
    GM_CAM_RIG_NO_SIGHT = 0x4,        // no line-of-sight pull-in, no terrain clearance
    GM_CAM_RIG_GROUND_CLAMP = 0x8,    // eye kept 100 above the ground; no terrain pitch limit
    GM_CAM_RIG_NO_TERRAIN = 0x10,     // no terrain pitch limit, no ground clamp
    GM_CAM_RIG_PERSIST = 0x20,        // yaw and distance targets copied into the persistent values
};

// Timers: seconds since an event.
enum : unsigned {
    GM_CAM_TIMER_WALK_TURN = 0,
    GM_CAM_TIMER_INPUT = 1,
    GM_CAM_TIMER_CLICK_MOVE = 2,
    GM_CAM_TIMER_AGENT_CLICK = 3,
    GM_CAM_TIMER_RESET = 4,
    GM_CAM_TIMER_ZOOM = 5,
    GM_CAM_TIMERS = 6,
};

// A point following a target point (also moved in spherical coordinates
// around a centre by the orbit smoother).
struct GmCamPointSmoother {
    MathVec3 current;
    MathVec3 target;
};

struct GmCamRig {
    int pitchMode;                    // 0 pitch curve, 1 manual
    float curvePitchFar;
    float curvePitchNear;
    float curveFarDistance;
    float curveNearDistance;
    float yaw;
    float pitch;
    float distance;
    float height;
    uint32_t flags;
    float m_persistentAngle;
    float persistentDistance;
    float tension;
    float timers[GM_CAM_TIMERS];
    float yawTarget;
    float pitchTarget;
    float distanceTarget;
    float maxDistance;
    float minDistance;
    float heightTarget;
    GmCamPointSmoother eyePoint;
    GmCamPointSmoother mirrorPoint;
    GmCamPointSmoother lookAtPoint;
    float fov;
    float fovTarget;
    TArray<MathVec3> m_lineList;      // scratch: the terrain profile
};

extern const float GM_CAM_UNSET;        // +infinity
extern const float GM_CAM_PITCH_LIMIT;  // 0.9424779 (54 degrees)

// The values of static construction.
void GmCamRigInit(GmCamRig* rig);
// The camera reset: free look off, yaw and persistent yaw unset, tension 6,
// timer 4 restarted, height target 0, the fov set, smoothers unset.
void GmCamRigReset(GmCamRig* rig, float fov);
// One rig step.
void GmCamRigApply(GmCamRig* rig, float seconds, float tension, const MathVec3& base, const MathVec2& facing,
                   float fov);
void GmCamRigRotateYaw(GmCamRig* rig, float delta, bool immediate);
void GmCamRigRotatePitch(GmCamRig* rig, float delta, bool immediate);
void GmCamRigFaceDirection(GmCamRig* rig, const MathVec2& dir);
void GmCamRigZoom(GmCamRig* rig, float delta, bool immediate);
void GmCamRigZoomSteps(GmCamRig* rig, int steps);
void GmCamRigUnwrapYaw(GmCamRig* rig);
// yawTarget := yaw (and the persistent yaw under GM_CAM_RIG_PERSIST).
void GmCamRigSetYawTarget(GmCamRig* rig, float yaw);
// distanceTarget := distance (and the persistent distance under the flag).
void GmCamRigSetDistanceTarget(GmCamRig* rig, float distance);
float GmCamRigPitchForDistance(const GmCamRig* rig, float d);
float GmCamRigLimitPitch(GmCamRig* rig, const MathVec2& dir, float pitch, float distance, const MathVec3& lookAt);
bool GmCamRigIsSteering(const GmCamRig* rig);
bool GmCamRigIsAligned(const GmCamRig* rig);
// The yaw of the current view (look-at minus eye, horizontally; components
// that are not numbers count as -infinity).
float GmCamRigViewYaw(const GmCamRig* rig);
// Turns the yaw target from the agent toward the other; false when either
// is 0 (then *tension is untouched).
bool GmCamLookAtAgent(GmCamRig* rig, unsigned agent, unsigned other, float* tension);

float GmCamLerp(float a, float b, float k, float s);
float GmCamAngleLerp(float a, float b, float k, float s);
void GmCamPointSmootherUpdate(GmCamPointSmoother* smoother, float seconds, float rate, float maxSpeed,
                              const MathVec3& point, bool snap);
void GmCamOrbitSmootherUpdate(GmCamPointSmoother* smoother, float seconds, const MathVec3& point,
                              const MathVec3& centre);
void GmCamFovSmootherUpdate(GmCamRig* rig, float seconds, float value);
