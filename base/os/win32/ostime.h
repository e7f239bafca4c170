// Time conversions of the platform layer: file times and broken-down dates,
// and the performance counter.
#pragma once
#include <stdint.h>

// Broken-down time.
struct OsTimeDesc {
    unsigned year;
    unsigned month;      // 1-12
    unsigned day;        // 1-31
    unsigned weekday;    // 0 = Sunday
    unsigned hour;
    unsigned minute;
    unsigned second;
};

// Split a UTC file time, or the local time of it, into a description.
void OsFileTimeToDesc(uint64_t fileTime, OsTimeDesc* desc);
void OsFileTimeToLocalDesc(uint64_t fileTime, OsTimeDesc* desc);

// Performance counter (read through the platform layer's time source).
uint64_t OsGetPerfCounter();
// Ticks (a difference of counter values) in microseconds or milliseconds.
unsigned OsPerfCounterToUs(uint64_t ticks);
unsigned OsPerfCounterToMs(uint64_t ticks);
