// What the guild client's files share between them (not for callers).
#pragma once
#include "qv/guild/cli/guildcli.h"

// Frees every invitation; slot 0 stays, the counts become 0.
void GuildInvitesDropAll(GuildClientContext* c);
void GuildHistoryClear(GuildClientContext* c);
// Frees the list's records and the head, then 0x100000C8.
void GuildAllianceEmpty(GuildClientContext* c);
// The own guild was set (283): a new head for a non-zero own guild index.
void GuildAllianceRebuildHead(GuildClientContext* c);
// A guild was stored under an index: the records of its key take the index
// and the guild becomes allied.
void GuildAllianceTakeIndex(GuildClientContext* c, GuildClient::Guild* guild);
// The guild records were dropped: every record's guild index becomes 0.
void GuildAllianceForgetIndices(GuildClientContext* c);
// Frees what the lists hold (destruction).
void GuildListsRelease(GuildClientContext* c);
// The guild of an index, 0 and unknown indices giving null.
GuildClient::Guild* GuildByIndex(GuildClientContext* c, unsigned guildIndex);
