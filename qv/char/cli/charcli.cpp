// Character client: the context of property slot 11, its creation, reset and
// destruction, and the messages sent for the controlled character.
#include "qv/char/cli/charcli.h"

#include <math.h>
#include <new>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "net/msg/msgconn.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charclipet.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/char/cli/charcliskill.h"

namespace {

// Owns the life of the character context and gives other code its access to it. A static object
// registers the create and destroy functions for the property slot, and CharCliGetContext then
// finds the current context there. Message handlers reach tables indexed by server ids through the
// grow functions, which return null for a refused id. CharCliReset empties the per-map state in
// place, so the context keeps its address, while CharCliOnAgentForget drops the state of a single
// agent.
const char kCharCliSource[] = "qv\\char\\cli\\chcliapi";
const unsigned kCharSoundFadeMs = 500;

// Frees a vector's storage and drops its elements with their owned blocks.
template <class T, class A>
void CharFreeVector(std::vector<T, A>* v) {
    // The temporary takes the old storage and frees it; clear() would keep the capacity.
    std::vector<T, A>().swap(*v);
}

// The record is built by placement new in a MemAlloc block, so it needs an explicit destructor
// call and MemFree, not delete. The null pointer lets a later call return early and
// CharCliOnAcctNameDataCreate build a new record.
void CharAcctNameFree(CharClientContext* context) {
    if (!context->acctNameData)
        return;
    context->acctNameData->~AcctNameData();
    MemFree(context->acctNameData);
    context->acctNameData = nullptr;
}

void CharSoundsStop(CharClientContext* context) {
    for (HSound sound : context->playedSounds) {
        if (!sound)
            continue;
        SoundStop(sound, kCharSoundFadeMs);
        HandleClose(sound);
    }
    // Emptied so that a later call cannot stop or close the same handles again.
    context->playedSounds.Clear();
}

// Grows a table by id to include index (zero-filled new entries), refusing
// an index at or past its limit with a log line.
// The tables are indexed by ids a server sends: their storage comes from
// the heap's try-form (CharTryAlloc), and storage it cannot give is a
// refused id, never an exception out of a message handler.
template <class T, class A>
T* CharTableGrow(std::vector<T, A>* table, uint32_t index, uint32_t limit, const char* caller, const char* what) {
    // Tested before any growth, so a huge id from the server cannot ask for a huge table.
    if (index >= limit) {
        LogMsg(LOG_SEVERITY_WARNING, "%s: %s %u refused: ids stay below %u", caller, what, index, limit);
        return nullptr;
    }
    // A table of 3 entries asked for index 7 grows to 8; an index already inside changes nothing.
    // Growth can move the entries, so earlier pointers into the table are good only until the next
    // growth.
    if (index >= table->size()) {
        try {
            table->resize((size_t)index + 1);
        } catch (const std::bad_alloc&) {
            LogMsg(LOG_SEVERITY_WARNING, "%s: no memory for %s %u", caller, what, index);
            return nullptr;
        }
    }
    return &(*table)[index];
}

struct CharPropRegistration {
    // Runs during static initialization, before main, so nothing has to call the registration by
    // hand. It must not rely on static objects of other source files, whose order is not fixed.
    CharPropRegistration() {
        PropRegisterCreate(PROP_SLOT_CHAR, CharCliContextCreate);
        PropRegisterDestroy(PROP_SLOT_CHAR, CharCliContextDestroy);
    }
};
const CharPropRegistration s_charRegistration;

}  // namespace

// ---- owned texts ----------------------------------------------------------
void CharText::Set(const wchar_t* text) {
    // Null leaves no block at all, while an empty string gets a block holding just the terminator.
    if (!text) {
        Free();
        return;
    }
    SetCount(text, StrLen(text));
}

void CharText::SetCount(const wchar_t* text, unsigned count) {
    wchar_t* block = (wchar_t*)MemAlloc(((size_t)count + 1) * sizeof(wchar_t), 0, kCharCliSource, __LINE__);
    // With a count of 0 nothing is read, so text may then be null.
    if (count)
        memcpy(block, text, (size_t)count * sizeof(wchar_t));
    block[count] = 0;
    // The old block goes only after the copy, so text may point into the text being replaced.
    Free();
    m_text = block;
}

void CharText::Free() {
    if (m_text)
        MemFree(m_text);
    m_text = nullptr;
}

// Infinite x and y mark that there is no position. Zeroed memory would read as the point 0, 0, so
// both creation and reset call this.
void CharPositionSetNone(CharPosition* position) {
    position->x = INFINITY;
    position->y = INFINITY;
    position->plane = 0;
    position->value = 0;
}

