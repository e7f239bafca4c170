// Mission client context and map transfer.
//
// The context is created zero-filled with the client context and then gets
// its "nowhere" values: no map, no mission (877), district region 18,
// district number -1, no player flags, chapter masks not computed, no
// manifest download.
//
// The road to a map: a game-server request to the login server (flag
// 0x200); its reply (event 35, code 29) starts a join (flag 0x20, the wait
// transaction); the connection result (code 30) marks the player connected
// and runs the ready check; a close (code 31) resets the module.  A server
// transfer that arrives while a join runs is kept as the deferred join and
// started after the running join's connection result.
//
// Game types: a table of rows {game type, flag condition, map type}
// searched in order; condition 1 matches a flag of 0, condition 0 a flag
// that is set; the first row that matches the condition and the mission's
// map type wins.
#include "qv/mission/cli/missioncli.h"

#include <string.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "base/rtl/str.h"
#include "base/services/netaddr.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"
#include "qv/account/cli/acctcli.h"
#include "qv/char/cli/charcli.h"
#include "qv/cinematic/cinecli.h"
#include "qv/comm/commcli.h"
#include "qv/const/constmission.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missionclock.h"
#include "qv/mission/cli/missionmanifest.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/mission/cli/missionteam.h"
#include "qv/party/cli/partycli.h"
#include "qv/trade/cli/tradecli.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/lang/langapi.h"
#include "qv/pref/prapi.h"

// Moves a client from one map to another and keeps the state that this needs in one context held
// in a property slot. A request function saves its arguments in the context before asking the
// server, so the reply handler, a retry or a repeat can read them back. The handlers for posted
// events clear the matching flags, tell the UI frames and start the next step; the ready message
// waits until both the connection and the map information are in place. The running join is also
// written to the default archive, and a timer renews it so that it can be resumed. MissionCliStart
// must run before replies can be heard, and MissionCliStop takes the handler away again.
static_assert(sizeof(NetAddr) == MISSION_CLI_TICKET_BYTES, "the join ticket is a game server's address");

namespace {

enum : unsigned {
    MASK_A = 0,
    MASK_B = 1,
    MASK_C = 2,
    MASK_D = 3,
    // Cannot collide with a computed mask, which uses bits 0 to 5 at most.
    MASK_NOT_COMPUTED = 0xFFFFFFFFu,

    // Global UI messages of the road.
    MSG_MISSION_LEFT = 0x1000010E,        // {close reason}
    MSG_MISSION_CONNECTING = 0x1000010F,  // {mission, reuse flag, from server}
    MSG_MISSION_CONNECTED = 0x10000110,   // {result, six detail words, detail}

    // Client event 35 codes.
    CODE_GAME_SERVER = 29,
    CODE_GAME_CONNECT = 30,
    CODE_GAME_CLOSED = 31,
    // The one close reason for which OnGameClosed rewrites the transfer record instead of deleting
    // it, provided the record was being kept.
    CLOSE_REASON_KEEP_RECORD = 7,

    // Cancel types of the client API.
    CANCEL_REQUESTS = 15,
    CANCEL_WAIT = 16,

    // Request kinds start at 1 because a zero-filled request means that nothing has been asked
    // yet; MissionCliRepeatRequest then returns 0.
    REQUEST_PLAIN = 1,
    REQUEST_ARGS = 2,
    REQUEST_REDIRECT = 3,

    RESULT_NONE_SUITABLE = 20,            // no server for the request: retried as a redirect
    // OnGameServer ends such a request without a word to the UI; the pending flags are already
    // cleared by then.
    RESULT_DROPPED = 1,

    MSG_READY_399 = 144,
    MSG_CREATE_CHARACTER = 146,
    MSG_MAP_LOAD_FAILED = 147,
    MSG_MAP_LOADED = 152,
    MSG_READY = 153,

