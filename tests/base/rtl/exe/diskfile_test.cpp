// Stand-alone disk files of the storage layer: whole-file reads and ordered
// rewrites on the worker file operations.
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>
#include <string>
#include <vector>

#include "base/os/win32/exe/exeio.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "tests/support/testsupport.h"

namespace {

// CREATE_ALWAYS empties an existing file first. Sharing is 0, so the open fails while the storage
// layer still holds the path, and the ASSERT then leaves only this helper, not the test that
// called it.
void PutDiskFile(const std::wstring& path, const std::string& data) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    if (!data.empty())
        WriteFile(h, data.data(), (DWORD)data.size(), &written, nullptr);
    CloseHandle(h);
}

// The file's content once the storage layer has closed it.
std::string ContentWhenClosed(const std::wstring& path) {
    // An open with sharing 0 succeeds only when no other handle to the file exists, so getting a
    // handle proves that the storage layer has let go. The handle that ends the wait is the one
    // read from below, which leaves no gap for another open.
    HANDLE h = INVALID_HANDLE_VALUE;
    WaitUntil([&] {
        h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        return h != INVALID_HANDLE_VALUE;
    });
    // A marker text instead of an empty string, since "" is a valid expected content for some
    // steps.
    if (h == INVALID_HANDLE_VALUE)
        return "<open>";
    std::string data(GetFileSize(h, nullptr), '\0');
    DWORD read = 0;
    if (!data.empty())
        ReadFile(h, &data[0], (DWORD)data.size(), &read, nullptr);
    CloseHandle(h);
    return data;
}

// The writes and flushes the workers run, in order.
struct Recorder {
    // Guards ops: the hook appends from the worker threads while the test thread takes the list.
    CRITICAL_SECTION lock;
    std::vector<std::string> ops;
    Recorder() { InitializeCriticalSection(&lock); }
    ~Recorder() { DeleteCriticalSection(&lock); }
    // Swaps the list out under the lock, so each call returns only what was recorded since the
    // last one and the next step starts empty.
    std::vector<std::string> Take() {
        EnterCriticalSection(&lock);
        std::vector<std::string> result;
        result.swap(ops);
        LeaveCriticalSection(&lock);
        return result;
    }
};

// The fault hook: param is the Recorder given to ExeIoSetFaultHook. It only notes the operation;
// the content checks in the tests depend on the operation still being carried out after it
// returns.
unsigned RecordOp(void* param, W9xFile*, unsigned kind, uint64_t offset, unsigned* bytes) {
    Recorder* recorder = (Recorder*)param;
    char text[64];
    if (kind == IO_OP_WRITE)
        snprintf(text, sizeof(text), "write %u@%u", *bytes, (unsigned)offset);
    else if (kind == IO_OP_FLUSH)
        snprintf(text, sizeof(text), "flush");
    else
        snprintf(text, sizeof(text), "marker");
    EnterCriticalSection(&recorder->lock);
    recorder->ops.push_back(text);
    LeaveCriticalSection(&recorder->lock);
    return EXE_IO_FAULT_RUN;
}

std::string Join(const std::vector<std::string>& ops) {
    std::string text;
    for (const std::string& op : ops)
        text += (text.empty() ? "" : ", ") + op;
    return text;
}

}  // namespace

TEST(ArcDiskFile, OrderedWritesReachTheDiskInOrder) {
    TempDir dir;
    std::wstring path = dir.file(L"o.bin");
    // One rewrite: the content on disk beforehand, the new content, and the operations expected as
    // Join prints them. Growing from 10 to 16 bytes writes the 6 new bytes at offset 10 first and
    // the first 10 bytes last.
    struct Step {
        const char* before;
        const char* data;
        const char* ops;
    } steps[] = {
        // Shrinking: the new content, then the cut (a flush that truncates).
        {"0123456789", "abcd", "write 4@0, flush"},
        // Growing: the new tail, a flush, then the head.
        {"0123456789", "0123456789ABCDEF", "write 6@10, flush, write 10@0"},
        {"", "new", "write 3@0"},
        {"0123", "", "flush"},
        {"same", "SAME", "write 4@0"},
    };
    Recorder recorder;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.data);
        PutDiskFile(path, step.before);
        HFile file = FileOpen(path.c_str(), FILE_OPEN_WRITE | FILE_OPEN_ORDERED, nullptr);
        ASSERT_NE(file, nullptr);
        // Installed after the open, so the list holds only what the write and the close cause.
        ExeIoSetFaultHook(RecordOp, &recorder);
        FileWrite(file, step.data, (unsigned)strlen(step.data));
        HandleClose(file);
        // The wait for the close comes before the hook is removed and the list is taken. Earlier,
        // operations still queued on the workers could be missing from it.
        EXPECT_EQ(ContentWhenClosed(path), step.data);
        ExeIoSetFaultHook(nullptr, nullptr);
        EXPECT_EQ(Join(recorder.Take()), step.ops);
    }
}

