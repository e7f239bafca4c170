// Timer service: the thread "ExeTimer" and its heap of timer procedures.
#include "base/os/win32/exe/exetimer.h"

#include <windows.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/exe/exetime.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/priqueue.h"
#include "base/rtl/prop.h"

struct ExeTimerRec {
    CPriQueueLink priority;         // key: due time (ms of ExeTimeGetMs)
    ExeTimerProc proc;
    void* param;
    PropContext* context;
    TLink<ExeTimerRec> deleteLink;
    bool warned;
};

namespace {

enum : int { TIMER_STOP = -1, TIMER_REPAIRED_DELAY = 120000 };

struct TimersLock {
    CRITICAL_SECTION cs;
    TimersLock() { InitializeCriticalSection(&cs); }
    ~TimersLock() { DeleteCriticalSection(&cs); }
};

TimersLock s_timersLock;
TPriQueue<ExeTimerRec> s_timerProcs(LINK_OFFSET(ExeTimerRec, priority), 16);
TList<ExeTimerRec> s_deleteTimers(LINK_OFFSET(ExeTimerRec, deleteLink));
ExeTimerProc volatile s_runningTimerProc;
HANDLE s_timerThread;
// The thread sleeps on a condition variable of the timers lock: waking it is
// then no round trip to the system (under Wine an event is one to its
// server), which matters to timers made due for every arriving packet.
CONDITION_VARIABLE s_wakeCondition = CONDITION_VARIABLE_INIT;
bool s_wakeWanted;                  // a wake not yet seen by the thread
volatile bool s_running;
unsigned s_idleSince;               // the clock of the thread's latest wait
bool s_idleValid;

void Lock() { EnterCriticalSection(&s_timersLock.cs); }
void Unlock() { LeaveCriticalSection(&s_timersLock.cs); }

unsigned Due(const ExeTimerRec* timer) { return timer->priority.m_key; }
bool AtTop(const ExeTimerRec* timer) { return s_timerProcs.Top() == timer; }

// Repairs a negative delay (other than -1) to 120000 ms, warning once per timer.
int RepairDelay(ExeTimerRec* timer, int delay) {
    if (delay >= 0)
        return delay;
    if (!timer->warned) {
        timer->warned = true;
        LogMsg(LOG_SEVERITY_WARNING, "ExeTimer: negative sleep from %p", (void*)timer->proc);
    }
    return TIMER_REPAIRED_DELAY;
}

// Queues a timer that is not queued.
void Insert(ExeTimerRec* timer, unsigned due) {
    timer->priority.m_key = due;
    s_timerProcs.PriQInsert(timer);
}

// Moves a queued timer to a new due time.
void Rekey(ExeTimerRec* timer, unsigned due) {
    if (Due(timer) == due)
        return;
    s_timerProcs.PriQRemove(timer);
    Insert(timer, due);
}

void FreeTimer(ExeTimerRec* timer) {
    timer->~ExeTimerRec();      // takes it out of the heap when still queued
    FREE(timer);
}

// Frees the timers handed to TimerDestroy; timers lock held.
void FreeDeletedTimers() {
    while (ExeTimerRec* timer = s_deleteTimers.Head()) {
        s_deleteTimers.Unlink(timer);
        s_timerProcs.PriQRemove(timer);
        FreeTimer(timer);
    }
}

unsigned ExeTimerThread(ExeThreadRec*) {
    for (;;) {
        DWORD wait = INFINITE;
        Lock();
        unsigned now = ExeTimeGetMs();
        for (;;) {
            FreeDeletedTimers();
            ExeTimerRec* timer = s_timerProcs.Top();
            if (!timer)
                break;
            int remaining = (int)(Due(timer) - now);
            if (remaining > 0) {
                wait = (DWORD)remaining;
                break;
            }

            s_timerProcs.PriQRemoveAt(0);
            s_runningTimerProc = timer->proc;
            Unlock();
            PropContextSet(timer->context);
            int result = timer->proc(timer->param);
            s_runningTimerProc = nullptr;
            PropContextSet(nullptr);
            Lock();
            now = ExeTimeGetMs();

            if (result == TIMER_STOP)
                continue;
            unsigned due = now + (unsigned)RepairDelay(timer, result);
            if (timer->priority.IsLinked()) {
                // The procedure re-queued its own timer: the earlier time wins.
                if ((int)(Due(timer) - due) > 0)
                    Rekey(timer, due);
            } else {
                Insert(timer, due);
            }
        }
        s_idleSince = now;
        s_idleValid = true;
        if (!s_wakeWanted && s_running)
            SleepConditionVariableCS(&s_wakeCondition, &s_timersLock.cs, wait);
        s_wakeWanted = false;
        bool running = s_running;
        Unlock();
        if (!running)
            return 0;
    }
}

// Wakes the thread; timers lock held.
void WakeLocked() {
    s_wakeWanted = true;
    WakeConditionVariable(&s_wakeCondition);
}

}  // namespace

