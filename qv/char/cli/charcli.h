// Character client: the per-context record of everything the game server
// reports about characters (charcliint.h), its reset on every map change and
// the messages sent for the controlled character.
#pragma once
#include <stdint.h>

struct CharClientContext;

enum : unsigned {
    CHAR_MSG_SEND_PREF_DATA = 0x4C,     // {u16 count <= 256; count bytes}
    CHAR_PREF_DATA_MAX_BYTES = 256,
};

// The current property context's character context (slot 11).
CharClientContext* CharCliGetContext();

// Clears the per-map state of the current context (the mission client calls
// it on every map change).  The explored map, the progress and tag bits, the
// score table and the title tiers are kept.
void CharCliReset();

// Sends the character's preference data to the game server, only while a
// character is controlled; otherwise nothing is sent.  Data above 256 bytes
// is refused with a log line.
void CharCliSendPrefData(unsigned bytes, const void* data);

// The agent id of the character the player controls (0: none).  The game
// server names it: control comes with the agent's entry or its server value
// (charcliobj.h).
uint32_t CharCliGetControlledAgent();

// The controlled character's name (null before the server named it).
const wchar_t* CharCliGetControlledName();
