// Timer service: timer procedures called at their due times on the thread
// "ExeTimer", each with its timer's property context current.
#pragma once

struct PropContext;
struct ExeTimerRec;

// Timer procedure: returns the next delay in ms: -1 = stop, 0 or more = run
// again after that many ms, any other negative value = after 120000 ms.
typedef int (*ExeTimerProc)(void* param);

enum : unsigned { TIMER_FLAG_ONLY_EARLIER = 0x1 };   // TimerSet
enum : unsigned { TIMER_FLAG_WAIT = 0x1 };           // TimerDestroy

// Creates a timer (first delay -1: created stopped); *timer is set before the
// procedure can first run.
void TimerCreate(ExeTimerRec** timer, ExeTimerProc proc, int firstDelayMs, void* param,
                 PropContext* context);
// Reschedules.  Delay -1 stops the timer unless TIMER_FLAG_ONLY_EARLIER is set;
// with that flag a queued timer is only ever moved earlier.
void TimerSet(ExeTimerRec* timer, int delayMs, unsigned flags);
// Unschedules and frees the timer; TIMER_FLAG_WAIT also waits until its
// procedure no longer runs (never from the timer's own procedure).
void TimerDestroy(ExeTimerRec* timer, unsigned flags);
// Makes the timer thread read the clock again now (ExeTimeMoved).
void ExeTimerWake();
// True once the timer thread has run every timer due at timeMs (a reading
// of ExeTimeGetMs) and waits for a later one; false while it has not yet
// looked at a clock that far on, or while it does not run.
bool ExeTimerCaughtUp(unsigned timeMs);
// Stops the timer service at process exit.
void ExeTimerShutdown(unsigned timeoutMs);
