// View triggers: one queue of timed events on the trigger clock (seconds,
// independent of server time and of the model clock), and the block pools
// of the triggers and of the character views' action and effect records.
#pragma once
#include "qv/agentview/avview.h"

typedef IAgentView::CTrigger AvTrigger;

// Sets the trigger clock to 0 (the layer's initialisation).
void AvTriggerReset();
double AvTriggerGetClock();

// A new queued trigger firing delay seconds from now: for the view of an
// agent (its OnTrigger), or calling a procedure (agent id 0).
AvTrigger* AvTriggerCreateForAgent(unsigned type, float delay, uint32_t value, void* object, unsigned agentId);
AvTrigger* AvTriggerCreateWithProc(unsigned type, float delay, uint32_t value, void* object,
                                   IAgentView::TriggerProc proc);

// Advances the clock and fires every due trigger, earliest first.
void AvTriggerUpdate(float elapsed);
// Fires a trigger now, whatever its time, and frees it.
void AvTriggerFire(AvTrigger* trigger);
// Takes a trigger out of the queue and its owner's list and frees it; a
// trigger that is firing is left to the firing code, which frees it.
void AvTriggerCancel(AvTrigger* trigger);
// Takes a trigger out of the queue and its owner's list, not freeing it.
void AvTriggerUnlink(AvTrigger* trigger);
// Frees every queued trigger without firing it, and the trigger pool.
void AvTriggerShutdown();
// Number of queued triggers, and the one due first (null when none).
unsigned AvTriggerCount();
AvTrigger* AvTriggerTop();

// Action and effect records, self-linked when taken; freeing unlinks them
// (an action first lets go of its anchored effects).
IAgentView::ActionChar* AvActionCharAlloc();
void AvActionCharFree(IAgentView::ActionChar* action);
IAgentView::EffectChar* AvEffectCharAlloc();
void AvEffectCharFree(IAgentView::EffectChar* effect);
// Releases both record pools (the layer's shutdown).
void AvActionPoolsClear();
