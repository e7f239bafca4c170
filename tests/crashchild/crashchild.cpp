// The crash scenarios' program: a small program beside the test program
// that runs one child scenario named on its command line, as the test
// program does ("--qv-child=NAME --qv-appdir=FOLDER args..."; see
// ChildOptions::scenarioProgram).  Under Wine a crash report's minidump
// takes the longer the larger the process that writes it, so the scenarios
// that crash and dump run here, with only the product's parts they use.
#include <windows.h>
#include <malloc.h>
#include <stdio.h>

#include "support/testsupport.h"

bool TestRunChildScenario(int* exitCode);

int main() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    int exitCode = 0;
    if (!TestRunChildScenario(&exitCode)) {
        fprintf(stderr, "usage: QvCrashChild --qv-child=NAME [--qv-appdir=FOLDER] [args]\n");
        return 98;
    }
    // As in the test program: a scenario that returns has its heaps checked.
    if (!HeapValidate(GetProcessHeap(), 0, nullptr) || !HeapValidate((HANDLE)_get_heap_handle(), 0, nullptr)) {
        fprintf(stderr, "heap damaged in a child scenario\n");
        fflush(stderr);
    }
    return exitCode;
}
