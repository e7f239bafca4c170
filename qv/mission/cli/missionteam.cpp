// Teams and scores of a game map.
//
// Message 435 adds a party of the game to the team table: a record found
// by its party id (m_tableByPartyId) and, with the other parties of its
// team, by its team token (a hash table keyed by the token's 32-bit hash).
// Messages 434 and 436 then add the party's account or guild information,
// each allowed only when 435 said the party has it.  A 435 for a party id
// that already has a record replaces it: the old record leaves both tables
// first, so its team cannot be found through it any more.
//
// Score entries (428-431) are kept by score index.  A timed entry counts
// from a tick while it runs and keeps its elapsed milliseconds while it is
// stopped; the score area reads the time it shows through
// MissionCliGetScoreEntryTime.
//
// The server's values never reach an assertion: a message about a party
// that does not exist, or information the party was not announced with, is
// logged and ignored.  The disconnect reset empties both tables.
#include "qv/mission/cli/missionteam.h"

#include <string.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/hashdword.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "net/msg/msgreader.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"

namespace {

enum : unsigned {
    MSG_SCORE_SET = 0x100000AF,         // MsnScoreSet
    MSG_SCORE_REMOVED = 0x100000B0,     // {index}

    STR_NO_PARTY = 3,
    STR_PARTY_ACCOUNT = 8,              // %str1% the account name
    STR_PARTY_GUILD = 2654,             // %str1% the guild name, %str2% its tag
    STR_PARTY_NAME = 2656,              // %str1% the party's name
};

MsnTeamTable* Teams(MissionClientContext* context) {
    if (!context->teams)
        context->teams = new MsnTeamTable;
    return context->teams;
}

MsnScoreTable* Scores(MissionClientContext* context) {
    if (!context->scores)
        context->scores = new MsnScoreTable;
    return context->scores;
}

void PartyFree(MsnTeamParty* party) {
    if (party->accountInfo)
        FREE(party->accountInfo);
    if (party->guildInfo)
        FREE(party->guildInfo);
    delete party;           // unlinks it from the hash table
}

// The record of a party id, whatever the map kind (the handlers' lookup).
MsnTeamParty* PartyAt(const MissionClientContext* context, uint32_t partyId) {
    const MsnTeamTable* teams = context->teams;
    if (!teams || partyId >= teams->m_tableByPartyId.Count())
        return nullptr;
    return teams->m_tableByPartyId[partyId];
}

void PartyRemove(MsnTeamTable* teams, uint32_t partyId) {
    MsnTeamParty* party = teams->m_tableByPartyId[partyId];
    teams->m_tableByPartyId[partyId] = nullptr;
    --teams->m_count;
    PartyFree(party);
}

// The party-id getters serve the game windows of a game map only.
bool OnGameMap(const char* getter) {
    if (MissionCliGetContext()->mapKind == MISSION_MAP_GAME)
        return true;
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "MissionCli: %s off a game map", getter);
    return false;
}

MsnTeamParty* GameParty(uint32_t partyId, const char* getter) {
    if (!OnGameMap(getter))
        return nullptr;
    return PartyAt(MissionCliGetContext(), partyId);
}

// A party's account and guild information when its flags say it has them
// (the flag may arrive before the information itself).
const MsnTeamAccountInfo* AccountInfo(const MsnTeamParty* party) {
    return (party->flags & TEAM_PARTY_FLAG_ACCOUNT) ? party->accountInfo : nullptr;
}

const MsnTeamGuildInfo* GuildInfo(const MsnTeamParty* party) {
    return (party->flags & TEAM_PARTY_FLAG_GUILD) ? party->guildInfo : nullptr;
}

void EntryFree(MsnScoreEntry* entry) {
    if (entry->text1)
        FREE(entry->text1);
    if (entry->text2)
        FREE(entry->text2);
    FREE(entry);
}

MsnScoreEntry* ScoreAt(const MissionClientContext* context, unsigned index) {
    const MsnScoreTable* scores = context->scores;
    if (!scores || index >= scores->entries.Count())
        return nullptr;
    return scores->entries[index];
}

}  // namespace

