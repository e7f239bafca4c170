// Countdown timer of the pre-game windows: one float of seconds.  A
// countdown is a negative value growing towards 0; whole seconds are the
// value rounded down.
#pragma once

struct UiTimer {
    float seconds;
};

enum : unsigned { UI_TIMER_TEXT_ID = 1130 };   // "{minutes}:{seconds}"

void UiTimerSet(UiTimer* timer, int seconds);
int UiTimerGetSeconds(const UiTimer* timer);
// Adds delta; *changed tells whether the whole seconds moved.
void UiTimerAdvance(UiTimer* timer, float delta, bool* changed);
// Coded text of string 1130 with the minutes and seconds of the absolute
// whole seconds, "%02i" each; the per-thread text buffer holds it.
const wchar_t* UiTimerFormat(const UiTimer* timer);
