// Character client: the players of the current map by player id.
#pragma once

// The player's name (the controlled player's own name first); null beyond
// the table.
const wchar_t* CharCliGetPlayerName(unsigned playerId);
