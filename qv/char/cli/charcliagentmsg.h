// Player, agent, value and effect messages: the global UI messages their
// handlers broadcast and the records those carry.  A record is valid only
// during the broadcast; texts inside it are the client's own storage.
#pragma once
#include <stdint.h>

enum : uint32_t {
    // Account name record (parameter 1: the AcctNameData record).
    CHAR_UI_ACCT_NAME_CREATED = 0x1000002A,
    CHAR_UI_ACCT_NAME_RENAMED = 0x1000002B,
    CHAR_UI_ACCT_NAME_VALUES = 0x1000002C,
    // Listed agents (parameter 1: pointer to the agent id).
    CHAR_UI_LISTED_AGENT_ADDED = 0x10000036,
    CHAR_UI_LISTED_AGENT_REMOVED = 0x10000037,
    // A party monster was renamed (parameter 1: CharUiAgentName).
    CHAR_UI_NPC_RENAMED = 0x1000001E,
    // A player's group changed (parameter 1: a player id).
    CHAR_UI_PLAYER_GROUP = 0x10000048,
    // A bundle taken in the hands (parameter 1: CharUiAgentItem, parameter 2:
    // the slot, 0) or put away (parameter 1: pointer to the agent id).
    CHAR_UI_BUNDLE_TAKEN = 0x10000031,
    CHAR_UI_BUNDLE_DROPPED = 0x10000032,
    // Value type 48 (parameter 1: CharUiAgentValue).
    CHAR_UI_AGENT_VALUE48 = 0x10000025,
    // The controlled agent's state was reported (parameter 1: the agent id).
    CHAR_UI_CONTROLLED_STATE = 0x10000007,

    // Equipment: the item type of a bundle carried in the hands; aura 44 is
    // no aura; equipment slots and the two costume attachment kinds.
    CHAR_ITEM_TYPE_BUNDLE = 6,
    CHAR_AURA_NONE = 44,
    CHAR_ATTACH_KIND_BODY_COSTUME = 7,
    CHAR_ATTACH_KIND_HAT_COSTUME = 8,

    // Listed agents and party monsters are bounded by the agent id limit;
    // the parties of one game-map party id are read up to this many.
    CHAR_GAME_PARTY_SCAN_LIMIT = 64,
};

struct CharUiAgentName {
    uint32_t agent;
    const wchar_t* name;
};

struct CharUiAgentItem {
    uint32_t agent;
    uint32_t item;
};

struct CharUiAgentValue {
    uint32_t agent;
    uint32_t value;
};

// The attachment kind a character view uses for an equipment slot (0-8).
unsigned CharCliEquipSlotKind(unsigned slot);
