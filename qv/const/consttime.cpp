// Time formats (see consttime.h).  The numbers go into the coded text as
// parameters, so the string decides their order and the words around them.
// The name tables are generated (consttextdata.cpp).
#include "qv/const/consttime.h"

#include <stdio.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ostime.h"
#include "base/rtl/rtltime.h"
#include "engine/text/text.h"
#include "qv/const/constdata.h"

namespace {

// Turns file times and counts of seconds into coded texts. The functions split their input into
// numbers and hand TextEncodeIdArgs a string id, then pairs of parameter type and value, then a
// closing 0. Weekday, month and unit names are coded texts themselves and go in as nested CODED
// parameters. Numbers that need a fixed width are printed first and go in as STR parameters.
enum : unsigned {
    TEXT_DATE = 1631,
    TEXT_DATE_SHORT = 1630,
    TEXT_DATE_SHORT_ALT = 61774,
    TEXT_CLOCK_MS = 31896,
    TEXT_CLOCK_HMS = 31895,
    TEXT_ELAPSED = 1635,
    TEXT_HOURS_MINUTES = 59835,
    TEXT_UNIT_MINUTES = 1637,
    TEXT_UNIT_HOURS = 1638,
    TEXT_TIME_AMPM = 1634,
    TEXT_TIME = 100275,
    TEXT_AM = 1632,
    TEXT_PM = 1633,
    // Equals CONST_TEXT_STRING_COUNT, one past the last string id the client knows, so it can
    // stand for a missing month name without meeting a real string.
    TIME_TEXT_NONE = 100298,
    SECONDS_PER_HOUR = 3600,
};

// Parameter types.
enum : unsigned {
    // The first name of each family comes from the text engine and the others count up from it, so
    // the engine's values must be consecutive within a family.
    NUM1 = TEXT_PARAM_NUM1, NUM2, NUM3, NUM4,
    STR1 = TEXT_PARAM_STR1, STR2, STR3,
    CODED1 = TEXT_PARAM_CODED1, CODED2, CODED3,
};

}  // namespace

const wchar_t* ConstTimeFormatDate(uint64_t fileTime) {
    OsTimeDesc desc = {};
    OsFileTimeToLocalDesc(fileTime, &desc);
    // The remainder keeps the index within the seven weekdays whatever the split delivers.
    const wchar_t* weekday = TextEncodeId(g_constWeekday[desc.weekday % 7]);
    const wchar_t* month = TextEncodeId(desc.month >= 1 && desc.month <= 12 ? g_constMonthLong[desc.month] : TIME_TEXT_NONE);
    return TextEncodeIdArgs(TEXT_DATE, CODED1, weekday, NUM2, desc.day, CODED3, month, NUM4, desc.year, 0);
}

const wchar_t* ConstTimeFormatDateShort(uint64_t fileTime, bool flag) {
    OsTimeDesc desc = {};
    OsFileTimeToLocalDesc(fileTime, &desc);
    return TextEncodeIdArgs(flag ? TEXT_DATE_SHORT : TEXT_DATE_SHORT_ALT, NUM2, desc.day, NUM3, desc.month, NUM4,
                            desc.year, 0);
}

// 3725 seconds give hours 1, minutes 62 % 60 = 2 and seconds 5, so "01", "02" and "05"; 3599 still
// takes the short form with "59" and "59".
const wchar_t* ConstTimeFormatClock(unsigned seconds) {
    wchar_t hours[16], minutes[8], secs[8];
    swprintf(minutes, 8, L"%02u", seconds / 60 % 60);
    swprintf(secs, 8, L"%02u", seconds % 60);
    if (seconds < SECONDS_PER_HOUR)
        return TextEncodeIdArgs(TEXT_CLOCK_MS, STR2, minutes, STR3, secs, 0);
    // Hours do not wrap at a day. The largest input gives 1193046, which fits the buffer.
    swprintf(hours, 16, L"%02u", seconds / SECONDS_PER_HOUR);
    return TextEncodeIdArgs(TEXT_CLOCK_HMS, STR1, hours, STR2, minutes, STR3, secs, 0);
}

