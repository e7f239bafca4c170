// View triggers: one queue of timed events on the trigger clock (seconds,
// independent of server time and of the model clock), and the block pools
// of the triggers and of the character views' action and effect records.
#pragma once
#include "qv/agentview/avview.h"

typedef IAgentView::CTrigger AvTrigger;

// Trigger types.  Each has a bit that a character view ORs into its
// m_triggerBits while one of the type is pending in its list (bits 0x1-0x20
// are the animation table's state bits and 0x400 the view's wait bit, so
// the other types take the free bits from 0x800 up), and a flush rule: a
// view's flush fires the types that complete something the character
// must not lose (the end of the combat state, impacts and the end of an
// attack with the effects they release, the end of a hit flash, a
// projectile's arrival, the end of pick-ups, a link object's fade) and
// cancels the sensory or self-renewing ones (the nock, the end of a
// sequence, delayed animations, idle variations, footsteps, a gadget's
// launch, swing sounds, the end of an attack pose).  Ghost and item-drop
// triggers belong to no character view's list; they are marked to fire.
//
//  type                                   bit        flush
//   0 gadget action (execute point)       0x800      fire
//   1 end of the combat state             0x1000     fire
//   2 nock (draw returned)                0x2000     cancel
//   3 end of a sequence                   0x40       cancel
//   4 delayed attack animation            0x100      cancel
//   5 delayed cast animation              0x200      cancel
//   6 impact                              0x4000     fire
//   7 end of an attack                    0x8000     fire
//   8 melee impact                        0x10000    fire
//   9 idle variation                      0x20000    cancel
//  10 footstep                            0x80       cancel
//  11 ghost: final destruction            0x40000    fire
//  12 ghost: start of destruction         0x80000    fire
//  13 end of a hit flash                  0x100000   fire
//  14 projectile arrival                  0x200000   fire
//  15 gadget launch                       0x400000   cancel
//  16 end of pick-ups                     0x800000   fire
//  17 ghost: sequence change              0x1000000  fire
//  18 swing sound                         0x2000000  cancel
//  19 end of an attack pose               0x4000000  cancel
//  20 end of an item's drop               0x8000000  fire
//  21 end of a link object's fade         0x10000000 fire
enum : unsigned {
    TRIGGER_TYPE_GADGET_ACTION = 0,
    TRIGGER_TYPE_COMBAT_END = 1,
    TRIGGER_TYPE_NOCK = 2,
    TRIGGER_TYPE_SEQUENCE_END = 3,
    TRIGGER_TYPE_ATTACK_ANIMATION = 4,
    TRIGGER_TYPE_CAST_ANIMATION = 5,
    TRIGGER_TYPE_IMPACT = 6,
    TRIGGER_TYPE_ATTACK_END = 7,
    TRIGGER_TYPE_MELEE_IMPACT = 8,
    TRIGGER_TYPE_IDLE_VARIATION = 9,
    TRIGGER_TYPE_FOOTSTEP = 10,
    TRIGGER_TYPE_HIT_FLASH_END = 13,
    TRIGGER_TYPE_PROJECTILE_ARRIVAL = 14,
    TRIGGER_TYPE_GADGET_LAUNCH = 15,
    TRIGGER_TYPE_PICKUP_DONE = 16,
    TRIGGER_TYPE_SWING_SOUND = 18,
    TRIGGER_TYPE_ATTACK_POSE_END = 19,
    TRIGGER_TYPE_ITEM_DROP = 20,
    TRIGGER_TYPE_LINK_FADE_END = 21,
    TRIGGER_TYPES = 22,
};
enum : uint32_t {
    TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH = 0x1,
};
struct AvTriggerTypeInfo {
    uint32_t bit;
    uint32_t flags;
};
// The type's row; a type at or past TRIGGER_TYPES reads {0, 0} (logged).
AvTriggerTypeInfo AvTriggerGetTypeInfo(unsigned type);
uint32_t AvTriggerTypeBit(unsigned type);
bool AvTriggerFiresOnFlush(unsigned type);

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
