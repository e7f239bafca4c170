// Guild client context, guilds and members.  The guild table holds one
// record per guild index the server described (index 0 of the functions
// standing for the own guild); a record is replaced in place when the same
// index is described with another key.  Members sit in slots (slot 0 stays
// empty) reused through a stack of free slots, with counts per rank kept
// equal to the members of each rank.  A member update arrives in parts
// before the message that names the member; the parts wait in a pending
// update record.  Guild requests are gated on the player's rank; refusals
// are reported as 0x100000DD {transaction, result code}.
#include "qv/guild/cli/guildcli.h"
#include "qv/guild/cli/guildcliint.h"

#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"
#include "qv/comm/commcli.h"
#include "qv/mission/cli/missioncli.h"

using GuildClient::Guild;

namespace {

// Keeps the client's picture of the guilds and of the own guild's members, and sends the player's
// guild requests. All state lives in one context held in a property slot, which the functions
// fetch through Ctx. Operations driven by the server change the context first and then broadcast
// to the interface, so receivers find the new state in place. Requests go the other way: most pass
// through Gate, then a send helper builds a fixed-size record for the game connection and leaves
// the context alone. A guild must be stored before it can be made the own guild.
const unsigned TEXT_MOTD = 532;

// Cuts to the size of the destination: an array of 20 keeps at most 19 characters, and the zeroing
// guarantees the terminator. A null source gives an empty text. Because the destination is cleared
// first, the source must not lie inside it.
template <unsigned N>
void CopyCut(wchar_t (&dest)[N], const wchar_t* source) {
    memset(dest, 0, sizeof(dest));
    if (source)
        wcsncpy(dest, source, N - 1);
}

// With the empty entry in place, the first member added gets slot 1.
uintptr_t GuildPropCreate() {
    GuildClientContext* context = new GuildClientContext();
    context->members.Add(nullptr);      // slot 0 stays empty
    context->invites.slots.Add(nullptr);
    return reinterpret_cast<uintptr_t>(context);
}

void ClearMembers(GuildClientContext* c) {
    for (GuildMember*& member : c->members) {
        delete member;
        member = nullptr;
    }
    // Keeps the empty slot 0. The free-slot stack has to be emptied along with this, since a
    // number left on it, say 5, would later be used to write past the shortened table.
    c->members.SetCount(1);
    c->memberCount = 0;
    memset(c->rankCounts, 0, sizeof(c->rankCounts));
    c->freeMemberSlots.SetCount(0);
}

// The tables hold plain pointers, so each record is deleted by hand before the table is cleared.
// Pointers to names, tags or tabards handed out by the getters end here.
void ClearGuildRecords(GuildClientContext* c) {
    GuildAllianceForgetIndices(c);
    for (Guild*& guild : c->guilds) {
        delete guild;
        guild = nullptr;
    }
    c->guilds.Clear();
}

// Leaves the guild table, the join value and the own member name alone; FullReset and
// GuildCliClearOwn treat those differently.
void ClearOwnState(GuildClientContext* c) {
    memset(c->ownGuildKey, 0, sizeof(c->ownGuildKey));
    c->ownGuildIndex = 0;
    c->hallMap = GUILD_NO_MAP;
    c->motd[0] = 0;
    c->motdAuthor[0] = 0;
    c->state = 0;
    ClearMembers(c);
    GuildHistoryClear(c);
}

// The alliance is emptied with 0x100000C8 unless the context is being
// destroyed (the interface may be gone by then).
void FullReset(GuildClientContext* c, bool announce) {
    c->ownMemberName[0] = 0;
    c->connected = 0;
    c->joinValue = 0;
    ClearOwnState(c);
    if (announce)
        GuildAllianceEmpty(c);
    ClearGuildRecords(c);
    GuildInvitesDropAll(c);
    // Parts collected so far are dropped, so that a later commit cannot apply them to a member
    // added after the reset.
    delete c->memberUpdate;
    c->memberUpdate = nullptr;
}

void GuildPropDestroy(uintptr_t value) {
    GuildClientContext* context = reinterpret_cast<GuildClientContext*>(value);
    if (!context)
        return;
    // Must come before the context is deleted, because the member and guild records are reachable
    // only through its tables.
    FullReset(context, false);
    GuildListsRelease(context);
    delete context->members.Ptr()[0];
    delete context;
}

struct GuildPropRegistration {
    GuildPropRegistration() {
        PropRegisterCreate(PROP_SLOT_GUILD, GuildPropCreate);
        PropRegisterDestroy(PROP_SLOT_GUILD, GuildPropDestroy);
    }
};
const GuildPropRegistration s_registration;

GuildClientContext* Ctx() {
    return GuildCliGetContext();
}

// Zero is replaced by the own guild's index. An index past the table gives null, as does an entry
// without a record: with 8 entries, guild 9 is null. Callers have to test the result.
const Guild* Lookup(unsigned guild) {
    GuildClientContext* c = Ctx();
    const unsigned index = guild ? guild : c->ownGuildIndex;
    return index < c->guilds.Count() ? c->guilds.Ptr()[index] : nullptr;
}

// Only the record's address is sent, and several callers build the record on their stack, so a
// receiver must copy what it wants to keep.
void Broadcast(unsigned msgId, const void* record) {
    FrameBroadcastMessage(msgId, reinterpret_cast<uintptr_t>(record), 0);
}

void TakeOwnMemberName() {
    CopyCut(Ctx()->ownMemberName, MissionCliGetPlayerText());
}

// Compares the whole name, case included, and skips empty slots. A null name matches nobody.
GuildMember* FindMember(const wchar_t* name) {
    for (GuildMember* member : Ctx()->members)
        if (member && name && !wcscmp(member->name, name))
            return member;
    return nullptr;
}

// Falls back to the last rank so that the counter being adjusted always lies inside the array.
unsigned RankIndex(unsigned rank) {
    if (rank < GUILD_RANKS)
        return rank;
    AssertFail("rank < GUILD_RANKS", __FILE__, __LINE__);
    return GUILD_RANKS - 1;
}

// ---- requests ----

bool Gate(unsigned transaction, bool allowed, unsigned code = GUILD_RESULT_RANK) {
    // A refusal is answered on the client: the caller's transaction number goes back to the
    // interface with a result code, and nothing is sent to the server.
    if (allowed)
        return true;
    const uint32_t record[2] = {transaction, code};
    Broadcast(GUILD_UI_TRANSACTION, record);
    return false;
}

// Without a connection the message is logged and dropped, not queued. Callers test for null before
// sending.
MsgConn* GameConn(unsigned msgId) {
    MsgConn* conn = GcGetGameConn();
    if (!conn)
        LogMsg(LOG_SEVERITY_WARNING, "GuildCli: game message %u not sent: no game connection", msgId);
    return conn;
}

template <unsigned CHARS>
void SendText(unsigned msgId, unsigned transaction, const wchar_t* text) {
    // The whole buffer is handed over whatever the text's length, and the zeroing gives it a
    // terminator and a clean tail. With two-byte characters, 20 of them make 4 + 4 + 40 = 48
    // bytes.
    struct {
        uint32_t id;
        uint32_t transaction;
        wchar_t text[CHARS];
    } record = {};
    record.id = msgId;
    record.transaction = transaction;
    if (text)
        wcsncpy(record.text, text, CHARS - 1);
    if (MsgConn* conn = GameConn(msgId))
        MsgConnSendPacked(conn, sizeof(record), &record);
}

void SendRankChange(unsigned transaction, const wchar_t* text, unsigned which) {
    struct {
        uint32_t id;
        uint32_t transaction;
        wchar_t text[32];
        uint32_t which;
    } record = {};
    // 4 + 4 + 64 + 4 bytes, which holds only while wchar_t is two bytes wide and no padding
    // appears.
    static_assert(sizeof(record) == 76, "unpacked message 189");
    record.id = 189;
    record.transaction = transaction;
    if (text)
        wcsncpy(record.text, text, 31);
    record.which = which;
    if (MsgConn* conn = GameConn(189))
        MsgConnSendPacked(conn, sizeof(record), &record);
}

void SendAllianceChange(unsigned transaction, unsigned which, const wchar_t* text) {
    // The selector stands before the text here and after it in message 189, so the two records
    // cannot share one struct.
    struct {
        uint32_t id;
        uint32_t transaction;
        uint32_t which;
        wchar_t text[32];
    } record = {};
    record.id = 199;
    record.transaction = transaction;
    record.which = which;
    if (text)
        wcsncpy(record.text, text, 31);
    if (MsgConn* conn = GameConn(199))
        MsgConnSendPacked(conn, sizeof(record), &record);
}

// The first word is the message id and is included in the count: {193, transaction, value} is 3
// words, 12 bytes.
void SendWords(const uint32_t* record, unsigned words) {
    if (MsgConn* conn = GameConn(record[0]))
        MsgConnSendPacked(conn, words * 4, record);
}

}  // namespace

