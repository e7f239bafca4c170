// Mission client: where the player is (map kind, mission, district), the
// player's flags, and the road from one map to the next (the game-server
// request, the join, the map entry and the transfer record that lets a
// restarted client rejoin).  Kept per client context in property slot 17.
#pragma once
#include <stdint.h>

enum : unsigned {
    MISSION_MAP_OUTPOST = 0,
    MISSION_MAP_GAME = 1,
    MISSION_MAPS = 2,              // no map
    MISSION_DISTRICT_REGION_NONE = 18,
    GAME_TYPES = 17,               // no game type

    PLAYER_FLAG_CONNECTED = 0x2,
    PLAYER_FLAG_GAME_MASTER = 0x8,
    PLAYER_FLAG_OBSERVER = 0x10,

    // Transfer flags.
    MISSION_FLAG_ENTERED_399 = 0x1,       // the map came with message 399 (ready message 144)
    MISSION_FLAG_WAIT_CANCELLED = 0x2,
    MISSION_FLAG_REQUEST_CANCELLED = 0x4,
    MISSION_FLAG_RECORD_KEPT = 0x8,       // the transfer record is rewritten every 60 s
    MISSION_FLAG_DEFERRED_JOIN = 0x10,
    MISSION_FLAG_JOINING = 0x20,          // waiting for the game server
    MISSION_FLAG_CONNECT_SETTLED = 0x40,
    MISSION_FLAG_MAP_INFO = 0x80,         // message 415 or 399 arrived
    MISSION_FLAG_REQUEST_PENDING = 0x200,

    MANIFEST_PHASE_NONE = 2,
    MANIFEST_TYPE_NONE = 4,

    MISSION_TRANSFER_RECORD_FILE_ID = 11,
    MISSION_TRANSFER_RECORD_BYTES = 73,
    MISSION_TRANSFER_RECORD_VERSION = 1,
    MISSION_TRANSFER_RECORD_MINUTES = 10,  // how long a record may be rejoined from

    MISSION_CLI_TEXT_CHARS = 64,          // account name buffer
    MISSION_CLI_PLAYER_TEXT_CHARS = 20,   // character name buffer
    MISSION_CLI_TICKET_BYTES = 24,        // a game server's NetAddr
    MISSION_CLI_ID_BYTES = 16,
};

// A growable array of plain records, freed with the context (the element
// type belongs to the table that uses it).
struct MissionCliArray {
    void* data;
    uint32_t count;
    uint32_t capacity;
};

// One game-server join: what the login server's reply (or a server
// transfer, or the transfer record) gave.
struct MissionCliJoin {
    uint32_t value;
    uint32_t mission;
    uint32_t rejoinable;
    uint8_t ticket[MISSION_CLI_TICKET_BYTES];    // the game server's NetAddr
    uint32_t value2;
    uint32_t guildValue;
    uint32_t flag;
};

// The last game-server request, kept for a repeat.
struct MissionCliRequest {
    uint32_t kind;                  // 0 none, 1 plain, 2 with a record, 3 redirect
    uint32_t gameType;
    uint32_t mission;
    uint8_t extra[16];
    int32_t territory;
    uint32_t number;
    uint32_t value;
    uint32_t flag;
};

// The manifest download of map files.
struct MissionCliDownload {
    MissionCliArray manifest[2];    // bytes of the phase-0 and phase-1 lists (growth step 256)
    uint32_t value;                 // version of the manifest being downloaded
    uint32_t mission;
    uint32_t phase;                 // 0, 1 or MANIFEST_PHASE_NONE
    MissionCliArray requestQueue;   // u32 missions whose manifest is still to be asked for, oldest first
    MissionCliArray skillFilesFound;  // u32 skill image file ids of a game map's manifest
    uint32_t type;                  // manifest type running; MANIFEST_TYPE_NONE = none
};

