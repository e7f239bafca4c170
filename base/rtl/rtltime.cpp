// Time units and context time.
#include "base/rtl/rtltime.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exetime.h"
#include "base/rtl/prop.h"

namespace {

// Property slot 1: the simulated time of one event context.
struct TimeContext {
    // Counts 100 ns units; it doubles as the "set" flag that the queries and TimeAdvance test.
    uint64_t realTime;      // UTC file time; 0 = not yet set
    unsigned ms;
};

enum : int { TIME_MODE_LOAD = 0, TIME_MODE_CONTEXT = 1, TIME_MODE_CLOCK = 2 };
// One mode for the whole process, not one per context. LOAD and CLOCK act alike in QueryContext:
// both send queries to the clock.
volatile int s_mode = TIME_MODE_LOAD;

uintptr_t TimePropCreate() {
    // The zero fill matters: realTime 0 is the unset state that TimeSetContextTime requires.
    return (uintptr_t)ALLOC(sizeof(TimeContext), MEM_FLAG_ZERO);
}
void TimePropDestroy(uintptr_t value) { FREE((void*)value); }

// Registers the slot procedures before every other module's (the random
// module registers at priority 112, the others at the default priority).
struct TimePropRegistration {
    TimePropRegistration() {
        PropRegisterCreate(PROP_SLOT_TIME, TimePropCreate);
        PropRegisterDestroy(PROP_SLOT_TIME, TimePropDestroy);
    }
};

// The context answering queries, or null when the clock answers.
TimeContext* QueryContext() {
    if (s_mode != TIME_MODE_CONTEXT)
        return nullptr;
    TimeContext* context = (TimeContext*)PropGet(PROP_SLOT_TIME);
    if (!context)
        return nullptr;
    // A context whose start time was never set asserts, then falls back to the clock rather than
    // reporting time 0.
    ASSERT(context->realTime);
    return context->realTime ? context : nullptr;
}

// The current property context's own record (a context must be current).
TimeContext* CurrentContext() {
    // Ignores s_mode, so a context's time can be set and advanced even while queries answer the
    // clock.
    PropContext* prop = PropContextGet();
    ASSERT(prop);
    if (!prop)
        return nullptr;
    TimeContext* context = (TimeContext*)prop->slots[PROP_SLOT_TIME];
    ASSERT(context);
    return context;
}

}  // namespace

static TimePropRegistration s_timePropRegistration __attribute__((init_priority(110)));

unsigned TimeGetMs() {
    TimeContext* context = QueryContext();
    return context ? context->ms : ExeTimeGetMs();
}

unsigned TimeGetRealMs() { return ExeTimeGetMs(); }

uint64_t TimeGetFileTime() {
    TimeContext* context = QueryContext();
    return context ? context->realTime : ExeTimeGetFileTime();
}

uint64_t TimeGetSeconds() { return TimeFileTimeToSeconds(TimeGetFileTime()); }

// 600000000 is the number of 100 ns units in a minute, and 210379680 is TIME_FILETIME_2001 in
// minutes, so that instant gives 0.
unsigned TimeGetMinutes() { return (unsigned)(TimeGetFileTime() / 600000000ull - 210379680ull); }

uint64_t TimeFileTimeToSeconds(uint64_t fileTime) {
    // Expects a time from 2001 on; the subtraction is unsigned and wraps below that.
    return (fileTime - TIME_FILETIME_2001) / 10000000ull;
}

uint64_t TimeSecondsToFileTime(unsigned seconds) {
    // The product needs 64 bits: in 32 it would overflow past 429 seconds.
    return (uint64_t)seconds * 10000000ull + TIME_FILETIME_2001;
}

void TimeSplitDuration(unsigned seconds, unsigned* unit, unsigned* count) {
    // Indexed by the TIME_UNIT_ values. A month is a twelfth of the 31556926-second year, rounded.
    static const unsigned s_unitSeconds[] = {1, 60, 3600, 86400, 604800, 2629744, 31556926};
    unsigned u = TIME_UNIT_YEARS;
    // Walks down from years to the first unit that fits: 90000 seconds stops at days with count 1.
    // Seconds are the floor, so 0 gives 0 seconds.
    while (u > TIME_UNIT_SECONDS && seconds < s_unitSeconds[u])
        --u;
    *unit = u;
    *count = seconds / s_unitSeconds[u];
}

void TimeSetContextTime(uint64_t fileTime, unsigned ms) {
    TimeContext* context = CurrentContext();
    if (!context)
        return;
    uint64_t realTime = fileTime;
    ASSERT(realTime);
    ASSERT(!context->realTime);
    // The start time is set once per context; a zero time or a second call changes nothing.
    if (!realTime || context->realTime)
        return;
    context->realTime = realTime;
    context->ms = ms;
}

unsigned TimeAdvance(unsigned ms) {
    TimeContext* context = CurrentContext();
    if (!context)
        return 0;
    ASSERT(context->realTime);
    if (!context->realTime)
        return context->ms;
    // One millisecond is 10000 units of 100 ns. Both fields advance together, but the 32-bit ms
    // wraps after about 49.7 days while realTime carries on.
    context->realTime += (uint64_t)ms * 10000ull;
    context->ms += ms;
    return context->ms;
}

void TimeEnableContextTime() { s_mode = TIME_MODE_CONTEXT; }
void TimeDisableContextTime() { s_mode = TIME_MODE_CLOCK; }
