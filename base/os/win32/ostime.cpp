// Time conversions of the platform layer.
#include "base/os/win32/ostime.h"

#include <windows.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exetime.h"

// Turns 64-bit UTC file times into broken-down dates and performance counter ticks into
// microseconds or milliseconds. Both date conversions go through SYSTEMTIME and share one field
// copier, which drops the milliseconds; the local one shifts the time first.
static void SystemTimeToDesc(const SYSTEMTIME& st, OsTimeDesc* desc) {
    desc->year = st.wYear;
    desc->month = st.wMonth;
    desc->day = st.wDay;
    desc->weekday = st.wDayOfWeek;
    desc->hour = st.wHour;
    desc->minute = st.wMinute;
    desc->second = st.wSecond;
}

static FILETIME ToFileTime(uint64_t fileTime) {
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)fileTime;
    ft.dwHighDateTime = (DWORD)(fileTime >> 32);
    return ft;
}

void OsFileTimeToDesc(uint64_t fileTime, OsTimeDesc* desc) {
    ASSERT(desc);
    if (!desc)
        return;
    FILETIME ft = ToFileTime(fileTime);
    // Zeroed so that a file time the system refuses gives a description of all zeros, month and
    // day included.
    SYSTEMTIME st = {};
    FileTimeToSystemTime(&ft, &st);
    SystemTimeToDesc(st, desc);
}

void OsFileTimeToLocalDesc(uint64_t fileTime, OsTimeDesc* desc) {
    ASSERT(desc);
    if (!desc)
        return;
    FILETIME ft = ToFileTime(fileTime);
    // Starts as the UTC value, which is what gets split if the shift to local time fails.
    FILETIME local = ft;
    FileTimeToLocalFileTime(&ft, &local);
    SYSTEMTIME st = {};
    FileTimeToSystemTime(&local, &st);
    SystemTimeToDesc(st, desc);
}

uint64_t OsGetPerfCounter() {
    uint64_t value = 0;
    int result = ExeTimeQueryPerfCounter(&value);
    ASSERT(result);
    return value;
}

// ticks x scale / frequency without overflowing 64 bits.
static unsigned ScaleTicks(uint64_t ticks, uint64_t scale) {
    uint64_t frequency = 0;
    if (!ExeTimeQueryPerfFrequency(&frequency) || !frequency)
        return 0;
    // Whole seconds and the remainder are scaled apart: 25,000,000 ticks at 10,000,000 per second
    // with scale 1000 give 2000 + 500.
    return (unsigned)(ticks / frequency * scale + ticks % frequency * scale / frequency);
}

unsigned OsPerfCounterToUs(uint64_t ticks) { return ScaleTicks(ticks, 1000000); }
unsigned OsPerfCounterToMs(uint64_t ticks) { return ScaleTicks(ticks, 1000); }
