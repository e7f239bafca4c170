#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>

#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exeio.h"
#include "support/testsupport.h"

namespace {

// Parameter bits understood by the recording notify procedure.
enum : unsigned {
    PARAM_BLOCK = 0x10000,      // hold the worker until the gate opens
    PARAM_TRY_WAIT = 0x20000,   // try to wait (must fail AssertCanWait)
};

struct Done {
    unsigned kind, param, id, result;
    DWORD thread;
};

// Records the completions of the files whose user word points at it.
struct Recorder {
    Recorder() { InitializeCriticalSection(&cs); }
    ~Recorder() {
        SetEvent(gate);
        WaitUntil([&] { return !inside; });
        CloseHandle(gate);
        DeleteCriticalSection(&cs);
    }
    std::vector<Done> Get() {
        EnterCriticalSection(&cs);
        std::vector<Done> copy = done;
        LeaveCriticalSection(&cs);
        return copy;
    }
    bool WaitCount(size_t n) { return WaitUntil([&] { return Get().size() >= n; }); }

    CRITICAL_SECTION cs;
    std::vector<Done> done;
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    volatile LONG blocked = 0;  // completions that reached the gate
    volatile LONG inside = 0;   // completions not yet returned
};

int RecordNotify(W9xFile* file, unsigned kind, void* record, uintptr_t* userWord) {
    Recorder* r = (Recorder*)*userWord;
    InterlockedIncrement(&r->inside);
    const IoOp* op = ExeIoOpFromRecord(record);
    Done d = {kind, op->param, op->id, 0, GetCurrentThreadId()};
    if (kind == IO_OP_FLUSH)
        d.result = op->flush.result;
    else if (kind == IO_OP_READ || kind == IO_OP_WRITE)
        d.result = op->rw.result;
    EnterCriticalSection(&r->cs);
    r->done.push_back(d);
    LeaveCriticalSection(&r->cs);
    if (op->param & PARAM_TRY_WAIT)
        ExeIoWait(file, op->id, 1);
    if (op->param & PARAM_BLOCK) {
        InterlockedIncrement(&r->blocked);
        WaitForSingleObject(r->gate, 10000);
    }
    InterlockedDecrement(&r->inside);
    return 0;
}

uint64_t SizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return ~(uint64_t)0;
    return ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

void MakeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(h);
}

// The whole file, once no handle of ours holds it any longer.
std::string ReadAll(const std::wstring& path) {
    HANDLE h = INVALID_HANDLE_VALUE;
    WaitUntil([&] {
        h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        return h != INVALID_HANDLE_VALUE;
    });
    std::string text(4096, '\0');
    DWORD got = 0;
    ReadFile(h, &text[0], (DWORD)text.size(), &got, nullptr);
    CloseHandle(h);
    text.resize(got);
    return text;
}

W9xFile* Open(const std::wstring& path, Recorder* r, unsigned flags, unsigned* error,
              uint64_t* size = nullptr) {
    return ExeFileOpen(path.c_str(), RecordNotify, error, flags, (uintptr_t)r, size, nullptr);
}

// Occupies both workers with completions (of two files: completions of one
// file run one after another) that wait for the recorder's gate, so that
// nothing queued meanwhile runs until the gate opens.
bool HoldBothWorkers(Recorder* r, W9xFile* first, W9xFile* second) {
    ExeIoQueueMarker(first, 1, PARAM_BLOCK | 1);
    if (!WaitUntil([&] { return r->blocked == 1; }))
        return false;
    ExeIoQueueMarker(second, 1, PARAM_BLOCK | 2);
    return WaitUntil([&] { return r->blocked == 2; });
}

}  // namespace

