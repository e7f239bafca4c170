// Time formats: coded texts of times of day.
#pragma once
#include <stdint.h>

// Time format flags (as OsGetTimeFormatFlags gives them, plus UTC).
enum : unsigned {
    CONST_TIME_24H = 0x1,           // hour of day 0-23
    CONST_TIME_AMPM = 0x2,          // 12-hour time with the AM/PM text
    CONST_TIME_LEADING_ZERO = 0x4,  // the hour as two digits
    CONST_TIME_UTC = 0x8,           // split the time as UTC, not local time
};

// The coded time of day of a file time: text 1634 (AM/PM form) or 100275
// with the hour (literal, type 7), the minutes ("%02u", type 8) and the AM
// or PM text 1632 / 1633 (type 12).  24-hour and AM/PM together are a
// caller's mistake: it asserts and shows 24-hour time.
const wchar_t* ConstTimeFormatClockTime(uint64_t fileTime, unsigned flags);