    // Each write stamps the current minute, so this period has to stay well below the age limit
    // MISSION_TRANSFER_RECORD_MINUTES for the record to remain usable.
    RECORD_TIMER_SECONDS = 60,
};

// Zeroes the whole descriptor as well as freeing the buffer, so a later call finds a null pointer
// and no stale size survives.
void ArrayFree(MissionCliArray* array) {
    if (array->data)
        FREE(array->data);
    memset(array, 0, sizeof(*array));
}

// Shared by creation and reset, because these fields have a non-zero "none" value that zero
// filling cannot give. MISSIONS is one past the last mission id, which is what CurrentMission
// tests for. The previous mission and map kind are left alone, so they outlive a reset.
void ContextSetNowhere(MissionClientContext* context) {
    context->download.type = MANIFEST_TYPE_NONE;
    context->download.mission = MISSIONS;
    context->download.phase = MANIFEST_PHASE_NONE;
    context->districtNumber = -1;
    context->districtRegion = MISSION_DISTRICT_REGION_NONE;
    context->missionId = MISSIONS;
    context->mapKind = MISSION_MAPS;
}

// Returns 0 when the allocation fails. The zero fill is what makes the embedded arrays start with
// null pointers, which ArrayFree relies on.
uintptr_t MissionPropCreate() {
    MissionClientContext* context =
        (MissionClientContext*)ALLOC(sizeof(MissionClientContext), MEM_FLAG_ZERO);
    if (!context)
        return 0;
    // Zero would not do as the start value, since it is a genuine result: no chapter matched.
    for (uint32_t& mask : context->chapterMask)
        mask = MASK_NOT_COMPUTED;
    ContextSetNowhere(context);
    // Set here and not in ContextSetNowhere, so that MissionClientReset does not wipe where the
    // player came from.
    context->prevMissionId = MISSIONS;
    context->prevMapKind = MISSION_MAPS;
    return (uintptr_t)context;
}

// Releases what the context owns before the context itself, since the clear functions still read
// it. An array added to the context needs a line here, and one in MissionClientReset too if it
// should not outlive a connection.
void MissionPropDestroy(uintptr_t value) {
    MissionClientContext* context = (MissionClientContext*)value;
    if (!context)
        return;
    MsnTournClear(context);
    MsnClockClear(context);
    MsnNamedValueClear(context);
    for (MissionCliArray& bytes : context->download.manifest)
        ArrayFree(&bytes);
    // This queue and the two skill file arrays are not freed by MissionClientReset, so their
    // release with the context happens here.
    ArrayFree(&context->download.requestQueue);
    ArrayFree(&context->download.skillFilesFound);
    MsnFeatClear(context);
    MsnObserveClear(context);
    ArrayFree(&context->textBuffer);
    MsnBarClear(context);
    MsnScoreClear(context);
    ArrayFree(&context->skillFileSet);
    MsnTeamClear(context);
    FREE(context);
}

// The constructor runs during static initialization, so the create and destroy functions are
// registered without an explicit call from the start-up code.
struct MissionPropRegistration {
    MissionPropRegistration() {
        PropRegisterCreate(PROP_SLOT_MISSION, MissionPropCreate);
        PropRegisterDestroy(PROP_SLOT_MISSION, MissionPropDestroy);
    }
};
const MissionPropRegistration s_registration;

struct GameTypeRow {
    uint8_t gameType;
    uint8_t flagZero;    // 1: the row matches a flag of 0; 0: a set flag
    uint8_t mapType;
};

// No pair of condition and map type occurs twice, so at present the order decides nothing; a
// repeated pair would make it matter. Map type 5, for instance, gives game type 3 with a flag of 0
// and 4 with a set flag, while map type 10 has a row for a flag of 0 only.
const GameTypeRow s_gameTypes[] = {
    {5, 1, 1},  {5, 1, 0},  {5, 1, 6},  {5, 1, 7},  {5, 1, 15}, {15, 1, 19},
    {0, 1, 13}, {3, 1, 5},  {3, 1, 8},  {3, 1, 9},  {3, 1, 10}, {3, 1, 11},
    {2, 1, 4},  {7, 1, 12}, {16, 0, 20}, {6, 0, 16}, {6, 0, 1},  {6, 0, 0},
    {6, 0, 6},  {6, 0, 7},  {4, 0, 5},  {4, 0, 8},  {4, 0, 9},  {4, 0, 11},
    {1, 0, 2},  {1, 0, 14}, {1, 0, 18}, {10, 0, 3}, {8, 0, 12},
};

// Rows of the chapter masks: per mask the first-set and second-set pattern.
struct ChapterRow {
    // Indexed by output mask, MASK_A to MASK_D. One common bit between the pattern and the account
    // flags is enough for a match; a pattern of 0 cannot match.
    uint64_t first[4];
    uint64_t second[4];
};
// This constant and the next are the union of the bits used in the rows' first and second
// patterns. A row that tests a new bit needs it added here too, otherwise the bit is masked off
// before the test and the row cannot match on it.
const uint64_t CHAPTER_FIRST_BITS = 0x000007000070003Full;
const uint64_t CHAPTER_SECOND_BITS = 0x0000000300060000ull;
// Row n supplies bit n + 1 of a mask, so the order of the rows is part of the result. The first
// three rows look at the first flag word, the last two at the second.
const ChapterRow s_chapterRows[5] = {
    {{0x100000, 0x10000000000ull, 0x1, 0x9}, {0, 0, 0, 0}},
    {{0x200000, 0x20000000000ull, 0x2, 0x12}, {0, 0, 0, 0}},
    {{0x400000, 0x40000000000ull, 0x4, 0x24}, {0, 0, 0, 0}},
    {{0, 0, 0, 0}, {0x40000, 0x40000, 0x20000, 0x100020000ull}},
    {{0, 0, 0, 0}, {0, 0, 0x200000000ull, 0x200000000ull}},
};

bool LanguageInRange(unsigned language) { return language <= 10; }

// Writes the lowest byte first, one byte at a time, because the record's words lie at odd offsets
// such as 1 and 5. 0x12345678 becomes 78 56 34 12; GetU32 reverses it.
void CliPutU32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

uint32_t GetU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Gives null while the client is nowhere; the getters below turn that into 0 or false.
const ConstMission* CurrentMission() {
    unsigned mission = MissionCliGetMissionId();
    return mission < MISSIONS ? ConstMissionGet(mission) : nullptr;
}

// The types are the ones that the game type table maps to game type 1. The range test comes first
// because the mission id may come straight from a server reply.
bool MissionTypeIsRejoinable(unsigned mission) {
    if (mission >= MISSIONS)
        return false;
    const unsigned type = ConstMissionGet(mission)->type;
    return type == 2 || type == 14 || type == 18;
}

// Reads the transfer record of the default archive; false when there is
// none that is valid.
bool ReadTransferRecord(MissionTransferRecord* out) {
    unsigned error = 0;
    HFile file = FileOpenDefaultArchive(MISSION_TRANSFER_RECORD_FILE_ID, FILE_OPEN_READ, &error);
    if (!file)
        return false;
    unsigned bytes = 0;
    const void* data = FileReadLock(file, &bytes);
    // The data is borrowed from the file, so it is unpacked into the caller's record before the
    // release below. A failed read skips the unpacking and counts as not valid.
    const bool valid = data && MissionTransferRecordUnpack(data, bytes, TimeGetMinutes(), out);
    if (data)
        FileReadRelease(file, data);
    HandleClose(file);
    return valid;
}

// Called when the record is first kept, by the timer and on a close that keeps it. A join that
// cannot be resumed deletes the stored record rather than leaving an older one that a later start
// might take up.
void WriteTransferRecord() {
    MissionClientContext* context = MissionCliGetContext();
    if (!context->join.rejoinable || (context->flags & MISSION_FLAG_ENTERED_399)) {
        MissionCliDeleteTransferRecord();
        return;
    }
    MissionTransferRecord record = {};
    record.build = AppGetBuild();
    record.join = context->join;
    memcpy(record.characterId, context->characterId, sizeof(record.characterId));
    // A fresh stamp on each write restarts the age limit that MissionTransferRecordUnpack applies.
    record.minute = TimeGetMinutes();
    uint8_t bytes[MISSION_TRANSFER_RECORD_BYTES];
    MissionTransferRecordPack(record, bytes);
    unsigned error = 0;
    HFile file = FileOpenDefaultArchive(MISSION_TRANSFER_RECORD_FILE_ID, FILE_OPEN_WRITE, &error);
    if (!file) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: transfer record not written (error %u)", error);
        return;
    }
    FileWrite(file, bytes, sizeof(bytes));
    HandleClose(file);
}

}  // namespace

