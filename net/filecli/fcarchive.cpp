// File client, archive layer.
//
// Ids.  A current file is stored under its file id with its base id linked
// to the same data; it is complete when stream 0 of the file id exists and
// the ids sharing its data run exactly from the base id to the file id.  An
// older version is kept under saved ids (id | 0x80000000) as the delta base
// of the next update.  Stream 255 of a file id holds parked data: the data
// as received (or already decompressed), zero bytes up to a multiple of 4,
// then u32 CRC, u32 uncompressed size, u32 compressed size (0: decompressed).
//
// Records.  One pending record per file id, in a table keyed by file id and
// in one of two work lists: list 1 for the background timer, list 0 for
// expansions that need the client context.  Each list holds three sentinels,
// 2, 1, 0 in this order; a record of priority p stands before sentinel p, so
// a walk from the front meets priority 2 first, each priority in arrival
// order.
//
// Nothing received is trusted.  Data reaches stream 0 of its file id only
// after CmpDecompress succeeded and the CRC-32 of the output followed by the
// 4 bytes of the file id matched the CRC the server sent; parked data is
// checked the same way when it is taken up (a decompressed copy by its CRC,
// a compressed one when it is decompressed).  Any failure drops the data
// and parked copy and asks the request layer to fetch the file again.  A
// file that will be written (no delta base, at or above the work level) is
// decompressed and checked by the thread that received it, before it is
// submitted (FcArchiveCheck), so the timer's passes are left the writes;
// data that fails there goes to its step as it came and is dropped there.
// A file decompressed without a delta base keeps the block it came in: that
// is the archive's compressed form of it, and its write stores that form
// (ArchiveFileWritePacked) instead of compressing the data a second time,
// which was most of a write's cost.  A delta's output, an expanded form and
// data taken up from a parked stream are compressed by the archive as before.
//
// Work.  A pass walks one list with a cursor node (the list may change while
// the lock is released around a record's step), advances at most one record,
// and only one pass runs at a time (the work flag).  Records below the work
// level are parked instead of expanded.
//
// Locks.  This layer's lock ranks below the request layer's and above the
// server layer's (fclock.h).  It is released around every record step, and
// the request layer is only ever called from a step or from the timer with
// the lock released.
#include "net/filecli/fcarchive.h"

#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <new>

#include "base/compress/cmpapi.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exetimer.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/file.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "net/filecli/dnbloat.h"
#include "net/filecli/fcdep.h"
#include "net/filecli/fclock.h"

namespace {

enum : unsigned {
    NODE_RECORD = 0,
    NODE_SENTINEL = 1,
    NODE_CURSOR = 2,
    // A parked or received file larger than this is refused (the server
    // layer never delivers more).
    MAX_FILE_BYTES = 0x3F00000,
    MAX_TIDY_ROUNDS = 64,
    // Freed file ids kept for the request layer's scans; past this the
    // epoch changes instead.
    MAX_FREED_IDS = 4096,
    DELAY_IDLE_MS = 255,
};

struct PendingRec : THashTableNode<PendingRec, THashKeyVal<unsigned>> {
    TLink<PendingRec> workLink;
    unsigned kind = NODE_RECORD;
    unsigned list = FCARCHIVE_THREAD_BG;
    unsigned priority = 0;
    unsigned baseId = 0;
    unsigned deltaBase = 0;
    unsigned deltaFileOpened = 0;
    unsigned savedFileOpened = 0;
    bool savedDataOnDisk = false;
    bool bloatStarted = false;
    unsigned crc = 0;
    unsigned outputBytes = 0;
    unsigned compressedBytes = 0;
    DnBloatState* incrementalBloat = nullptr;
    void* data = nullptr;
    // The data as received, kept beside its checked output when it was
    // decompressed without a delta base: the archive's compressed form of
    // the file, stored as it is (ArchiveFileWritePacked).
    void* packed = nullptr;
    unsigned packedBytes = 0;
    int bloatFlags = -1;              // -1: not known yet

