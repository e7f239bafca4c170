// The agent-view API: the flat functions through which the client reaches
// the agent views.  Here, the view preferences and selection suppression.
#pragma once
#include <stdint.h>

#include "base/rtl/mathutil.h"

struct HModel__;
typedef HModel__* HModel;
struct HComposite__;
typedef HComposite__* HComposite;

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
// type %d replaced by item" and removes that one.  Destroying removes the
// item view unless it waits for a pick-up; refreshing rebuilds its model.
void AgentViewCreateItemView(unsigned agentId, unsigned itemId);
void AgentViewDestroyItemView(unsigned agentId);
void AgentViewRefreshItemModel(unsigned agentId);
// The item id of the agent's item view (0 without one).
unsigned AgentViewGetAssignedItem(unsigned agentId);

// ---- character views ----
// Outside outposts, the party-dependent state of the agent's character view
// (of every character view).
void AgentViewRefreshChar(unsigned agentId);
void AgentViewRefreshAllChars();
// Sets (or, with 0, clears) the agent an item view is reserved for.
void AgentViewSetAssignedItem(unsigned agentId, unsigned assignedAgentId);
// A picker with a character view picks the item up (the item view waits for
// its pick-up animation); otherwise the item view goes.
void AgentViewSetItemOwner(unsigned itemAgentId, unsigned ownerAgentId);
// The item agent comes out of the source agent (a character or a gadget).
void AgentViewAnnounceDroppedItem(unsigned value, unsigned agentId);

// Character views of the character client's agents (value: the class id;
// extra: the PlayerId of a player character, 0 for the first form):
// registered, offered to the selection's pending target and announced
// (0x10000007); a view that cannot be made is logged.  Their removal is
// the manager's (avmanager.h).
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
// ---- feeding a character's view ----
// The server, the cinematic player and the interface tell a character's
// view what the character does (actions) and what happens to it (effects);
// the view plays them in order.  Each queues one record on the agent's
// character view and does nothing when the agent has none.  Agent ids come
// from the server: those that need a view (actions 9 and 27) log a warning
// and do nothing without one.
struct MapPoint;
// Attack and skill phases; those answering return the agent id.
unsigned AgentViewCharQueueAction0(unsigned agentId);
unsigned AgentViewCharQueueAction1(unsigned agentId);
void AgentViewCharQueueAction2(unsigned agentId);
// An attack on the target; carries the critical flag (AgentViewSetCritical).
void AgentViewCharQueueAction3(unsigned agentId, unsigned targetAgent, unsigned variant);
// Emotes and gestures.
void AgentViewCharQueueAction5(unsigned agentId, uint32_t sequenceId, unsigned variant, uint32_t flags);
void AgentViewCharQueueAction6(unsigned agentId, uint32_t word, unsigned count);
void AgentViewCharQueueAction7(unsigned agentId, uint32_t sequenceId, unsigned count);
void AgentViewCharQueueAction8(unsigned agentId, uint32_t sequenceId, unsigned count);
// Equips the item in a hand (0 main, 1 off).
void AgentViewCharQueueAction9(unsigned agentId, unsigned hand, unsigned itemId);
// A projectile to the point (flight seconds, effect id, projectile key) and
// its arrival (key, word).
void AgentViewCharQueueAction11(unsigned agentId, const MapPoint& point, float seconds, unsigned effectId,
                                uint32_t key);
