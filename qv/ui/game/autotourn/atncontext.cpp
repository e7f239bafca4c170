// Tournament window context: comes with the tournament window; until then
// its life cycle logs that it is not built.
#include "qv/ui/game/autotourn/atncontext.h"

#include "base/rtl/log.h"

void AtnContextCreate() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "AtnContextCreate: not built"); }
void AtnContextDestroy() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "AtnContextDestroy: not built"); }
void AtnContextReset() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "AtnContextReset: not built"); }