// ---- context ----------------------------------------------------------------
uintptr_t CharCliContextCreate() {
    void* block = MemAlloc(sizeof(CharClientContext), MEM_FLAG_ZERO, kCharCliSource, __LINE__);
    CharClientContext* context = new (block) CharClientContext;
    CharPositionSetNone(&context->partyFlag);
    CharPositionSetNone(&context->lastSentPosition);
    AgentDefRegister(QV_AGENTDEF_CHAR, CharCliCreateCharObject);
    return (uintptr_t)context;
}

void CharCliContextDestroy(uintptr_t value) {
    CharClientContext* context = (CharClientContext*)value;
    if (!context)
        return;
    // Both helpers read members of the context, so they must run before its destructor.
    CharAcctNameFree(context);
    CharSoundsStop(context);
    // The members go in the reverse of their declaration order; charList
    // unlinks its objects without freeing them.
    context->~CharClientContext();
    MemFree(context);
}

CharClientContext* CharCliGetContext() {
    CharClientContext* context = (CharClientContext*)PropGet(PROP_SLOT_CHAR);
    // Null is still returned after the assertion, for callers such as CharCliReset that test it.
    if (!context)
        AssertFail("context", __FILE__, __LINE__);
    return context;
}

// Clears member by member, because parts of the context outlive a map change. A new per-map member
// therefore needs its own line here, or its old value carries over into the next map.
void CharCliReset() {
    CharClientContext* context = CharCliGetContext();
    if (!context)
        return;
    // 1-3: account name, pieces being received, agents' pools and displays.
    CharAcctNameFree(context);
    context->accumPlayerText.Clear();
    context->accumAgentText.Clear();
    context->accumIntList[0].Clear();
    context->accumIntList[1].Clear();
    context->accumMapInitData.Clear();
    memset(context->accumMapInitDims, 0, sizeof(context->accumMapInitDims));
    context->accumMapInitOffset = 0;
    context->accumRecords.Clear();
    context->accumScoreData.Clear();
    context->agentPoolArray.Clear();
    context->npcDisplayArray.Clear();
    CharPositionSetNone(&context->partyFlag);
    // 4-5: attributes, value texts, effects, challenges, requested files,
    // keyed texts, listed agents, heroes, key values, morale, observer.
    context->attribState.Clear();
    CharFreeVector(&context->valueTextList);
    context->buffState.Clear();
    context->challengeCurrent = 0;
    CharFreeVector(&context->challengeSortArray);
    context->clientFlags = 0;
    context->requestedFileIds.Clear();
    memset(context->pendingActionArgs, 0, sizeof(context->pendingActionArgs));
    CharFreeVector(&context->keyedTextArray);
    context->listedAgents.Clear();
    context->heroPool.Clear();
    context->keyValueArray.Clear();
    context->moraleTable.Clear();
    context->pendingSourceAgent = 0;
    context->observer.Reset();
    // 6: the controlled character.
    CharPositionSetNone(&context->lastSentPosition);
    context->pendingStat = 0;
    context->playerControlledId = 0;
    // Only the pointer is dropped; the object is not freed here. CharCliSendPrefData tests this
    // pointer and sends nothing while it is null.
    context->playerControlledChar = nullptr;
    context->playerControlledValue = 0;
    context->playerUiState = 0;
    context->charCreateValue = 0;
    context->playerTeamToken = 0;
    context->playerControlledName.Free();
    // 7: pets, professions, skills.
    context->petTable.Clear();
    context->professionArray.Clear();
    context->skillAdrenalineUpdateArray.Clear();
    context->skillBarState.Clear();
    context->skillCopies.Clear();
    // 8: sounds started at map points fade out.
    CharSoundsStop(context);
    // 9-10: statistics and the tables by id.
    memset(context->stat, 0, sizeof(context->stat));
    memset(context->factionValue, 0, sizeof(context->factionValue));
    context->statVisibility = 0;
    // Frees the entries themselves, so no pointer got from the grow functions may be kept across a
    // reset.
    CharFreeVector(&context->agentTable);
    CharFreeVector(&context->markers);
    CharFreeVector(&context->monsterClasses);
    CharFreeVector(&context->players);
    CharFreeVector(&context->titles);
    context->effectValueA = 0;
    context->effectValueB = 0;
}

