// Guild window context: comes with the guild window; until then its life
// cycle logs that it is not built.
#include "qv/ui/game/guild/guildcontext.h"

#include "base/rtl/log.h"

void GuildContextCreate() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GuildContextCreate: not built"); }
void GuildContextDestroy() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GuildContextDestroy: not built"); }
void GuildContextReset() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "GuildContextReset: not built"); }
