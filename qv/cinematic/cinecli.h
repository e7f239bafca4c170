// Cinematic client: the cinematics the game server plays.
#pragma once
#include <stdint.h>

#include "base/rtl/mathutil.h"

enum : unsigned {
    // Broadcast to the game camera, which fills in the camera it shows:
    // param1 points at {MathVec3* position, MathVec3* lookAt, float* fov}.
    CINE_UI_GAME_CAMERA_QUERY = 0x1000006E,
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

// Ends a running cinematic on leaving a game server.  Not built yet: logs
// "not built" and changes nothing.
void CineCliReset();
