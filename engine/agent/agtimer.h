// Timer queues of the agent worlds: each world's clock and the ordered
// running of what is due on it.
//
// A timer element sits in at most one queue's heap, ordered by its target
// time compared with wrap-around, ties by the element's tie word (an agent
// keeps its AgentId there: smaller ids run first).  An advance first
// delivers the queued notifications, then runs the top element while it is
// due, re-reading the top after every run (a run may insert, move or delete
// elements, itself included).  The sync world's queue is also the server
// clock of other client modules: they derive their own elements from
// CAgentTimer and schedule them with AgentTimerSchedule.
#pragma once
#include <stdint.h>
#include "base/rtl/priqueue.h"

class CAgentTimer : public TPriQueueLink<uint32_t> {
public:
    CAgentTimer() : m_timerTie(0) {}
    // The base takes a still-queued element out of its queue.
    virtual ~CAgentTimer() {}
    // Runs when the queue's clock reaches the target time.  The element is
    // still in the queue: it reschedules or removes itself.
    virtual void OnTimerDue(uint32_t time) = 0;

    uint32_t GetTargetMs() const { return m_key; }

    // Order among elements due at the same time (smaller first).
    uint32_t m_timerTie;
};

struct AgentTimerOrder {
    typedef uint32_t Key;
    template <class T>
    static bool Precedes(const T* a, Key keyA, const T* b, Key keyB) {
        const int32_t diff = (int32_t)(keyA - keyB);
        if (diff)
            return diff < 0;
        return a->m_timerTie < b->m_timerTie;
    }
};

class CAgentTimerQueue {
public:
    CAgentTimerQueue();
    ~CAgentTimerQueue();

    uint32_t GetTime() const { return m_time; }
    unsigned Count() const { return m_heap.Count(); }
    CAgentTimer* Top() const { return m_heap.Top(); }

    // Pushes an element that is in no queue; returns its delay.
    int Insert(CAgentTimer* element);
    // Removes the element at a heap position.
    void Remove(unsigned index);
    // Gives the element a new target time in this queue.
    void Schedule(CAgentTimer* element, uint32_t targetMs);
    // Runs what is due within the elapsed time and moves the clock.  Returns
    // the delay to the next element, or -1 when the queue is empty.
    int Advance(uint32_t elapsedMs);
    // Moves the clock to the time; pending elements keep their delays.
    void SetTime(uint32_t time);

    uint32_t m_advancing;
    uint32_t m_errorRepsAtTime;     // many events ran without the clock moving
    uint32_t m_reserved;            // 1 after a time set
    TPriQueue<CAgentTimer, AgentTimerOrder> m_heap;
    uint32_t m_time;
    uint32_t m_repsAtTime;          // events run at the current time
};

enum : unsigned {
    // After this many events at one time, anything due again at that time
    // waits 1 ms (an element that keeps rescheduling itself at the current
    // time would otherwise hold the clock forever).
    AGENT_TIMER_REPS_LIMIT = 3072,
};

// Schedules an element of a client module on the sync world's clock (or
// moves it within the queue it is in).  A target already past runs at once.
void AgentTimerSchedule(CAgentTimer* element, uint32_t targetMs);
// Sets a world's clock (pending elements keep their remaining delays).
void AgentTimerSetTime(unsigned world, uint32_t time);
// Advances a world's clock; the delay to its next element or -1.
int AgentTimerAdvance(unsigned world, uint32_t elapsedMs);
// A world's clock.
uint32_t AgentTimerGetTime(unsigned world);
