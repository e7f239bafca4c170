// Party client context and parties.  The game server describes parties
// between a begin and an end message; the party received in between
// (m_partyBuilding) takes its members, henchmen and heroes silently and is
// then stored under its id, or merged into the party already there (whose
// team agents, extra count and invitation list are kept).  The own party is
// the one message 440 names.  Each party's roster (members each followed by
// their heroes, then henchmen, then team agents) and its two sorted lookup
// indices are rebuilt only when a read finds them dirty.
//
// The member order list holds positions in the own party's member array of
// the members whose value is non-zero, oldest first; removing a member
// takes its position out and shifts later positions down, so the list never
// names the wrong member.
#include "qv/party/cli/partycli.h"

#include <algorithm>
#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/frame/frame.h"
#include "qv/agentview/avapi.h"

using PartyClient::Party;

namespace {

// Creates the context for the property slot. The slot stores a plain uintptr_t, so the pointer is
// cast on the way in and cast back in PartyPropDestroy and PartyCliGetContext.
uintptr_t PartyPropCreate() {
    return reinterpret_cast<uintptr_t>(new PartyClientContext());
}

void DestroyParty(Party* party) {
    delete party;
}

// Empties the client state and frees what it owns: the party being received, the parties of the
// table and the battles. m_partyClient and the two invitation lists only point at parties of the
// table, so they are dropped without a delete; deleting through them as well would free a party
// twice. The state is passed in, so PartyPropDestroy can clear a context without going through the
// property slot. Nothing is broadcast.
void ClientReset(PartyClientState& c) {
    c.m_membershipLockRefCount = 0;
    c.m_partyClient = nullptr;
    c.flags = 0;
    c.state = 0;
    c.spare = 0;
    // A party still between its begin and end message is not in the table yet, so the loop below
    // would not reach it.
    if (c.m_partyBuilding) {
        DestroyParty(c.m_partyBuilding);
        c.m_partyBuilding = nullptr;
    }
    for (Party*& party : c.parties) {
        DestroyParty(party);
        party = nullptr;
    }
    c.parties.Clear();
    for (PartyBattle*& battle : c.battles) {
        delete battle;
        battle = nullptr;
    }
    c.battles.Clear();
    // Every listed party is also in the table (freed above).
    c.incoming.Clear();
    c.outgoing.Clear();
    c.incomingCount = c.outgoingCount = 0;
    c.memberOrder.Clear();
}

void PartyPropDestroy(uintptr_t value) {
    PartyClientContext* context = reinterpret_cast<PartyClientContext*>(value);
    if (!context)
        return;
    // The search data, parties and battles go first, while the context that holds their pointers
    // still exists.
    PartyCliSearchClear(&context->search);
    ClientReset(context->client);
    delete context;
}

// The constructor of the one static instance registers both callbacks during static
// initialization, so no start-up function has to call it.
struct PartyPropRegistration {
    PartyPropRegistration() {
        PropRegisterCreate(PROP_SLOT_PARTY, PartyPropCreate);
        PropRegisterDestroy(PROP_SLOT_PARTY, PartyPropDestroy);
    }
};
const PartyPropRegistration s_registration;

PartyClientState& PartyClientOf() {
    return PartyCliGetContext()->client;
}

// The index a UI message names a party by: 0 for the own party.
uint32_t PartyUiParty(const Party* party) {
    return party == PartyClientOf().m_partyClient ? 0 : party->partyId;
}

void PartyBroadcast(unsigned msgId, const void* record) {
    FrameBroadcastMessage(msgId, reinterpret_cast<uintptr_t>(record), 0);
}

// ---- roster ----

void SortIndex(TArray<PartyIndexPair>& index) {
    std::sort(index.begin(), index.end(),
              [](const PartyIndexPair& a, const PartyIndexPair& b) { return a.key < b.key; });
}

// Adds one agent to the roster and to the agent index. The position is the count before the add,
// which is the slot the entry is about to take; the index entry must carry the same number,
// because FindInIndex uses it to subscript the roster.
void AddAgentEntry(Party* party, uint32_t agentId) {
    const uint32_t position = party->roster.Count();
    party->roster.Add({position, PARTY_ROSTER_AGENT, agentId});
    party->agentIndex.Add({agentId, position});
}

// Rebuilds the roster and both indices from the four lists, and does nothing while they are up to
// date. Code that changes members, henchmen, heroes or team agents must set rosterDirty, or later
// reads keep answering from the old roster. With members A and B, one hero of A and one henchman
// the roster is A, hero, B, henchman at positions 0 to 3.
void RebuildRoster(Party* party) {
    if (!party->rosterDirty)
        return;
    party->roster.SetCount(0);
    party->agentIndex.SetCount(0);
    party->playerIndex.SetCount(0);
    // This is an upper bound: a hero whose owner is not among the members is counted here but gets
    // no roster entry below.
    party->roster.Reserve(party->members.Count() + party->heroes.Count() + party->henchmen.Count() +
                          party->teamAgents.Count());
    party->playerIndex.Reserve(party->members.Count());
    for (const PartyMember& member : party->members) {
        const uint32_t position = party->roster.Count();
        party->roster.Add({position, PARTY_ROSTER_PLAYER, member.playerId});
        party->playerIndex.Add({member.playerId, position});
        for (const PartyHero& hero : party->heroes)
            if (hero.ownerPlayerId == member.playerId)
                AddAgentEntry(party, hero.agentId);
    }
    for (const PartyHenchman& henchman : party->henchmen)
        AddAgentEntry(party, henchman.agentId);
    for (uint32_t agentId : party->teamAgents)
        AddAgentEntry(party, agentId);
    // FindInIndex searches by halves, so both indices must be sorted before the dirty mark is
    // cleared. Positions travel with their keys, so sorting leaves them valid.
    SortIndex(party->agentIndex);
    SortIndex(party->playerIndex);
    party->rosterDirty = 0;
}

// Binary search for the first pair whose key is not below the wanted one. That pair may belong to
// a larger key, hence the second test: with keys 10, 20 and 30, looking for 25 stops at 30 and
// answers null. The index must belong to the same party and be freshly rebuilt.
const PartyRosterEntry* FindInIndex(Party* party, const TArray<PartyIndexPair>& index, uint32_t key) {
    const PartyIndexPair* found = std::lower_bound(
        index.begin(), index.end(), key, [](const PartyIndexPair& pair, uint32_t k) { return pair.key < k; });
    if (found == index.end() || found->key != key)
        return nullptr;
    return &party->roster[found->position];
}

// Linear search by player id. The result is a position in the member array, not in the roster, and
// holds only until a member is removed or the array is replaced.
int FindMemberIndex(const Party* party, uint32_t playerId) {
    for (unsigned i = 0; i < party->members.Count(); ++i)
        if (party->members.Ptr()[i].playerId == playerId)
            return (int)i;
    return -1;
}

// The party an addition goes to: the party being received when it has the
// index, else the party of the index.
Party* AdditionTarget(unsigned party, bool* building) {
    PartyClientState& c = PartyClientOf();
    *building = c.m_partyBuilding && c.m_partyBuilding->partyId == party;
    // While a party is being received, additions under its id go to the new copy even if the table
    // already holds that id; PartyCliEndParty later swaps the lists in. The callers also use the
    // building result to leave out broadcasts and refreshes. May answer null.
    return *building ? c.m_partyBuilding : PartyCliLookup(party);
}

}  // namespace

