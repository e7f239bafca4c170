// Archive manager: one loaded data archive file.
//
// The file is a sequence of blocks; the 32-byte header at offset 0 points at
// the MFT (an array of 24-byte entries, each describing one extent: the
// header, the directory, the MFT itself and every stream of every file).
// The directory maps 32-bit file ids to the MFT index of the first entry of
// a file's chain of streams (0-255); several ids may share one chain (links).
//
// Every change goes to free space; the MFT that describes it is written and
// flushed before the header points at it, and space given up by a change is
// reused only after that cycle has completed (the space of the replaced
// directory and MFT one cycle later still, so that the previous MFT stays
// intact for the repair scan).  A damaged MFT or directory is rebuilt by a
// scan of the whole file ("Repairing corrupt archive").
//
// The manager has no lock of its own: the storage layer (exefile) calls
// every function below under its lock, including ArchiveMgrIoComplete from
// the worker notifications.  The manager does its I/O only through the
// operations it was given when opened.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

class ArchiveMgr;

enum : unsigned {
    FILE_ID_UNUSED = 0,

    // Operation codes reported to ArchiveMgrIoComplete (the platform's
    // IO_OP_* values).
    ARCHIVE_IO_FLUSH = 0,
    ARCHIVE_IO_MARKER = 2,
    ARCHIVE_IO_WRITE = 3,
};

// Disk I/O of one archive file, each operation given `user` first.
// Flush, marker, write and writeSync are null when the disk file could be
// opened only for reading.
struct ArchiveMgrIo {
    // Synchronous read of the bytes at offset; false when the read failed
    // (bytes past the end of the file read as zeros and are no failure).
    bool (*read)(void* user, uint64_t offset, void* buffer, unsigned bytes);
    // Starts the read of the stream being opened into its buffer (not
    // awaited; the caller's buffer checks the CRC ArchiveMgrReadStream returns).
    void (*readBuffer)(void* user, uint64_t offset, void* buffer, unsigned bytes);
    // Queued write.  The data is copied unless it is the buffer of the file
    // being written.  A write that fails must be reported with
    // ArchiveMgrIoComplete(ARCHIVE_IO_WRITE, error).
    void (*write)(void* user, uint64_t offset, const void* data, unsigned bytes);
    // Synchronous write; false when it failed.
    bool (*writeSync)(void* user, uint64_t offset, const void* data, unsigned bytes);
    // Queued flush of the file's buffers; its completion is reported with
    // ArchiveMgrIoComplete(ARCHIVE_IO_FLUSH, error).
    void (*flush)(void* user);
    // Queued no-op behind every earlier operation of the file; reported with
    // ArchiveMgrIoComplete(ARCHIVE_IO_MARKER, 0).
    void (*marker)(void* user);
};

// Progress of the repair scan (numerator, denominator).
typedef void (*ArchiveMgrProgressProc)(unsigned numer, unsigned denom);

// One stream of ArchiveMgrListFiles (24 bytes).
struct ArchiveFileRecord {
    uint64_t offset;        // start of the stream's extent
    uint32_t weight;        // stored size plus extra bytes
    uint8_t stream;
    uint8_t copyFlags;      // 0 here; used by the archive copy
    uint16_t reserved;      // 0
    uint32_t lowestId;      // lowest file id that maps to the stream's file
    uint32_t highestId;     // highest file id that maps to it
};
static_assert(sizeof(ArchiveFileRecord) == 24, "file record is 24 bytes");

// Loads the archive in a disk file of fileSize bytes, repairing it when its
// header, MFT or directory is damaged (a damaged header is rewritten once
// the scan has found the tables).  When nothing can be loaded and writable
// is true, a new empty archive is created in the file (logged when the file
// held a damaged archive); another program's archive is never taken over.
// Null when nothing can be loaded and writable is false.  io is copied;
// progress may be null.
ArchiveMgr* ArchiveMgrOpen(uint64_t fileSize, bool writable, const ArchiveMgrIo* io,
                           ArchiveMgrProgressProc progress, void* user);