// ---- opening --------------------------------------------------------------------------
TEST(ExeFileOpen, FlagsDecideCreationAndTheReadOnlyFallback) {
    TempDir dir;
    std::wstring existing = dir.file(L"existing.dat");
    std::wstring shared = dir.file(L"shared.dat");
    MakeFile(existing, "12345");
    MakeFile(shared, "abc");
    // Another reader that shares only reading: no read-write open is possible.
    HANDLE other = CreateFileW(shared.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    Recorder r;

    struct Case {
        const wchar_t* name;
        const std::wstring* path;
        unsigned flags;
        bool opens;
        unsigned error;
        uint64_t size;
    } cases[] = {
        {L"missing, flags 0", nullptr, 0, false, EXE_FILE_ERROR_NOT_FOUND, 0},
        {L"missing, no create", nullptr, EXE_FILE_OPEN_WRITABLE | EXE_FILE_OPEN_NO_CREATE, false,
         EXE_FILE_ERROR_NOT_FOUND, 0},
        {L"existing, read-write", &existing, 0, true, EXE_FILE_ERROR_NONE, 5},
        {L"existing, read only asked", &existing, EXE_FILE_OPEN_READ_ONLY, true,
         EXE_FILE_ERROR_SHARING, 5},
        {L"shared reader, fallback keeps the reason", &shared, 0, true, EXE_FILE_ERROR_SHARING, 3},
        {L"shared reader, writable", &shared, EXE_FILE_OPEN_WRITABLE, false,
         EXE_FILE_ERROR_SHARING, 0},
    };
    std::wstring missing = dir.file(L"missing.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
        unsigned error = 99;
        uint64_t size = 77;
        W9xFile* file = Open(c.path ? *c.path : missing, &r, c.flags, &error, &size);
        EXPECT_EQ(file != nullptr, c.opens);
        EXPECT_EQ(error, c.error);
        if (file) {
            EXPECT_EQ(size, c.size);
            ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
        }
    }
    EXPECT_EQ(SizeOf(missing), ~(uint64_t)0);      // never created

    // Writable without NO_CREATE creates the file.
    unsigned error = 99;
    uint64_t size = 77;
    W9xFile* file = Open(missing, &r, EXE_FILE_OPEN_WRITABLE, &error, &size);
    ASSERT_TRUE(file);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(size, 0u);

    // Opened read-write, the file is not shared: a second open fails.
    W9xFile* second = Open(missing, &r, 0, &error);
    EXPECT_FALSE(second);
    EXPECT_EQ(error, EXE_FILE_ERROR_SHARING);
    ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
    CloseHandle(other);
}

TEST(ExeFileOpen, OnlyDiskFilesByFullPath) {
    TempDir dir;
    Recorder r;
    unsigned error = 99;
    EXPECT_FALSE(Open(dir.path(), &r, 0, &error));
    EXPECT_EQ(error, EXE_FILE_ERROR_NOT_FOUND);
    error = 99;
    EXPECT_FALSE(Open(L"\\\\.\\NUL", &r, 0, &error));
    EXPECT_EQ(error, EXE_FILE_ERROR_NOT_FOUND);

    AssertCapture capture;
    EXPECT_FALSE(Open(L"relative.dat", &r, EXE_FILE_OPEN_WRITABLE, &error));
    EXPECT_TRUE(capture.saw("!StrCmpI(fullPath, temp)"));
    EXPECT_FALSE(Open(dir.file(L"x.dat"), &r, EXE_FILE_OPEN_WRITABLE | EXE_FILE_OPEN_READ_ONLY,
                      &error));
    EXPECT_TRUE(capture.saw("(flags & FLAGS) != FLAGS"));
    EXPECT_EQ(SizeOf(dir.file(L"x.dat")), ~(uint64_t)0);
}

TEST(ExeFileOpen, LastWriteTimeIsReadAndSet) {
    TempDir dir;
    std::wstring path = dir.file(L"time.dat");
    Recorder r;
    unsigned error;
    W9xFile* file = Open(path, &r, EXE_FILE_OPEN_WRITABLE, &error);
    ASSERT_TRUE(file);
    const uint64_t stamp = 130000000000000000ull;   // a day in 2012
    EXPECT_TRUE(ExeGetApi().fileSetTime(file, stamp));
    ExeFileClose(file, IO_FILE_DONT_TRUNCATE);

    uint64_t time = 0;
    WaitUntil([&] {
        file = ExeFileOpen(path.c_str(), RecordNotify, &error, 0, (uintptr_t)&r, nullptr, &time);
        return file != nullptr;
    });
    ASSERT_TRUE(file);
    EXPECT_EQ(time, stamp);
    ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
}

TEST(ExeFileOpen, ExplicitFormAndDelete) {
    TempDir dir;
    std::wstring path = dir.file(L"ex.dat");
    Recorder r;
    unsigned error = 99;
    uint64_t size = 77;
    W9xFile* file = ExeGetApi().fileOpenEx(path.c_str(), RecordNotify, &error, GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                           (uintptr_t)&r, &size, nullptr);
    ASSERT_TRUE(file);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(size, 0u);
    // Shared for reading: another reader may look in.
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    ExeFileClose(file, IO_FILE_DONT_TRUNCATE);

    EXPECT_FALSE(ExeGetApi().fileOpenEx(path.c_str(), RecordNotify, &error, GENERIC_READ, 0,
                                        CREATE_NEW, 0, 0, nullptr, nullptr));
    EXPECT_EQ(error, EXE_FILE_ERROR_ACCESS);       // exists

    ASSERT_TRUE(WaitUntil([&] { return ExeFileDelete(path.c_str()); }));
    EXPECT_EQ(SizeOf(path), ~(uint64_t)0);
    EXPECT_FALSE(ExeFileDelete(path.c_str()));
}

// ---- queued operations --------------------------------------------------------------------
TEST(ExeFileOps, QueuedOperationsOfOneFileRunInQueueOrder) {
    TempDir dir;
    Recorder r;
    unsigned error;
    W9xFile* file = Open(dir.file(L"order.dat"), &r, EXE_FILE_OPEN_WRITABLE, &error);
    ASSERT_TRUE(file);

    // Each write overlaps the one before; each read sees every earlier write.
    const unsigned ROUNDS = 12;
    char reads[ROUNDS][4], writes[ROUNDS][4];
    std::vector<unsigned> ids;
    for (unsigned i = 0; i < ROUNDS; ++i) {
        memset(writes[i], 'a' + i, 4);
        ids.push_back(ExeFileWrite(file, i, writes[i], 4, EXE_IO_NOTIFY, 100 + i));
        ids.push_back(ExeFileRead(file, 0, reads[i], 4, EXE_IO_NOTIFY, 200 + i));
    }
    ids.push_back(ExeIoQueueMarker(file, 1, 999));
    ASSERT_TRUE(r.WaitCount(ids.size()));

    std::vector<Done> done = r.Get();
    ASSERT_EQ(done.size(), ids.size());
    for (size_t i = 0; i < done.size(); ++i) {
        EXPECT_EQ(done[i].id, ids[i]) << i;
        EXPECT_EQ(done[i].result, 0u) << i;
        EXPECT_NE(done[i].thread, GetCurrentThreadId());   // completions run on a worker
    }
    EXPECT_EQ(done.back().kind, (unsigned)IO_OP_MARKER);
    EXPECT_EQ(std::string(reads[0], 4), "aaaa");
    EXPECT_EQ(std::string(reads[1], 4), "abbb");
    EXPECT_EQ(std::string(reads[ROUNDS - 1], 4), "abcd");

    char all[ROUNDS + 3];
    EXPECT_EQ(ExeFileRead(file, 0, all, sizeof(all), EXE_IO_IMMEDIATE, 0), 0u);
    EXPECT_EQ(std::string(all, sizeof(all)), "abcdefghijkllll");
    ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
}

TEST(ExeFileOps, DifferentFilesRunInParallel) {
    TempDir dir;
    Recorder slow, fast;
    unsigned error;
    W9xFile* a = Open(dir.file(L"a.dat"), &slow, EXE_FILE_OPEN_WRITABLE, &error);
    W9xFile* b = Open(dir.file(L"b.dat"), &fast, EXE_FILE_OPEN_WRITABLE, &error);
    ASSERT_TRUE(a && b);

    // One worker is held by a completion of a; the other still serves b.
    ExeFileWrite(a, 0, "A", 1, EXE_IO_NOTIFY, PARAM_BLOCK);
    ASSERT_TRUE(WaitUntil([&] { return slow.blocked == 1; }));
    unsigned id = ExeFileWrite(b, 0, "B", 1, EXE_IO_NOTIFY, 1);
    EXPECT_TRUE(ExeIoWait(b, id, 5000));
    EXPECT_EQ(fast.Get().size(), 1u);
    EXPECT_EQ(slow.Get().size(), 1u);
    SetEvent(slow.gate);
    ExeFileClose(a, IO_FILE_DONT_TRUNCATE);
    ExeFileClose(b, IO_FILE_DONT_TRUNCATE);
}

// The other worker is free, yet the marker's completion waits for the
// completion of the write before it.
TEST(ExeFileOps, MarkerCompletesAfterEarlierCompletions) {
    TempDir dir;
    Recorder r;
    unsigned error;
    W9xFile* file = Open(dir.file(L"marker.dat"), &r, EXE_FILE_OPEN_WRITABLE, &error);
    ASSERT_TRUE(file);
    unsigned write = ExeFileWrite(file, 0, "W", 1, EXE_IO_NOTIFY, PARAM_BLOCK | 1);
    ASSERT_TRUE(WaitUntil([&] { return r.blocked == 1; }));
    unsigned marker = ExeIoQueueMarker(file, 1, 2);
    EXPECT_FALSE(ExeIoWait(file, marker, 50));
    EXPECT_EQ(r.Get().size(), 1u);
    SetEvent(r.gate);
    EXPECT_TRUE(ExeIoWait(file, marker, 5000));
    std::vector<Done> done = r.Get();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].id, write);
    EXPECT_EQ(done[1].id, marker);
    EXPECT_EQ(done[1].kind, (unsigned)IO_OP_MARKER);
    ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
}

