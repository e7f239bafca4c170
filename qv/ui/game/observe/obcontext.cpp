// Observer-mode context: comes with observer mode; until then its life
// cycle logs that it is not built.
#include "qv/ui/game/observe/obcontext.h"

#include "base/rtl/log.h"

void ObContextCreate() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ObContextCreate: not built"); }
void ObContextDestroy() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ObContextDestroy: not built"); }
void ObContextCheck() { LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "ObContextCheck: not built"); }
