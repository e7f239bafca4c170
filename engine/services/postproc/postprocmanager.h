// Post-processing: the frame's scene rendered into textures and full-screen
// effects composited over it.  The service runs only when the device
// supports it; otherwise the scene is drawn plainly.
#pragma once

// Switches post-processing on when the device supports it; whether it is on
// afterwards is PostProcIsEnabled.
void PostProcInitialize();
// Switches it off and releases its render targets.
void PostProcShutdown();
bool PostProcIsEnabled();