// Never answers null: if the slot is empty, the context is created and stored on the spot, so
// callers use the result unchecked.
PartyClientContext* PartyCliGetContext() {
    PartyClientContext* context = reinterpret_cast<PartyClientContext*>(PropGet(PROP_SLOT_PARTY));
    if (!context) {
        context = reinterpret_cast<PartyClientContext*>(PartyPropCreate());
        PropSet(PROP_SLOT_PARTY, reinterpret_cast<uintptr_t>(context));
    }
    return context;
}

// Clears everything the context holds but keeps the context itself, so pointers to it stay valid
// while pointers to parties and battles do not. Clearing the flags also makes the next
// PartyCliRequestList ask the server again.
void PartyCliReset() {
    PartyClientContext* context = PartyCliGetContext();
    ClientReset(context->client);
    PartyCliSearchClear(&context->search);
    context->listValues.Clear();
    context->listRecords.Clear();
    context->flags = 0;
}

// Index 0 stands for the own party and may answer null. Other indices are bounds-checked, and a
// slot inside the table can still be empty, so callers must test the result in both cases.
Party* PartyCliLookup(unsigned party) {
    PartyClientState& c = PartyClientOf();
    if (!party)
        return c.m_partyClient;
    return party < c.parties.Count() ? c.parties.Ptr()[party] : nullptr;
}

