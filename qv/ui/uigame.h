// The UI state as the Game frame answers it, and the game-related services
// of the UI API: the preferred district of a mission, a skill's art, the
// text of a connection kind and the mapping tables of value preferences.
#pragma once
#include <stdint.h>

#include "qv/ui/char/uicharsummary.h"
#include "qv/ui/game/gmcontext.h"

// UI states: which big screen the Game frame holds.
enum : unsigned {
    UI_STATE_ACCOUNT_EDIT = 0,                 // the account edit wizard
    UI_STATE_PREGAME_LOGIN = 1,                // answered by the pre-game frame
    UI_STATE_PREGAME_CHAR_SELECT = 2,
    UI_STATE_PREGAME_CHAR_CREATE_PREPARE = 3,
    UI_STATE_CHAR_CREATE = 4,
    UI_STATE_PREGAME = 5,
    UI_STATE_STORE = 6,
    UI_STATE_LOADING = 7,
    UI_STATE_GAME = 8,
    UI_STATE_GAME_LEAVING = 9,
    UI_STATE_NONE = 10,                        // no Game frame, or none of its screens

    // Global UI message of the state query: param2 points at a u32 preset
    // to UI_STATE_NONE, which the Game frame fills.
    UI_MSG_GET_STATE = 0x10000170,

    UI_TEXT_NONE = 100298,
    UI_TERRITORY_INTERNATIONAL = 0xFFFFFFFEu,  // -2
};

// Asks the Game frame which screen it holds (never stored anywhere else).
unsigned UiGetState();

// The district (territory and language) a mission's district picker starts
// with: the last one visited where it is still allowed, else the player's
// current or home territory and a language allowed there.
void UiGetPreferredDistrict(unsigned mission, unsigned* preferredTerritory, unsigned* preferredLanguage);
// The art of a skill: its alternative art where the home territory asks
// for it and the skill has one.
unsigned UiSkillGetArtFileId(unsigned skill);
// The text id naming a connection kind (UI_TEXT_NONE for an unknown one).
unsigned UiGetConnectionKindText(int kind);
// The mapping procedure of the value preferences 0, 16, 17 and 18: the
// game view's table (null and 0 for any other id).
void UiGetPrefMapping(unsigned prefId, const GmTypeIndex** table, unsigned* tableSize);

// ---- Travel and the played character's summary -----------------------------

enum : unsigned {
    // Kinds of a travel request.
    UI_TRAVEL_GUILD_HALL = 0,       // to the guild hall of guildId
    UI_TRAVEL_MAP = 1,              // to mapId with territory, district and language
    UI_TRAVEL_NO_PLACE = 2,         // a request without a place
    UI_TRAVEL_NONE = 3,             // nothing to do

    UI_TRAVEL_MAP_NONE = 877,       // MISSIONS
    UI_TRAVEL_TERRITORY_CURRENT = 0xFFFFFFFDu,  // -3
    UI_TRAVEL_LANGUAGE_NONE = 0xFFFFFFFFu,      // -1

    // Children of the Game frame that a travel request touches.
    UI_GAME_CHILD_CHAR_CREATE = 3,
    UI_GAME_CHILD_PREGAME = 5,
    UI_GAME_CHILD_GAME_VIEW = 6,
    UI_GAME_CHILD_TRAVEL_WAIT = 13,

    // Global UI message: play starts or ends; param2 points at two u32
    // words {playing, b}.
    UI_MSG_PLAY_STATE = 0x10000050,

    // Game messages of the party client that carry a travel request.
    UI_GAME_MSG_TRAVEL_GUILD_HALL = 184,
    UI_GAME_MSG_TRAVEL_MAP = 185,
    UI_GAME_MSG_TRAVEL_NO_PLACE = 186,

    // Command-line parameters read when entering the world (no switch sets
    // them): flag 27 sends the character to map 0, value 54 to that map.
    UI_PARAM_FLAG_RESET_MAP = 27,
    UI_PARAM_VALUE_MAP = 54,
};

// The last order to move the character to a map or a guild hall.
struct UiGameTravelRequest {
    uint8_t guildId[UI_CHAR_SUMMARY_GUILD_BYTES];  // words 0-3: the guild whose hall
    uint32_t district;
    uint32_t language;              // -1: none
    uint32_t mapId;                 // 877: none
    uint32_t territory;             // -3: the current one
    uint32_t kind;                  // UI_TRAVEL_*
};
static_assert(sizeof(UiGameTravelRequest) == 36, "nine words");

// The empty request (kind 3, map 877, territory -3, language -1).
void UiGameTravelInitEmpty(UiGameTravelRequest* request);
// The last travel request (the empty one before any travel).
const UiGameTravelRequest* UiGameGetLastTravel();
// The played character's summary as it was last reported to the login
// server.
const UiCharSummary* UiGameGetReportedSummary();

// Stores the request as the last one and carries it out: on the game
// connection when the player is connected to a game server, else through
// the mission client with a network-wait child on the Game frame.
void UiGameTravel(unsigned frame, const UiGameTravelRequest* request, unsigned value);
// A character was chosen: play starts, the friend status is set, the
// character's summary (summaryBytes of summaryData) becomes the reported
// one, and the character travels where the first matching rule says.
void UiGameEnterWorld(unsigned frame, unsigned explicitMap, const uint8_t guildId[UI_CHAR_SUMMARY_GUILD_BYTES],
                      unsigned friendStatus, unsigned summaryBytes, const void* summaryData);
// Reports the played character's summary to the login server when it
// differs from what the server holds (map 877: the current map).  Returns
// true when a summary was sent.
bool UiGameSendCharSummary(unsigned mapId, unsigned value);