// ---- Context ------------------------------------------------------------------

MissionClientContext* MissionCliGetContext() {
    MissionClientContext* context = (MissionClientContext*)PropGet(PROP_SLOT_MISSION);
    // The first use with an empty slot creates the context and stores it, so later calls share the
    // same one.
    if (!context) {
        context = (MissionClientContext*)MissionPropCreate();
        PropSet(PROP_SLOT_MISSION, (uintptr_t)context);
    }
    return context;
}

// ---- Transfer record ----------------------------------------------------------

void MissionTransferRecordPack(const MissionTransferRecord& record, uint8_t out[MISSION_TRANSFER_RECORD_BYTES]) {
    // Packed layout without padding: version at 0, words from 1, the 24-byte ticket at 17, words
    // at 41 and 45, the 16-byte character id at 49, the minute at 65 and the checksum at 69, 73
    // bytes together. join.guildValue is not stored, because Join reads it anew. Moving a field
    // means changing the unpacking and the version as well.
    out[0] = MISSION_TRANSFER_RECORD_VERSION;
    CliPutU32(out + 1, record.build);
    CliPutU32(out + 5, record.join.value);
    CliPutU32(out + 9, record.join.mission);
    CliPutU32(out + 13, record.join.rejoinable);
    memcpy(out + 17, record.join.ticket, MISSION_CLI_TICKET_BYTES);
    CliPutU32(out + 41, record.join.value2);
    CliPutU32(out + 45, record.join.flag);
    memcpy(out + 49, record.characterId, MISSION_CLI_ID_BYTES);
    CliPutU32(out + 65, record.minute);
    // Has to come last: the checksum covers the 69 bytes before it, version included.
    CliPutU32(out + 69, Crc32(0, out, 69));
}

// Checks size and version, then build and checksum, then age. On failure out is left untouched; a
// null out makes this a pure validity test.
bool MissionTransferRecordUnpack(const void* data, unsigned bytes, unsigned nowMinute,
                                 MissionTransferRecord* out) {
    const uint8_t* p = (const uint8_t*)data;
    // The exact size has to be settled before the reads at fixed offsets up to byte 72.
    if (!p || bytes != MISSION_TRANSFER_RECORD_BYTES || p[0] != MISSION_TRANSFER_RECORD_VERSION)
        return false;
    if (GetU32(p + 1) != AppGetBuild() || GetU32(p + 69) != Crc32(0, p, 69))
        return false;
    const uint32_t minute = GetU32(p + 65);
    // A stamp later than now, as after the clock was set back, is refused; testing this first also
    // keeps the unsigned subtraction from wrapping. An age equal to the limit still passes.
    if (nowMinute < minute || nowMinute - minute > MISSION_TRANSFER_RECORD_MINUTES)
        return false;
    if (out) {
        memset(out, 0, sizeof(*out));
        out->build = GetU32(p + 1);
        out->join.value = GetU32(p + 5);
        out->join.mission = GetU32(p + 9);
        out->join.rejoinable = GetU32(p + 13);
        memcpy(out->join.ticket, p + 17, MISSION_CLI_TICKET_BYTES);
        out->join.value2 = GetU32(p + 41);
        out->join.flag = GetU32(p + 45);
        memcpy(out->characterId, p + 49, MISSION_CLI_ID_BYTES);
        out->minute = minute;
    }
    return true;
}

bool MissionCliDeleteTransferRecord() {
    return FileArchiveDelete(nullptr, MISSION_TRANSFER_RECORD_FILE_ID);
}

// The evaluation order matters: the record is filled by ReadTransferRecord before its id is
// compared. A null id or an invalid record counts as no match.
bool MissionCliTransferRecordMatches(const uint8_t characterId[16]) {
    MissionTransferRecord record;
    return characterId && ReadTransferRecord(&record) &&
           !memcmp(record.characterId, characterId, MISSION_CLI_ID_BYTES);
}

void MissionCliGetSavedTicket(NetAddr* ticket) {
    if (!ticket)
        return;
    // Without a valid record the caller gets an all-zero address, so a leftover value cannot pass
    // for a saved one.
    MissionTransferRecord record;
    if (ReadTransferRecord(&record))
        memcpy(ticket, record.join.ticket, sizeof(*ticket));
    else
        memset(ticket, 0, sizeof(*ticket));
}

// Gives the ticket of the latest join that was started, whether or not it succeeded;
// MissionClientReset does not clear it. Null is ignored.
void MissionCliGetJoinTicket(NetAddr* ticket) {
    if (ticket)
        memcpy(ticket, MissionCliGetContext()->join.ticket, sizeof(*ticket));
}

// ---- The played character and the account --------------------------------------

void MissionCliSetTransferInfo(const uint8_t id[16]) {
    MissionClientContext* context = MissionCliGetContext();
    // This id goes out with game-server requests and into the transfer record; null sets it to
    // zeros.
    if (id)
        memcpy(context->characterId, id, sizeof(context->characterId));
    else
        memset(context->characterId, 0, sizeof(context->characterId));
}

// The pointer leads into the context, so a later MissionCliSetTransferInfo changes what it shows.
const uint8_t* MissionCliGetTable6() { return MissionCliGetContext()->characterId; }

