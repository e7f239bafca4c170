// The guild client's tabards.  The guild table is filled by the guild
// messages, which are not handled yet: no guild has a tabard.
#include "qv/guild/cli/guildcli.h"

#include "base/rtl/log.h"

const GuildTabard* GuildCliGetGuildTabard(unsigned guild) {
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "GuildCliGetGuildTabard: guild table not built (guild %u)", guild);
    return nullptr;
}

void GuildCliReset() {
    LogMsg(LOG_SEVERITY_WARNING, "GuildCliReset: not built");
}

void GuildCliClearGuilds() {
    LogMsg(LOG_SEVERITY_WARNING, "GuildCliClearGuilds: not built");
}

void GuildCliClearOwnGuild() {
    LogMsg(LOG_SEVERITY_WARNING, "GuildCliClearOwnGuild: not built");
}

uint32_t GuildCliGetJoinValue() {
    LogMsg(LOG_SEVERITY_WARNING, "GuildCliGetJoinValue: not built");
    return 0;
}
