// Countdown timer of the pre-game windows.
//
// The record is one float of seconds so that windows can add the frame
// time straight into it; what they show is the value rounded down, and
// they redraw only when that whole number moves.
#include "qv/ui/uireconnect.h"

#include <stdio.h>
#include <stdlib.h>

#include "base/rtl/mathutil.h"
#include "engine/text/text.h"

void UiTimerSet(UiTimer* timer, int seconds) {
    timer->seconds = (float)seconds;
}

int UiTimerGetSeconds(const UiTimer* timer) {
    return MathFloorToInt(timer->seconds);
}

void UiTimerAdvance(UiTimer* timer, float delta, bool* changed) {
    int before = UiTimerGetSeconds(timer);
    timer->seconds += delta;
    if (changed)
        *changed = UiTimerGetSeconds(timer) != before;
}

const wchar_t* UiTimerFormat(const UiTimer* timer) {
    int seconds = UiTimerGetSeconds(timer);
    // In 64 bits so that the most negative value has an absolute value.
    long long whole = llabs((long long)seconds);
    wchar_t minutes[6];
    wchar_t rest[4];
    // At most five digits of minutes; a longer count keeps its last five.
    swprintf(minutes, 6, L"%02i", (int)((whole / 60) % 100000));
    swprintf(rest, 4, L"%02i", (int)(whole % 60));
    return TextEncodeIdArgs(UI_TIMER_TEXT_ID, TEXT_PARAM_STR1, minutes, TEXT_PARAM_STR1 + 1, rest, 0);
}