// The descriptor is a copy, so replacing a bad unit with unit 0 does not reach the caller; the
// count is kept as it is.
const wchar_t* ConstTimeFormatElapsedUnit(ConstElapsedDesc desc) {
    if (!(desc.timeUnit < CONST_ARRSIZE(g_constTimeUnit))) {
        AssertFail("simpleElapsedDesc.timeUnit < arrsize(s_unitStrs)", __FILE__, __LINE__);
        desc.timeUnit = 0;
    }
    return TextEncodeIdArgs(TEXT_ELAPSED, NUM1, desc.count, CODED1, TextEncodeId(g_constTimeUnit[desc.timeUnit]), 0);
}

const wchar_t* ConstTimeFormatElapsedSecs(unsigned seconds) {
    ConstElapsedDesc desc = {};
    TimeSplitDuration(seconds, &desc.timeUnit, &desc.count);
    return ConstTimeFormatElapsedUnit(desc);
}

// 7500 seconds give 2 hours and 5 minutes. Left-over seconds are dropped, so 59 seconds read as 0
// hours and 0 minutes.
const wchar_t* ConstTimeFormatHoursMinutes(unsigned seconds) {
    return TextEncodeIdArgs(TEXT_HOURS_MINUTES, NUM1, seconds / SECONDS_PER_HOUR, CODED1,
                            TextEncodeId(TEXT_UNIT_HOURS), NUM2, seconds / 60 % 60, CODED2,
                            TextEncodeId(TEXT_UNIT_MINUTES), 0);
}

const wchar_t* ConstTimeGetMonthName(unsigned month, bool longName) {
    // Months count from 1, so 0 would index the tables without meaning a month.
    if (!month) {
        AssertFail("month", __FILE__, __LINE__);
        return TextEncodeId(TIME_TEXT_NONE);
    }
    // The size of the long table guards both tables, so the two must stay equally long.
    if (!(month < CONST_ARRSIZE(g_constMonthLong))) {
        AssertFail("month < arrsize(s_monthStr)", __FILE__, __LINE__);
        return TextEncodeId(TIME_TEXT_NONE);
    }
    return TextEncodeId(longName ? g_constMonthLong[month] : g_constMonthShort[month]);
}

const wchar_t* ConstTimeFormatClockTime(uint64_t fileTime, unsigned flags) {
    bool use24 = (flags & CONST_TIME_24H) != 0;
    const bool showAmPm = (flags & CONST_TIME_AMPM) != 0;
    if (showAmPm && use24) {
        AssertFail("!showAmPm || !use24", __FILE__, __LINE__);
        use24 = true;
    }
    OsTimeDesc desc = {};
    if (flags & CONST_TIME_UTC)
        OsFileTimeToDesc(fileTime, &desc);
    else
        OsFileTimeToLocalDesc(fileTime, &desc);
    unsigned hour = desc.hour;
    // Folds the hour to 1-12: 0 becomes 12, 12 stays 12 and 13 becomes 1.
    if (!use24) {
        hour %= 12;
        if (!hour)
            hour = 12;
    }
    wchar_t hourText[8], minuteText[8];
    swprintf(hourText, 8, (flags & CONST_TIME_LEADING_ZERO) ? L"%02u" : L"%u", hour);
    swprintf(minuteText, 8, L"%02u", desc.minute);
    // Uses desc.hour because hour may already be folded, and then 13 could no longer be told from
    // 1.
    const wchar_t* amPm = TextEncodeId(desc.hour < 12 ? TEXT_AM : TEXT_PM);
    return TextEncodeIdArgs(showAmPm && !use24 ? TEXT_TIME_AMPM : TEXT_TIME, STR1, hourText, STR2, minuteText,
                            CODED3, amPm, 0);
}
