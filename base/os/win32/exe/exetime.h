// Millisecond clocks of the platform layer: the process-wide tick, the
// wall-clock file time and the smoothed per-worker clock.
#pragma once
#include <stdint.h>

// Process-wide millisecond tick (32-bit, wraps).  Its start is offset so that
// the first readings lie within 65536 ms below a 32-bit wrap point: every user
// compares times by signed difference.
unsigned ExeTimeGetMs();
// UTC file time (100 ns units since 1601) of the system clock.
uint64_t ExeTimeGetFileTime();

// The one time source of the platform layer: the performance counter and the
// multimedia millisecond tick.  Production code always reads through it;
// tests may install a source of their own (null restores the system's).
// Returns the previous source.
// The counter functions return 0 when the counter cannot be read.
struct ExeTimeSource {
    int (*perfCounter)(uint64_t* value);
    int (*perfFrequency)(uint64_t* value);
    unsigned (*tickMs)();
};
const ExeTimeSource* ExeTimeSetSource(const ExeTimeSource* source);
int ExeTimeQueryPerfCounter(uint64_t* value);
int ExeTimeQueryPerfFrequency(uint64_t* value);
// A source that moves in jumps (a test's clock) calls this after each move:
// the timer service reads the time again at once instead of waiting out the
// real delay it computed from the old reading.
void ExeTimeMoved();

// Smoothed millisecond clock: follows the performance counter and uses the
// tick only to catch drift above 100 ms.  One per worker thread, not shared.
struct ExeClock {
    uint64_t frequency;
    uint64_t baseCounter;
    unsigned baseMs;
    unsigned lastMs;
};
void ExeClockInit(ExeClock* clock);
unsigned ExeClockGet(ExeClock* clock);
