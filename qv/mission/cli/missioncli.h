// Mission client: where the player is (map kind, mission, district) and the
// player's flags, kept per client context in property slot 17.  The
// transfer road, the game messages and the manifest cache that fill it are
// built on top of this context.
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
};

struct MissionClientContext {
    int32_t districtNumber;        // -1 before the first map
    uint32_t districtRegion;       // the district's language; 18 before the first map
    uint32_t missionId;            // MISSIONS = none
    uint32_t prevMissionId;
    uint32_t mapKind;              // MISSION_MAP_*
    uint32_t prevMapKind;
    uint32_t playerFlags;          // PLAYER_FLAG_*
    uint32_t textLanguage;         // the languages last handed to the module
    uint32_t audioLanguage;
    uint32_t contextWord;          // the value kept with the current map; bit 0: travel held back
    uint8_t transferInfo[16];      // the played character's id
    wchar_t playerText[20];        // the played character's name
    uint8_t gameServer[24];        // NetAddr of the current game server; first byte 0: none
    int64_t serverTimeOffset;      // server UTC file time minus local UTC file time
};

// The calling thread's context (created on first use).
MissionClientContext* MissionCliGetContext();

uint32_t MissionCliGetMap();
// The game server's UTC file time: the local one plus the offset that the
// map-entry messages record (0 until one arrives).
uint64_t MissionCliGetServerTime();
// The current game server's address (24 bytes, a NetAddr), valid when its
// first byte is not 0; the transfer road records it.
void MissionCliGetLoadingInfo(uint8_t out[24]);
uint32_t MissionCliGetMissionId();
uint32_t MissionCliGetPrevMissionId();
int32_t MissionCliGetDistrictNumber();
uint32_t MissionCliGetDistrictRegion();
unsigned MissionCliIsGameMaster();
unsigned MissionCliIsObserver();
unsigned MissionCliIsFlag2Set();
// The account's home territory (the login reply's) is 5 or 6.
bool MissionCliIsHomeTerritory5Or6();
// The game type of a mission: by the mission's map type and whether the
// flag is set (GAME_TYPES when no row matches).
unsigned MissionCliGetGameType(unsigned mission, unsigned flag);

// The game-server address of the reconnection record (all zero when there
// is none).  The record itself is not kept yet: always all zero.
struct NetAddr;
void MissionCliGetMapDataInfo(NetAddr* address);

// The user's text and audio language changed: values above 10 are
// ignored; the game server hears of it while the player is connected.
void MissionCliSetTextLanguage(unsigned language);
void MissionCliSetAudioLanguage(unsigned language);

// ---- The UI's side of the mission client ------------------------------------

enum : unsigned { MISSION_CLI_TEXT_CHARS = 64, MISSION_CLI_PLAYER_TEXT_CHARS = 20 };

// A four-word location record: an explicit district address, all zero for
// none.
struct MissionCliLocation {
    uint32_t words[4];
};

// The module's start and stop with the Game frame.
void MissionCliStart();
void MissionCliStop();
// The account text (at most 64 characters; longer texts are cut).
void MissionCliSetText(const wchar_t* text);
const wchar_t* MissionCliGetMissionText();
// The mission client's location record (the played character's transfer
// record).
void MissionCliGetTable6(MissionCliLocation* out);
// The transfer road.  Until it exists these log that they are not built
// and start nothing; the callers' network-wait boxes stay until cancelled.
bool MissionCliBeginTransfer(const void* record);
void MissionCliFinishLoading();
void MissionCliTransferStep();
bool MissionCliIsLoadingFlagSet();
unsigned MissionCliIsReadyToPlay();
// The current mission's district kind (0 before the first map).
unsigned MissionCliGetCurrentMapWord3();
// Reconnect record: whether one is valid for the location; a reconnect
// from it (false when none); its removal.
bool MissionCliIsSameLocation(const MissionCliLocation* location);
bool MissionCliCheckMapData();
void MissionCliIsMapDataPresent();
// Resets the values the client computes from the game state, before the
// player leaves the game for the login; false while that is not built.
bool MissionCliResetComputedValues();
// The value kept with the current map, and its bit 0 (no travel order goes
// straight to the game server while it is set).
uint32_t MissionCliGetContextWord();
unsigned MissionCliIsContextFlag();

// The played character: its name and its 16-byte id.
void MissionCliSetPlayerText(const wchar_t* text);
const wchar_t* MissionCliGetPlayerText();
void MissionCliSetTransferInfo(const uint8_t id[16]);
const uint8_t* MissionCliGetTransferInfo();

// Take a travel order over when it cannot go to the game server directly:
// a redirect to a map under a game type, or a transfer carrying the whole
// nine-word request.  They return false when the order was not taken.
bool MissionCliRedirect(unsigned gameType, unsigned mapId, unsigned territory, unsigned district,
                        unsigned language);
bool MissionCliBeginTransferArgs(unsigned kind, const void* request, unsigned bytes);
