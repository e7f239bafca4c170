#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <atomic>
#include <string>
#include <vector>

#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/exe/exetimer.h"
#include "engine/event/event.h"
#include "base/os/win32/exe/w9x/w9xqueue.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "faketime.h"
#include "support/testsupport.h"

namespace {

// ---- named threads ---------------------------------------------------------------
struct ThreadProbe {
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::wstring name;
    void* param = nullptr;
    ~ThreadProbe() { CloseHandle(release); }
};

unsigned ProbeThread(ExeThreadRec* rec) {
    ThreadProbe* p = (ThreadProbe*)rec->param;
    p->name = rec->name;
    p->param = rec->param;
    WaitForSingleObject(p->release, 10000);
    return 7;
}

}  // namespace

TEST(ExeThread, NameCutTo15AndCountersFollowTheThread) {
    ThreadProbe probe;
    unsigned running = ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING);
    unsigned started = ExeGetIoPerfCounter(IOPERF_THREADS_STARTED);
    void* handle = ThreadCreate(ProbeThread, &probe, L"ABCDEFGHIJKLMNOPQRST");
    ASSERT_TRUE(handle);
    ASSERT_TRUE(WaitUntil([&] { return ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING) == running + 1; }));
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_THREADS_STARTED), started + 1);
    SetEvent(probe.release);
    DWORD code = 0;
    WaitForSingleObject((HANDLE)handle, 5000);
    GetExitCodeThread((HANDLE)handle, &code);
    ThreadJoin(handle);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(probe.name, L"ABCDEFGHIJKLMNO");
    EXPECT_EQ(probe.param, &probe);
    EXPECT_EQ(ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING), running);
}

TEST(ExeFatal, FormatsIntoAnAssertion) {
    AssertCapture capture;
    FatalPrintf("CreateEvent %#x", 5u);
    EXPECT_TRUE(capture.saw("CreateEvent 0x5"));
    ASSERT_EQ(capture.count(), 1u);
    EXPECT_EQ(capture.entries()[0].line, 0);
}

TEST(ExeIoPerf, CounterIdIsChecked) {
    AssertCapture capture;
    EXPECT_EQ(ExeGetIoPerfCounter(NUM_IOPERF_COUNTERS), 0u);
    EXPECT_TRUE(capture.saw("id < NUM_IOPERF_COUNTERS"));
}

// ---- worker queue -----------------------------------------------------------------
namespace {

class TestTarget : public W9xQueueTarget {
public:
    TestTarget() { InitializeCriticalSection(&m_cs); }
    // The worker drops the queue's reference after waking the waiters: a
    // target of a test outlives that.
    ~TestTarget() {
        WaitUntil([&] { return m_refs == 1; });
        DeleteCriticalSection(&m_cs);
    }
    void QueueAddRef() override { InterlockedIncrement(&m_refs); }
    void QueueRelease() override { InterlockedDecrement(&m_refs); }
    void QueueRunOp(IoOp* op, CRITICAL_SECTION* workerLock, unsigned id) override {
        EnterCriticalSection(&m_cs);
        LeaveCriticalSection(workerLock);
        threads.push_back(GetCurrentThreadId());
        if (op->param & 0x8000)
            AssertCanWait();                    // completions must not block
        if (m_gate)
            WaitForSingleObject(m_gate, 10000);
        if (op->param & 0x4000)
            Sleep(20);
        order.push_back(op->param & 0xFFF);
        ids.push_back(id);
        LeaveCriticalSection(&m_cs);
    }
    void QueueFreeOp(IoOp* op) override { delete op; ++freed; }

    unsigned Queue(unsigned param) {
        IoOp* op = new IoOp();
        op->kind = IO_OP_MARKER;
        op->param = param;
        return W9xQueueOp(this, op);
    }
    void SetGate(HANDLE gate) { m_gate = gate; }

    volatile LONG m_refs = 1;
    std::vector<unsigned> order, ids;
    std::vector<DWORD> threads;
    std::atomic<int> freed{0};
private:
    CRITICAL_SECTION m_cs;
    HANDLE m_gate = nullptr;
};

}  // namespace

// Registering an idle procedure wakes nobody: queued work wakes a worker,
// whose next idle pass then calls it.
void WakeWorkers() {
    static TestTarget* s_target = new TestTarget;
    ASSERT_TRUE(W9xQueueWait(s_target->Queue(0), 5000));
}

