// Storage layer of the data archive and of stand-alone disk files, over the
// worker file operations of the platform layer (base/os/win32/exe/exeio.h).
//
// Every open archive and stand-alone file (an I/O target) is registered by
// its full path in one table (StrHashI of the path, compared with StrCmpI),
// so opening a path that is already open shares its object.  One lock (the
// exefile lock) serialises every call of this layer, the archive managers
// (base/rtl/exe/archive.h) and the completions that the worker threads
// report; waiting for a read in flight and the copy throttle release it
// while they wait.
//
// Archives: a disk file holding a data archive; the data files inside are
// opened by (file id, stream).  Stream reads start at the open and run on
// the workers; a stream is checked against its CRC when its read completes
// and expanded on its first lock when it was stored compressed.  A corrupt
// stream reads back empty ("File 0x%x stream 0x%x is corrupt") and, in a
// writable archive, asks for a repair at the next load.
//
// Stand-alone files hold their whole content in one buffer, read when the
// file is opened with FILE_OPEN_READ; a write replaces the whole content and
// is written by the workers, strictly in order.
//
// Buffers handed out (ArchiveReadLock, ArchiveFileGetBuffer,
// StrDecodeTextFile) are locked once each and stay valid, whatever happens to
// the file, until FileUnlockBuffer.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/exe/archive.h"   // ArchiveFileRecord
#include "base/rtl/file.h"          // FILE_OPEN_*, ArchiveProgressProc

class CArchive;
class CStandaloneFile;

enum : unsigned {
    // Error codes of the storage layer.
    STORAGE_ERROR_NOT_FOUND = 2,        // the file does not exist or is not a disk file
    STORAGE_ERROR_GENERAL = 3,          // the path cannot be reached, or another error
    STORAGE_ERROR_ACCESS = 4,           // access denied or the file exists; a delete failed
    STORAGE_ERROR_SHARING = 5,          // sharing violation; the path is open as the other
                                        // kind; a stand-alone file to delete is open
    STORAGE_ERROR_NO_ARCHIVE = 6,       // the archive cannot be loaded or created

    // ArchiveFileWriteAsync flags.
    ARCHIVE_WRITE_STORED = 0x1,         // store the bytes as they are (no compression)

    // Copy flags of ArchiveFileRecord during ArchiveCopyFiles.
    ARCHIVE_COPY_STREAM = 0x1,          // the destination lacks the stream: copy it
    ARCHIVE_COPY_LAST = 0x2,            // the last copied stream of its file

    // Bytes in flight at which ArchiveCopyFiles holds new reads and writes back.
    ARCHIVE_COPY_THROTTLE = 0x4000000,

    // Temporary and saved ids of the archive copy and the download subsystem.
    ARCHIVE_FILE_ID_TEMP = 0x80000000u,
};

// Archives ------------------------------------------------------------------

// Opens or shares the archive at fullPath.  Flags: FILE_OPEN_READ is
// implied; FILE_OPEN_WRITE makes it writable (a missing or unloadable archive
// is then created, a damaged one repaired); FILE_OPEN_READ_SHARED opens the
// disk file for reading only.  Without FILE_OPEN_WRITE the disk file is
// opened read-write when nobody else has it open, else read-only sharing
// reads.  error (may be null) receives the open error of a new open even
// when the archive is returned (why it is read-only); 5 when the path is
// open as a stand-alone file; 6 when no archive could be loaded or created.
CArchive* ArchiveOpenOrCreate(const wchar_t* fullPath, unsigned flags, unsigned* error,
                              ArchiveProgressProc progress);
void ArchiveRelease(CArchive* archive);
// opened must be 0 on entry.  Neither FILE_OPEN_READ nor FILE_OPEN_WRITE:
// tests that the stream exists.  FILE_OPEN_WRITE alone: true (a write opens
// it).  FILE_OPEN_READ: starts the stream's read and sets opened; false when
// the stream does not exist, unless FILE_OPEN_WRITE was given too.
bool ArchiveOpenFile(CArchive* archive, unsigned fileId, unsigned stream, unsigned flags,
                     unsigned* opened);
void ArchiveCloseFile(CArchive* archive, unsigned fileId, unsigned stream, unsigned* opened);
bool ArchiveHasFile(CArchive* archive, unsigned fileId, unsigned stream);
bool ArchiveDeleteFile(CArchive* archive, unsigned fileId);
bool ArchiveLinkFile(CArchive* archive, unsigned linkId, unsigned existingId);
bool ArchiveGetLinkedIdRange(CArchive* archive, unsigned fileId, unsigned* lowest, unsigned* highest);
void ArchiveSetAutoFlush(CArchive* archive, bool on);
void ArchiveListFiles(CArchive* archive, TArray<ArchiveFileRecord>* files);
// True unless the stream's buffer is being read.
bool ArchiveFileIsLoaded(CArchive* archive, unsigned fileId, unsigned stream);
// The stream's data, expanded, locked once; bytes receives its size (0 when
// the stream is corrupt: the pointer must still be unlocked).
const void* ArchiveReadLock(CArchive* archive, unsigned fileId, unsigned stream, unsigned* bytes);
// Stores the bytes as the stream (compressed unless ARCHIVE_WRITE_STORED);
// the workers write them.  Sets opened when it was 0.
void ArchiveFileWriteAsync(CArchive* archive, unsigned fileId, unsigned stream, const void* buffer,
                           unsigned bytes, unsigned flags, unsigned* opened);
