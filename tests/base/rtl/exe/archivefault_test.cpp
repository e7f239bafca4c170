// Archive manager over the platform's queued file operations, with the
// operations stopped, failed or torn after each operation k of a change:
// every reload must give exactly the state before or after a committed
// change, never a mixture, and never lose a committed file.
#include <gtest/gtest.h>

#include <windows.h>
#include <stdio.h>
#include <map>
#include <string>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exeio.h"
#include "base/rtl/exe/archive.h"
#include "tests/base/rtl/exe/archivetest.h"
#include "tests/support/testsupport.h"

namespace {

// An archive on a disk file, its I/O queued to the workers; the notify
// procedure reports completions to the manager under the archive's lock,
// as the storage layer does.
class ExeArchive {
public:
    ExeArchive() { InitializeCriticalSection(&m_lock); }
    ~ExeArchive() { DeleteCriticalSection(&m_lock); }

    bool Open(const std::wstring& path) {
        unsigned error = 0;
        uint64_t size = 0;
        // A worker may still hold the last close's file for a moment.
        WaitUntil([&] {
            m_file = ExeFileOpen(path.c_str(), Notify, &error, EXE_FILE_OPEN_WRITABLE,
                                 (uintptr_t)this, &size, nullptr);
            return m_file || error != EXE_FILE_ERROR_SHARING;
        });
        EXPECT_TRUE(m_file) << "open error " << error;
        if (!m_file)
            return false;
        ArchiveMgrIo io = {Read, ReadBuffer, Write, WriteSync, Flush, Marker};
        Enter();
        m_mgr = ArchiveMgrOpen(size, true, &io, nullptr, this);
        Leave();
        return m_mgr != nullptr;
    }
    // Waits until no operation is queued and none was queued meanwhile.  No
    // time limit: a queued operation reports to this object, which must
    // outlive it however busy the machine is (the entry's limit ends a hang).
    void Drain() {
        for (;;) {
            Enter();
            unsigned id = m_lastOpId;
            Leave();
            if (id)
                ExeIoWait(m_file, id, INFINITE);
            Enter();
            bool same = id == m_lastOpId;
            Leave();
            if (same)
                return;
        }
    }
    // crash: the disk file keeps what reached it; otherwise it is cut to the
    // end of the used space, as the storage layer does.
    void Close(bool crash) {
        Drain();
        Enter();
        uint64_t end = ArchiveMgrClose(m_mgr);
        m_mgr = nullptr;
        for (void* copy : m_copies)
            FREE(copy);
        m_copies.clear();
        Leave();
        ExeFileClose(m_file, crash ? IO_FILE_DONT_TRUNCATE : end);
        m_file = nullptr;
    }

    void Enter() { EnterCriticalSection(&m_lock); }
    void Leave() { LeaveCriticalSection(&m_lock); }

    W9xFile* m_file = nullptr;
    ArchiveMgr* m_mgr = nullptr;

private:
    static int Notify(W9xFile*, unsigned kind, void* record, uintptr_t* userWord) {
        ExeArchive* self = (ExeArchive*)*userWord;
        const IoOp* op = ExeIoOpFromRecord(record);
        self->Enter();
        if (kind == IO_OP_WRITE) {
            self->Forget(op->rw.buffer);
            if (op->rw.result && self->m_mgr)
                ArchiveMgrIoComplete(self->m_mgr, ARCHIVE_IO_WRITE, op->rw.result);
        } else if (kind == IO_OP_FLUSH && self->m_mgr) {
            ArchiveMgrIoComplete(self->m_mgr, ARCHIVE_IO_FLUSH, op->flush.result);
        } else if (kind == IO_OP_MARKER && self->m_mgr) {
            ArchiveMgrIoComplete(self->m_mgr, ARCHIVE_IO_MARKER, 0);
        }
        self->Leave();
        return 0;
    }
    void Forget(void* copy) {
        for (size_t i = 0; i < m_copies.size(); ++i)
            if (m_copies[i] == copy) {
                FREE(copy);
                m_copies[i] = m_copies.back();
                m_copies.pop_back();
                return;
            }
    }
    static bool Read(void* user, uint64_t offset, void* buffer, unsigned bytes) {
        return !ExeFileRead(((ExeArchive*)user)->m_file, offset, buffer, bytes, EXE_IO_IMMEDIATE, 0);
    }
    static void ReadBuffer(void* user, uint64_t offset, void* buffer, unsigned bytes) {
        Read(user, offset, buffer, bytes);
    }
    static void Write(void* user, uint64_t offset, const void* data, unsigned bytes) {
        ExeArchive* self = (ExeArchive*)user;
        void* copy = ALLOCCOPY(data, bytes, 0);
        self->m_copies.push_back(copy);
        self->m_lastOpId = ExeFileWrite(self->m_file, offset, copy, bytes, EXE_IO_NOTIFY, 0);
    }
    static bool WriteSync(void* user, uint64_t offset, const void* data, unsigned bytes) {
        return !ExeFileWrite(((ExeArchive*)user)->m_file, offset, data, bytes, EXE_IO_IMMEDIATE, 0);
    }
    static void Flush(void* user) {
        ExeArchive* self = (ExeArchive*)user;
        self->m_lastOpId = ExeFileFlush(self->m_file, 1, IO_FILE_DONT_TRUNCATE, 0);
    }
    static void Marker(void* user) {
        ExeArchive* self = (ExeArchive*)user;
        self->m_lastOpId = ExeIoQueueMarker(self->m_file, 1, 0);
    }

