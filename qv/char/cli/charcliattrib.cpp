// Attributes of character agents.
#include "qv/char/cli/charcliattrib.h"

#include <string.h>

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qv/char/charclimsg.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/const/constattrib.h"
#include "qv/mission/cli/missioncli.h"

namespace {

// Records are kept sorted by agent id, so this gives both the place where an agent's record is and
// the place where a new one must go. It may return end() or a record of a higher agent, so callers
// compare the id before using it.
std::vector<AttribState>::iterator AttribLowerBound(std::vector<AttribState>& states, uint32_t agent) {
    return std::lower_bound(states.begin(), states.end(), agent,
                            [](const AttribState& s, uint32_t key) { return s.agent < key; });
}

// The pointer goes into the vector itself. Creating or removing any agent's state can move the
// records, so it must not be held across either.
AttribState* AttribFind(uint32_t agent) {
    std::vector<AttribState>& states = CharCliGetContext()->attribState.records;
    auto it = AttribLowerBound(states, agent);
    return it != states.end() && it->agent == agent ? &*it : nullptr;
}

// The state of a server message's agent, or null with a log line.
AttribState* AttribFindFromServer(const char* operation, uint32_t agent) {
    AttribState* state = AttribFind(agent);
    if (!state)
        LogMsg(LOG_SEVERITY_WARNING, "%s (agent %u): no attribute state", operation, agent);
    return state;
}

// The state the player's side names; its absence is a caller's fault.
AttribState* AttribFindAsserted(uint32_t agent) {
    AttribState* state = AttribFind(agent);
    if (!state)
        AssertFail("attribState", __FILE__, __LINE__);
    return state;
}

// Attribute ids index the fixed array in the state, so an id from a message has to pass here
// before it is used.
bool AttribIdFromServer(const char* operation, uint32_t agent, uint32_t attrib) {
    if (attrib < CHAR_ATTRIBS)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "%s (agent %u, attrib %u): no such attribute", operation, agent, attrib);
    return false;
}

// The record lives on this stack frame, so handlers must copy what they want to keep. The value is
// a point count for the points messages and an attribute id for CHAR_UI_ATTRIB_REMOVED.
void AttribBroadcastValue(unsigned msgId, uint32_t agent, int32_t value) {
    CharUiAttribValue record = {agent, value};
    FrameBroadcastMessage(msgId, (uintptr_t)&record, 0);
}

// Handlers get a pointer to the live entry, not a snapshot, so it has to be filled in completely
// before this call.
void AttribBroadcastEntry(uint32_t agent, const AttribEntry* entry) {
    CharUiAttribEntry record = {agent, entry};
    FrameBroadcastMessage(CHAR_UI_ATTRIB_ENTRY, (uintptr_t)&record, 0);
}

// Released numbers are used again, last released first, before a new one is drawn. With 2 and 3
// released in that order and nextSequence at 5, the next calls give 3, 2 and then 5.
uint32_t AttribNewSequence(AttribState* state) {
    if (!state->freeSequences.empty()) {
        const uint32_t sequence = state->freeSequences.back();
        state->freeSequences.pop_back();
        return sequence;
    }
    return state->nextSequence++;
}

// Applies a predicted change to the entry and the point pool. The clamped deltas are written back
// into the change, so that AttribUndo later reverses what was really applied. Value moves by the
// same amount as baseValue, which keeps the difference between them. Costs are not updated here;
// callers follow with AttribRecomputeCosts.
void AttribApply(AttribState* state, AttribMod* mod) {
    AttribEntry* entry = &state->attrib[mod->attrib];
    if (mod->deltaBase < 0 && entry->baseValue + mod->deltaBase < 0)
        mod->deltaBase = -entry->baseValue;
    // With 5 points available and a delta of -7, the delta becomes -5 and the pool ends at 0;
    // undoing it then gives back 5, not 7.
    if (mod->deltaPoints < 0 && state->attribPointsAvail + mod->deltaPoints < 0)
        mod->deltaPoints = -state->attribPointsAvail;
    entry->baseValue += mod->deltaBase;
    entry->value += mod->deltaBase;
    state->attribPointsAvail += mod->deltaPoints;
    ASSERT(entry->baseValue >= 0);
    ASSERT(state->attribPointsAvail >= 0);
    AttribBroadcastValue(CHAR_UI_ATTRIB_POINTS, state->agent, state->attribPointsAvail);
}