GuildClientContext* GuildCliGetContext() {
    GuildClientContext* context = reinterpret_cast<GuildClientContext*>(PropGet(PROP_SLOT_GUILD));
    // Creates the context on first use and stores it at once, so later calls find the same one and
    // callers need no null test.
    if (!context) {
        context = reinterpret_cast<GuildClientContext*>(GuildPropCreate());
        PropSet(PROP_SLOT_GUILD, reinterpret_cast<uintptr_t>(context));
    }
    return context;
}

// ---- getters ----

uint32_t GuildCliGetOwnGuildIndex() { return Ctx()->ownGuildIndex; }
const uint8_t* GuildCliGetContextRecord() { return Ctx()->ownGuildKey; }
uint32_t GuildCliGetState() { return Ctx()->state; }
// Returns the connected flag. A full reset clears it, while clearing only the own guild leaves it
// set.
uint32_t GuildCliGetContextValue() { return Ctx()->connected; }

const wchar_t* GuildCliGetOwnMemberName() {
    const wchar_t* name = Ctx()->ownMemberName;
    return name[0] ? name : nullptr;
}

const wchar_t* GuildCliGetOwnGuildText() { return Ctx()->motd; }

const wchar_t* GuildCliGetMotdAuthor() {
    GuildClientContext* c = Ctx();
    // Without a message the author is withheld and the empty message text is returned instead, so
    // the result is never null.
    return c->motd[0] ? c->motdAuthor : c->motd;
}