// ---- Teams ------------------------------------------------------------------------

MsnTeamParty* MsnTeamFind(uint32_t teamToken, unsigned n) {
    const MsnTeamTable* teams = MissionCliGetContext()->teams;
    if (!teams)
        return nullptr;
    const unsigned hash = HashDword(teamToken);
    MsnTeamParty* party = teams->m_byToken.Find(hash, teamToken);
    for (; party && n; --n)
        party = teams->m_byToken.FindNext(party, hash, teamToken);
    return party;
}

MsnTeamParty* MsnTeamGetByIndex(uint32_t partyId) {
    return GameParty(partyId, "MsnTeamGetByIndex");
}

uint32_t MsnTeamGetToken(const MsnTeamParty* party) {
    ASSERT(party);
    return party ? party->teamToken : 0;
}

uint32_t MsnTeamGetColor(const MsnTeamParty* party) {
    ASSERT(party);
    return party ? party->colorId : 0;
}

void MsnTeamClear(MissionClientContext* context) {
    MsnTeamTable* teams = context->teams;
    if (!teams)
        return;
    for (MsnTeamParty* party : teams->m_tableByPartyId)
        if (party)
            PartyFree(party);
    delete teams;
    context->teams = nullptr;
}

bool MissionCliValidateTeam(uint32_t teamToken) {
    return MsnTeamFind(teamToken, 0) != nullptr;
}

uint32_t MissionCliGetGameParty(uint32_t teamToken, unsigned n) {
    const MsnTeamParty* party = MsnTeamFind(teamToken, n);
    return party ? party->partyId : 0;
}

void MissionCliListTeamTokens(TArray<uint32_t>* tokens) {
    ASSERT(tokens);
    const MsnTeamTable* teams = MissionCliGetContext()->teams;
    if (!tokens || !teams)
        return;
    for (const MsnTeamParty* party = teams->m_byToken.Head(); party; party = teams->m_byToken.Next(party))
        tokens->Add(party->teamToken);
}

const MsnTeamTable* MissionCliGetGamePartyTable() {
    return MissionCliGetContext()->teams;
}

const wchar_t* MissionCliGetGamePartyName(uint32_t partyId) {
    const MsnTeamParty* party = GameParty(partyId, "MissionCliGetGamePartyName");
    if (!party)
        return TextEncodeId(STR_NO_PARTY);
    if (const MsnTeamAccountInfo* account = AccountInfo(party))
        return TextEncodeIdArgs(STR_PARTY_ACCOUNT, TEXT_PARAM_STR1, account->name, 0);
    if (const MsnTeamGuildInfo* guild = GuildInfo(party))
        return TextEncodeIdArgs(STR_PARTY_GUILD, TEXT_PARAM_STR1, guild->name, TEXT_PARAM_STR1 + 1, guild->tag,
                                0);
    return TextEncodeIdArgs(STR_PARTY_NAME, TEXT_PARAM_STR1, party->name, 0);
}

uint32_t MissionCliGetGamePartyInfo(uint32_t partyId) {
    const MsnTeamParty* party = GameParty(partyId, "MissionCliGetGamePartyInfo");
    if (!party)
        return 0;
    if (const MsnTeamAccountInfo* account = AccountInfo(party))
        return account->a;
    if (const MsnTeamGuildInfo* guild = GuildInfo(party))
        return guild->a;
    return 0;
}

uint32_t MissionCliGetGamePartyAccountGuild(uint32_t partyId) {
    const MsnTeamParty* party = GameParty(partyId, "MissionCliGetGamePartyAccountGuild");
    if (!party)
        return 0;
    if (const MsnTeamAccountInfo* account = AccountInfo(party))
        return account->b;
    if (const MsnTeamGuildInfo* guild = GuildInfo(party))
        return guild->b;
    return 0;
}

const uint32_t* MissionCliGetGamePartyRecord(uint32_t partyId) {
    const MsnTeamParty* party = GameParty(partyId, "MissionCliGetGamePartyRecord");
    if (!party || !(party->flags & TEAM_PARTY_FLAG_GUILD_RECORD) || !party->guildInfo)
        return nullptr;
    return party->guildInfo->block;
}

