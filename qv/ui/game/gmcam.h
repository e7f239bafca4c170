// Game camera: where the eye of the 3-D world view stands, what it looks at
// and with what field of view.  One camera for the whole program.
//
// Only the camera preferences are built yet: the field of view and the
// rotation speed factor, which survive every reset of the camera.
#pragma once

// Field of view in degrees (kept in radians).
void GmCamSetFov(float degrees);
// Radians; 75 degrees until the preference is applied.
float GmCamGetFov();
// Rotation speed factor, never below 0.001; 1 until set.
void GmCamSetRotationSpeed(float factor);
float GmCamGetRotationSpeed();
