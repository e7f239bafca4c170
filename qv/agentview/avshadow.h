// Agent shadows.  Here, the shadow quality mode (0 to 4).
#pragma once

// Another mode asserts; an unchanged mode is ignored.
void AvShadowSetMode(unsigned mode);
unsigned AvShadowGetMode();

// Ends a shadow-mode transition at the end of the frame.  Not built yet:
// logs "not built".
void AvShadowFinishTransition();

// The shadow layer's lifetime and the proximity transition around the
// focus agent.  Not built yet: each logs "not built".
void AvShadowInitialize();
void AvShadowShutdown();
void AvShadowProximityUpdate(unsigned agentId);

// A character's shadow fades out over the seconds (0: made opaque again).
// Not built yet: logs "not built".
struct HShadow__;
typedef HShadow__* HShadow;
void AvShadowFadeOut(HShadow shadow, float seconds);
