// The agent-view API: the flat functions through which the client reaches
// the agent views.  Here, the view preferences and selection suppression.
#pragma once
#include <stdint.h>

#include "base/rtl/mathutil.h"

enum : unsigned {
    AGENT_VIEW_PREF_SHADOW = 0,     // the shadow mode, 0 to 4
};

// Tells the log that the agent-view log went to disk.
void AgentViewLogSaved();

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
// Creating an item view over any other view of the agent logs "Agentview
// type %d replaced by item" and removes that one; the item view itself is
// not built yet (logged).  The others log "not built" and change nothing.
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
// extra: the PlayerId of a player character, 0 for the first form):
// registered, offered to the selection's pending target and announced
// (0x10000007).  The character view itself is not built yet (logged, no
// view).  Their removal is the manager's (avmanager.h).
enum : unsigned {
    AV_UI_VIEW_CREATED = 0x10000007,
    AV_UI_FOCUS_CHANGED = 0x10000022,
    AV_UI_FOCUS_MARKER = 0x1000006F,
};
void AgentViewCreateCharView(unsigned agentId, unsigned value);
void AgentViewCreateCharView2(unsigned agentId, unsigned value, unsigned extra);
// The agent the camera follows: its character view carries the focus bit,
// the manager's flag 0x4 tells whether it is someone else than the
// player's own character; announced with 0x10000022 (agent id).
void AgentViewSetSelectedAgent(unsigned agentId);
// The camera follows a map marker: no focus agent, the reference point on
// the marker; announced with 0x1000006F (AvMarkerMessage).  A marker the
// character client does not know is logged and changes nothing.
void AgentViewSetMarker(unsigned markerId);
struct AvMarkerMessage {
    uint32_t markerId;
    float x, y;
    uint32_t word2, word3;
};
// The target the player picked (0 = none).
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
// character view.
void AgentViewEnterCinematic();
void AgentViewResetAll();

// ---- views of any kind (what the cinematic player and the gadget client
// ask of an agent's view) ----
// Whether the agent has a view and the agent engine reports it active.
bool AgentViewIsAgentValid(unsigned agentId);
// Getters of any view; without a view they assert "ptr" and answer zeros.
void AgentViewGetPosition(MathVec3* out, unsigned agentId);
float AgentViewGetHeight(unsigned agentId);
void AgentViewGetCameraPair(MathVec2* out, unsigned agentId);
void AgentViewGetVelocity(MathVec3* out, unsigned agentId);
// Sets the view's max opacity.
void AgentViewSetViewByte(unsigned agentId, uint8_t value);

// ---- characters: getters that read the character view, or without one
// the character data kept for every character agent ----
struct AvStatRecord;
// Energy (stat 0) and health (stat 1) as shown.
void AgentViewGetStatFull(unsigned agentId, AvStatRecord* out);
void AgentViewGetStat(unsigned agentId, AvStatRecord* out);
unsigned AgentViewGetLevel(unsigned agentId);          // 255: none
uint32_t AgentViewGetPlayerId(unsigned agentId);        // 0 without a view
void AgentViewGetProfessions(unsigned agentId, unsigned* primary, unsigned* secondary);
unsigned AgentViewGetAllegiance(unsigned agentId);      // 7 without a view
uint32_t AgentViewGetFlags(unsigned agentId);
bool AgentViewIsCharFlag4(unsigned agentId);
bool AgentViewIsPlayerCharacter(unsigned agentId);
bool AgentViewIsKnown(unsigned agentId);
// These need the character view: "agent" asserted without one.
unsigned AgentViewGetCharStateByte(unsigned agentId);
uint32_t AgentViewGetNameColor(unsigned agentId, unsigned flag);
unsigned AgentViewGetTeamColor(unsigned agentId);

// ---- character views driven by cinematics ----
// Each acts on the agent's character view, nothing without one.  The
// getter is not built yet: it logs "not built" and answers 0.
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
// Creation over an existing view asserts; the gadget view itself is not
// built yet, so creation fails (0).  Destroying removes the agent's gadget
// view (logged when it has none).  The others log "not built" and change
// nothing.
int AgentViewCreateGadgetView(unsigned agentId, unsigned gadgetDef);
void AgentViewDestroyGadgetView(unsigned agentId);
void AgentViewGadgetLaunch(unsigned agentId);
void AgentViewGadgetSetModelValue(unsigned agentId, unsigned value);
void AgentViewGadgetSetParty(unsigned agentId, uint32_t teamToken);
void AgentViewGadgetPlayAnim(unsigned agentId, uint32_t state);
void AgentViewGadgetPlayAnimB(unsigned agentId, uint32_t state);
void AgentViewGadgetSetFlag(unsigned agentId, bool on);
