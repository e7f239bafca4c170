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
#include <windows.h>
#include <malloc.h>
#include <gtest/gtest.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ospath.h"
#include "support/testsupport.h"

void TestFailingAssertHook(const char* expression, const char* path, int line);
bool TestRunChildScenario(int* exitCode);

void TestSetAppFolder(const wchar_t* folder) {
    OsSetAppFolder(folder);
}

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
    int result = RUN_ALL_TESTS();
    return result ? result : s_heapDamaged ? 1 : 0;
}