    unsigned FileId() const { return GetValue(); }
};

CFcLock s_lock(FCLOCK_RANK_ARCHIVE, false);
CArchive* s_archive;
THashTable<PendingRec, THashKeyVal<unsigned>> s_pending;
TList<PendingRec> s_work[2] = {TList<PendingRec>(LINK_OFFSET(PendingRec, workLink)),
                               TList<PendingRec>(LINK_OFFSET(PendingRec, workLink))};
PendingRec s_sentinel[2][FILECLI_NUM_PRIORITY];
volatile LONG s_workFlag;
unsigned s_level = 1;
bool s_pacing;
ExeTimerRec* s_timer;
EventContext* s_clientContext;
TArray<unsigned> s_freedIds;
unsigned s_epoch;

// Every query answer may have changed: the scans look at every file again.
void NewEpoch() {
    ++s_epoch;
    s_freedIds.Clear();
}

bool IsDependencyTable(unsigned baseId) {
    return baseId == FILECLI_BASE_DEPS_OLD || baseId == FILECLI_BASE_DEPS;
}

uint32_t FileCrc(const void* data, unsigned bytes, unsigned fileId) {
    uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16), (uint8_t)(fileId >> 24)};
    return Crc32(Crc32(0, data, bytes), id, 4);
}

void MakeDue() {
    if (s_timer)
        TimerSet(s_timer, 0, TIMER_FLAG_ONLY_EARLIER);
}

// Puts rec at the end of its priority group in list.
void LinkAtPriority(PendingRec* rec, unsigned list) {
    rec->list = list;
    s_work[list].Link(rec, LIST_LINK_BEFORE, &s_sentinel[list][rec->priority]);
}

void CloseHandles(PendingRec* rec) {
    if (rec->deltaFileOpened)
        ArchiveCloseFile(s_archive, rec->deltaBase | FCARCHIVE_SAVED_ID, 0, &rec->deltaFileOpened);
    rec->deltaFileOpened = 0;
    if (rec->savedFileOpened)
        ArchiveCloseFile(s_archive, rec->FileId(), FCARCHIVE_PARK_STREAM, &rec->savedFileOpened);
    rec->savedFileOpened = 0;
}

void FreePacked(PendingRec* rec) {
    if (rec->packed)
        MemFree(rec->packed);
    rec->packed = nullptr;
    rec->packedBytes = 0;
}

void FreeData(PendingRec* rec) {
    if (rec->data)
        MemFree(rec->data);
    rec->data = nullptr;
    rec->compressedBytes = 0;
    FreePacked(rec);
}

void FreeRec(PendingRec* rec) {
    if (rec->kind == NODE_RECORD) {
        if (s_freedIds.Count() < MAX_FREED_IDS)
            s_freedIds.Add(rec->FileId());
        else
            NewEpoch();
    }
    CloseHandles(rec);
    FreeData(rec);
    delete rec;                       // unlinks both lists
}

// Turns a current id into a saved one.
bool MakeSaved(unsigned id) {
    ArchiveLinkFile(s_archive, id | FCARCHIVE_SAVED_ID, id);
    return ArchiveDeleteFile(s_archive, id);
}

// Writes the record's data with its trailer to stream 255 and drops it.
void Park(PendingRec* rec) {
    if (rec->data && !rec->savedDataOnDisk) {
        unsigned bytes = rec->compressedBytes ? rec->compressedBytes : rec->outputBytes;
        unsigned padded = (bytes + 3) & ~3u;
        unsigned total = padded + FCARCHIVE_PARK_TRAILER_BYTES;
        uint8_t* buffer = (uint8_t*)ALLOC(total, 0);
        memcpy(buffer, rec->data, bytes);
        memset(buffer + bytes, 0, padded - bytes);
        uint32_t trailer[3] = {rec->crc, rec->outputBytes, rec->compressedBytes};
        memcpy(buffer + padded, trailer, sizeof(trailer));
        unsigned opened = 0;
        ArchiveFileWriteAsync(s_archive, rec->FileId(), FCARCHIVE_PARK_STREAM, buffer, total,
                              ARCHIVE_WRITE_STORED, &opened);
        ArchiveCloseFile(s_archive, rec->FileId(), FCARCHIVE_PARK_STREAM, &opened);
        MemFree(buffer);
        rec->savedDataOnDisk = true;
    }
    FreeData(rec);
}

// Drops the record's data and any parked copy, and has the file fetched again.
// The line is logged once the record holds nothing: a query that follows it
// finds the file no longer on hand.
void DropCorrupt(PendingRec* rec, const char* why) {
    FreeData(rec);
    CloseHandles(rec);
    if (rec->savedDataOnDisk)
        ArchiveDeleteFile(s_archive, rec->FileId());
    rec->savedDataOnDisk = false;
    LogMsg(LOG_SEVERITY_WARNING, "FcArchive: file %#x:%#x %s", rec->FileId(), rec->baseId, why);
    FileCliReportCorrupt(rec->FileId(), rec->baseId);
}