uint32_t GuildCliGetOwnGuildValue() {
    GuildClientContext* c = Ctx();
    // The own index is tested first because Lookup(0) would otherwise fall through to table entry
    // 0 when there is no own guild. The map is given only from status 40 on: at 39 the answer is
    // GUILD_NO_MAP even if a hall map is set.
    const Guild* own = c->ownGuildIndex ? Lookup(0) : nullptr;
    return own && own->status >= 40 ? c->hallMap : GUILD_NO_MAP;
}

uint32_t GuildCliGetJoinValue() { return Ctx()->joinValue; }
uint32_t GuildCliGetFlaggedGuildIndex() { return Ctx()->flaggedGuildIndex; }

// The pointer leads into the guild's record, so a later store at the same index changes the text
// behind it.
const wchar_t* GuildCliGetGuildName(unsigned guild) {
    const Guild* g = Lookup(guild);
    return g ? g->name : nullptr;
}

const wchar_t* GuildCliGetTag(unsigned guild) {
    const Guild* g = Lookup(guild);
    return g ? g->tag : nullptr;
}

uint32_t GuildCliGetGuildStatus(unsigned guild) {
    const Guild* g = Lookup(guild);
    return g ? g->status : 0;
}

const GuildTabard* GuildCliGetGuildTabard(unsigned guild) {
    const Guild* g = Lookup(guild);
    // The tabard is withheld below status 20, so null can mean either an unknown guild or one
    // whose status is too low.
    return g && g->status >= 20 ? &g->tabard : nullptr;
}

