// Guild window context: the guild window's state that outlives the window
// (the page chosen last and the collapsed categories of the roster and the
// alliance page).  One per game-UI context: created, destroyed and reset
// by it; every word is 0 after creation and after a reset.
#pragma once
#include <stdint.h>

struct GuildContext {
    uint32_t lastPage;                      // 0 roster, 1 status, 2 invitations, 3 alliance
    uint32_t collapsedAllianceCategories;   // bit (1 << category) while collapsed
    uint32_t collapsedMemberCategories;     // bit (1 << category) while collapsed
};
static_assert(sizeof(GuildContext) == 12, "three words");

// Asserts "!s_context" when one exists already.
void GuildContextCreate();
// Frees the context; nothing when there is none.
void GuildContextDestroy();
// Asserts "s_context"; zeroes the three words.
void GuildContextReset();
// The context for the pages; asserts "s_context" and answers null without
// one.
GuildContext* GuildContextGet();
