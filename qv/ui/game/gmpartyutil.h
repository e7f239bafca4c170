// Small functions shared by the files of the party window and by party
// search: party sizes and names, the current map's party rules, the
// membership messages, hero selection ids and the party search tables.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // The global UI messages that change what a party holds; each record
    // begins with a party id (0 = the own party).
    PT_MSG_HENCHMAN_ADDED = 0x10000119,
    PT_MSG_HENCHMAN_REMOVED = 0x1000011A,
    PT_MSG_HENCHMEN_CLEARED = 0x1000011B,
    PT_MSG_HERO_ADDED = 0x1000011C,
    PT_MSG_HERO_REMOVED = 0x1000011D,
    PT_MSG_PLAYER_ADDED = 0x10000121,
    PT_MSG_PLAYER_REMOVED = 0x10000126,
    PT_MSG_EXTRA_COUNT = 0x10000130,

    PT_HERO_ID_PART_LIMIT = 0xFFFF,     // both parts of a hero selection id stay below
    PT_HERO_ID_NONE = 0,
    PT_SEARCH_ORDER_END = 5,
    PT_SEARCH_CATEGORIES = 5,
    PT_MAP_TYPE_START_MASK = 0x9BF3,
    PT_MAP_FLAG_NO_PARTIES = 0x80000,
    PT_MAP_FLAG_NO_START = 0x1000000,
    PT_TEXT_NONE = 100298,
};

const wchar_t* PtGetLeaderName(unsigned partyId);
unsigned PtGetPartySize(unsigned partyId);
unsigned PtGetPartySizeNoHenchmen(unsigned partyId);
unsigned PtGetMissionPartyLimit();

// Party search order: 1, 2, 0, 4, 3, then the end marker 5.
unsigned PtGetSearchOrder(unsigned index);
// The first index holding value, -1 when the end marker comes first.
int PtFindSearchOrder(unsigned value);
unsigned PtGetSearchCategoryText(unsigned category);

bool PtIsBattleOutpost();
bool PtIsPartyMessage(unsigned msgId);
void PtRegisterPartyMessages(unsigned frame);

// Hero selection id: (player id << 16) | hero agent id.  A part of 0xFFFF
// or more makes no id: PT_HERO_ID_NONE, logged.
uint32_t PtEncodeHeroId(unsigned playerId, unsigned heroAgentId);
// Either out pointer may be null.
void PtDecodeHeroId(uint32_t id, unsigned* playerId, unsigned* heroAgentId);

bool PtMapAllowsParties();
bool PtMapHasStartButton();
bool PtIsTerritory2();
// Whether the agent may be invited (the formation panel's rule); the
// player id of the agent in *playerId.
bool PtCanInviteAgent(unsigned agentId, unsigned* playerId);
// Coded name of a party of the game map, null without one.
const wchar_t* PtGetPartyNameText(unsigned partyId);
// Frame styles of the status bar of a roster row.
unsigned PtGetRowStatusStyles(unsigned rosterFrame);

// A category block of the party search window: its title frame is child 0.
struct PtSearchCategoryBlock {
    unsigned frame;
    unsigned category;
    unsigned countA;
    unsigned countB;
};
void PtSearchCategorySetTitle(const PtSearchCategoryBlock* block);
