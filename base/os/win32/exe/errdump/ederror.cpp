#include "base/os/win32/exe/errdump/ederror.h"

#include <windows.h>

static AssertHookProc volatile s_assertHook;

AssertHookProc AssertSetHook(AssertHookProc hook) {
    return (AssertHookProc)InterlockedExchangePointer((void* volatile*)&s_assertHook, (void*)hook);
}

void AssertFail(const char* expression, const char* sourcePath, int line) {
    AssertHookProc hook = s_assertHook;
    if (hook) {
        hook(expression, sourcePath ? sourcePath : __FILE__, line);
        return;
    }
    // The crash report and dialog come with the crash-report module.
    TerminateProcess(GetCurrentProcess(), 1);
}