// Stores as the stream's compressed form packed, the CmpCompress form
// (without delta data) of bytes bytes, so that they are not compressed a
// second time; the caller has checked that packed expands to them.  False,
// with nothing stored, when that form would not be kept compressed (it
// saves less than the stream's trailer): the caller writes the bytes with
// ArchiveFileWriteAsync.  Sets opened when it was 0.
bool ArchiveFileWritePacked(CArchive* archive, unsigned fileId, unsigned stream, const void* packed,
                            unsigned packedBytes, unsigned bytes, unsigned* opened);
// Waits until the workers have written the stream's data (it stays open);
// false when nothing was stored or a write of the archive has failed (the
// archive then commits no further change, so the stream's earlier data is
// what the archive keeps).  The directory naming the new data is committed
// by the archive's own flush cycle afterwards; this does not wait for it, so
// a caller holding its own lock (the file client's timer) waits only for
// one write.
bool ArchiveFileWaitWritten(CArchive* archive, unsigned fileId, unsigned stream);
uint64_t ArchiveGetChangeStamp(CArchive* archive);

// Copies into dst every stream of srcFiles (from ArchiveListFiles of src)
// that dst lacks, reading src front to back, then names each copied file by
// its lowest and highest id in dst.  Streams dst already held are kept.
// progress (user, done, total) runs after every copied stream; false cancels
// (canceled is set).  srcFiles is sorted and its copy flags are set.
typedef bool (*ArchiveCopyProgressProc)(void* user, uint64_t done, uint64_t total);
void ArchiveCopyFiles(CArchive* src, CArchive* dst, TArray<ArchiveFileRecord>* srcFiles,
                      ArchiveCopyProgressProc progress, void* user, bool* canceled);

// The archive manager of an open archive, for tests (null for none).
ArchiveMgr* ArchiveGetMgr(CArchive* archive);

// Stand-alone disk files ----------------------------------------------------

// Opens or shares the file at fullPath.  Flags: FILE_OPEN_WRITE opens the
// disk file read-write, creating it when missing, without sharing; without
// it the file is opened read-write when possible, else read-only sharing
// reads (error receives why it is not writable); FILE_OPEN_READ_SHARED opens
// it read-only sharing reads (error 5).  FILE_OPEN_READ starts the read of
// the whole file into memory.  A shared open is refused with 5 when the path
// is open as an archive, and a write open of a read-only target with that
// target's open error.  error may be null.
CStandaloneFile* StandaloneFileOpen(const wchar_t* fullPath, unsigned flags, unsigned* error);
// True unless the file's buffer is being read.
bool StandaloneFileIsLoaded(CStandaloneFile* file);
// The whole content, locked once, after its read; bytes receives its size.
const void* ArchiveFileGetBuffer(CStandaloneFile* file, unsigned* bytes);
// Replaces the content.  ordered: a shrinking write is written and then
// truncated, a growing one writes the new tail and flushes it before the
// head is overwritten.
void ArchiveFileWriteData(CStandaloneFile* file, const void* buffer, unsigned bytes, bool ordered);
// The file's size when it was opened.
uint64_t StandaloneFileGetSize(CStandaloneFile* file);
// Drops one reference; the last closes the disk file once its queued
// operations have run.
void ArchiveFileRelease(CStandaloneFile* file);
// False with 5 when the path is open, 4 when the system refuses.
bool StandaloneFileDelete(const wchar_t* fullPath, unsigned* error);
// The change stamp (a file time): the disk file's write time when opened,
// advanced by every write.
uint64_t StandaloneFileGetChangeStamp(CStandaloneFile* file);

// Buffers -------------------------------------------------------------------

void FileUnlockBuffer(const void* data);
// Turns locked file data into UTF-16 text that starts with 0xFEFF: the same
// data when it starts with 0xFEFF; a byte-swapped copy when it starts with
// 0xFFFE; else a copy widened from the system code page with the mark
// added.  A copy is returned locked once and the given data is unlocked.
// bytesOut receives the returned text's size in bytes.
const void* StrDecodeTextFile(const void* data, unsigned bytes, unsigned* bytesOut);

