#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/os/win32/osansi.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "support/testsupport.h"

TEST(OsPath, SplitCases) {
    struct Case {
        const wchar_t *path, *drive, *dir, *fname, *ext;
    } cases[] = {
        {L"\\\\srv\\share\\dir\\a.b.c", L"\\\\srv\\share", L"\\dir\\", L"a.b", L".c"},
        {L"C:\\x\\y.txt", L"C:", L"\\x\\", L"y", L".txt"},
        {L"C:name.ext", L"C:", L"", L"name", L".ext"},
        {L"dir/sub/.profile", L"", L"dir/sub/", L"", L".profile"},
        {L"a.b/c", L"", L"a.b/", L"c", L""},
        {L"file", L"", L"", L"file", L""},
        {L"//srv", L"//srv", L"", L"", L""},
        {L"", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        wchar_t drive[MAX_PATH], dir[MAX_PATH], fname[PATH_PART_CHARS], ext[PATH_PART_CHARS];
        PathSplit(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(c.drive, drive) << c.path;
        EXPECT_STREQ(c.dir, dir) << c.path;
        EXPECT_STREQ(c.fname, fname) << c.path;
        EXPECT_STREQ(c.ext, ext) << c.path;
    }
    // Outputs may be left out.
    wchar_t ext[PATH_PART_CHARS];
    PathSplit(L"C:\\a\\b.c", nullptr, nullptr, nullptr, ext);
    EXPECT_STREQ(L".c", ext);

    // A long name part is cut to 256 characters, never overrunning.
    std::wstring longName(400, L'n');
    wchar_t fname[PATH_PART_CHARS];
    PathSplit((L"C:\\" + longName + L".e").c_str(), nullptr, nullptr, fname, ext);
    EXPECT_EQ(255u, wcslen(fname));
    EXPECT_STREQ(L".e", ext);

    AssertCapture capture;
    wchar_t same[MAX_PATH] = L"C:\\x";
    PathSplit(same, same, nullptr, nullptr, nullptr);
    EXPECT_TRUE(capture.saw("path != drive"));
    EXPECT_STREQ(L"C:\\x", same);
}

TEST(OsPath, JoinCases) {
    struct Case {
        const wchar_t *drive, *dir, *fname, *ext, *expected;
    } cases[] = {
        {L"C:", L"x/y", L"f", L"txt", L"C:x\\y\\f.txt"},
        {L"C:", L"\\", L"a", nullptr, L"C:\\a"},
        {nullptr, L"dir\\", L"\\file", L".ext", L"dir\\file.ext"},
        {nullptr, nullptr, L"f", nullptr, L"f"},
        {L"\\\\srv\\share", L"\\d/", L"n", L"e", L"\\\\srv\\share\\d\\n.e"},
        {L"", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        wchar_t out[MAX_PATH];
        PathJoinParts(out, MAX_PATH, c.drive, c.dir, c.fname, c.ext);
        EXPECT_STREQ(c.expected, out);
    }
    wchar_t small[6];
    PathJoinParts(small, 6, L"C:", L"\\abc", L"d", nullptr);
    EXPECT_STREQ(L"C:\\ab", small);

    AssertCapture capture;
    wchar_t out[MAX_PATH];
    PathJoinParts(out, MAX_PATH, L"C:\\", L"x", nullptr, nullptr);
    EXPECT_TRUE(capture.saw("!IsSlash(path[-1])"));
    PathJoinParts(out, MAX_PATH, nullptr, out, nullptr, nullptr);
    EXPECT_TRUE(capture.saw("path != dir"));
}

TEST(OsPath, RelativePaths) {
    struct Case {
        unsigned fromFlags;
        const wchar_t *from, *to, *expected;   // null: no common prefix
    } cases[] = {
        {PATH_REL_DIRECTORY, L"C:\\a\\b", L"C:\\a\\c\\d.txt", L"..\\c\\d.txt"},
        {PATH_REL_DIRECTORY, L"C:\\a", L"C:\\a\\c\\d.txt", L".\\c\\d.txt"},
        {0, L"C:\\a\\b\\x.txt", L"C:\\a\\c\\d.txt", L"..\\c\\d.txt"},
        {PATH_REL_DIRECTORY, L"C:\\A\\B\\C", L"c:\\a", L"..\\.."},
        {PATH_REL_DIRECTORY, L"C:\\a", L"C:\\a", L"."},
        {PATH_REL_DIRECTORY, L"C:\\a\\b\\", L"C:\\a\\c", L"..\\c"},
        {PATH_REL_DIRECTORY, L"C:\\ab", L"C:\\a\\x", L"..\\a\\x"},
        {PATH_REL_DIRECTORY, L"C:\\x", L"C:\\y\\z", L"..\\y\\z"},
        {0, L"C:\\x.txt", L"C:\\y\\z", L".\\y\\z"},
        {PATH_REL_DIRECTORY, L"a/b", L"a/c", L"..\\c"},
        {PATH_REL_DIRECTORY, L"C:\\x", L"D:\\x", nullptr},
        {PATH_REL_DIRECTORY, L"x", L"y", nullptr},
    };
    for (const Case& c : cases) {
        wchar_t out[MAX_PATH] = L"junk";
        bool ok = PathMakeRelative(out, c.fromFlags, c.from, 0, c.to, MAX_PATH);
        EXPECT_EQ(c.expected != nullptr, ok) << c.from << L" -> " << c.to;
        EXPECT_STREQ(c.expected ? c.expected : L"", out) << c.from << L" -> " << c.to;
    }
    // A result that does not fit is a failure, not a cut path.
    wchar_t small[5];
    EXPECT_FALSE(PathMakeRelative(small, PATH_REL_DIRECTORY, L"C:\\a\\b", 0, L"C:\\a\\c\\d.txt", 5));
    EXPECT_STREQ(L"", small);
}

TEST(OsPath, NameParts) {
    struct Case {
        const wchar_t* path;
        bool relative;
        const wchar_t *fileName, *ext;
    } cases[] = {
        {L"", true, L"", L""},
        {L"C:", false, L"", L""},
        {L"dir\\file", true, L"file", L""},
        {L"\\x", false, L"x", L""},
        {L"/x.y", false, L"x.y", L".y"},
        {L"C:\\a\\b.c.d", false, L"b.c.d", L".d"},
        {L"C:name", false, L"name", L""},
        {L"dir.x\\file", true, L"file", L""},
        {L"\\\\srv\\share", false, L"", L""},
        {L"\\\\srv\\share\\f.txt", false, L"f.txt", L".txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.relative, PathIsRelative(c.path)) << c.path;
        EXPECT_STREQ(c.fileName, PathFindFilename(c.path)) << c.path;
        EXPECT_STREQ(c.ext, PathFindExtension(c.path)) << c.path;
    }
}

namespace {

std::wstring CurrentDir() {
    wchar_t dir[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, dir);
    return dir;
}

// Restores the current directory.
struct CurrentDirGuard {
    std::wstring saved = CurrentDir();
    ~CurrentDirGuard() { SetCurrentDirectoryW(saved.c_str()); }
};

void WriteTextFile(const std::wstring& path, const char* text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written;
    WriteFile(file, text, (DWORD)strlen(text), &written, nullptr);
    CloseHandle(file);
}

bool IsDir(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

TEST(OsPath, FullPaths) {
    TempDir temp;
    CurrentDirGuard guard;
    ASSERT_TRUE(SetCurrentDirectoryW(temp.path().c_str()));

    wchar_t buf[MAX_PATH] = L"x\\..\\y.txt";
    ASSERT_TRUE(PathFromString(buf, buf, MAX_PATH));   // in place
    EXPECT_EQ(0, StrCmpI(temp.file(L"y.txt").c_str(), buf)) << buf;

    wchar_t small[4] = L"abc";
    EXPECT_FALSE(PathFromString(small, L"x\\y", 4));
    EXPECT_STREQ(L"", small);
    EXPECT_FALSE(PathFromString(buf, L"", MAX_PATH));
    EXPECT_STREQ(L"", buf);

    // Relative to another folder; the current directory comes back.
    ASSERT_TRUE(SetCurrentDirectoryW(guard.saved.c_str()));
    ASSERT_TRUE(PathGetFullPathFrom(buf, L"sub\\f.dat", MAX_PATH, temp.path().c_str()));
    EXPECT_EQ(0, StrCmpI(temp.file(L"sub\\f.dat").c_str(), buf)) << buf;
    EXPECT_EQ(guard.saved, CurrentDir());
    EXPECT_FALSE(PathGetFullPathFrom(buf, L"f", MAX_PATH, temp.file(L"missing").c_str()));
    EXPECT_EQ(guard.saved, CurrentDir());

    wchar_t program[MAX_PATH], module[MAX_PATH];
    PathGetProgramFile(program, MAX_PATH);
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    EXPECT_EQ(0, StrCmpI(module, program));

    OsSetCurrentDirToProgram();
    *(wcsrchr(module, L'\\')) = 0;
    EXPECT_EQ(0, StrCmpI(module, CurrentDir().c_str()));
}

TEST(OsPath, SpecialFolders) {
    wchar_t dir[MAX_PATH];
    unsigned length = PathGetPersonalDir(dir, MAX_PATH);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(length, wcslen(dir));
    EXPECT_TRUE(IsDir(dir)) << dir;

    PathGetTempDir(dir, MAX_PATH);
    ASSERT_GT(wcslen(dir), 0u);
    EXPECT_EQ(L'\\', dir[wcslen(dir) - 1]);
    wchar_t tiny[4];
    PathGetTempDir(tiny, 4);   // does not fit: the fixed folder, cut
    EXPECT_STREQ(L"C:\\", tiny);

    wchar_t app[MAX_PATH];
    OsGetAppFolder(MAX_PATH, app);
    EXPECT_TRUE(IsDir(app)) << app;
    EXPECT_STREQ(GetCommandLineW(), OsGetCommandLine());
}

TEST(OsPath, CreateDirectoryResults) {
    TempDir temp;
    std::wstring nested = temp.file(L"a\\b\\c");
    EXPECT_EQ(PATH_CREATE_ERROR, PathCreateDirectory(nested.c_str(), 0));      // parents missing
    EXPECT_EQ((unsigned)ERROR_PATH_NOT_FOUND, PathCreateDirectory(nested.c_str(), PATH_CREATE_SYSTEM_ERROR));
    EXPECT_EQ(PATH_CREATE_OK, PathCreateDirectory(nested.c_str(), PATH_CREATE_PARENTS));
    EXPECT_TRUE(IsDir(nested));

    struct Case {
        unsigned flags, result;
    } existing[] = {
        {0, PATH_CREATE_OK},
        {PATH_CREATE_FAIL_EXISTING, PATH_CREATE_EXISTS},
        {PATH_CREATE_SYSTEM_ERROR, PATH_CREATE_OK},
        {PATH_CREATE_SYSTEM_ERROR | PATH_CREATE_FAIL_EXISTING, ERROR_ALREADY_EXISTS},
    };
    for (const Case& c : existing)
        EXPECT_EQ(c.result, PathCreateDirectory((nested + L"\\").c_str(), c.flags)) << c.flags;

    WriteTextFile(temp.file(L"file"), "x");
    EXPECT_EQ(PATH_CREATE_NOT_DIRECTORY, PathCreateDirectory(temp.file(L"file").c_str(), 0));
    EXPECT_EQ((unsigned)ERROR_ALREADY_EXISTS, PathCreateDirectory(temp.file(L"file").c_str(), PATH_CREATE_SYSTEM_ERROR));

    // A path ending in a file name creates only its folders.
    EXPECT_EQ(PATH_CREATE_OK, PathCreateDirectory(temp.file(L"x/y/name.txt").c_str(),
                                                  PATH_CREATE_PARENTS | PATH_CREATE_STRIP_FILE));
    EXPECT_TRUE(IsDir(temp.file(L"x\\y")));
    EXPECT_FALSE(IsDir(temp.file(L"x\\y\\name.txt")));

    // Removal goes up through emptied parents only with flag 1.
    WriteTextFile(temp.file(L"a\\keep.txt"), "k");
    PathRemoveDirectoryTree(nested.c_str(), 0);
    EXPECT_FALSE(IsDir(nested));
    EXPECT_TRUE(IsDir(temp.file(L"a\\b")));
    ASSERT_EQ(PATH_CREATE_OK, PathCreateDirectory(nested.c_str(), PATH_CREATE_PARENTS));
    PathRemoveDirectoryTree((nested + L"\\file.txt").c_str(), PATH_REMOVE_PARENTS | PATH_REMOVE_STRIP_FILE);
    EXPECT_FALSE(IsDir(temp.file(L"a\\b")));
    EXPECT_TRUE(IsDir(temp.file(L"a")));   // not empty
    PathRemoveDirectoryTree(temp.file(L"file").c_str(), PATH_REMOVE_PARENTS);   // a file: nothing
    EXPECT_TRUE(PathFileExists(temp.file(L"file").c_str()));

    EXPECT_FALSE(PathFileExists(temp.file(L"a").c_str()));
    EXPECT_TRUE(PathDeleteFile(temp.file(L"file").c_str()));
    EXPECT_FALSE(PathFileExists(temp.file(L"file").c_str()));
    EXPECT_FALSE(PathDeleteFile(temp.file(L"file").c_str()));
}

namespace {

std::vector<std::wstring> Found(const TempDir& temp, const wchar_t* pattern, unsigned flags) {
    TArray<PathFindEntry> array;
    PathFindFiles(&array, (temp.path() + L"\\" + pattern).c_str(), flags);
    std::vector<std::wstring> names;
    for (const PathFindEntry& entry : array) {
        std::wstring path = entry.path;
        EXPECT_EQ(0u, path.find(temp.path())) << path;
        names.push_back(path.substr(temp.path().size() + 1) + ((entry.flags & PATH_FIND_DIRS) ? L"/" : L"") +
                        ((entry.flags & PATH_FIND_HIDDEN) ? L"h" : L"") + ((entry.flags & PATH_FIND_SYSTEM) ? L"s" : L""));
    }
    std::sort(names.begin(), names.end());
    return names;
}

typedef std::vector<std::wstring> Names;

}  // namespace

TEST(OsPath, FindFiles) {
    TempDir temp;
    WriteTextFile(temp.file(L"f1.txt"), "12345");
    WriteTextFile(temp.file(L"f2.dat"), "");
    WriteTextFile(temp.file(L"hidden.txt"), "");
    SetFileAttributesW(temp.file(L"hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    WriteTextFile(temp.file(L"sys.txt"), "");
    SetFileAttributesW(temp.file(L"sys.txt").c_str(), FILE_ATTRIBUTE_SYSTEM);
    CreateDirectoryW(temp.file(L"sub").c_str(), nullptr);
    WriteTextFile(temp.file(L"sub\\s.txt"), "");
    CreateDirectoryW(temp.file(L"sub\\deeper").c_str(), nullptr);
    WriteTextFile(temp.file(L"sub\\deeper\\d.txt"), "");
    CreateDirectoryW(temp.file(L"hsub").c_str(), nullptr);
    WriteTextFile(temp.file(L"hsub\\h.txt"), "");
    SetFileAttributesW(temp.file(L"hsub").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_EQ(Names({L"f1.txt"}), Found(temp, L"*.txt", PATH_FIND_FILES));
    EXPECT_EQ(Names({L"f1.txt", L"hidden.txth"}), Found(temp, L"*.txt", PATH_FIND_FILES | PATH_FIND_HIDDEN));
    EXPECT_EQ(Names({L"f1.txt", L"sys.txts"}), Found(temp, L"*.txt", PATH_FIND_FILES | PATH_FIND_SYSTEM));
    EXPECT_EQ(Names({L"sub/"}), Found(temp, L"*", PATH_FIND_DIRS));
    EXPECT_EQ(Names({L"hsub/h", L"sub/"}), Found(temp, L"*", PATH_FIND_DIRS | PATH_FIND_HIDDEN));
    EXPECT_EQ(Names({L"f1.txt", L"sub\\deeper\\d.txt", L"sub\\s.txt"}),
              Found(temp, L"*.txt", PATH_FIND_FILES | PATH_FIND_RECURSE));
    EXPECT_EQ(Names({L"f1.txt", L"hidden.txth", L"hsub\\h.txt", L"sub\\deeper\\d.txt", L"sub\\s.txt"}),
              Found(temp, L"*.txt", PATH_FIND_FILES | PATH_FIND_HIDDEN | PATH_FIND_RECURSE));
    EXPECT_EQ(Names({L"sub\\deeper/"}), Found(temp, L"sub\\**", PATH_FIND_DIRS));   // "**" recurses
    EXPECT_EQ(Names(), Found(temp, L"none\\*.txt", PATH_FIND_FILES));

    TArray<PathFindEntry> array;
    PathFindFiles(&array, temp.file(L"f1.txt").c_str(), PATH_FIND_FILES);
    ASSERT_EQ(1u, array.Count());
    EXPECT_EQ(5u, array[0].size);
    EXPECT_NE(0u, array[0].lastWrite);
    EXPECT_GE(array.Alloc(), 64u);   // grows in chunks of at least 64 entries
    PathFindFiles(&array, temp.file(L"f2.dat").c_str(), PATH_FIND_FILES);   // appends
    EXPECT_EQ(2u, array.Count());
}

TEST(OsPath, FindFilesLogsOtherFailures) {
    TempDir temp;
    LogQueue* queue = LogQueueOpen(0);
    TArray<PathFindEntry> array;
    PathFindFiles(&array, temp.file(L"missing\\*.txt").c_str(), PATH_FIND_FILES);   // not found: quiet
    TempDir other;
    WriteTextFile(other.file(L"file"), "x");
    PathFindFiles(&array, other.file(L"file\\*").c_str(), PATH_FIND_FILES);   // a file as the folder
    DWORD error = GetLastError();
    int severity = 0;
    const wchar_t* line = LogQueueRead(queue, &severity);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(2, severity);
    EXPECT_EQ(0, wcsncmp(line, L"PathFindFiles(", 14)) << line;
    wchar_t tail[32];
    swprintf(tail, 32, L" failed %#x", (unsigned)error);
    EXPECT_NE(nullptr, wcsstr(line, tail)) << line;
    EXPECT_EQ(nullptr, LogQueueRead(queue, &severity));
    LogQueueClose(queue);
    EXPECT_EQ(0u, array.Count());
}

TEST(OsPath, CriticalSectionWrappers) {
    CRITICAL_SECTION section;
    CritSectInit(&section);
    CritSectEnter(&section);
    CritSectEnter(&section);   // recursive
    CritSectLeave(&section);
    CritSectLeave(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    LeaveCriticalSection(&section);
    CritSectDestroy(&section);
}

CHILD_SCENARIO(OsAppFolderSetOnce) {
    (void)argc;
    wchar_t folder[MAX_PATH];
    OsGetAppFolder(MAX_PATH, folder);
    if (wcscmp(folder, argv[0]) != 0)
        return 2;
    DWORD attributes = GetFileAttributesW(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 3;
    OsSetAppFolder(L"C:\\elsewhere");   // later calls do nothing
    OsGetAppFolder(MAX_PATH, folder);
    return wcscmp(folder, argv[0]) == 0 ? 0 : 4;
}

TEST(OsPath, AppFolderIsSetOnceAndCreated) {
    TempDir temp;
    std::wstring folder = temp.file(L"new\\app");   // created by the first set
    ChildOptions options;
    options.appFolder = folder.c_str();
    options.args = {folder};
    ChildResult result = RunChild("OsAppFolderSetOnce", options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(0u, result.exitCode) << result.output;
}
