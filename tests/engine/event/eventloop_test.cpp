// Whole main-loop runs, each in a process of its own: start, ticks and
// frames on a worker, quit, the shutdown signal and the process exit.
#include <windows.h>
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exetime.h"
#include "base/os/win32/ostime.h"
#include "engine/event/event.h"
#include "support/testsupport.h"

namespace {

// Counters of the scenario's context (written by its worker thread).
volatile LONG s_frames;
volatile LONG s_ticks;
volatile LONG s_quits;
volatile LONG s_starts;
volatile LONG s_wrongThread;
volatile LONG s_framesToRun = 10;
volatile DWORD s_stepThread;
uint64_t s_firstFrame;
uint64_t s_lastFrame;
HANDLE s_framesSeen;

void CheckThread() {
    DWORD self = GetCurrentThreadId();
    if (!s_stepThread)
        s_stepThread = self;
    else if (s_stepThread != self)
        InterlockedIncrement(&s_wrongThread);
}

void OnTick(const EventHdr& hdr, const void*) {
    if (hdr.bytes != sizeof(unsigned))
        InterlockedIncrement(&s_wrongThread);
    CheckThread();
    InterlockedIncrement(&s_ticks);
}

void OnFrame(const EventHdr&, const void*) {
    CheckThread();
    uint64_t now = OsGetPerfCounter();
    if (!s_frames)
        s_firstFrame = now;
    s_lastFrame = now;
    if (InterlockedIncrement(&s_frames) == s_framesToRun) {
        SetEvent(s_framesSeen);
        EventQuit();
    }
}

void OnQuit(const EventHdr& hdr, const void*) {
    if (hdr.bytes != 0)
        InterlockedIncrement(&s_wrongThread);
    CheckThread();
    InterlockedIncrement(&s_quits);
}

void OnStart(const EventHdr&, const void*) {
    CheckThread();
    InterlockedIncrement(&s_starts);
    EventSetHandler(EVENT_TICK, OnTick, 0);
    EventSetHandler(EVENT_FRAME, OnFrame, 0);
    EventSetHandler(EVENT_QUIT, OnQuit, 0);
}

int Report() {
    printf("starts=%ld ticks=%ld frames=%ld quits=%ld wrong=%ld main=%d\n", s_starts, s_ticks, s_frames,
           s_quits, s_wrongThread, s_stepThread == GetCurrentThreadId() ? 1 : 0);
    return 0;
}

bool Has(const ChildResult& result, const char* text) {
    return result.output.find(text) != std::string::npos;
}

}  // namespace

// A capped run: ten frames on one worker, then a quit from a frame handler.
CHILD_SCENARIO(EventLoopCappedRun) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    s_framesSeen = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EventSetFrameRateLimit(100);
    EventContextCreate(OnStart, 0, nullptr, nullptr);
    ExeMainWait();
    double us = (double)OsPerfCounterToUs(s_lastFrame - s_firstFrame);
    printf("span=%s\n", us >= 9.0 * 9000.0 ? "paced" : "fast");
    EventSetFrameRateLimit(0);
    return Report();
}

TEST(EventLoop, CappedRunEndsWithTheShutdownSignal) {
    ChildResult result = RunChild("EventLoopCappedRun");
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_TRUE(Has(result, "starts=1 ")) << result.output;
    EXPECT_TRUE(Has(result, "frames=10 ")) << result.output;
    EXPECT_TRUE(Has(result, "quits=1 wrong=0 main=0")) << result.output;
    // Ten frames at 100 per second take at least nine periods.
    EXPECT_TRUE(Has(result, "span=paced")) << result.output;
}

// The OS/input context stays with its worker: another worker that meets it
// is told to come back in 1 ms and steps nothing.  The workers first step the
// context once the main wait has woken one, so the other worker is a thread
// of its own: it waits for frames, then calls until it meets the context in
// the run queue (while its worker steps it, the queue is empty).
DWORD WINAPI MeetPinnedContext(void*) {
    while (s_frames < 3)
        Sleep(1);
    unsigned comeBack = 0;
    while (!comeBack) {
        unsigned result = EventWorkerProc(ExeTimeGetMs(), 77);
        if (result == 1) {
            comeBack = 1;
        } else if (result == EXE_IDLE_NO_LIMIT) {
            Sleep(1);
        } else {
            printf("unexpected=%u\n", result);
            break;
        }
    }
    printf("comeback=%u\n", comeBack);
    EventQuit();
    return 0;
}

CHILD_SCENARIO(EventLoopPinnedContext) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    s_framesSeen = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s_framesToRun = 0x7FFFFFFF;
    EventContextCreate(OnStart, 0, nullptr, nullptr);
    HANDLE other = CreateThread(nullptr, 0, MeetPinnedContext, nullptr, 0, nullptr);
    if (!other) {
        printf("no thread\n");
        EventQuit();
    }
    ExeMainWait();
    if (other) {
        WaitForSingleObject(other, INFINITE);
        CloseHandle(other);
    }
    return Report();
}

