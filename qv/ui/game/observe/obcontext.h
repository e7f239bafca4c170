// Observer-mode context.  Created and destroyed with the game-UI context,
// which checks it at every reset.
#pragma once
#include <stdint.h>

void ObContextCreate();
void ObContextDestroy();
void ObContextCheck();
