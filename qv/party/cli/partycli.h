// The party client: what the game server tells about parties (the player's
// own party, every other party it reports by id, their members, henchmen,
// heroes and team agents), the invitations in both directions, the battles
// offered for selection and the flag word that gates the player's party
// requests.  It lives in property-context slot 19 of the client's event
// context; the party windows read it through the functions below and hear
// of changes through global UI messages 0x10000112-0x1000013C.
//
// Party index convention: every function taking a party index treats 0 as
// the player's own party and any other value as a party id.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

enum : unsigned {
    PARTY_MSG_TRAVEL_GUILD_HALL = 184,  // {16-byte guild id, value (1 byte)}
    PARTY_MSG_TRAVEL_MAP = 185,         // {map (2), territory (1), district (2), language (1), value (1)}
    PARTY_MSG_TRAVEL_NO_PLACE = 186,    // {value (1)}
};

// Party flag word.
enum : uint32_t {
    PARTY_FLAG_BATTLE_PENDING = 0x001,
    PARTY_FLAG_CANCEL_PENDING = 0x002,
    PARTY_FLAG_ENTER_PENDING = 0x004,
    PARTY_FLAG_NOTICE = 0x008,
    PARTY_FLAG_MODE = 0x010,
    PARTY_FLAG_REDIRECT = 0x020,
    PARTY_FLAG_BATTLE_SELECT = 0x040,
    PARTY_FLAG_LEADER = 0x080,
    PARTY_FLAG_MARKED = 0x100,
};

// Party result codes (below 80) and the gate's answers.
enum : unsigned {
    PARTY_RESULT_CODES = 80,
    PARTY_RESULT_OK = 80,               // the request may go out
    PARTY_RESULT_BUSY = 2,              // a request of the same family is pending
    PARTY_RESULT_WRONG_STATE = 42,
    PARTY_RESULT_NOT_LEADER = 55,
    PARTY_NOTICE_TEXT_COUNT = 8,
    PARTY_NO_MISSION = 877,             // map id of PartyCliEnterMission: no mission
};

// Global UI messages of the party client built here.
enum : unsigned {
    PARTY_UI_RESULT = 0x10000117,           // {result code, coded text}
    PARTY_UI_LIST_DATA = 0x1000012C,        // {address of the list data}
    PARTY_UI_ENTER_RESULT = 0x10000138,     // {result code, kind or index, coded text}
    PARTY_UI_MEMBER_VALUE = 0x10000113,     // {player id, value, removed player id}
    PARTY_UI_HENCHMAN_ADDED = 0x10000119,   // {party, henchman entry}
    PARTY_UI_HERO_ADDED = 0x1000011C,       // {party, hero entry}
    PARTY_UI_MEMBER_ADDED = 0x10000121,     // {party, member entry}
    PARTY_UI_MEMBER_REMOVED = 0x10000126,   // {party, player id}
    PARTY_UI_LOCK = 0x10000128,             // {1} taken, {0} released
    PARTY_UI_TEAM_AGENT_ADDED = 0x10000139, // {party, address of the stored agent id}
    PARTY_UI_TEAM_AGENT_REMOVED = 0x1000013A,  // {party, agent id}
};

struct PartyMember {
    uint32_t playerId;
    uint32_t value;         // 0: none (PartyCliUpdateMemberList)
    uint32_t flags;         // bits 0x1, 0x2, 0x4 from the server
};

enum : unsigned { PARTY_NAME_CHARS = 20 };

struct PartyHenchman {
    uint32_t agentId;
    wchar_t name[PARTY_NAME_CHARS];     // terminated, cut
    uint32_t valueA;
    uint32_t valueB;
};

struct PartyHero {
    uint32_t agentId;
    uint32_t ownerPlayerId;
    uint32_t valueC;
    uint32_t zero1;
    uint32_t zero2;
    uint32_t valueD;
};

enum : uint32_t { PARTY_ROSTER_PLAYER = 0, PARTY_ROSTER_AGENT = 1 };

struct PartyRosterEntry {
    uint32_t position;      // of the entry in the roster
    uint32_t kind;          // PARTY_ROSTER_PLAYER or PARTY_ROSTER_AGENT
    uint32_t id;            // player id or agent id
};

struct PartyIndexPair {
    uint32_t key;           // agent id or player id
    uint32_t position;      // in the roster
};

// One selectable battle (the battle selection requests and messages).
struct PartyBattle {
    uint32_t battleId;
    uint32_t type;
    wchar_t name[32];
    uint32_t valueE;
    uint32_t valueF;
    uint32_t tournamentKey;
};

// Which invitation list a party is in.
enum : uint32_t { PARTY_LIST_NONE = 0, PARTY_LIST_INCOMING = 1, PARTY_LIST_OUTGOING = 2 };