// The manifest cache: per mission the manifest value last completed and a
// mask of the missions whose files are complete with that value.  Kept as
// archive file 5 (see missionmanifest.h).
enum : unsigned {
    MISSION_MANIFEST_MISSIONS = 877,      // one value per mission id
    MISSION_MASK_BYTES = 112,             // one bit per mission id
    MANIFEST_CACHE_CHANGED = 0x2,         // changed since saved
    MANIFEST_CACHE_LOADED = 0x4,
};
struct MissionManifestCache {
    uint32_t values[MISSION_MANIFEST_MISSIONS];
    uint32_t flags;                 // MANIFEST_CACHE_*
    uint64_t time;                  // UTC file time from which the mask counts
    uint8_t mask[MISSION_MASK_BYTES];
};

// The stores of teams and scores (missionteam.h) and of the clock, feats,
// progress bars and named values (missionclock.h).
struct MsnClock;
struct MsnNamedValues;
struct MsnFeatTable;
struct MsnBarTable;
struct MsnScoreTable;
struct MsnTeamTable;

struct MissionClientContext {
    MissionCliArray tournament;     // tournament state
    uint32_t chapterMask[4];        // A, B, C, D; 0xFFFFFFFF = not computed
    uint8_t characterId[MISSION_CLI_ID_BYTES];
    wchar_t characterName[MISSION_CLI_PLAYER_TEXT_CHARS];
    MsnClock* clock;                // mission clock record, null = none
    MsnNamedValues* namedValues;    // three name-keyed tables, null until the first
    uint32_t msg397Value;
    MissionCliDownload download;
    MsnFeatTable* feats;            // null until the first feat list
    uint32_t flags;                 // MISSION_FLAG_*
    MissionCliJoin join;
    MissionCliJoin deferredJoin;
    MissionCliRequest request;
    int32_t districtNumber;         // -1 before the first map
    uint32_t districtRegion;        // the district's language; 18 before the first map
    uint32_t missionId;             // MISSIONS = none
    uint32_t prevMissionId;
    uint32_t mapKind;               // MISSION_MAP_*
    uint32_t prevMapKind;
    MissionCliArray observeTable;
    uint32_t lastObserveRequest;    // ms
    MissionCliArray textBuffer;     // announcement text being assembled
    uint32_t playerFlags;           // PLAYER_FLAG_*
    uint32_t playerId;
    MissionManifestCache manifestCache;
    MsnBarTable* progressBars;      // null until the first bar
    MsnScoreTable* scores;          // null until the first score entry
    int64_t serverTimeOffset;       // server UTC file time minus local UTC file time
    MissionCliArray skillFileSet;   // every skill image file id: u32, ascending, each once
    uint32_t contextWord;           // message 433's value; bit 0: travel held back
    MsnTeamTable* teams;            // null until the first team
    wchar_t accountName[MISSION_CLI_TEXT_CHARS];
    uint32_t textLanguage;          // the languages last handed to the module
    uint32_t audioLanguage;
};

// The calling thread's context (created on first use).
MissionClientContext* MissionCliGetContext();

// ---- Transfer record ----------------------------------------------------------
//
// Archive file 11 of the default archive: 73 bytes, little-endian, packed:
// version 1, build, join value, mission, rejoinable, ticket (24), value 2,
// flag, character id (16), minute written (since 2001), CRC-32 of bytes
// 0-68.
struct MissionTransferRecord {
    uint32_t build;
    MissionCliJoin join;            // guildValue not stored
    uint8_t characterId[MISSION_CLI_ID_BYTES];
    uint32_t minute;
};
// Packs a record (version 1 and its CRC added).
void MissionTransferRecordPack(const MissionTransferRecord& record, uint8_t out[MISSION_TRANSFER_RECORD_BYTES]);
// Unpacks and checks a record: the size, the version, this program's build,
// the CRC, and a minute count not above now and at most 10 below it.
bool MissionTransferRecordUnpack(const void* data, unsigned bytes, unsigned nowMinute,
                                 MissionTransferRecord* out);

// ---- The road's steps that the game messages drive -------------------------------