// Either output may be null when the caller does not want it. An unknown guild reports faction 4
// with 0 points.
void GuildCliGetGuildFaction(unsigned guild, uint32_t* faction, uint32_t* points) {
    const Guild* g = Lookup(guild);
    if (faction)
        *faction = g ? g->faction : 4;
    if (points)
        *points = g ? g->factionPoints : 0;
}

uint32_t GuildCliGetGuildValueA(unsigned guild) { const Guild* g = Lookup(guild); return g ? g->valueA : 0; }
uint32_t GuildCliGetGuildValueB(unsigned guild) { const Guild* g = Lookup(guild); return g ? g->valueB : 0; }
uint32_t GuildCliGetGuildValueC(unsigned guild) { const Guild* g = Lookup(guild); return g ? g->valueC : 0; }
// The fallback 7 is the same default that GuildCliStoreGuild gives a new record.
uint32_t GuildCliGetGuildValueD(unsigned guild) { const Guild* g = Lookup(guild); return g ? g->valueD : 7; }

unsigned GuildCliIsGuildFlagSet(unsigned guild) {
    const Guild* g = Lookup(guild);
    return g && (g->flags & GUILD_FLAG_ALLIED) ? 1 : 0;
}

unsigned GuildCliIsGuildFlag2(unsigned guild) {
    const Guild* g = Lookup(guild);
    return g && (g->flags & GUILD_FLAG_A) ? 1 : 0;
}

// Slot 0, slots freed by a removal and slots past the table all give null.
const GuildMember* GuildCliGetMember(unsigned slot) {
    GuildClientContext* c = Ctx();
    return slot < c->members.Count() ? c->members.Ptr()[slot] : nullptr;
}

// Start with the cursor at 0 and call until null. With members in slots 1 and 3 of a table of 4,
// the calls return slot 1 (cursor 2), slot 3 (cursor 4), then null. A member who is put into a
// freed slot behind the cursor during the walk is missed.
const GuildMember* GuildCliEnumMembers(unsigned* cursor) {
    GuildClientContext* c = Ctx();
    for (unsigned i = *cursor; i < c->members.Count(); ++i) {
        if (c->members.Ptr()[i]) {
            *cursor = i + 1;
            return c->members.Ptr()[i];
        }
    }
    *cursor = c->members.Count();
    return nullptr;
}

// Counts of 4, 2 and 1 for ranks 3, 4 and 5 give 7; members of lower ranks are left out.
unsigned GuildCliSumRanks() {
    const GuildClientContext* c = Ctx();
    return c->rankCounts[3] + c->rankCounts[4] + c->rankCounts[5];
}

// ---- requests ----

void GuildCliSendMsg187(const wchar_t* name, unsigned transaction) {
    // The state is the player's own rank and is 0 once the own guild is cleared, so the rank tests
    // then refuse. Rank 4 passes the tests for more than 3 but not this one.
    if (Gate(transaction, Ctx()->state > 4))
        SendText<20>(187, transaction, name);
}

void GuildCliSendMsg188(const wchar_t* name, unsigned transaction) {
    if (Gate(transaction, Ctx()->state == 5))
        SendText<20>(188, transaction, name);
}

// Selector 0 needs a rank above 4, while selectors 1 and 2 of the same message are open from rank
// 4.
void GuildCliSendRankChange0(const wchar_t* text, unsigned transaction) {
    if (Gate(transaction, Ctx()->state > 4))
        SendRankChange(transaction, text, 0);
}