namespace PartyClient {

struct Party {
    uint32_t partyId;
    TArray<PartyMember> members{21};        // the first member leads
    TArray<PartyHenchman> henchmen{4};
    TArray<PartyHero> heroes{10};
    TArray<uint32_t> teamAgents{64};
    TArray<PartyRosterEntry> roster{21};    // merged list, built on demand
    TArray<PartyIndexPair> agentIndex{32};  // sorted by agent id
    TArray<PartyIndexPair> playerIndex{32}; // sorted by player id
    uint32_t extraCount;
    uint32_t rosterDirty;
    uint32_t link;                          // PARTY_LIST_*
};

}  // namespace PartyClient

struct PartyClientState {
    TArray<PartyBattle*> battles{64};       // by battle id; null slots
    uint32_t flags;
    uint32_t serverWord;
    TArray<PartyClient::Party*> incoming{16};   // invitation lists, in list order
    uint32_t incomingCount;
    TArray<PartyClient::Party*> outgoing{16};
    uint32_t outgoingCount;
    uint32_t m_membershipLockRefCount;
    TArray<PartyClient::Party*> parties{64};    // by party id; null slots
    PartyClient::Party* m_partyBuilding;
    PartyClient::Party* m_partyClient;
    uint32_t state;
    uint32_t spare;
    TArray<uint32_t> memberOrder{64};       // own party's member positions
};

struct PartyListRecord {
    uint32_t a, b, c;
};

// One posting of party search.
enum : unsigned { PARTY_SEARCH_TEXT_CHARS = 32 };
struct PartySearchEntry {
    uint32_t entryId;
    uint32_t searchType;
    uint32_t valueG;
    uint32_t districtNumber;
    uint32_t districtRegion;
    uint32_t valueH;
    uint32_t valueI;
    wchar_t description[PARTY_SEARCH_TEXT_CHARS];
    wchar_t name[PARTY_NAME_CHARS];
    uint32_t valueJ, valueK, valueL;
    uint32_t valueM;
};

// Party search: the entries by id, the own entry, and the open requests
// between the own entry and others as bit sets by entry id (no trailing
// zero words).
struct PartySearchContext {
    uint32_t ownEntryId;                    // 0: none
    TArray<uint32_t> askedByOwn{8};         // the own entry asked entry n
    TArray<uint32_t> askedOfOwn{8};         // entry n asked the own entry
    TArray<PartySearchEntry*> entries{64};  // by entry id; null slots
};

struct PartyClientContext {
    uint32_t flags;                         // bit 0: list data valid
    PartyClientState client;
    TArray<uint32_t> listValues{64};
    TArray<PartyListRecord> listRecords{21};
    PartySearchContext search;
};

// The context of slot 19 (created on first use).
PartyClientContext* PartyCliGetContext();
// Clears every party, battle, invitation and flag on leaving a game server;
// the server word is kept.  Broadcasts nothing.
void PartyCliReset();

// ---- getters ----
uint32_t PartyCliGetOwnPartyId();
unsigned PartyCliGetFlagBit4();
unsigned PartyCliGetFlagBit6();
unsigned PartyCliGetFlagBit7();
unsigned PartyCliIsFlag8Set();
unsigned PartyCliIsMembershipLocked();
unsigned PartyCliTestClientWord();
unsigned PartyCliTestStateWord();
unsigned PartyCliGetPartyMemberCount(unsigned party);
// The player shares a party with another player.
bool PartyCliHasParty();
unsigned PartyCliGetPartyList2Count(unsigned party);
unsigned PartyCliGetPartyList3Count(unsigned party);
unsigned PartyCliGetTeamAgentCount(unsigned party);
const PartyMember* PartyCliGetPartyMember(unsigned party, unsigned n);
const PartyHenchman* PartyCliGetPartyList2Entry(unsigned party, unsigned n);
const PartyHero* PartyCliGetPartyList3Entry(unsigned party, unsigned n);
const uint32_t* PartyCliGetTeamAgent(unsigned party, unsigned n);
unsigned PartyCliGetExtraCount(unsigned party);
const PartyRosterEntry* PartyCliGetPartyListEntry(unsigned party, unsigned n);
const PartyRosterEntry* PartyCliFindMemberByAgent(unsigned party, unsigned agentId);
const PartyRosterEntry* PartyCliFindInPartyList2ByRecord(unsigned party, unsigned playerId);
unsigned PartyCliFindPartyMember(unsigned party, unsigned playerId, unsigned* position);
unsigned PartyCliFindInPartyList2(unsigned party, unsigned agentId, unsigned* position);
unsigned PartyCliFindInPartyList3(unsigned party, unsigned agentId, unsigned* owner);
unsigned PartyCliIsMember(unsigned party, unsigned playerId);
unsigned PartyCliIsAgentInParty(unsigned playerId);
const PartyMember* PartyCliGetOrderedMember(unsigned n);
void PartyCliCollectIncomingInvites(TArray<uint32_t>* out);
void PartyCliCollectOutgoingInvites(TArray<uint32_t>* out);