void AgentViewCharQueueAction12(unsigned agentId, uint32_t key, uint32_t word);
// Picking an item up.
void AgentViewCharQueueAction13(unsigned agentId, uint32_t word);
// The composite's character geometry.
void AgentViewCharQueueAction15(unsigned agentId);
unsigned AgentViewCharQueueAction17(unsigned agentId);
unsigned AgentViewCharQueueAction18(unsigned agentId);
void AgentViewCharQueueAction19(unsigned agentId);
// An instant skill on the target; carries the critical flag.
void AgentViewCharQueueAction21(unsigned agentId, unsigned targetAgent, unsigned skillId);
unsigned AgentViewCharQueueAction22(unsigned agentId);
void AgentViewCharQueueAction23(unsigned agentId);
// The activation time of the next skill with one (action 25).
void AgentViewCharQueueAction24(unsigned agentId, float seconds);
void AgentViewCharQueueAction25(unsigned agentId, unsigned targetAgent, unsigned skillId);
// Removes the item of a hand.
void AgentViewCharQueueAction27(unsigned agentId, unsigned hand);
// An aura on (1) or off (0); the effect 1 broadcast.
void AgentViewCharQueueEffect0(unsigned agentId, unsigned auraId, unsigned on);
void AgentViewCharQueueEffect1(unsigned agentId);
// The combo state (0: at once, with its broadcast 0x1000000A (agent id,
// 0)); the newest combo state still queued is dropped first.
enum : unsigned {
    AV_UI_CHAR_COMBO = 0x1000000A,
};
void AgentViewCharNotifyTriggers(unsigned agentId, unsigned comboState);
// Floating numbers (effects 4 and 5) and the allegiance (effect 8).
void AgentViewCharQueueEffect4(unsigned agentId, unsigned a);
void AgentViewCharQueueEffect5(unsigned agentId, unsigned a, unsigned b);
void AgentViewCharQueueEffect7(unsigned agentId, unsigned otherAgent, unsigned outcome);
void AgentViewCharQueueEffect8(unsigned agentId, unsigned a);
// A visual effect on the character toward a target.
void AgentViewCharQueueEffect9(unsigned agentId, unsigned targetAgent, unsigned effectId);
// A ground effect at a point, bound to no agent: word, effect id, seconds
// (at most 255 kept) and team colour id.
void AgentViewQueueEffect10(const MapPoint& point, uint32_t word, unsigned effectId, unsigned seconds,
                            unsigned teamColor);
void AgentViewCharQueueEffect13(unsigned agentId, uint32_t word, unsigned number);
// The attack pose for some seconds.
void AgentViewCharQueueEffect19(unsigned agentId, float seconds);
// The critical flag for the next attack (action 3) or instant skill (action
// 21), set when the agent has a character view.
void AgentViewSetCritical(unsigned agentId);
// Runs the procedure once the character views have played the actions
// queued before it; with none queued, at once.
void AgentViewRunAfterActions(void (*procedure)());

// ---- character data (kept with or without a view) ----
// Each writes the agent's character data, through its view when it has one
// (then queueing the effect that shows the change), directly otherwise.
// Agent 0 logs a warning and changes nothing.
// The summary record back to its defaults.
void AgentViewClearSummary(unsigned agentId);
// Health by a signed fraction of the maximum (flags 0x2: only shown by the
// effect); any stat by a fraction (flags 0x1 without a view: unchanged).
void AgentViewSetStatAnimated(unsigned agentId, unsigned sourceAgent, float amount, unsigned skillId, uint32_t flags);
void AgentViewSetStatAnimatedB(unsigned agentId, unsigned sourceAgent, unsigned stat, float amount, uint32_t word,
                               uint32_t flags);
// A stat's value and value rate; its value; its maximum in points; its
// shown rate; the energy raised toward an amount (stat 0 only).
void AgentViewSetStatPair(unsigned agentId, unsigned stat, float value, float rate);
void AgentViewSetStatValue(unsigned agentId, unsigned stat, float value);
void AgentViewSetStatWord(unsigned agentId, unsigned stat, uint32_t maximum);
void AgentViewSetStatRate(unsigned agentId, unsigned stat, float rate);
void AgentViewSetEnergy(unsigned agentId, unsigned stat, float amount);
// The status word; without a view the interface is told (0x10000009):
// always by the first, only when a told bit changed by the second.
void AgentViewSetSummaryFlags(unsigned agentId, uint32_t flags);
void AgentViewSetSummaryFlagsNotify(unsigned agentId, uint32_t flags);
// The guild index: the first with or without a view, the second only on
// the view (nothing without one); the view re-tints.
void AgentViewSetSummaryWord(unsigned agentId, unsigned guild);
void AgentViewCharSetSummaryWord(unsigned agentId, unsigned guild);
// The professions (broadcast 0x1000001D).
void AgentViewSetProfessions(unsigned agentId, unsigned primary, unsigned secondary);
// The level: shown by a level-up effect, or quietly (broadcast 0x10000014).
void AgentViewSetSummaryByte4(unsigned agentId, unsigned level);
void AgentViewSetSummaryByte4Quiet(unsigned agentId, unsigned level);
void AgentViewSetTeamColor(unsigned agentId, unsigned teamColor);
// The pose variant.
void AgentViewSetSummaryByte7(unsigned agentId, unsigned variant);

