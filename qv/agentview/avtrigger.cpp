// View triggers and the action record pools.
#include "qv/agentview/avtrigger.h"

#include <new>

#include "base/rtl/blockpool.h"
#include "base/rtl/log.h"
#include "qv/agentview/avmanager.h"

namespace {

// Earlier fire time on top; equal times keep the one already queued above.
struct TriggerFireOrder {
    typedef float Key;
    template <class T>
    static bool Precedes(const T*, Key keyA, const T*, Key keyB) { return keyA < keyB; }
};

typedef TPriQueue<AvTrigger, TriggerFireOrder> TriggerQueue;

// The pools come first so that the queue, destroyed before them at exit,
// never reads a freed block.
CBlockPool s_triggerPool;
CBlockPool s_actionPool;
CBlockPool s_effectPool;
double s_clock;
TriggerQueue s_queue(LINK_OFFSET(AvTrigger, queueLink), 16);

AvTrigger* TriggerCreate(unsigned type, float delay, uint32_t value, void* object) {
    void* block = BlockPoolAlloc(&s_triggerPool, sizeof(AvTrigger), "IAgentView::CTrigger");
    if (!block)
        return nullptr;
    AvTrigger* trigger = new (block) AvTrigger();
    trigger->agentId = 0;
    trigger->fired = 0;
    trigger->type = type;
    trigger->proc = nullptr;
    trigger->value = value;
    trigger->object = object;
    trigger->actions.SetLinkOffset(LINK_OFFSET(IAgentView::ActionChar, triggerLink));
    trigger->queueLink.SetKey((float)s_clock + delay);
    s_queue.PriQInsert(trigger);
    return trigger;
}

// Out of the queue and the owner's list, its actions let go, its block
// returned.
void TriggerFree(AvTrigger* trigger) {
    s_queue.PriQRemove(trigger);
    trigger->ownerLink.Unlink();
    trigger->actions.UnlinkAll();
    trigger->~CTrigger();
    BlockPoolFree(&s_triggerPool, trigger);
}

}  // namespace

// Indexed by trigger type (the table in avtrigger.h).
static const AvTriggerTypeInfo AV_TRIGGER_TYPES[TRIGGER_TYPES] = {
    {0x800, TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH},      {0x1000, TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH},
    {0x2000, 0},                                   {0x40, 0},
    {0x100, 0},                                    {0x200, 0},
    {0x4000, TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH},     {0x8000, TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH},
    {0x10000, TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH},    {0x20000, 0},
    {0x80, 0},                                     {0x40000, TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH},
    {0x80000, TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH},    {0x100000, TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH},
    {0x200000, TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH},   {0x400000, 0},
    {0x800000, TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH},   {0x1000000, TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH},
    {0x2000000, 0},                                {0x4000000, 0},
    {0x8000000, TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH},  {0x10000000, TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH},
};

AvTriggerTypeInfo AvTriggerGetTypeInfo(unsigned type) {
    if (type >= TRIGGER_TYPES) {
        LogMsg(LOG_SEVERITY_WARNING, "AvTriggerGetTypeInfo(%u): no such trigger type", type);
        return AvTriggerTypeInfo{0, 0};
    }
    return AV_TRIGGER_TYPES[type];
}

uint32_t AvTriggerTypeBit(unsigned type) {
    return AvTriggerGetTypeInfo(type).bit;
}

bool AvTriggerFiresOnFlush(unsigned type) {
    return (AvTriggerGetTypeInfo(type).flags & TRIGGER_TYPE_FLAG_FIRE_ON_FLUSH) != 0;
}

void AvTriggerReset() {
    s_clock = 0.0;
}

double AvTriggerGetClock() {
    return s_clock;
}

AvTrigger* AvTriggerCreateForAgent(unsigned type, float delay, uint32_t value, void* object, unsigned agentId) {
    AvTrigger* trigger = TriggerCreate(type, delay, value, object);
    if (trigger)
        trigger->agentId = agentId;
    return trigger;
}

AvTrigger* AvTriggerCreateWithProc(unsigned type, float delay, uint32_t value, void* object,
                                   IAgentView::TriggerProc proc) {
    AvTrigger* trigger = TriggerCreate(type, delay, value, object);
    if (trigger)
        trigger->proc = proc;
    return trigger;
}

void AvTriggerFire(AvTrigger* trigger) {
    trigger->fired = 1;
    if (trigger->agentId) {
        if (IAgentView* view = ManagerFindAgent(trigger->agentId))
            view->OnTrigger(trigger);
    } else if (trigger->proc) {
        trigger->proc(trigger);
    }
    TriggerFree(trigger);
}

void AvTriggerUpdate(float elapsed) {
    s_clock += elapsed;
    // The top is read again after each firing: receivers may create and
    // cancel triggers.
    for (;;) {
        AvTrigger* top = s_queue.Top();
        if (!top || top->FireTime() > s_clock)
            break;
        AvTriggerFire(top);
    }
}

void AvTriggerUnlink(AvTrigger* trigger) {
    s_queue.PriQRemove(trigger);
    trigger->ownerLink.Unlink();
}

void AvTriggerCancel(AvTrigger* trigger) {
    if (trigger->fired) {
        AvTriggerUnlink(trigger);
        return;
    }
    TriggerFree(trigger);
}

void AvTriggerShutdown() {
    while (AvTrigger* top = s_queue.Top())
        TriggerFree(top);
    BlockPoolClear(&s_triggerPool);
}

unsigned AvTriggerCount() {
    return s_queue.Count();
}

AvTrigger* AvTriggerTop() {
    return s_queue.Top();
}

IAgentView::ActionChar* AvActionCharAlloc() {
    void* block = BlockPoolAlloc(&s_actionPool, sizeof(IAgentView::ActionChar), "IAgentView::ActionChar");
    if (!block)
        return nullptr;
    IAgentView::ActionChar* action = new (block) IAgentView::ActionChar();
    action->effects.SetLinkOffset(LINK_OFFSET(IAgentView::EffectChar, effectLink));
    return action;
}

void AvActionCharFree(IAgentView::ActionChar* action) {
    action->effects.UnlinkAll();
    action->queueLink.Unlink();
    action->sequenceLink.Unlink();
    action->triggerLink.Unlink();
    action->~ActionChar();
    BlockPoolFree(&s_actionPool, action);
}

IAgentView::EffectChar* AvEffectCharAlloc() {
    void* block = BlockPoolAlloc(&s_effectPool, sizeof(IAgentView::EffectChar), "IAgentView::EffectChar");
    if (!block)
        return nullptr;
    return new (block) IAgentView::EffectChar();
}

void AvEffectCharFree(IAgentView::EffectChar* effect) {
    effect->queueLink.Unlink();
    effect->effectLink.Unlink();
    effect->~EffectChar();
    BlockPoolFree(&s_effectPool, effect);
}

void AvActionPoolsClear() {
    BlockPoolClear(&s_actionPool);
    BlockPoolClear(&s_effectPool);
}
