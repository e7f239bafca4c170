// Archive benchmark: writes 10,000 files of 1-64 KB into a new data archive,
// reopens it, reads them all back and overwrites a tenth of them, through
// the file front as the client does.  Prints files/s and MB/s per phase and
// the archive's size against the bytes stored, and how much of the write
// phase the block compression alone takes.  Not a test.
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/compress/cmpapi.h"
#include "base/rtl/exe/archive.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "bench/benchfiles.h"

namespace {

const unsigned FILE_COUNT = 10000;
const unsigned FIRST_ID = 0x1000;

// The storage layer closes an archive once its queued operations are done.
void WaitClosed(const wchar_t* path) {
    for (;;) {
        HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return;
        }
        Sleep(1);
    }
}

void Report(const char* phase, unsigned files, uint64_t bytes, double seconds) {
    printf("%-22s %6u files %8.1f MB %7.2f s %9.0f files/s %7.1f MB/s\n", phase, files, bytes / 1048576.0,
           seconds, files / seconds, bytes / 1048576.0 / seconds);
}

bool WriteFiles(HArchive archive, unsigned first, unsigned count, unsigned step, unsigned round,
                uint64_t* bytes) {
    for (unsigned i = first; i < count; i += step) {
        std::vector<uint8_t> data = MakeFile(i, round);
        HFile file = FileOpenInArchive(archive, FIRST_ID + i, 0, FILE_OPEN_WRITE, nullptr);
        if (!file)
            return false;
        FileWrite(file, data.data(), (unsigned)data.size());
        HandleClose(file);
        *bytes += data.size();
    }
    return true;
}

// CPU time of the calling thread: on a shared machine it varies far less
// than the time on the clock.
double ThreadSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    return (((uint64_t)user.dwHighDateTime << 32 | user.dwLowDateTime) +
            ((uint64_t)kernel.dwHighDateTime << 32 | kernel.dwLowDateTime)) * 1e-7;
}

// Seconds the block compression takes over the files that WriteFiles
// writes: the same call on the same data as the archive makes, timed alone;
// *cpuSeconds receives the thread's CPU time for it.
double CompressSeconds(unsigned first, unsigned count, unsigned step, unsigned round, double* cpuSeconds) {
    double seconds = 0;
    *cpuSeconds = 0;
    std::vector<uint8_t> packed;
    for (unsigned i = first; i < count; i += step) {
        std::vector<uint8_t> data = MakeFile(i, round);
        packed.resize(data.size());
        unsigned size = 0;
        double c0 = ThreadSeconds();
        double t0 = Now();
        CmpCompress(packed.data(), &size, data.data(), (unsigned)data.size(), nullptr, 0, 0);
        seconds += Now() - t0;
        *cpuSeconds += ThreadSeconds() - c0;
    }
    return seconds;
}

}  // namespace

int main() {
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    swprintf(path, MAX_PATH, L"%sArchBench-%u.dat", folder, (unsigned)GetCurrentProcessId());
    wchar_t full[MAX_PATH];
    GetFullPathNameW(path, MAX_PATH, full, nullptr);
    DeleteFileW(full);

    // 1. Write into a new archive.
    double start = Now();
    HArchive archive = ArchiveOpen(full, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    if (!archive) {
        printf("cannot create the archive\n");
        return 1;
    }
    uint64_t written = 0;
    if (!WriteFiles(archive, 0, FILE_COUNT, 1, 0, &written))
        return 1;
    HandleClose(archive);
    WaitClosed(full);
    double writeSeconds = Now() - start;
    Report("write (new archive)", FILE_COUNT, written, writeSeconds);
    double compressCpu = 0;
    double compressSeconds = CompressSeconds(0, FILE_COUNT, 1, 0, &compressCpu);
    printf("  of which compressing %.2f s (%.0f %%, %.1f MB/s; %.2f s of CPU time, %.1f MB/s)\n",
           compressSeconds, 100.0 * compressSeconds / writeSeconds, written / 1048576.0 / compressSeconds,
           compressCpu, written / 1048576.0 / compressCpu);

    // 2. Reopen and read every file back.
    start = Now();
    archive = ArchiveOpen(full, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    if (!archive)
        return 1;
    double opened = Now() - start;
    std::vector<HFile> files(FILE_COUNT);
    for (unsigned i = 0; i < FILE_COUNT; ++i)
        files[i] = FileOpenInArchive(archive, FIRST_ID + i, 0, FILE_OPEN_READ, nullptr);
    double queued = Now() - start;
    uint64_t read = 0;
    unsigned bad = 0;
    double checking = 0;
    for (unsigned i = 0; i < FILE_COUNT; ++i) {
        if (!files[i]) {
            ++bad;
            continue;
        }
        unsigned bytes = 0;
        const void* data = FileReadLock(files[i], &bytes);
        double check = Now();
        std::vector<uint8_t> expected = MakeFile(i, 0);
        if (bytes != expected.size() || memcmp(data, expected.data(), bytes))
            ++bad;
        checking += Now() - check;
        read += bytes;
        FileReadRelease(files[i], data);
        HandleClose(files[i]);
    }
    Report("read (reopened)", FILE_COUNT, read, Now() - start - checking);
    printf("  of which loading the archive %.3f s, opening the files (reads queued) %.3f s; files wrong: %u\n",
           opened, queued - opened, bad);

    // 3. Overwrite a tenth.
    start = Now();
    uint64_t rewritten = 0;
    if (!WriteFiles(archive, 0, FILE_COUNT, 10, 1, &rewritten))
        return 1;
    HandleClose(archive);
    WaitClosed(full);
    Report("overwrite a tenth", FILE_COUNT / 10, rewritten, Now() - start);

    // Size of the archive against the data it holds.
    uint64_t held = written - 0;
    for (unsigned i = 0; i < FILE_COUNT; i += 10)
        held = held - MakeFile(i, 0).size() + MakeFile(i, 1).size();
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    GetFileAttributesExW(full, GetFileExInfoStandard, &attributes);
    uint64_t size = ((uint64_t)attributes.nFileSizeHigh << 32) | attributes.nFileSizeLow;
    printf("archive %.1f MB for %.1f MB of files (%.1f %%)\n", size / 1048576.0, held / 1048576.0,
           100.0 * (double)size / (double)held);
    DeleteFileW(full);
    return bad ? 1 : 0;
}