// Returns the context to "not connected" (what it keeps: the previous
// mission and map kind, the player id, the chapter masks, the character id,
// the account name, the named values, the skill file set, the joins).
void MissionClientReset();
// Sends the ready message once the connection has settled and the map
// information has arrived.
void MissionReadyCheck();
// The map is ready: the transfer record is written now and every 60 s.
void MissionTransferRecordKeep();
// A server transfer: joins at once, or after the running join's connection
// result.
void MissionServerTransfer(int8_t territory, const MissionCliJoin& join);

// ---- Entry points ------------------------------------------------------------

void MissionCliStart();
void MissionCliStop();

// The transfer road.  A request asks the login server for a game server;
// the answers arrive as client event 35.
void MissionCliBeginTransfer(const void* flag);
void MissionCliBeginTransferArgs(unsigned gameType, const uint8_t record[16]);
void MissionCliRedirect(unsigned gameType, unsigned mission, unsigned territory, unsigned number,
                        unsigned value);
// Repeats the last request; 0 when none was stored.
int MissionCliRepeatRequest();
void MissionCliCancelTransfer();
void MissionCliCancelWaitAndPoll();
bool MissionCliIsLoadingFlagSet();

// The transfer record: a rejoin from it (false when there is none valid),
// its removal, whether it belongs to a character, its ticket.
bool MissionCliResumeTransferRecord();
bool MissionCliDeleteTransferRecord();
bool MissionCliTransferRecordMatches(const uint8_t characterId[16]);
struct NetAddr;
void MissionCliGetSavedTicket(NetAddr* ticket);
void MissionCliGetJoinTicket(NetAddr* ticket);

// The played character (its 16-byte id and name) and the account name.
void MissionCliSetTransferInfo(const uint8_t id[16]);
const uint8_t* MissionCliGetTable6();
void MissionCliSetPlayerText(const wchar_t* text);
const wchar_t* MissionCliGetPlayerText();
void MissionCliSetText(const wchar_t* text);
const wchar_t* MissionCliGetMissionText();

uint32_t MissionCliGetMap();
uint32_t MissionCliGetMissionId();
uint32_t MissionCliGetPrevMissionId();
int32_t MissionCliGetDistrictNumber();
uint32_t MissionCliGetDistrictRegion();
uint32_t MissionCliGetPlayerId();
// Message 433's value, kept with the current map.
uint32_t MissionCliGetContextWord();

unsigned MissionCliIsObserver();
unsigned MissionCliIsGameMaster();
unsigned MissionCliGetPlayerFlagBit2();
unsigned MissionCliIsFlag2Set();
// The map was entered through message 399.
unsigned MissionCliIsContextFlag();

// Words 4, 3, 1 and 0 of the current mission's constant record (0 without
// a mission).
uint32_t MissionCliGetCurrentMapFlags();
uint32_t MissionCliGetCurrentMapWord3();
uint32_t MissionCliGetCurrentMapWord1();
bool MissionCliIsCurrentMapType5();
// The account's home territory (the login reply's) is 5 or 6.
bool MissionCliIsHomeTerritory5Or6();
bool MissionCliIsPvpMap();
// The game type of a mission: by the mission's map type and whether the
// flag is set (GAME_TYPES when no row matches).
unsigned MissionCliGetGameType(unsigned mission, unsigned flag);
unsigned GameTypeOfMission(unsigned flag, unsigned missionType);

// The game server's UTC file time: the local one plus the offset that the
// map-entry messages record (0 until one arrives).
uint64_t MissionCliGetServerTime();

// Chapter masks from the account's flag sets, computed once (again after
// MissionCliResetComputedValues, called on login and account changes).
uint32_t MissionCliGetChapterMask1();      // C | A
uint32_t MissionCliGetComputedValueC();
uint32_t MissionCliGetChapterMask2();      // D
void MissionCliResetComputedValues();
// The four masks of the two flag sets (A, B, C, D).
void MissionChapterMasks(uint64_t first, uint64_t second, uint32_t out[4]);

