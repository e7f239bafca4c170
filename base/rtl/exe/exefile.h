// Storage layer of the data archive and of stand-alone disk files.
//
// Every open archive and stand-alone file is registered by its full path in
// one table (StrHashI of the path, compared with StrCmpI), so opening a path
// that is already open shares its object.  Every call takes the storage
// layer's lock for its duration.
//
// Stand-alone files hold their whole content in one buffer, read when the
// file is opened with FILE_OPEN_READ; a write replaces the whole content.
//
// Buffers handed out (ArchiveReadLock, ArchiveFileGetBuffer,
// StrDecodeTextFile) are locked once each and stay valid, whatever happens to
// the file, until FileUnlockBuffer.
//
// The data archive itself is not part of this build: ArchiveOpenOrCreate
// refuses every path (error 6, "Archive: data archive not available"), so
// the archive calls below are never reached with an archive.
#pragma once
#include <stdint.h>
#include "base/rtl/file.h"      // FILE_OPEN_*, ArchiveProgressProc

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
};

// Archives ------------------------------------------------------------------

CArchive* ArchiveOpenOrCreate(const wchar_t* fullPath, unsigned flags, unsigned* error,
                              ArchiveProgressProc progress);
void ArchiveRelease(CArchive* archive);
// opened must be 0 on entry; it receives the open-file word that
// ArchiveFileWriteAsync and ArchiveCloseFile take.
bool ArchiveOpenFile(CArchive* archive, unsigned fileId, unsigned stream, unsigned flags,
                     unsigned* opened);
void ArchiveCloseFile(CArchive* archive, unsigned fileId, unsigned stream, unsigned* opened);
bool ArchiveHasFile(CArchive* archive, unsigned fileId, unsigned stream);
bool ArchiveDeleteFile(CArchive* archive, unsigned fileId);
bool ArchiveGetLinkedIdRange(CArchive* archive, unsigned fileId, unsigned* lowest, unsigned* highest);
void ArchiveSetAutoFlush(CArchive* archive, bool on);
bool ArchiveFileIsLoaded(CArchive* archive, unsigned fileId, unsigned stream);
const void* ArchiveReadLock(CArchive* archive, unsigned fileId, unsigned stream, unsigned* bytes);
typedef void (*ArchiveWriteProc)(CArchive* archive, unsigned fileId, unsigned stream);
void ArchiveFileWriteAsync(CArchive* archive, unsigned fileId, unsigned stream, const void* buffer,
                           unsigned bytes, ArchiveWriteProc completion, unsigned* opened);
uint64_t ArchiveGetChangeStamp(CArchive* archive);

// Stand-alone disk files ----------------------------------------------------

// Opens or shares the file at fullPath.  Flags: FILE_OPEN_WRITE opens the
// disk file read-write, creating it when missing, without sharing; without
// it the file is opened read-write when possible, else read-only sharing
// reads (error receives why it is not writable); FILE_OPEN_READ_SHARED opens
// it read-only sharing reads (error 5).  FILE_OPEN_READ reads the whole file
// into memory.  A shared open is refused with 5 when the path is open as an
// archive, and a write open of a read-only target with that target's open
// error.  error may be null.
CStandaloneFile* StandaloneFileOpen(const wchar_t* fullPath, unsigned flags, unsigned* error);
// True unless the file's buffer is being read.
bool StandaloneFileIsLoaded(CStandaloneFile* file);
// The whole content, locked once; bytes receives its size.
const void* ArchiveFileGetBuffer(CStandaloneFile* file, unsigned* bytes);
// Replaces the content.  ordered: a shrinking write is written and then
// truncated, a growing one writes the new tail and flushes it before the
// head is overwritten.
void ArchiveFileWriteData(CStandaloneFile* file, const void* buffer, unsigned bytes, bool ordered);
// Drops one reference; the last closes the disk file.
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