TEST(EventLoop, OtherWorkerIsToldToComeBack) {
    ChildResult result = RunChild("EventLoopPinnedContext");
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_TRUE(Has(result, "comeback=1")) << result.output;
    EXPECT_FALSE(Has(result, "unexpected=")) << result.output;
    EXPECT_TRUE(Has(result, "quits=1 wrong=0 main=0")) << result.output;
}

// A quit before any context ends the main wait at once; a context created
// afterwards never starts.
CHILD_SCENARIO(EventLoopQuitWithoutContext) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    EventQuit();
    ExeMainWait();
    EventContextCreate(OnStart, 0, nullptr, nullptr);
    Sleep(50);
    return Report();
}

TEST(EventLoop, QuitWithoutContextSignalsAtOnce) {
    ChildResult result = RunChild("EventLoopQuitWithoutContext");
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_TRUE(Has(result, "starts=0 ticks=0 frames=0 quits=0")) << result.output;
}

// The window system's quit message (WM_QUIT on the stepping thread) ends the
// context through event 6 at the next step.
CHILD_SCENARIO(EventLoopQuitMessage) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    s_framesToRun = 0x7FFFFFFF;
    EventContextCreate([](const EventHdr& hdr, const void* data) {
        OnStart(hdr, data);
        EventSetHandler(EVENT_FRAME, [](const EventHdr&, const void*) {
            if (s_frames == 3)
                PostQuitMessage(0);
        }, -1);
    }, 0, nullptr, nullptr);
    ExeMainWait();
    return Report();
}

TEST(EventLoop, QuitMessageEndsTheRun) {
    ChildResult result = RunChild("EventLoopQuitMessage");
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_TRUE(Has(result, "frames=3 quits=1 wrong=0 main=0")) << result.output;
}

// A fault inside a step: the crash report carries the "Game Context" section.
// The scenario runs in the crash child program
// (tests/crashchild/loopscenarios.cpp): under Wine a minidump reads the
// process's unwind tables through the server, a read for each function, and
// the test program has ten times as many functions.
TEST(EventLoop, CrashInAStepReportsTheGameContext) {
    TempDir dir;
    ChildOptions options;
    options.appFolder = dir.path().c_str();
    options.scenarioProgram = TEST_CRASH_CHILD;
    options.timeoutMs = TEST_CRASH_CHILD_TIMEOUT_MS;
    ChildResult result = RunChild("EventLoopCrashInStep", options);
    EXPECT_EQ(result.exitCode, (unsigned long)EXCEPTION_ACCESS_VIOLATION) << result.output;
    std::string log;
    if (FILE* file = _wfopen(dir.file(L"Orvellis.log").c_str(), L"rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
            log.append(buffer, n);
        fclose(file);
    }
    EXPECT_NE(log.find("*--> Game Context <--*\r\nMapId: 7\r\nFlags: 0x241\r\nElapsedTime: 00:00:"),
              std::string::npos)
        << log.substr(0, 400);
    EXPECT_EQ(log.find("*--> Crash <--*"), log.rfind("*--> Crash <--*"));   // one report
}

namespace {

// A driven clock: stands still until a frame handler moves it on.
volatile LONG64 s_fakeUs = 5000000000ll;
int FakePerfCounter(uint64_t* value) {
    *value = (uint64_t)s_fakeUs;
    return 1;
}
int FakePerfFrequency(uint64_t* value) {
    *value = 1000000;
    return 1;
}
unsigned FakeTickMs() {
    return (unsigned)(s_fakeUs / 1000);
}
const ExeTimeSource s_fakeSource = {FakePerfCounter, FakePerfFrequency, FakeTickMs};

}  // namespace

// Event timers on the context clock of a whole run: every frame moves the
// driven clock on by 100 ms, so a 1-second timer fires after ten frames.
CHILD_SCENARIO(EventLoopTimerOnDrivenClock) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    ExeTimeSetSource(&s_fakeSource);
    EventContextCreate([](const EventHdr&, const void*) {
        EventSetHandler(EVENT_FRAME, [](const EventHdr&, const void*) {
            InterlockedIncrement(&s_frames);
            InterlockedExchangeAdd64(&s_fakeUs, 100000);
        }, 0);
        EventSetTimer(1.0f, [](const EventHdr& hdr, const void* data) {
            EventTimerRecord rec;
            memcpy(&rec, data, sizeof(rec));
            printf("timer id=%u param=%u seconds=%.3f frames=%ld\n", hdr.id, rec.param, rec.seconds,
                   s_frames);
            EventQuit();
        }, 5);
    }, 0, nullptr, nullptr);
    ExeMainWait();
    ExeTimeSetSource(nullptr);
    return 0;
}

TEST(EventLoop, TimerFiresOnTheDrivenContextClock) {
    ChildResult result = RunChild("EventLoopTimerOnDrivenClock");
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_TRUE(Has(result, "timer id=39 param=5 seconds=1.000 frames=10")) << result.output;
}