// ---- getters ----

uint32_t PartyCliGetOwnPartyId() {
    const Party* own = PartyClientOf().m_partyClient;
    return own ? own->partyId : 0;
}

unsigned PartyCliGetFlagBit4() { return (PartyClientOf().flags & PARTY_FLAG_MODE) ? 1 : 0; }
unsigned PartyCliGetFlagBit6() { return (PartyClientOf().flags & PARTY_FLAG_BATTLE_SELECT) ? 1 : 0; }
unsigned PartyCliGetFlagBit7() { return (PartyClientOf().flags & PARTY_FLAG_LEADER) ? 1 : 0; }
unsigned PartyCliIsFlag8Set() { return (PartyClientOf().flags & PARTY_FLAG_MARKED) ? 1 : 0; }
unsigned PartyCliIsMembershipLocked() { return PartyClientOf().m_membershipLockRefCount > 0 ? 1 : 0; }
unsigned PartyCliTestClientWord() { return PartyClientOf().state ? 1 : 0; }

// Answers 1 when the state is 3 or when bit 0 of the server word is set, whatever the state.
unsigned PartyCliTestStateWord() {
    const PartyClientState& c = PartyClientOf();
    return (c.state == 3 || (c.serverWord & 1)) ? 1 : 0;
}

unsigned PartyCliGetPartyMemberCount(unsigned party) {
    const Party* p = PartyCliLookup(party);
    return p ? p->members.Count() : 0;
}
// Counts members of the own party only: a single player with three henchmen has a member count of
// 1 and so answers false.
bool PartyCliHasParty() { return PartyCliGetPartyMemberCount(0) > 1; }
unsigned PartyCliGetPartyList2Count(unsigned party) {
    const Party* p = PartyCliLookup(party);
    return p ? p->henchmen.Count() : 0;
}
unsigned PartyCliGetPartyList3Count(unsigned party) {
    const Party* p = PartyCliLookup(party);
    return p ? p->heroes.Count() : 0;
}
unsigned PartyCliGetTeamAgentCount(unsigned party) {
    const Party* p = PartyCliLookup(party);
    return p ? p->teamAgents.Count() : 0;
}

const PartyMember* PartyCliGetPartyMember(unsigned party, unsigned n) {
    const Party* p = PartyCliLookup(party);
    return p && n < p->members.Count() ? p->members.Ptr() + n : nullptr;
}
const PartyHenchman* PartyCliGetPartyList2Entry(unsigned party, unsigned n) {
    const Party* p = PartyCliLookup(party);
    return p && n < p->henchmen.Count() ? p->henchmen.Ptr() + n : nullptr;
}
const PartyHero* PartyCliGetPartyList3Entry(unsigned party, unsigned n) {
    const Party* p = PartyCliLookup(party);
    return p && n < p->heroes.Count() ? p->heroes.Ptr() + n : nullptr;
}
const uint32_t* PartyCliGetTeamAgent(unsigned party, unsigned n) {
    const Party* p = PartyCliLookup(party);
    return p && n < p->teamAgents.Count() ? p->teamAgents.Ptr() + n : nullptr;
}

unsigned PartyCliGetExtraCount(unsigned party) {
    const Party* p = PartyCliLookup(party);
    return p ? p->extraCount : 0;
}

