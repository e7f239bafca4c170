// Time formats (see consttime.h).  The numbers go into the coded text as
// literals, so the string decides their order and the words around them.
#include "qv/const/consttime.h"

#include <stdio.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ostime.h"
#include "engine/text/text.h"

namespace {

enum : unsigned {
    TEXT_TIME_AMPM = 1634,
    TEXT_TIME = 100275,
    TEXT_AM = 1632,
    TEXT_PM = 1633,
};

}  // namespace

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
    if (!use24) {
        hour %= 12;
        if (!hour)
            hour = 12;
    }
    wchar_t hourText[8], minuteText[8];
    swprintf(hourText, 8, (flags & CONST_TIME_LEADING_ZERO) ? L"%02u" : L"%u", hour);
    swprintf(minuteText, 8, L"%02u", desc.minute);
    const wchar_t* amPm = TextEncodeId(desc.hour < 12 ? TEXT_AM : TEXT_PM);
    return TextEncodeIdArgs(showAmPm && !use24 ? TEXT_TIME_AMPM : TEXT_TIME, TEXT_PARAM_STR1, hourText,
                            TEXT_PARAM_STR1 + 1, minuteText, TEXT_PARAM_CODED1 + 2, amPm, 0);
}
