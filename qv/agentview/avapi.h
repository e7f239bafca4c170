// The agent-view API: the flat functions through which the client reaches
// the agent views.  Here, the view preferences and selection suppression.
#pragma once
#include <stdint.h>

#include "base/rtl/mathutil.h"

enum : unsigned {
    AGENT_VIEW_PREF_SHADOW = 0,     // the shadow mode, 0 to 4
};

// Preference 0 only; another asserts (and answers 0).
unsigned AgentViewGetPref(unsigned pref);
void AgentViewSetPref(unsigned pref, unsigned value);

// One level of selection suppression begins or ends (nesting count);
// selection is enabled while no level is open.
void AgentViewSelectionDisable();
void AgentViewSelectionEnable();
bool ManagerSelectionEnabled();

// ---- item views (the views of items lying in the world) ----
// Not built yet: each logs "not built" and changes nothing.
void AgentViewCreateItemView(unsigned agentId, unsigned itemId);
void AgentViewDestroyItemView(unsigned agentId);
void AgentViewRefreshItemModel(unsigned agentId);

// ---- character views ----
// Not built yet: each logs "not built" and changes nothing.
void AgentViewRefreshChar(unsigned agentId);
void AgentViewRefreshAllChars();
// Sets (or, with 0, clears) the agent an item view is assigned to.
void AgentViewSetAssignedItem(unsigned agentId, unsigned assignedAgentId);
void AgentViewSetItemOwner(unsigned itemAgentId, unsigned ownerAgentId);
// Queues a value for the agent's view and the pair for its list.
void AgentViewAnnounceDroppedItem(unsigned value, unsigned agentId);

// ---- music ----
// The music cue the game server sent (cues 0-22 select a music state).
// Not built yet: logs "not built" and changes nothing.
void AgentViewPlayMusicCue(unsigned cue);

// Cinematics: every agent view enters the cinematic state, and all views
// are reset when it ends.  Not built yet: each logs "not built" and changes
// nothing.
void AgentViewEnterCinematic();
void AgentViewResetAll();

// ---- views of any kind (what the cinematic player and the gadget client
// ask of an agent's view) ----
// Not built yet: no view exists, so no agent is valid; the getters log
// "not built" and answer zeros.
bool AgentViewIsAgentValid(unsigned agentId);
void AgentViewGetPosition(MathVec3* out, unsigned agentId);
float AgentViewGetHeight(unsigned agentId);

// ---- character views driven by cinematics ----
// Not built yet: each logs "not built" and changes nothing (the getter
// answers 0).
void AgentViewCharSetLipSync(unsigned agentId, struct HSound__* sound);
void AgentViewCharStopLipSync(unsigned agentId);
void AgentViewSetCharParam(unsigned agentId, float target, unsigned ms);
void AgentViewCharQueueFacing(unsigned agentId, unsigned facing);
void AgentViewCharPlaySequence(unsigned agentId, unsigned a, unsigned b, unsigned c);
void AgentViewCharStopSequence(unsigned agentId);
void AgentViewCharPlayAnim(unsigned agentId, unsigned sequenceId, unsigned loop);
float AgentViewCharGetSeqValue(unsigned agentId, unsigned sequenceId);
void AgentViewCharSetSeqValue(unsigned agentId, unsigned sequenceId, float time);

// ---- gadget views ----
// Not built yet: creation fails (0), the others log "not built" and change
// nothing.
int AgentViewCreateGadgetView(unsigned agentId, unsigned gadgetDef);
void AgentViewDestroyGadgetView(unsigned agentId);
void AgentViewGadgetLaunch(unsigned agentId);
void AgentViewGadgetSetModelValue(unsigned agentId, unsigned value);
void AgentViewGadgetSetParty(unsigned agentId, uint32_t teamToken);
void AgentViewGadgetPlayAnim(unsigned agentId, uint32_t state);
void AgentViewGadgetPlayAnimB(unsigned agentId, uint32_t state);
void AgentViewGadgetSetFlag(unsigned agentId, bool on);

// ---- deferred character work ----
// Runs the procedure once the character views have played the actions
// queued before it; with no view queueing actions yet, at once.
void AgentViewRunAfterActions(void (*procedure)());
