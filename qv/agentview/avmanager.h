// The agent-view manager: the views by AgentId, the lists of character
// views and of all other views, the partition of the map they sit in, the
// frame's update and model collection, the focus and the label masks.
#pragma once
#include "base/rtl/array.h"
#include "engine/map/mapparams.h"
#include "qv/agentview/avview.h"

// The layer's lifetime (entering and leaving the game view).
void AgentViewInitialize();
void AgentViewShutdown();

// The agent's view, or null (also for ids past the table).
IAgentView* ManagerFindAgent(unsigned agentId);
IAgentView* ManagerFindCharAgent(unsigned agentId);
IAgentView* ManagerFindGadgetAgent(unsigned agentId);
IAgentView* ManagerFindItemAgent(unsigned agentId);

// Stores the view at its agent id (growing the table to id + 1) and lists
// it.  A view of agent 0, of an id at or past the agent-id limit, or of an
// agent that already has a view is refused with a log line (false).
bool ManagerRegisterView(IAgentView* view);
// Flushes the view's actions, unlists it, clears its entry (trimming
// trailing empty entries) and deletes it.
void ManagerRemoveView(IAgentView* view);
// Removes every view (the layer's shutdown).
void ManagerRemoveAllViews();

// Table count (agent id of the last view + 1, or 0).
unsigned ManagerTableCount();

// Character views in their alert state (the combat music asks whether any
// is).  Releasing at 0 asserts and leaves the count at 0.
void ManagerAlertAdd();
void ManagerAlertRelease();
bool ManagerAnyAlert();

// Manager flags: 0x1 cinematic mode, 0x4 the camera does not follow the
// player's own character.
enum : unsigned {
    MANAGER_FLAG_CINEMATIC = 0x1,
    MANAGER_FLAG_NOT_PLAYER_CAMERA = 0x4,
};
void ManagerSetFlags(unsigned bits);
void ManagerClearFlags(unsigned bits);
unsigned ManagerTestFlags(unsigned bits);
bool AgentViewIsCinematicMode();
// The mission client's observer bit, or the camera following another
// agent than the player's own.
bool ManagerIsObserving();

// The game view's hook object (only its presence is read).
void AgentViewSetSelectHook(void* hook);
void* ManagerGetSelectHook();

// The view type of the agent's view, 0 without one.
unsigned AgentViewGetType(unsigned agentId);
// Whether the agent's view matches the mask (false without a view).
bool AgentViewTestFlag(unsigned agentId, unsigned mask);
// Appends, in table order, the agent of every view matching the mask.
void AgentViewEnumAgents(unsigned mask, TArray<unsigned>* agents);

// The point the views measure nearness from (the focus agent's position or
// the focus marker's point).
void ManagerSetReferencePoint(const MathVec3& point);
MathVec3 ManagerGetReferencePoint();

// The frame: nothing for 0 seconds; else the agent engine's update, the
// modules' steps, the triggers, the views and the selection timer.
void AgentViewUpdate(float elapsed);
// Every deferred model closed, then every view updated in table order.
void ManagerUpdateViews(float elapsed);
// A model handle to close at the start of the next update.
void ManagerDeferRelease(HModel model);
unsigned ManagerDeferredCount();

// Global UI message: the agent's view is gone (agent id).
enum : unsigned {
    AV_UI_VIEW_DESTROYED = 0x10000008,
};
// Removes the agent's character view when it has one; always broadcasts
// AV_UI_VIEW_DESTROYED.
void AgentViewDestroyView(unsigned agentId);

// The masks by which views carry 0x400 (label always shown) and 0x1000
// (label shown while near); nothing happens when the mask is unchanged.
void AgentViewSetLabelMask(unsigned mask);
void AgentViewSetNearLabelMask(unsigned mask);
// Applies both masks to one view.
void ManagerApplyLabelMasks(IAgentView* view);

// The partition over the map rectangle (views are placed in it while it
// exists; a map without a rectangle leaves them unpartitioned).
void ManagerPartitionCreate(const MapRect& rect);
void ManagerPartitionDestroy();
// Appends the agents of the views in the chunks the rectangle covers whose
// TestFlags matches the mask (each once).
void AgentViewCollectVisible(const PartitionRect& rect, unsigned mask, TArray<unsigned>* agents);
// Whether this frame's visibility query reached the view; ManagerMarkVisible
// marks one as reached (for views drawn without a map's visibility).
bool ManagerIsVisibleThisFrame(const IAgentView* view);
void ManagerMarkVisible(IAgentView* view);
// The views under the pick ray (flag 0x8).
TArray<IAgentView*>& ManagerUnderRay();
void ManagerRemoveUnderRay(IAgentView* view);
// The models the views collected this frame (owned until the next
// collection); each view knows its first index and count.
const TArray<HGrModel>& ManagerPickModels();
// The views' models of the frame, appended to the render array; returns
// the count added.
unsigned ManagerCollectModels(float elapsed, TArray<HGrModel>* render);
// The frame's models of the whole layer; first and count name the views'.
void AgentViewCollectEffects(float elapsed, TArray<HGrModel>* render, unsigned* first, unsigned* count);

// The focus: the agent the camera follows (0 = none) or the map marker.
unsigned ManagerGetFocusAgent();
void ManagerSetFocus(unsigned agentId, uint32_t markerId);
// The focus agent when it has a view, else 0.
unsigned AgentViewGetSelectedAgent();
// The focus marker.
uint32_t AgentViewGetManagerValue();
