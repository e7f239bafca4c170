// The guild client: what the game server says about guilds (a table of
// guild records by index, 0 standing for the player's own guild), the own
// guild and the player's rank in it, its members and its message of the
// day.  It lives in property-context slot 15 of the client's event context;
// the guild window, the merchant's guild services, the world map and the
// character views read it through the functions below.  Guild requests
// carry a transaction id chosen by the caller; a refusal is reported as UI
// message 0x100000DD {transaction, result code}.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

enum : unsigned {
    GUILD_TABARD_WORDS = 7,
    GUILD_RANKS = 6,                    // guild state / member rank 0-5 (5 leads)
    GUILD_NAME_CHARS = 32,              // 31 and the terminator
    GUILD_TAG_CHARS = 5,                // 4 and the terminator
    GUILD_MEMBER_NAME_CHARS = 20,
    GUILD_MEMBER_TEXT_CHARS = 64,
    GUILD_MOTD_CHARS = 256,
    GUILD_NO_MAP = 877,
    GUILD_RESULT_RANK = 25,             // the player's guild state is too low
    GUILD_RESULT_NO_INVITE = 17,        // the invitation slot is empty
};

// Guild record flags.
enum : uint32_t {
    GUILD_FLAG_ALLIED = 0x1,
    GUILD_FLAG_EXTENDED = 0x2,
    GUILD_FLAG_A = 0x4,
    GUILD_FLAG_B = 0x8,
};

// Global UI messages of the guild client built here.
enum : unsigned {
    GUILD_UI_OWN_SET = 0x100000C9,      // {name, tag, seven tabard values}
    GUILD_UI_RESET = 0x100000CA,
    GUILD_UI_STORED_EXTENDED = 0x100000CE,  // {guild index, guild record}
    GUILD_UI_STORED = 0x100000CF,       // {guild index, guild record}
    GUILD_UI_MEMBER_ADDED = 0x100000D6, // {member's public part}
    GUILD_UI_MEMBER_REMOVED = 0x100000D7,   // {slot index}
    GUILD_UI_MEMBER_UPDATED = 0x100000D8,   // {name, previous time stamp, previous value G}
    GUILD_UI_MOTD = 0x100000DA,         // {text, author}
    GUILD_UI_TRANSACTION = 0x100000DD,  // {transaction, result code}
};

// A guild's tabard design (28 bytes): background, pattern and emblem
// colours, shape, pattern, emblem and finish.
struct GuildTabard {
    uint32_t words[GUILD_TABARD_WORDS];
};
static_assert(sizeof(GuildTabard) == 28, "tabard record");

namespace GuildClient {

struct Guild {
    uint8_t key[16];
    uint32_t guildIndex;
    uint32_t valueB;
    uint32_t status;                    // 20+: tabard valid; 40+: hall map valid
    wchar_t name[GUILD_NAME_CHARS];
    uint32_t valueC;
    uint32_t faction;
    uint32_t factionPoints;
    uint32_t valueA;
    wchar_t tag[GUILD_TAG_CHARS];
    uint32_t flags;
    GuildTabard tabard;
    uint32_t valueD;
};

}  // namespace GuildClient

// One member; the interface gets the address of name (the public part).
struct GuildMember {
    wchar_t name[GUILD_MEMBER_NAME_CHARS];
    wchar_t displayName[GUILD_MEMBER_NAME_CHARS];
    wchar_t thirdName[GUILD_MEMBER_NAME_CHARS];
    wchar_t text[GUILD_MEMBER_TEXT_CHARS];
    uint32_t valueE;
    uint32_t timeStamp;                 // TimeGetMs when stored or values changed
    uint32_t valueF;
    uint32_t rank;
    uint32_t valueG;
    uint32_t slot;
};

// Parts of a member update, in arrival order before the member is named.
enum : uint32_t {
    GUILD_UPDATE_DISPLAY_NAME = 0x1,
    GUILD_UPDATE_TEXT = 0x2,
    GUILD_UPDATE_VALUES = 0x4,
    GUILD_UPDATE_RANK = 0x8,
};

struct GuildMemberUpdate {
    uint32_t flags;
    wchar_t displayName[GUILD_MEMBER_NAME_CHARS];
    wchar_t text[GUILD_MEMBER_TEXT_CHARS];
    uint32_t valueE;
    uint32_t rank;
    uint32_t valueG;
};

struct GuildClientContext {
    wchar_t ownMemberName[GUILD_MEMBER_NAME_CHARS];
    uint32_t connected;
    uint32_t ownGuildIndex;
    uint8_t ownGuildKey[16];
    uint32_t hallMap;
    wchar_t motd[GUILD_MOTD_CHARS];
    wchar_t motdAuthor[GUILD_MEMBER_NAME_CHARS];
    uint32_t state;                     // the player's rank in the own guild
    uint32_t joinValue;
    uint32_t flaggedGuildIndex;
    TArray<GuildClient::Guild*> guilds{64};     // by guild index; null slots
    TArray<GuildMember*> members{64};   // slot 0 stays empty
    uint32_t memberCount;
    uint32_t rankCounts[GUILD_RANKS];
    TArray<uint32_t> freeMemberSlots{64};
    GuildMemberUpdate* memberUpdate;
};