// Frees the manager; returns the end of the used space, to which the disk
// file may be cut when the archive was written.  Operations still queued are
// not reported to it any more.
uint64_t ArchiveMgrClose(ArchiveMgr* archive);

// Streams.  A file id must not be FILE_ID_UNUSED.
// MFT index of the stream's entry; 0 when the file or the stream is missing.
unsigned ArchiveMgrFindStream(ArchiveMgr* archive, unsigned fileId, unsigned stream);
// False (all outputs 0) when the file or the stream is missing.  Outputs may
// be null.
bool ArchiveMgrGetStreamInfo(ArchiveMgr* archive, unsigned fileId, unsigned stream,
                             unsigned* mftIndex, unsigned* bytes, unsigned* extraBytes);
// Starts the read of every stored byte of the entry (nonzero size) into the
// buffer with io.readBuffer; returns the CRC the bytes must have (0: do not
// check).
uint32_t ArchiveMgrReadStream(ArchiveMgr* archive, unsigned mftIndex, void* buffer);
// Stores the bytes (the last extraBytes of them a trailer) as the stream of
// the file, creating the file and the stream as needed.  Returns the
// stream's MFT index.
unsigned ArchiveMgrWriteStream(ArchiveMgr* archive, unsigned fileId, unsigned stream,
                               const void* data, unsigned bytes, unsigned extraBytes);
// Removes the file id (its data when no other id links to it); false when
// the id did not exist.
bool ArchiveMgrDeleteFile(ArchiveMgr* archive, unsigned fileId);
// Makes linkId a second name of the data of existingId (dropping what linkId
// named before); false when existingId does not exist.
bool ArchiveMgrLinkFile(ArchiveMgr* archive, unsigned linkId, unsigned existingId);
// Lowest and highest id mapping to the same data as fileId; false (both 0)
// when the id does not exist.
bool ArchiveMgrGetLinkedIdRange(ArchiveMgr* archive, unsigned fileId, unsigned* lowest,
                                unsigned* highest);
// Auto-flush on: the MFT is flushed after every change.  Whatever the value,
// a dirty archive with no flush cycle running is flushed at once.
void ArchiveMgrSetAutoFlush(ArchiveMgr* archive, bool on);
// Appends one record per stream of every file (groups in no set order).
void ArchiveMgrListFiles(ArchiveMgr* archive, TArray<ArchiveFileRecord>* files);
// Requests a repair at the next load (header flag bit 1).
void ArchiveMgrMarkCorrupt(ArchiveMgr* archive);
// Completion of a queued flush (ARCHIVE_IO_FLUSH) or marker
// (ARCHIVE_IO_MARKER) of the archive's file, and failed writes
// (ARCHIVE_IO_WRITE with a nonzero error); error 0 = success.  Drives the
// flush cycle.  A failed write or flush stops the cycle: the header on disk
// keeps pointing at the last MFT whose data reached the disk, and no later
// change of this session is committed (ArchiveMgrGetIoError).
void ArchiveMgrIoComplete(ArchiveMgr* archive, unsigned code, unsigned error = 0);

// State for the storage layer and tests.
struct ArchiveMgrState {
    uint64_t end;               // end of the used space
    uint64_t mftOffset;         // MFT the in-memory header names
    uint64_t committedMftOffset;// MFT the header on disk names
    unsigned mftSize;
    unsigned headerFlags;       // header flags held in memory
    unsigned writeState;        // 0 ready, 1 MFT written, 2 header written
    unsigned sequence;          // descriptor sequence number
    unsigned entryCount;        // MFT entries
    unsigned pairCount;         // directory pairs (empty slots included)
    unsigned blockSize;
    unsigned ioError;           // first failed write or flush (0: none)
    bool dirty;
    bool repaired;              // the load ran the repair scan
    bool created;               // the load created a new archive
};
void ArchiveMgrGetState(const ArchiveMgr* archive, ArchiveMgrState* state);
// The error of the first failed write or flush, 0 when none failed.
unsigned ArchiveMgrGetIoError(const ArchiveMgr* archive);
// True when no change waits for a flush and no flush cycle runs.
bool ArchiveMgrIsIdle(const ArchiveMgr* archive);
