// Cinematic client: the cinematics the game server plays.
#pragma once
#include <stdint.h>

#include "base/rtl/mathutil.h"

enum : unsigned {
    // Broadcast to the game camera, which fills in the camera it shows:
    // param1 points at {MathVec3* position, MathVec3* lookAt, float* fov}.
    CINE_UI_GAME_CAMERA_QUERY = 0x1000006E,
    // The agent definition of the cinematic agent.
    CINE_AGENT_DEF = 5,
};

// A camera as the script player keeps it: distance, yaw and pitch (radians)
// around the look-at point, and the options of the key it came from.
struct CineAngle {
    float distance;
    float yaw;
    float pitch;
    uint32_t options;
};

// The game camera's current angle, field of view and look-at point, asked of
// the game camera with CINE_UI_GAME_CAMERA_QUERY; false (the outputs
// unchanged) when no camera answers or it sits straight above its point.
bool CineCliGetGameCamera(CineAngle* outAngle, float* outFov, MathVec3* outLookAt);

// The value the agent of definition 5 (CINE_AGENT_DEF) reported; 0
// when none.
uint32_t CineCliGetCinematicAgent();

// The script player of the client context, null when no cinematic exists.
class CineScript* CineCliGetScript();
// Whether a cinematic exists.
bool CineCliIsRunning();
// Asks the server to skip the cinematic (when one exists).
int CineCliSendSkip();
// Advances the cinematic by timeStep seconds and answers its camera; flags
// gets 0x2 while the look-at point blends, and 0x1 when the cinematic ended
// (its last timed statement ran after the end became pending).
void CineCliGetCamera(float timeStep, MathVec3* outPosition, MathVec3* outLookAt, float* outFov,
                      uint32_t* outFlags);
// Ends a running cinematic when the map changes (without telling the
// interface that it ended) and drops received script bytes.
void CineCliReset();

// Handlers of the server's messages 256-263.
int CineCliRecv256(const void* msg, void* user);
int CineCliRecv257(const void* msg, void* user);
int CineCliRecv258(const void* msg, void* user);
int CineCliRecv259(const void* msg, void* user);
int CineCliRecv260(const void* msg, void* user);
int CineCliRecv261(const void* msg, void* user);
int CineCliRecv262(const void* msg, void* user);
int CineCliRecv263(const void* msg, void* user);
