// Game-UI context: the one record of interface state that outlives the game
// view and its windows (created with the UI context at start-up, reset at
// every account login, destroyed at shut-down), and the game view's tables
// that the value preferences use.
//
// The windows that own its fields (deck builder, hero commanders, world
// map, battle guide, party search) read and write them directly through
// GmContextGet; nothing but a login resets them, so a window closed and
// opened again, or a map change, finds its last state.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

enum : unsigned {
    GM_CONTEXT_DECK_BUILDER_VIEWS = 8,     // the controlled character, then 7 heroes
    GM_CONTEXT_HERO_COMMANDER_SLOTS = 7,   // commander windows AgentCommander0-6
    GM_CONTEXT_PARTY_BATTLE_NONE = 11,     // battle guide type while nothing is chosen
    GM_CONTEXT_PARTY_SEARCH_LISTS = 3,     // party search tabs (LISTS)
};

// One hero of the local player that has a commander; the list is sorted by
// hero id.
struct GmHeroCommander {
    uint32_t rosterIndex;   // position among the local player's heroes, -1 unknown
    uint32_t slotIndex;     // commander slot 0-6 (= row of the commander's window)
    uint32_t heroId;
};

struct GmContext {
    uint32_t deckBuilderView[GM_CONTEXT_DECK_BUILDER_VIEWS];
    TArray<GmHeroCommander> heroCommanders;
    uint32_t heroCommanderSlot[GM_CONTEXT_HERO_COMMANDER_SLOTS];  // hero id, 0 free
    float worldMapZoom;                    // the world map keeps it within 1.0-3.5
    uint32_t partyBattleType;
    TArray<uint16_t> battleNameWord15;     // zero-terminated; maps of kind 0, mission word 3 = 15
    TArray<uint16_t> battleNameWord4;      // the same for mission word 3 = 4
    uint32_t partySearchTab;               // below GM_CONTEXT_PARTY_SEARCH_LISTS
};

// Called once by the UI context at start-up; asserts "!s_context" when one
// exists.  Creates the game windows' sub-contexts after the record
// (tournament, guild, help guide, observer, person notifications).
void GmContextCreate();
// Destroys the sub-contexts in the same order, then the record.
void GmContextDestroy();
// An account login completed: the sub-contexts and the per-user skill-list
// states are cleared and the record goes back to its reset values (zoom
// 1.0, battle type 11, empty battle names, everything else 0).  Asserts
// "s_context" without a context.
void GmContextReset();
// The context; asserts "s_context" (and returns null) when there is none.
GmContext* GmContextGet();
// The context or null, without the assertion (readers that also run
// before the UI context exists).
GmContext* GmContextPeek();

// The hero-commander entry of a hero (binary search), or null.
GmHeroCommander* GmContextFindHeroCommander(uint32_t heroId);

// One pair of a value preference's mapping table: the value the client
// works with and the form stored in the account's preference data.  The
// first pair's client value is the preference's default.
struct GmTypeIndex {
    uint32_t clientValue;
    uint32_t storedValue;
};

// The mapping table of the value preferences 0 (tournament party sort), 16
// (skill list rarity filter), 17 (skill list sort method) and 18 (skill
// list view mode); false with null and 0 for any other id.
bool GmGetTypeIndexList(unsigned prefId, const GmTypeIndex** table, unsigned* size);