void GuildCliSendRankChange1(const wchar_t* text, unsigned transaction) {
    if (Gate(transaction, Ctx()->state > 3))
        SendRankChange(transaction, text, 1);
}

void GuildCliSendRankChange2(const wchar_t* text, unsigned transaction) {
    if (Gate(transaction, Ctx()->state > 3))
        SendRankChange(transaction, text, 2);
}

// Answers to the invitation in a slot: {transaction, guild key, kind}.
static void SendInviteAnswer(unsigned msgId, unsigned slot, unsigned transaction) {
    const GuildInvitation* invite = GuildCliGetInviteEntry(slot);
    // The gate tests for an invitation here, not for rank, since a player without a guild must be
    // able to answer. It also protects the reads through the pointer below.
    if (!Gate(transaction, invite != nullptr, GUILD_RESULT_NO_INVITE))
        return;
    struct {
        uint32_t id;
        uint32_t transaction;
        uint8_t key[16];
        uint32_t kind;
    } record;
    // 4 + 4 + 16 + 4 bytes. The record is not zeroed, so every field has to be assigned before it
    // is sent.
    static_assert(sizeof(record) == 28, "unpacked messages 190 and 191");
    record.id = msgId;
    record.transaction = transaction;
    memcpy(record.key, invite->key, sizeof(record.key));
    record.kind = invite->kind;
    if (MsgConn* conn = GameConn(msgId))
        MsgConnSendPacked(conn, sizeof(record), &record);
}

void GuildCliSendMsg190(unsigned slot, unsigned transaction) {
    SendInviteAnswer(190, slot, transaction);
}

void GuildCliSendMsg191(unsigned slot, unsigned transaction) {
    SendInviteAnswer(191, slot, transaction);
}

void GuildCliSendMsg192(const wchar_t* name, unsigned transaction) {
    if (Gate(transaction, Ctx()->state > 3))
        SendText<20>(192, transaction, name);
}

void GuildCliSendMsg193(unsigned value, unsigned transaction) {
    if (!Gate(transaction, Ctx()->state > 4))
        return;
    const uint32_t record[3] = {193, transaction, value};
    SendWords(record, 3);
}

void GuildCliSendMsg194(const wchar_t* name, unsigned transaction) {
    if (Gate(transaction, Ctx()->state > 3))
        SendText<20>(194, transaction, name);
}

// No rank is required, so this goes out whenever there is a connection.
void GuildCliSendMsg195(unsigned transaction) {
    const uint32_t record[2] = {195, transaction};
    SendWords(record, 2);
}

void GuildCliLeaveGuild(unsigned transaction) {
    // A leader's request ends here silently: nothing is sent and no refusal is broadcast.
    if (GuildCliIsLeader())
        return;
    const uint32_t record[2] = {196, transaction};
    SendWords(record, 2);
}

void GuildCliSendMsg197(const wchar_t* name, unsigned transaction) {
    if (Gate(transaction, Ctx()->state > 3))
        SendText<20>(197, transaction, name);
}

void GuildCliSendMsg198(const wchar_t* text, unsigned transaction) {
    // The longest text of these requests: up to 255 characters are kept, in a record of 4 + 4 +
    // 512 = 520 bytes.
    if (Gate(transaction, Ctx()->state > 3))
        SendText<256>(198, transaction, text);
}

void GuildCliSendAllianceChange0(const wchar_t* text, unsigned transaction) {
    if (Gate(transaction, Ctx()->state > 3))
        SendAllianceChange(transaction, 0, text);
}

void GuildCliSendAllianceChange2(const wchar_t* text, unsigned transaction) {
    if (Gate(transaction, Ctx()->state > 3))
        SendAllianceChange(transaction, 2, text);
}

// ---- resets ----

void GuildCliReset() {
    // Everything is cleared before the broadcast, so receivers that query the context find it
    // empty.
    FullReset(Ctx(), true);
    Broadcast(GUILD_UI_RESET, nullptr);
}

