// Time units and context time.  While context time is enabled, queries made
// with an event context's property context current answer that context's
// simulated time (set at its start event, advanced by each tick); otherwise
// they answer the clock.
#pragma once
#include <stdint.h>

enum : uint64_t {
    TIME_FILETIME_2001 = 126227808000000000ull,   // 2001-01-01 00:00 UTC
};

// Units of TimeSplitDuration.
enum : unsigned {
    TIME_UNIT_SECONDS = 0,
    TIME_UNIT_MINUTES = 1,
    TIME_UNIT_HOURS = 2,
    TIME_UNIT_DAYS = 3,
    TIME_UNIT_WEEKS = 4,
    TIME_UNIT_MONTHS = 5,
    TIME_UNIT_YEARS = 6,
};

unsigned TimeGetMs();            // the context's counter, else ExeTimeGetMs
unsigned TimeGetRealMs();        // ExeTimeGetMs always
uint64_t TimeGetFileTime();      // the context's UTC file time, else the system clock's
uint64_t TimeGetSeconds();       // seconds since 2001-01-01 00:00 UTC
unsigned TimeGetMinutes();       // minutes since 2001-01-01 00:00 UTC
uint64_t TimeFileTimeToSeconds(uint64_t fileTime);
uint64_t TimeSecondsToFileTime(unsigned seconds);
// The largest unit of which the duration holds at least one, and the whole
// count of it.
void TimeSplitDuration(unsigned seconds, unsigned* unit, unsigned* count);

// The current property context's time (a context must be current).
void TimeSetContextTime(uint64_t fileTime, unsigned ms);
// Advances the current context's time; returns its new millisecond counter.
unsigned TimeAdvance(unsigned ms);
void TimeEnableContextTime();
void TimeDisableContextTime();
