// Hero commanders: the commander windows of the local player's heroes, one
// per commander slot 0-6, listed in the game-UI context.  The list is
// built with the party window; until then the queries find nothing.
#pragma once
#include <stdint.h>

#include "qv/ui/game/gmcontext.h"

// The commander of a hero, or null.
const GmHeroCommander* GmHeroCommanderFind(uint32_t heroId);
// The hero id whose commander sits in the slot, 0 when the slot is free.
uint32_t GmHeroCommanderGetSlot(unsigned slot);
// The commander at the cursor (advanced), null at the end.
const GmHeroCommander* GmHeroCommanderEnum(unsigned* cursor);
// Commander list changes.  Interims until the party window is built: they
// log "not built" and change nothing.
void GmHeroCommanderCreate(uint32_t heroId);
void GmHeroCommanderRemove(uint32_t heroId);
void GmHeroCommanderRebuild();