    CRITICAL_SECTION m_lock;
    unsigned m_lastOpId = 0;
    std::vector<void*> m_copies;    // write copies not yet reported
};

// Lets the first `after` writes, flushes and markers of one file run; the
// next one and all later ones are stopped, failed, or (tear) the next write
// is cut in half and the rest stopped.
struct FaultPlan {
    W9xFile* file;
    unsigned mode;
    LONG after;
    LONG seen;
    LONG tripped;

    static unsigned Hook(void* param, W9xFile* file, unsigned kind, uint64_t, unsigned* bytes) {
        FaultPlan* plan = (FaultPlan*)param;
        if (plan->file && file != plan->file)
            return EXE_IO_FAULT_RUN;
        if (plan->tripped)
            return plan->mode == EXE_IO_FAULT_FAIL ? EXE_IO_FAULT_FAIL : EXE_IO_FAULT_STOP;
        if (++plan->seen <= plan->after)
            return EXE_IO_FAULT_RUN;
        plan->tripped = 1;
        if (plan->mode != EXE_IO_FAULT_TEAR)
            return plan->mode;
        if (kind == IO_OP_WRITE && *bytes > 1) {
            *bytes /= 2;
            return EXE_IO_FAULT_TEAR;
        }
        return EXE_IO_FAULT_STOP;
    }
};

typedef std::map<unsigned, std::string> Files;

Files Apply(Files files, unsigned steps) {
    if (steps >= 1)
        files[5] = std::string(900, 'n');
    if (steps >= 2)
        files[1] = "ALPHA, overwritten";
    if (steps >= 3)
        files.erase(2);
    return files;
}

}  // namespace

TEST(ArcFault, EveryCutOfAChangeReloadsToACommittedState) {
    TempDir dir;
    std::wstring path = dir.file(L"fault.dat");
    const Files base = {{1, "alpha"}, {2, std::string(700, 'b')}, {3, "gamma"}, {40, "gamma"}};
    struct Mode { unsigned fault; const char* name; } modes[] = {
        {EXE_IO_FAULT_STOP, "stop"}, {EXE_IO_FAULT_FAIL, "fail"}, {EXE_IO_FAULT_TEAR, "tear"}};

    for (const Mode& mode : modes) {
        for (bool oneCycle : {true, false}) {
            bool tripped = true;
            unsigned sawOld = 0, sawNew = 0, repairs = 0;
            LONG k = 0;
            for (; tripped; ++k) {
                SCOPED_TRACE(std::string(mode.name) + (oneCycle ? " one cycle" : " cycle per change") +
                             " k=" + std::to_string(k));
                ASSERT_LT(k, 200);
                ExeFileDelete(path.c_str());
                {
                    ExeArchive archive;
                    ASSERT_TRUE(archive.Open(path));
                    archive.Enter();
                    WriteText(archive.m_mgr, 1, "alpha");
                    WriteText(archive.m_mgr, 2, std::string(700, 'b'));
                    WriteText(archive.m_mgr, 3, "gamma");
                    ArchiveMgrLinkFile(archive.m_mgr, 40, 3);
                    archive.Leave();
                    archive.Drain();
                    archive.Close(false);
                }

                ExeArchive archive;
                ASSERT_TRUE(archive.Open(path));
                archive.Drain();
                FaultPlan plan = {archive.m_file, mode.fault, k, 0, 0};
                ExeIoSetFaultHook(FaultPlan::Hook, &plan);
                archive.Enter();
                if (oneCycle)
                    ArchiveMgrSetAutoFlush(archive.m_mgr, false);
                WriteText(archive.m_mgr, 5, std::string(900, 'n'));
                WriteText(archive.m_mgr, 1, "ALPHA, overwritten");
                ArchiveMgrDeleteFile(archive.m_mgr, 2);
                if (oneCycle)
                    ArchiveMgrSetAutoFlush(archive.m_mgr, true);
                archive.Leave();
                archive.Drain();
                tripped = plan.tripped != 0;
                if (mode.fault == EXE_IO_FAULT_FAIL && tripped) {
                    archive.Enter();
                    EXPECT_NE(0u, ArchiveMgrGetIoError(archive.m_mgr));
                    archive.Leave();
                }
                archive.Close(mode.fault != EXE_IO_FAULT_FAIL);
                ExeIoSetFaultHook(nullptr, nullptr);

                ExeArchive reload;
                ASSERT_TRUE(reload.Open(path));
                reload.Drain();
                reload.Enter();
                Files files = Snapshot(reload.m_mgr, 40);
                ArchiveMgrState state;
                ArchiveMgrGetState(reload.m_mgr, &state);
                EXPECT_FALSE(state.created);
                EXPECT_TRUE(ArchiveMgrIsIdle(reload.m_mgr));
                reload.Leave();
                bool match = false;
                for (unsigned steps = 0; steps <= 3 && !match; ++steps)
                    if (!oneCycle || steps == 0 || steps == 3)
                        match = files == Apply(base, steps);
                EXPECT_TRUE(match) << "files: " << files.size();
                sawOld += files == base;
                sawNew += files == Apply(base, 3);
                repairs += state.repaired;
                if (!tripped) {
                    EXPECT_EQ(Apply(base, 3), files);
                }

                // Still a working archive.
                reload.Enter();
                WriteText(reload.m_mgr, 9, "later");
                reload.Leave();
                reload.Close(false);
                ExeArchive again;
                ASSERT_TRUE(again.Open(path));
                again.Enter();
                EXPECT_EQ("later", ReadStream(again.m_mgr, 9));
                again.Leave();
                again.Close(false);
            }
            // The cuts covered the whole change: before its commit and after.
            EXPECT_GE(k, 8);
            EXPECT_GT(sawOld, 0u);
            EXPECT_GT(sawNew, 1u);
            printf("%s %s: %ld cuts, %u old, %u new, %u repaired\n", mode.name,
                   oneCycle ? "one cycle" : "cycle per change", (long)k, sawOld, sawNew, repairs);
        }
    }
}