// Subtracts the stored deltas, with each result held at zero or above. The change stays in the
// pending list; the caller must remove it and release its sequence, or it would be applied again
// with the next server value.
void AttribUndo(AttribState* state, const AttribMod& mod) {
    AttribEntry* entry = &state->attrib[mod.attrib];
    entry->baseValue = std::max(0, entry->baseValue - mod.deltaBase);
    entry->value = std::max(0, entry->value - mod.deltaBase);
    state->attribPointsAvail = std::max(0, state->attribPointsAvail - mod.deltaPoints);
    AttribBroadcastValue(CHAR_UI_ATTRIB_POINTS, state->agent, state->attribPointsAvail);
}

// Undoes every pending change, oldest first, releasing its sequence.
void AttribUndoAll(AttribState* state) {
    for (const AttribMod& mod : state->mods) {
        state->freeSequences.push_back(mod.sequence);
        AttribUndo(state, mod);
    }
    state->mods.clear();
}

// Whether the agent may raise the attribute: its profession is one of the
// agent's, and a primary attribute only of the primary profession.
bool AttribAllowed(uint32_t agent, uint32_t attrib) {
    const uint32_t profession = ConstAttribGetProfession(attrib);
    if (!profession || !ProfessionHas(agent, profession))
        return false;
    return profession == ProfessionGetPrimary(agent) || !ConstAttribIsPrimary(attrib);
}

// Prices follow baseValue, not value: an entry with base 3 and value 5 is priced as rank 3. A
// raiseCost of -1 marks an attribute that cannot be raised, which AttribRaise checks for.
void AttribRecomputeCosts(const AttribState* state, AttribEntry* entry) {
    const unsigned level = (unsigned)std::max(0, entry->baseValue);
    if (level >= CHAR_ATTRIB_RANKS) {
        // Past the point table: the level stands, but it cannot be bought
        // or sold here.
        LogMsg(LOG_SEVERITY_WARNING, "Attribute %u of agent %u: level %u is past the point table", entry->attribId,
               state->agent, level);
        entry->refund = 0;
        entry->raiseCost = -1;
        return;
    }
    entry->refund = (int32_t)CharDataAttribPointsForRank(level);
    entry->raiseCost = (int32_t)CharDataAttribPointsNextRank(level);
    // Only raising is barred. The refund stays, so ranks in an attribute the agent may no longer
    // raise can still be lowered for their points.
    if (!AttribAllowed(state->agent, entry->attribId))
        entry->raiseCost = -1;
}

// Stores server values, then puts the pending changes for this attribute back on top in the order
// they were made. Server base 4 and value 6 with one pending raise show as 5 and 7. The point pool
// is left alone, since AttribSetPointsAvail does the same for points.
void AttribSetEntry(AttribState* state, uint32_t attrib, int32_t base, int32_t value) {
    AttribEntry* entry = &state->attrib[attrib];
    entry->attribId = attrib;
    entry->baseValue = base;
    entry->value = value;
    for (AttribMod& mod : state->mods) {
        if (mod.attrib != attrib)
            continue;
        // A server base of 0 with a pending -1 turns the delta into 0, so a later undo does not
        // add a rank that was never taken.
        if (mod.deltaBase < 0 && entry->baseValue + mod.deltaBase < 0)
            mod.deltaBase = -entry->baseValue;
        entry->baseValue += mod.deltaBase;
        entry->value += mod.deltaBase;
    }
    AttribRecomputeCosts(state, entry);
}

// Keeps the list ascending and free of duplicates, which the binary search in AttribInList depends
// on.
void AttribListInsert(AttribState* state, uint32_t attrib) {
    auto it = std::lower_bound(state->attribList.begin(), state->attribList.end(), attrib);
    if (it == state->attribList.end() || *it != attrib)
        state->attribList.insert(it, attrib);
}

bool AttribInList(const AttribState* state, uint32_t attrib) {
    return std::binary_search(state->attribList.begin(), state->attribList.end(), attrib);
}

bool AttribChapterShown(uint32_t profession, uint32_t mask) {
    const uint32_t chapter = ProfessionGetChapter(profession);
    // The range check comes first because shifting a 32-bit value by 32 or more is undefined.
    // Chapter 2 tests the mask bit with value 4.
    return chapter < 32 && (mask & (1u << chapter));
}

