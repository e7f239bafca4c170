// Game view context: the state of the in-world interface that outlives a
// single game view frame (created with the UI context, reset when the
// account changes), and the game view's tables that the preferences use.
#pragma once
#include <stdint.h>

// One pair of a value preference's mapping table: the value the client
// works with and the form stored in the account's preference data.  The
// first pair's client value is the preference's default.
struct GmTypeIndex {
    uint32_t clientValue;
    uint32_t storedValue;
};

struct GmContext {
    uint32_t accountResets;    // account changes seen since creation
};

void GmContextCreate();
void GmContextDestroy();
// The account changed: everything that belonged to the old account goes.
void GmContextReset();
// The context, or null while none exists.
GmContext* GmContextGet();

// The mapping table of the value preferences 0 (tournament party sort), 16
// (skill list rarity filter), 17 (skill list sort method) and 18 (skill
// list view mode); false with null and 0 for any other id.
bool GmGetTypeIndexList(unsigned prefId, const GmTypeIndex** table, unsigned* size);