// Lighter than GuildCliClearOwn: only the index and the rank go. Members, message of the day and
// guild records stay, and nothing is broadcast.
void GuildCliClearOwnGuild() {
    GuildClientContext* c = Ctx();
    c->ownGuildIndex = 0;
    c->state = 0;
}

void GuildCliClearGuilds() {
    GuildClientContext* c = Ctx();
    // The index goes together with the table; left in place, it would name whichever guild is
    // stored at that number next.
    c->ownGuildIndex = 0;
    c->state = 0;
    ClearGuildRecords(c);
}

// ---- operations of the guild messages ----

bool GuildCliStoreGuild(unsigned guildIndex, const GuildRecordIn& in, bool extended) {
    GuildClientContext* c = Ctx();
    if (!c->guilds.GrowToIndex(guildIndex))
        return false;
    Guild*& slot = c->guilds.Ptr()[guildIndex];
    // Another key at the same index means another guild, so values that the short form does not
    // carry go back to their defaults. With an unchanged key they survive: a short store after an
    // extended one keeps valueB, valueC, valueD and the flags, and only valueA drops to 0.
    if (!slot || memcmp(slot->key, in.key, sizeof(in.key))) {
        if (!slot)
            slot = new Guild();
        slot->flags = 0;
        slot->valueB = 0;
        slot->valueC = 0;
        slot->valueD = 7;
    }
    Guild* g = slot;
    g->guildIndex = guildIndex;
    memcpy(g->key, in.key, sizeof(g->key));
    g->status = in.status;
    CopyCut(g->name, in.name);
    CopyCut(g->tag, in.tag);
    g->tabard = in.tabard;
    g->faction = in.faction;
    g->factionPoints = in.factionPoints;
    if (extended) {
        g->valueD = in.valueD;
        g->valueA = in.valueA;
        g->valueC = in.valueC;
        g->valueB = in.valueB;
        // Assigned, not added, so an extended store drops all earlier flags before the message's
        // own bits are applied. A short store with the same key can only add bits.
        g->flags = GUILD_FLAG_EXTENDED;
    } else {
        g->valueA = 0;
    }
    if (in.messageFlags & 1)
        g->flags |= GUILD_FLAG_A;
    if (in.messageFlags & 2) {
        g->flags |= GUILD_FLAG_B;
        // Remembers the latest guild stored with this bit. A store without the bit leaves the
        // index as it was.
        c->flaggedGuildIndex = guildIndex;
    }
    GuildAllianceTakeIndex(c, g);
    const uintptr_t record[2] = {guildIndex, reinterpret_cast<uintptr_t>(g)};
    Broadcast(extended ? GUILD_UI_STORED_EXTENDED : GUILD_UI_STORED, record);
    return true;
}

bool GuildCliSetOwnGuild(unsigned guildIndex, const uint8_t key[16], unsigned state) {
    GuildClientContext* c = Ctx();
    // Index 0 is refused here instead of standing for the own guild.
    const Guild* g = guildIndex && guildIndex < c->guilds.Count() ? c->guilds.Ptr()[guildIndex] : nullptr;
    if (!g) {
        AssertFail("guild", __FILE__, __LINE__);
        return false;
    }
    // Both checks come before the first change, so a refused call leaves the previous own guild in
    // force.
    if (state >= GUILD_RANKS) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildCli: guild state %u out of range", state);
        return false;
    }
    c->ownGuildIndex = guildIndex;
    memcpy(c->ownGuildKey, key, sizeof(c->ownGuildKey));
    c->state = state;
    GuildCliDropInviteKind(2, false);
    TakeOwnMemberName();
    GuildAllianceRebuildHead(c);
    struct {
        uintptr_t name, tag;
        uint32_t tabard[GUILD_TABARD_WORDS];
    } record = {reinterpret_cast<uintptr_t>(g->name), reinterpret_cast<uintptr_t>(g->tag), {}};
    // The tabard travels by value, while name and tag are pointers into the guild's record.
    memcpy(record.tabard, g->tabard.words, sizeof(record.tabard));
    Broadcast(GUILD_UI_OWN_SET, &record);
    return true;
}

