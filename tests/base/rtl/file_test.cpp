/*
 * Exercises the file front from a program's side: pseudo-paths that carry an archive id, opens and
 * deletes with their errors, locks on read buffers, rewrites, text decoding and CRC-32. Disk
 * contents are prepared and checked with plain Win32 calls, so the storage layer is not used to
 * judge itself. Its writes run on worker threads, so a test closes its handles first and then
 * waits until the file can be opened with sharing 0. The tests that need no archive count on no
 * default being set when they run.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>
#include <string>
#include <vector>

#include "base/rtl/exe/exefile.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "tests/support/testsupport.h"

namespace {

// Opens with sharing 0, so it must run before the storage layer opens the path. With no bytes,
// CREATE_ALWAYS alone leaves an empty file.
void WriteDiskFile(const std::wstring& path, const void* data, size_t bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    if (bytes)
        WriteFile(h, data, (DWORD)bytes, &written, nullptr);
    CloseHandle(h);
}

// "<missing>" stands for any failed open, including a file that is still held without sharing, not
// just for a file that is not there.
std::string ReadDiskFile(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string data(GetFileSize(h, nullptr), '\0');
    DWORD read = 0;
    if (!data.empty())
        ReadFile(h, &data[0], (DWORD)data.size(), &read, nullptr);
    CloseHandle(h);
    return data;
}

// The content once the storage layer has closed the file (its queued
// writes run on the workers and it closes after them).
std::string ReadDiskFileWhenClosed(const std::wstring& path) {
    std::string data;
    // A sharing failure means the file is still in use, so the wait goes on. A file that does not
    // exist ends the wait too, and the read below then returns "<missing>".
    WaitUntil([&] {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return GetLastError() == ERROR_FILE_NOT_FOUND;
        CloseHandle(h);
        return true;
    });
    return ReadDiskFile(path);
}


}  // namespace

// ---- Pseudo-paths -----------------------------------------------------------

TEST(RtlFile, PseudoPathEncodeDecode) {
    // The id minus 1 is written as two digits in base 0xFF00, low digit first, each raised by
    // 0x100 so that it never looks like a plain character or a terminator. 0xFF00 gives 0xFEFF,
    // one digit, so 0xFFFF and 0x100; 0xFF01 carries over to 0x100 and 0x101. A stream other than
    // 0 adds a third character, 0x100 plus the stream.
    struct Case {
        unsigned id, stream;
        wchar_t c0, c1, c2;
    } cases[] = {
        {1, 0, 0x100, 0x100, 0},
        {0xFF00, 0, 0xFFFF, 0x100, 0},
        {0xFF01, 0, 0x100, 0x101, 0},
        {1, 3, 0x100, 0x100, 0x103},
        {1, 255, 0x100, 0x100, 0x1FF},
        {ARCHIVE_FILE_ID_MAX, 0, 0xFFFF, 0xFFFF, 0},
        {0x12345, 7, (wchar_t)((0x12345 - 1) % 0xFF00 + 0x100), (wchar_t)((0x12345 - 1) / 0xFF00 + 0x100),
         0x107},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdStreamToPath(c.id, c.stream, path);
        EXPECT_EQ(path[0], c.c0);
        EXPECT_EQ(path[1], c.c1);
        EXPECT_EQ(path[2], c.c2);
        // With a stream the text is three characters long and ends at index 3. Stream 0 is left
        // out, so there the terminator is at index 2, which the check above has covered.
        if (c.c2) {
            EXPECT_EQ(path[3], 0);
        }
        // Starts at 99 to show that the stream is written even when the path names none.
        unsigned stream = 99;
        EXPECT_EQ(ExtractArchiveFileId(path, &stream), c.id);
        EXPECT_EQ(stream, c.stream);
        if (!c.stream) {
            wchar_t two[3];
            // Two characters and the terminator are all the form without a stream needs. It must
            // be the same text that stream 0 gives, so one id has a single spelling.
            ArchiveFileIdToPath(c.id, two);
            EXPECT_EQ(0, memcmp(two, path, sizeof(two)));
        }
    }
}

// Only two or three characters, all at or above 0x100, form a pseudo-path. Each entry breaks one
// of these conditions, and the answer is id 0, which no file has, with the stream reset to 0.
TEST(RtlFile, DiskPathsAreNotPseudoPaths) {
    const wchar_t* paths[] = {
        L"",
        L"a",
        L"C:\\x",
        L"\x100",                       // one character
        L"\x100\x100" L"a",             // third character below 0x100
        L"\x100\x100\x103\x100",        // four characters
        L"\x100" L"a",
        L"\xFF\x100",
    };
    for (const wchar_t* path : paths) {
        unsigned stream = 99;
        EXPECT_EQ(ExtractArchiveFileId(path, &stream), 0u);
        EXPECT_EQ(stream, 0u);
    }
}

TEST(RtlFile, PseudoPathOfInvalidIds) {
    // Filled with 1 so that the terminator found at index 0 must have been written by the call.
    wchar_t path[ARCHIVE_PATH_CHARS] = {1, 1, 1, 1};
    {
        AssertCapture capture;
        ArchiveFileIdToPath(0, path);
        EXPECT_TRUE(capture.saw("fileId"));
    }
    EXPECT_EQ(path[0], 0);
    // Beyond the highest id no pseudo-path exists: an empty text, not the
    // path of another id.
    path[0] = 1;
    ArchiveFileIdToPath(ARCHIVE_FILE_ID_MAX + 1, path);
    EXPECT_EQ(path[0], 0);
}

// ---- Archives ---------------------------------------------------------------

TEST(RtlFile, NoArchiveBeforeTheDefaultIsSet) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdStreamToPath(5, 0, path);
    {
        // A pseudo-path may come from a file or the command line: no
        // archive is an ordinary failure, logged and not asserted.
        AssertCapture capture;
        // Catches the log lines of this block; the last check wants the id in the message, as the
        // pseudo-path itself would not be readable there.
        TestLogLines log;
        unsigned error = 0;
        EXPECT_EQ(FileOpen(path, FILE_OPEN_READ, &error), nullptr);
        EXPECT_EQ(error, (unsigned)FILE_ERROR_BAD_ARGUMENT);
        error = 0;
        EXPECT_FALSE(FileDelete(path, &error));
        EXPECT_EQ(error, (unsigned)FILE_ERROR_BAD_ARGUMENT);
        EXPECT_FALSE(ArchiveFileExistsPath(nullptr, path));
        EXPECT_TRUE(capture.entries().empty());
        EXPECT_TRUE(log.Saw(L"File id 0x5: no data archive is open"));
    }
    // Calls that pass an id directly fail with the same error but do assert, unlike the
    // pseudo-path calls above.
    AssertCapture capture;
    unsigned error = 0;
    EXPECT_EQ(FileOpenDefaultArchive(5, FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_BAD_ARGUMENT);
    error = 0;
    EXPECT_EQ(FileOpenInArchive(nullptr, 5, 1, FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_BAD_ARGUMENT);
    // Set to 9 so that the zeros prove both ends are cleared when the range cannot be found.
    unsigned lowest = 9, highest = 9;
    EXPECT_FALSE(FileGetLinkedIdRange(nullptr, 5, &lowest, &highest));
    EXPECT_EQ(lowest, 0u);
    EXPECT_EQ(highest, 0u);
    EXPECT_TRUE(capture.saw("archivePtr"));      // the program's own calls by id
}

TEST(RtlFile, ArchiveOpenCreatesAndRefusesPseudoPaths) {
    TempDir dir;
    unsigned error = 99;
    std::wstring archivePath = dir.file(L"Qv.dat");
    HArchive archive = ArchiveOpen(archivePath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(error, 0u);
    EXPECT_FALSE(ArchiveFileExists(archive, 1, 0));
    HandleClose(archive);
    // "<mis" is the start of "<missing>", so this checks only that a file was created, not what is
    // in it.
    EXPECT_NE(ReadDiskFileWhenClosed(archivePath).substr(0, 4), "<mis");

    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(9, path);
    AssertCapture capture;
    // An archive has to be a disk file, so a path that decodes to an id is refused with an
    // assertion before it can be taken for a file name.
    EXPECT_EQ(ArchiveOpen(path, FILE_OPEN_READ, &error, nullptr), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_BAD_ARGUMENT);
    EXPECT_TRUE(capture.saw("!ExtractArchiveFileId(path, 0)"));
}

// ---- Disk files -------------------------------------------------------------

TEST(RtlFile, ReadsDiskFileAndCountsLocks) {
    TempDir dir;
    std::wstring path = dir.file(L"data.bin");
    WriteDiskFile(path, "hello", 5);

    unsigned error = 99;
    HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, 0u);
    // Loading runs on the workers, so the file may not be loaded yet when the open returns.
    EXPECT_TRUE(WaitUntil([&] { return FileIsLoaded(file); }));
    EXPECT_NE(FileGetArchive(file), nullptr);

    unsigned bytes = 0;
    const void* a = FileReadLock(file, &bytes);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(bytes, 5u);
    EXPECT_EQ(0, memcmp(a, "hello", 5));
    // A second lock returns the same buffer and adds to the count. After the one release below, b
    // is still out.
    const void* b = FileReadLock(file, &bytes);
    EXPECT_EQ(a, b);
    FileReadRelease(file, a);
    {
        // One lock still out.
        AssertCapture capture;
        // Closing with a lock out asserts, but the close goes through.
        HandleClose(file);
        EXPECT_TRUE(capture.saw("!m_lockCount"));
    }
    // The buffer outlives the file until its last unlock.
    EXPECT_EQ(0, memcmp(b, "hello", 5));
    // The file handle is gone by now, so the lock is given back by the buffer's address alone.
    FileUnlockBuffer(b);
}

TEST(RtlFile, OpenErrors) {
    TempDir dir;
    unsigned error = 0;
    {
        AssertCapture capture;
        EXPECT_EQ(FileOpen(nullptr, FILE_OPEN_READ, &error), nullptr);
        EXPECT_EQ(error, (unsigned)FILE_ERROR_BAD_ARGUMENT);
        EXPECT_TRUE(capture.saw("path"));
    }
    EXPECT_EQ(FileOpen(dir.file(L"missing.txt").c_str(), FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)STORAGE_ERROR_NOT_FOUND);
    // A folder is reported like a missing file, although the path exists.
    EXPECT_EQ(FileOpen(dir.path().c_str(), FILE_OPEN_READ, &error), nullptr);   // a folder
    EXPECT_EQ(error, (unsigned)STORAGE_ERROR_NOT_FOUND);

    // A name of 300 characters does not fit a 260 character path. It has an error of its own, for
    // the open and the delete alike, so it is not confused with a missing file.
    std::wstring longPath = dir.path() + L"\\" + std::wstring(300, L'a');
    EXPECT_EQ(FileOpen(longPath.c_str(), FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_BAD_PATH);
    EXPECT_FALSE(FileDelete(longPath.c_str(), &error));
    EXPECT_EQ(error, (unsigned)FILE_ERROR_BAD_PATH);
}

TEST(RtlFile, ModesAreEnforced) {
    TempDir dir;
    std::wstring path = dir.file(L"m.bin");
    WriteDiskFile(path, "x", 1);
    // Two handles on one path with different modes. Each is held to the flags it was opened with,
    // even though the other one has the missing right.
    HFile reader = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
    HFile writer = FileOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    {
        AssertCapture capture;
        FileWrite(reader, "y", 1);
        EXPECT_TRUE(capture.saw("m_flags & FILE_OPEN_WRITE"));
        unsigned bytes;
        // A refused lock returns null, so there is nothing to release.
        EXPECT_EQ(FileReadLock(writer, &bytes), nullptr);
        EXPECT_TRUE(capture.saw("m_flags & FILE_OPEN_READ"));
    }
    HandleClose(writer);
    HandleClose(reader);
    // Still "x": the write through the reading handle asserted and changed nothing.
    EXPECT_EQ(ReadDiskFileWhenClosed(path), "x");
}

TEST(RtlFile, WriteReplacesDataAndSharesObjects) {
    TempDir dir;
    std::wstring path = dir.file(L"w.bin");
    HFile writer = FileOpen(path.c_str(), FILE_OPEN_WRITE, nullptr);   // created
    ASSERT_NE(writer, nullptr);
    // The write time changes with the write itself, so a program can notice new data without
    // waiting for the disk.
    uint64_t stamp0 = FileGetWriteTime(writer);
    FileWrite(writer, "0123456789", 10);
    uint64_t stamp1 = FileGetWriteTime(writer);
    EXPECT_NE(stamp0, stamp1);

    // A second open of the same path shares the object and sees the data.
    HFile reader = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(FileGetArchive(reader), FileGetArchive(writer));
    unsigned bytes;
    // Held across the next write on purpose: old keeps its 10 bytes while a new lock gets the 3
    // new ones, so two buffers are alive until both are released.
    const void* old = FileReadLock(reader, &bytes);
    ASSERT_EQ(bytes, 10u);

    // A shorter plain write: the old tail stays on disk until the close.
    FileWrite(writer, "abc", 3);
    EXPECT_EQ(0, memcmp(old, "0123456789", 10));     // the locked buffer is untouched
    const void* now = FileReadLock(reader, &bytes);
    EXPECT_EQ(bytes, 3u);
    EXPECT_EQ(0, memcmp(now, "abc", 3));
    FileReadRelease(reader, old);
    FileReadRelease(reader, now);

    // Deleting an open path fails with 5.
    unsigned error = 0;
    EXPECT_FALSE(FileDelete(path.c_str(), &error));
    EXPECT_EQ(error, (unsigned)STORAGE_ERROR_SHARING);

    HandleClose(reader);
    HandleClose(writer);
    // Only "abc" is left, so the close has cut off the 7 old bytes behind it.
    EXPECT_EQ(ReadDiskFileWhenClosed(path), "abc");
    EXPECT_TRUE(FileDelete(path.c_str(), &error));
    EXPECT_EQ(ReadDiskFile(path), "<missing>");
    // Deleting a file that is gone reports an access error, not the not-found error that an open
    // gives.
    EXPECT_FALSE(FileDelete(path.c_str(), &error));
    EXPECT_EQ(error, (unsigned)STORAGE_ERROR_ACCESS);
}

TEST(RtlFile, OrderedWritesShrinkAndGrow) {
    TempDir dir;
    std::wstring path = dir.file(L"o.bin");
    WriteDiskFile(path, "0123456789", 10);
    // The file is open without sharing: look at it after each close.
    struct Step {
        const char* data;
        const char* expected;
    } steps[] = {
        {"abcd", "abcd"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"xyz", "xyz"},
        {"", ""},
        {"0123456789", "0123456789"},
    };
    // Each step starts from what the one before left on disk, so the size goes 10, 4, 16, 3, 0,
    // 10. That covers shrinking, growing, emptying and filling an empty file.
    for (const Step& step : steps) {
        HFile file = FileOpen(path.c_str(), FILE_OPEN_WRITE | FILE_OPEN_ORDERED, nullptr);
        ASSERT_NE(file, nullptr);
        FileWrite(file, step.data, (unsigned)strlen(step.data));
        HandleClose(file);
        EXPECT_EQ(ReadDiskFileWhenClosed(path), step.expected);
    }
}

TEST(RtlFile, ReadOnlyFallbackAndWriteRefusal) {
    TempDir dir;
    std::wstring path = dir.file(L"ro.bin");
    WriteDiskFile(path, "ro", 2);
    // Another program holds the file open for reading.
    HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    unsigned error = 0;
    HFile reader = FileOpen(path.c_str(), FILE_OPEN_READ, &error);
    ASSERT_NE(reader, nullptr);
    // The open succeeds for reading and still sets the error. A caller must therefore judge
    // success by the handle, not by the error value.
    EXPECT_EQ(error, (unsigned)STORAGE_ERROR_SHARING);     // why it is not writable
    // Write access asked for by name gets no fallback: the open fails while the other handle
    // refuses it.
    EXPECT_EQ(FileOpen(path.c_str(), FILE_OPEN_WRITE, &error), nullptr);
    EXPECT_EQ(error, (unsigned)STORAGE_ERROR_SHARING);
    HandleClose(reader);
    CloseHandle(other);
}

TEST(RtlFile, ReadTextDecodesThreeForms) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string data;
        std::wstring text;      // after the mark
    } cases[] = {
        {"le.txt", std::string("\xFF\xFE" "a\0b\0", 6), L"ab"},
        {"be.txt", std::string("\xFE\xFF\0a\0b", 6), L"ab"},
        {"ansi.txt", "abc", L"abc"},
        {"empty.txt", "", L""},
        {"one.txt", "\xFF", L"\xFF"},    // too short for a mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Widens the name character by character, which is enough for these plain ASCII names.
        std::wstring path = dir.file(std::wstring(c.name, c.name + strlen(c.name)).c_str());
        WriteDiskFile(path, c.data.data(), c.data.size());
        HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
        ASSERT_NE(file, nullptr);
        unsigned bytes = 0;
        const wchar_t* text = FileReadText(file, &bytes);
        ASSERT_NE(text, nullptr);
        // The size counts the mark and the text but not the terminator: "ab" gives 2 * (2 + 1) = 6
        // bytes, and an empty file still gives the 2 bytes of the mark.
        ASSERT_EQ(bytes, 2 * (c.text.size() + 1));
        EXPECT_EQ(text[0], 0xFEFF);
        // For the single byte 0xFF only the mark and the size of 4 bytes are checked; which
        // character it turns into is not compared.
        if (strcmp(c.name, "one.txt")) {
            EXPECT_EQ(std::wstring(text + 1, c.text.size()), c.text);
        }
        FileReadRelease(file, text);
        HandleClose(file);
    }
}

TEST(RtlFile, DecodeTextKeepsOddBytes) {
    // Random and odd-sized data never reads past the buffer.
    TempDir dir;
    std::wstring path = dir.file(L"odd.bin");
    // The literal has a terminator as a sixth byte, so the size is passed as 5: the big-endian
    // mark, one full character and half of another.
    const char data[] = "\xFE\xFF\x00\x41\x42";
    WriteDiskFile(path, data, 5);
    HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
    ASSERT_NE(file, nullptr);
    unsigned bytes = 0;
    const wchar_t* text = FileReadText(file, &bytes);
    ASSERT_NE(text, nullptr);
    // The size stays odd. The whole pairs are swapped, and the byte left over is still counted.
    EXPECT_EQ(bytes, 5u);
    EXPECT_EQ(text[0], 0xFEFF);
    EXPECT_EQ(text[1], L'A');
    FileReadRelease(file, text);
    HandleClose(file);
}

// ---- CRC-32 -----------------------------------------------------------------

TEST(RtlCrc, KnownValues) {
    struct Case {
        const char* data;
        uint32_t crc;
    } cases[] = {
        {"", 0},
        {"123456789", 0xCBF43926u},
        {"abc", 0x352441C2u},
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crc32(0, c.data, (unsigned)strlen(c.data)), c.crc) << c.data;
    // With no bytes the start value comes back unchanged and the pointer is not read, so null is
    // allowed.
    EXPECT_EQ(Crc32(0x12345678u, nullptr, 0), 0x12345678u);
}

TEST(RtlCrc, ChainsAcrossSplits) {
    std::vector<unsigned char> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (unsigned char)(i * 131 + 7);
    uint32_t whole = Crc32(0, data.data(), (unsigned)data.size());
    // The result of the first part is the start value for the second. 0 and 1000 leave one part
    // empty, and 7, 8 and 9 cut just before, at and just after an eight-byte step.
    for (unsigned split : {0u, 1u, 7u, 8u, 9u, 500u, 999u, 1000u}) {
        uint32_t crc = Crc32(0, data.data(), split);
        crc = Crc32(crc, data.data() + split, (unsigned)data.size() - split);
        EXPECT_EQ(crc, whole) << split;
    }
}

// Eight bytes at a time against the bit-by-bit definition, at every start
// within a word and every length around the eight-byte steps.
TEST(RtlCrc, MatchesTheBitwiseDefinition) {
    // The reference: starts with all bits set, takes in one byte at a time from the lowest bit
    // with the reflected polynomial, and inverts at the end. For no bytes this gives ~0xFFFFFFFF =
    // 0, the same as Crc32 with a start value of 0.
    auto bitwise = [](const unsigned char* p, unsigned n) {
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned i = 0; i < n; ++i) {
            crc ^= p[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        return ~crc;
    };
    std::vector<unsigned char> data(80);
    uint32_t x = 0x9E3779B9u;
    for (unsigned char& b : data) {
        x = x * 1664525u + 1013904223u;
        // Takes the top byte, where this kind of generator varies best. The fixed start value
        // makes a failure repeatable.
        b = (unsigned char)(x >> 24);
    }
    // The length runs up to the end of the 80 bytes, so start 0 tries 0 to 80 and start 7 tries 0
    // to 73. ASSERT stops at the first mismatch and prints its start and length.
    for (unsigned start = 0; start < 8; ++start)
        for (unsigned n = 0; start + n <= data.size(); ++n)
            ASSERT_EQ(Crc32(0, data.data() + start, n), bitwise(data.data() + start, n)) << start << " " << n;
}