// Adds the missing attributes of a profession (primary ones only for the
// primary profession).
void AttribAddProfession(AttribState* state, uint32_t profession, bool primary) {
    unsigned cursor = 0;
    for (;;) {
        // The cursor carries the search position from one call to the next; an id of CHAR_ATTRIBS
        // or above ends the search.
        const uint32_t attrib = ConstAttribFindByProfession(profession, &cursor);
        if (attrib >= CHAR_ATTRIBS)
            break;
        if ((!primary && ConstAttribIsPrimary(attrib)) || AttribInList(state, attrib))
            continue;
        AttribListInsert(state, attrib);
        const AttribEntry& old = state->attrib[attrib];
        // Runs the stored numbers through AttribSetEntry to fill in the id and the costs before
        // the entry is broadcast. The reference names the same entry, but both numbers are passed
        // by value, so the rewrite cannot disturb them.
        AttribSetEntry(state, attrib, old.baseValue, old.value);
        AttribBroadcastEntry(state->agent, &state->attrib[attrib]);
    }
}

// Brings the attribute list in line with the agent's professions: first drops entries that no
// longer belong, then adds those missing. Changes are announced one by one.
void AttribRevalidateState(AttribState* state) {
    const uint32_t agent = state->agent;
    const uint32_t primary = ProfessionGetPrimary(agent);
    const uint32_t secondary = CharCliGetSecondaryProfession(agent);
    uint32_t mask = 0xFFFFFFFFu;
    // The chapter masks apply to the controlled agent alone; for others all 32 bits stay set.
    if (agent && agent == CharCliAgentGetControlled())
        mask = (ProfessionGetValue(agent) & 1) ? MissionCliGetChapterMask2() : MissionCliGetChapterMask1();

    // Walks from the back so that erasing an element moves only those already visited. The test
    // before the decrement also covers an empty list, where an unsigned index would wrap.
    for (size_t i = state->attribList.size(); i-- > 0;) {
        const uint32_t attrib = state->attribList[i];
        const uint32_t profession = ConstAttribGetProfession(attrib);
        const bool kept = AttribAllowed(agent, attrib) && AttribChapterShown(profession, mask);
        const AttribEntry& entry = state->attrib[attrib];
        // An attribute that still has a base or a value stays listed even if the profession no
        // longer allows it; otherwise its ranks would vanish from the list.
        if (kept || entry.baseValue || entry.value)
            continue;
        state->attribList.erase(state->attribList.begin() + i);
        AttribBroadcastValue(CHAR_UI_ATTRIB_REMOVED, agent, (int32_t)attrib);
    }
    if (primary && primary < PROFESSION_NONE && AttribChapterShown(primary, mask))
        AttribAddProfession(state, primary, true);
    if (secondary && secondary < PROFESSION_NONE && AttribChapterShown(secondary, mask))
        AttribAddProfession(state, secondary, false);
}

}  // namespace

// ---- server side ----

void AttribStateCreate(uint32_t agent, int32_t pointsAvail, uint32_t pointsTotal) {
    std::vector<AttribState>& states = CharCliGetContext()->attribState.records;
    auto it = AttribLowerBound(states, agent);
    if (it != states.end() && it->agent == agent) {
        LogMsg(LOG_SEVERITY_WARNING, "AttribStateCreate (agent %u): the agent already has an attribute state",
               agent);
        return;
    }
    // Inserting at the lower bound keeps the records sorted. The new state lists no attributes
    // until values are set or the state is revalidated.
    it = states.insert(it, AttribState());
    it->agent = agent;
    it->attribPointsAvail = std::max(0, pointsAvail);
    it->attribPointsTotal = pointsTotal;
}

void AttribStateRemove(uint32_t agent) {
    std::vector<AttribState>& states = CharCliGetContext()->attribState.records;
    auto it = AttribLowerBound(states, agent);
    if (it != states.end() && it->agent == agent)
        states.erase(it);
}

// The server's count is taken as not including the pending changes, so each is charged again in
// order. With 10 points and pending deltas of -3 and -9, the pool goes to 7, the second delta is
// cut to -7 and the pool ends at 0.
void AttribSetPointsAvail(uint32_t agent, int32_t points) {
    AttribState* state = AttribFindFromServer("AttribSetPointsAvail", agent);
    if (!state)
        return;
    state->attribPointsAvail = std::max(0, points);
    for (AttribMod& mod : state->mods) {
        if (mod.deltaPoints < 0 && state->attribPointsAvail + mod.deltaPoints < 0)
            mod.deltaPoints = -state->attribPointsAvail;
        state->attribPointsAvail += mod.deltaPoints;
    }
    ASSERT(state->attribPointsAvail >= 0);
    AttribBroadcastValue(CHAR_UI_ATTRIB_POINTS, agent, state->attribPointsAvail);
}

