/*
 * Checks conversion between seconds and file times, the split of a duration into one unit, and a
 * context clock that can stand in for the real one. The clock tests run with a fresh property
 * context current, set its time once and switch it on before querying it.
 */
#include <gtest/gtest.h>

#include "base/os/win32/exe/exetime.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "support/testsupport.h"

TEST(RtlTime, SecondsAndFileTimes) {
    // Second 0 is the start of 2001: 146097 days after 1601, at 864000000000 ticks of 100 ns a
    // day.
    EXPECT_EQ(TimeSecondsToFileTime(0), 126227808000000000ull);
    EXPECT_EQ(TimeFileTimeToSeconds(126227808000000000ull), 0u);
    EXPECT_EQ(TimeFileTimeToSeconds(TimeSecondsToFileTime(0xFFFFFFFFu)), 0xFFFFFFFFull);
}

TEST(RtlTime, SplitDuration) {
    // The largest unit that fits at least once is chosen and the count is rounded down: 2629743 /
    // 604800 gives 4 weeks, and one second more makes a month.
    struct Case { unsigned seconds, unit, count; } cases[] = {
        {0, TIME_UNIT_SECONDS, 0},     {59, TIME_UNIT_SECONDS, 59}, {60, TIME_UNIT_MINUTES, 1},
        {3599, TIME_UNIT_MINUTES, 59}, {3600, TIME_UNIT_HOURS, 1},  {86400 * 2, TIME_UNIT_DAYS, 2},
        {2629743, TIME_UNIT_WEEKS, 4}, {2629744, TIME_UNIT_MONTHS, 1},
        {31556926, TIME_UNIT_YEARS, 1}, {0xFFFFFFFF, TIME_UNIT_YEARS, 136},
    };
    for (const Case& c : cases) {
        unsigned unit = 99, count = 99;
        TimeSplitDuration(c.seconds, &unit, &count);
        EXPECT_EQ(unit, c.unit) << c.seconds;
        EXPECT_EQ(count, c.count) << c.seconds;
    }
}

class RtlContextTime : public testing::Test {
protected:
    void SetUp() override {
        m_context = PropContextCreate(PROP_CREATE_INTERACTIVE);
        PropContextSet(m_context);
    }
    void TearDown() override {
        TimeDisableContextTime();
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    PropContext* m_context = nullptr;
};

TEST_F(RtlContextTime, QueriesAnswerTheContextWhileEnabled) {
    const uint64_t t = TIME_FILETIME_2001 + 864000000000ull;   // 2001-01-02 00:00
    TimeEnableContextTime();
    TimeSetContextTime(t, 1000);
    EXPECT_EQ(TimeAdvance(16), 1016u);
    EXPECT_EQ(TimeGetMs(), 1016u);
    // 16 ms are 160000 file time ticks, so both clocks advance together.
    EXPECT_EQ(TimeGetFileTime(), t + 160000);
    EXPECT_EQ(TimeGetMinutes(), 1440u);
    EXPECT_EQ(TimeGetSeconds(), 86400u);

    // Another thread's view (no context current) and the explicit real clock.
    unsigned real = TimeGetRealMs();
    // Adding 1000 before the unsigned comparison accepts a difference from -1000 to 999 ms, even
    // across a wrap of the counter.
    EXPECT_LT(real - ExeTimeGetMs() + 1000, 2000u);

    TimeDisableContextTime();
    EXPECT_NE(TimeGetMs(), 1016u);
    EXPECT_LT(TimeGetMs() - ExeTimeGetMs() + 1000, 2000u);
    EXPECT_GT(TimeGetFileTime(), t + 160000);
}

TEST_F(RtlContextTime, ContextTimeIsSetOnce) {
    TimeSetContextTime(TIME_FILETIME_2001, 5);
    AssertCapture capture;
    TimeSetContextTime(TIME_FILETIME_2001 + 1, 6);
    EXPECT_TRUE(capture.saw("!context->realTime"));
    TimeEnableContextTime();
    EXPECT_EQ(TimeGetMs(), 5u);     // the first time stays
}

TEST_F(RtlContextTime, UnsetContextTimeFallsBackToTheClock) {
    TimeEnableContextTime();
    AssertCapture capture;
    unsigned ms = TimeGetMs();
    EXPECT_TRUE(capture.saw("context->realTime"));
    EXPECT_LT(ms - ExeTimeGetMs() + 1000, 2000u);
    // Without this the earlier "context->realTime" message would also satisfy the search for
    // "realTime" below.
    capture.clear();
    TimeSetContextTime(0, 1);
    EXPECT_TRUE(capture.saw("realTime"));
}
