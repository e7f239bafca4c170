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
    GUILD_INVITE_KINDS = 3,
    GUILD_INVITER_NAME_CHARS = 32,
    GUILD_EVENT_TEXT_CHARS = 64,
    GUILD_ALLIANCE_LEAD = 3,            // alliance kind of the leading guild
    GUILD_LOCATION_SIDES = 2,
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
    GUILD_UI_ALLIANCE_ADDED = 0x100000C6,   // {alliance record}
    GUILD_UI_ALLIANCE_REMOVED = 0x100000C7, // {guild index}
    GUILD_UI_ALLIANCE_EMPTIED = 0x100000C8,
    GUILD_UI_LOCATIONS = 0x100000CB,        // a batch of location records is complete
    GUILD_UI_HISTORY_EVENT = 0x100000D1,    // {history event}
    GUILD_UI_INVITE_ADDED = 0x100000D3,     // {invitation}
    GUILD_UI_INVITE_DROPPED = 0x100000D4,   // {slot index}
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

// A guild invitation addressed to the player or the own guild.
struct GuildInvitation {
    wchar_t guildName[GUILD_NAME_CHARS];
    wchar_t guildTag[GUILD_TAG_CHARS];
    wchar_t inviterName[GUILD_INVITER_NAME_CHARS];
    uint32_t valueJ;
    uint32_t timeReceived;              // TimeGetMs
    uint32_t valueK;
    uint32_t slot;
    uint32_t kind;                      // 0-2
    uint8_t key[16];                    // the inviting guild's key
};

// One event of the own guild's history.
struct GuildEvent {
    uint32_t value;
    uint32_t sequence;                  // events held before it arrived
    wchar_t text[GUILD_EVENT_TEXT_CHARS];
};

// A guild of the own guild's alliance.
struct GuildAllianceRecord {
    uint32_t guildIndex;                // 0 when the guild is not in the table
    uint32_t value;
    uint32_t kind;                      // GUILD_ALLIANCE_LEAD: the leading guild
    uint8_t key[16];
};

// A guild record of one world-map location.
struct GuildLocationRecord {
    uint32_t value;
    uint32_t side;                      // 0 or 1 are counted
    uint32_t valueL;
    wchar_t guildName[GUILD_NAME_CHARS];
    wchar_t guildTag[GUILD_TAG_CHARS];
    GuildTabard tabard;
    uint32_t locationKey;               // the sort key
};

struct GuildAlliance {
    GuildAllianceRecord* head;          // the own guild (kind 3); not in the list
    TArray<GuildAllianceRecord*> list{8};   // kind 3 records first
};

struct GuildLocationList {
    TArray<GuildLocationRecord> records{2};
    uint32_t sideCounts[GUILD_LOCATION_SIDES];
    uint32_t batchValue;
    uint32_t batchComplete = 1;
    uint32_t batchKey;
};

struct GuildInviteList {
    TArray<GuildInvitation*> slots{64}; // slot 0 stays empty
    uint32_t kindCounts[GUILD_INVITE_KINDS];
    TArray<uint32_t> freeSlots{64};
};

struct GuildClientContext {
    GuildAlliance alliance;
    wchar_t ownMemberName[GUILD_MEMBER_NAME_CHARS];
    uint32_t connected;
    uint32_t ownGuildIndex;
    uint8_t ownGuildKey[16];
    uint32_t hallMap;
    wchar_t motd[GUILD_MOTD_CHARS];
    wchar_t motdAuthor[GUILD_MEMBER_NAME_CHARS];
    uint32_t state;                     // the player's rank in the own guild
    uint32_t joinValue;
    GuildLocationList locations;
    TArray<GuildEvent*> history{64};    // in arrival order
    uint32_t flaggedGuildIndex;
    TArray<GuildClient::Guild*> guilds{64};     // by guild index; null slots
    GuildInviteList invites;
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

// ---- invitations, history, alliance, locations ----
const GuildInvitation* GuildCliGetInviteEntry(unsigned slot);
// The invitation's guild key, null when the slot holds none.
const uint8_t* GuildCliIsInviteValid(unsigned slot);
const GuildInvitation* GuildCliEnumInvites(unsigned* cursor);
unsigned GuildCliGetInviteCount(unsigned kind);
const GuildEvent* GuildCliGetHistoryEvent(unsigned n);
// null: the first record of the list, or the head when the list is empty;
// a record: the next one of the list (null at its end).
const GuildAllianceRecord* GuildCliEnumAlliance(const GuildAllianceRecord* previous);
// The leading guild's index: the list's first record when of kind 3, else
// the head; 0 when neither exists.
uint32_t GuildCliGetLeadingGuild();
// 1 when the player leads (state 5) the alliance's leading guild.
unsigned GuildCliIsLeader();
// The guild key of the alliance record of a guild (0: own), null when none.
const uint8_t* GuildCliGetGuildEntry(unsigned guild);
// That record's kind, 0 when none.
uint32_t GuildCliGetGuildEntryValue(unsigned guild);
// The alliance's faction and the points of its members of that faction;
// 4 and 0 when nothing is known.
void GuildCliGetAllianceFaction(uint32_t* faction, uint32_t* points);
const GuildLocationRecord* GuildCliFindLocation(uint32_t locationKey);
uint32_t GuildCliGetLocationBatchValue();

// ---- requests (first field the caller's transaction id) ----
void GuildCliSendMsg187(const wchar_t* name, unsigned transaction);
void GuildCliSendMsg188(const wchar_t* name, unsigned transaction);
void GuildCliSendRankChange0(const wchar_t* text, unsigned transaction);
void GuildCliSendRankChange1(const wchar_t* text, unsigned transaction);
void GuildCliSendRankChange2(const wchar_t* text, unsigned transaction);
// Accept / decline the invitation in a slot (refused with code 17 when the
// slot is empty).
void GuildCliSendMsg190(unsigned slot, unsigned transaction);
void GuildCliSendMsg191(unsigned slot, unsigned transaction);
void GuildCliSendMsg192(const wchar_t* name, unsigned transaction);
void GuildCliSendMsg193(unsigned value, unsigned transaction);
void GuildCliSendMsg194(const wchar_t* name, unsigned transaction);
void GuildCliSendMsg195(unsigned transaction);
// Leaves the own guild; the leader of the alliance's leading guild cannot
// (nothing is sent or reported).
void GuildCliLeaveGuild(unsigned transaction);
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
// Invitations (294, 295, and the drops of 281 and 283).
struct GuildInviteIn {
    uint8_t key[16];
    const wchar_t* guildName;
    const wchar_t* guildTag;
    const wchar_t* inviterName;
    uint32_t valueJ, valueK, kind;
};
// Adds an invitation; false (logged) for a kind outside 0-2.
bool GuildCliAddInvite(const GuildInviteIn& in);
// The slot of the first invitation of that key and kind; 0 when none.
unsigned GuildCliFindInvite(const uint8_t key[16], unsigned kind);
void GuildCliDropInvite(unsigned slot);
// Every invitation of a kind, with 0x100000D4 for each or silently.
void GuildCliDropInviteKind(unsigned kind, bool announce);
// History (290).
void GuildCliAddHistoryEvent(unsigned value, const wchar_t* text);
// Alliance (281, 282); false when the guild index names no guild.
bool GuildCliAllianceAdd(unsigned guildIndex, const uint8_t key[16], unsigned kind, unsigned value);
void GuildCliAllianceRemove(const uint8_t key[16]);
// Location records (285, 286).
void GuildCliAddLocation(const GuildLocationRecord& record);
void GuildCliEndLocations(unsigned batchKey, unsigned batchValue);
