// The test program's entry: runs a child scenario when asked to, otherwise
// every test with an assertion hook that fails the current test.
//
// Wine's heap checks (tools/wine-env.sh) check block tails and, in the
// entries that ask for it (warn+heap, tests/CMakeLists.txt), fill freed
// blocks; a write past a block or into a block that is already freed is
// only seen when the heap is validated.  So the
// process heap and the C library's heap (behind malloc and MemAlloc) are
// validated after every test: Wine names the damaged block
// ("err:heap", which fails the CTest entry), the test that left it is named
// and the run's exit code is a failure.  A child scenario that returns has
// its heaps validated the same way.
//
// The client modules register their game messages once, in static
// initializers, as the program does; shutting the client's game layer down
// unregisters that whole channel.  A test that does so must not take the
// messages away from the tests after it, whatever order they run in, so the
// channel is put back before each test when it is missing.
#include <windows.h>
#include <malloc.h>
#include <gtest/gtest.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgdef.h"
#include "support/screentest.h"
#include "support/testsupport.h"

#include <string.h>
#include <vector>

void TestFailingAssertHook(const char* expression, const char* path, int line);
bool TestRunChildScenario(int* exitCode);

// A frame as module and offset, which a build of the same sources maps to
// its function (x86_64-w64-mingw32-addr2line, or nm of a build without
// line tables).
static void PrintFrame(unsigned index, const void* address) {
    HMODULE module = nullptr;
    char name[MAX_PATH] = "?";
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (const char*)address, &module) &&
        GetModuleFileNameA(module, name, sizeof(name))) {
        const char* slash = strrchr(name, '\\');
        memmove(name, slash ? slash + 1 : name, strlen(slash ? slash + 1 : name) + 1);
    }
    fprintf(stderr, "  #%u %p %s+%#llx\n", index, address, name,
            (unsigned long long)((const char*)address - (const char*)module));
}

// An exception no test expected ends the run at once: the current test,
// the thread and its stack are named first, so that a fault seen once on a
// loaded machine can be found in the sources.
static LONG WINAPI TestExceptionFilter(EXCEPTION_POINTERS* info) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    fprintf(stderr, "unhandled exception %#lx at %p in %s.%s, thread %lu\n", info->ExceptionRecord->ExceptionCode,
            info->ExceptionRecord->ExceptionAddress, test ? test->test_suite_name() : "(no test)",
            test ? test->name() : "", GetCurrentThreadId());
    if (info->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION &&
        info->ExceptionRecord->NumberParameters >= 2)
        fprintf(stderr, "  %s %#llx\n", info->ExceptionRecord->ExceptionInformation[0] ? "writing" : "reading",
                (unsigned long long)info->ExceptionRecord->ExceptionInformation[1]);
#ifdef _WIN64
    CONTEXT context = *info->ContextRecord;
    for (unsigned index = 0; index < 48 && context.Rip; ++index) {
        PrintFrame(index, (const void*)context.Rip);
        DWORD64 imageBase = 0;
        RUNTIME_FUNCTION* function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        if (!function) {
            // A leaf function: its return address is on top of the stack.
            if (IsBadReadPtr((const void*)context.Rsp, sizeof(DWORD64)))
                break;
            context.Rip = *(const DWORD64*)context.Rsp;
            context.Rsp += sizeof(DWORD64);
            continue;
        }
        void* handlerData = nullptr;
        DWORD64 establisher = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData, &establisher,
                         nullptr);
    }
#else
    PrintFrame(0, info->ExceptionRecord->ExceptionAddress);
#endif
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

namespace {

bool s_heapDamaged;

bool HeapsValid() {
    return HeapValidate(GetProcessHeap(), 0, nullptr) &&
           HeapValidate((HANDLE)_get_heap_handle(), 0, nullptr);
}

class HeapCheckListener : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& info) override {
        if (s_heapDamaged || HeapsValid())
            return;
        s_heapDamaged = true;
        fprintf(stderr, "heap damaged after %s.%s\n", info.test_suite_name(), info.name());
        fflush(stderr);
    }
};

// The client game channel as static initialization left it, put back
// where a test session's end took it out (GcGameShutdown drops the whole
// channel): before each suite, whose set-up may connect, and each test.
class GameChannelListener : public testing::EmptyTestEventListener {
public:
    GameChannelListener() {
        MsgChannel* channel = MsgChannelAcquire(MSG_PROTOCOL_GAME, nullptr, nullptr);
        if (!channel)
            return;
        for (unsigned id = 0; id < channel->m_sendMsgs.Count(); ++id)
            if (channel->m_sendMsgs.Ptr()[id].count)
                m_send.push_back(channel->m_sendMsgs.Ptr()[id]);
        for (unsigned id = 0; id < channel->m_recvMsgs.Count(); ++id)
            if (channel->m_recvMsgs.Ptr()[id].count)
                m_recv.push_back(channel->m_recvMsgs.Ptr()[id]);
        MsgChannelRelease(channel);
    }
private:
    void OnTestSuiteStart(const testing::TestSuite&) override { Restore(); }
    void OnTestStart(const testing::TestInfo&) override { Restore(); }
    void Restore() {
        if (m_send.empty() && m_recv.empty())
            return;
        if (MsgChannel* channel = MsgChannelAcquire(MSG_PROTOCOL_GAME, nullptr, nullptr)) {
            MsgChannelRelease(channel);
            return;
        }
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, m_send.data(), (unsigned)m_send.size(), m_recv.data(),
                           (unsigned)m_recv.size());
    }
    std::vector<MsgSendDef> m_send;
    std::vector<MsgRecvDef> m_recv;
};

// Each test sees the once-only log lines it causes, whatever an earlier
// test logged within the lines' ten seconds.
class LogRepeatsListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { LogForgetRepeats(); }
};

// The screen tests of a suite share a device; the next suite starts on a
// fresh one.
class KeptDeviceListener : public testing::EmptyTestEventListener {
    void OnTestSuiteEnd(const testing::TestSuite&) override { GameWindowTestReleaseDevice(); }
};

// Tests that take long are named on the output, which CTest keeps in its
// log for passing entries too: tools/test.sh lists them after the run, so a
// slow run on another machine shows where its time went.
class SlowTestListener : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& info) override {
        const long long ms = (long long)info.result()->elapsed_time();
        if (ms < 20000)
            return;
        printf("slow test: %s.%s (%lld ms)\n", info.test_suite_name(), info.name(), ms);
        fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    int exitCode = 0;
    if (TestRunChildScenario(&exitCode)) {
        // Wine writes a child's heap messages to the stderr the whole run
        // started with, not to the child's pipe: they reach the entry too.
        if (!HeapsValid()) {
            fprintf(stderr, "heap damaged in a child scenario\n");
            fflush(stderr);
        }
        return exitCode;
    }
    testing::InitGoogleTest(&argc, argv);
    AssertSetHook(TestFailingAssertHook);
    SetUnhandledExceptionFilter(TestExceptionFilter);
    testing::UnitTest::GetInstance()->listeners().Append(new HeapCheckListener);
    testing::UnitTest::GetInstance()->listeners().Append(new GameChannelListener);
    testing::UnitTest::GetInstance()->listeners().Append(new KeptDeviceListener);
    testing::UnitTest::GetInstance()->listeners().Append(new LogRepeatsListener);
    testing::UnitTest::GetInstance()->listeners().Append(new SlowTestListener);
    int result = RUN_ALL_TESTS();
    return result ? result : s_heapDamaged ? 1 : 0;
}