// Reads the combined roster, rebuilding it first if needed, so this getter can change the party.
// The returned entry lies in the roster array and is overwritten by the next rebuild, so it should
// not be kept across party changes.
const PartyRosterEntry* PartyCliGetPartyListEntry(unsigned party, unsigned n) {
    Party* p = PartyCliLookup(party);
    if (!p)
        return nullptr;
    RebuildRoster(p);
    return n < p->roster.Count() ? p->roster.Ptr() + n : nullptr;
}

const PartyRosterEntry* PartyCliFindMemberByAgent(unsigned party, unsigned agentId) {
    Party* p = PartyCliLookup(party);
    if (!p)
        return nullptr;
    RebuildRoster(p);
    return FindInIndex(p, p->agentIndex, agentId);
}

// The key is a player id and the search covers members only; heroes, henchmen and team agents are
// found through PartyCliFindMemberByAgent.
const PartyRosterEntry* PartyCliFindInPartyList2ByRecord(unsigned party, unsigned playerId) {
    Party* p = PartyCliLookup(party);
    if (!p)
        return nullptr;
    RebuildRoster(p);
    return FindInIndex(p, p->playerIndex, playerId);
}

// The position is set to 0 when nothing is found, which is also the position of the first member,
// so callers must go by the return value. A null position pointer is allowed.
unsigned PartyCliFindPartyMember(unsigned party, unsigned playerId, unsigned* position) {
    if (position)
        *position = 0;
    const Party* p = PartyCliLookup(party);
    const int index = p ? FindMemberIndex(p, playerId) : -1;
    if (index < 0)
        return 0;
    if (position)
        *position = (unsigned)index;
    return 1;
}

unsigned PartyCliFindInPartyList2(unsigned party, unsigned agentId, unsigned* position) {
    if (position)
        *position = 0;
    const Party* p = PartyCliLookup(party);
    if (!p)
        return 0;
    for (unsigned i = 0; i < p->henchmen.Count(); ++i) {
        if (p->henchmen.Ptr()[i].agentId == agentId) {
            if (position)
                *position = i;
            return 1;
        }
    }
    return 0;
}

// Unlike the henchman search, this one hands back the player id of the hero's owner, not a
// position.
unsigned PartyCliFindInPartyList3(unsigned party, unsigned agentId, unsigned* owner) {
    if (owner)
        *owner = 0;
    const Party* p = PartyCliLookup(party);
    if (!p)
        return 0;
    for (const PartyHero& hero : p->heroes) {
        if (hero.agentId == agentId) {
            if (owner)
                *owner = hero.ownerPlayerId;
            return 1;
        }
    }
    return 0;
}

// Answers bit 1 of the member's flags, so a listed member can still answer 0. An unknown party
// answers 1, and a player who is not in the party raises an assertion and answers 0.
unsigned PartyCliIsMember(unsigned party, unsigned playerId) {
    const Party* p = PartyCliLookup(party);
    if (!p)
        return 1;
    const int index = FindMemberIndex(p, playerId);
    if (index < 0) {
        AssertFail("player != term", __FILE__, __LINE__);
        return 0;
    }
    return (p->members.Ptr()[index].flags & 0x2) ? 1 : 0;
}

// Searches the members of the parties in the outgoing invitation list; the own party is not looked
// at unless it is in that list.
unsigned PartyCliIsAgentInParty(unsigned playerId) {
    for (const Party* party : PartyClientOf().outgoing)
        if (FindMemberIndex(party, playerId) >= 0)
            return 1;
    return 0;
}

// Counts from the newest entry back, so n = 0 is the member whose value was set last. With the
// order list 2, 0, 5, n = 0 gives position 5 and n = 2 gives position 2.
const PartyMember* PartyCliGetOrderedMember(unsigned n) {
    PartyClientState& c = PartyClientOf();
    if (!c.m_partyClient || n >= c.memberOrder.Count())
        return nullptr;
    const uint32_t position = c.memberOrder.Ptr()[c.memberOrder.Count() - 1 - n];
    return position < c.m_partyClient->members.Count() ? c.m_partyClient->members.Ptr() + position : nullptr;
}

// Appends to the caller's array without clearing it first.
void PartyCliCollectIncomingInvites(TArray<uint32_t>* out) {
    for (const Party* party : PartyClientOf().incoming)
        out->Add(party->partyId);
}