TEST(ExeFileOps, WaitAndCloseWhileOperationsAreQueued) {
    TempDir dir;
    std::wstring path = dir.file(L"close.dat");
    MakeFile(path, "0123456789");
    Recorder r, hold;
    unsigned error;
    W9xFile* blocker1 = Open(dir.file(L"blocker1.dat"), &hold, EXE_FILE_OPEN_WRITABLE, &error);
    W9xFile* blocker2 = Open(dir.file(L"blocker2.dat"), &hold, EXE_FILE_OPEN_WRITABLE, &error);
    W9xFile* file = Open(path, &r, 0, &error);
    ASSERT_TRUE(blocker1 && blocker2 && file);
    ASSERT_TRUE(HoldBothWorkers(&hold, blocker1, blocker2));

    unsigned write = ExeFileWrite(file, 6, "XY", 2, EXE_IO_NOTIFY, 1);
    unsigned marker = ExeIoQueueMarker(file, 1, 2);
    EXPECT_FALSE(ExeIoWait(file, write, 0));
    EXPECT_FALSE(ExeIoWait(file, write, 20));

    // Closing with a size truncates at once; the queued write still runs.
    ExeFileClose(file, 4);
    EXPECT_EQ(SizeOf(path), 4u);
    SetEvent(hold.gate);
    EXPECT_TRUE(ExeIoWait(file, marker, 5000));
    EXPECT_TRUE(ExeIoWait(file, write, 0));
    ASSERT_TRUE(r.WaitCount(2));
    EXPECT_EQ(r.Get()[0].id, write);
    EXPECT_EQ(r.Get()[1].id, marker);
    EXPECT_EQ(ReadAll(path), std::string("0123\0\0XY", 8));
    ExeFileClose(blocker1, IO_FILE_DONT_TRUNCATE);
    ExeFileClose(blocker2, IO_FILE_DONT_TRUNCATE);
}

