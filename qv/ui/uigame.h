// The UI state as the Game frame answers it, and the game-related services
// of the UI API: the preferred district of a mission, a skill's art, the
// text of a connection kind and the mapping tables of value preferences.
#pragma once
#include <stdint.h>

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