// Each store keyed by agent id has to be told, or a later agent given the same id could inherit
// old state. The agentTable entry and the agent lists are cleared by CharCliOnAgentRemove.
void CharCliOnAgentForget(uint32_t agent) {
    CharClientContext* context = CharCliGetContext();
    AttribStateRemove(agent);
    BuffStateRemoveAgent(agent);
    HeroDeactivateQuiet(agent);
    PetRemoveQuiet(agent);
    ProfessionRemove(agent);
    SkillBarRemove(agent);
    TArray<CharKeyValue>& pairs = context->keyValueArray;
    for (unsigned i = 0; i < pairs.Count(); ++i) {
        if (pairs[i].key != agent)
            continue;
        // The last pair fills the gap, so order is not kept: removing key 4 from 4, 7, 9 leaves 9,
        // 7. The search ends at the first match, so an agent is expected to have one pair at most.
        pairs[i] = pairs[pairs.Count() - 1];
        pairs.Truncate(pairs.Count() - 1);
        break;
    }
}

AgentEntry* CharCliAgentEntryGrow(CharClientContext* context, uint32_t agentId, const char* caller) {
    return CharTableGrow(&context->agentTable, agentId, AGENT_ID_LIMIT, caller, "agent");
}

AgentPools* CharCliAgentPoolsGrow(CharClientContext* context, uint32_t agentId, const char* caller) {
    if (agentId >= AGENT_ID_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "%s: agent %u refused: ids stay below %u", caller, agentId,
               (unsigned)AGENT_ID_LIMIT);
        return nullptr;
    }
    // Taken before growing so that only new elements are set up: with 3 elements and agent 7, the
    // loop covers 3 to 7. An agent already inside keeps its pools, as the loop then does nothing.
    const unsigned old = context->agentPoolArray.Count();
    AgentPools* entry = context->agentPoolArray.TryGrowToIndex(agentId);
    if (!entry) {
        LogMsg(LOG_SEVERITY_WARNING, "%s: no memory for the pools of agent %u", caller, agentId);
        return nullptr;
    }
    // New elements: each pool full at 1.0 of 1.0, resting; no status.
    for (unsigned i = old; i < context->agentPoolArray.Count(); ++i) {
        AgentPools& pools = context->agentPoolArray[i];
        // A pool left at zero would have a maximum of 0, and CharPoolUpdate would cap any growth
        // there.
        for (CharPool& pool : pools.pools)
            CharPoolInit(&pool);
        pools.statusFlags = 0;
    }
    return entry;
}

// Growth may move all the players, which is why CharCliOnPlayerLink indexes the table again
// afterwards instead of keeping an entry pointer.
PlayerEntry* CharCliPlayerGrow(CharClientContext* context, uint32_t playerId, const char* caller) {
    return CharTableGrow(&context->players, playerId, CHAR_PLAYER_ID_LIMIT, caller, "player");
}

MapMarker* CharCliMarkerGrow(CharClientContext* context, uint32_t markerId, const char* caller) {
    return CharTableGrow(&context->markers, markerId, CHAR_MARKER_ID_LIMIT, caller, "marker");
}

MonsterClass* CharCliMonsterClassGrow(CharClientContext* context, uint32_t index, const char* caller) {
    return CharTableGrow(&context->monsterClasses, index, CHAR_MONSTER_CLASS_LIMIT, caller, "monster class");
}

TitleEntry* CharCliTitleGrow(CharClientContext* context, uint32_t index, const char* caller) {
    return CharTableGrow(&context->titles, index, CHAR_TITLE_LIMIT, caller, "title");
}

// The text stays owned by the context: CharCliReset frees it, so callers must not hold the pointer
// across a map change.
const wchar_t* CharCliGetControlledName() {
    CharClientContext* context = CharCliGetContext();
    return context ? context->playerControlledName.Get() : nullptr;
}

// ---- controlled character ------------------------------------------------
void CharCliSendPrefData(unsigned bytes, const void* data) {
    // Size and pointer must agree: 0 bytes with null passes as empty data, while 0 bytes with a
    // pointer, or bytes with null, asserts.
    if (!(bytes || !data) || (bytes && !data)) {
        AssertFail("bytes || !data", __FILE__, __LINE__);
        return;
    }
    const CharClientContext* context = CharCliGetContext();
    if (!context || !context->playerControlledChar)
        return;
    // Comes after the test for a controlled character, so oversized data is logged only when it
    // would have been sent. 256 bytes pass and 257 are refused whole, not cut short.
    if (bytes > CHAR_PREF_DATA_MAX_BYTES) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCli: character preferences of %u bytes not sent (at most %u)", bytes,
               (unsigned)CHAR_PREF_DATA_MAX_BYTES);
        return;
    }
    CharMsgSendPrefData(bytes, data);
}
