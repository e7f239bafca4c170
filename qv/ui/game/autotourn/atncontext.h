// Tournament window context: the instance the player last chose for each
// tournament, remembered while the game-UI context lives.  Created,
// destroyed and reset by the game-UI context.
//
// Tournament ids come from the server and may be anything up to
// 0xFFFFFFFF, so the instances are kept in a hash table keyed by id (an
// array indexed by id would wrap on the largest ids and ask for gigabytes
// for large ones).
#pragma once
#include <stdint.h>

void AtnContextCreate();
void AtnContextDestroy();
void AtnContextReset();

// The instance remembered for a tournament, 0 when none (or without a
// context, asserted).
uint32_t AtnContextGetInstance(uint32_t tournamentId);
// Remembers an instance (0 forgets it).
void AtnContextSetInstance(uint32_t tournamentId, uint32_t instance);
bool AtnContextExists();
// The number of tournaments with an instance remembered.
unsigned AtnContextCount();