// Removes from the archive every base id of the old table that the new one
// no longer lists, with its file id and the saved ids of both.
void DropRemovedBaseIds(const void* oldTable, unsigned oldBytes, const void* newTable, unsigned newBytes) {
    TArray<FcDepPair> oldPairs, newPairs;
    if (FcDepReadPairs(oldBytes, (const uint32_t*)oldTable, &oldPairs) ||
        FcDepReadPairs(newBytes, (const uint32_t*)newTable, &newPairs))
        return;
    auto byBase = [](const void* a, const void* b) {
        unsigned x = ((const FcDepPair*)a)->baseId, y = ((const FcDepPair*)b)->baseId;
        return x < y ? -1 : x > y;
    };
    qsort(oldPairs.Ptr(), oldPairs.Count(), sizeof(FcDepPair), byBase);
    qsort(newPairs.Ptr(), newPairs.Count(), sizeof(FcDepPair), byBase);
    oldPairs.Add(FcDepPair{~0u, ~0u});
    newPairs.Add(FcDepPair{~0u, ~0u});
    unsigned j = 0;
    for (unsigned i = 0; i + 1 < oldPairs.Count(); ++i) {
        unsigned base = oldPairs[i].baseId;
        while (newPairs[j].baseId < base)
            ++j;
        if (newPairs[j].baseId == base)
            continue;
        unsigned file = oldPairs[i].fileId;
        ArchiveDeleteFile(s_archive, file);
        ArchiveDeleteFile(s_archive, base);
        ArchiveDeleteFile(s_archive, file | FCARCHIVE_SAVED_ID);
        ArchiveDeleteFile(s_archive, base | FCARCHIVE_SAVED_ID);
    }
}

// Decompresses into output (outputBytes) and checks the CRC the server
// sent: null when it holds, else why not.
const char* ExpandChecked(void* output, unsigned outputBytes, const void* data, unsigned compressedBytes,
                          const void* delta, unsigned deltaBytes, unsigned fileId, unsigned crc) {
    if (!CmpDecompress(output, outputBytes, data, compressedBytes, delta, deltaBytes))
        return "could not be decompressed";
    if (FileCrc(output, outputBytes, fileId) != crc)
        return "failed its CRC";
    return nullptr;
}

// Replaces the compressed data by the checked output; false after dropping
// the data.
bool Decompress(PendingRec* rec) {
    const void* delta = nullptr;
    unsigned deltaBytes = 0;
    if (rec->deltaBase && rec->deltaFileOpened)
        delta = ArchiveReadLock(s_archive, rec->deltaBase | FCARCHIVE_SAVED_ID, 0, &deltaBytes);
    void* output = ALLOC(rec->outputBytes, 0);
    const char* why = ExpandChecked(output, rec->outputBytes, rec->data, rec->compressedBytes, delta, deltaBytes,
                                    rec->FileId(), rec->crc);
    const bool ok = !why;
    const bool withDelta = delta != nullptr;
    if (ok && delta && IsDependencyTable(rec->baseId))
        DropRemovedBaseIds(delta, deltaBytes, output, rec->outputBytes);
    if (delta)
        FileUnlockBuffer(delta);
    if (rec->deltaFileOpened)
        ArchiveCloseFile(s_archive, rec->deltaBase | FCARCHIVE_SAVED_ID, 0, &rec->deltaFileOpened);
    rec->deltaFileOpened = 0;
    rec->deltaBase = 0;
    void* received = rec->data;
    unsigned receivedBytes = rec->compressedBytes;
    rec->data = nullptr;
    FreeData(rec);
    if (!ok) {
        MemFree(received);
        MemFree(output);
        DropCorrupt(rec, why);
        return false;
    }
    rec->data = output;
    if (!withDelta) {
        rec->packed = received;
        rec->packedBytes = receivedBytes;
    } else {
        MemFree(received);
    }
    return true;
}

