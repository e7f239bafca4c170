// Values of the player's own character and account that the game server
// reports (controlled-character values, factions, visibility, titles,
// progress bits, key values and value texts, skill-template preferences)
// and the records broadcast for them (valid only during the broadcast).
#pragma once
#include <stdint.h>

#include "qv/char/cli/charcliint.h"

enum : unsigned {
    CHAR_UI_CONTROLLED_VALUE = 0x10000035,  // pointer to the value
    CHAR_UI_KEY_VALUE = 0x10000046,         // CharKeyValue {key, value}
    CHAR_UI_SKILL_TEMPLATE = 0x10000061,    // the value itself as first parameter
    CHAR_UI_PLAYER_TITLE = 0x10000064,      // CharUiPlayerTitle {player, value}
    CHAR_UI_TITLE = 0x10000065,             // the title index itself as first parameter
    CHAR_UI_FACTION_A = 0x10000067,         // no parameters (one id per faction value)
    CHAR_UI_FACTION_B = 0x10000068,
    CHAR_UI_FACTION_C = 0x10000069,
    CHAR_UI_FACTION_D = 0x1000006A,
    CHAR_UI_VISIBILITY = 0x1000006B,        // CharUiVisibility {mask, statVisibility}
    CHAR_UI_EFFECTS_VALUES = 0x1000006C,    // CharUiEffectsValues {a, b}
    CHAR_UI_PROGRESS_BIT = 0x100000C0,      // CharUiProgressBit {bit, byte}
    CHAR_UI_PROGRESS_BITS = 0x100000C5,     // no parameters
    CHAR_UI_STATUS_NOTICE = 0x10000146,     // CharUiStatusNotice {0, 0, 1}
    CHAR_UI_VALUE_TEXT_ADD = 0x10000147,    // CharUiValueText {text, value}
    CHAR_UI_VALUE_TEXT_CLEAR = 0x10000148,  // no parameters
    CHAR_UI_COMPLETION_TAG = 0x10000154,    // CharUiCompletion (charclichallenge.h)

    // Title tiers the server may name: indexes stay below this.
    CHAR_TITLE_TIER_LIMIT = 0x1000,

    // Preferences the skill-template message sets.
    CHAR_PREF_TEMPLATE_VALUE = 34,
    CHAR_PREF_TEMPLATE_COUNT = 35,
    CHAR_PREF_TEMPLATE_COUNT_VALUE = 20,
    CHAR_PREF_TEMPLATE_FLAG_FIRST = 73,
    CHAR_PREF_TEMPLATE_FLAG_LAST = 77,
};

struct CharUiPlayerTitle {
    uint32_t playerId;
    uint32_t value;
};
struct CharUiVisibility {
    uint32_t mask;
    uint32_t visibility;
};
struct CharUiEffectsValues {
    uint32_t a;
    uint32_t b;
};
struct CharUiProgressBit {
    uint32_t bit;
    uint32_t value;
};
struct CharUiStatusNotice {
    uint32_t a;
    uint32_t b;
    uint32_t c;
};
struct CharUiValueText {
    const wchar_t* text;
    uint32_t value;
};
// Grows titleTiers to the index; null (logged) at or past the limit.
TitleTier* CharCliTitleTierGrow(CharClientContext* context, uint32_t index, const char* caller);
