// Agent-view API.  No agent view exists yet (the view manager comes with the
// agent views), so suppressing selection has no selection or target to save
// and no view to mark: only the nesting count is kept.
#include "qv/agentview/avapi.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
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

// ---- item views: not built ----

void AgentViewCreateItemView(unsigned agentId, unsigned itemId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCreateItemView(agent %u, item %u): not built", agentId, itemId);
}

void AgentViewDestroyItemView(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewDestroyItemView(agent %u): not built", agentId);
}

void AgentViewRefreshItemModel(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewRefreshItemModel(agent %u): not built", agentId);
}

void AgentViewRefreshChar(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewRefreshChar(agent %u): not built", agentId);
}

void AgentViewRefreshAllChars() {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewRefreshAllChars: not built");
}

void AgentViewSetAssignedItem(unsigned agentId, unsigned assignedAgentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetAssignedItem(agent %u, assigned %u): not built", agentId,
           assignedAgentId);
}

void AgentViewSetItemOwner(unsigned itemAgentId, unsigned ownerAgentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetItemOwner(agent %u, owner %u): not built", itemAgentId, ownerAgentId);
}

void AgentViewAnnounceDroppedItem(unsigned value, unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewAnnounceDroppedItem(value %u, agent %u): not built", value, agentId);
}

// ---- character views: not built ----

void AgentViewCreateCharView(unsigned agentId, unsigned value) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCreateCharView(agent %u, value 0x%08X): not built", agentId, value);
}

void AgentViewCreateCharView2(unsigned agentId, unsigned value, unsigned extra) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCreateCharView2(agent %u, value 0x%08X, extra %u): not built", agentId,
           value, extra);
}

void AgentViewDestroyView(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewDestroyView(agent %u): not built", agentId);
}

void AgentViewSetSelectedAgent(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetSelectedAgent(agent %u): not built", agentId);
}

void AgentViewClearSummary(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewClearSummary(agent %u): not built", agentId);
}

void AgentViewCharQueueEffect4(unsigned agentId, unsigned a) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueEffect4(agent %u, %u): not built", agentId, a);
}

void AgentViewCharQueueEffect5(unsigned agentId, unsigned a, unsigned b) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueEffect5(agent %u, %u, %u): not built", agentId, a, b);
}

void AgentViewCharQueueEffect8(unsigned agentId, unsigned a) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueEffect8(agent %u, %u): not built", agentId, a);
}

void AgentViewRunAfterActions(void (*procedure)()) {
    // No character view queues actions yet, so nothing is pending before it.
    if (procedure)
        procedure();
}

// ---- music: not built ----

void AgentViewPlayMusicCue(unsigned cue) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewPlayMusicCue(cue %u): not built", cue);
}

// ---- cinematics: not built ----

void AgentViewEnterCinematic() {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewEnterCinematic: not built");
}

void AgentViewResetAll() {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewResetAll: not built");
}

bool AgentViewIsCinematicMode() {
    return false;
}