void MissionCliSetPlayerText(const wchar_t* text) {
    MissionClientContext* context = MissionCliGetContext();
    StrCopy(context->characterName, text ? text : L"", MISSION_CLI_PLAYER_TEXT_CHARS);
}

const wchar_t* MissionCliGetPlayerText() { return MissionCliGetContext()->characterName; }

void MissionCliSetText(const wchar_t* text) {
    MissionClientContext* context = MissionCliGetContext();
    StrCopy(context->accountName, text ? text : L"", MISSION_CLI_TEXT_CHARS);
}

// Returns the account name as stored by MissionCliSetText, not a text about the mission.
const wchar_t* MissionCliGetMissionText() { return MissionCliGetContext()->accountName; }

// ---- Getters ---------------------------------------------------------------------

uint32_t MissionCliGetMap() { return MissionCliGetContext()->mapKind; }
// Yields MISSIONS while the client is nowhere, so a caller must test the range before using it as
// an index.
uint32_t MissionCliGetMissionId() { return MissionCliGetContext()->missionId; }
uint32_t MissionCliGetPrevMissionId() { return MissionCliGetContext()->prevMissionId; }
int32_t MissionCliGetDistrictNumber() { return MissionCliGetContext()->districtNumber; }
uint32_t MissionCliGetDistrictRegion() { return MissionCliGetContext()->districtRegion; }
uint32_t MissionCliGetPlayerId() { return MissionCliGetContext()->playerId; }
uint32_t MissionCliGetContextWord() { return MissionCliGetContext()->contextWord; }

unsigned MissionCliIsObserver() { return MissionCliGetContext()->playerFlags & PLAYER_FLAG_OBSERVER ? 1 : 0; }
unsigned MissionCliIsGameMaster() { return MissionCliGetContext()->playerFlags & PLAYER_FLAG_GAME_MASTER ? 1 : 0; }
unsigned MissionCliGetPlayerFlagBit2() { return MissionCliGetContext()->playerFlags & 0x4 ? 1 : 0; }
// Reads the connected bit of the player flags. It is set by a successful connection result and
// cleared by DisconnectReset.
unsigned MissionCliIsFlag2Set() { return MissionCliGetContext()->playerFlags & PLAYER_FLAG_CONNECTED ? 1 : 0; }
// Unlike its neighbours this one reads the context's own flags; the same bit chooses the short
// ready message and rules out a transfer record.
unsigned MissionCliIsContextFlag() { return MissionCliGetContext()->flags & MISSION_FLAG_ENTERED_399 ? 1 : 0; }

// 0 can mean either no current mission or a mission without flags.
uint32_t MissionCliGetCurrentMapFlags() {
    const ConstMission* mission = CurrentMission();
    return mission ? mission->flags : 0;
}

uint32_t MissionCliGetCurrentMapWord3() {
    const ConstMission* mission = CurrentMission();
    return mission ? mission->type : 0;
}

uint32_t MissionCliGetCurrentMapWord1() {
    const ConstMission* mission = CurrentMission();
    return mission ? mission->world : 0;
}

bool MissionCliIsCurrentMapType5() {
    const ConstMission* mission = CurrentMission();
    return mission && mission->data0 == 5;
}

bool MissionCliIsHomeTerritory5Or6() {
    unsigned home = GcGetHomeTerritory();
    return home == 5 || home == 6;
}

bool MissionCliIsPvpMap() {
    const int territory = (int)GcGetTerritory();
    const ConstMission* mission = CurrentMission();
    const unsigned type = mission ? mission->type : 0;
    const unsigned flags = mission ? mission->flags : 0;
    // Three separate ways to qualify: mission type 4 on whatever map kind, territory -2 even with
    // no mission, or a game map whose mission has flag 0x40000 or type 6. Type 6 on an outpost
    // therefore gives false.
    return (mission && type == 4) || territory == -2 ||
           (mission && MissionCliGetMap() == MISSION_MAP_GAME && ((flags & 0x40000) || type == 6));
}

// Reduces flag to set or not set and turns it into the table's inverted condition. Mission type 1
// gives 5 with flag 0 and 6 with flag 1. GAME_TYPES means that no row fits, and MissionCliRedirect
// refuses that value.
unsigned GameTypeOfMission(unsigned flag, unsigned missionType) {
    const unsigned condition = flag ? 0 : 1;
    for (const GameTypeRow& row : s_gameTypes) {
        if (row.flagZero == condition && row.mapType == missionType)
            return row.gameType;
    }
    return GAME_TYPES;
}

unsigned MissionCliGetGameType(unsigned mission, unsigned flag) {
    return GameTypeOfMission(flag, ConstMissionGet(mission)->type);
}

uint64_t MissionCliGetServerTime() {
    // The offset is in the units of the local file time; a negative one works through unsigned
    // wraparound. After a reset it is 0, so this is then simply the local clock.
    return TimeGetFileTime() + (uint64_t)MissionCliGetContext()->serverTimeOffset;
}

// ---- Chapter masks ----------------------------------------------------------------

void MissionChapterMasks(uint64_t first, uint64_t second, uint32_t out[4]) {
    // Worked case: first = 0x8 and second = 0 match only row 0 in column 3, whose pattern is 0x9.
    // That sets bit 1, bit 0 is added, and the result is {0, 0, 0, 3}.
    first &= CHAPTER_FIRST_BITS;
    second &= CHAPTER_SECOND_BITS;
    for (unsigned m = 0; m < 4; ++m) {
        uint32_t mask = 0;
        for (unsigned n = 0; n < 5; ++n) {
            const ChapterRow& row = s_chapterRows[n];
            if ((first & row.first[m]) || (second & row.second[m]))
                mask |= 1u << (n + 1);
        }
        // Bit 0 joins a mask that has at least one match, so a result of 0 keeps the meaning
        // "nothing matched".
        out[m] = mask ? mask | 1u : 0;
    }
}

