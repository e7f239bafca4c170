// Fault injection of the worker file operations: stopped operations are
// neither run nor reported, failed ones are reported with an error, a torn
// write leaves only its first bytes.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "base/os/win32/exe/exeio.h"
#include "support/testsupport.h"

namespace {

struct Seen {
    CRITICAL_SECTION cs;
    std::vector<std::pair<unsigned, unsigned>> done;    // kind, result
    Seen() { InitializeCriticalSection(&cs); }
    ~Seen() { DeleteCriticalSection(&cs); }
};

int Notify(W9xFile*, unsigned kind, void* record, uintptr_t* userWord) {
    Seen* seen = (Seen*)*userWord;
    const IoOp* op = ExeIoOpFromRecord(record);
    unsigned result = kind == IO_OP_FLUSH ? op->flush.result : kind == IO_OP_MARKER ? 0 : op->rw.result;
    EnterCriticalSection(&seen->cs);
    seen->done.push_back({kind, result});
    LeaveCriticalSection(&seen->cs);
    return 0;
}

// Fails the second operation, stops the third, tears the fourth to 2 bytes.
unsigned Plan(void* param, W9xFile*, unsigned, uint64_t, unsigned* bytes) {
    LONG n = InterlockedIncrement((volatile LONG*)param);
    if (n == 2)
        return EXE_IO_FAULT_FAIL;
    if (n == 3)
        return EXE_IO_FAULT_STOP;
    if (n == 4) {
        *bytes = 2;
        return EXE_IO_FAULT_TEAR;
    }
    return EXE_IO_FAULT_RUN;
}

}  // namespace

TEST(ExeIoFault, StopFailAndTear) {
    TempDir dir;
    std::wstring path = dir.file(L"fault.bin");
    Seen seen;
    unsigned error = 0;
    W9xFile* file = ExeFileOpen(path.c_str(), Notify, &error, EXE_FILE_OPEN_WRITABLE, (uintptr_t)&seen,
                                nullptr, nullptr);
    ASSERT_TRUE(file);
    volatile LONG count = 0;
    ExeIoSetFaultHook(Plan, (void*)&count);
    ExeFileWrite(file, 0, "aaaa", 4, EXE_IO_NOTIFY, 0);     // runs
    ExeFileWrite(file, 4, "bbbb", 4, EXE_IO_NOTIFY, 0);     // fails
    ExeFileFlush(file, 1, IO_FILE_DONT_TRUNCATE, 0);        // stopped: no report
    unsigned last = ExeFileWrite(file, 8, "cccc", 4, EXE_IO_NOTIFY, 0);    // torn, no report
    EXPECT_TRUE(ExeIoWait(file, last, 10000));
    ExeIoSetFaultHook(nullptr, nullptr);
    EXPECT_EQ(EXE_IO_FAULT_RUN, ExeIoFaultQuery(file, IO_OP_WRITE, 0, nullptr));

    std::vector<std::pair<unsigned, unsigned>> expected = {
        {IO_OP_WRITE, 0}, {IO_OP_WRITE, (unsigned)EXE_FILE_ERROR_GENERAL}};
    EXPECT_EQ(expected, seen.done);
    char data[12];
    EXPECT_EQ(0u, ExeFileRead(file, 0, data, sizeof(data), EXE_IO_IMMEDIATE, 0));
    EXPECT_EQ(0, memcmp(data, "aaaa\0\0\0\0cc\0\0", 12));
    ExeFileClose(file, IO_FILE_DONT_TRUNCATE);
}