// Takes up parked data: 0 done (or dropped), 2 the read is in flight.
unsigned ReadParked(PendingRec* rec) {
    unsigned fileId = rec->FileId();
    if (!rec->savedFileOpened &&
        !ArchiveOpenFile(s_archive, fileId, FCARCHIVE_PARK_STREAM, FILE_OPEN_READ, &rec->savedFileOpened)) {
        rec->savedDataOnDisk = false;
        return 0;
    }
    if (!ArchiveFileIsLoaded(s_archive, fileId, FCARCHIVE_PARK_STREAM))
        return 2;
    unsigned bytes = 0;
    const uint8_t* parked = (const uint8_t*)ArchiveReadLock(s_archive, fileId, FCARCHIVE_PARK_STREAM, &bytes);
    bool good = false;
    if (parked && bytes > FCARCHIVE_PARK_TRAILER_BYTES) {
        uint32_t trailer[3];
        memcpy(trailer, parked + bytes - FCARCHIVE_PARK_TRAILER_BYTES, sizeof(trailer));
        unsigned body = bytes - FCARCHIVE_PARK_TRAILER_BYTES;
        unsigned held = trailer[2] ? trailer[2] : trailer[1];
        if (held && held <= body && trailer[1] && trailer[1] <= MAX_FILE_BYTES) {
            rec->crc = trailer[0];
            rec->outputBytes = trailer[1];
            rec->compressedBytes = trailer[2];
            rec->data = ALLOCCOPY(parked, held, 0);
            // A decompressed copy is checked here; a compressed one when it
            // is decompressed.
            good = trailer[2] || FileCrc(rec->data, held, fileId) == rec->crc;
        }
    }
    if (parked)
        FileUnlockBuffer(parked);
    ArchiveCloseFile(s_archive, fileId, FCARCHIVE_PARK_STREAM, &rec->savedFileOpened);
    rec->savedFileOpened = 0;
    if (!good)
        DropCorrupt(rec, "has bad parked data");
    return 0;
}

// Expands and writes the file: 1 written, 2 the expansion goes on, 0 failed.
unsigned Expand(PendingRec* rec, bool pace, bool final) {
    unsigned fileId = rec->FileId();
    if (!rec->bloatStarted) {
        CloseHandles(rec);
        rec->deltaBase = 0;
        rec->savedDataOnDisk = false;
        ArchiveDeleteFile(s_archive, fileId);
        rec->bloatStarted = true;
    }
    TArray<uint8_t> newData;
    bool error = false;
    DnBloatState** state = rec->incrementalBloat || pace ? &rec->incrementalBloat : nullptr;
    DnBloatFile(fileId, rec->outputBytes, rec->data, &error, &newData, state);
    while (rec->incrementalBloat) {
        if (!final)
            return 2;
        DnBloatFile(fileId, rec->outputBytes, rec->data, &error, &newData, &rec->incrementalBloat);
    }
    rec->bloatStarted = false;
    if (error) {
        DropCorrupt(rec, "could not be expanded");
        return 0;
    }
    const void* bytes = newData.Count() ? (const void*)newData.Ptr() : rec->data;
    unsigned count = newData.Count() ? newData.Count() : rec->outputBytes;
    unsigned opened = 0;
    // The file as it came is already the archive's compressed form of it
    // (checked by its decompression): only an expanded form is compressed.
    if (newData.Count() || !rec->packed ||
        !ArchiveFileWritePacked(s_archive, fileId, 0, rec->packed, rec->packedBytes, count, &opened))
        ArchiveFileWriteAsync(s_archive, fileId, 0, bytes, count, 0, &opened);
    ArchiveCloseFile(s_archive, fileId, 0, &opened);
    unsigned lowest, highest;
    while (ArchiveGetLinkedIdRange(s_archive, rec->baseId | FCARCHIVE_SAVED_ID, &lowest, &highest) &&
           highest > fileId) {
        if (!ArchiveDeleteFile(s_archive, highest))
            break;
    }
    if (rec->baseId != fileId && !ArchiveLinkFile(s_archive, rec->baseId, fileId))
        LogMsg(LOG_SEVERITY_WARNING, "FcArchive: base id %#x could not be linked to %#x", rec->baseId, fileId);
    if (IsDependencyTable(rec->baseId)) {
        if (newData.Count())
            LogMsg(LOG_SEVERITY_WARNING, "FcArchive: dependency table %#x expanded", fileId);
        unsigned code = FileCliDependencyFileDone(rec->baseId, rec->data, rec->outputBytes);
        FileCliCheckCorrupt(fileId, rec->baseId, code);
    }
    return 1;
}

