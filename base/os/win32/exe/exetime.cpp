// Millisecond clocks of the platform layer.
#include "base/os/win32/exe/exetime.h"

#include <windows.h>
#include <mmsystem.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exetimer.h"

// ---- time source --------------------------------------------------------------
static int SysPerfCounter(uint64_t* value) {
    LARGE_INTEGER v;
    BOOL result = QueryPerformanceCounter(&v);
    *value = result ? (uint64_t)v.QuadPart : 0;
    return result;
}
static int SysPerfFrequency(uint64_t* value) {
    LARGE_INTEGER v;
    BOOL result = QueryPerformanceFrequency(&v);
    *value = result ? (uint64_t)v.QuadPart : 0;
    return result;
}
static unsigned SysTickMs() { return timeGetTime(); }

static const ExeTimeSource s_systemSource = {SysPerfCounter, SysPerfFrequency, SysTickMs};
// Constant-initialized, so it is already usable when StartOffset runs during static
// initialization.
static const ExeTimeSource* volatile s_source = &s_systemSource;

// The start offset is not computed again for a new source, so ExeTimeGetMs jumps by the difference
// between the two ticks.
const ExeTimeSource* ExeTimeSetSource(const ExeTimeSource* source) {
    if (!source)
        source = &s_systemSource;
    return (const ExeTimeSource*)InterlockedExchangePointer((void* volatile*)&s_source,
                                                             (void*)source);
}

int ExeTimeQueryPerfCounter(uint64_t* value) { return s_source->perfCounter(value); }
int ExeTimeQueryPerfFrequency(uint64_t* value) { return s_source->perfFrequency(value); }

void ExeTimeMoved() { ExeTimerWake(); }

// ---- process tick -------------------------------------------------------------
static volatile LONG s_startOffset;   // odd once set

static unsigned StartOffset() {
    LONG offset = s_startOffset;
    if (offset)
        return (unsigned)offset;
    unsigned t = s_source->tickMs();
    // Bit 7 of the tick picks which wrap lies ahead: clear gives 0xFFFFxxxx, near the unsigned
    // one, set gives 0x7FFFxxxx, near the signed one.
    unsigned x = 0x7FFF0000u | (t & 0xFFFFu) | ((t & 0x80u) ? 0u : 0x80000000u);
    // The low bit keeps the offset from being 0, which means not yet set. A tick of 0x00012345
    // gives x = 0xFFFF2345 and offset 0xFFFE0001, so the first reading is 0xFFFF2346.
    unsigned computed = (x - t) | 1u;
    // Threads racing here all end up with the offset stored first.
    LONG prev = InterlockedCompareExchange(&s_startOffset, (LONG)computed, 0);
    return prev ? (unsigned)prev : computed;
}

unsigned ExeTimeGetMs() {
    unsigned offset = StartOffset();
    return s_source->tickMs() + offset;
}

// The offset is fixed before the program's main routine runs.
static const unsigned s_forceStartOffset = StartOffset();

uint64_t ExeTimeGetFileTime() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
}

// ---- smoothed clock -----------------------------------------------------------
void ExeClockInit(ExeClock* clock) {
    int result = ExeTimeQueryPerfFrequency(&clock->frequency);
    ASSERT(result);
    result = ExeTimeQueryPerfCounter(&clock->baseCounter);
    ASSERT(result);
    clock->baseMs = clock->lastMs = ExeTimeGetMs();
}

unsigned ExeClockGet(ExeClock* clock) {
    uint64_t counter = 0;
    int result = ExeTimeQueryPerfCounter(&counter);
    ASSERT(result);
    unsigned ms = ExeTimeGetMs();

    // Multiplied before dividing to keep the milliseconds: 25,000,000 counts at 10,000,000 per
    // second give 2500. Frequency 0 means no counter, and the tick alone is followed.
    unsigned elapsed = clock->frequency
                           ? (unsigned)((counter - clock->baseCounter) * 1000 / clock->frequency)
                           : 0;
    unsigned d = ms - clock->baseMs;
    // One of the two unsigned differences wraps, so together they test for a distance of at most
    // 100. Elapsed 5000 against 4950 passes; against 5200 it fails.
    if (clock->frequency && (elapsed - d <= 100 || d - elapsed <= 100)) {
        unsigned value = clock->baseMs + elapsed;
        clock->lastMs = value;
        // Both bases advance by the same second, so later values are unaffected while the
        // differences stay small: at 2500 elapsed, the next call starts from 1500.
        if (elapsed > 1000 && d > 1000) {
            clock->baseMs += 1000;
            clock->baseCounter += clock->frequency;
        }
        return value;
    }

    // The two clocks disagree: follow the tick, but never go back.
    if (clock->lastMs - ms < 0x7FFFFFFFu)
        ms = clock->lastMs;
    // Both bases restart from this point. With lastMs 9000 and a tick of 8700, the result is 9000.
    clock->baseCounter = counter;
    clock->baseMs = clock->lastMs = ms;
    return ms;
}
