// Countdown timer: whole seconds are the value rounded down (so a countdown
// from -2.5 shows -3), a change is reported only when they move, and the
// text is string 1130 with minutes and seconds of the absolute value,
// two digits at least.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/text.h"
#include "qv/ui/uireconnect.h"
#include "tests/engine/text/texttest.h"

TEST(QvUiTimer, WholeSecondsAndChanges) {
    struct {
        float start, delta;
        int before, after;
        bool changed;
    } cases[] = {
        {-2.5f, 0.4f, -3, -3, false},
        {-2.5f, 0.6f, -3, -2, true},
        {-0.25f, 0.25f, -1, 0, true},
        {59.75f, 0.5f, 59, 60, true},
        {10.0f, -0.0f, 10, 10, false},
    };
    for (auto& k : cases) {
        UiTimer timer = {k.start};
        EXPECT_EQ(UiTimerGetSeconds(&timer), k.before) << k.start;
        bool changed = !k.changed;
        UiTimerAdvance(&timer, k.delta, &changed);
        EXPECT_EQ(UiTimerGetSeconds(&timer), k.after) << k.start << " + " << k.delta;
        EXPECT_EQ(changed, k.changed) << k.start << " + " << k.delta;
    }
    UiTimer timer;
    UiTimerSet(&timer, -10);
    EXPECT_EQ(timer.seconds, -10.0f);
}

TEST(QvUiTimer, FormatsMinutesAndSecondsOfTheAbsoluteValue) {
    TextContextScope scope;
    struct {
        float seconds;
        const wchar_t* minutes;
        const wchar_t* rest;
    } cases[] = {
        {3725.5f, L"62", L"05"},
        {-3.0f, L"00", L"03"},
        {-2.5f, L"00", L"03"},
        {0.0f, L"00", L"00"},
        {-600.0f, L"10", L"00"},
        {359999.0f, L"5999", L"59"},
    };
    for (auto& k : cases) {
        UiTimer timer = {k.seconds};
        std::wstring got = UiTimerFormat(&timer);
        std::wstring want =
            TextEncodeIdArgs(UI_TIMER_TEXT_ID, TEXT_PARAM_STR1, k.minutes, TEXT_PARAM_STR1 + 1, k.rest, 0);
        EXPECT_EQ(ToWords(got.c_str()), ToWords(want.c_str())) << k.seconds;
    }
}
