// Time conversions from broken-down and packed dates to file times.
#include "base/os/win32/ostimeconv.h"

#include <windows.h>

#include "base/os/win32/exe/errdump/ederror.h"

uint64_t OsTimeDescToFileTime(const OsTimeDesc* desc) {
    ASSERT(desc);
    if (!desc)
        return 0;
    // Checked here rather than trusted to the system, which may accept days
    // past the end of a month.
    static const unsigned char s_monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    unsigned year = desc->year;
    if (year < 1601 || year > 30827 || desc->month < 1 || desc->month > 12 || desc->day < 1 ||
        desc->hour > 23 || desc->minute > 59 || desc->second > 59)
        return 0;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    unsigned days = s_monthDays[desc->month - 1] + (desc->month == 2 && leap ? 1 : 0);
    if (desc->day > days)
        return 0;
    SYSTEMTIME st = {};
    st.wYear = (WORD)desc->year;
    st.wMonth = (WORD)desc->month;
    st.wDay = (WORD)desc->day;
    st.wHour = (WORD)desc->hour;
    st.wMinute = (WORD)desc->minute;
    st.wSecond = (WORD)desc->second;
    FILETIME ft;
    if (!SystemTimeToFileTime(&st, &ft))
        return 0;
    return (uint64_t)ft.dwHighDateTime << 32 | ft.dwLowDateTime;
}

uint64_t OsPackedDateToFileTime(uint32_t packed) {
    uint64_t days = packed & 0xFFFF;
    uint64_t minutes = packed >> 16;
    return days * OS_FILE_TIME_PER_DAY + minutes * OS_FILE_TIME_PER_MINUTE + OS_FILE_TIME_1900;
}