void GuildCliClearOwn(bool dropJoinValue) {
    GuildClientContext* c = Ctx();
    ClearOwnState(c);
    GuildAllianceEmpty(c);
    // With true, the join value and the invitations go as well. With false, both are kept and the
    // player's name is read again.
    if (dropJoinValue) {
        c->joinValue = 0;
        GuildInvitesDropAll(c);
    } else {
        TakeOwnMemberName();
    }
    Broadcast(GUILD_UI_RESET, nullptr);
}

void GuildCliSetConnected() {
    Ctx()->connected = 1;
}

void GuildCliSetHallMap(unsigned mapId) {
    Ctx()->hallMap = mapId;
}

void GuildCliSetJoinValue(unsigned value) {
    GuildClientContext* c = Ctx();
    // The value only rises until a 0 resets it: after 5, a 3 is ignored; after 0, the same 3 is
    // taken.
    if (!value || value > c->joinValue)
        c->joinValue = value;
}

void GuildCliSetMotd(const wchar_t* text, const wchar_t* author) {
    GuildClientContext* c = Ctx();
    CopyCut(c->motd, text);
    CopyCut(c->motdAuthor, author);
    // An empty message posts no chat line, but the broadcast below still goes out so that the
    // interface learns of the change. The arguments are pairs of parameter number and text, closed
    // by a 0.
    if (c->motd[0])
        CommCliPostCodedText(COMM_TYPE_SYSTEM, TextEncodeIdArgs(TEXT_MOTD, (unsigned)TEXT_PARAM_STR1, c->motdAuthor,
                                                                (unsigned)TEXT_PARAM_STR1 + 1, c->motd, 0u));
    const uintptr_t record[2] = {reinterpret_cast<uintptr_t>(c->motd),
                                 reinterpret_cast<uintptr_t>(c->motd[0] ? c->motdAuthor : c->motd)};
    Broadcast(GUILD_UI_MOTD, record);
}

void GuildCliAddMember(const wchar_t* name, const wchar_t* displayName, const wchar_t* thirdName,
                       const wchar_t* text, unsigned valueE, unsigned valueF, unsigned rank, unsigned valueG) {
    GuildClientContext* c = Ctx();
    // Checked before anything changes, because the rank is used as an index into the counts
    // further down.
    if (rank >= GUILD_RANKS) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildCli: member rank %u out of range", rank);
        return;
    }
    // Keeps names unique and the counts right. The removal pushes the old slot on top of the free
    // stack, so the new record gets the same slot back. Receivers see a removal followed by an
    // addition.
    if (FindMember(name))
        GuildCliRemoveMember(name);
    GuildMember* member = new GuildMember();
    CopyCut(member->name, name);
    // A missing or empty display name falls back to the member's name.
    CopyCut(member->displayName, displayName && displayName[0] ? displayName : name);
    CopyCut(member->thirdName, thirdName);
    CopyCut(member->text, text);
    member->valueE = valueE;
    member->valueF = valueF;
    member->valueG = valueG;
    member->rank = rank;
    member->timeStamp = TimeGetMs();
    // The slot freed last is reused first: after slots 3 and 7 are freed in that order, the next
    // member gets 7. With none free, a table of 4 entries gives slot 4 and grows to 5.
    if (c->freeMemberSlots.Count()) {
        member->slot = c->freeMemberSlots.Pop();
    } else {
        member->slot = c->members.Count();
        c->members.Add(nullptr);
    }
    c->members.Ptr()[member->slot] = member;
    ++c->memberCount;
    ++c->rankCounts[rank];
    Broadcast(GUILD_UI_MEMBER_ADDED, member);
}

