// Start-up and exit of the download manager in a copy of the test program
// in a folder of its own (the client archive lies beside the program): the
// patch step cleans up after itself, the one instance opens the archive,
// and shut-down releases it and stops a file client that never started; a
// second instance opens nothing, yet its shut-down balances the archive's
// users.  The suite shares the archive entry's process with the start-up
// flow tests, which hold the product's single instance too: entries run in
// parallel, suites of one entry one after the other.
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>
#include <string>
#include <vector>

#include "base/rtl/path.h"
#include "qv/download/dnapi.h"
#include "qv/download/dnarchive.h"
#include "tests/support/testsupport.h"

CHILD_SCENARIO(QvDownloadOpenArchive) {
    (void)argc;
    (void)argv;
    wchar_t dir[260], path[260];
    PathGetProgramDir(dir, 260);
    PathAppend(path, dir, L"Qv.dat", 260);
    DownloadEnable(true);
    if (!DownloadOpenArchive())
        return 10;
    if (!DnArchiveGetHandle() || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return 11;
    DownloadShutdown();
    if (DnArchiveGetHandle())
        return 12;
    return 0;
}

CHILD_SCENARIO(QvDownloadSecondInstance) {
    (void)argc;
    (void)argv;
    AssertCapture capture;
    DownloadEnable(true);
    if (DownloadOpenArchive())
        return 20;
    if (DnArchiveGetHandle())
        return 21;
    DownloadShutdown();
    return capture.count() ? 22 : 0;
}

// A patch image that cannot take the program's place (here the trust check
// refuses it: no hash is set) tells the player and goes on as it is.
CHILD_SCENARIO(QvDownloadImageNotStarted) {
    (void)argc;
    (void)argv;
    TestLogLines log;
    DownloadEnable(true);
    bool opened = DownloadOpenArchive();
    bool said = log.Saw(L"could not replace the program and start it");
    DownloadShutdown();
    if (!opened)
        return 30;
    return said ? 0 : 31;
}

namespace {

struct DialogSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindChildDialog(HWND window, LPARAM param) {
    DialogSearch* search = (DialogSearch*)param;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char cls[64];
    if (owner == search->pid && IsWindowVisible(window) && GetClassNameA(window, cls, sizeof(cls)) &&
        strcmp(cls, "Orvellis_Dialog_Class") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Runs the scenario in a copy of the test program in dir, named name; its
// exit code.  With presses given, the OK button of the download-error
// window is pressed whenever the child shows one, and counted.
DWORD RunInCopy(const TempDir& dir, const char* scenario, const wchar_t* name = L"QvDnOpen.exe",
                unsigned* presses = nullptr) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring copy = dir.file(name);
    if (!CopyFileW(self, copy.c_str(), FALSE))
        return 0xC0FF;
    std::wstring line = L"\"" + copy + L"\" --qv-child=" + std::wstring(scenario, scenario + strlen(scenario)) +
                        L" \"--qv-appdir=" + dir.path() + L"\"";
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(copy.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 0xC0FE;
    DWORD code = 0xDEAD;
    DWORD waited = WAIT_TIMEOUT;
    for (DWORD start = GetTickCount(); waited == WAIT_TIMEOUT && GetTickCount() - start < 60000;) {
        waited = WaitForSingleObject(pi.hProcess, presses ? 200 : 60000);
        DialogSearch search = {pi.dwProcessId, nullptr};
        if (presses && waited == WAIT_TIMEOUT && (EnumWindows(FindChildDialog, (LPARAM)&search), search.found)) {
            PostMessageW(search.found, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(428, 270));
            PostMessageW(search.found, WM_LBUTTONUP, 0, MAKELPARAM(428, 270));
            ++*presses;
        }
    }
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 0xDEAD);
    WaitForSingleObject(pi.hProcess, 10000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

}  // namespace

TEST(DnOpen, ArchiveOpensBesideTheProgramAndShutdownReleasesIt) {
    TempDir dir;
    // A numbered image left from an earlier patch is deleted.
    std::wstring stale = dir.file(L"QvDnOpen.000");
    HANDLE file = CreateFileW(stale.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    EXPECT_EQ(RunInCopy(dir, "QvDownloadOpenArchive"), 0u);
    EXPECT_NE(GetFileAttributesW(dir.file(L"Qv.dat").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(dir.file(L"QvDnOpen.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(stale.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The first instance is the single-instance test's holder under the
// product's name, with its window.
TEST(DnOpen, SecondInstanceOpensNothingAndBalances) {
    const std::wstring readyName = L"QvTestReady-DnOpen-" + std::to_wstring(GetCurrentProcessId());
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    TempDir holderFolder, dir;
    ChildOptions options;
    options.appFolder = holderFolder.path().c_str();
    options.args = {L"Halcyra", readyName, L"window"};
    options.wait = false;
    {
        ChildProcess holder("OsInstanceHolder", options);
        ASSERT_EQ(WaitForSingleObject(ready, 30000), WAIT_OBJECT_0);
        EXPECT_EQ(RunInCopy(dir, "QvDownloadSecondInstance"), 0u);
    }
    CloseHandle(ready);
    EXPECT_EQ(GetFileAttributesW(dir.file(L"Qv.dat").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(DnOpen, PatchImageThatCannotReplaceTheProgramSaysSo) {
    TempDir dir;
    unsigned presses = 0;
    EXPECT_EQ(RunInCopy(dir, "QvDownloadImageNotStarted", L"QvDnOpen.tmp", &presses), 0u);
    EXPECT_GE(presses, 1u) << "no download-error window";
    // Nothing took the program's place; the image went on and opened the
    // archive beside it.
    EXPECT_EQ(GetFileAttributesW(dir.file(L"QvDnOpen.exe").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(dir.file(L"Qv.dat").c_str()), INVALID_FILE_ATTRIBUTES);
}
