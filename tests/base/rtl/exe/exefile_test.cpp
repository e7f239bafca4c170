// Archive files of the storage layer and the file front's archive side.
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>
#include <string>
#include <vector>

#include "base/rtl/exe/archive.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "tests/support/testsupport.h"

namespace {

// True once nobody holds the disk file open (the storage layer closes an
// archive only after its queued operations have reported back).
bool FileIsClosed(const std::wstring& path) {
    // Sharing 0 makes this fail while any other handle is open, the test's own included. A missing
    // file also gives false.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

// Needed before a test touches the disk file itself or wants a real reload: a path that is still
// open as an archive gives back the same archive object.
void WaitClosed(const std::wstring& path) {
    ASSERT_TRUE(WaitUntil([&] { return FileIsClosed(path); }));
}

// Waits for the archive's manager to finish its queued work, so that the state, offsets and sizes
// read afterwards are settled.
void WaitIdle(CArchive* archive) {
    ASSERT_TRUE(WaitUntil([&] { return ArchiveMgrIsIdle(ArchiveGetMgr(archive)); }));
}

// Repeatable noise: the same size and seed give the same bytes, so a test can build the expected
// data again instead of keeping it. Bits 16 to 23 of each generator step are used, as the low bits
// of such a generator repeat after short periods. The result hardly compresses.
std::string Pattern(unsigned bytes, unsigned seed) {
    std::string data(bytes, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (unsigned i = 0; i < bytes; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = (char)(x >> 16);
    }
    return data;
}

HArchive OpenArchive(const std::wstring& path, unsigned flags = FILE_OPEN_READ | FILE_OPEN_WRITE,
                     unsigned* error = nullptr) {
    return ArchiveOpen(path.c_str(), flags, error, nullptr);
}

// Opens, writes and closes one stream. The ASSERT returns from this helper only, so after a failed
// open the calling test goes on and fails at its later reads.
void WriteArchiveFile(HArchive archive, unsigned id, unsigned stream, const std::string& data) {
    unsigned error = 99;
    HFile file = FileOpenInArchive(archive, id, stream, FILE_OPEN_WRITE, &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, 0u);
    FileWrite(file, data.data(), (unsigned)data.size());
    HandleClose(file);
}

// The whole stream, or "<error N>" when it cannot be opened.
std::string ReadArchiveFile(HArchive archive, unsigned id, unsigned stream) {
    // Failures come back as text, so a comparison with the expected content shows the error number
    // in its message. An empty stream gives "", which stays distinct from "<null>" for a lock that
    // gave no data.
    unsigned error = 0;
    HFile file = FileOpenInArchive(archive, id, stream, FILE_OPEN_READ, &error);
    if (!file)
        return "<error " + std::to_string(error) + ">";
    unsigned bytes = 0;
    const void* data = FileReadLock(file, &bytes);
    std::string result = data ? std::string((const char*)data, bytes) : "<null>";
    if (data)
        FileReadRelease(file, data);
    HandleClose(file);
    return result;
}

// Reads the queue to its end even after a match. The lines are used up by this, so a second search
// on the same queue sees only what was logged later.
bool LogHas(LogQueue* queue, const wchar_t* text) {
    bool found = false;
    int severity;
    while (const wchar_t* line = LogQueueRead(queue, &severity))
        found |= wcsstr(line, text) != nullptr;
    return found;
}

}  // namespace

// ---- Reading and writing ----------------------------------------------------

TEST(ArcFile, WritesCompressOnlyWhatShrinksAndReadBack) {
    // Three streams cover the cases: 100 equal bytes shrink, 100 noise bytes do not, and an empty
    // stream is stored under a stream number other than 0.
    TempDir dir;
    std::wstring path = dir.file(L"a.dat");
    HArchive archive = OpenArchive(path);
    ASSERT_NE(archive, nullptr);
    CArchive* object = (CArchive*)FileGetArchive(archive);
    std::string repeated(100, 'q');
    std::string random = Pattern(100, 1);
    WriteArchiveFile(archive, 1, 0, repeated);
    WriteArchiveFile(archive, 2, 0, random);
    WriteArchiveFile(archive, 3, 7, "");
    EXPECT_EQ(ReadArchiveFile(archive, 1, 0), repeated);
    EXPECT_EQ(ReadArchiveFile(archive, 2, 0), random);
    EXPECT_EQ(ReadArchiveFile(archive, 3, 7), "");
    // An empty stream exists like any other, and having stream 7 does not make stream 0 of the
    // same id exist.
    EXPECT_TRUE(ArchiveFileExists(archive, 3, 7));
    EXPECT_FALSE(ArchiveFileExists(archive, 3, 0));

    // The stored form is looked up only after the manager is idle. Here bytes is the size in the
    // archive, not the size the reader gets, and extra tells the two forms apart: 8 for the
    // compressed stream, 0 for the one stored as it is.
    WaitIdle(object);
    unsigned index, bytes, extra;
    ASSERT_TRUE(ArchiveMgrGetStreamInfo(ArchiveGetMgr(object), 1, 0, &index, &bytes, &extra));
    EXPECT_EQ(extra, 8u);
    EXPECT_LT(bytes, 100u);
    ASSERT_TRUE(ArchiveMgrGetStreamInfo(ArchiveGetMgr(object), 2, 0, &index, &bytes, &extra));
    EXPECT_EQ(extra, 0u);
    EXPECT_EQ(bytes, 100u);
    HandleClose(archive);
    // Without this wait the open below could join the archive object still in memory and would
    // prove nothing about the disk.
    WaitClosed(path);

    // Everything is on disk: a new load reads the same.
    archive = OpenArchive(path, FILE_OPEN_READ);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(ReadArchiveFile(archive, 1, 0), repeated);
    EXPECT_EQ(ReadArchiveFile(archive, 2, 0), random);
    EXPECT_EQ(ReadArchiveFile(archive, 3, 7), "");
    HandleClose(archive);
    WaitClosed(path);
}

// Ids 5 and 6 are linked to one set of data. The archive is closed and opened again before
// reading, so the 200000 bytes have to be loaded from disk.
TEST(ArcFile, ReadsRunOnWorkersAndShareOneBuffer) {
    TempDir dir;
    std::wstring path = dir.file(L"a.dat");
    HArchive archive = OpenArchive(path);
    ASSERT_NE(archive, nullptr);
    std::string data = Pattern(200000, 2);
    WriteArchiveFile(archive, 5, 0, data);
    CArchive* object = (CArchive*)FileGetArchive(archive);
    ASSERT_TRUE(ArchiveLinkFile(object, 6, 5));
    HandleClose(archive);
    WaitClosed(path);

    archive = OpenArchive(path);
    ASSERT_NE(archive, nullptr);
    HFile a = FileOpenInArchive(archive, 5, 0, FILE_OPEN_READ, nullptr);
    HFile b = FileOpenInArchive(archive, 6, 0, FILE_OPEN_READ, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Only a is waited for; b names the same archive file, and its lock must return the very same
    // buffer.
    EXPECT_TRUE(WaitUntil([&] { return FileIsLoaded(a); }));
    unsigned bytesA = 0, bytesB = 0;
    const void* dataA = FileReadLock(a, &bytesA);
    const void* dataB = FileReadLock(b, &bytesB);
    EXPECT_EQ(dataA, dataB);      // linked ids: one archive file, one buffer
    ASSERT_EQ(bytesA, data.size());
    EXPECT_EQ(0, memcmp(dataA, data.data(), data.size()));
    EXPECT_EQ(((const char*)dataA)[bytesA], 0);     // terminated

    // A write while a lock is held: the locked data stays, the next lock sees
    // the new data (under both names).
    HFile writer = FileOpenInArchive(archive, 5, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(writer, nullptr);
    // Replaces the stream while two locks on the old data are out. The old buffer has to stay
    // readable until both are released, so for a while old and new data exist side by side.
    FileWrite(writer, "new", 3);
    EXPECT_EQ(0, memcmp(dataA, data.data(), data.size()));
    unsigned bytes = 0;
    const void* now = FileReadLock(b, &bytes);
    EXPECT_EQ(std::string((const char*)now, bytes), "new");
    // Every lock goes back through the handle it was taken with, and all of them before the
    // handles close; a handle closed with a lock still out asserts.
    FileReadRelease(b, now);
    FileReadRelease(a, dataA);
    FileReadRelease(b, dataB);
    HandleClose(writer);
    HandleClose(a);
    HandleClose(b);
    HandleClose(archive);
    WaitClosed(path);
}

// ---- Errors -------------------------------------------------------------------

TEST(ArcFile, OpenErrors) {
    TempDir dir;
    std::wstring path = dir.file(L"a.dat");
    // Starts at 99, so the check for 0 shows that a successful open clears it.
    unsigned error = 99;
    HArchive archive = OpenArchive(path, FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(error, 0u);
    WriteArchiveFile(archive, 1, 0, "one");

    // The same path again is the same archive.
    HArchive again = OpenArchive(path, FILE_OPEN_READ, &error);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(FileGetArchive(again), FileGetArchive(archive));
    HandleClose(again);

    // 2: the archive refuses the id; writing-only opens always succeed.
    EXPECT_EQ(FileOpenInArchive(archive, 9, 0, FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_ID_REFUSED);
    // The id exists here but its stream 4 does not; the error is the same as for an unknown id.
    EXPECT_EQ(FileOpenInArchive(archive, 1, 4, FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_ID_REFUSED);
    EXPECT_FALSE(FileArchiveDelete(archive, 9));
    // Adding the write flag lets a missing id open. Nothing is written before the close, so no
    // file 9 comes into being.
    HFile file = FileOpenInArchive(archive, 9, 0, FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    ASSERT_NE(file, nullptr);
    HandleClose(file);
    EXPECT_FALSE(ArchiveFileExists(archive, 9, 0));

    // The path is open as an archive: no stand-alone open, no delete.
    EXPECT_EQ(FileOpen(path.c_str(), FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)STORAGE_ERROR_SHARING);
    EXPECT_FALSE(FileDelete(path.c_str(), &error));
    EXPECT_EQ(error, (unsigned)STORAGE_ERROR_SHARING);

    // A path open as a stand-alone file is not an archive.
    std::wstring other = dir.file(L"b.bin");
    // Opening a missing disk file for writing creates it. While it is open stand-alone, the same
    // path is refused as an archive, the reverse of the case above.
    HFile disk = FileOpen(other.c_str(), FILE_OPEN_WRITE, &error);
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(OpenArchive(other, FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)STORAGE_ERROR_SHARING);
    FileWrite(disk, "not an archive", 14);
    HandleClose(disk);
    // The file must be closed first, or the next open would report the sharing error again instead
    // of judging the content.
    WaitClosed(other);
    // 6: nothing loads and nothing may be created.
    EXPECT_EQ(OpenArchive(other, FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)STORAGE_ERROR_NO_ARCHIVE);
    // 2 from the platform: no such disk file and no right to create it.
    EXPECT_EQ(OpenArchive(dir.file(L"missing.dat"), FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)STORAGE_ERROR_NOT_FOUND);

    HandleClose(archive);
    WaitClosed(path);
}

TEST(ArcFile, ReadOnlyArchive) {
    TempDir dir;
    std::wstring path = dir.file(L"a.dat");
    HArchive archive = OpenArchive(path);
    ASSERT_NE(archive, nullptr);
    WriteArchiveFile(archive, 1, 0, "one");
    HandleClose(archive);
    WaitClosed(path);

    // Another program reads the file: the archive opens read-only and
    // remembers why.
    HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    unsigned error = 0;
    archive = OpenArchive(path, FILE_OPEN_READ, &error);
    ASSERT_NE(archive, nullptr);
    // The error is set although the open succeeded: a valid handle together with a sharing error
    // means the archive is read-only for now.
    EXPECT_EQ(error, (unsigned)STORAGE_ERROR_SHARING);
    EXPECT_EQ(ReadArchiveFile(archive, 1, 0), "one");
    error = 0;
    // Asking for write access in the flags turns the read-only fallback into a failure, also while
    // the archive is already open for reading.
    EXPECT_EQ(OpenArchive(path, FILE_OPEN_READ | FILE_OPEN_WRITE, &error), nullptr);
    EXPECT_EQ(error, (unsigned)STORAGE_ERROR_SHARING);
    {
        // A file of an archive opened for reading cannot be opened for writing.
        AssertCapture capture;
        // The requested write flag is missing from the archive's own flags, so the masked value is
        // not 0 and the captured assertion fires. The open returns null as well.
        EXPECT_EQ(FileOpenInArchive(archive, 1, 0, FILE_OPEN_WRITE, &error), nullptr);
        EXPECT_TRUE(capture.saw("!(flags & (FILE_OPEN_READ | FILE_OPEN_WRITE) & ~source.m_flags)"));
        // Nor is the storage layer fooled into changing it.
        EXPECT_FALSE(ArchiveDeleteFile((CArchive*)FileGetArchive(archive), 1));
        EXPECT_TRUE(capture.saw("archive writable"));
    }
    EXPECT_TRUE(ArchiveFileExists(archive, 1, 0));
    HandleClose(archive);
    // This handle has to go before WaitClosed, whose test open shares nothing and would fail for
    // as long as it is held.
    CloseHandle(other);
    WaitClosed(path);
}

// A pseudo-path carries an id and a stream but no archive, so FileOpen and FileDelete take it to
// the default archive. Calls that take an archive handle mean the same one by nullptr.
TEST(ArcFile, DefaultArchiveServesPseudoPaths) {
    TempDir dir;
    std::wstring path = dir.file(L"Qv.dat");
    HArchive archive = OpenArchive(path);
    ASSERT_NE(archive, nullptr);
    FileSetDefaultArchive(archive);
    wchar_t name[ARCHIVE_PATH_CHARS];
    ArchiveFileIdStreamToPath(0x12345, 2, name);
    unsigned error = 99;
    HFile file = FileOpen(name, FILE_OPEN_WRITE, &error);
    ASSERT_NE(file, nullptr);
    FileWrite(file, "pseudo", 6);
    HandleClose(file);
    EXPECT_TRUE(ArchiveFileExistsPath(nullptr, name));
    EXPECT_EQ(ReadArchiveFile(nullptr, 0x12345, 2), "pseudo");

    file = FileOpen(name, FILE_OPEN_READ, &error);
    ASSERT_NE(file, nullptr);
    unsigned bytes;
    const wchar_t* text = FileReadText(file, &bytes);
    ASSERT_NE(text, nullptr);
    // The 6 bytes become 6 wide characters behind a byte order mark: 2 * (1 + 6) = 14. The text
    // itself starts at index 1.
    EXPECT_EQ(bytes, 14u);
    EXPECT_EQ(std::wstring(text + 1, 6), L"pseudo");
    FileReadRelease(file, text);
    HandleClose(file);

    // An id with no links is a range of its own, so both ends are the id itself.
    unsigned lowest, highest;
    EXPECT_TRUE(FileGetLinkedIdRange(nullptr, 0x12345, &lowest, &highest));
    EXPECT_EQ(lowest, 0x12345u);
    EXPECT_EQ(highest, 0x12345u);
    EXPECT_TRUE(FileDelete(name, &error));
    // The first delete removed the id, so the second fails with the same error as an open of an id
    // that does not exist.
    EXPECT_FALSE(FileDelete(name, &error));
    EXPECT_EQ(error, (unsigned)FILE_ERROR_ID_REFUSED);
    EXPECT_EQ(FileOpen(name, FILE_OPEN_READ, &error), nullptr);
    EXPECT_EQ(error, (unsigned)FILE_ERROR_ID_REFUSED);

    // Closing the default archive clears the default.
    HandleClose(archive);
    {
        AssertCapture capture;
        EXPECT_EQ(FileOpen(name, FILE_OPEN_READ, &error), nullptr);
        // A different error from the one for a missing id: with the default gone there is no
        // archive to ask.
        EXPECT_EQ(error, (unsigned)FILE_ERROR_BAD_ARGUMENT);
    }
    WaitClosed(path);
}

// ---- Corruption -------------------------------------------------------------------

TEST(ArcFile, CorruptStreamReadsEmptyAndAsksForRepair) {
    // Damages one stored byte behind the storage layer's back, then follows it through two loads:
    // the first finds the damage on reading and marks the archive, the second drops the file.
    TempDir dir;
    std::wstring path = dir.file(L"a.dat");
    HArchive archive = OpenArchive(path);
    ASSERT_NE(archive, nullptr);
    // Noise is used so the stream is stored as it is. Then byte 100 of the stream on disk is
    // data[100], and its complement written below is sure to differ.
    std::string data = Pattern(3000, 3);
    WriteArchiveFile(archive, 7, 0, data);
    WriteArchiveFile(archive, 8, 0, "intact");
    CArchive* object = (CArchive*)FileGetArchive(archive);
    // The offset is taken from the file list once the writes have settled. It stays 0 if id 7 is
    // not listed, which the ASSERT below catches before byte 100 of the disk file itself is
    // overwritten.
    WaitIdle(object);
    TArray<ArchiveFileRecord> files;
    ArchiveListFiles(object, &files);
    uint64_t offset = 0;
    for (unsigned i = 0; i < files.Count(); ++i)
        if (files[i].lowestId == 7)
            offset = files[i].offset;
    ASSERT_NE(offset, 0u);
    HandleClose(archive);
    WaitClosed(path);

    // Flip one byte of the stored stream.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at;
    at.QuadPart = (LONGLONG)offset + 100;
    SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
    char byte = (char)~data[100];
    DWORD written;
    ::WriteFile(h, &byte, 1, &written, nullptr);
    CloseHandle(h);

    // Opened before the archive, so lines from the load and from the read are both caught.
    LogQueue* log = LogQueueOpen(0);
    archive = OpenArchive(path);
    ASSERT_NE(archive, nullptr);
    object = (CArchive*)FileGetArchive(archive);
    // The open itself succeeds; the damage shows only when the data is read. The reader then gets
    // a valid pointer with 0 bytes and must release it as usual.
    HFile file = FileOpenInArchive(archive, 7, 0, FILE_OPEN_READ, nullptr);
    ASSERT_NE(file, nullptr);
    unsigned bytes = 99;
    const void* locked = FileReadLock(file, &bytes);
    ASSERT_NE(locked, nullptr);     // still a lock to give back
    EXPECT_EQ(bytes, 0u);
    FileReadRelease(file, locked);
    HandleClose(file);
    EXPECT_TRUE(LogHas(log, L"File 0x7 stream 0x0 is corrupt"));
    LogQueueClose(log);
    EXPECT_EQ(ReadArchiveFile(archive, 8, 0), "intact");
    // The flag is read after the manager has settled. Bit 2 in the header flags is the request for
    // repair that the next load acts on.
    WaitIdle(object);
    ArchiveMgrState state;
    ArchiveMgrGetState(ArchiveGetMgr(object), &state);
    EXPECT_TRUE(state.headerFlags & 2);
    HandleClose(archive);
    WaitClosed(path);

    // The next load repairs: the damaged file is gone, the other stays.
    archive = OpenArchive(path);
    ASSERT_NE(archive, nullptr);
    // Repair takes out the whole damaged file instead of leaving an empty one behind.
    EXPECT_FALSE(ArchiveFileExists(archive, 7, 0));
    EXPECT_EQ(ReadArchiveFile(archive, 8, 0), "intact");
    HandleClose(archive);
    WaitClosed(path);
}

// The handle outlives the stream it was opened on. Using it asserts and logs, but it can still be
// closed.
TEST(ArcFile, StreamDeletedWhileOpenForReading) {
    TempDir dir;
    std::wstring path = dir.file(L"a.dat");
    HArchive archive = OpenArchive(path);
    ASSERT_NE(archive, nullptr);
    WriteArchiveFile(archive, 1, 0, "gone soon");
    HFile file = FileOpenInArchive(archive, 1, 0, FILE_OPEN_READ, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FileArchiveDelete(archive, 1));
    LogQueue* log = LogQueueOpen(0);
    {
        AssertCapture capture;
        // Reports loaded although there is nothing left to load, so code that waits for this to
        // turn true does not wait forever.
        EXPECT_TRUE(FileIsLoaded(file));
        EXPECT_TRUE(capture.saw("file"));
        HandleClose(file);      // still closes the open
    }
    EXPECT_TRUE(LogHas(log, L"File 0x1 stream 0x0 deleted while open for reading"));
    LogQueueClose(log);
    HandleClose(archive);
    WaitClosed(path);
}

// ---- Copying an archive into another ------------------------------------------

namespace {

// What the callback has seen so far. cancelAfter is the number of calls after which the copy is
// told to stop; ~0u is never reached here.
struct CopyProgress {
    unsigned calls = 0;
    uint64_t done = 0, total = 0;
    unsigned cancelAfter = ~0u;
};

// Returning false cancels. With cancelAfter 2, call 1 returns 1 < 2, true, and call 2 returns 2 <
// 2, false. The done count may stand still between calls but must not go back.
bool OnCopyProgress(void* user, uint64_t done, uint64_t total) {
    CopyProgress* progress = (CopyProgress*)user;
    ++progress->calls;
    EXPECT_GE(done, progress->done);
    progress->done = done;
    progress->total = total;
    return progress->calls < progress->cancelAfter;
}

}  // namespace

// Each id group sets up one rule: 10 has streams on both sides, 20 and 21 are linked and new to
// dst, 30 is compressed, 40 is only in dst, 50 and 51 are linked on both sides, and 60 is linked
// to a higher id in dst.
TEST(ArcFile, CopyFillsWhatTheDestinationLacksAndKeepsWhatItHeld) {
    TempDir dir;
    std::wstring srcPath = dir.file(L"src.dat");
    std::wstring dstPath = dir.file(L"dst.dat");
    HArchive src = OpenArchive(srcPath);
    HArchive dst = OpenArchive(dstPath);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, nullptr);
    CArchive* srcObject = (CArchive*)FileGetArchive(src);
    CArchive* dstObject = (CArchive*)FileGetArchive(dst);

    WriteArchiveFile(src, 10, 0, "src 10/0");
    WriteArchiveFile(src, 10, 1, Pattern(5000, 4));
    WriteArchiveFile(src, 20, 0, "src 20/0");
    ASSERT_TRUE(ArchiveLinkFile(srcObject, 21, 20));
    WriteArchiveFile(src, 30, 0, std::string(4000, 'x'));     // stored compressed

    WriteArchiveFile(dst, 10, 0, "dst 10/0");
    WriteArchiveFile(dst, 10, 2, "dst 10/2");
    WriteArchiveFile(dst, 40, 0, "dst 40/0");

    // The same pair of names on both sides: the stream dst lacks is added
    // without losing the one it held (nor the copy being made, whose
    // temporary name derives from the same highest id).
    WriteArchiveFile(src, 50, 0, "src 50/0");
    WriteArchiveFile(src, 50, 1, "src 50/1");
    ASSERT_TRUE(ArchiveLinkFile(srcObject, 51, 50));
    WriteArchiveFile(dst, 50, 0, "dst 50/0");
    ASSERT_TRUE(ArchiveLinkFile(dstObject, 51, 50));
    // dst holds a newer version (a higher id shares its data): left alone.
    WriteArchiveFile(src, 60, 0, "src 60/0");
    WriteArchiveFile(src, 60, 1, "src 60/1");
    ASSERT_TRUE(ArchiveLinkFile(srcObject, 61, 60));
    WriteArchiveFile(dst, 60, 0, "dst 60/0");
    ASSERT_TRUE(ArchiveLinkFile(dstObject, 62, 60));

    TArray<ArchiveFileRecord> files;
    WaitIdle(srcObject);
    ArchiveListFiles(srcObject, &files);
    // One record for each stored stream, with links adding none: 10 has two, 20 and 30 one each,
    // 50 and 60 two each, which makes 8.
    ASSERT_EQ(files.Count(), 8u);
    CopyProgress progress;
    bool canceled = false;
    ArchiveCopyFiles(srcObject, dstObject, &files, OnCopyProgress, &progress, &canceled);
    EXPECT_FALSE(canceled);
    EXPECT_EQ(progress.calls, 4u);     // 10/1, 20/0, 30/0 and 50/1 were missing
    // Streams that are skipped must not leave the total out of reach.
    EXPECT_EQ(progress.done, progress.total);

    EXPECT_EQ(ReadArchiveFile(dst, 10, 0), "dst 10/0");       // held before: kept
    EXPECT_EQ(ReadArchiveFile(dst, 10, 1), Pattern(5000, 4));
    EXPECT_EQ(ReadArchiveFile(dst, 10, 2), "dst 10/2");       // held before: kept
    EXPECT_EQ(ReadArchiveFile(dst, 20, 0), "src 20/0");
    // The link came over with the data: id 21 was never written in dst, yet it reads the content
    // of 20.
    EXPECT_EQ(ReadArchiveFile(dst, 21, 0), "src 20/0");
    EXPECT_EQ(ReadArchiveFile(dst, 30, 0), std::string(4000, 'x'));
    EXPECT_EQ(ReadArchiveFile(dst, 40, 0), "dst 40/0");
    // Read through the higher id of the pair: stream 0 is still dst's own and stream 1 came from
    // src, so both now belong to one linked file.
    EXPECT_EQ(ReadArchiveFile(dst, 51, 0), "dst 50/0");
    EXPECT_EQ(ReadArchiveFile(dst, 51, 1), "src 50/1");
    EXPECT_EQ(ReadArchiveFile(dst, 50, 1), "src 50/1");
    EXPECT_EQ(ReadArchiveFile(dst, 62, 0), "dst 60/0");
    // Stream 1 of id 60 is missing in dst, but is not filled in, because there 62 shares the data
    // of 60 while src only reaches 61. Mixing streams of two versions is what this prevents.
    EXPECT_FALSE(ArchiveFileExists(dst, 60, 1));
    unsigned lowest, highest;
    EXPECT_TRUE(ArchiveGetLinkedIdRange(dstObject, 21, &lowest, &highest));
    EXPECT_EQ(lowest, 20u);
    EXPECT_EQ(highest, 21u);
    // No temporary names are left, and the auto-flush is on again.
    WaitIdle(dstObject);
    TArray<ArchiveFileRecord> after;
    ArchiveListFiles(dstObject, &after);
    for (unsigned i = 0; i < after.Count(); ++i)
        EXPECT_FALSE(after[i].highestId & ARCHIVE_FILE_ID_TEMP) << std::hex << after[i].highestId;

    // A second copy finds nothing to do.
    TArray<ArchiveFileRecord> again;
    ArchiveListFiles(srcObject, &again);
    CopyProgress none;
    ArchiveCopyFiles(srcObject, dstObject, &again, OnCopyProgress, &none, &canceled);
    // The callback runs only for streams that are copied, so no calls means nothing was written
    // again, not even for id 60, which still differs.
    EXPECT_EQ(none.calls, 0u);

    HandleClose(src);
    HandleClose(dst);
    WaitClosed(srcPath);
    WaitClosed(dstPath);
    // The copy is on disk.
    dst = OpenArchive(dstPath, FILE_OPEN_READ);
    ASSERT_NE(dst, nullptr);
    EXPECT_EQ(ReadArchiveFile(dst, 21, 0), "src 20/0");
    EXPECT_EQ(ReadArchiveFile(dst, 10, 2), "dst 10/2");
    HandleClose(dst);
    WaitClosed(dstPath);
}

// The callback runs after a stream is in place, so refusing at the second call leaves exactly two
// of the five.
TEST(ArcFile, CopyCancelStopsAfterTheCurrentStream) {
    TempDir dir;
    std::wstring srcPath = dir.file(L"src.dat");
    std::wstring dstPath = dir.file(L"dst.dat");
    HArchive src = OpenArchive(srcPath);
    HArchive dst = OpenArchive(dstPath);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, nullptr);
    for (unsigned id = 1; id <= 5; ++id)
        WriteArchiveFile(src, id, 0, Pattern(1000, id));
    CArchive* srcObject = (CArchive*)FileGetArchive(src);
    CArchive* dstObject = (CArchive*)FileGetArchive(dst);
    WaitIdle(srcObject);
    TArray<ArchiveFileRecord> files;
    ArchiveListFiles(srcObject, &files);
    CopyProgress progress;
    progress.cancelAfter = 2;
    bool canceled = false;
    ArchiveCopyFiles(srcObject, dstObject, &files, OnCopyProgress, &progress, &canceled);
    EXPECT_TRUE(canceled);
    EXPECT_EQ(progress.calls, 2u);
    // Counts how many ids arrived without naming them, so the test does not depend on the order of
    // the copy.
    unsigned copied = 0;
    for (unsigned id = 1; id <= 5; ++id)
        copied += ArchiveFileExists(dst, id, 0);
    EXPECT_EQ(copied, 2u);
    // The destination's auto-flush is on again: its MFT reaches the disk.
    WaitIdle(dstObject);
    ArchiveMgrState state;
    ArchiveMgrGetState(ArchiveGetMgr(dstObject), &state);
    EXPECT_FALSE(state.dirty);
    EXPECT_EQ(state.headerFlags & 1, 0u);
    HandleClose(src);
    HandleClose(dst);
    WaitClosed(srcPath);
    WaitClosed(dstPath);
}
