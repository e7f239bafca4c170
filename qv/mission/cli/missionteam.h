// Teams and scores of a game map: the parties taking part, each with its
// team token, colour, name and account or guild information, and the timed
// score entries of the score area.  Both tables live in the mission
// client's context; the game windows read them through the getters below.
#pragma once
#include <stdint.h>
#include <wchar.h>

#include "base/rtl/array.h"
#include "base/rtl/hashtable.h"

struct MissionClientContext;

enum : unsigned {
    TEAM_PARTY_FLAG_ACCOUNT = 0x1,      // account information present
    TEAM_PARTY_FLAG_GUILD = 0x2,        // guild information present
    TEAM_PARTY_FLAG_GUILD_RECORD = 0x4, // the guild block is offered (MissionCliGetGamePartyRecord)
    TEAM_PARTY_VALUE_DEFAULT = 7,
    TEAM_PARTY_NAME_CHARS = 20,
    TEAM_ACCOUNT_NAME_CHARS = 20,
    TEAM_GUILD_NAME_CHARS = 32,
    TEAM_GUILD_TAG_CHARS = 5,
    TEAM_GUILD_BLOCK_WORDS = 7,

    SCORE_FLAG_TIMED = 0x2,
    SCORE_FLAG_COUNTING = 0x8,
    MSN_SCORE_TEXT_CHARS = 122,
};

struct MsnTeamParty;
MsnTeamParty* MsnTeamFind(uint32_t teamToken, unsigned n);
MsnTeamParty* MsnTeamGetByIndex(uint32_t partyId);

uint32_t MsnTeamGetToken(const MsnTeamParty* party);
uint32_t MsnTeamGetColor(const MsnTeamParty* party);

struct MsnTeamAccountInfo {
    uint32_t a;
    uint32_t b;
    wchar_t name[TEAM_ACCOUNT_NAME_CHARS];
};

struct MsnTeamGuildInfo {
    uint32_t a;
    uint32_t b;
    uint32_t block[TEAM_GUILD_BLOCK_WORDS];  // the message's seven small values
    wchar_t name[TEAM_GUILD_NAME_CHARS];
    wchar_t tag[TEAM_GUILD_TAG_CHARS];
};

// One party of the game, a node of the token-keyed hash table.
struct MsnTeamParty : THashTableNode<MsnTeamParty, THashKeyVal<uint32_t>> {
    uint32_t teamToken;
    uint32_t partyId;
    uint32_t flags;                     // TEAM_PARTY_FLAG_*
    uint32_t colorId;
    uint32_t value;
    wchar_t name[TEAM_PARTY_NAME_CHARS];
    MsnTeamAccountInfo* accountInfo;    // null until message 434
    MsnTeamGuildInfo* guildInfo;        // null until message 436
};

// The team table: the records by party id (null where there is none) and by
// team token.
struct MsnTeamTable {
    unsigned m_count = 0;
    TArray<MsnTeamParty*> m_tableByPartyId{64};
    THashTable<MsnTeamParty, THashKeyVal<uint32_t>> m_byToken;
};

// The unpacked fields of message 428, as broadcast with a new score entry.
struct MsnScoreMsg {
    uint32_t index;
    uint32_t flags;
    uint32_t limit;
    wchar_t text1[MSN_SCORE_TEXT_CHARS];
    uint32_t value1;
    wchar_t text2[MSN_SCORE_TEXT_CHARS];
    uint32_t value2;
    uint32_t value3;
    uint32_t value4;
};
static_assert(sizeof(MsnScoreMsg) == 12 + 2 * MSN_SCORE_TEXT_CHARS + 4 + 2 * MSN_SCORE_TEXT_CHARS + 12,
              "the unpacked record of message 428");

// The record of UI message 0x100000AF (a score entry was set).
struct MsnScoreSet {
    uint32_t index;
    const MsnScoreMsg* values;          // valid during the broadcast
};

// One score entry: untimed, or timed and counting (time is the tick it
// counts from), or timed and stopped (time is the elapsed milliseconds).
struct MsnScoreEntry {
    uint32_t flags;                     // SCORE_FLAG_*
    uint32_t limit;                     // 0 counts up, else down from this many ms
    wchar_t* text1;
    uint32_t value1;
    wchar_t* text2;
    uint32_t value2;
    uint32_t value3;
    uint32_t value4;
    uint32_t time;
};

struct MsnScoreTable {
    TArray<MsnScoreEntry*> entries{64};
};

// Frees every team record and the party-id table / every score entry (the
// disconnect reset and the context's destruction).
void MsnTeamClear(MissionClientContext* context);
void MsnScoreClear(MissionClientContext* context);

// ---- Getters of the game windows ----------------------------------------------
//
// The party-id getters answer only on a game map; elsewhere they log and
// give their "no record" answer.

bool MissionCliValidateTeam(uint32_t teamToken);
// The party id of the n-th party of the team (from 0), 0 when none.
uint32_t MissionCliGetGameParty(uint32_t teamToken, unsigned n);
// Appends every party's team token, in the table's order.
void MissionCliListTeamTokens(TArray<uint32_t>* tokens);
// The table itself (null before the first team arrives).
const MsnTeamTable* MissionCliGetGamePartyTable();
// The party's name as a coded string: its account's name, its guild's name
// and tag, or its own name; string 3 without a record.
const wchar_t* MissionCliGetGamePartyName(uint32_t partyId);
// Values a and b of the account information, else of the guild
// information, else 0.
uint32_t MissionCliGetGamePartyInfo(uint32_t partyId);
uint32_t MissionCliGetGamePartyAccountGuild(uint32_t partyId);
// The guild block of seven words when the party offers it, else null.
const uint32_t* MissionCliGetGamePartyRecord(uint32_t partyId);
uint32_t MissionCliGetGamePartyColor(uint32_t partyId);     // 0 without a record
uint32_t MissionCliGetGamePartyFlags(uint32_t partyId);     // 7 without a record
// The time a score entry shows in ms: counted up, or left of its countdown
// (not below 0); 0 for a missing or untimed entry.
uint32_t MissionCliGetScoreEntryTime(unsigned index);
