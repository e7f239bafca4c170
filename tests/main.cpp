// The test program's entry: runs a child scenario when asked to, otherwise
// every test with an assertion hook that fails the current test.
//
// Wine's heap checks (WINEDEBUG=warn+heap, see tools/wine-env.sh) fill freed
// blocks and check block tails when a block is freed; a write into a block
// that is already freed is only seen when the heap is validated.  So the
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

#include <string>
#include <vector>

void TestFailingAssertHook(const char* expression, const char* path, int line);
bool TestRunChildScenario(int* exitCode);

static LONG WINAPI TestExceptionFilter(EXCEPTION_POINTERS* info) {
    fprintf(stderr, "unhandled exception %#lx at %p\n", info->ExceptionRecord->ExceptionCode,
            info->ExceptionRecord->ExceptionAddress);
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

// The client game channel as static initialization left it.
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
    void OnTestStart(const testing::TestInfo&) override {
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

// The entries of a test run run side by side on one display.  A window that
// is shown takes the activation, so one entry's new windows took the focus
// and the cursor from another entry's window between its key presses and
// its cursor checks.  With QV_TEST_DESKTOP set, the run goes on in a child
// process on a desktop of that name, which has its own foreground window,
// and whose size is the screen's; the child's threads and its own children
// share it.
static bool RunOnOwnDesktop(int* exitCode) {
    wchar_t name[64];
    DWORD length = GetEnvironmentVariableW(L"QV_TEST_DESKTOP", name, 64);
    if (!length || length >= 64)
        return false;
    wchar_t current[64] = {};
    DWORD needed = 0;
    if (GetUserObjectInformationW(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, current, sizeof(current),
                                  &needed) &&
        _wcsicmp(current, name) == 0)
        return false;
    wchar_t size[32];
    swprintf(size, 32, L"%dx%d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", name, REG_SZ, size,
                    (DWORD)((wcslen(size) + 1) * sizeof(wchar_t)));
    HDESK desktop = CreateDesktopW(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (!desktop) {
        fprintf(stderr, "no desktop of its own (error %lu): the run stays on the shared one\n", GetLastError());
        return false;
    }
    // The child process's threads take the desktop of the thread that
    // starts it (its main thread alone would take the one named below).
    if (!SetThreadDesktop(desktop)) {
        fprintf(stderr, "desktop %ls not taken (error %lu): the run stays on the shared one\n", name, GetLastError());
        CloseDesktop(desktop);
        return false;
    }
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = GetCommandLineW();
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.lpDesktop = name;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        fprintf(stderr, "the run on desktop %ls did not start (error %lu)\n", name, GetLastError());
        *exitCode = 1;
        return true;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseDesktop(desktop);
    *exitCode = (int)code;
    return true;
}

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    int exitCode = 0;
    if (RunOnOwnDesktop(&exitCode))
        return exitCode;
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
    testing::UnitTest::GetInstance()->listeners().Append(new SlowTestListener);
    int result = RUN_ALL_TESTS();
    return result ? result : s_heapDamaged ? 1 : 0;
}
