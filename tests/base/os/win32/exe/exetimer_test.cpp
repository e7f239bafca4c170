#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>

#include "base/os/win32/exe/exetimer.h"
#include "base/rtl/prop.h"
#include "base/rtl/log.h"
#include "faketime.h"
#include "support/testsupport.h"

namespace {

struct Probe {
    std::atomic<int> runs{0};
    int result = -1;
    ExeTimerRec* self = nullptr;
    int selfDelay = -100;       // TimerSet on its own timer when >= 0
};

int ProbeProc(void* param) {
    Probe* p = (Probe*)param;
    if (p->selfDelay >= 0)
        TimerSet(p->self, p->selfDelay, 0);
    ++p->runs;
    return p->result;
}

// The timer thread waits in real time for fake due times; a kick timer wakes
// it so that it looks at the moved clock.
class ExeTimerTest : public testing::Test {
protected:
    void SetUp() override { TimerCreate(&m_kick, ProbeProc, -1, &m_kickProbe, nullptr); }
    void TearDown() override { TimerDestroy(m_kick, TIMER_FLAG_WAIT); }
    // Advances the fake clock and lets the timer thread look at it: the kick
    // is due 1 ms before the new time, so it is the top of the heap (a change
    // below the top wakes nobody) and the thread then waits 1 real ms for the
    // rest.
    void Advance(unsigned ms) {
        ASSERT_GE(ms, 1u);
        FakeTime::AdvanceTick(ms - 1);
        int before = m_kickProbe.runs;
        TimerSet(m_kick, 0, 0);
        FakeTime::AdvanceTick(1);
        ASSERT_TRUE(WaitUntil([&] { return m_kickProbe.runs > before; }));
    }
    FakeTime m_fake{100000};
    Probe m_kickProbe;
    ExeTimerRec* m_kick = nullptr;
};

}  // namespace

TEST_F(ExeTimerTest, NegativeResultRunsAgainAfter120sWithOneWarning) {
    LogQueue* log = LogQueueOpen(0);
    Probe bad, other;
    bad.result = -2;
    other.result = -5;
    ExeTimerRec* t1;
    ExeTimerRec* t2;
    TimerCreate(&t1, ProbeProc, 0, &bad, nullptr);
    TimerCreate(&t2, ProbeProc, 0, &other, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return bad.runs == 1 && other.runs == 1; }));

    Advance(119999);
    EXPECT_EQ(bad.runs, 1);
    Advance(1);
    ASSERT_TRUE(WaitUntil([&] { return bad.runs == 2 && other.runs == 2; }));
    Advance(120000);
    ASSERT_TRUE(WaitUntil([&] { return bad.runs == 3; }));
    TimerDestroy(t1, TIMER_FLAG_WAIT);
    TimerDestroy(t2, TIMER_FLAG_WAIT);

    // One warning per timer, not per run.
    int warnings = 0, severity;
    while (const wchar_t* line = LogQueueRead(log, &severity))
        if (wcsstr(line, L"ExeTimer: negative sleep from"))
            ++warnings;
    LogQueueClose(log);
    EXPECT_EQ(warnings, 2);
}

TEST_F(ExeTimerTest, OnlyEarlierFlagMovesAQueuedTimerForwardOnly) {
    Probe p;
    ExeTimerRec* t;
    TimerCreate(&t, ProbeProc, 1000, &p, nullptr);
    TimerSet(t, 5000, TIMER_FLAG_ONLY_EARLIER);     // later: stays at 1000
    Advance(1000);
    ASSERT_TRUE(WaitUntil([&] { return p.runs == 1; }));

    TimerSet(t, 1000, 0);
    TimerSet(t, 500, TIMER_FLAG_ONLY_EARLIER);      // earlier: moves to 500
    Advance(500);
    ASSERT_TRUE(WaitUntil([&] { return p.runs == 2; }));

    TimerSet(t, 1000, 0);
    TimerSet(t, -1, TIMER_FLAG_ONLY_EARLIER);       // -1 with the flag: no change
    TimerSet(t, 2000, 0);                           // without: rescheduled
    Advance(1000);
    EXPECT_EQ(p.runs, 2);
    Advance(1000);
    ASSERT_TRUE(WaitUntil([&] { return p.runs == 3; }));

    TimerSet(t, 10, 0);
    TimerSet(t, -1, 0);                             // stopped
    Advance(100000);
    EXPECT_EQ(p.runs, 3);
    TimerDestroy(t, TIMER_FLAG_WAIT);
}

