// Observed characters.
#include "qv/char/cli/charcliobserver.h"

#include "engine/agent/agtimer.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliprof.h"

void AgentTimerSetEarliest(CAgentTimer* element, uint32_t mask, unsigned count, const uint32_t* times) {
    if (!element)
        return;
    bool found = false;
    uint32_t due = 0;
    for (unsigned i = 0; i < count && i < 32; ++i) {
        if (!(mask & (1u << i)))
            continue;
        if (!found || (int32_t)(times[i] - due) < 0)
            due = times[i];
        found = true;
    }
    if (!found) {
        if (element->IsLinked())
            element->Owner()->PriQRemoveAt(element->Index());
        return;
    }
    AgentTimerSchedule(element, due);
}

uint32_t CharCliGetPrimaryProfession(uint32_t agent) {
    return ProfessionGetPrimary(agent);
}