void PartyCliCollectOutgoingInvites(TArray<uint32_t>* out) {
    for (const Party* party : PartyClientOf().outgoing)
        out->Add(party->partyId);
}

// ---- changes made by the character client ----

void PartyCliAddTeamAgent(unsigned party, unsigned agentId) {
    PartyClientState& c = PartyClientOf();
    Party* p = PartyCliLookup(party);
    if (!p) {
        if (!party)
            return;         // no own party to create
        if (!c.parties.GrowToIndex(party))
            return;
        // An agent can be named before its party is described. The party is then created here with
        // only its team agents; when its description ends, PartyCliEndParty finds this entry and
        // merges into it, so the agents are not lost.
        p = new Party();
        p->partyId = party;
        c.parties.Ptr()[party] = p;
    }
    // An agent that is already listed changes nothing and sends no message.
    for (uint32_t listed : p->teamAgents)
        if (listed == agentId)
            return;
    const unsigned index = p->teamAgents.Add(agentId);
    p->rosterDirty = 1;
    // The record is a local array and its second word points into the team agent array, so
    // receivers must take what they need during the broadcast.
    const uintptr_t record[2] = {PartyUiParty(p), reinterpret_cast<uintptr_t>(p->teamAgents.Ptr() + index)};
    PartyBroadcast(PARTY_UI_TEAM_AGENT_ADDED, record);
    AgentViewRefreshChar(agentId);
}

void PartyCliRemoveTeamAgent(unsigned party, unsigned agentId) {
    Party* p = PartyCliLookup(party);
    if (!p)
        return;
    for (unsigned i = 0; i < p->teamAgents.Count(); ++i) {
        if (p->teamAgents.Ptr()[i] == agentId) {
            p->teamAgents.RemoveAt(i);
            p->rosterDirty = 1;
            const uint32_t record[2] = {PartyUiParty(p), agentId};
            PartyBroadcast(PARTY_UI_TEAM_AGENT_REMOVED, record);
            break;
        }
    }
    // The character is refreshed even when the agent was not in the list, but not when the party
    // does not exist.
    AgentViewRefreshChar(agentId);
}

// Sets a member's value in the own party and keeps the order list in step. A member that had a
// value is taken out first, so setting a new value moves it to the newest place and never lists it
// twice. With the order 2, 0, 5, a new value for position 2 gives 0, 5, 2.
void PartyCliUpdateMemberList(unsigned playerId, unsigned value) {
    PartyClientState& c = PartyClientOf();
    Party* own = c.m_partyClient;
    if (!own)
        return;
    const int index = FindMemberIndex(own, playerId);
    if (index < 0)
        return;
    PartyMember& member = own->members.Ptr()[index];
    const uint32_t previous = member.value;
    member.value = value;
    bool removedLast = false;
    if (previous) {
        for (unsigned i = 0; i < c.memberOrder.Count(); ++i) {
            if (c.memberOrder.Ptr()[i] == (uint32_t)index) {
                // Remembers whether the newest entry went, since only then does another member
                // become the newest.
                removedLast = i + 1 == c.memberOrder.Count();
                c.memberOrder.RemoveAt(i);
                break;
            }
        }
    }
    if (value) {
        c.memberOrder.Add((uint32_t)index);
        const uint32_t record[3] = {playerId, value, 0};
        PartyBroadcast(PARTY_UI_MEMBER_VALUE, record);
        return;
    }
    // A cleared value puts the player in the third word, where a set value has 0. The first two
    // words name the member that is now newest, but only if the cleared one was newest before.
    // Clearing position 5 in the order 2, 0, 5 reports the player and value at position 0;
    // clearing position 2 reports zeros there.
    uint32_t record[3] = {0, 0, playerId};
    if (removedLast && c.memberOrder.Count()) {
        const PartyMember& top = own->members.Ptr()[c.memberOrder.Top()];
        record[0] = top.playerId;
        record[1] = top.value;
    }
    PartyBroadcast(PARTY_UI_MEMBER_VALUE, record);
}

