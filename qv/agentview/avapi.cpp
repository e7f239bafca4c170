// Agent-view API.  No agent view exists yet (the view manager comes with the
// agent views), so suppressing selection has no selection or target to save
// and no view to mark: only the nesting count is kept.
#include "qv/agentview/avapi.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/agentview/avshadow.h"

namespace {

int s_suppression;  // selection is enabled while this is at least 0

}  // namespace

unsigned AgentViewGetPref(unsigned pref) {
    if (pref != AGENT_VIEW_PREF_SHADOW) {
        AssertFail("No valid case for switch variable 'pref'", __FILE__, __LINE__);
        return 0;
    }
    return AvShadowGetMode();
}

void AgentViewSetPref(unsigned pref, unsigned value) {
    if (pref != AGENT_VIEW_PREF_SHADOW) {
        AssertFail("No valid case for switch variable 'pref'", __FILE__, __LINE__);
        return;
    }
    AvShadowSetMode(value);
}

void AgentViewSelectionDisable() {
    --s_suppression;
}

void AgentViewSelectionEnable() {
    ++s_suppression;
}

bool ManagerSelectionEnabled() {
    return s_suppression >= 0;
}