// One step of a record, without the lock: 0 waiting, 1 done (free it),
// 2 work goes on, 3 needs the client context.
unsigned Step(PendingRec* rec, unsigned thread, bool pace, bool final) {
    if (final && !rec->incrementalBloat) {
        Park(rec);
        return 1;
    }
    if (rec->savedDataOnDisk && !rec->data) {
        if (ReadParked(rec) == 2)
            return 2;
    }
    if (rec->data && rec->compressedBytes) {
        if (rec->deltaBase) {
            unsigned saved = rec->deltaBase | FCARCHIVE_SAVED_ID;
            if (!rec->deltaFileOpened &&
                !ArchiveOpenFile(s_archive, saved, 0, FILE_OPEN_READ, &rec->deltaFileOpened)) {
                rec->deltaFileOpened = 0;
                rec->deltaBase = 0;
            } else if (!ArchiveFileIsLoaded(s_archive, saved, 0)) {
                return 2;
            }
        }
        if (!Decompress(rec))
            return 0;
    }
    if (!rec->data)
        return 0;
    if (rec->bloatFlags < 0)
        rec->bloatFlags = (int)DnBloatGetFlags(rec->outputBytes, rec->data);
    if (rec->bloatFlags & DNBLOAT_FLAG_CLIENT_CONTEXT) {
        if (!s_clientContext) {
            Park(rec);
            return 1;
        }
        if (thread != FCARCHIVE_THREAD_CLIENT || EventContextGetActive() != s_clientContext)
            return 3;
    }
    if (!pace || !(rec->bloatFlags & DNBLOAT_FLAG_HEAVY))
        return Expand(rec, pace, final);
    return 0;
}

// The pass itself, under the lock and the work flag.
unsigned WorkLocked(unsigned thread, bool final) {
    if (!s_archive)
        return 0;
    TList<PendingRec>& list = s_work[thread];
    PendingRec cursor;
    cursor.kind = NODE_CURSOR;
    list.LinkHead(&cursor);
    unsigned result = 0;
    while (PendingRec* rec = list.Next(&cursor)) {
        list.Unlink(&cursor);
        list.Link(&cursor, LIST_LINK_AFTER, rec);
        if (rec->kind != NODE_RECORD)
            continue;
        if (!final) {
            if (s_pacing && rec->bloatFlags > 0 && (rec->bloatFlags & DNBLOAT_FLAG_HEAVY))
                break;
            if (rec->priority < s_level)
                break;
            // A record still waiting for its data holds back the ones behind it.
            if (!rec->data && !rec->savedDataOnDisk)
                break;
        }
        bool pace = s_pacing && !final;
        s_lock.Leave();
        unsigned step = Step(rec, thread, pace, final);
        s_lock.Enter();
        if (step == 0) {
            if (!final)
                break;
            FreeRec(rec);
        } else if (step == 1) {
            FreeRec(rec);
            result = FCARCHIVE_WORK_FINISHED | FCARCHIVE_WORK_MORE;
            break;
        } else if (step == 2) {
            result = FCARCHIVE_WORK_MORE;
            break;
        } else if (thread == FCARCHIVE_THREAD_BG) {
            list.Unlink(rec);
            LinkAtPriority(rec, FCARCHIVE_THREAD_CLIENT);
        } else {
            // The client's own pass cannot hand the record on: let it wait.
            LogMsg(LOG_SEVERITY_WARNING, "FcArchive: file %#x needs the client context", rec->FileId());
            break;
        }
    }
    list.Unlink(&cursor);
    return result;
}

int ArchiveTimerProc(void*) {
    unsigned result = FcArchiveWork(FCARCHIVE_THREAD_BG, false);
    if (result & FCARCHIVE_WORK_BUSY)
        return 1;
    FileCliUpdate((result & FCARCHIVE_WORK_FINISHED) != 0);
    if (result & FCARCHIVE_WORK_MORE)
        return s_pacing ? 1 : 0;
    return DELAY_IDLE_MS;
}

// Raises rec and what it depends on to priority p.
void Raise(FcDepScratch** scratch, PendingRec* rec, unsigned p) {
    if (rec->priority >= p)
        return;
    TArray<FcDepPair> pairs;
    pairs.Add(FcDepPair{rec->FileId(), rec->baseId});
    FcDepResolve(&pairs, scratch, false);
    pairs.Add(FcDepPair{rec->FileId(), rec->baseId});
    bool moved = false;
    for (const FcDepPair& pair : pairs) {
        PendingRec* other = s_pending.Find(pair.fileId);
        if (!other || other->priority >= p)
            continue;
        other->priority = p;
        s_work[other->list].Unlink(other);
        LinkAtPriority(other, other->list);
        moved = true;
    }
    if (moved)
        MakeDue();
}

