// Countdown timer of the pre-game windows, and the reconnect dialog that
// counts down with it.
//
// The timer is one float of seconds.  A countdown is a negative value
// growing towards 0; whole seconds are the value rounded down.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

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

// ---- the reconnect dialog "DlgReconnect" ----
//
// Children 9 and 10 of the Game frame (style 0x20): asks the player whether
// to reconnect, with the creator's text; with the countdown, Yes stays
// disabled for three seconds while "TxtTimer" counts them down.  Yes
// raises notification 6 to the parent, No notification 7.
// Create parameter (required).
struct UiReconnectParam {
    uint32_t countdown;             // non-zero: Yes waits for the countdown
    const wchar_t* text;            // coded message text
};

enum : unsigned {
    UI_RECONNECT_CHILD_ICON = 0,
    UI_RECONNECT_CHILD_TEXT = 1,
    UI_RECONNECT_CHILD_TIMER = 2,
    UI_RECONNECT_CHILD_YES = 3,
    UI_RECONNECT_CHILD_NO = 4,
    UI_RECONNECT_NOTIFY_YES = 6,
    UI_RECONNECT_NOTIFY_NO = 7,
    UI_RECONNECT_COUNTDOWN_SECONDS = 3,
    UI_RECONNECT_ICON_ART = 144535,     // 256 x 64, images of 64 x 64
    UI_RECONNECT_STR_YES = 25,
    UI_RECONNECT_STR_NO = 26,
};

int UiReconnectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