namespace {

uint32_t ChapterMask(unsigned index) {
    MissionClientContext* context = MissionCliGetContext();
    // One miss computes all four masks together from the account flags. They then stay cached, so
    // a change of those flags shows only after MissionCliResetComputedValues.
    if (context->chapterMask[index] == MASK_NOT_COMPUTED)
        MissionChapterMasks(GcGetAccountFlags(1), GcGetAccountFlagsEx(1), context->chapterMask);
    return context->chapterMask[index];
}

}  // namespace

// The union of masks A and C; mask C alone has its own getter below.
uint32_t MissionCliGetChapterMask1() {
    const uint32_t c = ChapterMask(MASK_C);
    return c | ChapterMask(MASK_A);
}

uint32_t MissionCliGetComputedValueC() { return ChapterMask(MASK_C); }
uint32_t MissionCliGetChapterMask2() { return ChapterMask(MASK_D); }

void MissionCliResetComputedValues() {
    for (uint32_t& mask : MissionCliGetContext()->chapterMask)
        mask = MASK_NOT_COMPUTED;
}

// ---- Languages -----------------------------------------------------------------------

namespace {

enum : unsigned {
    MSG_TEXT_LANGUAGE = 156,
    MSG_AUDIO_LANGUAGE = 157,
};

// The game server hears of a language change while the player is connected.
void SendLanguage(unsigned msgId, unsigned language) {
    // While not connected nothing is sent and nothing is queued; the ready message carries the
    // languages later, taken from the preferences.
    if (!(MissionCliGetContext()->playerFlags & PLAYER_FLAG_CONNECTED))
        return;
    MsgConn* conn = GcGetGameConn();
    if (!conn) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: message %u not sent: no game connection", msgId);
        return;
    }
    const uint32_t record[2] = {msgId, language};
    MsgConnSendPacked(conn, sizeof(record), record);
}

}  // namespace

void MissionCliSetTextLanguage(unsigned language) {
    // A language above 10 is ignored as a whole, with no message and no manifest notice. The value
    // is stored first, so the context already holds it when the manifest code is told of the
    // change.
    if (!LanguageInRange(language))
        return;
    MissionCliGetContext()->textLanguage = language;
    SendLanguage(MSG_TEXT_LANGUAGE, language);
    MissionManifestLanguageChanged();
}

void MissionCliSetAudioLanguage(unsigned language) {
    if (!LanguageInRange(language))
        return;
    MissionCliGetContext()->audioLanguage = language;
    SendLanguage(MSG_AUDIO_LANGUAGE, language);
    MissionManifestLanguageChanged();
}

// ---- The transfer road -------------------------------------------------------------

namespace {

void SendReady() {
    MsgConn* conn = GcGetGameConn();
    if (!conn) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: ready message not sent: no game connection");
        return;
    }
    // With this flag the message is a single word without languages.
    if (MissionCliGetContext()->flags & MISSION_FLAG_ENTERED_399) {
        const uint32_t record[1] = {MSG_READY_399};
        MsgConnSendPacked(conn, sizeof(record), record);
        return;
    }
    const unsigned text = PrefGetValue(PREF_VALUE_LANGUAGE);
    const unsigned audio = PrefGetValue(PREF_VALUE_LANGUAGE_AUDIO);
    // An unusable preference is sent as language 0. For the text, 7 is refused although it is in
    // range: 8 goes out as 8, but 7 and 11 both as 0. For the audio, the range is tested before
    // LangIsValid is asked.
    const uint32_t record[3] = {MSG_READY, text <= 10 && text != 7 ? text : 0u,
                                audio <= 10 && LangIsValid(audio) ? audio : 0u};
    MsgConnSendPacked(conn, sizeof(record), record);
}

void Join(const MissionCliJoin& join, unsigned fromServer) {
    MissionClientContext* context = MissionCliGetContext();
    // The map in place can be kept only if it exists, is an outpost of the same mission and the
    // join is rejoinable. This compares with the mission the client is still in, which Join itself
    // does not change.
    const uint32_t reuse = MapIsCreated() && join.mission == context->missionId &&
                           context->mapKind == MISSION_MAP_OUTPOST && join.rejoinable == 1;
    const uint32_t words[3] = {join.mission, reuse, fromServer};
    // Goes out before the context changes, so receivers still see the old join. The words live on
    // the stack and must be read during the call.
    FrameBroadcastMessage(MSG_MISSION_CONNECTING, 0, (uintptr_t)words);
    // Set before the wait starts, so that a cancel or a server transfer arriving from now on sees
    // a running join.
    context->flags |= MISSION_FLAG_JOINING;
    context->join = join;
    // Read at the moment of joining, which replaces the value held in a deferred or resumed join.
    context->join.guildValue = GuildCliGetJoinValue();
    EventContextSetMapId(join.mission);
    NetAddr ticket;
    memcpy(&ticket, join.ticket, sizeof(ticket));
    GcWaitGameServerCtor(join.value, join.mission, &ticket, join.value2, context->join.guildValue, join.flag);
}

// Arms itself again on each run, so it goes on until EventKillTimer stops it.
void RecordTimer(const EventHdr&, const void*) {
    WriteTransferRecord();
    EventSetTimer(RECORD_TIMER_SECONDS, RecordTimer, 0);
}

void DisconnectReset() {
    // The download is cancelled first, because MissionClientReset frees the manifest buffers and
    // clears the download state.
    MissionManifestCancel();
    MissionClientReset();
    AcctCliReset();
    CineCliReset();
    CommCliResetHistory();
    PartyCliReset();
    CharCliReset();
    ItemCliReset();
    GuildCliClearGuilds();
    TradeCliReset();
    MissionCliGetContext()->playerFlags &= ~(uint32_t)PLAYER_FLAG_CONNECTED;
}

