// File front: one set of file functions for files of the data archive (named
// by 32-bit file ids and an optional stream number) and for disk files (named
// by path), and the CRC-32 of the archive.
//
// Every function that takes a path also takes a pseudo-path of an archive
// file id: two UTF-16 characters of 0x100 and above,
//     (id - 1) % 0xFF00 + 0x100, (id - 1) / 0xFF00 + 0x100,
// optionally a third, stream | 0x100 (streams 1-255), then the terminator.
// Such a path names a file of the default archive; any other text is a disk
// path.
//
// Open files and archives are handles (HFile, HArchive) closed with
// HandleClose.  Behind each stands an object of the storage layer
// (base/rtl/exe/exefile.h): an archive and one of its files, or a
// stand-alone disk file.
#pragma once
#include <stdint.h>

struct HArchive__;
typedef HArchive__* HArchive;
struct HFile__;
typedef HFile__* HFile;

enum : unsigned {
    // Open flags (the storage layer takes the same bits).
    FILE_OPEN_READ = 0x1,
    FILE_OPEN_WRITE = 0x2,
    FILE_OPEN_ORDERED = 0x4,        // disk files: a rewrite never leaves a mix of old and new data
    FILE_OPEN_READ_SHARED = 0x8,    // disk files and archives: open for reading only, sharing reads

    // Error codes written to the callers' error word.  Codes other than
    // these come unchanged from the storage layer (base/rtl/exe/exefile.h).
    FILE_SUCCESS = 0,
    FILE_ERROR_BAD_ARGUMENT = 1,    // no path, no archive, or a path of the wrong kind
    FILE_ERROR_ID_REFUSED = 2,      // the archive refused the file id (open or delete)
    FILE_ERROR_BAD_PATH = 3,        // no full path of at most 260 characters

    ARCHIVE_FILE_ID_MAX = 0xFF00u * 0xFF00u,    // highest id a pseudo-path can name
    ARCHIVE_PATH_CHARS = 4,                     // pseudo-path with stream and terminator
};

// Repair progress of an archive being opened: numerator and denominator
// (they are equal at the end of the repair).
typedef void (*ArchiveProgressProc)(unsigned numer, unsigned denom);

// Pseudo-paths.  ArchiveFileIdToPath writes two characters and the
// terminator (dest holds 3); ArchiveFileIdStreamToPath writes two or, for a
// nonzero stream, three characters (dest holds 4).  An id of 0 or above
// ARCHIVE_FILE_ID_MAX writes an empty text.
void ArchiveFileIdToPath(unsigned fileId, wchar_t* dest);
void ArchiveFileIdStreamToPath(unsigned fileId, unsigned stream, wchar_t* dest);
// The id of a pseudo-path (and its stream, 0 when absent), or 0 for a disk
// path.  stream may be null.
unsigned ExtractArchiveFileId(const wchar_t* path, unsigned* stream);

// Archives.  The path must be a disk path.  error may be null.
HArchive ArchiveOpen(const wchar_t* path, unsigned flags, unsigned* error, ArchiveProgressProc progress);
// Makes the archive the default archive (no property context may be current);
// it stays the default until its object is destroyed.
void FileSetDefaultArchive(HArchive archive);
// The storage object behind an HArchive or HFile: the archive, else the
// stand-alone disk file.
void* FileGetArchive(const void* fileOrArchive);

// Opening files.  error may be null.
HFile FileOpen(const wchar_t* path, unsigned flags, unsigned* error);
HFile FileOpenDefaultArchive(unsigned fileId, unsigned flags, unsigned* error);
// archive null: the default archive.
HFile FileOpenInArchive(HArchive archive, unsigned fileId, unsigned stream, unsigned flags,
                        unsigned* error);

// Reading (files opened with FILE_OPEN_READ).  Every pointer handed out is
// one read lock of the file and must be given back with FileReadRelease
// before the file is closed.
bool FileIsLoaded(HFile file);
// The whole data and its size, waiting for a read still in flight.
const void* FileReadLock(HFile file, unsigned* bytes);
// The whole file as UTF-16 text starting with the mark 0xFEFF (UTF-16 of
// either byte order, else text of the system code page), not terminated;
// bytes receives its size in bytes.
const wchar_t* FileReadText(HFile file, unsigned* bytes);
void FileReadRelease(HFile file, const void* data);

// Replaces the file's data (files opened with FILE_OPEN_WRITE).
void FileWrite(HFile file, const void* buffer, unsigned bytes);
// Waits until the data of the archive stream opened for writing has been
// written; false when it was not (the archive keeps its earlier data).
bool FileArchiveWaitWritten(HFile file);
// Change stamp kept for a disk file or an archive; compare stamps to notice
// a change.
uint64_t FileGetWriteTime(const void* fileOrArchive);

// Deleting: a pseudo-path deletes the id from the default archive, a disk
// path the disk file.  error may be null.
bool FileDelete(const wchar_t* path, unsigned* error);
// archive null: the default archive (in all of the following).
bool FileArchiveDelete(HArchive archive, unsigned fileId);
bool ArchiveFileExists(HArchive archive, unsigned fileId, unsigned stream);
bool ArchiveFileExistsPath(HArchive archive, const wchar_t* path);
// The lowest and highest file id sharing the id's data (both 0 first).
bool FileGetLinkedIdRange(HArchive archive, unsigned fileId, unsigned* lowest, unsigned* highest);
void FileArchiveSetAutoFlush(HArchive archive, bool on);

// CRC-32 (IEEE 802.3, reflected), chainable: start with 0 and pass the
// previous result; equals zlib's crc32.
uint32_t Crc32(uint32_t crc, const void* data, unsigned bytes);
