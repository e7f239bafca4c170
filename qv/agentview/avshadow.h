// Agent shadows.  Here, the shadow quality mode (0 to 4).
#pragma once
#include <stdint.h>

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

// A character's shadow (not built yet: creation logs "not built" and gives
// no shadow, so the model is drawn without one).
struct HShadow__;
typedef HShadow__* HShadow;
struct HModel__;
typedef HModel__* HModel;
struct MathVec3;
HShadow AvShadowCreate(HModel model, const MathVec3& position, bool focus);
// True when the model must not advance this frame.
bool AvShadowUpdate(HShadow shadow, HModel model, const MathVec3& position, uint32_t plane, float elapsed,
                    float scale, float distance);
void AvShadowClose(HShadow shadow);
void AvShadowFadeOut(HShadow shadow, float seconds);