// ---- operations of the party messages ----

bool PartyCliSetOwnParty(unsigned party, unsigned leaderFlag) {
    PartyClientState& c = PartyClientOf();
    if (party) {
        Party* p = PartyCliLookup(party);
        if (!p) {
            LogMsg(LOG_SEVERITY_WARNING, "PartyCli: own party %u not described", party);
            AssertFail("m_partyClient", __FILE__, __LINE__);
            return false;
        }
        if (p != c.m_partyClient)
            c.memberOrder.SetCount(0);      // positions of another party
        c.m_partyClient = p;
    } else if (!c.m_partyClient) {
        AssertFail("m_partyClient", __FILE__, __LINE__);
        return false;
    }
    // Clears all three pending bits, which lets the next request through the gate, and drops the
    // old leader bit so that leaderFlag alone decides it.
    c.flags &= ~(PARTY_FLAG_BATTLE_PENDING | PARTY_FLAG_CANCEL_PENDING | PARTY_FLAG_ENTER_PENDING |
                 PARTY_FLAG_LEADER);
    if (leaderFlag)
        c.flags |= PARTY_FLAG_LEADER;
    return true;
}

bool PartyCliBeginParty(unsigned partyId) {
    PartyClientState& c = PartyClientOf();
    // Only one party can be received at a time. A second begin is refused and the first party
    // stays in place.
    if (c.m_partyBuilding) {
        AssertFail("!m_partyBuilding", __FILE__, __LINE__);
        return false;
    }
    c.m_partyBuilding = new Party();
    c.m_partyBuilding->partyId = partyId;
    return true;
}

bool PartyCliEndParty(unsigned partyId) {
    PartyClientState& c = PartyClientOf();
    Party* built = c.m_partyBuilding;
    if (!built) {
        AssertFail("m_partyBuilding", __FILE__, __LINE__);
        return false;
    }
    // On a different id the party being received is kept, so an end message with the right id can
    // still finish it.
    if (built->partyId != partyId) {
        AssertFail("m_partyBuilding->partyId == partyId", __FILE__, __LINE__);
        return false;
    }
    c.m_partyBuilding = nullptr;
    Party* existing = PartyCliLookup(partyId);
    if (existing && existing != built) {
        // Only the contents are exchanged; the Party object stays where it is. m_partyClient and
        // the invitation lists point at that object and would dangle if the table took the new one
        // instead. The old lists end up in the built party and are freed with it.
        existing->members.Swap(built->members);
        existing->henchmen.Swap(built->henchmen);
        existing->heroes.Swap(built->heroes);
        existing->rosterDirty = 1;
        if (existing == c.m_partyClient)
            c.memberOrder.SetCount(0);      // the member array was replaced
        DestroyParty(built);
    } else if (!partyId || !c.parties.GrowToIndex(partyId)) {
        DestroyParty(built);
    } else {
        c.parties.Ptr()[partyId] = built;
    }
    // Additions to a party being received refresh no character, so one refresh here covers them
    // all.
    AgentViewRefreshAllChars();
    return true;
}

bool PartyCliAddMember(unsigned party, unsigned playerId, unsigned flags) {
    bool building;
    Party* p = AdditionTarget(party, &building);
    if (!p) {
        AssertFail("party", __FILE__, __LINE__);
        return false;
    }
    // The value starts at 0, which keeps the new member out of the order list until
    // PartyCliUpdateMemberList gives it one. Only the low two flag bits are kept: 7 is stored as
    // 3.
    const unsigned index = p->members.Add({playerId, 0, flags & 0x3});
    p->rosterDirty = 1;
    if (!building) {
        const uintptr_t record[2] = {PartyUiParty(p), reinterpret_cast<uintptr_t>(p->members.Ptr() + index)};
        PartyBroadcast(PARTY_UI_MEMBER_ADDED, record);
    }
    return true;
}

