// The client data archive beside the program.
#include <gtest/gtest.h>

#include <windows.h>
#include <stdio.h>
#include <string>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/path.h"
#include "qv/download/dnarchive.h"
#include "tests/support/testsupport.h"

// In a child: the default archive is process-wide.
CHILD_SCENARIO(ArcClientDataArchive) {
    (void)argc;
    (void)argv;
    wchar_t dir[260], path[260];
    PathGetProgramDir(dir, 260);
    PathAppend(path, dir, L"Qv.dat", 260);
    wchar_t name[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(0x7F001, name);

    if (!DnArchiveOpen(true) || !DnArchiveOpen(true))
        return 10;
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return 11;
    HFile file = FileOpen(name, FILE_OPEN_WRITE, nullptr);
    if (!file)
        return 12;
    FileWrite(file, "clidat", 6);
    HandleClose(file);
    DnArchiveRelease();
    // One user is left: the archive is still the default.
    if (!ArchiveFileExistsPath(nullptr, name) || !DnArchiveGetInterface())
        return 13;
    DnArchiveRelease();

    // Opened again on a later start: what was written is there.
    if (!DnArchiveOpen(true))
        return 14;
    file = FileOpen(name, FILE_OPEN_READ, nullptr);
    if (!file)
        return 15;
    unsigned bytes = 0;
    const void* data = FileReadLock(file, &bytes);
    bool same = data && bytes == 6 && !memcmp(data, "clidat", 6);
    if (data)
        FileReadRelease(file, data);
    HandleClose(file);
    FileArchiveDelete(nullptr, 0x7F001);
    DnArchiveRelease();
    // A start that did not open the archive still balances its release.
    DnArchiveOpen(false);
    DnArchiveRelease();
    printf("clidat done\n");
    return same ? 0 : 16;
}

TEST(ArcClientData, CreatedBesideTheProgramAndOpenedLater) {
    ChildOptions options;
    ChildResult result = RunChild("ArcClientDataArchive", options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.output;
}