// Clears older and newer versions of the base id out of the way of fileId;
// returns the delta base to propose (0: none).
unsigned Tidy(unsigned fileId, unsigned baseId) {
    for (unsigned round = 0; round < MAX_TIDY_ROUNDS; ++round) {
        unsigned lowest, highest;
        if (!ArchiveGetLinkedIdRange(s_archive, baseId, &lowest, &highest) &&
            !ArchiveGetLinkedIdRange(s_archive, baseId | FCARCHIVE_SAVED_ID, &lowest, &highest))
            return 0;
        unsigned low = lowest & ~FCARCHIVE_SAVED_ID;
        unsigned high = highest & ~FCARCHIVE_SAVED_ID;
        bool changed;
        if (low < baseId) {
            changed = ArchiveDeleteFile(s_archive, lowest);
        } else if (high > fileId) {
            changed = ArchiveDeleteFile(s_archive, highest);
        } else {
            bool turnLow = lowest != fileId && !(lowest & FCARCHIVE_SAVED_ID);
            bool turnHigh = highest != fileId && !(highest & FCARCHIVE_SAVED_ID) && highest != lowest;
            if (!turnLow && !turnHigh) {
                if (highest == fileId)
                    return 0;
                if (!ArchiveHasFile(s_archive, highest, 0)) {
                    changed = ArchiveDeleteFile(s_archive, highest);
                } else {
                    return high < fileId ? high : low < fileId ? low : 0;
                }
            } else {
                changed = (!turnLow || MakeSaved(lowest)) && (!turnHigh || MakeSaved(highest));
            }
        }
        if (!changed)
            break;
    }
    LogMsg(LOG_SEVERITY_WARNING, "FcArchive: the ids of base id %#x could not be put in order", baseId);
    return 0;
}

// Event 6 of the client context.
void OnClientQuit(const EventHdr&, const void*) {
    while (InterlockedExchange(&s_workFlag, 1))
        Sleep(1);
    {
        FcLockHold hold(s_lock);
        while (WorkLocked(FCARCHIVE_THREAD_CLIENT, true)) {
        }
        s_clientContext = nullptr;
    }
    InterlockedExchange(&s_workFlag, 0);
}

} // namespace

void FcArchiveSetClientContext() {
    {
        FcLockHold hold(s_lock);
        s_clientContext = EventContextGetActive();
    }
    EventSetHandler(EVENT_QUIT, OnClientQuit, 0);
}

bool FcArchiveHasClientContext() {
    FcLockHold hold(s_lock);
    return s_clientContext != nullptr;
}

void FcArchiveStart(HArchive archive) {
    {
        FcLockHold hold(s_lock);
        s_archive = (CArchive*)FileGetArchive(archive);
        for (unsigned list = 0; list < 2; ++list) {
            for (unsigned p = FILECLI_NUM_PRIORITY; p-- > 0;) {
                PendingRec* sentinel = &s_sentinel[list][p];
                sentinel->kind = NODE_SENTINEL;
                sentinel->priority = p;
                s_work[list].Unlink(sentinel);
                s_work[list].LinkTail(sentinel);
            }
        }
        if (!s_pending.Buckets())
            s_pending.SetBuckets(2048);
        NewEpoch();
    }
    ExeTimerRec* timer = nullptr;
    TimerCreate(&timer, ArchiveTimerProc, 0, nullptr, FileCliGetPropContext());
    FcLockHold hold(s_lock);
    s_timer = timer;
}

void FcArchiveStop() {
    if (s_clientContext)
        LogMsg(LOG_SEVERITY_WARNING, "FcArchive: stopped before the client context quit");
    ExeTimerRec* timer;
    {
        FcLockHold hold(s_lock);
        timer = s_timer;
        s_timer = nullptr;
    }
    if (timer)
        TimerDestroy(timer, TIMER_FLAG_WAIT);
    while (InterlockedExchange(&s_workFlag, 1))
        Sleep(1);
    {
        FcLockHold hold(s_lock);
        while (WorkLocked(FCARCHIVE_THREAD_BG, true)) {
        }
        while (WorkLocked(FCARCHIVE_THREAD_CLIENT, true)) {
        }
        // Records a step held on to (none, in a sound run) go without parking.
        while (PendingRec* rec = s_pending.Head()) {
            LogMsg(LOG_SEVERITY_WARNING, "FcArchive: file %#x left at stop", rec->FileId());
            FreeRec(rec);
        }
        s_archive = nullptr;
        s_clientContext = nullptr;
        NewEpoch();
    }
    InterlockedExchange(&s_workFlag, 0);
}