bool PartyCliAddHenchman(unsigned party, unsigned agentId, const wchar_t* name, unsigned valueA, unsigned valueB) {
    bool building;
    Party* p = AdditionTarget(party, &building);
    if (!p)
        return false;
    // A henchman who is already listed counts as success, but the stored name and values are not
    // updated and nothing is broadcast.
    for (const PartyHenchman& henchman : p->henchmen)
        if (henchman.agentId == agentId)
            return true;
    PartyHenchman entry = {};
    entry.agentId = agentId;
    // The entry starts zeroed and at most PARTY_NAME_CHARS - 1 characters are copied, so a longer
    // name is cut and still ends in a zero. A null name leaves it empty.
    if (name)
        wcsncpy(entry.name, name, PARTY_NAME_CHARS - 1);
    entry.valueA = valueA;
    entry.valueB = valueB;
    const unsigned index = p->henchmen.Add(entry);
    p->rosterDirty = 1;
    if (!building) {
        const uintptr_t record[2] = {PartyUiParty(p), reinterpret_cast<uintptr_t>(p->henchmen.Ptr() + index)};
        PartyBroadcast(PARTY_UI_HENCHMAN_ADDED, record);
        AgentViewRefreshChar(agentId);
    }
    return true;
}

// The owner is not checked against the member list. A hero whose owner is not a member is stored,
// but shows up in the roster only once that player is added.
bool PartyCliAddHero(unsigned party, unsigned ownerPlayerId, unsigned agentId, unsigned valueC, unsigned valueD) {
    bool building;
    Party* p = AdditionTarget(party, &building);
    if (!p)
        return false;
    const unsigned index = p->heroes.Add({agentId, ownerPlayerId, valueC, 0, 0, valueD});
    p->rosterDirty = 1;
    if (!building) {
        const uintptr_t record[2] = {PartyUiParty(p), reinterpret_cast<uintptr_t>(p->heroes.Ptr() + index)};
        PartyBroadcast(PARTY_UI_HERO_ADDED, record);
        AgentViewRefreshChar(agentId);
    }
    return true;
}

bool PartyCliRemoveMember(unsigned party, unsigned playerId) {
    PartyClientState& c = PartyClientOf();
    Party* p = PartyCliLookup(party);
    if (!p)
        return false;
    const int index = FindMemberIndex(p, playerId);
    if (index < 0) {
        AssertFail("found", __FILE__, __LINE__);
        return false;
    }
    // The player's heroes stay in the hero list; the next roster rebuild leaves them out because
    // it lists heroes under their owner.
    p->members.RemoveAt((unsigned)index);
    p->rosterDirty = 1;
    if (p == c.m_partyClient) {
        // Positions behind the removed member move down by one, as the members did. Removing
        // position 2 turns the order 2, 0, 5 into 0, 4. After RemoveAt the index i is not
        // advanced, because the next entry now stands in the same place.
        for (unsigned i = 0; i < c.memberOrder.Count();) {
            uint32_t& position = c.memberOrder.Ptr()[i];
            if (position == (uint32_t)index) {
                c.memberOrder.RemoveAt(i);
                continue;
            }
            if (position > (uint32_t)index)
                --position;
            ++i;
        }
    }
    const uint32_t record[2] = {PartyUiParty(p), playerId};
    PartyBroadcast(PARTY_UI_MEMBER_REMOVED, record);
    return true;
}

// Locks nest. Only the step from 0 to 1 is broadcast, and only the last release broadcasts the
// unlock, so two takes and two releases give two messages in all.
void PartyCliTakeMembershipLock() {
    PartyClientState& c = PartyClientOf();
    if (++c.m_membershipLockRefCount == 1) {
        const uint32_t record[1] = {1};
        PartyBroadcast(PARTY_UI_LOCK, record);
    }
}

void PartyCliReleaseMembershipLock() {
    PartyClientState& c = PartyClientOf();
    // A release without a matching take is refused, so the count never goes below zero.
    if (!c.m_membershipLockRefCount) {
        AssertFail("m_membershipLockRefCount > 0", __FILE__, __LINE__);
        return;
    }
    if (--c.m_membershipLockRefCount == 0) {
        const uint32_t record[1] = {0};
        PartyBroadcast(PARTY_UI_LOCK, record);
    }
}