// Once the wait for a file's last operation returns, no worker holds the
// file any more: the close that follows shuts it at once, so the path can be
// opened without sharing straight away (both workers take turns on it).
TEST(ExeFileOps, CloseAfterTheLastWaitShutsTheFileAtOnce) {
    TempDir dir;
    std::wstring path = dir.file(L"reopen.dat");
    MakeFile(path, "0123456789");
    for (int round = 0; round < 200; ++round) {
        Recorder r;
        unsigned error;
        W9xFile* file = Open(path, &r, EXE_FILE_OPEN_WRITABLE, &error);
        ASSERT_TRUE(file) << error;
        unsigned last = 0;
        for (unsigned i = 0; i < 4; ++i)
            last = ExeFileWrite(file, i, &"abcd"[i], 1, EXE_IO_NOTIFY, i);
        ASSERT_TRUE(ExeIoWait(file, last, 5000));
        ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << "round " << round << " error " << GetLastError();
        CloseHandle(h);
    }
}

TEST(ExeFileOps, FlushTruncatesOrKeepsTheSize) {
    TempDir dir;
    std::wstring path = dir.file(L"flush.dat");
    Recorder r;
    unsigned error;
    W9xFile* file = Open(path, &r, EXE_FILE_OPEN_WRITABLE, &error);
    ASSERT_TRUE(file);
    char data[100];
    memset(data, 'z', sizeof(data));
    EXPECT_EQ(ExeFileWrite(file, 0, data, sizeof(data), EXE_IO_IMMEDIATE, 0), 0u);

    unsigned keep = ExeFileFlush(file, 1, IO_FILE_DONT_TRUNCATE, 1);
    ASSERT_TRUE(ExeIoWait(file, keep, 5000));
    EXPECT_EQ(SizeOf(path), 100u);
    unsigned cut = ExeFileFlush(file, 1, 10, 2);
    ASSERT_TRUE(ExeIoWait(file, cut, 5000));
    EXPECT_EQ(SizeOf(path), 10u);
    // A size that cannot be set leaves the file alone and reports it.
    ExeFileFlush(file, 1, 0x8000000000000000ull, 3);
    ASSERT_TRUE(r.WaitCount(3));
    EXPECT_EQ(SizeOf(path), 10u);

    std::vector<Done> done = r.Get();
    EXPECT_EQ(done[0].kind, (unsigned)IO_OP_FLUSH);
    EXPECT_EQ(done[0].result, 0u);
    EXPECT_EQ(done[1].result, 0u);
    EXPECT_NE(done[2].result, 0u);
    ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
}