void AttribSetPointsTotal(uint32_t agent, uint32_t value) {
    AttribState* state = AttribFindFromServer("AttribSetPointsTotal", agent);
    if (!state)
        return;
    state->attribPointsTotal = value;
    AttribBroadcastValue(CHAR_UI_ATTRIB_TOTAL, agent, (int32_t)value);
}

// The entry is listed and broadcast before the revalidation, so an attribute with zero values that
// the agent may not have is announced and then removed again.
void AttribSetOne(uint32_t agent, uint32_t attrib, int32_t base, int32_t value) {
    AttribState* state = AttribFindFromServer("AttribSetOne", agent);
    if (!state || !AttribIdFromServer("AttribSetOne", agent, attrib))
        return;
    AttribListInsert(state, attrib);
    AttribSetEntry(state, attrib, base, value);
    AttribBroadcastEntry(agent, &state->attrib[attrib]);
    AttribRevalidateState(state);
}

void AttribSetAll(uint32_t agent, unsigned count, const uint32_t* attribs, const int32_t* bases,
                  const int32_t* values) {
    AttribState* state = AttribFindFromServer("AttribSetAll", agent);
    if (!state)
        return;
    // All ids are checked before anything changes, so one bad id leaves the whole state as it was.
    for (unsigned i = 0; i < count; ++i)
        if (!AttribIdFromServer("AttribSetAll", agent, attribs[i]))
            return;
    // Undoing must come before the wipe: it returns the points of pending changes to the pool, and
    // with no changes left AttribSetEntry below stores the server's values as they are.
    AttribUndoAll(state);
    memset(state->attrib, 0, sizeof(state->attrib));
    state->attribList.clear();
    for (unsigned i = 0; i < count; ++i) {
        AttribListInsert(state, attribs[i]);
        AttribSetEntry(state, attribs[i], bases[i], values[i]);
        AttribBroadcastEntry(agent, &state->attrib[attribs[i]]);
    }
    AttribRevalidateState(state);
}

// An answer removes the prediction instead of keeping it, because the server's own values carry
// the result. Take base 4 with a pending raise, shown as 5: if the server's base 5 comes first it
// shows as 6, and the answer brings it to 5; if the answer comes first, it shows 4 until the 5
// arrives.
void AttribConfirm(uint32_t agent, uint32_t sequence) {
    AttribState* state = AttribFind(agent);
    if (!state)
        return;
    // The empty test must stay first, since front() on an empty vector is undefined. Answers have
    // to come in the order the changes were made.
    if (state->mods.empty() || state->mods.front().sequence != sequence) {
        // The server broke the order: predictions can no longer be matched
        // to answers, so all are dropped and its next values stand alone.
        LogMsg(LOG_SEVERITY_WARNING,
               "AttribConfirm (agent %u, sequence %u): not the oldest pending change; %u pending changes undone",
               agent, sequence, (unsigned)state->mods.size());
        AttribUndoAll(state);
        return;
    }
    // A copy, because the erase below destroys the element while its sequence is still needed.
    const AttribMod mod = state->mods.front();
    AttribUndo(state, mod);
    state->mods.erase(state->mods.begin());
    state->freeSequences.push_back(mod.sequence);
}

void AttribRevalidate(uint32_t agent) {
    if (AttribState* state = AttribFindFromServer("AttribRevalidate", agent))
        AttribRevalidateState(state);
}

// Unlike the other lookups, a missing state is a normal result here and is neither logged nor
// asserted.
bool AttribHasState(uint32_t agent) { return AttribFind(agent) != nullptr; }

// ---- player side ----

void AttribLower(uint32_t agent, uint32_t attrib) {
    AttribState* state = AttribFindAsserted(agent);
    if (!state)
        return;
    if (attrib >= CHAR_ATTRIBS) {
        AssertFail("attrib < arrsize(attribState->attrib)", __FILE__, __LINE__);
        return;
    }
    AttribEntry* entry = &state->attrib[attrib];
    // At base 0 there is nothing to sell, so no change is queued and nothing is sent.
    if (!entry->baseValue)
        return;
    // The refund must be read before the change is applied, because AttribRecomputeCosts replaces
    // it with the price of the lower rank.
    state->mods.push_back(AttribMod{AttribNewSequence(state), attrib, -1, entry->refund});
    AttribMod* mod = &state->mods.back();
    AttribApply(state, mod);
    // Has to follow AttribApply, as the costs depend on the new base, and precede the broadcast,
    // as handlers read them from the entry.
    AttribRecomputeCosts(state, entry);
    AttribBroadcastEntry(agent, entry);
    CharMsgSendAttribLower(agent, mod->sequence, attrib);
}

