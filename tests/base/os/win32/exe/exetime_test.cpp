#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include "base/os/win32/exe/exetime.h"
#include "base/os/win32/ossysteminfo.h"
#include "base/os/win32/ostime.h"
#include "base/rtl/rtltime.h"
#include "faketime.h"
#include "support/testsupport.h"

// The smoothed clock follows the counter while it agrees with the tick within
// 100 ms, moves its base on by whole seconds, follows the tick when they
// disagree, and never goes back.
TEST(ExeClock, FollowsCounterAndCatchesDrift) {
    FakeTime fake(1000, 1000000);
    ExeClock clock;
    ExeClockInit(&clock);
    unsigned ms0 = ExeTimeGetMs();
    EXPECT_EQ(clock.baseMs, ms0);

    struct Step { uint64_t counterUs; unsigned tickMs; unsigned expect; } steps[] = {
        {16400, 16, 16},        // both agree: counter resolution
        {1483600, 1484, 1500},  // past a second: base moves on by 1000
        {10000, 500, 2000},     // tick jumped 490 ms ahead: follow the tick
        {50000, 0, 2050},       // tick lags by 50: still the counter
        {200000, 0, 2050},      // tick lags by 250: disagree, but never go back
    };
    for (const Step& s : steps) {
        FakeTime::AdvanceCounterUs(s.counterUs);
        FakeTime::AdvanceTick(s.tickMs);
        EXPECT_EQ(ExeClockGet(&clock) - ms0, s.expect) << "after counter +" << s.counterUs;
    }
}

TEST(ExeTime, TickOffsetIsOddAndFixed) {
    FakeTime fake(5000);
    unsigned a = ExeTimeGetMs();
    FakeTime::AdvanceTick(7);
    unsigned b = ExeTimeGetMs();
    EXPECT_EQ(b - a, 7u);
    EXPECT_EQ((a - 5000) & 1, 1u);
}

CHILD_SCENARIO(ExeTimeFirstReading) {
    (void)argc; (void)argv;
    unsigned r = ExeTimeGetMs();
    // The offset was fixed at static initialization, moments ago.
    bool nearSignedWrap = r - 0x7FFF0000u < 0x10000u + 20000u;
    bool nearUnsignedWrap = r - 0xFFFF0000u < 0x10000u + 20000u;
    printf("first=%#x\n", r);
    return nearSignedWrap || nearUnsignedWrap ? 0 : 1;
}

TEST(ExeTime, FirstReadingLiesJustBelowAWrap) {
    ChildResult result = RunChild("ExeTimeFirstReading");
    EXPECT_EQ(result.exitCode, 0u) << result.output;
}

TEST(ExeTime, PerfCounterConversions) {
    FakeTime fake;      // 1 MHz counter
    EXPECT_EQ(OsPerfCounterToUs(1500), 1500u);
    EXPECT_EQ(OsPerfCounterToMs(1500), 1u);
    // Large tick counts do not overflow the intermediate product.
    uint64_t big = 1ull << 60;
    EXPECT_EQ(OsPerfCounterToMs(big), (unsigned)(big / 1000));
    FakeTime::SetCounter(123456);
    EXPECT_EQ(OsGetPerfCounter(), 123456u);
}

TEST(ExeTime, FileTimeToDesc) {
    OsTimeDesc desc;
    OsFileTimeToDesc(TIME_FILETIME_2001 + 3723ull * 10000000ull, &desc);
    EXPECT_EQ(desc.year, 2001u);
    EXPECT_EQ(desc.month, 1u);
    EXPECT_EQ(desc.day, 1u);
    EXPECT_EQ(desc.weekday, 1u);    // Monday
    EXPECT_EQ(desc.hour, 1u);
    EXPECT_EQ(desc.minute, 2u);
    EXPECT_EQ(desc.second, 3u);
    // The file time of now is that of the system clock.
    uint64_t before = ExeTimeGetFileTime();
    EXPECT_GT(before, TIME_FILETIME_2001);
}

TEST(ExeSysInfo, ProcessorAndOsVersion) {
    OsSystemInfo info;
    memset(&info, 0xCC, sizeof(info));
    OsGetSystemInfo(&info);
    EXPECT_EQ(info.version, 3);
    EXPECT_EQ(info.size, 92);
    EXPECT_GE(info.processorCount, 1);
    EXPECT_NE(info.processorVendor[0], 0);
    EXPECT_NE(info.processorSignature, 0);
    EXPECT_TRUE(info.processorFeatures & OS_CPU_FEATURE_SSE2);
    EXPECT_GE(info.osMajor, 5);
}
