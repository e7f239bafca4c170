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
    uint8_t gameServer[24];        // NetAddr of the current game server; first byte 0: none
};

// The calling thread's context (created on first use).
MissionClientContext* MissionCliGetContext();

uint32_t MissionCliGetMap();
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

// The user's text and audio language changed: values above 10 are
// ignored; the game server hears of it while the player is connected.
void MissionCliSetTextLanguage(unsigned language);
void MissionCliSetAudioLanguage(unsigned language);
