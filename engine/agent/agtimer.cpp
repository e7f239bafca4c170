// Timer queues of the agent worlds (see agtimer.h).
#include "engine/agent/agtimer.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agint.h"

CAgentTimerQueue::CAgentTimerQueue()
    : m_advancing(0), m_errorRepsAtTime(0), m_reserved(0), m_heap(0, 64), m_time(0), m_repsAtTime(0) {}

CAgentTimerQueue::~CAgentTimerQueue() {
    m_heap.PriQClear();     // unlinks every element
}

int CAgentTimerQueue::Insert(CAgentTimer* element) {
    if (element->IsLinked()) {
        AssertFail("!priority->IsLinked()", __FILE__, __LINE__);
        return 0;
    }
    // The signed difference stays right when the clock wraps: target 5 at time 0xFFFFFFFB gives a
    // delay of 10. It holds for targets less than 2^31 ms away.
    int delay = (int)(element->GetTargetMs() - m_time);
    if (delay < 0) {
        AssertFail("(int)(timer->GetTargetMs() - m_time) >= 0", __FILE__, __LINE__);
        element->SetKey(m_time);
        delay = 0;
    }
    if (m_errorRepsAtTime && delay == 0) {
        // Thousands of events have run at this time already: what is due
        // again now waits a millisecond, so the clock can move on.
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__,
                    "AgentTimer: more than %u events at time %u; an event due again waits 1 ms",
                    (unsigned)AGENT_TIMER_REPS_LIMIT, m_time);
        element->SetKey(m_time + 1);
        delay = 1;
    }
    m_heap.PriQInsert(element);
    return delay;
}

void CAgentTimerQueue::Remove(unsigned index) {
    m_heap.PriQRemoveAt(index);
}

void CAgentTimerQueue::Schedule(CAgentTimer* element, uint32_t targetMs) {
    if (element->IsLinked())
        m_heap.PriQRemove(element);
    // The key orders the heap, so it changes only while the element is out of it.
    element->SetKey(targetMs);
    Insert(element);
}

// Steps the clock from event to event. At time 100 with 50 ms elapsed and elements due at 120 and
// 170, the clock stops at 120 to run the first, ends at 150 and, if nothing nearer was added,
// returns 20. A refused call returns -1, just as an empty queue does.
int CAgentTimerQueue::Advance(uint32_t elapsedMs) {
    if ((int)elapsedMs < 0) {
        AssertFail("(int)elapsedMs >= 0", __FILE__, __LINE__);
        return -1;
    }
    if (m_advancing) {
        AssertFail("!m_advancing", __FILE__, __LINE__);
        return -1;
    }
    m_advancing = 1;
    uint32_t left = elapsedMs;
    for (;;) {
        // Flushed on every pass and before the top is read: delivering a removal deletes agents,
        // which are themselves timer elements, so a top fetched earlier could be gone.
        if (AgentContext* context = AgentGetContext())
            context->notifyQueue.Flush();
        CAgentTimer* top = m_heap.Top();
        if (!top)
            break;
        const int delay = (int)(top->GetTargetMs() - m_time);
        if (delay <= 0) {
            // Due now (a negative delay only after a damaged insert).
            ++m_repsAtTime;
            // Set before the handler runs, so from the 3072nd event on, whatever the handler
            // inserts for this same time is already pushed back 1 ms.
            m_errorRepsAtTime = m_repsAtTime >= AGENT_TIMER_REPS_LIMIT;
            // The handler may delete top, so the check after it first compares the pointer with
            // the heap's current top and reads the element only if they match.
            top->OnTimerDue(m_time);
            // An element that left itself due at this time after the limit
            // waits 1 ms instead of running again and again.
            if (m_errorRepsAtTime && m_heap.Top() == top && (int)(top->GetTargetMs() - m_time) <= 0) {
                LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__,
                            "AgentTimer: an event stays due at time %u; it waits 1 ms", m_time);
                m_heap.PriQRemoveAt(0);
                top->SetKey(m_time + 1);
                m_heap.PriQInsert(top);
            }
            continue;
        }
        // An element due exactly at the end of the elapsed time still runs in this call.
        if ((uint32_t)delay > left)
            break;
        // The clock moves before the handler runs, so the handler sees its own due time as the
        // queue's time.
        m_time += (uint32_t)delay;
        left -= (uint32_t)delay;
        m_repsAtTime = 0;
        m_errorRepsAtTime = 0;
        top->OnTimerDue(m_time);
    }
    // With no time left the repeat counters survive, so a series of Advance(0) calls still adds up
    // to the limit.
    if (left) {
        m_time += left;
        m_repsAtTime = 0;
        m_errorRepsAtTime = 0;
    }
    m_advancing = 0;
    if (CAgentTimer* top = m_heap.Top()) {
        const int delay = (int)(top->GetTargetMs() - m_time);
        ASSERT_MSG(delay, "delay");
        return delay;
    }
    return -1;
}

void CAgentTimerQueue::SetTime(uint32_t time) {
    // Unsigned wrap-around makes this work backwards too: going from 1000 to 400 turns a key of
    // 1250 into 650, still 250 ms ahead.
    const uint32_t shift = time - m_time;
    // Adding the same amount to every key keeps the heap's order.
    for (unsigned i = 0; i < m_heap.Count(); ++i) {
        CAgentTimer* element = m_heap.At(i);
        element->SetKey(element->GetTargetMs() + shift);
    }
    m_time = time;
    m_reserved = 1;
    m_repsAtTime = 0;
    m_errorRepsAtTime = 0;
}

void AgentTimerSchedule(CAgentTimer* element, uint32_t targetMs) {
    AgentContext* context = AgentGetContext();
    if (!context || !element)
        return;
    // An element in no queue goes to the sync world; a linked one is looked up by its heap,
    // because Schedule must remove it from the queue that holds it.
    CAgentTimerQueue* queue = &context->world[WORLD_SYNC].timerQueue;
    if (element->IsLinked()) {
        for (AgentWorld& world : context->world) {
            if (element->Owner() == &world.timerQueue.m_heap)
                queue = &world.timerQueue;
        }
    }
    if ((int)(targetMs - queue->GetTime()) < 0) {
        // Item timers carry server times, which may already have passed.
        LogMsg(LOG_SEVERITY_WARNING, "AgentTimerSchedule: target %u before the time %u; runs at once", targetMs,
               queue->GetTime());
        targetMs = queue->GetTime();
        queue->Schedule(element, targetMs);
        // Advance(0) runs everything due now, not just this element, which its handler may have
        // deleted by the time this returns. Inside a running advance the loop picks the element up
        // itself.
        if (!queue->m_advancing)
            queue->Advance(0);
        return;
    }
    // A target equal to the current time lands here and waits for the next pass of an advance.
    queue->Schedule(element, targetMs);
}

void AgentTimerSetTime(unsigned world, uint32_t time) {
    AgentContext* context = AgentGetContext();
    if (context && world < AGENT_WORLDS)
        context->world[world].timerQueue.SetTime(time);
}

int AgentTimerAdvance(unsigned world, uint32_t elapsedMs) {
    AgentContext* context = AgentGetContext();
    if (!context || world >= AGENT_WORLDS)
        return -1;
    return context->world[world].timerQueue.Advance(elapsedMs);
}

uint32_t AgentTimerGetTime(unsigned world) {
    AgentContext* context = AgentGetContext();
    return context && world < AGENT_WORLDS ? context->world[world].timerQueue.GetTime() : 0;
}
