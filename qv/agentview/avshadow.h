// Agent shadows.  Here, the shadow quality mode (0 to 4).
#pragma once

// Another mode asserts; an unchanged mode is ignored.
void AvShadowSetMode(unsigned mode);
unsigned AvShadowGetMode();

// Ends a shadow-mode transition at the end of the frame.  Not built yet:
// logs "not built".
void AvShadowFinishTransition();