// The context of slot 15 (created on first use).
GuildClientContext* GuildCliGetContext();

// ---- getters ----
uint32_t GuildCliGetOwnGuildIndex();
const uint8_t* GuildCliGetContextRecord();
uint32_t GuildCliGetState();
uint32_t GuildCliGetContextValue();
const wchar_t* GuildCliGetOwnMemberName();
const wchar_t* GuildCliGetOwnGuildText();
const wchar_t* GuildCliGetMotdAuthor();
uint32_t GuildCliGetOwnGuildValue();
uint32_t GuildCliGetJoinValue();
uint32_t GuildCliGetFlaggedGuildIndex();
const wchar_t* GuildCliGetGuildName(unsigned guild);
const wchar_t* GuildCliGetTag(unsigned guild);
uint32_t GuildCliGetGuildStatus(unsigned guild);
// The tabard of a guild (0: the player's own), or null when it has none
// (status below 20).
const GuildTabard* GuildCliGetGuildTabard(unsigned guild);
void GuildCliGetGuildFaction(unsigned guild, uint32_t* faction, uint32_t* points);
uint32_t GuildCliGetGuildValueA(unsigned guild);
uint32_t GuildCliGetGuildValueB(unsigned guild);
uint32_t GuildCliGetGuildValueC(unsigned guild);
uint32_t GuildCliGetGuildValueD(unsigned guild);
unsigned GuildCliIsGuildFlagSet(unsigned guild);
unsigned GuildCliIsGuildFlag2(unsigned guild);
const GuildMember* GuildCliGetMember(unsigned slot);
const GuildMember* GuildCliEnumMembers(unsigned* cursor);
unsigned GuildCliSumRanks();

// ---- requests (first field the caller's transaction id) ----
void GuildCliSendMsg187(const wchar_t* name, unsigned transaction);
void GuildCliSendMsg188(const wchar_t* name, unsigned transaction);
void GuildCliSendRankChange0(const wchar_t* text, unsigned transaction);
void GuildCliSendRankChange1(const wchar_t* text, unsigned transaction);
void GuildCliSendRankChange2(const wchar_t* text, unsigned transaction);
void GuildCliSendMsg192(const wchar_t* name, unsigned transaction);
void GuildCliSendMsg193(unsigned value, unsigned transaction);
void GuildCliSendMsg194(const wchar_t* name, unsigned transaction);
void GuildCliSendMsg195(unsigned transaction);
void GuildCliSendMsg197(const wchar_t* name, unsigned transaction);
void GuildCliSendMsg198(const wchar_t* text, unsigned transaction);
void GuildCliSendAllianceChange0(const wchar_t* text, unsigned transaction);
void GuildCliSendAllianceChange2(const wchar_t* text, unsigned transaction);

// ---- resets ----
// Full reset (location records kept), then 0x100000CA.
void GuildCliReset();
// Own guild index and guild state become 0 (joined a game server).
void GuildCliClearOwnGuild();
// As GuildCliClearOwnGuild, and every guild record is dropped (game
// connection lost or replaced).
void GuildCliClearGuilds();

// ---- operations of the guild messages ----
// A guild record as messages 291 (extended false) and 292 carry it.
struct GuildRecordIn {
    uint8_t key[16];
    const wchar_t* name;
    const wchar_t* tag;
    uint32_t status;
    GuildTabard tabard;
    uint32_t faction, factionPoints;
    uint32_t valueA, valueB, valueC, valueD;   // message 292 only
    uint32_t messageFlags;                      // bit 0: GUILD_FLAG_A, bit 1: GUILD_FLAG_B
};
bool GuildCliStoreGuild(unsigned guildIndex, const GuildRecordIn& in, bool extended);
// Own guild set (283) and cleared (284; 308 also drops the join value).
bool GuildCliSetOwnGuild(unsigned guildIndex, const uint8_t key[16], unsigned state);
void GuildCliClearOwn(bool dropJoinValue);
void GuildCliSetConnected();
void GuildCliSetHallMap(unsigned mapId);
// Message 310: keeps the highest non-zero value; 0 resets it.
void GuildCliSetJoinValue(unsigned value);
// Message of the day (306).
void GuildCliSetMotd(const wchar_t* text, const wchar_t* author);
// Members (298-304).
void GuildCliAddMember(const wchar_t* name, const wchar_t* displayName, const wchar_t* thirdName,
                       const wchar_t* text, unsigned valueE, unsigned valueF, unsigned rank, unsigned valueG);
void GuildCliRemoveMember(const wchar_t* name);
void GuildCliUpdateDisplayName(const wchar_t* displayName);
void GuildCliUpdateText(const wchar_t* text);
void GuildCliUpdateValues(unsigned valueE, unsigned valueG);
void GuildCliUpdateRank(unsigned rank);
void GuildCliCommitMemberUpdate(const wchar_t* name);
