// Start-up and exit of the download manager in a copy of the test program
// in a folder of its own (the client archive lies beside the program): the
// patch step cleans up after itself, the one instance opens the archive,
// and shut-down releases it and stops a file client that never started.
#include <gtest/gtest.h>

#include <windows.h>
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

TEST(QvDownloadOpen, ArchiveOpensBesideTheProgramAndShutdownReleasesIt) {
    TempDir dir;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring copy = dir.file(L"QvDnOpen.exe");
    ASSERT_TRUE(CopyFileW(self, copy.c_str(), FALSE));
    // A numbered image left from an earlier patch is deleted.
    std::wstring stale = dir.file(L"QvDnOpen.000");
    ASSERT_TRUE(CopyFileW(self, stale.c_str(), FALSE));

    std::wstring line = L"\"" + copy + L"\" --qv-child=QvDownloadOpenArchive \"--qv-appdir=" + dir.path() + L"\"";
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(copy.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    DWORD code = 0xDEAD;
    if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 0xDEAD);
    WaitForSingleObject(pi.hProcess, 10000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_EQ(0u, code);
    EXPECT_NE(GetFileAttributesW(dir.file(L"Qv.dat").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(dir.file(L"QvDnOpen.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(stale.c_str()), INVALID_FILE_ATTRIBUTES);
}
