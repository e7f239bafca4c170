// The test program's entry: runs a child scenario when asked to, otherwise
// every test with an assertion hook that fails the current test.
#include <windows.h>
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

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    int exitCode = 0;
    if (TestRunChildScenario(&exitCode))
        return exitCode;
    testing::InitGoogleTest(&argc, argv);
    AssertSetHook(TestFailingAssertHook);
    SetUnhandledExceptionFilter(TestExceptionFilter);
    return RUN_ALL_TESTS();
}
