// The archive through the file front and the storage layer, with the
// worker's writes and flushes failing from operation k on: the failure is
// reported to the archive, and a reload gives exactly a committed state.
#include <gtest/gtest.h>

#include <windows.h>
#include <map>
#include <string>

#include "base/os/win32/exe/exeio.h"
#include "base/rtl/exe/archive.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "tests/support/testsupport.h"

namespace {

// Opening with share mode 0 fails while another handle to the file is open, so success shows that
// the storage layer has let go of it. A missing file also gives false.
bool IsClosed(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

void Write(HArchive archive, unsigned id, const std::string& data) {
    unsigned error = 0;
    HFile file = FileOpenInArchive(archive, id, 0, FILE_OPEN_WRITE, &error);
    ASSERT_NE(file, nullptr);
    FileWrite(file, data.data(), (unsigned)data.size());
    HandleClose(file);
}

// Gives "<missing>" when the open fails and "<null>" when the lock returns no data, so Snapshot
// leaves out only ids that can't be opened.
std::string Read(HArchive archive, unsigned id) {
    unsigned error = 0;
    HFile file = FileOpenInArchive(archive, id, 0, FILE_OPEN_READ, &error);
    if (!file)
        return "<missing>";
    unsigned bytes = 0;
    const void* data = FileReadLock(file, &bytes);
    // Copied here because the locked data goes back before the handle is closed.
    std::string result = data ? std::string((const char*)data, bytes) : "<null>";
    if (data)
        FileReadRelease(file, data);
    HandleClose(file);
    return result;
}

// Counts every operation that reaches the hook, whatever its file or kind. With after = 2,
// operations 1 and 2 run and the third and all later ones fail. The count is interlocked because
// workers may call the hook while the test thread runs.
struct FailAfter {
    LONG after;
    volatile LONG seen;
    static unsigned Hook(void* param, W9xFile*, unsigned, uint64_t, unsigned*) {
        FailAfter* plan = (FailAfter*)param;
        return InterlockedIncrement(&plan->seen) > plan->after ? EXE_IO_FAULT_FAIL : EXE_IO_FAULT_RUN;
    }
};

typedef std::map<unsigned, std::string> Files;

Files Snapshot(HArchive archive) {
    Files files;
    // Every id used by either expected state; a stray file under another id would go unnoticed.
    for (unsigned id : {1u, 2u, 3u, 5u, 40u}) {
        std::string data = Read(archive, id);
        if (data != "<missing>")
            files[id] = data;
    }
    return files;
}

}  // namespace

TEST(ArcLayerFault, FailedWritesNeverCommitAMixture) {
    TempDir dir;
    std::wstring path = dir.file(L"layer.dat");
    const std::string big(5000, 'q');   // compresses: a trailer and extra bytes
    const Files before = {{1, "alpha"}, {2, std::string(700, 'b')}, {3, "gamma"}, {40, "gamma"}};
    const Files after = {{1, "ALPHA, overwritten"}, {3, "gamma"}, {5, big}, {40, "gamma"}};
    unsigned sawBefore = 0, sawAfter = 0;
    LONG k = 0;
    // Each round rebuilds the file and fails one operation later; the first round in which nothing
    // fails is the last.
    for (bool tripped = true; tripped; ++k) {
        SCOPED_TRACE("k=" + std::to_string(k));
        ASSERT_LT(k, 100);
        DeleteFileW(path.c_str());
        HArchive archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
        ASSERT_NE(archive, nullptr);
        // Holds the three writes and the link back to go out together.
        FileArchiveSetAutoFlush(archive, false);
        Write(archive, 1, "alpha");
        Write(archive, 2, std::string(700, 'b'));
        Write(archive, 3, "gamma");
        ASSERT_TRUE(ArchiveLinkFile((CArchive*)FileGetArchive(archive), 40, 3));
        FileArchiveSetAutoFlush(archive, true);
        HandleClose(archive);
        ASSERT_TRUE(WaitUntil([&] { return IsClosed(path); }));

        archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
        ASSERT_NE(archive, nullptr);
        FailAfter plan = {k, 0};
        ExeIoSetFaultHook(FailAfter::Hook, &plan);
        // One commit for all three changes, so id 5 present beside an undeleted id 2 would be a
        // mixture.
        FileArchiveSetAutoFlush(archive, false);
        Write(archive, 5, big);
        Write(archive, 1, "ALPHA, overwritten");
        FileArchiveDelete(archive, 2);
        FileArchiveSetAutoFlush(archive, true);
        HandleClose(archive);
        // The close finishes on a worker that may still call the hook, so the hook and the plan on
        // this stack must stay until then.
        ASSERT_TRUE(WaitUntil([&] { return IsClosed(path); }));
        ExeIoSetFaultHook(nullptr, nullptr);
        // With k = 3 and nine operations seen, 9 > 3 means another round.
        tripped = plan.seen > plan.after;

        archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
        ASSERT_NE(archive, nullptr);
        Files files = Snapshot(archive);
        EXPECT_TRUE(files == before || files == after) << "files: " << files.size();
        sawBefore += files == before;
        sawAfter += files == after;
        HandleClose(archive);
        // The next round deletes this path, which needs the file closed.
        ASSERT_TRUE(WaitUntil([&] { return IsClosed(path); }));
    }
    // The last increment follows the clean round, so k is the number of rounds run.
    EXPECT_GE(k, 8);
    EXPECT_GT(sawBefore, 0u);
    EXPECT_GT(sawAfter, 0u);
}