void OnGameServer(MissionClientContext* context, const uint32_t* w, unsigned words) {
    // Cleared before the result is looked at, because the redirect below sets the pending flag for
    // its own request; clearing later would lose it.
    context->flags &= ~(uint32_t)(MISSION_FLAG_REQUEST_PENDING | MISSION_FLAG_REQUEST_CANCELLED);
    const uint32_t result = w[3];
    if (result) {
        // Falls back to a redirect with game type 1 and mission 0. That saved request has neither
        // REQUEST_ARGS nor a mission, so a second "none suitable" fails this test and is reported
        // instead of repeating forever.
        if (result == RESULT_NONE_SUITABLE &&
            (context->request.kind == REQUEST_ARGS || context->request.mission != 0)) {
            MissionCliRedirect(1, 0, GC_TERRITORY_CURRENT, 0, 0xFFFFFFFFu);
            return;
        }
        if (result == RESULT_DROPPED)
            return;
        // Starts as zeros after the result, so a short failure reply still gives the UI a full
        // eight-word record. Word 7 is the detail.
        uint32_t out[8] = {result};
        if (words >= 24)
            memcpy(out + 1, w + 17, 6 * sizeof(uint32_t));
        out[7] = words > 6 ? w[6] : 0;
        FrameBroadcastMessage(MSG_MISSION_CONNECTED, 0, (uintptr_t)out);
        return;
    }
    // The success path reads up to w[23], so at least 24 words are needed. A shorter reply ends
    // the request without a join.
    if (words < 24) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: game-server reply of %u words ignored", words);
        return;
    }
    MissionCliJoin join = {};
    join.value = w[4];
    join.mission = w[5];
    // Worked out from the mission's type, as is not the case for the ticket and values, which are
    // copied from the reply.
    join.rejoinable = MissionTypeIsRejoinable(join.mission);
    memcpy(join.ticket, w + 17, sizeof(join.ticket));
    join.value2 = w[23];
    // The flag is taken from the saved request, not from the reply.
    join.flag = context->request.flag;
    Join(join, 1);
}

void OnGameConnect(MissionClientContext* context, const uint32_t* w, unsigned words) {
    context->flags &= ~(uint32_t)(MISSION_FLAG_JOINING | MISSION_FLAG_WAIT_CANCELLED);
    const uint32_t result = w[3];
    // 0 is success. A failed result skips this block but still reaches the broadcast, the deferred
    // join and the settled flag.
    if (!result) {
        if (context->playerFlags & PLAYER_FLAG_CONNECTED)
            LogMsg(LOG_SEVERITY_WARNING, "MissionCli: connected again without a close");
        context->playerFlags |= PLAYER_FLAG_CONNECTED;
        AcctCliForwardReset();
        GuildCliClearOwnGuild();
        MissionManifestBuildSkillFileSet();
    }
    uint32_t out[8] = {result};
    if (words >= 12)
        memcpy(out + 1, w + 6, 6 * sizeof(uint32_t));
    FrameBroadcastMessage(MSG_MISSION_CONNECTED, 0, (uintptr_t)out);
    // A waiting transfer starts here even if the finished join failed. The early return leaves the
    // settled flag and the ready check to the new join's own result.
    if (context->flags & MISSION_FLAG_DEFERRED_JOIN) {
        context->flags &= ~(uint32_t)MISSION_FLAG_DEFERRED_JOIN;
        MissionCliJoin join = context->deferredJoin;
        Join(join, 1);
        return;
    }
    context->flags |= MISSION_FLAG_CONNECT_SETTLED;
    MissionReadyCheck();
}

void OnGameClosed(MissionClientContext* context, const uint32_t* w) {
    context->flags |= MISSION_FLAG_CONNECT_SETTLED;
    const uint32_t reason = w[3];
    // Decided before the reset below, which zeroes the flags that both this test and
    // WriteTransferRecord read.
    if (reason == CLOSE_REASON_KEEP_RECORD && (context->flags & MISSION_FLAG_RECORD_KEPT))
        WriteTransferRecord();
    else
        MissionCliDeleteTransferRecord();
    // The timer has to stop here; otherwise its next run could write the record again after it was
    // deleted.
    if (context->flags & MISSION_FLAG_RECORD_KEPT) {
        context->flags &= ~(uint32_t)MISSION_FLAG_RECORD_KEPT;
        EventKillTimer(RecordTimer, 0);
    }
    const uint32_t out[1] = {reason};
    FrameBroadcastMessage(MSG_MISSION_LEFT, 0, (uintptr_t)out);
    // The flags are read again after the broadcast, so a change made by a receiver counts. A close
    // without a connected player skips the reset.
    if (MissionCliGetContext()->playerFlags & PLAYER_FLAG_CONNECTED)
        DisconnectReset();
}

void MissionGameEvent(const EventHdr& hdr, const void* data) {
    const uint32_t* w = (const uint32_t*)data;
    const unsigned words = hdr.bytes / 4;
    // The handlers read w[3] without a test of their own, so fewer than four whole words are
    // dropped here. w[0] selects the handler.
    if (!w || words < 4)
        return;
    MissionClientContext* context = MissionCliGetContext();
    switch (w[0]) {
        case CODE_GAME_SERVER:
            OnGameServer(context, w, words);
            break;
        case CODE_GAME_CONNECT:
            OnGameConnect(context, w, words);
            break;
        case CODE_GAME_CLOSED:
            OnGameClosed(context, w);
            break;
        default:
            break;
    }
}

}  // namespace

// Returns the context to nowhere but keeps what must outlast a connection: the character id, the
// account name, the languages, the chapter masks, the last request, the last join and the previous
// mission.
void MissionClientReset() {
    MissionClientContext* context = MissionCliGetContext();
    MsnClockClear(context);
    context->characterName[0] = 0;
    for (MissionCliArray& bytes : context->download.manifest)
        ArrayFree(&bytes);
    context->download.value = 0;
    // Clears every context flag at once, including a join or request still marked as pending and a
    // deferred join.
    context->flags = 0;
    context->lastObserveRequest = 0;
    context->playerFlags = 0;
    context->serverTimeOffset = 0;
    context->contextWord = 0;
    ContextSetNowhere(context);
    ArrayFree(&context->textBuffer);
    MsnTournClear(context);
    MsnFeatClear(context);
    MsnTeamClear(context);
    MsnObserveClear(context);
    MsnScoreClear(context);
    MsnBarClear(context);
}