// Without FILE_OPEN_ORDERED both writes start at offset 0 and no flush is recorded. The file must
// still end as 2 bytes, although it held 10, so the cut to the new size happens without passing
// through the hook as a flush.
TEST(ArcDiskFile, PlainShorterWriteIsCutAtClose) {
    TempDir dir;
    std::wstring path = dir.file(L"p.bin");
    PutDiskFile(path, "0123456789");
    Recorder recorder;
    HFile file = FileOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(file, nullptr);
    ExeIoSetFaultHook(RecordOp, &recorder);
    FileWrite(file, "abc", 3);
    FileWrite(file, "xy", 2);
    unsigned bytes = 0;
    const void* data = FileReadLock(file, &bytes);
    // The read sees the latest write at once, whether or not the workers have put it on disk.
    EXPECT_EQ(std::string((const char*)data, bytes), "xy");
    FileReadRelease(file, data);
    HandleClose(file);
    EXPECT_EQ(ContentWhenClosed(path), "xy");
    ExeIoSetFaultHook(nullptr, nullptr);
    EXPECT_EQ(Join(recorder.Take()), "write 3@0, write 2@0");
}

// The lengths jump up and down, so growing and shrinking rewrites queue behind each other: i = 0
// gives 1 byte, i = 8 gives 297, i = 9 gives 34. The last, i = 49, gives 1 + 1813 % 300 = 14 bytes
// of 'x', and nothing of the longer ones may remain.
TEST(ArcDiskFile, ManyQueuedWritesKeepTheLast) {
    TempDir dir;
    std::wstring path = dir.file(L"m.bin");
    HFile file = FileOpen(path.c_str(), FILE_OPEN_WRITE | FILE_OPEN_ORDERED, nullptr);
    ASSERT_NE(file, nullptr);
    std::string last;
    for (unsigned i = 0; i < 50; ++i) {
        last = std::string(1 + (i * 37) % 300, (char)('a' + i % 26));
        FileWrite(file, last.data(), (unsigned)last.size());
    }
    HandleClose(file);
    EXPECT_EQ(ContentWhenClosed(path), last);
}

TEST(ArcDiskFile, ReadsWholeFileOnWorkers) {
    TempDir dir;
    std::wstring path = dir.file(L"r.bin");
    std::string data(300000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (char)(i * 7);
    PutDiskFile(path, data);
    PutDiskFile(dir.file(L"empty.bin"), "");

    // Starts at 99 so that the check for 0 proves the open sets it on success too.
    unsigned error = 99;
    HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(StandaloneFileGetSize((CStandaloneFile*)FileGetArchive(file)), data.size());
    EXPECT_TRUE(WaitUntil([&] { return FileIsLoaded(file); }));
    unsigned bytes = 0;
    const void* locked = FileReadLock(file, &bytes);
    ASSERT_EQ(bytes, data.size());
    EXPECT_EQ(0, memcmp(locked, data.data(), bytes));
    EXPECT_EQ(((const char*)locked)[bytes], 0);     // terminated
    FileReadRelease(file, locked);
    HandleClose(file);

    file = FileOpen(dir.file(L"empty.bin").c_str(), FILE_OPEN_READ, &error);
    ASSERT_NE(file, nullptr);
    // An empty file counts as loaded straight after the open, with no wait. Its lock is still a
    // real pointer that must be released, with a size of 0.
    EXPECT_TRUE(FileIsLoaded(file));
    locked = FileReadLock(file, &bytes);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(bytes, 0u);
    FileReadRelease(file, locked);
    HandleClose(file);
}

// Whatever the form on disk, the text comes back as little-endian UTF-16 with the FF FE mark in
// front. Big-endian pairs are swapped, "abc" grows from 3 to 2 + 3 * 2 = 8 bytes, and text already
// in that form is unchanged.
TEST(ArcDiskFile, DecodesTextForms) {
    TempDir dir;
    struct Case {
        std::string data;
        std::string decoded;    // memory order
    } cases[] = {
        {std::string("\xFE\xFF\x00\x41\x00\x42", 6), std::string("\xFF\xFE\x41\x00\x42\x00", 6)},
        {"abc", std::string("\xFF\xFE" "a\0b\0c\0", 8)},
        {std::string("\xFF\xFE\x41\x00", 4), std::string("\xFF\xFE\x41\x00", 4)},
    };
    for (const Case& c : cases) {
        std::wstring path = dir.file(L"t.txt");
        PutDiskFile(path, c.data);
        HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
        ASSERT_NE(file, nullptr);
        unsigned bytes = 0;
        const wchar_t* text = FileReadText(file, &bytes);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string((const char*)text, bytes), c.decoded);
        FileReadRelease(file, text);
        HandleClose(file);
        // The result is dropped; the call is made for its wait. The next case writes the same path
        // with sharing 0 and would fail if the storage layer still had it open.
        ContentWhenClosed(path);
    }
}
