// The guild client: guilds the game server tells this client about.  So far
// only the tabard lookup exists, and with no guild table yet no guild has
// one.
#pragma once
#include <stdint.h>

enum : unsigned { GUILD_TABARD_WORDS = 7 };

// A guild's tabard design (28 bytes): background, pattern and emblem
// colours, shape, pattern, emblem and finish.
struct GuildTabard {
    uint32_t words[GUILD_TABARD_WORDS];
};
static_assert(sizeof(GuildTabard) == 28, "tabard record");

// The tabard of a guild (0: the player's own), or null when it has none.
const GuildTabard* GuildCliGetGuildTabard(unsigned guild);

// The guild client's state across map changes.  Not built yet: each logs
// "not built" and changes nothing; GuildCliGetJoinValue answers 0.
void GuildCliReset();
void GuildCliClearGuilds();
void GuildCliClearOwnGuild();
uint32_t GuildCliGetJoinValue();