// ---- other operations of a character's view (nothing without one) ----
// The guild emblem and team tint on (1) or off (0).
void AgentViewSetTeamTintEnabled(unsigned agentId, unsigned enabled);
// Both null, then new handles (the caller closes them) of the models of
// the view's composite and of its transformation's, when it has them.
void AgentViewGetCharModels(unsigned agentId, HModel* first, HModel* second);
// Null, then a new composite (the caller closes it) made as the view's
// figure stands in the world (its transformation's while transformed,
// with the view's slot items), for a doll to show (doll message 74); the
// doll dresses it as its own, the world figure stays untouched.
void AgentViewCreateCharPreview(unsigned agentId, HComposite* composite);
void AgentViewCharStopAnim(unsigned agentId, uint32_t sequenceId);
// The composite rebuilt from the character client's current data.
void AgentViewCharSetState(unsigned agentId);
// The NPC exclamation model of a kind over the character, or none.
void AgentViewCharUpdateLinks(unsigned agentId, unsigned markerKind);
void AgentViewCharClearLinks(unsigned agentId);
void AgentViewCharSetGlow(unsigned agentId, unsigned glow);
// Into the composite of a kind and back (a warning without a view).
void AgentViewCharBeginTransform(unsigned agentId, uint32_t compositeKind);
void AgentViewCharEndTransform(unsigned agentId);
// A sound of the character (nothing while its previous one plays).
void AgentViewPlayCharSound(unsigned agentId, const wchar_t* file, uint32_t flags);
// The attack interval and its modifier; zero, negative and non-finite
// values are refused (a warning; the old ones kept), as is an agent without
// a view.
void AgentViewCharSetSpeedModifier(unsigned agentId, float interval, float modifier);

// ---- map flags, mannequins, music ----
// Map flag n (below 8) planted at the ground under the point, or removed.
void AgentViewSetMapFlag(unsigned flag, const MapPoint& point);
void AgentViewClearMapFlag(unsigned flag);
// Standing player figures by index: (re)built of an appearance and count
// composite items, removed, placed (three floats of position, two of
// facing).
void AgentViewMannequinSetup(unsigned index, uint32_t appearance, unsigned count, const uint32_t* ids,
                             const uint32_t* colors, const uint32_t* tints);
void AgentViewMannequinRemove(unsigned index);
void AgentViewMannequinSetValue(unsigned index, const float* position, const float* facing);
// The music cue the game server sent (cues 0-22 select a music state).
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
// The trail grid of the footprint module for the world map: width and
// height in size[0] and size[1], one word per cell row by row (see
// AvFootprintGetTrailGrid); null outside the game.
const uint16_t* AgentViewGetMinimapBuffer(unsigned size[2]);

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
// sequence-value getter answers 0: its one caller (the cinematic statement
// that asks for it) reads nothing of the answer, and no value is defined.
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
// Creation over an existing view asserts.  Destroying removes the agent's
// gadget view (logged when it has none).  The others act on the agent's
// gadget view; without one a warning is logged (the launch and the two
// projectile actions are silent).
int AgentViewCreateGadgetView(unsigned agentId, unsigned gadgetDef);
void AgentViewDestroyGadgetView(unsigned agentId);
void AgentViewGadgetQueueAction15(unsigned agentId, const MapPoint& point, float seconds, unsigned effectId,
                                  uint32_t key);
void AgentViewGadgetQueueAction14(unsigned agentId, uint32_t key, uint32_t word);
// The gadget client's definition word of the view's gadget (0 without one).
unsigned AgentViewGetGadgetDef(unsigned agentId);
void AgentViewGadgetLaunch(unsigned agentId);
void AgentViewGadgetSetModelValue(unsigned agentId, unsigned value);
void AgentViewGadgetSetParty(unsigned agentId, uint32_t teamToken);
void AgentViewGadgetPlayAnim(unsigned agentId, uint32_t state);
void AgentViewGadgetPlayAnimB(unsigned agentId, uint32_t state);
void AgentViewGadgetSetFlag(unsigned agentId, bool on);
