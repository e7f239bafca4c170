// Time formats: coded texts of dates, times of day and durations.
#pragma once
#include <stdint.h>
#include <wchar.h>

// Time format flags (as OsGetTimeFormatFlags gives them, plus UTC).
enum : unsigned {
    CONST_TIME_24H = 0x1,           // hour of day 0-23
    CONST_TIME_AMPM = 0x2,          // 12-hour time with the AM/PM text
    CONST_TIME_LEADING_ZERO = 0x4,  // the hour as two digits
    CONST_TIME_UTC = 0x8,           // split the time as UTC, not local time
};

enum : unsigned { CONST_TIME_UNITS = 7 };

struct ConstElapsedDesc {
    unsigned timeUnit;   // TIME_UNIT_SECONDS .. TIME_UNIT_YEARS
    unsigned count;
};

// Text 1631: weekday, day, month name, year of the local time.
const wchar_t* ConstTimeFormatDate(uint64_t fileTime);
// Text 1630 (flag set) or 61774: day, month, year of the local time.
const wchar_t* ConstTimeFormatDateShort(uint64_t fileTime, bool flag);
// "mm:ss" under an hour (text 31896), else "hh:mm:ss" (text 31895).
const wchar_t* ConstTimeFormatClock(unsigned seconds);
// Text 1635 with the count and the unit's name.
const wchar_t* ConstTimeFormatElapsedUnit(ConstElapsedDesc desc);
// The largest unit that fits, formatted as ConstTimeFormatElapsedUnit.
const wchar_t* ConstTimeFormatElapsedSecs(unsigned seconds);
// Text 59835: hours, the hours unit, minutes, the minutes unit.
const wchar_t* ConstTimeFormatHoursMinutes(unsigned seconds);
// The coded name of a month 1..12, long or short.
const wchar_t* ConstTimeGetMonthName(unsigned month, bool longName);

// The coded time of day of a file time: text 1634 (AM/PM form) or 100275
// with the hour (literal, type 7), the minutes ("%02u", type 8) and the AM
// or PM text 1632 / 1633 (type 12).  24-hour and AM/PM together are a
// caller's mistake: it asserts and shows 24-hour time.
const wchar_t* ConstTimeFormatClockTime(uint64_t fileTime, unsigned flags);
