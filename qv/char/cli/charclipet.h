// Pets of the current map: owner, name, the server's values, AI mode and
// pair value, kept per pet agent.
#pragma once
#include <stdint.h>

enum : unsigned {
    CHAR_UI_PET_ADD = 0x10000049,       // CharUiPetValue {agent, aiMode}
    CHAR_UI_PET_REMOVE = 0x1000004a,    // the agent as first parameter
    CHAR_UI_PET_AI_MODE = 0x1000004b,   // CharUiPetValue {agent, aiMode}
    CHAR_UI_PET_PAIR = 0x1000004c,      // CharUiPetValue {agent, value}
    CHAR_UI_PET_RENAME = 0x100000ab,    // the agent as first parameter
};

struct CharUiPetValue { uint32_t agent; uint32_t value; };

// A pet's record as the windows read it; the name stays valid until the
// pet changes.
struct CharPetInfo {
    uint32_t agent;
    uint32_t owner;
    const wchar_t* name;
    uint32_t value3;
    uint32_t value4;
    uint32_t aiMode;
    uint32_t pairValue;
};

void PetAdd(uint32_t agent, uint32_t owner, const wchar_t* name, uint32_t value3, uint32_t value4, uint32_t aiMode);
void PetRemove(uint32_t agent);
// As PetRemove without the log line for a missing pet (a forgotten agent).
void PetRemoveQuiet(uint32_t agent);
void PetRename(uint32_t agent, const wchar_t* name);
void PetSetAiMode(uint32_t agent, uint32_t aiMode);
void PetSetPair(uint32_t agent, uint32_t value);
// The record at the cursor, advancing it; 0 at the end.
unsigned CharCliFindAgentEntry(unsigned* cursor, CharPetInfo* out);
// The pet's record; 0 when the agent is no pet.
unsigned CharCliLookupAgentRecord(uint32_t agent, CharPetInfo* out);