TEST(ExeFileOps, ReadPastTheEndIsZeroFilled) {
    TempDir dir;
    std::wstring path = dir.file(L"short.dat");
    MakeFile(path, "0123456789");
    Recorder r;
    unsigned error;
    W9xFile* file = Open(path, &r, 0, &error);
    ASSERT_TRUE(file);

    char queued[16], now[16], beyond[8];
    memset(queued, 0xCC, sizeof(queued));
    memset(now, 0xCC, sizeof(now));
    memset(beyond, 0xCC, sizeof(beyond));
    ExeFileRead(file, 4, queued, sizeof(queued), EXE_IO_NOTIFY, 1);
    ExeFileRead(file, 1000, beyond, sizeof(beyond), EXE_IO_NOTIFY, 2);
    EXPECT_EQ(ExeFileRead(file, 4, now, sizeof(now), EXE_IO_IMMEDIATE, 0), 0u);
    ASSERT_TRUE(r.WaitCount(2));

    std::string expect = std::string("456789") + std::string(10, '\0');
    EXPECT_EQ(std::string(queued, sizeof(queued)), expect);
    EXPECT_EQ(std::string(now, sizeof(now)), expect);
    EXPECT_EQ(std::string(beyond, sizeof(beyond)), std::string(8, '\0'));
    for (const Done& d : r.Get())
        EXPECT_EQ(d.result, 0u);
    ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
}

