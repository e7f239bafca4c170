// Tournament window context: what the automated-tournament window remembers
// per tournament while the game-UI context lives.  Created, destroyed and
// reset by the game-UI context.
#pragma once

void AtnContextCreate();
void AtnContextDestroy();
void AtnContextReset();