TEST_F(ExeTimerTest, ProcedureThatReschedulesItselfEarlierWins) {
    Probe p;
    p.result = 5000;
    p.selfDelay = 100;
    TimerCreate(&p.self, ProbeProc, 0, &p, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return p.runs == 1; }));
    p.selfDelay = -100;
    p.result = -1;
    Advance(99);
    EXPECT_EQ(p.runs, 1);
    Advance(1);
    ASSERT_TRUE(WaitUntil([&] { return p.runs == 2; }));
    TimerDestroy(p.self, TIMER_FLAG_WAIT);
}

namespace {
struct Blocking {
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> returned{false};
    ~Blocking() { CloseHandle(entered); CloseHandle(release); }
};
int BlockingProc(void* param) {
    Blocking* b = (Blocking*)param;
    SetEvent(b->entered);
    WaitForSingleObject(b->release, 10000);
    b->returned = true;
    return 0;
}
struct DestroyArgs { ExeTimerRec* timer; std::atomic<bool> done{false}; };
DWORD WINAPI DestroyThread(void* param) {
    DestroyArgs* a = (DestroyArgs*)param;
    TimerDestroy(a->timer, TIMER_FLAG_WAIT);
    a->done = true;
    return 0;
}
}  // namespace

TEST_F(ExeTimerTest, DestroyWithWaitReturnsAfterTheRunningProcedure) {
    Blocking b;
    DestroyArgs args;
    TimerCreate(&args.timer, BlockingProc, 0, &b, nullptr);
    ASSERT_EQ(WaitForSingleObject(b.entered, 5000), WAIT_OBJECT_0);
    HANDLE thread = CreateThread(nullptr, 0, DestroyThread, &args, 0, nullptr);
    Sleep(30);
    EXPECT_FALSE(args.done);
    SetEvent(b.release);
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_TRUE(b.returned);
    EXPECT_TRUE(args.done);
}

namespace {
std::atomic<PropContext*> s_seenContext;
int ContextProbeProc(void*) {
    s_seenContext = PropContextGet();
    return -1;
}
}  // namespace

TEST_F(ExeTimerTest, ProcedureRunsWithItsPropertyContext) {
    PropContext* context = PropContextCreate(PROP_CREATE_NO_SLOTS);
    s_seenContext = (PropContext*)1;
    ExeTimerRec* t;
    TimerCreate(&t, ContextProbeProc, 0, nullptr, context);
    ASSERT_TRUE(WaitUntil([&] { return s_seenContext != (PropContext*)1; }));
    EXPECT_EQ(s_seenContext, context);
    TimerDestroy(t, TIMER_FLAG_WAIT);
    PropContextDestroy(context);
}

// Moving the fake clock wakes the timer thread, which waits in real time
// for a fake due time, without a kick; FakeTime::Run returns only once
// every timer due by then has run.
TEST_F(ExeTimerTest, MovingTheClockRunsDueTimersWithoutAKick) {
    Probe soon, later;
    soon.result = 300;
    ExeTimerRec* t1;
    ExeTimerRec* t2;
    TimerCreate(&t1, ProbeProc, 300, &soon, nullptr);
    TimerCreate(&t2, ProbeProc, 100000, &later, nullptr);
    ASSERT_TRUE(FakeTime::Run(299));
    EXPECT_EQ(soon.runs, 0);
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(FakeTime::Run(i == 1 ? 1 : 300));
        EXPECT_EQ(soon.runs, i);
    }
    EXPECT_EQ(later.runs, 0);
    TimerDestroy(t1, TIMER_FLAG_WAIT);
    TimerDestroy(t2, TIMER_FLAG_WAIT);
}
