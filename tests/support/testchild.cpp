// Child-process scenarios, the side that runs in the child: the table of
// scenarios, the start of the one the command line names and the crash
// dialog's dismissal.  Without GoogleTest, so that the small scenario
// program beside the test program (tests/crashchild/) shares it.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>

#include "base/os/win32/ospath.h"
#include "support/testsupport.h"

static std::map<std::string, ChildScenarioProc>& ChildScenarioTable() {
    static std::map<std::string, ChildScenarioProc> s_scenarios;
    return s_scenarios;
}
ChildScenarioReg::ChildScenarioReg(const char* name, ChildScenarioProc proc) { ChildScenarioTable()[name] = proc; }

// Runs a scenario when the command line names one; true when it did.
bool TestRunChildScenario(int* exitCode) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2 || wcsncmp(argv[1], L"--qv-child=", 11) != 0)
        return false;
    std::wstring wname = argv[1] + 11;
    std::string name(wname.begin(), wname.end());
    int first = 2;
    if (argc > 2 && wcsncmp(argv[2], L"--qv-appdir=", 12) == 0) {
        OsSetAppFolder(argv[2] + 12);
        first = 3;
    }
    auto it = ChildScenarioTable().find(name);
    if (it == ChildScenarioTable().end()) {
        fprintf(stderr, "unknown child scenario %s\n", name.c_str());
        *exitCode = 97;
        return true;
    }
    *exitCode = it->second(argc - first, argv + first);
    fflush(stdout);
    fflush(stderr);
    return true;
}

// ---- crash dialog -------------------------------------------------------------
static BOOL CALLBACK FindCrashDialogProc(HWND window, LPARAM param) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[16];
    // The crash dialog is the dialog with the notes box (1004).
    if (pid == GetCurrentProcessId() && GetClassNameA(window, cls, sizeof(cls)) && strcmp(cls, "#32770") == 0 &&
        GetDlgItem(window, 1004)) {
        *(HWND*)param = window;
        return FALSE;
    }
    return TRUE;
}

static DWORD WINAPI DismissCrashDialogThread(void*) {
    for (;;) {
        HWND dialog = nullptr;
        EnumWindows(FindCrashDialogProc, (LPARAM)&dialog);
        if (dialog && IsWindowVisible(dialog))
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
        Sleep(20);
    }
}

void ChildDismissCrashDialog() {
    HANDLE thread = CreateThread(nullptr, 0, DismissCrashDialogThread, nullptr, 0, nullptr);
    if (thread)
        CloseHandle(thread);
}