uint32_t MissionCliGetGamePartyColor(uint32_t partyId) {
    const MsnTeamParty* party = GameParty(partyId, "MissionCliGetGamePartyColor");
    return party ? party->colorId : 0;
}

uint32_t MissionCliGetGamePartyFlags(uint32_t partyId) {
    const MsnTeamParty* party = GameParty(partyId, "MissionCliGetGamePartyFlags");
    return party ? party->value : (uint32_t)TEAM_PARTY_VALUE_DEFAULT;
}

// 435: a party of the game.
int MissionCliRecv435(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t partyId = r.U32();
    const uint32_t token = r.U32();
    const uint32_t flags = r.U32();
    const uint32_t colorId = r.U32();
    const uint32_t value = r.U32();
    const wchar_t* name = r.Str(TEAM_PARTY_NAME_CHARS);

    MsnTeamTable* teams = Teams(context);
    if (PartyAt(context, partyId)) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: party %u announced again: its old team record is replaced",
               partyId);
        PartyRemove(teams, partyId);
    }
    if (partyId >= teams->m_tableByPartyId.Count() && !teams->m_tableByPartyId.GrowZero(
                                                          partyId + 1 - teams->m_tableByPartyId.Count()))
        return 1;                                // out of memory, reported
    MsnTeamParty* party = new MsnTeamParty();
    party->SetValue(token);
    party->teamToken = token;
    party->partyId = partyId;
    party->flags = flags;
    party->colorId = colorId;
    party->value = value;
    StrCopy(party->name, name, TEAM_PARTY_NAME_CHARS);
    teams->m_byToken.Add(party, HashDword(token));
    teams->m_tableByPartyId[partyId] = party;
    ++teams->m_count;
    return 1;
}

// 434: the account information of a party announced with it.
int MissionCliRecv434(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t partyId = r.U32();
    const uint32_t a = r.U32();
    const uint32_t b = r.U32();
    const wchar_t* name = r.Str(TEAM_ACCOUNT_NAME_CHARS);
    MsnTeamParty* party = PartyAt(context, partyId);
    if (!party || !(party->flags & TEAM_PARTY_FLAG_ACCOUNT)) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: account information for party %u ignored (%s)", partyId,
               party ? "announced without one" : "no such party");
        return 1;
    }
    if (!party->accountInfo) {
        party->accountInfo = (MsnTeamAccountInfo*)ALLOC(sizeof(MsnTeamAccountInfo), MEM_FLAG_ZERO);
        if (!party->accountInfo)
            return 1;
    }
    party->accountInfo->a = a;
    party->accountInfo->b = b;
    StrCopy(party->accountInfo->name, name, TEAM_ACCOUNT_NAME_CHARS);
    return 1;
}

// 436: the guild information of a party announced with it.
int MissionCliRecv436(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t partyId = r.U32();
    uint32_t block[TEAM_GUILD_BLOCK_WORDS];
    for (uint32_t& word : block)
        word = r.U32();
    const uint32_t a = r.U32();
    const uint32_t b = r.U32();
    const wchar_t* name = r.Str(32);
    const wchar_t* tag = r.Str(6);
    MsnTeamParty* party = PartyAt(context, partyId);
    if (!party || !(party->flags & TEAM_PARTY_FLAG_GUILD)) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: guild information for party %u ignored (%s)", partyId,
               party ? "announced without one" : "no such party");
        return 1;
    }
    if (!party->guildInfo) {
        party->guildInfo = (MsnTeamGuildInfo*)ALLOC(sizeof(MsnTeamGuildInfo), MEM_FLAG_ZERO);
        if (!party->guildInfo)
            return 1;
    }
    MsnTeamGuildInfo* guild = party->guildInfo;
    guild->a = a;
    guild->b = b;
    memcpy(guild->block, block, sizeof(block));
    StrCopy(guild->name, name, TEAM_GUILD_NAME_CHARS);
    StrCopy(guild->tag, tag, TEAM_GUILD_TAG_CHARS);
    return 1;
}

