// Game messages of the mission client.
#include "qv/mission/cli/missionclimsg.h"

#include <string.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgreader.h"
#include "qv/agentview/avapi.h"
#include "qv/const/constcolor.h"
#include "qv/const/constmission.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/party/cli/partycli.h"

// Describes the layout of the mission messages, handles many of the received ones and hands both
// tables to the message channel during static initialisation. A handler here first calls
// MissionCliMsgBegin, which runs the receive hook and returns the thread's context, then reads the
// fields in the order of the message's kRecv table. From there it stores values in the context,
// starts a map load or transfer, or broadcasts to the interface. Some messages build on others:
// 437 pieces gather in the context's text buffer until 384 or 385 shows and frees it, and 397
// leaves a number that a later 406 announcement prints.
static MsgDispatchProc s_recvHook;

// The hook runs before the handler has read or checked a field, so it also sees messages that the
// handler then refuses. Handlers that need no context still call this first, or the hook would
// miss their messages.
MissionClientContext* MissionCliMsgBegin(const void* msg, void* user) {
    if (s_recvHook)
        s_recvHook(msg, user);
    return MissionCliGetContext();
}

// There is one hook slot: a new hook replaces the one before it, and null switches the call off.
void MissionCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// ---- sent ------------------------------------------------------------
static const MsgFieldCmd kSend143[] = {143};
// The ready message that follows a map entered through 399; it has no fields besides its id.
static const MsgFieldCmd kSend144[] = {144};
// The answer to message 400, sent by SendBare.
static const MsgFieldCmd kSend145[] = {145};
// Unpacked this is a 4-byte id, 20 two-byte characters and 8 bytes of record: 4 + 40 + 8 = 52,
// which is MISSION_MSG146_BYTES. A change of either field has to change that constant too.
static const MsgFieldCmd kSend146[] = {146, MSG_DEF_STRING(20), MSG_DEF_BLOB(8)};
// Tells the server that a map did not load.
static const MsgFieldCmd kSend147[] = {147};
static const MsgFieldCmd kSend148[] = {148, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend149[] = {149, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend151[] = {151};
// The blob has the 16 bytes of the connection id that answers a loaded map.
static const MsgFieldCmd kSend152[] = {152, MSG_DEF_BLOB(16)};
// No message 150 exists in this table, so a row's index is not its id minus 143 from 151 on. The
// id is taken from the first element of the array.
static const MsgFieldCmd kSend153[] = {153, MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend154[] = {154, MSG_DEF_COUNT(112, 0), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend155[] = {155, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend156[] = {156, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend157[] = {157, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend158[] = {158, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)};

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv372[] = {372, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv373[] = {373};
static const MsgFieldCmd kRecv374[] = {374};
static const MsgFieldCmd kRecv375[] = {
    375, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2),
    MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv376[] = {376, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv377[] = {377, MSG_DEF_INT(4)};
// The same layout as 375, field for field; only the id differs.
static const MsgFieldCmd kRecv378[] = {
    378, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2),
    MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv379[] = {
    379, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_STRING(64)
};
static const MsgFieldCmd kRecv380[] = {380, MSG_DEF_INT(4), MSG_DEF_INT(2)};
// Shares its layout with 379.
static const MsgFieldCmd kRecv381[] = {
    381, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_STRING(64)
};
static const MsgFieldCmd kRecv382[] = {
    382, MSG_DEF_INT(2), MSG_DEF_STRING(64), MSG_DEF_STRING(6), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv383[] = {383, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv384[] = {384, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv385[] = {385};
static const MsgFieldCmd kRecv386[] = {
    386, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv387[] = {387, MSG_DEF_STRING(20)};
static const MsgFieldCmd kRecv389[] = {389};
static const MsgFieldCmd kRecv390[] = {390, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv391[] = {
    391, MSG_DEF_STRING(122), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv392[] = {392, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv393[] = {393, MSG_DEF_STRING(122), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv394[] = {394, MSG_DEF_STRING(128), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv395[] = {395, MSG_DEF_STRING(128), MSG_DEF_STRING(256)};
static const MsgFieldCmd kRecv396[] = {396, MSG_DEF_STRING(128), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv397[] = {397, MSG_DEF_INT(4)};
// Here a count field comes before the variable blob: the handler reads the count as a value of its
// own and then the data, with the same limit of 1024 bytes.
static const MsgFieldCmd kRecv398[] = {
    398, MSG_DEF_BLOB(16), MSG_DEF_STRING(20), MSG_DEF_INT(2), MSG_DEF_COUNT(1024, 0),
    MSG_DEF_VARBLOB
};
static const MsgFieldCmd kRecv399[] = {399};
static const MsgFieldCmd kRecv400[] = {400};
static const MsgFieldCmd kRecv401[] = {401, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv402[] = {402, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv403[] = {403, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv404[] = {404};
static const MsgFieldCmd kRecv405[] = {405, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv406[] = {406, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv407[] = {407, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv408[] = {
    408, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4),
    MSG_DEF_STRING(64), MSG_DEF_STRUCT(8), MSG_DEF_STRING(20)
};
static const MsgFieldCmd kRecv409[] = {409, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv410[] = {410, MSG_DEF_INT(1)};
// File id, two floats for the position, plane, rotation byte, extra byte, and 8 bytes of server
// time. ReadMapLoad consumes all but the last field, so a change here must be made there and in
// 426 as well.
static const MsgFieldCmd kRecv411[] = {
    411, MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_BLOB(8)
};
static const MsgFieldCmd kRecv412[] = {412, MSG_DEF_COUNT(1024, 0), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv413[] = {413, MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv414[] = {414, MSG_DEF_INT(1)};
// These six fields are read by StoreMapInfo and open message 426 in the same order.
static const MsgFieldCmd kRecv415[] = {
    415, MSG_DEF_DWORD(5), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(1),
    MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv416[] = {416, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv417[] = {417, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv418[] = {418, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv419[] = {
    419, MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_STRUCT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_STRING(48)
};
static const MsgFieldCmd kRecv420[] = {420};
static const MsgFieldCmd kRecv421[] = {421, MSG_DEF_STRUCT(16), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv422[] = {
    422, MSG_DEF_INT(1), MSG_DEF_STRING(122), MSG_DEF_STRING(122), MSG_DEF_INT(1), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv423[] = {423, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv424[] = {
    424, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv425[] = {
    425, MSG_DEF_INT(1), MSG_DEF_STRING(122), MSG_DEF_STRING(122)
};
// The six fields of 415, then the map fields of 411, with the character name put in before the 8
// bytes of server time. The two shared readers run over it one after the other, so neither part
// can change alone.
static const MsgFieldCmd kRecv426[] = {
    426, MSG_DEF_DWORD(5), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_STRING(20), MSG_DEF_BLOB(8)
};
// The 24-byte blob must stay equal to MISSION_CLI_TICKET_BYTES, the size the handler copies into
// the join's ticket.
static const MsgFieldCmd kRecv427[] = {
    427, MSG_DEF_BLOB(24), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv428[] = {
    428, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_STRING(122), MSG_DEF_INT(4),
    MSG_DEF_STRING(122), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv429[] = {429, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv430[] = {430, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv431[] = {431, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv432[] = {432, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv433[] = {433, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv434[] = {
    434, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(20)
};
static const MsgFieldCmd kRecv435[] = {
    435, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_STRING(20)
};
static const MsgFieldCmd kRecv436[] = {
    436, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_STRING(32), MSG_DEF_STRING(6)
};
static const MsgFieldCmd kRecv437[] = {437, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv438[] = {438, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv439[] = {439, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4)};

// ---- handlers ------------------------------------------------------------------
//
// The map entry (399, 404, 411, 415, 426, 427), the announcement texts (437
// pieces ended by 384 or 385, the team announcement 406) and the single
// values that the interface and the map are told of.  Server values that
// would index a table (missions, map kinds, file ids) are checked here and
// refused with a log line; the messages that start transfers, loads and
// archive changes act only while the game connection exists (a message can
// come from nowhere else).

namespace {

enum : unsigned {
    // The id sent back for message 400; it must match kSend145.
    MSG_ANSWER_400 = 145,

    // Stands in for the team's name when the announcement has no team or the team's colour id is
    // 0.
    TEXT_ID_NO_TEAM_NAME = 3,
    // Both the size of kAnnounceRows and the bound that a type from the server is checked against.
    // Raising it without adding rows gives zeroed rows, which show nothing.
    ANNOUNCE_TYPES = 18,
};

const float ANNOUNCE_DEFAULT_SECONDS = -1.0f;
const float PI = 3.14159265358979f;

// The show the server starts with message 432: the client's own textures
// (flashes and ring sparks, sphere sparks, trails, none) and sky, no sound.
const wchar_t* const kFireworkTextures[4] = {L"fwflash.dds", L"fwspark.dds", L"fwtrail.dds", L"fwblank.dds"};
const wchar_t kFireworkSky[] = L"fwsky.dds";

// The record goes in the second parameter and the first stays 0. Records are mostly locals of the
// handlers, so a receiver must copy what it wants to keep after the broadcast.
void CliMsgBroadcast(unsigned msgId, const void* record) {
    FrameBroadcastMessage(msgId, 0, (uintptr_t)record);
}

// For messages that consist of the id alone. Without a game connection the message is dropped with
// a warning and not queued.
void SendBare(unsigned msgId) {
    MsgConn* conn = GcGetGameConn();
    if (!conn) {
        LogMsg(LOG_SEVERITY_WARNING, "Mission message %u not sent: no game connection", msgId);
        return;
    }
    // The packed form of a message without fields is its 4-byte id.
    const uint32_t record = msgId;
    MsgConnSendPacked(conn, sizeof(record), &record);
}

// The guard of 404, 407, 411, 426 and 427, which write the transfer record, load maps or start
// transfers. The id is needed for the log line only.
bool OnGameConn(unsigned msgId) {
    if (GcGetGameConn())
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "Mission message %u without a game connection: ignored", msgId);
    return false;
}

// Characters of a received string field (terminated on receipt; bounded
// all the same).
unsigned FieldChars(const wchar_t* text, unsigned room) {
    unsigned n = 0;
    while (n + 1 < room && text[n])
        ++n;
    return n;
}

// Copied byte by byte because the field is a blob and need not be aligned for a 64-bit read.
uint64_t ReadFileTime(const uint8_t* bytes) {
    uint64_t value;
    memcpy(&value, bytes, sizeof(value));
    return value;
}

// ---- the announcement text ----

void TextBufferFree(MissionCliArray* buffer) {
    if (buffer->data)
        FREE(buffer->data);
    memset(buffer, 0, sizeof(*buffer));
}

// Appends chars characters; the buffer stays terminated.  count holds the
// characters, capacity the room (terminator included).
void TextBufferAppend(MissionCliArray* buffer, const wchar_t* text, unsigned chars) {
    // The terminator is counted here but not in count. The limit therefore allows 65535
    // characters, and a piece that would pass it is dropped whole while the text gathered so far
    // stays.
    const unsigned need = buffer->count + chars + 1;
    if (need > MISSION_TEXT_BUFFER_MAX_CHARS) {
        LogMsg(LOG_SEVERITY_WARNING, "Mission message 437: text of more than %u characters, piece dropped",
               (unsigned)MISSION_TEXT_BUFFER_MAX_CHARS);
        return;
    }
    if (need > buffer->capacity) {
        // Starts at 128 and doubles. With pieces of 121 characters the first needs 122 and fits,
        // the second needs 243 and grows the room to 256, the third needs 364 and grows it to 512.
        unsigned capacity = buffer->capacity ? buffer->capacity * 2 : 128;
        // Doubling alone may not hold a long piece: a first piece of 300 characters needs 301,
        // more than the starting 128.
        if (capacity < need)
            capacity = need;
        wchar_t* grown = (wchar_t*)ALLOC(capacity * sizeof(wchar_t), 0);
        if (buffer->data) {
            // The old terminator is not copied, since the append below writes a new one after the
            // added characters.
            memcpy(grown, buffer->data, buffer->count * sizeof(wchar_t));
            FREE(buffer->data);
        }
        buffer->data = grown;
        buffer->capacity = capacity;
    }
    wchar_t* data = (wchar_t*)buffer->data;
    memcpy(data + buffer->count, text, chars * sizeof(wchar_t));
    buffer->count += chars;
    data[buffer->count] = 0;
}

// Gives an empty string, not null, when no piece has arrived. Otherwise the pointer leads into the
// buffer itself and is valid until the next growth or free, so callers broadcast first and free
// afterwards.
const wchar_t* TextBufferText(const MissionCliArray* buffer) {
    return buffer->data ? (const wchar_t*)buffer->data : L"";
}

// ---- the team announcement ----

enum AnnounceColour : uint8_t {
    // Keeps the colour worked out from the teams, except for type 6, whose own-team text turns
    // red.
    COLOUR_DEFAULT,
    COLOUR_RED,
    COLOUR_WHITE,
    COLOUR_OWN_RED,         // red for the own team, else white with obs, else green
};

// Per type: the text for an observer (with the team's name or not), for the
// player's own team and for another team (0: nothing shown).
struct AnnounceRow {
    unsigned obsText;
    bool obsName;
    // There is no name switch for this text: a player's own team is announced without its name.
    unsigned ownText;
    unsigned otherText;
    bool otherName;
    AnnounceColour colour;
};

// The row's position is the type that message 406 carries, so rows can't be reordered. For
// example, type 3 about another team shows 54519 in red to a player, while an observer gets 54520
// with the team's name in the team's light colour.
const AnnounceRow kAnnounceRows[ANNOUNCE_TYPES] = {
    {0, false, 2628, 0, false, COLOUR_RED},                 // 0
    {0, false, 2629, 0, false, COLOUR_RED},                 // 1
    {2632, true, 2630, 2631, false, COLOUR_DEFAULT},        // 2
    {54520, true, 37712, 54519, false, COLOUR_DEFAULT},     // 3
    {2638, true, 2636, 2638, true, COLOUR_DEFAULT},         // 4 (an observer's own team: 2636)
    {2635, true, 2633, 2634, false, COLOUR_DEFAULT},        // 5
    {2640, true, 2639, 0, false, COLOUR_DEFAULT},           // 6 (2639 in red)
    {2641, false, 2641, 2641, false, COLOUR_WHITE},         // 7
    {2642, false, 2642, 2642, false, COLOUR_WHITE},         // 8
    {2645, true, 2643, 2644, false, COLOUR_DEFAULT},        // 9
    {28139, false, 28139, 28139, false, COLOUR_DEFAULT},    // 10
    {54747, true, 54746, 54745, false, COLOUR_OWN_RED},     // 11
    {58608, false, 58608, 58608, false, COLOUR_OWN_RED},    // 12
    {0, false, 0, 0, false, COLOUR_DEFAULT},                // 13: nothing
    {2646, false, 2646, 2646, false, COLOUR_WHITE},         // 14 (second text 2653)
    {2647, false, 2647, 2647, false, COLOUR_WHITE},         // 15
    {2649, true, 2648, 0, false, COLOUR_DEFAULT},           // 16 (2648 with the 397 number)
    {2651, true, 2650, 0, false, COLOUR_DEFAULT},           // 17 (2650 with the 397 number)
};

// The announced team (the first party of its token) and the player's own
// party's team; false when the token names no team.
bool AnnounceLookUpTeams(uint32_t token, MissionAnnounceTeam* team, MissionAnnounceTeam* ownTeam,
                         bool* haveOwn) {
    // A token that no team has leaves the outputs untouched, and message 406 then shows nothing.
    // That differs from token 0, which is announced without a team.
    const MsnTeamParty* found = MsnTeamFind(token, 0);
    if (!found)
        return false;
    team->token = MsnTeamGetToken(found);
    team->colorId = MsnTeamGetColor(found);
    // A player whose party has no team is normal here: haveOwn turns false and the announcement
    // counts as one about another team.
    const MsnTeamParty* own = MsnTeamGetByIndex(PartyCliGetOwnPartyId());
    *haveOwn = own != nullptr;
    if (own) {
        ownTeam->token = MsnTeamGetToken(own);
        ownTeam->colorId = MsnTeamGetColor(own);
    }
    return true;
}

}  // namespace

// Picks the text from the row by the viewer's role, then the colour, then the name and the second
// text. Observing is tested before ownership, so an observer gets the observer's text even for the
// own team, type 4 excepted. A null team is never the own one: a player then gets the row's text
// for other teams.
void MissionAnnounceTeamEvent(unsigned type, const MissionAnnounceTeam* team, const MissionAnnounceTeam* ownTeam) {
    // The type comes straight from the server and indexes the table next, so larger values end
    // here without a log line.
    if (type >= ANNOUNCE_TYPES)
        return;
    const AnnounceRow& row = kAnnounceRows[type];
    const bool obs = MissionCliIsObserver() != 0;
    // Teams are compared by token, not by address, as the callers pass copies.
    const bool own = team && ownTeam && team->token == ownTeam->token;

    unsigned textId;
    bool withName;
    if (obs) {
        textId = row.obsText;
        withName = row.obsName;
        if (type == 4 && own) {
            textId = 2636;
            withName = false;
        }
    } else if (own) {
        textId = row.ownText;
        withName = false;
    } else {
        textId = row.otherText;
        withName = row.otherName;
    }
    // A text id of 0 means that this viewer is told nothing: type 0, for instance, is shown just
    // to players of the team concerned.
    if (!textId)
        return;

    uint32_t colour;
    if (obs && team) {
        // Green is set first because a team with colour id 0 has no colour to look up.
        colour = MISSION_ANNOUNCE_GREEN;
        if (team->colorId)
            ConstColorGetTeamArgbLight(&colour, team->colorId);
    } else {
        // Reached by players, and by observers when no team is named. The own team's news is green
        // and another team's red; an observer without a team gets green.
        colour = own || obs ? MISSION_ANNOUNCE_GREEN : MISSION_ANNOUNCE_RED;
    }
    // The row can override the colour chosen above.
    switch (row.colour) {
        case COLOUR_RED:
            colour = MISSION_ANNOUNCE_RED;
            break;
        case COLOUR_WHITE:
            colour = MISSION_ANNOUNCE_WHITE;
            break;
        case COLOUR_OWN_RED:
            // Turns the usual sense round: the own team's news is red and another team's green. An
            // observer sees white, unless the team is the own one, which stays red.
            colour = own ? MISSION_ANNOUNCE_RED : obs ? MISSION_ANNOUNCE_WHITE : MISSION_ANNOUNCE_GREEN;
            break;
        default:
            // Text 2639 is the one for the own team, so an observer's 2640 keeps the team colour.
            if (type == 6 && textId == 2639)
                colour = MISSION_ANNOUNCE_RED;
            break;
    }

    const wchar_t* text;
    if (withName) {
        const unsigned nameId = team && team->colorId ? ConstColorGetTeamTextId(team->colorId) : TEXT_ID_NO_TEAM_NAME;
        const wchar_t* name = TextEncodeId(nameId);
        // The name is itself a coded text and is passed as a coded argument, so the interface
        // decodes both together.
        text = TextEncodeIdArgs(textId, (unsigned)TEXT_PARAM_CODED1, name, 0u);
    } else {
        text = TextEncodeId(textId);
    }
    const wchar_t* second = nullptr;
    if (type == 14) {
        second = TextEncodeId(2653);
    } else if ((type == 16 && textId == 2648) || (type == 17 && textId == 2650)) {
        const unsigned missionType = MissionCliGetCurrentMapWord3();
        // Word 3 is also 0 without a mission, so no number is shown then. The number is whatever
        // message 397 stored last, which means 397 has to come before the announcement.
        if (missionType != 0 && missionType != 3 && missionType != 16)
            second = TextEncodeIdArgs(2652, (unsigned)TEXT_PARAM_NUM1, (unsigned)MissionCliGetContext()->msg397Value, 0u);
    }
    const MissionAnnounceRecord record = {text, second, 0, ANNOUNCE_DEFAULT_SECONDS, colour};
    CliMsgBroadcast(MISSION_UI_ANNOUNCE, &record);
}

int MissionCliRecv372(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t flags = r.U32();
    // The three bits that this message governs are cleared first, so a flag the server no longer
    // sends goes away. The connected bit 0x2 and the observer bit 0x10 are kept.
    context->playerFlags &= ~(uint32_t)(0x1 | 0x4 | 0x8);
    if (flags & 0x1)
        context->playerFlags |= 0x1;
    // From here the bits move up by one, because 0x2 is the client's own connected flag. A message
    // value of 5 (0x1 and 0x4) becomes 0x9 in playerFlags.
    if (flags & 0x2)
        context->playerFlags |= 0x4;
    if (flags & 0x4)
        context->playerFlags |= 0x8;
    // The path data checked is the current map's: before a map there is
    // nothing to be out of step with.
    if (MapIsCreated() && !MapPathIsDataInSync()) {
        LogMsg(LOG_SEVERITY_WARNING,
               "Client pathing data out of sync with server.  You may observe your character 'warping' during movement.");
        AgentSetPathingOutOfSync();
    }
    // No record is passed: receivers read the new flags from the context's getters.
    CliMsgBroadcast(MISSION_UI_PLAYER_FLAGS, nullptr);
    return 1;
}

// Ends the text gathered from 437 and shows it as an announcement, green when the value is
// non-zero and red when it is 0.
int MissionCliRecv384(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t success = r.U32();
    const MissionAnnounceRecord record = {TextBufferText(&context->textBuffer), nullptr, 0,
                                          ANNOUNCE_DEFAULT_SECONDS,
                                          success ? (uint32_t)MISSION_ANNOUNCE_GREEN : (uint32_t)MISSION_ANNOUNCE_RED};
    CliMsgBroadcast(MISSION_UI_ANNOUNCE, &record);
    // Freed after the broadcast because the record points into this buffer. Without the free the
    // next 437 would append to the old text.
    TextBufferFree(&context->textBuffer);
    return 1;
}

// The other end of a 437 text: the interface gets the bare text as the record, with no colour or
// display time.
int MissionCliRecv385(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    CliMsgBroadcast(MISSION_UI_TEXT_END, TextBufferText(&context->textBuffer));
    TextBufferFree(&context->textBuffer);
    return 1;
}

int MissionCliRecv386(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    // The message has C and D before A and B, while chapterMask is kept as A, B, C, D. The four
    // reads must follow the message's order, so the indexes are permuted instead.
    static const unsigned kOrder[4] = {2, 3, 0, 1};    // masks C, D, A, B
    for (unsigned index : kOrder)
        context->chapterMask[index] = r.U32();
    CliMsgBroadcast(MISSION_UI_MASKS, nullptr);
    return 1;
}

int MissionCliRecv387(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    // The same name that message 426 brings along with its map.
    MissionCliSetPlayerText(r.Str(MISSION_CLI_PLAYER_TEXT_CHARS));
    return 1;
}

// Nothing is shown yet; MissionAnnounceTeamEvent puts the number into text 2652 for types 16 and
// 17.
int MissionCliRecv397(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    context->msg397Value = r.U32();
    return 1;
}

int MissionCliRecv398(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    MissionCharCreatedRecord record = {};
    memcpy(record.words, r.Bytes(16), sizeof(record.words));
    record.name = r.Str(20);
    record.value = r.U32();
    // The number of bytes of data that count; the 1024 on the next line is the field's limit, not
    // its length.
    record.bytes = r.U32();
    record.data = r.Bytes(1024);
    CliMsgBroadcast(MISSION_UI_CHAR_CREATED, &record);
    return 1;
}

int MissionCliRecv399(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    // Both bits must be set before the check, which looks for the map information and can send the
    // ready message at once. If the connection has not settled, the bits stay for a later check.
    context->flags |= MISSION_FLAG_ENTERED_399 | MISSION_FLAG_MAP_INFO;
    MissionReadyCheck();
    return 1;
}

int MissionCliRecv400(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    SendBare(MSG_ANSWER_400);
    CliMsgBroadcast(MISSION_UI_145_SENT, nullptr);
    return 1;
}

int MissionCliRecv401(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t record[1] = {r.U32()};
    CliMsgBroadcast(MISSION_UI_VALUE_401, record);
    return 1;
}

int MissionCliRecv402(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t record[1] = {r.U32()};
    CliMsgBroadcast(MISSION_UI_VALUE_402, record);
    return 1;
}

// The hook is the one thing that sees this message; its value is not read and no state changes.
int MissionCliRecv403(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    return 1;
}

// The server's word that the map is ready: from here on the transfer record is written, now and
// every 60 s, so that a restarted client can rejoin.
int MissionCliRecv404(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    if (OnGameConn(404))
        MissionTransferRecordKeep();
    return 1;
}

int MissionCliRecv405(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t from = r.U32();
    const uint32_t to = r.U32();
    const uint32_t ms = r.U32();
    // The server sends milliseconds and the fade takes seconds: 1500 becomes 1.5. The cast comes
    // before the division, which would otherwise drop the fraction.
    MapEnvFade(from, to, (float)ms / 1000.0f);
    return 1;
}

int MissionCliRecv406(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t type = r.U32();
    const uint32_t token = r.U32();
    // Token 0 means an announcement about no team. It must not reach the lookup, where a token
    // without a team ends the message.
    if (!token) {
        MissionAnnounceTeamEvent(type, nullptr, nullptr);
        return 1;
    }
    MissionAnnounceTeam team = {}, ownTeam = {};
    bool haveOwn = false;
    if (!AnnounceLookUpTeams(token, &team, &ownTeam, &haveOwn))
        return 1;
    // Without an own team null is passed, not the zeroed struct, so that its token 0 can't be
    // compared with a real one.
    MissionAnnounceTeamEvent(type, &team, haveOwn ? &ownTeam : nullptr);
    return 1;
}

// OnErrorRedirect: the server could not place the player in a mission; the
// client asks the login server for it again.
int MissionCliRecv407(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t mission = r.U32();
    if (!OnGameConn(407))
        return 1;
    // Stricter than the checks in 415, 426 and 427: MISSIONS, meaning no mission, is refused too,
    // because the number looks up a constant record on the next step.
    if (mission >= MISSIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "OnErrorRedirect: mission %u refused", mission);
        return 1;
    }
    const unsigned type = ConstMissionGet(mission)->type;
    // Mission types 2, 14 and 18 ask for the game type with the flag set; other types use 0.
    const unsigned flag = type == 2 || type == 14 || type == 18;
    const unsigned gameType = GameTypeOfMission(flag, type);
    if (gameType == GAME_TYPES) {
        // No game type to ask for: nothing is requested.
        LogMsg(LOG_SEVERITY_WARNING, "OnErrorRedirect: ms%d mp%d", (int)mission, (int)flag);
        return 1;
    }
    MissionCliRedirect(gameType, mission, GC_TERRITORY_CURRENT, 0, 0xFFFFFFFFu);
    return 1;
}

int MissionCliRecv410(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    // Two words, the first fixed at 0 and the second 1 just for the value 2: a message value of 2
    // gives {0, 1}, and 1 or 3 gives {0, 0}.
    const uint32_t record[2] = {0, r.U32() == 2};
    CliMsgBroadcast(MISSION_UI_VALUE_410, record);
    return 1;
}

namespace {

// The map fields that 411 and 426 share: file id, position, plane,
// rotation byte, the extra byte, then (after 426's name) the server time.
struct MapLoadFields {
    uint32_t fileId;
    float x, y;
    uint32_t rotation;
    uint32_t extra;
};

// Leaves the reader at the field after the extra byte, which is the server time in 411 and the
// name in 426. The callers continue from there, so it must consume all of its fields.
MapLoadFields ReadMapLoad(MsgReader* r) {
    MapLoadFields f;
    f.fileId = r->U32();
    f.x = r->F32();
    f.y = r->F32();
    // Not used, but it has to be read, or the rotation and the extra byte would be taken from the
    // wrong fields.
    r->U32();    // plane
    f.rotation = r->U32() & 0xFF;
    f.extra = r->U32();
    return f;
}

void LoadMapFrom(const MapLoadFields& f, bool answer) {
    // The rotation byte spans a full turn: 0 is 0, 64 is about 1.58 radians and 255 is 2 * PI, the
    // same direction as 0.
    MissionLoadMap(f.fileId, f.x, f.y, 2.0f * (float)f.rotation * PI / 255.0f, f.extra, answer);
}

// 415 and 426: the player and the map; false (logged) when the server
// names no mission or map kind that the client knows.
bool StoreMapInfo(MissionClientContext* context, MsgReader* r, unsigned msgId) {
    const uint32_t playerId = r->U32();
    const uint32_t mission = r->U32();
    const uint32_t mapKind = r->U32();
    const uint32_t district = r->U32();
    const uint32_t region = r->U32();
    const uint32_t observer = r->U32();
    // MISSIONS and MISSION_MAPS themselves pass, as they stand for no mission and no map.
    if (mission > MISSIONS || mapKind > MISSION_MAPS) {
        LogMsg(LOG_SEVERITY_WARNING, "Mission message %u: mission %u, map kind %u refused", msgId, mission, mapKind);
        return false;
    }
    context->playerId = playerId;
    context->missionId = mission;
    context->mapKind = mapKind;
    context->districtNumber = (int32_t)district;
    context->districtRegion = region;
    // An observer's map is not recorded as the previous one, so those two fields keep the last map
    // entered as a player. A zero here does not clear the observer flag.
    if (observer) {
        context->playerFlags |= PLAYER_FLAG_OBSERVER;
    } else {
        context->prevMissionId = mission;
        context->prevMapKind = mapKind;
    }
    return true;
}

}  // namespace

int MissionCliRecv411(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    if (!OnGameConn(411))
        return 1;
    MsgReader r(msg);
    const MapLoadFields f = ReadMapLoad(&r);
    // The offset is set before the load, so code that asks for the server's time while the map
    // loads gets the new one. The unsigned difference is cast to signed: a server 5 s behind gives
    // -50000000 in units of 100 ns.
    context->serverTimeOffset = (int64_t)(ReadFileTime(r.Bytes(8)) - TimeGetFileTime());
    // With answer set, a map that loads is answered with message 152; 426 loads without that
    // answer.
    LoadMapFrom(f, true);
    return 1;
}

int MissionCliRecv415(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    // A refused message does not set the map information flag and so does not bring the ready
    // message nearer.
    if (!StoreMapInfo(context, &r, 415))
        return 1;
    context->flags |= MISSION_FLAG_MAP_INFO;
    MissionReadyCheck();
    return 1;
}

int MissionCliRecv416(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    // Declared as a 4-byte integer in kRecv416, but its bits are read as a float.
    GcSetServerTimeScale(r.F32());
    return 1;
}

int MissionCliRecv417(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    AgentViewPlayMusicCue(r.U32());
    return 1;
}

// Also the party protocol's message 474.
int MissionCliRecv418(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const wchar_t* text = r.Str(122);
    // The box decodes the text: what is not a coded string is not shown.
    if (!TextValidateCoded(text)) {
        LogMsg(LOG_SEVERITY_WARNING, "Mission message %u: the text is not a coded string; message ignored",
               *(const uint32_t*)msg);
        return 1;
    }
    CliMsgBroadcast(MISSION_UI_DIALOG_TEXT, text);
    return 1;
}

// Does the work of 415 and 411 in one message and brings the character's name. Unlike 415 it
// neither sets the map information flag nor runs the ready check, and it loads the map without the
// 152 answer.
int MissionCliRecv426(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    if (!OnGameConn(426))
        return 1;
    MsgReader r(msg);
    // Must come before ReadMapLoad, since both read on from the same reader. A refused mission or
    // map kind stops here, before the name, the time offset and the load.
    if (!StoreMapInfo(context, &r, 426))
        return 1;
    const MapLoadFields f = ReadMapLoad(&r);
    // The name lies between the map fields and the server time, so this line can't move below the
    // next one.
    MissionCliSetPlayerText(r.Str(MISSION_CLI_PLAYER_TEXT_CHARS));
    context->serverTimeOffset = (int64_t)(ReadFileTime(r.Bytes(8)) - TimeGetFileTime());
    LoadMapFrom(f, false);
    return 1;
}

int MissionCliRecv427(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    if (!OnGameConn(427))
        return 1;
    MsgReader r(msg);
    // Zeroed because the message has no guildValue or flag; both reach the transfer as 0. The
    // reads below follow the message's order, which differs from the struct's.
    MissionCliJoin join = {};
    memcpy(join.ticket, r.Bytes(MISSION_CLI_TICKET_BYTES), sizeof(join.ticket));
    join.value = r.U32();
    // The field is one unsigned byte for a signed territory: 255 becomes -1.
    const int8_t territory = (int8_t)(uint8_t)r.U32();
    join.mission = r.U32();
    join.rejoinable = r.U32();
    join.value2 = r.U32();
    // MISSIONS, no mission, is allowed; a higher number would not fit the tables kept per mission.
    if (join.mission > MISSIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "Mission message 427: mission %u refused", join.mission);
        return 1;
    }
    MissionServerTransfer(territory, join);
    return 1;
}

int MissionCliRecv432(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t value = r.U32();
    // 0 and 1 both start the show and are passed on as its last argument, 2 stops it, and other
    // values are logged and change nothing.
    if (value <= 1)
        MapStartFireworks(kFireworkTextures, kFireworkSky, nullptr, value);
    else if (value == 2)
        MapStopFireworks();
    else
        LogMsg(LOG_SEVERITY_WARNING, "Mission message 432: fireworks value %u ignored", value);
    return 1;
}

int MissionCliRecv433(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    ItemCliEnableFileNotify();
    // The whole word is replaced, so bit 0, which holds travel back, is lifted by a later message
    // that has it clear.
    context->contextWord = r.U32();
    return 1;
}

// Collects one piece of at most 121 characters. Nothing is shown until 384 or 385 arrives, and
// which of the two comes decides how the text appears.
int MissionCliRecv437(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const wchar_t* text = r.Str(122);
    TextBufferAppend(&context->textBuffer, text, FieldChars(text, 122));
    return 1;
}

int MissionCliRecv438(const void* msg, void* user) {
    MissionClientContext* context = MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    const uint32_t district = r.U32();
    context->districtNumber = (int32_t)district;
    // Sent directly and not through CliMsgBroadcast, because the number travels in the first
    // parameter and there is no record.
    FrameBroadcastMessage(MISSION_UI_DISTRICT, district, 0);
    return 1;
}

int MissionCliRecv439(const void* msg, void* user) {
    MissionCliMsgBegin(msg, user);
    MsgReader r(msg);
    // The fields are 2, 1 and 4 bytes in the message, but the receiver gets three full 32-bit
    // words.
    uint32_t record[3];
    for (uint32_t& word : record)
        word = r.U32();
    CliMsgBroadcast(MISSION_UI_VALUE_439, record);
    return 1;
}

// Expands to two initialisers, the array and its element count. It needs the array's own name:
// with a pointer sizeof would give a wrong count.
#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

// The 15 messages 143 to 158 without 150. A new message needs its kSend array, a row here and a
// matching MISSION_CLI_SEND_MSGS; rows that the count promises but the list lacks would be zeroed.
const MsgSendDef MissionCliSendDefs[MISSION_CLI_SEND_MSGS] = {
    {DEF(kSend143)},
    {DEF(kSend144)},
    {DEF(kSend145)},
    {DEF(kSend146)},
    {DEF(kSend147)},
    {DEF(kSend148)},
    {DEF(kSend149)},
    {DEF(kSend151)},
    {DEF(kSend152)},
    {DEF(kSend153)},
    {DEF(kSend154)},
    {DEF(kSend155)},
    {DEF(kSend156)},
    {DEF(kSend157)},
    {DEF(kSend158)},
};

// Pairs each layout with its handler, for 372 to 439 without 388. The compiler can't tell when a
// row joins one message's layout to another's handler, as all handlers have the same signature;
// the fields would then be read wrongly.
const MsgRecvDef MissionCliRecvHandlers[MISSION_CLI_RECV_MSGS] = {
    {DEF(kRecv372), MissionCliRecv372},
    {DEF(kRecv373), MissionCliRecv373},
    {DEF(kRecv374), MissionCliRecv374},
    {DEF(kRecv375), MissionCliRecv375},
    {DEF(kRecv376), MissionCliRecv376},
    {DEF(kRecv377), MissionCliRecv377},
    {DEF(kRecv378), MissionCliRecv378},
    {DEF(kRecv379), MissionCliRecv379},
    {DEF(kRecv380), MissionCliRecv380},
    {DEF(kRecv381), MissionCliRecv381},
    {DEF(kRecv382), MissionCliRecv382},
    {DEF(kRecv383), MissionCliRecv383},
    {DEF(kRecv384), MissionCliRecv384},
    {DEF(kRecv385), MissionCliRecv385},
    {DEF(kRecv386), MissionCliRecv386},
    {DEF(kRecv387), MissionCliRecv387},
    {DEF(kRecv389), MissionCliRecv389},
    {DEF(kRecv390), MissionCliRecv390},
    {DEF(kRecv391), MissionCliRecv391},
    {DEF(kRecv392), MissionCliRecv392},
    {DEF(kRecv393), MissionCliRecv393},
    {DEF(kRecv394), MissionCliRecv394},
    {DEF(kRecv395), MissionCliRecv395},
    {DEF(kRecv396), MissionCliRecv396},
    {DEF(kRecv397), MissionCliRecv397},
    {DEF(kRecv398), MissionCliRecv398},
    {DEF(kRecv399), MissionCliRecv399},
    {DEF(kRecv400), MissionCliRecv400},
    {DEF(kRecv401), MissionCliRecv401},
    {DEF(kRecv402), MissionCliRecv402},
    {DEF(kRecv403), MissionCliRecv403},
    {DEF(kRecv404), MissionCliRecv404},
    {DEF(kRecv405), MissionCliRecv405},
    {DEF(kRecv406), MissionCliRecv406},
    {DEF(kRecv407), MissionCliRecv407},
    {DEF(kRecv408), MissionCliRecv408},
    {DEF(kRecv409), MissionCliRecv409},
    {DEF(kRecv410), MissionCliRecv410},
    {DEF(kRecv411), MissionCliRecv411},
    {DEF(kRecv412), MissionCliRecv412},
    {DEF(kRecv413), MissionCliRecv413},
    {DEF(kRecv414), MissionCliRecv414},
    {DEF(kRecv415), MissionCliRecv415},
    {DEF(kRecv416), MissionCliRecv416},
    {DEF(kRecv417), MissionCliRecv417},
    {DEF(kRecv418), MissionCliRecv418},
    {DEF(kRecv419), MissionCliRecv419},
    {DEF(kRecv420), MissionCliRecv420},
    {DEF(kRecv421), MissionCliRecv421},
    {DEF(kRecv422), MissionCliRecv422},
    {DEF(kRecv423), MissionCliRecv423},
    {DEF(kRecv424), MissionCliRecv424},
    {DEF(kRecv425), MissionCliRecv425},
    {DEF(kRecv426), MissionCliRecv426},
    {DEF(kRecv427), MissionCliRecv427},
    {DEF(kRecv428), MissionCliRecv428},
    {DEF(kRecv429), MissionCliRecv429},
    {DEF(kRecv430), MissionCliRecv430},
    {DEF(kRecv431), MissionCliRecv431},
    {DEF(kRecv432), MissionCliRecv432},
    {DEF(kRecv433), MissionCliRecv433},
    {DEF(kRecv434), MissionCliRecv434},
    {DEF(kRecv435), MissionCliRecv435},
    {DEF(kRecv436), MissionCliRecv436},
    {DEF(kRecv437), MissionCliRecv437},
    {DEF(kRecv438), MissionCliRecv438},
    {DEF(kRecv439), MissionCliRecv439},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct MissionCliMsgRegistration {
    MissionCliMsgRegistration() {
        // Passes the tables with their declared sizes, so the two constants must agree with the
        // rows above.
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, MissionCliSendDefs, MISSION_CLI_SEND_MSGS, MissionCliRecvHandlers,
                           MISSION_CLI_RECV_MSGS);
    }
};
// The object exists for its constructor, which runs before main. With GCC's init_priority lower
// numbers run first, and objects without a priority run after those that have one; changing 209
// moves this module among the others.
static MissionCliMsgRegistration s_msgRegistration __attribute__((init_priority(209)));