bool FcArchiveQuery(FcDepScratch** scratch, unsigned priority, unsigned fileId, unsigned baseId,
                    unsigned* deltaBase, bool* onHand) {
    *deltaBase = 0;
    *onHand = false;
    ASSERT(priority < FILECLI_NUM_PRIORITY);
    if (priority >= FILECLI_NUM_PRIORITY)
        priority = FILECLI_NUM_PRIORITY - 1;
    if ((int)fileId <= 0 || (int)baseId <= 0) {
        // Ids come from the server's dependency table.
        LogMsg(LOG_SEVERITY_WARNING, "FcArchive: file %#x:%#x refused", fileId, baseId);
        return false;
    }
    FcLockHold hold(s_lock);
    if (!s_archive)
        return false;
    if (PendingRec* rec = s_pending.Find(fileId)) {
        Raise(scratch, rec, priority);
        *deltaBase = rec->deltaBase;
        *onHand = rec->data || rec->savedDataOnDisk;
        return false;
    }
    unsigned lowest, highest;
    if (ArchiveHasFile(s_archive, fileId, 0) && ArchiveGetLinkedIdRange(s_archive, fileId, &lowest, &highest) &&
        lowest == baseId && highest == fileId)
        return true;
    unsigned delta = Tidy(fileId, baseId);
    PendingRec* rec = new PendingRec;
    rec->SetValue(fileId);
    rec->priority = priority;
    rec->baseId = baseId;
    rec->deltaBase = delta;
    s_pending.Add(rec);
    LinkAtPriority(rec, FCARCHIVE_THREAD_BG);
    if (ArchiveHasFile(s_archive, fileId, FCARCHIVE_PARK_STREAM)) {
        rec->savedDataOnDisk = true;
        *onHand = true;
        if (priority >= s_level)
            MakeDue();
    }
    *deltaBase = delta;
    return false;
}

bool FcArchiveCheck(unsigned fileId, unsigned crc, unsigned outputBytes, unsigned compressedBytes,
                    void** data, void** packed) {
    if (packed)
        *packed = nullptr;
    if (!data || !*data || !packed || !outputBytes || !compressedBytes || outputBytes > MAX_FILE_BYTES)
        return false;
    {
        // Only a file that its record will expand: one below the work level
        // is parked as it came, and a delta needs its saved base, which
        // only a step has opened.
        FcLockHold hold(s_lock);
        PendingRec* rec = s_archive && fileId ? s_pending.Find(fileId) : nullptr;
        if (!rec || rec->data || rec->savedDataOnDisk || rec->deltaBase || rec->priority < s_level)
            return false;
    }
    void* output = ALLOC(outputBytes, 0);
    if (ExpandChecked(output, outputBytes, *data, compressedBytes, nullptr, 0, fileId, crc)) {
        // Left to the record's step, which drops it and has it fetched again.
        MemFree(output);
        return false;
    }
    *packed = *data;
    *data = output;
    return true;
}

