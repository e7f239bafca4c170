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

// One level of selection suppression begins or ends; selection is enabled
// while the count is at least 0.  Entering suppression (the count at 0)
// marks every view 0x200 and sets the count to -1; ending it (the count
// back at 0) takes the mark away.  The count is not clamped: an enable at 0
// raises it to 1, and the next disable only lowers it.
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

// Character views of the character client's agents (value: the class id;
// extra: the PlayerId of a player character, 0 for the first form) and the
// view layer's focus agent.  Not built yet: each logs "not built" and
// changes nothing.  Their removal is the manager's (avmanager.h).
void AgentViewCreateCharView(unsigned agentId, unsigned value);
void AgentViewCreateCharView2(unsigned agentId, unsigned value, unsigned extra);
void AgentViewSetSelectedAgent(unsigned agentId);
// The focus on a map marker, and the target the player picked.  Not built
// yet: the first logs "not built", the second logs it and answers 0 (none).
void AgentViewSetMarker(unsigned markerId);
unsigned AgentViewGetManualTarget();
// Feeding of a character's view: the summary record back to its defaults,
// floating numbers (effects 4 and 5) and the allegiance (effect 8).  Not
// built yet: each logs "not built" and changes nothing.
void AgentViewClearSummary(unsigned agentId);
void AgentViewCharQueueEffect4(unsigned agentId, unsigned a);
void AgentViewCharQueueEffect5(unsigned agentId, unsigned a, unsigned b);
void AgentViewCharQueueEffect8(unsigned agentId, unsigned a);
// Runs the procedure once the character views have played the actions
// queued before it; with no view queueing actions yet, at once.
void AgentViewRunAfterActions(void (*procedure)());

// ---- music ----
// The music cue the game server sent (cues 0-22 select a music state).
// Not built yet: logs "not built" and changes nothing.
void AgentViewPlayMusicCue(unsigned cue);

// Cinematics: entering sets the manager's cinematic mode, suppresses one
// level of selection and switches the shadows to mode 1; the reset undoes
// the three (the shadow mode remembered at entry) and resets every
// character view (not built yet: logs "not built" for each).
void AgentViewEnterCinematic();
void AgentViewResetAll();

// ---- views of any kind (what the cinematic player and the gadget client
// ask of an agent's view) ----
// Whether the agent has a view and the agent engine reports it active.
bool AgentViewIsAgentValid(unsigned agentId);
// Not built yet: the getters log "not built" and answer zeros.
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