// Mirrors AttribLower with the signs turned round: the rank shows at once, the points leave the
// pool, and the change stays pending until AttribConfirm or AttribUndoAll removes it.
void AttribRaise(uint32_t agent, uint32_t attrib) {
    AttribState* state = AttribFindAsserted(agent);
    if (!state)
        return;
    if (attrib >= CHAR_ATTRIBS) {
        AssertFail("attrib < arrsize(attribState->attrib)", __FILE__, __LINE__);
        return;
    }
    AttribEntry* entry = &state->attrib[attrib];
    // The pool already has pending raises taken out. With 5 points and a cost of 4, one raise
    // leaves 1, and a second costing more than 1 is refused without waiting for the server.
    if (entry->raiseCost == 0 || entry->raiseCost == -1 || entry->raiseCost > state->attribPointsAvail)
        return;
    state->mods.push_back(AttribMod{AttribNewSequence(state), attrib, 1, -entry->raiseCost});
    AttribMod* mod = &state->mods.back();
    AttribApply(state, mod);
    AttribRecomputeCosts(state, entry);
    AttribBroadcastEntry(agent, entry);
    CharMsgSendAttribRaise(agent, mod->sequence, attrib);
}

// Sends the request without predicting anything; the local state stays as it is until server
// messages change it.
void AttribSendTemplate(uint32_t agent, unsigned count, const uint32_t* attribs, const uint32_t* values) {
    if (AttribFindAsserted(agent))
        CharMsgSendAttribSetAll(agent, count, attribs, values);
}

// Start with the cursor at 0 and call until null to get the listed entries in ascending id order.
// The cursor is a list position, so a change to the list between calls can skip or repeat an
// entry.
const AttribEntry* CharCliGetAttributes(uint32_t agent, unsigned* cursor) {
    AttribState* state = AttribFindAsserted(agent);
    if (!state || *cursor >= state->attribList.size())
        return nullptr;
    return &state->attrib[state->attribList[(*cursor)++]];
}

// Also returns entries that are not in the attribute list, so a result does not mean that the
// agent has the attribute.
const AttribEntry* CharCliGetAttribute(uint32_t agent, uint32_t attrib) {
    AttribState* state = AttribFindAsserted(agent);
    if (!state)
        return nullptr;
    if (attrib >= CHAR_ATTRIBS) {
        AssertFail("attrib < arrsize(attribState->attrib)", __FILE__, __LINE__);
        return nullptr;
    }
    return &state->attrib[attrib];
}

// Includes the effect of pending changes, so it can differ from the last count the server sent.
int32_t CharCliGetAttributePoints(uint32_t agent) {
    AttribState* state = AttribFindAsserted(agent);
    return state ? state->attribPointsAvail : 0;
}

uint32_t CharCliGetAttributeInfo(uint32_t agent) {
    AttribState* state = AttribFindAsserted(agent);
    return state ? state->attribPointsTotal : 0;
}

// ---- message handlers ----

void CharCliOnAttribChangeAck(uint32_t agent, uint32_t value) { AttribConfirm(agent, value); }

// The count arrives unsigned; one such as 0xFFFFFFFF turns into -1 here, and AttribStateCreate
// raises it to 0.
void CharCliOnAttribStateCreate(uint32_t agent, uint32_t value, uint32_t value2) {
    AttribStateCreate(agent, (int32_t)value, value2);
}

void CharCliOnAttribPointsAvail(uint32_t agent, uint32_t value) { AttribSetPointsAvail(agent, (int32_t)value); }

void CharCliOnAttribPointsTotal(uint32_t agent, uint32_t value) { AttribSetPointsTotal(agent, value); }

void CharCliOnAttribSetAll(uint32_t agent, uint32_t count, const uint32_t* attribs, const uint32_t* values,
                           const uint32_t* values2) {
    // The casts only reread the same 32-bit words as signed, without copying, so the arrays must
    // stay valid for the whole call.
    AttribSetAll(agent, count, attribs, reinterpret_cast<const int32_t*>(values),
                 reinterpret_cast<const int32_t*>(values2));
}

// The three values are, in order, the attribute id, its base and its value.
void CharCliOnAttribSet(uint32_t agent, uint32_t value, uint32_t value2, uint32_t value3) {
    AttribSetOne(agent, value, (int32_t)value2, (int32_t)value3);
}
