// A drivable time source for tests: the performance counter (1 MHz) and the
// millisecond tick move only when the test moves them.  Every move of the
// tick wakes the timer thread, so timers come due without real waits.
#pragma once
#include <atomic>
#include <stdint.h>

#include "base/os/win32/exe/exetime.h"
#include "base/os/win32/exe/exetimer.h"
#include "support/testsupport.h"

class FakeTime {
public:
    FakeTime(unsigned tick = 1000, uint64_t counter = 1000000) {
        s_tick = tick;
        s_counter = counter;
        s_tickStep = 0;
        m_previous = ExeTimeSetSource(&s_source);
        ExeTimeMoved();
    }
    ~FakeTime() {
        ExeTimeSetSource(m_previous);
        ExeTimeMoved();
    }

    static void SetTick(unsigned tick) {
        s_tick = tick;
        ExeTimeMoved();
    }
    static void AdvanceTick(unsigned ms) {
        s_tick += ms;
        ExeTimeMoved();
    }
    // Advances the tick and waits (in real time) until the timer thread has
    // run every timer due by then.  False when it did not within timeoutMs
    // (also when no timer was ever created).
    static bool Run(unsigned ms, unsigned timeoutMs = 5000) {
        AdvanceTick(ms);
        unsigned now = ExeTimeGetMs();
        return WaitUntil([now] { return ExeTimerCaughtUp(now); }, timeoutMs);
    }
    static void SetCounter(uint64_t counter) { s_counter = counter; }
    static void AdvanceCounterUs(uint64_t us) { s_counter += us; }
    // Every tick read moves the tick on by this many ms (0: it stands still).
    static void SetTickStep(unsigned ms) { s_tickStep = ms; }
    static unsigned Tick() { return s_tick; }

private:
    static int Counter(uint64_t* value) { *value = s_counter; return 1; }
    static int Frequency(uint64_t* value) { *value = 1000000; return 1; }
    static unsigned TickMs() { return s_tick.fetch_add(s_tickStep) + s_tickStep; }

    static inline std::atomic<unsigned> s_tick{0};
    static inline std::atomic<unsigned> s_tickStep{0};
    static inline std::atomic<uint64_t> s_counter{0};
    static inline const ExeTimeSource s_source = {Counter, Frequency, TickMs};
    const ExeTimeSource* m_previous;
};