TEST(ExeQueue, OperationsOfOneTargetRunInQueueOrder) {
    ExeApiInitialize();
    TestTarget target;
    unsigned first = target.Queue(0x4000 | 1);  // slow: the other worker takes the next
    unsigned second = target.Queue(2);
    unsigned third = target.Queue(3);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(second, W9xQueueNextId(first));
    ASSERT_TRUE(W9xQueueWait(third, 5000));
    ASSERT_TRUE(WaitUntil([&] { return target.freed == 3 && target.m_refs == 1; }));
    EXPECT_EQ(target.order, (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(target.ids, (std::vector<unsigned>{first, second, third}));
    EXPECT_TRUE(W9xQueueWait(first, 0));        // long done: true at once
}

TEST(ExeQueue, WaitTimesOutWhileTheOperationRuns) {
    ExeApiInitialize();
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    TestTarget target;
    target.SetGate(gate);
    unsigned id = target.Queue(1);
    EXPECT_FALSE(W9xQueueWait(id, 0));
    EXPECT_FALSE(W9xQueueWait(id, 20));
    SetEvent(gate);
    EXPECT_TRUE(W9xQueueWait(id, 5000));
    ASSERT_TRUE(WaitUntil([&] { return target.m_refs == 1; }));
    CloseHandle(gate);
}

TEST(ExeQueue, IdsSkipZero) {
    EXPECT_EQ(W9xQueueNextId(0), 1u);
    EXPECT_EQ(W9xQueueNextId(41), 42u);
    EXPECT_EQ(W9xQueueNextId(0xFFFFFFFF), 1u);
}

TEST(ExeQueue, CompletionsMustNotWait) {
    ExeApiInitialize();
    TestTarget target;
    AssertCapture capture;
    unsigned id = target.Queue(0x8000 | 1);
    ASSERT_TRUE(W9xQueueWait(id, 5000));
    EXPECT_TRUE(capture.saw("AssertCanWait"));
}

// ---- idle procedures ---------------------------------------------------------------
namespace {
// The workers also call registered procedures; only calls made on the test's
// own thread are recorded.
std::atomic<DWORD> s_testThread;
std::string s_idleOrder;
void Record(char name) {
    if (GetCurrentThreadId() == s_testThread)
        s_idleOrder += name;
}
unsigned IdleA(unsigned, unsigned) { Record('A'); return 30; }
unsigned IdleB(unsigned, unsigned) { Record('B'); return 0xFFFFFFF0; }
unsigned IdleC(unsigned, unsigned) { Record('C'); return 5; }

std::atomic<int> s_passes;
std::atomic<bool> s_idleSawContext;
std::atomic<unsigned> s_idleWorker;
unsigned CountingIdle(unsigned, unsigned worker) {
    if (PropContextGet())
        s_idleSawContext = true;
    PropContextSet((PropContext*)&s_passes);    // the pass clears it again
    s_idleWorker = worker;
    ++s_passes;
    return 3;
}

std::atomic<DWORD> s_idleThread;
std::atomic<int> s_zeroPasses;
std::atomic<bool> s_stopZero;
unsigned ZeroIdle(unsigned, unsigned) {
    DWORD self = GetCurrentThreadId();
    DWORD expected = 0;
    if (!s_idleThread.compare_exchange_strong(expected, self) && expected != self)
        s_idleThread = 0xFFFFFFFF;              // a pass on the other worker
    ++s_zeroPasses;
    AssertCanWait();                            // idle procedures may block
    return s_stopZero ? 1000 : 0;
}
}  // namespace

TEST(ExeIdle, PassCallsEveryProcedureInOrderAndKeepsTheSmallestWait) {
    s_testThread = GetCurrentThreadId();
    s_idleOrder.clear();
    EXPECT_EQ(ExeRunIdleProcs(1, 1), EXE_IDLE_NO_LIMIT);    // none registered

    ExeTimerRegisterProc(IdleA);
    ExeTimerRegisterProc(IdleB);
    ExeTimerRegisterProc(IdleC);
    struct Step { ExeIdleProc unregister; unsigned wait; const char* order; } steps[] = {
        {nullptr, 5, "ABC"},
        {IdleA, 5, "CB"},                       // the last entry moves into the gap
        {IdleA, 5, "CB"},                       // absent: ignored
        {IdleC, 0xFFFFFFF0, "B"},
        {IdleB, EXE_IDLE_NO_LIMIT, ""},
    };
    for (const Step& step : steps) {
        if (step.unregister)
            ExeTimerUnregisterProc(step.unregister);
        s_idleOrder.clear();
        EXPECT_EQ(ExeRunIdleProcs(1, 2), step.wait);
        EXPECT_EQ(s_idleOrder, step.order);
    }
    s_testThread = 0;
}

TEST(ExeIdle, WorkersRunRegisteredProceduresWithoutContext) {
    s_passes = 0;
    s_idleSawContext = false;
    ExeTimerRegisterProc(CountingIdle);
    WakeWorkers();
    ASSERT_TRUE(WaitUntil([] { return s_passes >= 5; }));
    ExeTimerUnregisterProc(CountingIdle);
    EXPECT_FALSE(s_idleSawContext);
    EXPECT_TRUE(s_idleWorker == 1 || s_idleWorker == 2);
}

// While an idle procedure asks to run again at once, its worker keeps the
// token and the other worker serves the queue.
TEST(ExeQueue, ZeroWaitKeepsTheTokenAndLeavesTheQueueToTheOtherWorker) {
    ExeApiInitialize();
    s_idleThread = 0;
    s_zeroPasses = 0;
    s_stopZero = false;
    TestTarget target;
    ExeTimerRegisterProc(ZeroIdle);
    WakeWorkers();
    ASSERT_TRUE(WaitUntil([] { return s_zeroPasses >= 10; }));
    unsigned id = target.Queue(1);
    ASSERT_TRUE(W9xQueueWait(id, 5000));
    s_stopZero = true;
    ExeTimerUnregisterProc(ZeroIdle);
    ASSERT_EQ(target.threads.size(), 1u);
    EXPECT_NE(s_idleThread, 0xFFFFFFFFu);       // every back-to-back pass on one worker
    EXPECT_NE(target.threads[0], s_idleThread);
}

// ---- whole process: main wait and exit -------------------------------------------
CHILD_SCENARIO(ExeSignalBeforeMainWait) {
    (void)argc; (void)argv;
    ExeShutdownSignal();
    ExeApiInitialize();                         // a later start must not lose the signal
    ExeMainWait();
    printf("main wait returned\n");
    return 0;
}

TEST(ExeMain, ShutdownSignalBeforeMainWaitEndsItAtOnce) {
    ChildOptions options;
    ChildResult result = RunChild("ExeSignalBeforeMainWait", options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_NE(result.output.find("main wait returned"), std::string::npos) << result.output;
}

// The main wait's wake-up comes while the other worker runs an idle pass that
// has already looked for work: the wake-up is not lost.
namespace {
HANDLE s_inPass;
volatile LONG s_passHeld;
volatile LONG s_workReady;

unsigned LateWorkIdle(unsigned, unsigned) {
    if (s_workReady) {
        ExeShutdownSignal();
        return EXE_IDLE_NO_LIMIT;
    }
    if (!InterlockedExchange(&s_passHeld, 1)) {
        SetEvent(s_inPass);
        Sleep(500);     // the work arrives and the main wait begins meanwhile
    }
    return EXE_IDLE_NO_LIMIT;
}
}  // namespace

CHILD_SCENARIO(ExeWakeDuringIdlePass) {
    (void)argc; (void)argv;
    s_inPass = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ExeTimerRegisterProc(LateWorkIdle);
    TestTarget target;                          // a queued operation starts a pass
    if (!W9xQueueWait(target.Queue(0), INFINITE))
        printf("queue wait failed\n");
    WaitForSingleObject(s_inPass, INFINITE);
    s_workReady = 1;
    ExeMainWait();
    ExeTimerUnregisterProc(LateWorkIdle);
    printf("main wait returned\n");
    return 0;
}

TEST(ExeMain, WakeUpDuringAnIdlePassIsNotLost) {
    ChildResult result = RunChild("ExeWakeDuringIdlePass");
    EXPECT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_NE(result.output.find("main wait returned"), std::string::npos) << result.output;
}

namespace {
bool s_reportStaticDestructor;
struct StaticReporter {
    ~StaticReporter() {
        if (s_reportStaticDestructor) {
            printf("static destructor\n");
            fflush(stdout);
        }
    }
} s_staticReporter;

class PrintingTarget : public TestTarget {
public:
    void QueueRunOp(IoOp* op, CRITICAL_SECTION* workerLock, unsigned id) override {
        TestTarget::QueueRunOp(op, workerLock, id);
        printf("op %u\n", op->param & 0xFFF);
        fflush(stdout);
    }
};
}  // namespace

CHILD_SCENARIO(ExeExitDrainsQueue) {
    (void)argc; (void)argv;
    s_reportStaticDestructor = true;
    ExeApiInitialize();
    PrintingTarget* target = new PrintingTarget;    // outlives the exit procedure
    for (unsigned i = 1; i <= 5; ++i)
        target->Queue(0x4000 | i);
    return 0;                                   // the exit procedure runs them all
}

TEST(ExeMain, ExitRunsQueuedOperationsBeforeStaticDestructors) {
    ChildOptions options;
    ChildResult result = RunChild("ExeExitDrainsQueue", options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u);
    size_t last = result.output.find("op 5");
    size_t dtor = result.output.find("static destructor");
    for (const char* line : {"op 1", "op 2", "op 3", "op 4", "op 5"})
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    EXPECT_NE(dtor, std::string::npos) << result.output;
    EXPECT_LT(last, dtor) << result.output;
}

namespace {
LogQueue* s_exitLog;
void PrintExitLog() {
    int severity;
    while (const wchar_t* line = LogQueueRead(s_exitLog, &severity))
        printf("log %d %S\n", severity, line);
    fflush(stdout);
}
unsigned StuckThread(ExeThreadRec*) {
    Sleep(INFINITE);
    return 0;
}
}  // namespace

CHILD_SCENARIO(ExeExitReportsStuckThread) {
    (void)argc; (void)argv;
    s_exitLog = LogQueueOpen(0);
    atexit(PrintExitLog);                       // runs after the layer's exit procedure
    ExeApiInitialize();
    WatchdogSetFlags(WATCHDOG_FLAG_KEY_CHORD, 0);   // not a named thread: not reported
    new FakeTime;                               // kept for the exit procedure
    FakeTime::SetTickStep(250);                 // the 10 s allowance passes quickly
    CloseHandle(ThreadCreate(StuckThread, nullptr, L"Stuck"));
    return 0;
}

TEST(ExeMain, ExitReportsANamedThreadThatDoesNotEnd) {
    TempDir dir;
    ChildOptions options;
    options.appFolder = dir.path().c_str();
    ChildResult result = RunChild("ExeExitReportsStuckThread", options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_NE(result.output.find("log 2 Deadlock on shutdown"), std::string::npos) << result.output;
    // The deadlock report went to the crash log of the application folder.
    FILE* file = _wfopen(dir.file(L"Orvellis.log").c_str(), L"rb");
    ASSERT_TRUE(file);
    std::string text(65536, 0);
    text.resize(fread(&text[0], 1, text.size(), file));
    fclose(file);
    EXPECT_NE(text.find("Check Deadlock"), std::string::npos);
    EXPECT_NE(text.find("Stuck"), std::string::npos) << text;  // its creator closed its handle
}

// ---- the whole program entry ------------------------------------------------------
namespace {
int QuitSoonProc(void*) {
    printf("quit requested\n");
    fflush(stdout);
    EventQuit();
    return -1;
}
}  // namespace

CHILD_SCENARIO(ExeProgramMainRuns) {
    (void)argc; (void)argv;
    ExeTimerRec* quit;
    TimerCreate(&quit, QuitSoonProc, 300, nullptr, nullptr);
    int result = program_main();
    TimerDestroy(quit, TIMER_FLAG_WAIT);
    printf("program_main returned %d\n", result);
    return result;
}

// Start-up, the main wait until the last context ends, shut-down, and the
// exit procedure stopping every thread of the layer.
TEST(ExeMain, ProgramMainRunsUntilShutdownSignal) {
    ChildOptions options;
    ChildResult result = RunChild("ExeProgramMainRuns", options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_NE(result.output.find("quit requested"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("program_main returned 0"), std::string::npos) << result.output;
}
