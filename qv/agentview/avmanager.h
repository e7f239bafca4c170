// The agent-view manager: the views by AgentId and the lists of character
// views and of all other views.
//
// Present so far: the view table and the lists.  Placing views in the map
// partition, the label masks, the per-frame update and the model collection
// come with the rest of the manager.
#pragma once
#include "base/rtl/array.h"
#include "qv/agentview/avview.h"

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
