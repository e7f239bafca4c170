// Cinematic client: the cinematics the game server plays.
#pragma once

// Ends a running cinematic on leaving a game server.  Not built yet: logs
// "not built" and changes nothing.
void CineCliReset();
