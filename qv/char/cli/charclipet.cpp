// Pets of the current map.
#include "qv/char/cli/charclipet.h"

#include <algorithm>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclion.h"

namespace {

// Keeps the pets in a vector sorted by agent, held in the shared character context, and tells the
// windows of each change by broadcast. Message handlers at the end pass into the Pet functions,
// which find a record by binary search, change it and then broadcast; the two CharCli readers copy
// records out. The search relies on the sort order and on one record per agent, which PetAdd
// maintains.
std::vector<PetRecord>::iterator PetLowerBound(std::vector<PetRecord>& pets, uint32_t agent) {
    return std::lower_bound(pets.begin(), pets.end(), agent,
                            [](const PetRecord& r, uint32_t key) { return r.agent < key; });
}

PetRecord* PetFind(uint32_t agent) {
    std::vector<PetRecord>& pets = CharCliGetContext()->petTable.pets;
    auto it = PetLowerBound(pets, agent);
    return it != pets.end() && it->agent == agent ? &*it : nullptr;
}

// The name is handed out as a pointer obtained from the record, so a caller that keeps it past a
// change to the pet must copy the text.
void PetCopy(const PetRecord& record, CharPetInfo* out) {
    *out = CharPetInfo{record.agent,  record.owner,  record.name.Get(), record.value3,
                       record.value4, record.aiMode, record.pairValue};
}

void PetBroadcastValue(unsigned msgId, uint32_t agent, uint32_t value) {
    // This record lives on the stack and its address is what is broadcast, so a receiver must copy
    // the values before returning.
    CharUiPetValue record = {agent, value};
    FrameBroadcastMessage(msgId, (uintptr_t)&record, 0);
}

bool PetRemoveRecord(uint32_t agent) {
    std::vector<PetRecord>& pets = CharCliGetContext()->petTable.pets;
    auto it = PetLowerBound(pets, agent);
    if (it == pets.end() || it->agent != agent)
        return false;
    pets.erase(it);
    // Sent after the erase, so a receiver that looks the agent up finds no pet.
    FrameBroadcastMessage(CHAR_UI_PET_REMOVE, agent, 0);
    return true;
}

}  // namespace

void PetAdd(uint32_t agent, uint32_t owner, const wchar_t* name, uint32_t value3, uint32_t value4, uint32_t aiMode) {
    std::vector<PetRecord>& pets = CharCliGetContext()->petTable.pets;
    auto it = PetLowerBound(pets, agent);
    if (it != pets.end() && it->agent == agent) {
        LogMsg(LOG_SEVERITY_WARNING, "PetAdd (agent %d, aiMode %d): Pet already added", (int)agent, (int)aiMode);
        return;
    }
    // Inserting at the lower bound keeps the order: 5 goes between 3 and 9. The returned iterator
    // replaces the old one, which the insertion invalidates.
    it = pets.insert(it, PetRecord());
    it->agent = agent;
    it->owner = owner;
    it->name.Set(name);
    it->value3 = value3;
    it->value4 = value4;
    it->aiMode = aiMode;
    // Sent once the fields are filled, so a receiver can already look up the whole record.
    PetBroadcastValue(CHAR_UI_PET_ADD, agent, aiMode);
}

void PetRemove(uint32_t agent) {
    if (!PetRemoveRecord(agent))
        LogMsg(LOG_SEVERITY_WARNING, "PetRemove (agent %d): Pet not added", (int)agent);
}

void PetRemoveQuiet(uint32_t agent) { PetRemoveRecord(agent); }

void PetRename(uint32_t agent, const wchar_t* name) {
    PetRecord* pet = PetFind(agent);
    if (!pet) {
        LogMsg(LOG_SEVERITY_WARNING, "PetRename (agent %d): Pet data not reported", (int)agent);
        return;
    }
    pet->name.Set(name);
    FrameBroadcastMessage(CHAR_UI_PET_RENAME, agent, 0);
}

void PetSetAiMode(uint32_t agent, uint32_t aiMode) {
    if (PetRecord* pet = PetFind(agent)) {
        pet->aiMode = aiMode;
        PetBroadcastValue(CHAR_UI_PET_AI_MODE, agent, aiMode);
    }
}

void PetSetPair(uint32_t agent, uint32_t value) {
    if (PetRecord* pet = PetFind(agent)) {
        pet->pairValue = value;
        PetBroadcastValue(CHAR_UI_PET_PAIR, agent, value);
    }
}

unsigned CharCliFindAgentEntry(unsigned* cursor, CharPetInfo* out) {
    const std::vector<PetRecord>& pets = CharCliGetContext()->petTable.pets;
    // Start the cursor at 0. It is a position, not an agent: an erase before it during a walk
    // makes the next pet be skipped.
    if (*cursor >= pets.size())
        return 0;
    PetCopy(pets[(*cursor)++], out);
    return 1;
}

unsigned CharCliLookupAgentRecord(uint32_t agent, CharPetInfo* out) {
    const PetRecord* pet = PetFind(agent);
    if (!pet)
        return 0;
    PetCopy(*pet, out);
    return 1;
}

// ---- message handlers ----

void CharCliOnPetAdd(uint32_t agent, uint32_t agent2, const wchar_t* text, uint32_t value, uint32_t value2,
                     uint32_t value3) {
    PetAdd(agent, agent2, text, value, value2, value3);
}

// An agent of 0x62 and 0x63 may be a hero or a pet: each module acts only
// on its own.
void CharCliOnAiModeSet(uint32_t agent, uint32_t value) {
    HeroSetAiMode(agent, value);
    PetSetAiMode(agent, value);
}

void CharCliOnPairValueSet(uint32_t agent, uint32_t agent2) {
    HeroSetPair(agent, agent2);
    PetSetPair(agent, agent2);
}

void CharCliOnPetRelease(uint32_t agent) { PetRemove(agent); }

void CharCliOnPetRename(uint32_t agent, const wchar_t* text) { PetRename(agent, text); }