// A write that did not happen and a read that failed reach their caller as
// failures, queued or immediate.
TEST(ExeFileOps, FailedReadsAndWritesAreReported) {
    TempDir dir;
    std::wstring path = dir.file(L"fail.dat");
    MakeFile(path, "0123456789");
    Recorder r;
    unsigned error;

    // Opened for reading only: writes fail.
    W9xFile* reader = Open(path, &r, EXE_FILE_OPEN_READ_ONLY, &error);
    ASSERT_TRUE(reader);
    EXPECT_EQ(ExeFileWrite(reader, 0, "XX", 2, EXE_IO_IMMEDIATE, 0), (unsigned)EXE_FILE_ERROR_ACCESS);
    ExeFileWrite(reader, 0, "XX", 2, EXE_IO_NOTIFY, 1);
    ASSERT_TRUE(r.WaitCount(1));
    EXPECT_EQ(r.Get()[0].result, (unsigned)EXE_FILE_ERROR_ACCESS);
    ExeFileClose(reader, IO_FILE_DONT_TRUNCATE);
    EXPECT_EQ(ReadAll(path), "0123456789");

    // Opened for writing only: reads fail and deliver no stale bytes.
    W9xFile* writer = nullptr;
    WaitUntil([&] {
        writer = ExeGetApi().fileOpenEx(path.c_str(), RecordNotify, &error, GENERIC_WRITE, 0,
                                        OPEN_EXISTING, 0, (uintptr_t)&r, nullptr, nullptr);
        return writer != nullptr;
    });
    ASSERT_TRUE(writer);
    char buffer[4];
    memset(buffer, 0xCC, sizeof(buffer));
    EXPECT_EQ(ExeFileRead(writer, 0, buffer, 4, EXE_IO_IMMEDIATE, 0), (unsigned)EXE_FILE_ERROR_ACCESS);
    EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));
    memset(buffer, 0xCC, sizeof(buffer));
    ExeFileRead(writer, 0, buffer, 4, EXE_IO_NOTIFY, 2);

    // A position that cannot be reached fails the operation: nothing is
    // written anywhere else.
    const uint64_t BAD = 0x8000000000000000ull;
    EXPECT_NE(ExeFileWrite(writer, BAD, "QQ", 2, EXE_IO_IMMEDIATE, 0), 0u);
    ExeFileWrite(writer, BAD, "QQ", 2, EXE_IO_NOTIFY, 3);
    ASSERT_TRUE(r.WaitCount(3));
    std::vector<Done> done = r.Get();
    EXPECT_EQ(done[1].result, (unsigned)EXE_FILE_ERROR_ACCESS);
    EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));
    EXPECT_EQ(done[2].kind, (unsigned)IO_OP_WRITE);
    EXPECT_NE(done[2].result, 0u);
    ExeFileClose(writer, IO_FILE_DONT_TRUNCATE);
    EXPECT_EQ(ReadAll(path), "0123456789");
}

TEST(ExeFileOps, CompletionsMustNotWait) {
    TempDir dir;
    Recorder r;
    unsigned error;
    W9xFile* file = Open(dir.file(L"wait.dat"), &r, EXE_FILE_OPEN_WRITABLE, &error);
    ASSERT_TRUE(file);
    {
        AssertCapture capture;
        ExeIoQueueMarker(file, 1, PARAM_TRY_WAIT);
        ASSERT_TRUE(r.WaitCount(1));
        ASSERT_TRUE(WaitUntil([&] { return !r.inside; }));
        EXPECT_TRUE(capture.saw("AssertCanWait"));
    }
    // Testing without a time-out is allowed anywhere; waiting is allowed on
    // other threads.
    unsigned id = ExeIoQueueMarker(file, 0, 0);
    EXPECT_TRUE(ExeIoWait(file, id, 5000));
    EXPECT_TRUE(ExeIoWait(file, id, 0));
    ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
}
