// Time conversions from broken-down and packed dates to file times.
#pragma once
#include <stdint.h>

#include "base/os/win32/ostime.h"

enum : uint64_t {
    OS_FILE_TIME_PER_DAY = 864000000000ull,          // 100 ns units
    OS_FILE_TIME_PER_MINUTE = 600000000ull,
    OS_FILE_TIME_1900 = 94354848000000000ull,        // 1900-01-01, 109207 days after 1601-01-01
};

// File time of a description (milliseconds 0, the weekday ignored); 0 when
// the fields do not form a valid date.
uint64_t OsTimeDescToFileTime(const OsTimeDesc* desc);
// File time of a packed date: low 16 bits days since 1900-01-01, high 16
// bits minutes of that day.
uint64_t OsPackedDateToFileTime(uint32_t packed);