void GuildCliRemoveMember(const wchar_t* name) {
    GuildClientContext* c = Ctx();
    GuildMember* member = FindMember(name);
    if (!member)
        return;
    // Saved before the record is deleted, since the broadcast needs it afterwards. An unknown name
    // has already returned without any broadcast.
    const uint32_t slot = member->slot;
    c->freeMemberSlots.Add(slot);
    c->members.Ptr()[slot] = nullptr;
    --c->memberCount;
    --c->rankCounts[RankIndex(member->rank)];
    delete member;
    const uint32_t record[1] = {slot};
    Broadcast(GUILD_UI_MEMBER_REMOVED, record);
}

// There is a single pending update, made by the first part that arrives. A part that comes twice
// overwrites its earlier value.
static GuildMemberUpdate* PendingUpdate() {
    GuildClientContext* c = Ctx();
    if (!c->memberUpdate)
        c->memberUpdate = new GuildMemberUpdate();
    return c->memberUpdate;
}

void GuildCliUpdateDisplayName(const wchar_t* displayName) {
    GuildMemberUpdate* u = PendingUpdate();
    CopyCut(u->displayName, displayName);
    // The flag marks the part as received, so an empty display name can be told apart from one
    // that was not sent.
    u->flags |= GUILD_UPDATE_DISPLAY_NAME;
}

void GuildCliUpdateText(const wchar_t* text) {
    GuildMemberUpdate* u = PendingUpdate();
    CopyCut(u->text, text);
    u->flags |= GUILD_UPDATE_TEXT;
}

void GuildCliUpdateValues(unsigned valueE, unsigned valueG) {
    GuildMemberUpdate* u = PendingUpdate();
    u->valueE = valueE;
    u->valueG = valueG;
    u->flags |= GUILD_UPDATE_VALUES;
}

void GuildCliUpdateRank(unsigned rank) {
    // Refused before PendingUpdate is called, so a bad rank neither creates an update nor alters
    // one. The commit relies on this when it uses the stored rank as an index.
    if (rank >= GUILD_RANKS) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildCli: member rank %u out of range", rank);
        return;
    }
    GuildMemberUpdate* u = PendingUpdate();
    u->rank = rank;
    u->flags |= GUILD_UPDATE_RANK;
}

void GuildCliCommitMemberUpdate(const wchar_t* name) {
    GuildClientContext* c = Ctx();
    GuildMember* member = FindMember(name);
    if (!member)
        return;         // the pending update stays
    GuildMemberUpdate* u = c->memberUpdate;
    if (!u) {
        AssertFail("context->memberUpdate", __FILE__, __LINE__);
        return;
    }
    // Filled before the changes, so the broadcast carries the member's previous time stamp and
    // valueG. The name is a pointer into the member, whose other fields are already new by then.
    const uintptr_t record[3] = {reinterpret_cast<uintptr_t>(member->name), member->timeStamp, member->valueG};
    if (u->flags & GUILD_UPDATE_DISPLAY_NAME)
        CopyCut(member->displayName, u->displayName);
    if (u->flags & GUILD_UPDATE_TEXT)
        CopyCut(member->text, u->text);
    if (u->flags & GUILD_UPDATE_VALUES) {
        member->valueE = u->valueE;
        member->valueG = u->valueG;
        // Only a values part renews the time stamp; a change of name, text or rank leaves it.
        member->timeStamp = TimeGetMs();
    }
    if (u->flags & GUILD_UPDATE_RANK) {
        // The old rank's count must drop before the rank is overwritten. Going from rank 2 to 3
        // takes one from the count of 2 and adds one to that of 3, so the total is unchanged.
        --c->rankCounts[RankIndex(member->rank)];
        member->rank = u->rank;
        ++c->rankCounts[member->rank];
    }
    Broadcast(GUILD_UI_MEMBER_UPDATED, record);
    delete u;
    // The next part then starts a fresh update with no flags carried over from this member.
    c->memberUpdate = nullptr;
}