// Can be called from either side, since the two flags may arrive in either order; the call that
// finds both sends the message. Nothing marks it as sent, so a further call with both flags set
// sends it again.
void MissionReadyCheck() {
    const uint32_t both = MISSION_FLAG_CONNECT_SETTLED | MISSION_FLAG_MAP_INFO;
    if ((MissionCliGetContext()->flags & both) == both)
        SendReady();
}

void MissionTransferRecordKeep() {
    MissionClientContext* context = MissionCliGetContext();
    // Background manifest work starts only for a player in an outpost who is not an observer; the
    // record is kept in either case.
    if (context->mapKind == MISSION_MAP_OUTPOST && !(context->playerFlags & PLAYER_FLAG_OBSERVER))
        MissionManifestStartBackground();
    context->flags |= MISSION_FLAG_RECORD_KEPT;
    WriteTransferRecord();
    // Removing the timer first means that repeated calls leave one timer running, not several.
    EventKillTimer(RecordTimer, 0);
    EventSetTimer(RECORD_TIMER_SECONDS, RecordTimer, 0);
}

void MissionServerTransfer(int8_t territory, const MissionCliJoin& join) {
    MissionClientContext* context = MissionCliGetContext();
    // The signed byte is widened first, so -2 becomes 0xFFFFFFFE and not 254.
    GcSetTerritoryValue((unsigned)(int)territory);
    // There is one slot for a waiting join, so a second transfer during the same join replaces the
    // first.
    if (context->flags & MISSION_FLAG_JOINING) {
        context->deferredJoin = join;
        context->deferredJoin.guildValue = GuildCliGetJoinValue();
        context->deferredJoin.flag = 0;
        context->flags |= MISSION_FLAG_DEFERRED_JOIN;
        return;
    }
    MissionCliJoin now = join;
    now.flag = 0;
    Join(now, 1);
}

void MissionCliStart() {
    EventSetHandler(EVENT_POSTED, MissionGameEvent, 0);
}

// The handler goes first, so no posted event can reach the module during the reset. The record is
// deleted last, so a run that ends through here leaves nothing to resume.
void MissionCliStop() {
    EventRemoveHandler(EVENT_POSTED, MissionGameEvent);
    if (MissionCliGetContext()->playerFlags & PLAYER_FLAG_CONNECTED)
        DisconnectReset();
    MissionCliDeleteTransferRecord();
}

// flag is used as a yes or no by being null or not; nothing is read through it.
void MissionCliBeginTransfer(const void* flag) {
    MissionClientContext* context = MissionCliGetContext();
    context->flags |= MISSION_FLAG_REQUEST_PENDING;
    memset(&context->request, 0, sizeof(context->request));
    context->request.kind = REQUEST_PLAIN;
    context->request.flag = flag ? 1 : 0;
    GcRequestGameServer2();
}

// The 16 bytes are copied into the saved request and sent from there, so the caller's buffer need
// not outlive the call. A null record sends zeros.
void MissionCliBeginTransferArgs(unsigned gameType, const uint8_t record[16]) {
    MissionClientContext* context = MissionCliGetContext();
    context->flags |= MISSION_FLAG_REQUEST_PENDING;
    memset(&context->request, 0, sizeof(context->request));
    context->request.kind = REQUEST_ARGS;
    context->request.gameType = gameType;
    if (record)
        memcpy(context->request.extra, record, sizeof(context->request.extra));
    GcRequestGameServer(gameType, 0, 0, GC_TERRITORY_CURRENT, context->characterName, context->characterId,
                        context->request.extra, 0xFFFFFFFFu);
}

void MissionCliRedirect(unsigned gameType, unsigned mission, unsigned territory, unsigned number,
                        unsigned value) {
    // Only the low five bits are compared, but the full value is saved and sent. 0x25, for
    // instance, is judged as 5. A refused call leaves the earlier request and the flags unchanged.
    if ((gameType & 0x1F) >= GAME_TYPES) {
        // A mission of no game type: nowhere to ask for.
        LogMsg(LOG_SEVERITY_WARNING, "RedirectMission: %d %08x", (int)mission, gameType);
        return;
    }
    MissionClientContext* context = MissionCliGetContext();
    context->flags |= MISSION_FLAG_REQUEST_PENDING;
    memset(&context->request, 0, sizeof(context->request));
    context->request.kind = REQUEST_REDIRECT;
    context->request.gameType = gameType;
    context->request.mission = mission;
    context->request.territory = (int32_t)territory;
    context->request.number = number;
    context->request.value = value;
    GcRequestGameServer(gameType, mission, number, territory, context->characterName, context->characterId,
                        context->request.extra, value);
}

int MissionCliRepeatRequest() {
    // Must be a copy: the functions below zero the saved request before they read their arguments,
    // and request.extra would otherwise point into the cleared memory.
    const MissionCliRequest request = MissionCliGetContext()->request;
    switch (request.kind) {
        case REQUEST_PLAIN:
            MissionCliBeginTransfer(request.flag ? &request : nullptr);
            return 1;
        case REQUEST_ARGS:
            MissionCliBeginTransferArgs(request.gameType, request.extra);
            return 1;
        case REQUEST_REDIRECT:
            MissionCliRedirect(request.gameType, request.mission, (unsigned)request.territory, request.number,
                               request.value);
            return 1;
        default:
            return 0;
    }
}

