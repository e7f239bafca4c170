// The UI state as the Game frame answers it, and the game-related services
// of the UI API: the preferred district of a mission, a skill's art, the
// text of a connection kind and the mapping tables of value preferences.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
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

// Children of the Game frame: the big screens and the dialogs between them.
enum : unsigned {
    UI_GAME_CHILD_LOADING = 0,
    UI_GAME_CHILD_ACCOUNT_CREATE = 1,
    UI_GAME_CHILD_ACCOUNT_EDIT = 2,
    UI_GAME_CHILD_CHAR_CREATE = 3,
    UI_GAME_CHILD_STORE = 4,
    UI_GAME_CHILD_PREGAME = 5,
    UI_GAME_CHILD_GAME_VIEW = 6,               // CONTROL_GAME_VIEW
    UI_GAME_CHILD_OFFER = 7,
    UI_GAME_CHILD_TRANSFER_WAIT = 8,           // network wait of a transfer from the pre-game
    UI_GAME_CHILD_RECONNECT = 9,
    UI_GAME_CHILD_RECONNECT_LOGIN = 10,
    UI_GAME_CHILD_DIALOG_OK = 11,              // text 23 and a caller's parameter
    UI_GAME_CHILD_DIALOG_RETRY = 12,           // texts 26 and 25 and a caller's parameter
    UI_GAME_CHILD_PLAY_WAIT = 13,              // network wait of a play request
    UI_GAME_CHILD_ERROR_ACCOUNT = 14,
    UI_GAME_CHILD_ERROR_CONNECT = 16,
    UI_GAME_CHILD_ERROR_LEFT = 17,

    // Frame messages of the pre-game frame.
    UI_PREGAME_MSG_CREATE_ENDED = 70,
    UI_PREGAME_MSG_BEGIN_CREATION = 71,
    UI_PREGAME_MSG_GET_STATE = 78,
    UI_PREGAME_MSG_AUTO_LOGIN = 79,
    UI_PREGAME_MSG_LOGIN_DONE = 80,
    UI_PREGAME_MSG_REFRESH = 82,
    UI_PREGAME_MSG_SHOW = 83,

    // Global UI messages the Game frame takes.
    UI_MSG_AGENT_INIT = 0x10000013,
    UI_MSG_GAME_VIEW_CREATE = 0x1000006F,
    UI_MSG_LOAD_SCREEN_DONE = 0x10000075,
    UI_MSG_READY_TO_PLAY = 0x1000008D,
    UI_MSG_CHAR_CREATE_PREPARED = 0x10000093,
    UI_MSG_MAP_LOAD = 0x10000096,
    UI_MSG_SEND_CHAR_SUMMARY = 0x10000099,
    UI_MSG_LEAVE = 0x1000009B,
    UI_MSG_SHOW_DIALOG_OK = 0x100000A8,
    UI_MSG_MISSION_LEFT = 0x1000010E,
    UI_MSG_MISSION_CONNECTING = 0x1000010F,
    UI_MSG_MISSION_CONNECTED = 0x10000110,
    UI_MSG_SKILL_IMAGES_PRELOAD = 0x10000111,
    UI_MSG_SHOW_DIALOG_RETRY = 0x1000013C,
    UI_MSG_PLAY_TUTORIAL = 0x10000176,
    UI_MSG_PLAY_LOCATION = 0x10000177,
    UI_MSG_PLAY_PREVIOUS = 0x10000178,
    UI_MSG_PLAY_NO_TARGET = 0x10000179,
    UI_MSG_CHANGE_DISTRICT = 0x1000017A,
    // Sent by the Game frame.
    UI_MSG_PLAYER_STATUS = 0x10000050,
    UI_MSG_PREGAME_SHOWN = 0x10000143,
    UI_MSG_PLAY_ENDED = 0x10000171,
    UI_MSG_CHAR_CREATE_ACTIVE = 0x10000167,
    UI_MSG_LEAVE_HANDLED = 0x10000168,
};

// The frame procedure of the frame "Game", child 2 of the root frame: the
// UI state machine.
int UiGameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Back to the login screen: every child goes, the pre-game frame is created
// again.  The stored account and the command line's login run the automatic
// login once per run.
void UiGameShowPregame(unsigned frame);
// The same after a fresh start of the account: no stored account, no
// automatic login.
void UiGameShowPregameFresh(unsigned frame);
// Which screen the Game frame holds (its answer to the state query).
unsigned UiGameGetState(unsigned frame);
// The account wizards, children 1 and 2 (created again when they exist).
void UiGameCreateAccountWizard(unsigned frame, unsigned styles, const void* record);
void UiGameCreateAccountEdit(unsigned frame, unsigned styles);

// Logs out of the login server (pending preferences are written first) and
// shows the pre-game.
void UiGameLogout(unsigned frame);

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
// Test access: forgets the reported summary, as before any character was
// chosen (choosing one sets it from the login's summary).
void UiGameResetReportedSummary();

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
