// Game messages of the guild client: the send and receive definitions and
// the handlers of the 31 messages the server sends (ids 281-311).
//
// Each handler reads its unpacked record, applies it to the guild context
// and tells the interface through a global UI message.  Values of a guild
// index without a record are logged ("guild") and the message ignored;
// unknown keys, names and invitations change nothing.  Every handler
// returns 1: no guild message drops the connection.
#include "qv/guild/cli/guildclimsg.h"

#include <string.h>
#include <wchar.h>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "net/gamelib/gcapi.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgreader.h"
#include "qv/guild/cli/guildcliint.h"

// One optional observer for every guild message; null means none.
static MsgDispatchProc s_recvHook;

// Replaces any earlier hook instead of chaining to it; null switches it off.
void GuildCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// ---- sent ------------------------------------------------------------
static const MsgFieldCmd kSend187[] = {187, MSG_DEF_INT(4), MSG_DEF_STRING(20)};
// In each of these arrays the first entry is the message id and the rest describe the fields in
// wire order with their sizes. The sent ones start with the 4-byte transaction id that a result
// message later returns.
static const MsgFieldCmd kSend188[] = {188, MSG_DEF_INT(4), MSG_DEF_STRING(20)};
static const MsgFieldCmd kSend189[] = {189, MSG_DEF_INT(4), MSG_DEF_STRING(32), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend190[] = {190, MSG_DEF_INT(4), MSG_DEF_BLOB(16), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend191[] = {191, MSG_DEF_INT(4), MSG_DEF_BLOB(16), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend192[] = {192, MSG_DEF_INT(4), MSG_DEF_STRING(20)};
static const MsgFieldCmd kSend193[] = {193, MSG_DEF_INT(4), MSG_DEF_INT(2)};
static const MsgFieldCmd kSend194[] = {194, MSG_DEF_INT(4), MSG_DEF_STRING(20)};
static const MsgFieldCmd kSend195[] = {195, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend196[] = {196, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend197[] = {197, MSG_DEF_INT(4), MSG_DEF_STRING(20)};
static const MsgFieldCmd kSend198[] = {198, MSG_DEF_INT(4), MSG_DEF_STRING(256)};
static const MsgFieldCmd kSend199[] = {199, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_STRING(32)};

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv281[] = {
    281, MSG_DEF_INT(2), MSG_DEF_BLOB(16), MSG_DEF_INT(1), MSG_DEF_INT(4)
};
// Integers take 1, 2 or 4 bytes on the wire, but the handlers read each of them with U32. A
// handler must read its fields in exactly this order, so a change here needs the same change
// there.
static const MsgFieldCmd kRecv282[] = {282, MSG_DEF_BLOB(16)};
static const MsgFieldCmd kRecv283[] = {283, MSG_DEF_INT(2), MSG_DEF_BLOB(16), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv284[] = {284};
// The last seven integers are the tabard in the form ReadTabard expects, the same run as in
// messages 291 and 292.
static const MsgFieldCmd kRecv285[] = {
    285, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_STRING(32),
    MSG_DEF_STRING(6), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv286[] = {286, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv287[] = {287};
static const MsgFieldCmd kRecv288[] = {288, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv289[] = {289, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv290[] = {290, MSG_DEF_INT(4), MSG_DEF_STRING(64)};
static const MsgFieldCmd kRecv291[] = {
    291, MSG_DEF_INT(2), MSG_DEF_BLOB(16), MSG_DEF_STRING(32), MSG_DEF_STRING(6), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
// Differs from 291 in two places: one more byte after the status (value D) and three more 4-byte
// values after the faction points (A, C, B). RecvGuild reads these under its extended flag.
static const MsgFieldCmd kRecv292[] = {
    292, MSG_DEF_INT(2), MSG_DEF_BLOB(16), MSG_DEF_STRING(32), MSG_DEF_STRING(6), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv293[] = {293, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv294[] = {
    294, MSG_DEF_BLOB(16), MSG_DEF_STRING(32), MSG_DEF_STRING(6), MSG_DEF_STRING(20),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv295[] = {295, MSG_DEF_BLOB(16), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv296[] = {296, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv297[] = {297, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv298[] = {
    298, MSG_DEF_STRING(20), MSG_DEF_STRING(20), MSG_DEF_STRING(20), MSG_DEF_STRING(64),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv299[] = {299, MSG_DEF_STRING(20)};
static const MsgFieldCmd kRecv300[] = {300, MSG_DEF_STRING(20)};
static const MsgFieldCmd kRecv301[] = {301, MSG_DEF_STRING(20)};
static const MsgFieldCmd kRecv302[] = {302, MSG_DEF_INT(4), MSG_DEF_STRING(64)};
static const MsgFieldCmd kRecv303[] = {303, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv304[] = {304, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv305[] = {305, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv306[] = {306, MSG_DEF_STRING(256), MSG_DEF_STRING(20)};
static const MsgFieldCmd kRecv307[] = {307, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv308[] = {308};
static const MsgFieldCmd kRecv309[] = {309, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv310[] = {310, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv311[] = {311};

// ---- handlers ------------------------------------------------------------

namespace {

// UI messages that handlers below broadcast directly, after writing the context where there is
// something to write. Most others are raised inside the operations the handlers call.
enum : unsigned {
    GUILD_UI_CONNECTED = 0x100000CC,
    GUILD_UI_STATE = 0x100000CD,        // {guild state}
    GUILD_UI_VALUE_A = 0x100000D0,      // {value A}
    GUILD_UI_FACTION = 0x100000D2,      // {faction, points}
    GUILD_UI_STATUS = 0x100000D5,       // {guild index, status}
    GUILD_UI_HALL_MAP = 0x100000D9,     // {map id}
    GUILD_UI_VALUE_B = 0x100000DB,      // {value}
    GUILD_UI_VALUE_C = 0x100000DC,      // {value}
    GUILD_UI_311 = 0x100000DE,
};

// Called first by every handler. The hook runs before the message is applied, so it still sees the
// guild context as the previous message left it. It gets the unpacked record itself, id included.
GuildClientContext* Begin(const void* msg, void* user) {
    if (s_recvHook)
        s_recvHook(msg, user);
    return GuildCliGetContext();
}

// Records passed here are arrays on the handlers' stacks, so receivers can use them only during
// the call. Null is passed for messages without data.
void GuildMsgBroadcast(unsigned msgId, const uint32_t* record) {
    FrameBroadcastMessage(msgId, reinterpret_cast<uintptr_t>(record), 0);
}

// The guild a message names, or null (logged: the server named an index it
// never described).
GuildClient::Guild* NamedGuild(GuildClientContext* c, unsigned guildIndex, unsigned msgId) {
    GuildClient::Guild* g = GuildByIndex(c, guildIndex);
    if (!g)
        LogMsg(LOG_SEVERITY_WARNING, "GuildCli: message %u for guild %u, which has no record", msgId, guildIndex);
    return g;
}

bool IsOwn(const GuildClientContext* c, unsigned guildIndex) {
    // A player without a guild has own index 0; the first test keeps a message for index 0 from
    // counting as the own guild.
    return guildIndex && guildIndex == c->ownGuildIndex;
}

// Seven tabard values: five 8-bit, one 16-bit, one 8-bit.
GuildTabard ReadTabard(MsgReader& r) {
    GuildTabard tabard;
    // The unpacked fields all read as 32-bit words, so one loop covers the three wire sizes. It
    // moves the reader on by seven fields and must be called exactly where the tabard begins.
    for (uint32_t& word : tabard.words)
        word = r.U32();
    return tabard;
}

int Recv281(const void* msg, void* user) {
    GuildClientContext* c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t guildIndex = r.U32();
    const uint8_t* key = r.Bytes(16);
    const uint32_t kind = r.U32();
    const uint32_t value = r.U32();
    // A kind 2 record drops all kind 0 invitations, each announced, before the guild joins the
    // list. The index test matches the one in GuildCliAllianceAdd, so a message refused there does
    // not cost the player any invitations.
    if (GuildByIndex(c, guildIndex) && kind == 2)
        GuildCliDropInviteKind(0, true);
    // Called for unknown indices too: it logs and refuses them itself, so its result is not needed
    // here.
    GuildCliAllianceAdd(guildIndex, key, kind, value);
    return 1;
}

int Recv282(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    GuildCliAllianceRemove(r.Bytes(16));
    return 1;
}

int Recv283(const void* msg, void* user) {
    GuildClientContext* c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t guildIndex = r.U32();
    const uint8_t* key = r.Bytes(16);
    const uint32_t state = r.U32();
    // Only an index with a table record may become the own guild, so the server has to describe a
    // guild (291 or 292) before it names it here.
    if (NamedGuild(c, guildIndex, 283))
        GuildCliSetOwnGuild(guildIndex, key, state);
    return 1;
}

int Recv284(const void* msg, void* user) {
    Begin(msg, user);
    // False keeps the join value; message 308 makes the same call with true.
    GuildCliClearOwn(false);
    return 1;
}

int Recv285(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    // Zeroed first because the copies below stop one character short of each array; the untouched
    // last character is the terminator.
    GuildLocationRecord record = {};
    record.locationKey = r.U32();
    record.value = r.U32();
    record.side = r.U32();
    record.valueL = r.U32();
    wcsncpy(record.guildName, r.Str(32), GUILD_NAME_CHARS - 1);
    // The wire allows 6 characters but the record keeps 4 and the terminator, so a longer tag is
    // cut.
    wcsncpy(record.guildTag, r.Str(6), GUILD_TAG_CHARS - 1);
    record.tabard = ReadTabard(r);
    GuildCliAddLocation(record);
    return 1;
}

int Recv286(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t batchKey = r.U32();
    // The key is read into a variable first and only one read stands in the call. C++ does not fix
    // the order in which arguments are evaluated, so two reads there could swap the fields. The
    // other handlers keep to the same pattern.
    GuildCliEndLocations(batchKey, r.U32());
    return 1;
}

int Recv287(const void* msg, void* user) {
    GuildClientContext* c = Begin(msg, user);
    if (!c->connected)
        GcIsAuthConnected();
    GuildCliSetConnected();
    // Sent for every 287, also when the client was already marked connected.
    GuildMsgBroadcast(GUILD_UI_CONNECTED, nullptr);
    return 1;
}

int Recv288(const void* msg, void* user) {
    GuildClientContext* c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t state = r.U32();
    // Ranks run from 0 to 5. A state of 6 or more is logged and the previous state kept, with no
    // UI message, so readers such as GuildCliIsLeader can count on the range.
    if (state >= GUILD_RANKS) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildCli: guild state %u out of range", state);
        return 1;
    }
    c->state = state;
    const uint32_t record[1] = {state};
    GuildMsgBroadcast(GUILD_UI_STATE, record);
    return 1;
}

// Messages 289, 296 and 307: one value of a guild, announced for the own.
int RecvGuildValue(const void* msg, void* user, uint32_t GuildClient::Guild::*field, unsigned uiMsg) {
    GuildClientContext* c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t guildIndex = r.U32();
    const uint32_t value = r.U32();
    // The record's first word is the message id. Reading it here lets the log line name the right
    // one of the three messages that share this function.
    GuildClient::Guild* g = NamedGuild(c, guildIndex, *static_cast<const uint32_t*>(msg));
    if (!g)
        return 1;
    // The member pointer selects the field: valueA for 289, valueB for 296, valueC for 307. With
    // own guild 3, a value for guild 7 is stored silently, while one for guild 3 is also
    // broadcast. The UI record carries no guild index, so announcing other guilds would mislead
    // its receivers.
    g->*field = value;
    if (IsOwn(c, guildIndex)) {
        const uint32_t record[1] = {value};
        GuildMsgBroadcast(uiMsg, record);
    }
    return 1;
}

int Recv289(const void* msg, void* user) {
    return RecvGuildValue(msg, user, &GuildClient::Guild::valueA, GUILD_UI_VALUE_A);
}

int Recv290(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t value = r.U32();
    // The text is copied into the new event, so it need not outlive the message.
    GuildCliAddHistoryEvent(value, r.Str(64));
    return 1;
}

// Messages 291 and 292.
int RecvGuild(const void* msg, void* user, bool extended) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t guildIndex = r.U32();
    // Zeroed so that values A to D are 0 for message 291, which does not carry them.
    GuildRecordIn in = {};
    memcpy(in.key, r.Bytes(16), sizeof(in.key));
    // Name and tag are only pointers here, handed on within this call and not kept by this
    // function.
    in.name = r.Str(32);
    in.tag = r.Str(6);
    in.status = r.U32();
    // Value D sits between the status and the tabard. Skipping it for 292, or reading it for 291,
    // would shift every later field by one.
    if (extended)
        in.valueD = r.U32();
    in.tabard = ReadTabard(r);
    in.faction = r.U32();
    in.factionPoints = r.U32();
    if (extended) {
        // The wire order is A, C, B, not alphabetical; the assignments must stay in this order.
        in.valueA = r.U32();
        in.valueC = r.U32();
        in.valueB = r.U32();
    }
    // Last in both layouts, so it is read after the extended part.
    in.messageFlags = r.U32();
    GuildCliStoreGuild(guildIndex, in, extended);
    return 1;
}

int Recv291(const void* msg, void* user) {
    return RecvGuild(msg, user, false);
}

int Recv292(const void* msg, void* user) {
    return RecvGuild(msg, user, true);
}

int Recv293(const void* msg, void* user) {
    GuildClientContext* c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t guildIndex = r.U32();
    const uint32_t faction = r.U32();
    const uint32_t points = r.U32();
    GuildClient::Guild* g = NamedGuild(c, guildIndex, 293);
    if (!g)
        return 1;
    // Both values are stored for any known guild, which keeps GuildCliGetAllianceFaction up to
    // date for allies as well; only the own guild's change is broadcast.
    g->faction = faction;
    g->factionPoints = points;
    if (IsOwn(c, guildIndex)) {
        const uint32_t record[2] = {faction, points};
        GuildMsgBroadcast(GUILD_UI_FACTION, record);
    }
    return 1;
}

int Recv294(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    GuildInviteIn in = {};
    memcpy(in.key, r.Bytes(16), sizeof(in.key));
    in.guildName = r.Str(32);
    in.guildTag = r.Str(6);
    in.inviterName = r.Str(20);
    // Value K comes before value J on the wire.
    in.valueK = r.U32();
    in.valueJ = r.U32();
    in.kind = r.U32();
    GuildCliAddInvite(in);
    return 1;
}

int Recv295(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint8_t* key = r.Bytes(16);
    // An invitation is identified by key and kind together, since one guild can have invitations
    // of different kinds. Slot 0 means nothing matched, and the message then has no effect.
    const unsigned slot = GuildCliFindInvite(key, r.U32());
    if (slot)
        GuildCliDropInvite(slot);
    return 1;
}

int Recv296(const void* msg, void* user) {
    return RecvGuildValue(msg, user, &GuildClient::Guild::valueB, GUILD_UI_VALUE_B);
}

int Recv297(const void* msg, void* user) {
    GuildClientContext* c = Begin(msg, user);
    MsgReader r(msg);
    const uint32_t guildIndex = r.U32();
    const uint32_t status = r.U32();
    GuildClient::Guild* g = NamedGuild(c, guildIndex, 297);
    if (!g)
        return 1;
    // Unlike the values of 289, 296 and 307, a status change is broadcast for every known guild,
    // which is why the record carries the index. The status also decides whether the guild's
    // tabard counts as valid (20 and up).
    g->status = status;
    const uint32_t record[2] = {guildIndex, status};
    GuildMsgBroadcast(GUILD_UI_STATUS, record);
    return 1;
}

int Recv298(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const wchar_t* name = r.Str(20);
    const wchar_t* displayName = r.Str(20);
    const wchar_t* thirdName = r.Str(20);
    const wchar_t* text = r.Str(64);
    // The value is dropped, but it still has to be read to bring the reader to the next field.
    r.U32();                            // not used
    const uint32_t valueE = r.U32();
    const uint32_t valueF = r.U32();
    const uint32_t valueG = r.U32();
    // The rank is the last field on the wire but the seventh argument. Value G is therefore read
    // into a variable first, and the rank is the one read left in the call.
    GuildCliAddMember(name, displayName, thirdName, text, valueE, valueF, r.U32(), valueG);
    return 1;
}

int Recv299(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    GuildCliRemoveMember(r.Str(20));
    return 1;
}

int Recv300(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    // Messages 300, 302, 303 and 304 each bring one part of a member update without saying whose
    // it is; message 301 then names the member. A change of name and rank arrives as 300, 304,
    // 301.
    GuildCliUpdateDisplayName(r.Str(20));
    return 1;
}

int Recv301(const void* msg, void* user) {
    GuildClientContext* c = Begin(msg, user);
    MsgReader r(msg);
    // No pending update means that none of the parts came before the name, so there is nothing to
    // apply. The check has to stay ahead of the commit, which works on that pending update.
    if (!c->memberUpdate) {
        LogMsg(LOG_SEVERITY_WARNING, "GuildCli: member update named without its parts");
        return 1;
    }
    GuildCliCommitMemberUpdate(r.Str(20));
    return 1;
}

int Recv302(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    r.U32();                            // not used
    GuildCliUpdateText(r.Str(64));
    return 1;
}

int Recv303(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t valueE = r.U32();
    // Value E comes first on the wire, then value G; value F is not part of an update.
    GuildCliUpdateValues(valueE, r.U32());
    return 1;
}

int Recv304(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    GuildCliUpdateRank(r.U32());
    return 1;
}

int Recv305(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t mapId = r.U32();
    // Stored before the broadcast, so a receiver that reads the context already finds the new map.
    GuildCliSetHallMap(mapId);
    const uint32_t record[1] = {mapId};
    GuildMsgBroadcast(GUILD_UI_HALL_MAP, record);
    return 1;
}

int Recv306(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const wchar_t* text = r.Str(256);
    GuildCliSetMotd(text, r.Str(20));
    return 1;
}

int Recv307(const void* msg, void* user) {
    return RecvGuildValue(msg, user, &GuildClient::Guild::valueC, GUILD_UI_VALUE_C);
}

int Recv308(const void* msg, void* user) {
    Begin(msg, user);
    // True also clears the join value, which message 284 leaves in place.
    GuildCliClearOwn(true);
    return 1;
}

int Recv309(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    const uint32_t transaction = r.U32();
    // Returns the caller's transaction id with the server's result code, so that whoever sent the
    // request can match the answer. The guild context is not changed. Initialisers in braces are
    // evaluated from left to right.
    const uint32_t record[2] = {transaction, r.U32()};
    GuildMsgBroadcast(GUILD_UI_TRANSACTION, record);
    return 1;
}

int Recv310(const void* msg, void* user) {
    Begin(msg, user);
    MsgReader r(msg);
    GuildCliSetJoinValue(r.U32());
    return 1;
}

int Recv311(const void* msg, void* user) {
    // Changes nothing in the context; the message is only passed on to the interface.
    Begin(msg, user);
    GuildMsgBroadcast(GUILD_UI_311, nullptr);
    return 1;
}

}  // namespace

// Gives two initialisers, the array and its entry count; kRecv284, which holds only its id, gives
// 1. It works only on the array itself, as sizeof on a pointer would give a wrong count.
#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

// One row for each sent id, in ascending order from 187 to 199. The array size comes from the
// header, so a new message needs the constant raised as well; a row left out would be filled with
// zeros.
const MsgSendDef GuildCliSendDefs[GUILD_CLI_SEND_MSGS] = {
    {DEF(kSend187)},
    {DEF(kSend188)},
    {DEF(kSend189)},
    {DEF(kSend190)},
    {DEF(kSend191)},
    {DEF(kSend192)},
    {DEF(kSend193)},
    {DEF(kSend194)},
    {DEF(kSend195)},
    {DEF(kSend196)},
    {DEF(kSend197)},
    {DEF(kSend198)},
    {DEF(kSend199)},
};

// Each row ties a field layout to the handler that reads it. All handlers have the same signature,
// so the compiler does not notice a row with the wrong pair.
const MsgRecvDef GuildCliRecvHandlers[GUILD_CLI_RECV_MSGS] = {
    {DEF(kRecv281), Recv281},
    {DEF(kRecv282), Recv282},
    {DEF(kRecv283), Recv283},
    {DEF(kRecv284), Recv284},
    {DEF(kRecv285), Recv285},
    {DEF(kRecv286), Recv286},
    {DEF(kRecv287), Recv287},
    {DEF(kRecv288), Recv288},
    {DEF(kRecv289), Recv289},
    {DEF(kRecv290), Recv290},
    {DEF(kRecv291), Recv291},
    {DEF(kRecv292), Recv292},
    {DEF(kRecv293), Recv293},
    {DEF(kRecv294), Recv294},
    {DEF(kRecv295), Recv295},
    {DEF(kRecv296), Recv296},
    {DEF(kRecv297), Recv297},
    {DEF(kRecv298), Recv298},
    {DEF(kRecv299), Recv299},
    {DEF(kRecv300), Recv300},
    {DEF(kRecv301), Recv301},
    {DEF(kRecv302), Recv302},
    {DEF(kRecv303), Recv303},
    {DEF(kRecv304), Recv304},
    {DEF(kRecv305), Recv305},
    {DEF(kRecv306), Recv306},
    {DEF(kRecv307), Recv307},
    {DEF(kRecv308), Recv308},
    {DEF(kRecv309), Recv309},
    {DEF(kRecv310), Recv310},
    {DEF(kRecv311), Recv311},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct GuildCliMsgRegistration {
    // Runs during static initialisation, before main, so what it passes must be ready by then. The
    // tables hold addresses and sizes and need no constructor of their own.
    GuildCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, GuildCliSendDefs, GUILD_CLI_SEND_MSGS, GuildCliRecvHandlers,
                           GUILD_CLI_RECV_MSGS);
    }
};
// Among objects with init_priority, lower numbers are constructed first, and objects without the
// attribute come after them. Changing 207 can move this registration past another module's.
static GuildCliMsgRegistration s_msgRegistration __attribute__((init_priority(207)));
