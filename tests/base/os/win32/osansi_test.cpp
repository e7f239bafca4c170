/*
 * Runs the string converters and the wide-argument system wrappers against the real system, and
 * compares the results with fixed text or direct Win32 calls. The wrapper tests share a fixture
 * that sets the global g_osWin9x from the test parameter, so their bodies run once on the wide
 * path and once on the narrow one. The file test is a chain in which later steps use what earlier
 * ones left on disk (create, write, change attributes, find, move, delete), so its order matters.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/os/win32/osansi.h"
#include "base/os/win32/osstr.h"
#include "base/rtl/str.h"
#include "support/testsupport.h"

TEST(OsStr, Conversions) {
    char narrow[16];
    wchar_t wide[16];
    EXPECT_EQ(3u, StrWideToAnsi(narrow, L"abc", 16));
    EXPECT_STREQ("abc", narrow);
    EXPECT_EQ(2u, StrWideToAnsi(narrow, L"abcdef", 3));   // cut to destBytes - 1
    EXPECT_STREQ("ab", narrow);
    EXPECT_EQ(0u, StrWideToAnsi(narrow, L"", 16));
    EXPECT_STREQ("", narrow);

    EXPECT_EQ(3u, StrAnsiToWide(wide, "xyz", 16));
    EXPECT_STREQ(L"xyz", wide);
    // The size counts the terminator: room for 5 keeps 4 units, "1234", and the return value is
    // the length actually stored, not the 9 of the source.
    EXPECT_EQ(4u, StrAnsiToWide(wide, "123456789", 5));
    EXPECT_STREQ(L"1234", wide);

    // The expected bytes hold for code page 1252, where U+00E9 is the byte E9 and the euro sign is
    // 80.
    if (GetACP() == 1252) {
        EXPECT_EQ(4u, StrWideToAnsi(narrow, L"caf\u00e9", 16));
        EXPECT_STREQ("caf\xe9", narrow);
        EXPECT_EQ(5u, StrAnsiToWide(wide, "\x80 caf", 16));
        EXPECT_STREQ(L"\u20ac caf", wide);
    }

    AssertCapture capture;
    EXPECT_EQ(0u, StrWideToAnsi(nullptr, L"a", 4));
    EXPECT_TRUE(capture.saw("dest != NULL"));
    EXPECT_EQ(0u, StrAnsiToWide(wide, "a", (unsigned)-1));
    EXPECT_TRUE(capture.saw("destChars != (unsigned)-1"));
}

// The wrappers in both modes: wide calls, and narrow calls as on Windows 9x.
class OsAnsiModes : public testing::TestWithParam<unsigned> {
protected:
    // The flag is global to the process, so the old value is kept and put back for the tests that
    // run later.
    void SetUp() override {
        m_saved = g_osWin9x;
        g_osWin9x = GetParam();
    }
    void TearDown() override { g_osWin9x = m_saved; }
    unsigned m_saved = 0;
};

TEST_P(OsAnsiModes, FileSystemCalls) {
    TempDir temp;
    // A non-ASCII name where the narrow code page can hold it.
    std::wstring dir = temp.file(GetACP() == 1252 ? L"d\u00e9" : L"dx");
    ASSERT_TRUE(OsCreateDirectory(dir.c_str(), nullptr));
    EXPECT_NE(0u, OsGetFileAttributes(dir.c_str()) & FILE_ATTRIBUTE_DIRECTORY);

    std::wstring file = dir + L"\\file.txt";
    // Opened with no sharing, so the handle has to be closed before the file can be moved or
    // deleted.
    HANDLE h = OsCreateFile(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD written;
    WriteFile(h, "1234", 4, &written, nullptr);
    CloseHandle(h);

    ASSERT_TRUE(OsSetFileAttributes(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(0u, OsGetFileAttributes(file.c_str()) & FILE_ATTRIBUTE_READONLY);
    // Windows refuses to delete a read-only file, so the attribute is cleared before the later
    // delete.
    ASSERT_TRUE(OsSetFileAttributes(file.c_str(), FILE_ATTRIBUTE_NORMAL));

    WIN32_FIND_DATAW data;
    HANDLE find = OsFindFirstFile((dir + L"\\*.txt").c_str(), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    EXPECT_STREQ(L"file.txt", data.cFileName);
    // The 4 bytes written above; the numeric fields must come through in narrow mode as well as
    // the name.
    EXPECT_EQ(4u, data.nFileSizeLow);
    EXPECT_FALSE(OsFindNextFile(find, &data));
    FindClose(find);

    std::wstring moved = dir + L"\\moved.txt";
    ASSERT_TRUE(OsMoveFile(file.c_str(), moved.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, OsGetFileAttributes(file.c_str()));
    EXPECT_TRUE(OsDeleteFile(moved.c_str()));
    EXPECT_TRUE(OsRemoveDirectory(dir.c_str()));

    // Current directory and full paths.
    wchar_t saved[MAX_PATH], now[MAX_PATH], full[MAX_PATH];
    ASSERT_GT(GetDir(MAX_PATH, saved), 0u);
    ASSERT_TRUE(OsSetCurrentDir(temp.path().c_str()));
    ASSERT_GT(GetDir(MAX_PATH, now), 0u);
    EXPECT_EQ(0, StrCmpI(temp.path().c_str(), now));
    EXPECT_GT(GetDir(2, now), 2u);   // too small: the size needed
    wchar_t* filePart = nullptr;
    // The path need not exist: x is never created. filePart points into full, just after the last
    // backslash.
    ASSERT_GT(OsGetFullPathName(L"x\\name.ext", MAX_PATH, full, &filePart), 0u);
    EXPECT_EQ(0, StrCmpI(temp.file(L"x\\name.ext").c_str(), full));
    ASSERT_NE(nullptr, filePart);
    EXPECT_STREQ(L"name.ext", filePart);
    OsSetCurrentDir(saved);

    wchar_t module[MAX_PATH], expected[MAX_PATH];
    ASSERT_GT(GetModuleName(nullptr, module, MAX_PATH), 0u);
    GetModuleFileNameW(nullptr, expected, MAX_PATH);
    EXPECT_EQ(0, StrCmpI(expected, module));
    ASSERT_GT(OsGetTempPath(MAX_PATH, module), 0u);
    ASSERT_TRUE(GetPersonalDir(module, MAX_PATH));
    EXPECT_NE(0u, wcslen(module));

    // A path that does not fit the narrow buffer fails instead of being cut.
    if (GetParam()) {
        // 300 characters exceed MAX_PATH (260) whatever the temporary directory's own length is.
        std::wstring longPath = temp.path() + L"\\" + std::wstring(300, L'x');
        EXPECT_FALSE(OsCreateDirectory(longPath.c_str(), nullptr));
        EXPECT_EQ((DWORD)ERROR_FILENAME_EXCED_RANGE, GetLastError());
    }
}

TEST_P(OsAnsiModes, WindowTextAndMessages) {
    HWND window = CreateWindowExW(0, L"STATIC", L"first", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    wchar_t text[64];
    EXPECT_EQ(5, OsGetWindowText(window, text, 64));
    EXPECT_STREQ(L"first", text);
    ASSERT_TRUE(OsSetWindowText(window, L"second title"));
    // Read back with the system call itself, so a fault in OsGetWindowText cannot hide one in
    // OsSetWindowText.
    EXPECT_EQ(12, GetWindowTextW(window, text, 64));
    EXPECT_EQ(3, OsGetWindowText(window, text, 4));
    EXPECT_STREQ(L"sec", text);
    DestroyWindow(window);

    unsigned length = OsFormatSystemMessage(ERROR_FILE_NOT_FOUND, text, 64);
    EXPECT_GT(length, 0u);
    EXPECT_EQ(nullptr, wcschr(text, L'\r'));
    EXPECT_EQ(nullptr, wcschr(text, L'\n'));

    TempDir temp;
    EXPECT_GT(OsGetDiskFree(temp.path().c_str()), 0u);
    // Both forms of a directory path, with and without the closing backslash, must work.
    EXPECT_GT(OsGetDiskFree((temp.path() + L"\\").c_str()), 0u);
    EXPECT_EQ(0u, OsGetDiskFree(L"Q:\\no\\such\\drive"));
}

INSTANTIATE_TEST_SUITE_P(OsWideAndNarrow, OsAnsiModes, testing::Values(0u, 1u));