void FcArchiveSubmit(unsigned fileId, unsigned deltaBase, unsigned crc, unsigned outputBytes,
                     unsigned compressedBytes, void* data, void* packed, unsigned packedBytes) {
    FcLockHold hold(s_lock);
    PendingRec* rec = s_archive && fileId ? s_pending.Find(fileId) : nullptr;
    if (!rec || rec->data || rec->savedDataOnDisk || rec->savedFileOpened || rec->incrementalBloat ||
        !rec->workLink.IsLinked() || !data || !outputBytes || outputBytes > MAX_FILE_BYTES) {
        // A file not waited for (released, or sent twice) is dropped.
        if (s_archive)
            LogMsg(LOG_SEVERITY_WARNING, "FcArchive: file %#x not expected, dropped", fileId);
        if (data)
            MemFree(data);
        if (packed)
            MemFree(packed);
        return;
    }
    if (deltaBase != rec->deltaBase) {
        if (rec->deltaFileOpened)
            ArchiveCloseFile(s_archive, rec->deltaBase | FCARCHIVE_SAVED_ID, 0, &rec->deltaFileOpened);
        rec->deltaFileOpened = 0;
        rec->deltaBase = deltaBase;
    }
    if (deltaBase && !rec->deltaFileOpened &&
        !ArchiveOpenFile(s_archive, deltaBase | FCARCHIVE_SAVED_ID, 0, FILE_OPEN_READ, &rec->deltaFileOpened))
        rec->deltaFileOpened = 0;
    rec->crc = crc;
    rec->outputBytes = outputBytes;
    rec->compressedBytes = compressedBytes;
    rec->data = data;
    if (packed && !compressedBytes) {
        rec->packed = packed;
        rec->packedBytes = packedBytes;
    } else if (packed) {
        MemFree(packed);
    }
    if (rec->priority < s_level)
        Park(rec);
    else
        MakeDue();
}

void FcArchiveSetMode(unsigned level, bool pacing) {
    FcLockHold hold(s_lock);
    if (!s_timer)
        return;
    s_level = level;
    s_pacing = pacing;
    TimerSet(s_timer, 0, 0);
}

void FcArchiveRewind() {
    FcLockHold hold(s_lock);
    NewEpoch();
    for (PendingRec* rec = s_pending.Head(); rec; rec = s_pending.Next(rec))
        rec->priority = 0;
    for (unsigned list = 0; list < 2; ++list) {
        if (!s_sentinel[list][0].workLink.IsLinked())
            continue;
        for (unsigned p = 1; p < FILECLI_NUM_PRIORITY; ++p) {
            s_work[list].Unlink(&s_sentinel[list][p]);
            s_work[list].LinkHead(&s_sentinel[list][p]);
        }
    }
}

unsigned FcArchiveWork(unsigned thread, bool final) {
    if (thread > FCARCHIVE_THREAD_BG)
        return 0;
    if (InterlockedExchange(&s_workFlag, 1))
        return FCARCHIVE_WORK_BUSY;
    unsigned result;
    {
        FcLockHold hold(s_lock);
        result = WorkLocked(thread, final);
    }
    InterlockedExchange(&s_workFlag, 0);
    return result;
}

void FcArchiveCleanup() {
    FcLockHold hold(s_lock);
    if (!s_archive)
        return;
    ArchiveSetAutoFlush(s_archive, false);
    TArray<FcDepPair> pairs;
    FcDepListAll(&pairs);
    qsort(pairs.Ptr(), pairs.Count(), sizeof(FcDepPair), [](const void* a, const void* b) {
        unsigned x = ((const FcDepPair*)a)->baseId, y = ((const FcDepPair*)b)->baseId;
        return x < y ? -1 : x > y;
    });
    TArray<ArchiveFileRecord> files;
    ArchiveListFiles(s_archive, &files);
    qsort(files.Ptr(), files.Count(), sizeof(ArchiveFileRecord), [](const void* a, const void* b) {
        unsigned x = ((const ArchiveFileRecord*)a)->lowestId, y = ((const ArchiveFileRecord*)b)->lowestId;
        return x < y ? -1 : x > y;
    });
    unsigned last = 0;
    for (const ArchiveFileRecord& file : files) {
        unsigned g = file.lowestId, h = file.highestId;
        if (g < FCARCHIVE_FIRST_CONTENT_ID || g > 0x7FFFFFFF || g == last)
            continue;
        last = g;
        unsigned lo = 0, hi = pairs.Count();
        while (lo < hi) {
            unsigned mid = (lo + hi) / 2;
            if (pairs[mid].baseId < g)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == pairs.Count() || pairs[lo].baseId != g || pairs[lo].fileId == h)
            continue;
        MakeSaved(g);
        if (h != g)
            MakeSaved(h);
    }
    ArchiveSetAutoFlush(s_archive, true);
}

void FcArchiveTakeFreed(TArray<unsigned>* fileIds, unsigned* epoch) {
    FcLockHold hold(s_lock);
    fileIds->Append(s_freedIds.Ptr(), s_freedIds.Count());
    s_freedIds.Clear();
    *epoch = s_epoch;
}

bool FcArchiveIsPending(unsigned fileId) {
    FcLockHold hold(s_lock);
    return s_pending.Find(fileId) != nullptr;
}
