// One-shot event timers on the context's own millisecond clock; they run at
// the frame event at which they are due.
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "engine/event/eventint.h"

namespace {

void TimerFree(EventTimer* timer) {
    timer->~EventTimer();
    FREE(timer);
}

// seconds * 1000 as a 64-bit integer (truncated), low 32 bits kept.
unsigned SecondsToMs(float seconds) {
    double ms = (double)seconds * 1000.0;
    if (!(ms > -9.0e18 && ms < 9.0e18))    // also NaN
        ms = ms > 0 ? 9.0e18 : 0.0;
    return (unsigned)(uint64_t)(int64_t)ms;
}

}  // namespace

void EventSetTimer(float seconds, EventHandler handler, unsigned param) {
    EventContext* context = EventContextActive();
    ASSERT(context);
    ASSERT(handler);
    if (!context || !handler)
        return;
    EventTimer* timer = new (ALLOC(sizeof(EventTimer), 0)) EventTimer;
    timer->handler = handler;
    timer->param = param;
    timer->start = context->m_contextMs;
    timer->link.SetKey(timer->start + SecondsToMs(seconds));
    context->m_timers.PriQInsert(timer);
}

void EventKillTimer(EventHandler handler, unsigned param) {
    EventContext* context = EventContextActive();
    ASSERT(context);
    if (!context)
        return;
    EventTimerHeap& timers = context->m_timers;
    for (unsigned i = 0; i < timers.Count(); ++i) {
        EventTimer* timer = timers.At(i);
        if (timer->handler == handler && timer->param == param) {
            timers.PriQRemoveAt(i);
            TimerFree(timer);
            return;
        }
    }
}

void EventTimersRun(EventTimerHeap* timers, unsigned now) {
    // The top is read again after every call: a handler may set or kill
    // timers, and one that is already due runs in this same loop.
    while (EventTimer* timer = timers->Top()) {
        if ((int32_t)(timer->link.GetKey() - now) > 0)
            break;
        timers->PriQRemoveAt(0);
        EventHandler handler = timer->handler;
        EventTimerRecord record = {timer->param, (float)(unsigned)(now - timer->start) / 1000.0f};
        TimerFree(timer);

        ASSERT(handler);
        if (!handler)
            continue;
        EventHdr hdr = {0, EVENT_TIMER, sizeof(record), nullptr, nullptr};
        handler(hdr, &record);
    }
}

void EventTimersFree(EventTimerHeap* timers) {
    while (EventTimer* timer = timers->PriQPop())
        TimerFree(timer);
}
