// Hero commanders: for each hero of the local player in the own party, the
// commander window (slot 0-6, row 0-6 of the in-game window table) that
// serves it and its position among the player's heroes.  The records live in
// the game-UI context (sorted by hero id, beside heroCommanderSlot); this
// module is free functions over them.  The game view drives them from the
// party client's messages; the commander and pet windows, the compass and
// the hero hot keys read them.
#pragma once
#include <stdint.h>

#include "qv/ui/game/gmcontext.h"

enum : unsigned {
    GM_HERO_COMMANDER_UI_OPEN = 0x10000198,      // hero id: open its commander window
    GM_HERO_COMMANDER_UI_RENUMBERED = 0x10000184,// agent id: its roster position changed
};

// The window preference of commander slot 0-6 (51-53, 94-97).
unsigned GmHeroCommanderPref(unsigned slot);

// The record of a hero, or null.
const GmHeroCommander* GmHeroCommanderFind(uint32_t heroId);
// The record of the hero in the slot; null for a free slot or a slot above 6.
const GmHeroCommander* GmHeroCommanderGetSlot(unsigned slot);
// Walks the slots upward from *enumIndex: the record of the first slot that
// holds a hero, the index left just past that slot; null at the end.
const GmHeroCommander* GmHeroCommanderEnum(unsigned* enumIndex);
// A hero of the player joined: its record (made when absent, in the lowest
// free slot) gets its position among the player's heroes.  A hero that is
// not among them, or an eighth hero, is logged and gets no record.
void GmHeroCommanderCreate(uint32_t heroId);
// Makes the list equal to the player's heroes (a staying hero keeps its
// slot) and broadcasts 0x10000198 for each whose window is remembered open.
void GmHeroCommanderRebuild();
// A hero left: its slot is freed, its record removed, the later heroes move
// up one position (0x10000184 with each one's agent id).
void GmHeroCommanderRemove(uint32_t heroId);
