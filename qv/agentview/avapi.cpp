// Agent-view API.  Suppressing selection marks every view (0x200); the
// selection's targets, which it saves and restores, come with the selection.
#include "qv/agentview/avapi.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avshadow.h"

namespace {

int s_suppression;  // selection is enabled while this is at least 0
unsigned s_shadowModeBeforeCinematic;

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

// Sets or clears the suppression mark on every view.
static void MarkAllViews(bool suppressed) {
    TArray<unsigned> agents;
    AgentViewEnumAgents(0xFFFFFFFFu, &agents);
    for (unsigned i = 0; i < agents.Count(); ++i) {
        if (IAgentView* view = ManagerFindAgent(agents.Ptr()[i]))
            view->SetFlags(AV_FLAG_SUPPRESSED, suppressed);
    }
}

void AgentViewSelectionDisable() {
    if (s_suppression) {
        --s_suppression;
        return;
    }
    // The selection's saved targets come with the selection.
    MarkAllViews(true);
    s_suppression = -1;
}

void AgentViewSelectionEnable() {
    if (++s_suppression == 0)
        MarkAllViews(false);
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

void AgentViewSetSelectedAgent(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetSelectedAgent(agent %u): not built", agentId);
}

void AgentViewSetMarker(unsigned markerId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetMarker(marker %u): not built", markerId);
}

unsigned AgentViewGetManualTarget() {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGetManualTarget: not built");
    return 0;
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
    ManagerSetFlags(MANAGER_FLAG_CINEMATIC);
    AgentViewSelectionDisable();
    s_shadowModeBeforeCinematic = AvShadowGetMode();
    AvShadowSetMode(1);
}

void AgentViewResetAll() {
    ManagerClearFlags(MANAGER_FLAG_CINEMATIC);
    AgentViewSelectionEnable();
    // Each character view stops its special sequence and faces as the
    // character client says: the character view's part, not built yet.
    TArray<unsigned> chars;
    AgentViewEnumAgents(AGENT_VIEW_TYPE_CHAR, &chars);
    for (unsigned i = 0; i < chars.Count(); ++i)
        LogMsg(LOG_SEVERITY_WARNING, "AgentViewResetAll(agent %u): character view reset not built", chars.Ptr()[i]);
    AvShadowSetMode(s_shadowModeBeforeCinematic);
}

// ---- views of any kind ----

bool AgentViewIsAgentValid(unsigned agentId) {
    return ManagerFindAgent(agentId) && AgentIsActive(agentId);
}

void AgentViewGetPosition(MathVec3* out, unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGetPosition(agent %u): not built", agentId);
    *out = {0, 0, 0};
}

float AgentViewGetHeight(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGetHeight(agent %u): not built", agentId);
    return 0;
}

// ---- character views driven by cinematics: not built ----

void AgentViewCharSetLipSync(unsigned agentId, HSound__*) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharSetLipSync(agent %u): not built", agentId);
}

void AgentViewCharStopLipSync(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharStopLipSync(agent %u): not built", agentId);
}

void AgentViewSetCharParam(unsigned agentId, float target, unsigned ms) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewSetCharParam(agent %u, %g, %u ms): not built", agentId, (double)target,
           ms);
}

void AgentViewCharQueueFacing(unsigned agentId, unsigned facing) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharQueueFacing(agent %u, %u): not built", agentId, facing);
}

void AgentViewCharPlaySequence(unsigned agentId, unsigned a, unsigned b, unsigned c) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharPlaySequence(agent %u, %u, %u, %u): not built", agentId, a, b, c);
}

void AgentViewCharStopSequence(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharStopSequence(agent %u): not built", agentId);
}

void AgentViewCharPlayAnim(unsigned agentId, unsigned sequenceId, unsigned loop) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharPlayAnim(agent %u, 0x%08X, %u): not built", agentId, sequenceId, loop);
}

float AgentViewCharGetSeqValue(unsigned agentId, unsigned sequenceId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharGetSeqValue(agent %u, 0x%08X): not built", agentId, sequenceId);
    return 0;
}

void AgentViewCharSetSeqValue(unsigned agentId, unsigned sequenceId, float time) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCharSetSeqValue(agent %u, 0x%08X, %g): not built", agentId, sequenceId,
           (double)time);
}

// ---- gadget views: not built ----

int AgentViewCreateGadgetView(unsigned agentId, unsigned gadgetDef) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewCreateGadgetView(agent %u, definition %u): not built", agentId, gadgetDef);
    return 0;
}

void AgentViewDestroyGadgetView(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewDestroyGadgetView(agent %u): not built", agentId);
}

void AgentViewGadgetLaunch(unsigned agentId) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGadgetLaunch(agent %u): not built", agentId);
}

void AgentViewGadgetSetModelValue(unsigned agentId, unsigned value) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGadgetSetModelValue(agent %u, %u): not built", agentId, value);
}

void AgentViewGadgetSetParty(unsigned agentId, uint32_t teamToken) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGadgetSetParty(agent %u, team %u): not built", agentId, teamToken);
}

void AgentViewGadgetPlayAnim(unsigned agentId, uint32_t state) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGadgetPlayAnim(agent %u, 0x%X): not built", agentId, state);
}

void AgentViewGadgetPlayAnimB(unsigned agentId, uint32_t state) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGadgetPlayAnimB(agent %u, 0x%X): not built", agentId, state);
}

void AgentViewGadgetSetFlag(unsigned agentId, bool on) {
    LogMsg(LOG_SEVERITY_WARNING, "AgentViewGadgetSetFlag(agent %u, %d): not built", agentId, (int)on);
}
