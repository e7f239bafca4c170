// Overlap avoidance: the registry of names, balloons and party tags and the
// upward placement pass.  Not built yet: the entry points log so and place
// nothing.
#include "qv/ui/game/agenttext/atavoid.h"

#include "base/rtl/log.h"

void AvoidStartup() {
    LogMsg(LOG_SEVERITY_WARNING, "Agent texts: overlap avoidance not built");
}

void AvoidShutdown() {}

void AvoidResolve() {
    // Runs every time step: one line per run of the program is enough.
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Agent texts: overlap avoidance not built");
}
