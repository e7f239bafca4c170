// File client, archive layer: turns received files into archive files.
//
// For every file a task needs and the archive lacks there is a pending
// record; its data, when it arrives, is decompressed (against the saved
// older version when the server sent a delta), checked against the CRC the
// server sent, expanded by file type, written under its file id, and its
// base id is linked to it.  Below the work level, and at quit and stop,
// received data is parked in stream 255 and taken up later, also in a later
// run.
#pragma once
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "net/filecli/fcapi.h"

struct FcDepScratch;

enum : unsigned {
    FCARCHIVE_THREAD_CLIENT = 0,      // list 0: expansions that need the client context
    FCARCHIVE_THREAD_BG = 1,          // list 1: the archive timer

    // FcArchiveWork result bits.
    FCARCHIVE_WORK_FINISHED = 0x1,    // a record was written or parked and freed
    FCARCHIVE_WORK_MORE = 0x2,        // work remains
    FCARCHIVE_WORK_BUSY = 0x4,        // another pass was running: nothing done

    FCARCHIVE_PARK_STREAM = 255,
    FCARCHIVE_PARK_TRAILER_BYTES = 12,
    FCARCHIVE_SAVED_ID = 0x80000000u, // id | this: a saved (older) version
    FCARCHIVE_FIRST_CONTENT_ID = 0x2000,
};

// Records the calling thread's event context as the client context; when
// it quits (event 6), its list is parked or finished and it is forgotten.
void FcArchiveSetClientContext();
// Whether a client context is recorded (it has not quit yet).
bool FcArchiveHasClientContext();
void FcArchiveStart(HArchive archive);
// Parks every record with data (so it survives into the next run) and frees
// every record; never with a file client lock held (waits for the timer).
void FcArchiveStop();
// One file of a task: true when it is complete in the archive.  Otherwise a
// pending record exists afterwards; deltaBase receives the id to name as the
// request's delta base (0: none) and onHand whether its data is held.
bool FcArchiveQuery(FcDepScratch** scratch, unsigned priority, unsigned fileId, unsigned baseId,
                    unsigned* deltaBase, bool* onHand);
// The check of a received file, made by the thread that received it before
// the file is submitted and without any lock held while it works: when the
// file's record will expand it (at or above the work level, no delta base,
// no data yet), decompresses it and compares the CRC; on success *data
// becomes the output, *packed the received block (the archive's compressed
// form of the file, written as it is), and the file is submitted with
// compressedBytes 0 and both blocks.  Otherwise, and for data that fails,
// nothing changes (*packed null): the record's step decompresses it and
// drops what fails.  So the archive timer's passes are left the writes.
bool FcArchiveCheck(unsigned fileId, unsigned crc, unsigned outputBytes, unsigned compressedBytes,
                    void** data, void** packed);
// A received file; data and packed are heap blocks (MemAlloc) that this
// layer owns from here on in every case; compressedBytes 0: data is
// FcArchiveCheck's output and packed (packedBytes) the block it came from.
void FcArchiveSubmit(unsigned fileId, unsigned deltaBase, unsigned crc, unsigned outputBytes,
                     unsigned compressedBytes, void* data, void* packed = nullptr, unsigned packedBytes = 0);
// level: records below this priority are parked (1 or 2); pacing: heavy
// files wait and expansions work in slices.
void FcArchiveSetMode(unsigned level, bool pacing);
// Every record falls to priority 0 (a task was released).
void FcArchiveRewind();
// One work pass over the list of thread (FCARCHIVE_THREAD_*).
unsigned FcArchiveWork(unsigned thread, bool final);
// After the dependency table loaded: older versions still under their
// current ids become saved ids.
void FcArchiveCleanup();
// The file ids whose pending records were freed since the last call (in
// *fileIds, appended) and the epoch: the epoch changes when every answer
// of FcArchiveQuery may have changed (start, stop, rewind, or more freed
// records than are kept).  Until a file id's record is freed, and while
// the epoch stays, a query of it with a priority it was queried with
// before answers "not complete" and changes nothing: the request layer's
// scans skip such files.
void FcArchiveTakeFreed(TArray<unsigned>* fileIds, unsigned* epoch);
// Whether a pending record exists for the file id (for the request layer's
// scans and for tests).
bool FcArchiveIsPending(unsigned fileId);