// The user's text and audio language changed: values above 10 are
// ignored; the game server hears of it while the player is connected.
void MissionCliSetTextLanguage(unsigned language);
void MissionCliSetAudioLanguage(unsigned language);

// ---- Map entry and the mission messages' reports ---------------------------------

enum : unsigned {
    // Global UI messages of the mission messages.
    MISSION_UI_MASKS = 0x10000006,          // chapter masks set by the server
    MISSION_UI_ANNOUNCE = 0x10000029,       // MissionAnnounceRecord
    MISSION_UI_PLAYER_FLAGS = 0x1000008A,   // player flags changed
    MISSION_UI_145_SENT = 0x10000093,
    MISSION_UI_CHAR_CREATED = 0x10000094,   // MissionCharCreatedRecord
    MISSION_UI_VALUE_401 = 0x10000095,      // {value}
    MISSION_UI_MAP_LOAD = 0x10000096,       // MissionMapLoadRecord
    MISSION_UI_VALUE_402 = 0x10000097,      // {value}
    MISSION_UI_VALUE_410 = 0x10000098,      // {0, value == 2}
    MISSION_UI_VALUE_439 = 0x10000099,      // {u16, u8, u32}
    MISSION_UI_TEXT_END = 0x100000A0,       // the assembled text itself
    MISSION_UI_DIALOG_TEXT = 0x100000A8,    // the text itself
    MISSION_UI_DISTRICT = 0x100000C3,       // the district number itself (first parameter)

    MISSION_ANNOUNCE_GREEN = 0xFF00FF00,
    MISSION_ANNOUNCE_RED = 0xFFFF0000,
    MISSION_ANNOUNCE_WHITE = 0xFFFFFFFF,

    MISSION_TEXT_BUFFER_MAX_CHARS = 0x10000,    // longest announcement assembled
    MISSION_MSG146_BYTES = 52,
};

// An announcement shown over the game view: the text, a second text (or
// null), 0, the display time (-1: the default) and the ARGB colour.
struct MissionAnnounceRecord {
    const wchar_t* text;
    const wchar_t* second;
    uint32_t zero;
    float seconds;
    uint32_t colour;
};

// A character created (message 398).
struct MissionCharCreatedRecord {
    uint32_t words[4];
    const wchar_t* name;
    uint32_t value;
    uint32_t bytes;
    const uint8_t* data;
};

// The map the game view is to load.  The receiver sets *loaded non-zero
// when the map loaded (it stays 0 otherwise).
struct MissionMapLoadRecord {
    const wchar_t* path;            // the map file's archive pseudo-path
    uint32_t mission;
    uint32_t mapKind;
    float x, y;
    float rotation;                 // radians
    uint32_t extra;                 // the message's byte after the rotation
    uint32_t* loaded;
};

// Loads a map file through the game view.  A map that does not load loses
// its linked files from the archive and the server hears of it (147); one
// that loads with answer set is answered with the connection id (152).
void MissionLoadMap(unsigned fileId, float x, float y, float rotation, unsigned extra, bool answer);

// Character creation: the name (cut to 19 characters) and the first 8
// bytes of record, sent on the game connection (logged without one).
void MissionCliSendMsg146(const wchar_t* name, const void* record);

// A team as the announcements need it: its token and colour id (0: none).
struct MissionAnnounceTeam {
    uint32_t token;
    unsigned colorId;
};
// Shows the team announcement of a type for a team (null: none), the own
// party's team (null: none) deciding whether it is the player's own.
void MissionAnnounceTeamEvent(unsigned type, const MissionAnnounceTeam* team, const MissionAnnounceTeam* ownTeam);

// ---- automated tournaments (observable games) ----
// The tournament of an id in the current table (a MsnTournament,
// missionobserve.h), null when none; the type of the first entry of a key,
// 0 when none; the announcement recomputed.
const void* MissionCliGetTourn(unsigned key);
unsigned MissionCliGetTournType(unsigned key);
void MissionCliUpdateTournamentNotice();