// Comparing both bits of a pair makes the cancel go out once. The pending or joining bit stays set
// until the reply arrives and clears the pair. The request and the join are handled separately, so
// one call can cancel both.
void MissionCliCancelTransfer() {
    MissionClientContext* context = MissionCliGetContext();
    if ((context->flags & (MISSION_FLAG_REQUEST_PENDING | MISSION_FLAG_REQUEST_CANCELLED)) ==
        MISSION_FLAG_REQUEST_PENDING) {
        context->flags |= MISSION_FLAG_REQUEST_CANCELLED;
        GcCancelRequests(CANCEL_REQUESTS);
    }
    if ((context->flags & (MISSION_FLAG_JOINING | MISSION_FLAG_WAIT_CANCELLED)) == MISSION_FLAG_JOINING) {
        context->flags |= MISSION_FLAG_WAIT_CANCELLED;
        GcCancelRequests(CANCEL_WAIT);
    }
}

// Cancels a running join but leaves a request to the login server alone, then polls the game
// connection whether or not there was something to cancel.
void MissionCliCancelWaitAndPoll() {
    MissionClientContext* context = MissionCliGetContext();
    if ((context->flags & (MISSION_FLAG_JOINING | MISSION_FLAG_WAIT_CANCELLED)) == MISSION_FLAG_JOINING) {
        context->flags |= MISSION_FLAG_WAIT_CANCELLED;
        GcCancelRequests(CANCEL_WAIT);
    }
    GcGameConnPoll();
}

// Stays true after a cancel until the reply clears the flags.
bool MissionCliIsLoadingFlagSet() {
    return (MissionCliGetContext()->flags & (MISSION_FLAG_JOINING | MISSION_FLAG_REQUEST_PENDING)) != 0;
}

bool MissionCliResumeTransferRecord() {
    MissionTransferRecord record;
    if (!ReadTransferRecord(&record))
        return false;
    // Comes before Join, which reads the guild join value. The saved character id is not compared
    // here; MissionCliTransferRecordMatches does that.
    GuildCliReset();
    Join(record.join, 0);
    return true;
}

// ---- Map load ------------------------------------------------------------------------

namespace {

// The game messages without fields (147) and the answer of a map loaded
// after message 411 (152).
void SendOnGameConn(const void* record, unsigned bytes) {
    // The record must begin with its message id, which the warning reads.
    MsgConn* conn = GcGetGameConn();
    if (!conn) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: message %u not sent: no game connection",
               *(const uint32_t*)record);
        return;
    }
    MsgConnSendPacked(conn, bytes, record);
}

}  // namespace

// Success is reported through loaded, which the game view sets by pointer during the broadcast. If
// no receiver sets it, the load counts as failed. A failure is sent to the server even when answer
// is false; a success only when answer is true.
void MissionLoadMap(unsigned fileId, float x, float y, float rotation, unsigned extra, bool answer) {
    MissionClientContext* context = MissionCliGetContext();
    wchar_t path[ARCHIVE_PATH_CHARS] = {};
    uint32_t loaded = 0;
    // A file id the archive cannot name (0, or past the last) is a map
    // that did not load: the game view is not asked.
    if (fileId && fileId <= ARCHIVE_FILE_ID_MAX) {
        ArchiveFileIdToPath(fileId, path);
        MissionMapLoadRecord record = {path, context->missionId, context->mapKind, x, y, rotation, extra, &loaded};
        FrameBroadcastMessage(MISSION_UI_MAP_LOAD, 0, (uintptr_t)&record);
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: map file id 0x%x names no file", fileId);
    }
    if (!loaded) {
        // The map file is damaged or incomplete: its linked files go, so
        // that the next entry fetches them again.
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: map file 0x%x did not load", fileId);
        unsigned lowest = 0, highest = 0;
        // The id is tested again because an unusable one also arrives here as a failed load, with
        // no linked files to look up.
        if (fileId && fileId <= ARCHIVE_FILE_ID_MAX && FileGetLinkedIdRange(nullptr, fileId, &lowest, &highest)) {
            if (lowest)
                FileArchiveDelete(nullptr, lowest);
            // 0 means no file, and equal ends name the same file, so it is not deleted twice.
            if (highest && highest != lowest)
                FileArchiveDelete(nullptr, highest);
        }
        const uint32_t failed = MSG_MAP_LOAD_FAILED;
        SendOnGameConn(&failed, sizeof(failed));
        return;
    }
    if (answer) {
        // Sent as raw bytes, so it must have no padding; the assertion below holds it to 20 bytes.
        struct {
            uint32_t id;
            uint8_t guid[GC_MACHINE_ID_BYTES];
        } loadedMsg = {MSG_MAP_LOADED, {}};
        static_assert(sizeof(loadedMsg) == 4 + 16, "message 152: the id and 16 bytes");
        GcSetGuid(loadedMsg.guid);
        SendOnGameConn(&loadedMsg, sizeof(loadedMsg));
    }
}

// ---- Character creation ----------------------------------------------------------------

void MissionCliSendMsg146(const wchar_t* name, const void* record) {
    MsgConn* conn = GcGetGameConn();
    if (!conn) {
        LogMsg(LOG_SEVERITY_WARNING, "MissionCli: message 146 not sent: no game connection");
        return;
    }
    // 4 bytes of id, 20 UTF-16 characters and 8 bytes of record make 52. The zero fill covers the
    // rest of a short name and stands in for a null record.
    struct {
        uint32_t id;
        wchar_t name[MISSION_CLI_PLAYER_TEXT_CHARS];
        uint8_t record[8];
    } msg = {};
    static_assert(sizeof(msg) == MISSION_MSG146_BYTES, "message 146 packs 52 bytes");
    static_assert(sizeof(wchar_t) == 2, "names are UTF-16");
    msg.id = MSG_CREATE_CHARACTER;
    StrCopy(msg.name, name ? name : L"", MISSION_CLI_PLAYER_TEXT_CHARS);
    if (record)
        memcpy(msg.record, record, sizeof(msg.record));
    MsgConnSendPacked(conn, sizeof(msg), &msg);
}