// ---- changes made by the character client ----
void PartyCliAddTeamAgent(unsigned party, unsigned agentId);
void PartyCliRemoveTeamAgent(unsigned party, unsigned agentId);
void PartyCliUpdateMemberList(unsigned playerId, unsigned value);

// ---- operations of the party messages ----
// The party of an index (0: own), or null.
PartyClient::Party* PartyCliLookup(unsigned party);
// Own party := the party of the index (0 keeps the current one; one must
// exist); the leader bit := leaderFlag; bits 0x1, 0x2, 0x4 cleared.
bool PartyCliSetOwnParty(unsigned party, unsigned leaderFlag);
// Receiving a party: members, henchmen and heroes of that id go into it
// until the end stores it, or merges it into the party already there.
bool PartyCliBeginParty(unsigned partyId);
bool PartyCliEndParty(unsigned partyId);
// Additions: into the party being received (silently) when it has that id,
// else into the party of the index with a UI message.  False when neither.
bool PartyCliAddMember(unsigned party, unsigned playerId, unsigned flags);
bool PartyCliAddHenchman(unsigned party, unsigned agentId, const wchar_t* name, unsigned valueA, unsigned valueB);
bool PartyCliAddHero(unsigned party, unsigned ownerPlayerId, unsigned agentId, unsigned valueC, unsigned valueD);
// Removes a member; its place leaves the member order list and later
// places shift down.  False when the party or the member is absent.
bool PartyCliRemoveMember(unsigned party, unsigned playerId);
// The membership lock (battle selection, state word).
void PartyCliTakeMembershipLock();
void PartyCliReleaseMembershipLock();

// ---- results and battles ----
// The coded text of a party result code; 2599 for a code without a text
// or outside the table.  46/47 carry the map's level limits, 68 its party
// size spread, 70 a nested text.
const wchar_t* PartyCliGetResultText(unsigned code);
// The coded text of notice index 0-7 (2599 outside the table).
const wchar_t* PartyCliGetNoticeText(unsigned index);
PartyBattle* PartyCliFindBattle(unsigned battleId);
// The next listable battle at or after the cursor (left just past it).
PartyBattle* PartyCliEnumBattles(unsigned* cursor);
// Stores a battle under its id (replacing one there); clears them all.
bool PartyCliStoreBattle(const PartyBattle& battle);
void PartyCliClearBattles();

// ---- requests (each gated by the flag word; refusals are reported as UI
// messages and, for the selection and cancel requests, on chat channel 10) ----
void PartyCliOpenBattleSelection();
void PartyCliCloseBattleSelection();
void PartyCliRequestList();
void PartyCliSendRequestA(unsigned value);
void PartyCliAcceptInvite(unsigned partyId);
void PartyCliWithdrawInvite(unsigned partyId);
void PartyCliRefuseInvite(unsigned partyId);
void PartyCliSendInvite(unsigned playerId);
void PartyCliInviteAgent(unsigned agentId);
void PartyCliInviteByName(const wchar_t* name);
void PartyCliRequestLeave();
void PartyCliCancelEnter();
void PartyCliSetBattleOption(unsigned battleId, const wchar_t* text);
void PartyCliSelectMission(unsigned tournamentKey);
void PartyCliEnterMission(unsigned mapId, unsigned value, unsigned value2);
void PartyCliEnterMissionDefault(unsigned value);
void PartyCliSendMsg175();
void PartyCliSendKick(unsigned agentId);
void PartyCliSendRequestB(unsigned playerId);
void PartyCliSetLeaderOption(unsigned value);

// ---- party search ----
// Requests: posting (178) and asking for the list (179) only as the leader;
// joining / inviting (180 / 181) a known entry; the own entry's type (182)
// only with an own entry.
void PartyCliSearchPost(unsigned type, const wchar_t* description, unsigned entryId);
void PartyCliSearchRequest();
void PartyCliSearchJoin(unsigned entryId);
void PartyCliSearchInvite(unsigned entryId);
void PartyCliSearchSetType(unsigned value);
const PartySearchEntry* PartyCliSearchEnum(unsigned* cursor);
const PartySearchEntry* PartyCliGetSearchEntry(unsigned entryId);
uint32_t PartyCliGetOwnSearchEntryId();
// 1 when the entry has asked the own entry / the own entry has asked it.
unsigned PartyCliSearchTest(unsigned entryId);
unsigned PartyCliSearchTest2(unsigned entryId);
// Frees every entry and both bit sets (the party client's reset).
void PartyCliSearchClear(PartySearchContext* search);

// ---- travel senders ----
// Each sends its message on the game connection; without one nothing is
// sent and false is returned.
bool PartyCliSendMsg184(const uint8_t guildId[16], unsigned value);
bool PartyCliSendMsg185(unsigned mapId, unsigned territory, unsigned district, unsigned language, unsigned value);
bool PartyCliSendMsg186(unsigned value);
