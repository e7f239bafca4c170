// Character client: the players of the current map by PlayerId, and the
// local player's controlled agent.  A PlayerId never carries the class base
// bits (0xF0000000): an id that does is a caller's fault (asserted) and
// answers as an unknown player.
#pragma once
#include <stdint.h>

struct PlayerEntry;

// The local player's agent (the mission client's player id; 0 when that is
// 0 or the player has no agent).  Grows the players table to the id.
uint32_t CharCliAgentGetControlled();
uint32_t CharCliGetPlayerAgentId(uint32_t playerId);
// The player's eight-word record (null for an id the table cannot hold).
const uint32_t* CharCliGetPlayerData(uint32_t playerId);
// The player's name (the controlled player's own name first); null beyond
// the table.
const wchar_t* CharCliGetPlayerName(unsigned playerId);
// The plain name; null beyond the table (two entry points of one call).
const wchar_t* CharCliGetPlayerAltName(uint32_t playerId);
const wchar_t* CharCliGetPlayerAltName2(uint32_t playerId);
// The tail record of the player the entry links to (null when either id is
// beyond the table).
const PlayerEntry* CharCliGetPlayerEntry(uint32_t playerId);
uint32_t CharCliGetPlayerTitleId(uint32_t playerId);
// The first player from 1 upward whose plain name equals the text (case
// matters); 0 for none, a null text or a table of at most one entry.
uint32_t CharCliFindPlayerByName(const wchar_t* name);
// Bit 11 of the controlled player's flags.
unsigned CharCliIsControlledFlag11();