namespace {

void SetHeaderFlags(const std::wstring& path, uint32_t flags) {
    // A worker may still hold the last close's file for a moment.
    HANDLE h = INVALID_HANDLE_VALUE;
    WaitUntil([&] {
        h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        return h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION;
    });
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFilePointer(h, 28, nullptr, FILE_BEGIN);
    DWORD done = 0;
    WriteFile(h, &flags, 4, &done, nullptr);
    CloseHandle(h);
}

}  // namespace

// Cuts while an archive is created, and while a repair commits its result:
// the next load still gives an archive, and a repair loses nothing.
TEST(ArcFault, CutsOfCreationAndRepair) {
    TempDir dir;
    std::wstring path = dir.file(L"cut.dat");
    bool tripped = true;
    for (LONG k = 0; tripped; ++k) {
        SCOPED_TRACE("creation k=" + std::to_string(k));
        ASSERT_LT(k, 50);
        ExeFileDelete(path.c_str());
        FaultPlan plan = {nullptr, EXE_IO_FAULT_TEAR, k, 0, 0};
        ExeIoSetFaultHook(FaultPlan::Hook, &plan);
        {
            ExeArchive archive;
            if (archive.Open(path))
                archive.Close(true);
            else if (archive.m_file)
                ExeFileClose(archive.m_file, IO_FILE_DONT_TRUNCATE);
        }
        ExeIoSetFaultHook(nullptr, nullptr);
        tripped = plan.tripped != 0;
        ExeArchive reload;
        ASSERT_TRUE(reload.Open(path));
        reload.Enter();
        WriteText(reload.m_mgr, 1, "one");
        reload.Leave();
        reload.Close(false);
        ExeArchive again;
        ASSERT_TRUE(again.Open(path));
        again.Enter();
        EXPECT_EQ("one", ReadStream(again.m_mgr, 1));
        again.Leave();
        again.Close(false);
    }

    const std::map<unsigned, std::string> base = {{1, "alpha"}, {2, std::string(700, 'b')}};
    tripped = true;
    for (LONG k = 0; tripped; ++k) {
        SCOPED_TRACE("repair k=" + std::to_string(k));
        ASSERT_LT(k, 50);
        ExeFileDelete(path.c_str());
        {
            ExeArchive archive;
            ASSERT_TRUE(archive.Open(path));
            archive.Enter();
            for (const auto& file : base)
                WriteText(archive.m_mgr, file.first, file.second);
            archive.Leave();
            archive.Close(false);
        }
        SetHeaderFlags(path, 2);     // repair at the next load
        FaultPlan plan = {nullptr, EXE_IO_FAULT_STOP, k, 0, 0};
        ExeIoSetFaultHook(FaultPlan::Hook, &plan);
        {
            ExeArchive archive;
            ASSERT_TRUE(archive.Open(path));
            archive.Close(true);
        }
        ExeIoSetFaultHook(nullptr, nullptr);
        tripped = plan.tripped != 0;
        ExeArchive reload;
        ASSERT_TRUE(reload.Open(path));
        reload.Drain();
        reload.Enter();
        EXPECT_EQ(base, Snapshot(reload.m_mgr, 2));
        reload.Leave();
        reload.Close(false);
    }
}