void TimerCreate(ExeTimerRec** out, ExeTimerProc proc, int firstDelayMs, void* param,
                 PropContext* context) {
    ASSERT(out);
    ASSERT(proc);
    if (!out || !proc)
        return;
    void* block = ALLOC(sizeof(ExeTimerRec), MEM_FLAG_ZERO);
    if (!block) {
        *out = nullptr;
        return;
    }
    ExeTimerRec* timer = new (block) ExeTimerRec;
    timer->proc = proc;
    timer->param = param;
    timer->context = context;
    timer->warned = false;
    unsigned due = ExeTimeGetMs() + (unsigned)firstDelayMs;
    timer->priority.m_key = due;
    *out = timer;

    Lock();
    if (!s_running) {
        s_running = true;
        s_wakeWanted = false;
        s_timerThread = ThreadCreate(ExeTimerThread, nullptr, L"ExeTimer");
    }
    if (firstDelayMs != TIMER_STOP)
        Insert(timer, due);
    if (AtTop(timer))
        WakeLocked();
    Unlock();
}

void TimerSet(ExeTimerRec* timer, int delayMs, unsigned flags) {
    ASSERT(timer);
    if (!timer)
        return;
    Lock();
    if (delayMs == TIMER_STOP) {
        if (!(flags & TIMER_FLAG_ONLY_EARLIER))
            s_timerProcs.PriQRemove(timer);
        Unlock();
        return;
    }
    unsigned due = ExeTimeGetMs() + (unsigned)RepairDelay(timer, delayMs);
    if (!timer->priority.IsLinked())
        Insert(timer, due);
    else if (!(flags & TIMER_FLAG_ONLY_EARLIER) || (int)(due - Due(timer)) <= 0)
        Rekey(timer, due);
    if (AtTop(timer) && s_running)
        WakeLocked();
    Unlock();
}

void TimerDestroy(ExeTimerRec* timer, unsigned flags) {
    ASSERT(timer);
    if (!timer)
        return;
    ASSERT(!timer->deleteLink.IsLinked());
    if (timer->deleteLink.IsLinked())
        return;
    ExeTimerProc proc = timer->proc;    // the record may be freed once listed
    Lock();
    s_deleteTimers.LinkTail(timer);
    Unlock();
    if (flags & TIMER_FLAG_WAIT) {
        AssertCanWait();
        while (s_runningTimerProc == proc)
            Sleep(1);
    }
}

void ExeTimerWake() {
    Lock();
    // A clock set back would leave the latest reading ahead of it: only a
    // scan after this wake counts for ExeTimerCaughtUp.
    s_idleValid = false;
    if (s_running)
        WakeLocked();
    Unlock();
}

bool ExeTimerCaughtUp(unsigned timeMs) {
    Lock();
    bool caughtUp = s_running && s_idleValid && (int)(s_idleSince - timeMs) >= 0;
    Unlock();
    return caughtUp;
}

void ExeTimerShutdown(unsigned timeoutMs) {
    Lock();
    s_running = false;
    s_idleValid = false;
    HANDLE thread = s_timerThread;
    s_timerThread = nullptr;
    if (thread)
        WakeLocked();
    Unlock();
    if (thread) {
        WaitForSingleObject(thread, timeoutMs);
        CloseHandle(thread);
    }
    Lock();
    FreeDeletedTimers();
    ASSERT_MSG(!s_timerProcs.Top(), "!s_timerProcs.Root()");
    Unlock();
    ExeAssertNoIdleProcs();
}
