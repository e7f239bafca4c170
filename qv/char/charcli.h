// Character client: what the rest of the client asks of the character the
// player controls in the game.  So far only the character's preference data
// on its way to the game server; the character records themselves (the
// players table, the controlled character's state) come with the character
// client's own build.
#pragma once
#include <stdint.h>

enum : unsigned {
    CHAR_MSG_SEND_PREF_DATA = 0x4C,     // {u16 count <= 256; count bytes}
    CHAR_PREF_DATA_MAX_BYTES = 256,
};

// Sends the character's preference data to the game server, only while a
// character is controlled; otherwise nothing is sent.  Data above 256 bytes
// is refused with a log line.
void CharCliSendPrefData(unsigned bytes, const void* data);

// The agent id of the character the player controls (0: none).  The game
// server names it when a character enters the game; the character client's
// message handlers set it.
uint32_t CharCliGetControlledAgent();
void CharCliSetControlledAgent(uint32_t agentId);

// The character client's context.  Its first field is the current
// character name (empty before a character was chosen); the rest comes with
// the character client's own build.
struct CharCliContext {
    wchar_t currentName[20];
};
// Interim until the character client is built: logs "not built" and
// returns null (no context).
const CharCliContext* CharCliGetContext();

// The character client's state on leaving a game server.  Not built yet:
// logs "not built" and changes nothing.
void CharCliReset();