// ---- Scores -----------------------------------------------------------------------

void MsnScoreClear(MissionClientContext* context) {
    MsnScoreTable* scores = context->scores;
    if (!scores)
        return;
    for (MsnScoreEntry* entry : scores->entries)
        if (entry)
            EntryFree(entry);
    delete scores;
    context->scores = nullptr;
}

uint32_t MissionCliGetScoreEntryTime(unsigned index) {
    const MsnScoreEntry* entry = ScoreAt(MissionCliGetContext(), index);
    if (!entry || !(entry->flags & SCORE_FLAG_TIMED))
        return 0;
    const uint32_t elapsed = (entry->flags & SCORE_FLAG_COUNTING) ? TimeGetMs() - entry->time : entry->time;
    if (!entry->limit)
        return elapsed;
    return elapsed < entry->limit ? entry->limit - elapsed : 0;
}

// 428: sets a score entry (a timed one starts counting at once).
int MissionCliRecv428(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsnScoreMsg values;
    memcpy(&values, (const uint8_t*)msg + 4, sizeof(values));
    values.text1[MSN_SCORE_TEXT_CHARS - 1] = 0;
    values.text2[MSN_SCORE_TEXT_CHARS - 1] = 0;

    MsnScoreEntry* entry = (MsnScoreEntry*)ALLOC(sizeof(MsnScoreEntry), MEM_FLAG_ZERO);
    if (!entry)
        return 1;
    entry->flags = values.flags;
    entry->limit = values.limit;
    entry->text1 = StrDup(values.text1);
    entry->value1 = values.value1;
    entry->text2 = StrDup(values.text2);
    entry->value2 = values.value2;
    entry->value3 = values.value3;
    entry->value4 = values.value4;
    if (entry->flags & SCORE_FLAG_TIMED) {
        entry->flags |= SCORE_FLAG_COUNTING;
        entry->time = TimeGetMs();
    }

    TArray<MsnScoreEntry*>& entries = Scores(context)->entries;
    const unsigned index = values.index;
    if (index >= entries.Count() && !entries.GrowZero(index + 1 - entries.Count())) {
        EntryFree(entry);
        return 1;
    }
    if (entries[index])
        EntryFree(entries[index]);
    entries[index] = entry;
    const MsnScoreSet record = {index, &values};
    FrameBroadcastMessage(MSG_SCORE_SET, 0, (uintptr_t)&record);
    return 1;
}

// 429: removes a score entry.
int MissionCliRecv429(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t index = r.U32();
    if (MsnScoreEntry* entry = ScoreAt(context, index)) {
        EntryFree(entry);
        context->scores->entries[index] = nullptr;
    }
    const uint32_t record[1] = {index};
    FrameBroadcastMessage(MSG_SCORE_REMOVED, 0, (uintptr_t)record);
    return 1;
}

// 430: a stopped timed entry counts on from where it stopped.
int MissionCliRecv430(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t index = r.U32();
    MsnScoreEntry* entry = ScoreAt(context, index);
    if (!entry) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: score entry %u to resume does not exist", index);
        return 1;
    }
    if ((entry->flags & (SCORE_FLAG_TIMED | SCORE_FLAG_COUNTING)) == SCORE_FLAG_TIMED) {
        entry->flags |= SCORE_FLAG_COUNTING;
        entry->time = TimeGetMs() - entry->time;
    }
    return 1;
}

// 431: a counting timed entry stops at the given elapsed time.
int MissionCliRecv431(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t index = r.U32();
    const uint32_t elapsed = r.U32();
    MsnScoreEntry* entry = ScoreAt(context, index);
    if (!entry) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: score entry %u to stop does not exist", index);
        return 1;
    }
    if ((entry->flags & (SCORE_FLAG_TIMED | SCORE_FLAG_COUNTING)) == (SCORE_FLAG_TIMED | SCORE_FLAG_COUNTING)) {
        entry->flags &= ~(uint32_t)SCORE_FLAG_COUNTING;
        entry->time = elapsed;
    }
    return 1;
}
