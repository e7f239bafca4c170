// File client, request layer.
//
// Tasks.  A task holds the base ids a caller asked for until the dependency
// table is loaded; it is then expanded into file records (file id and base
// id, every dependency first), and files the archive already holds complete
// are left out.  The task list is ordered by priority, internal tasks (the
// dependency table, the program file, a corrupt file's re-fetch) first.
//
// File records are shared by every task that needs the file and by the
// requested list, and counted: s_indexTotal when created, downloadIndex
// when on hand (received, found held by the archive layer, or given up),
// bloatIndex when the last reference goes.  So when nothing is left all
// three agree.
//
// Issuing walks the tasks in order, each from its next index, and requests
// what is neither complete, held nor requested: at most 32 files
// outstanding, a new packet only while at most 16 are, up to 16 pairs a
// packet.  Scanning removes complete files from the tasks and finishes the
// tasks left empty: the context that asked is signalled (and gets event 35
// when it asked for one) once this layer's lock is released.
//
// Locks: this layer's lock is the first of the file client's (fclock.h) and
// recursive; the archive and server layers are called under it, while the
// event engine is called only after it is released.
#include "net/filecli/fcapi.h"

#include <stdlib.h>
#include <string.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exetimer.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/event/event.h"
#include "net/filecli/fcarchive.h"
#include "net/filecli/fcdep.h"
#include "net/filecli/fclock.h"
#include "net/filecli/fcsrv.h"

namespace {

enum : unsigned {
    MAX_OUTSTANDING = 32,
    PACKET_PAIRS = FCSRV_MAX_REQUEST_PAIRS,

    FILE_FLAG_ON_HAND = 0x80000000u,
    FILE_FLAG_REPORTED = 0x40000000u,

    TASK_FLAG_NO_DEPENDENCIES = 0x1,
    TASK_FLAG_POST_EVENT = 0x2,
    TASK_FLAG_ALL_FILES = 0x4,

    EVENT_POSTED_ID = 35,
};

struct FileCliFileRec : THashTableNode<FileCliFileRec, THashKeyVal<unsigned>> {
    TLink<FileCliFileRec> reqLink;
    unsigned baseId = 0;
    unsigned deltaBase = 0;
    unsigned flags = 0;
    unsigned refs = 0;
    unsigned addedIn = 0;               // the AddFiles call that last gave it to a task
    unsigned FileId() const { return GetValue(); }
};

struct FileCliTask {
    TLink<FileCliTask> link;
    unsigned priority = 0;
    uint32_t sequence = 0;
    unsigned next = 0;
    unsigned scanned = 0;             // leading files a scan found not complete (see Scan)
    EventContext* eventContext = nullptr;
    PropContext* propContext = nullptr;
    unsigned flags = 0;
    bool internal = false;
    TArray<uint32_t> baseIds{64};
    TArray<FileCliFileRec*> files{64};
};

// A finished task's report, made once the lock is released.
struct Finished {
    EventContext* context;
    uint32_t taskId;
    bool post;
};

CFcLock s_lock(FCLOCK_RANK_REQUEST, true);
TList<FileCliTask> s_tasks(LINK_OFFSET(FileCliTask, link));
THashTable<FileCliFileRec, THashKeyVal<unsigned>> s_files;
TList<FileCliFileRec> s_requested(LINK_OFFSET(FileCliFileRec, reqLink));
unsigned s_requestedCount;
HArchive s_archive;
PropContext* s_prop;
unsigned s_programFileId, s_depFileId, s_valueA;
bool s_serverCurrent, s_serverSeen, s_requestMade, s_depLoadStarted, s_depParsed, s_depLoaded;
ExeTimerRec* s_depTimer;
unsigned s_scanEpoch;               // the archive layer's epoch at the latest scan
TArray<unsigned> s_freed;           // scratch: file ids freed since that scan
unsigned s_addCall;                 // AddFiles calls so far
unsigned s_indexTotal, s_downloadIndex, s_skipped, s_bloatIndex;
TArray<Finished> s_finished;

CArchive* Arc() { return s_archive ? (CArchive*)FileGetArchive(s_archive) : nullptr; }

void ReleaseFile(FileCliFileRec* rec) {
    if (--rec->refs)
        return;
    ASSERT(!rec->reqLink.IsLinked());
    if (rec->FileId()) {
        ++s_bloatIndex;
        if (!(rec->flags & FILE_FLAG_ON_HAND)) {
            ++s_downloadIndex;
            ++s_skipped;
        }
    }
    delete rec;
}

void Unrequest(FileCliFileRec* rec) {
    s_requested.Unlink(rec);
    if (rec->FileId() && --s_requestedCount == 0)
        FcSrvSetOutstanding(false);
    ReleaseFile(rec);
}

void FreeTask(FileCliTask* task) {
    for (FileCliFileRec* rec : task->files)
        ReleaseFile(rec);
    delete task;
}

FileCliTask* TaskFind(uint32_t sequence) {
    PropContext* prop = PropContextGet();
    for (FileCliTask* task = s_tasks.Head(); task; task = s_tasks.Next(task))
        if (task->sequence == sequence && task->propContext == prop)
            return task;
    return nullptr;
}

// A task of the caller's context, entered before the first task of lower
// priority (internal tasks go first of all).
FileCliTask* TaskCreate(unsigned priority, bool internal) {
    FileCliTask* task = new FileCliTask;
    task->priority = priority;
    task->internal = internal;
    task->propContext = PropContextGet();
    task->eventContext = EventContextGetActive();
    uint32_t sequence = (uint32_t)PropGet(FILECLI_PROP_SLOT_TASK_ID);
    do {
        sequence = sequence == 0xFFFFFFFFu ? 1 : sequence + 1;
    } while (TaskFind(sequence));
    PropSet(FILECLI_PROP_SLOT_TASK_ID, sequence);
    task->sequence = sequence;
    FileCliTask* before = s_tasks.Head();
    if (!internal) {
        while (before && (before->internal || before->priority >= priority))
            before = s_tasks.Next(before);
    }
    s_tasks.Link(task, LIST_LINK_BEFORE, before);
    return task;
}

// A task lists each file once, even when the dependency table names one
// file id under two base ids (the scan relies on it).
void AddFiles(FileCliTask* task, const TArray<FcDepPair>& pairs, FcDepScratch** scratch) {
    if (!++s_addCall)
        s_addCall = 1;
    for (const FcDepPair& pair : pairs) {
        if (!pair.fileId)
            continue;
        unsigned delta;
        bool onHand;
        if (FcArchiveQuery(scratch, task->priority, pair.fileId, pair.baseId, &delta, &onHand))
            continue;
        FileCliFileRec* rec = s_files.Find(pair.fileId);
        if (!rec) {
            rec = new FileCliFileRec;
            rec->SetValue(pair.fileId);
            rec->baseId = pair.baseId;
            s_files.Add(rec);
            ++s_indexTotal;
            if (onHand) {
                rec->flags |= FILE_FLAG_ON_HAND;
                ++s_downloadIndex;
                ++s_skipped;
            }
        }
        if (rec->addedIn == s_addCall)
            continue;
        rec->addedIn = s_addCall;
        ++rec->refs;
        task->files.Add(rec);
    }
}

// False while the dependency table is not loaded.
bool ExpandTask(FileCliTask* task, FcDepScratch** scratch) {
    if (!task->baseIds.Count())
        return true;
    if (!s_depLoaded)
        return false;
    TArray<FcDepPair> pairs;
    if (task->flags & TASK_FLAG_ALL_FILES) {
        FcDepListAll(&pairs);
    } else {
        for (uint32_t baseId : task->baseIds)
            if (baseId)
                pairs.Add(FcDepPair{0, baseId});
    }
    FcDepResolve(&pairs, scratch, (task->flags & TASK_FLAG_NO_DEPENDENCIES) != 0);
    AddFiles(task, pairs, scratch);
    task->baseIds.Clear();
    return true;
}

void Issue() {
    if (!s_serverCurrent || !s_archive)
        return;
    FcDepScratch* scratch = nullptr;
    FcSrvRequest packet[PACKET_PAIRS];
    unsigned pairs = 0;
    for (FileCliTask* task = s_tasks.Head(); task; task = s_tasks.Next(task)) {
        if (!ExpandTask(task, &scratch))
            break;
        for (; task->next < task->files.Count(); ++task->next) {
            FileCliFileRec* rec = task->files[task->next];
            if (rec->reqLink.IsLinked())
                continue;
            unsigned delta;
            bool onHand;
            if (FcArchiveQuery(&scratch, task->priority, rec->FileId(), rec->baseId, &delta, &onHand) || onHand)
                continue;
            if (s_requestedCount >= MAX_OUTSTANDING || (!pairs && MAX_OUTSTANDING - s_requestedCount < PACKET_PAIRS))
                break;
            rec->deltaBase = (rec->flags & FILE_FLAG_REPORTED) ? 0 : delta;
            ++rec->refs;
            s_requested.LinkTail(rec);
            if (s_requestedCount++ == 0)
                FcSrvSetOutstanding(true);
            packet[pairs++] = FcSrvRequest{rec->FileId(), rec->deltaBase};
            if (pairs == PACKET_PAIRS) {
                FcSrvSendRequest(pairs, packet);
                pairs = 0;
            }
        }
    }
    if (pairs)
        FcSrvSendRequest(pairs, packet);
    FcDepFree(scratch);
}

// Whether the sorted ids hold id.
bool Holds(const TArray<unsigned>& ids, unsigned id) {
    unsigned lo = 0, hi = ids.Count();
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        if (ids[mid] < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < ids.Count() && ids[lo] == id;
}

// A file that a scan found not complete keeps its pending record (with at
// least the task's priority) until the archive layer frees it, and until
// then the archive layer's answer stays "not complete" with nothing to do:
// so a scan asks only about the files it has not asked about before and
// those whose records were freed since, unless the archive layer's epoch
// changed.  The answers, and so the files removed and the tasks finished,
// are those of asking about every file each time; the scan no longer grows
// with the number of files received and waiting to be written.  Within the
// files asked about before, the walk ends once it has met every freed id
// (a task lists a file once), so the scans after every receipt and every
// write stay short however many files a task holds: files are written in
// about the order they stand in their task.
void Scan(unsigned all) {
    FcDepScratch* scratch = nullptr;
    s_freed.Truncate(0);
    unsigned epoch = 0;
    FcArchiveTakeFreed(&s_freed, &epoch);
    const bool fresh = epoch != s_scanEpoch;
    s_scanEpoch = epoch;
    if (s_freed.Count() > 1) {
        qsort(s_freed.Ptr(), s_freed.Count(), sizeof(unsigned), [](const void* a, const void* b) {
            unsigned x = *(const unsigned*)a, y = *(const unsigned*)b;
            return x < y ? -1 : x > y;
        });
        unsigned distinct = 1;
        for (unsigned i = 1; i < s_freed.Count(); ++i)
            if (s_freed[i] != s_freed[distinct - 1])
                s_freed[distinct++] = s_freed[i];
        s_freed.Truncate(distinct);
    }
    FileCliTask* task = s_tasks.Head();
    while (task) {
        FileCliTask* following = s_tasks.Next(task);
        if (!task->baseIds.Count()) {
            unsigned limit = task->next > all ? task->next : all;
            unsigned known = fresh ? 0 : task->scanned;
            unsigned unmet = s_freed.Count();   // freed ids not met among the known files
            for (unsigned i = 0; i < limit && i < task->files.Count();) {
                FileCliFileRec* rec = task->files[i];
                if (i < known) {
                    if (!unmet) {
                        i = known;
                        continue;
                    }
                    if (!Holds(s_freed, rec->FileId())) {
                        ++i;
                        continue;
                    }
                    --unmet;
                }
                unsigned delta;
                bool onHand;
                if (!FcArchiveQuery(&scratch, task->priority, rec->FileId(), rec->baseId, &delta, &onHand)) {
                    ++i;
                    continue;
                }
                task->files.RemoveAt(i);
                ReleaseFile(rec);
                if (i < task->next)
                    --task->next;
                if (i < known)
                    --known;
                --limit;
            }
            unsigned looked = limit < task->files.Count() ? limit : task->files.Count();
            task->scanned = looked > known ? looked : known;
            if (!task->files.Count()) {
                s_finished.Add(Finished{task->eventContext, task->sequence,
                                        (task->flags & TASK_FLAG_POST_EVENT) != 0});
                FreeTask(task);
            }
        } else {
            task->scanned = 0;
        }
        task = following;
    }
    FcDepFree(scratch);
}

// Leaves the lock (entered once by the caller) and reports finished tasks.
void LeaveAndReport() {
    s_lock.Leave();
    if (s_lock.IsHeldByThread() || FcLockHeldRanks())
        return;                       // an outer call reports them
    TArray<Finished> finished;
    s_lock.Enter();
    finished.Swap(s_finished);
    s_lock.Leave();
    for (const Finished& f : finished) {
        if (!f.context)
            continue;
        EventContextSignal(f.context, f.taskId);
        if (f.post)
            EventPost(f.context, 0, 0, &f.taskId, sizeof(f.taskId));
    }
}

struct RequestLock {
    RequestLock() { s_lock.Enter(); }
    ~RequestLock() { LeaveAndReport(); }
};

void IssueAndScan(unsigned all = 0) {
    Issue();
    Scan(all);
}

FileCliTask* InternalTask(unsigned fileId, unsigned baseId) {
    FileCliTask* task = TaskCreate(FILECLI_NUM_PRIORITY - 1, true);
    TArray<FcDepPair> pairs;
    pairs.Add(FcDepPair{fileId, baseId});
    FcDepScratch* scratch = nullptr;
    AddFiles(task, pairs, &scratch);
    FcDepFree(scratch);
    return task;
}

void CheckCorruptLocked(unsigned fileId, unsigned baseId, unsigned code);

int DepLoadTimerProc(void*) {
    RequestLock hold;
    if (s_depFileId && Arc()) {
        unsigned opened = 0;
        if (ArchiveOpenFile(Arc(), s_depFileId, 0, FILE_OPEN_READ, &opened)) {
            unsigned bytes = 0;
            const void* data = ArchiveReadLock(Arc(), s_depFileId, 0, &bytes);
            unsigned code = FcDepLoad(bytes, (const uint32_t*)data);
            if (data)
                FileUnlockBuffer(data);
            ArchiveCloseFile(Arc(), s_depFileId, 0, &opened);
            if (code == FCDEP_OK) {
                s_depParsed = true;
                FcArchiveCleanup();
                s_depLoaded = true;
            } else {
                CheckCorruptLocked(s_depFileId, FILECLI_BASE_DEPS, code);
            }
        } else {
            InternalTask(s_depFileId, FILECLI_BASE_DEPS);
        }
    }
    IssueAndScan();
    return -1;
}

void StartDepLoad() {
    if (s_depLoadStarted || !s_requestMade || !s_serverSeen)
        return;
    s_depLoadStarted = true;
    TimerCreate(&s_depTimer, DepLoadTimerProc, 0, nullptr, s_prop);
}

void CheckCorruptLocked(unsigned fileId, unsigned baseId, unsigned code) {
    if (!code)
        return;
    // A stored file the client cannot use: it goes, and is fetched again
    // like any corrupt file.
    LogMsg(LOG_SEVERITY_WARNING, "File %#x:%#x corrupt (%u)", fileId, baseId, code);
    if (CArchive* arc = Arc()) {
        ArchiveDeleteFile(arc, fileId);
        ArchiveDeleteFile(arc, baseId);
        ArchiveSetAutoFlush(arc, true);
    }
    FileCliReportCorrupt(fileId, baseId);
}

void DestroyContextSlot(uintptr_t) { FileCliReleaseContext(); }

const unsigned s_slotRegistered = PropRegisterDestroy(FILECLI_PROP_SLOT_TASK_ID, DestroyContextSlot);

} // namespace

void FileCliStart(HArchive archive, unsigned namingFlags) {
    FcArchiveSetClientContext();
    PropContext* prop = PropContextCreate(PROP_CREATE_NO_SLOTS);
    {
        RequestLock hold;
        s_archive = archive;
        s_prop = prop;
    }
    FcArchiveStart(archive);
    static FcSrvCallbacks calls;
    calls = {FileCliSetServerInfo, FileCliReceiveFile, FileCliCancelReply, prop};
    FcSrvStart(namingFlags, &calls);
}

void FileCliStop() {
    FcSrvStop();
    ExeTimerRec* timer;
    {
        RequestLock hold;
        timer = s_depTimer;
        s_depTimer = nullptr;
    }
    if (timer)
        TimerDestroy(timer, TIMER_FLAG_WAIT);
    FcArchiveStop();
    PropContext* prop;
    {
        RequestLock hold;
        while (FileCliFileRec* rec = s_requested.Head())
            Unrequest(rec);
        s_requestedCount = 0;
        while (FileCliTask* task = s_tasks.Head())
            FreeTask(task);
        s_finished.Clear();
        prop = s_prop;
        s_prop = nullptr;
        s_archive = nullptr;
        s_programFileId = s_depFileId = s_valueA = 0;
        s_serverCurrent = s_serverSeen = s_requestMade = s_depLoadStarted = s_depParsed = s_depLoaded = false;
    }
    if (prop)
        PropContextDestroy(prop);
    FcDepClear();
}

uint32_t FileCliRequest(const uint32_t* baseIds, unsigned count, unsigned flags) {
    ASSERT(baseIds);
    RequestLock hold;
    s_requestMade = true;
    StartDepLoad();
    FileCliTask* task = TaskCreate(flags & FILECLI_REQUEST_PRIORITY_MASK, false);
    if (task->priority >= FILECLI_NUM_PRIORITY)
        task->priority = FILECLI_NUM_PRIORITY - 1;
    if (baseIds)
        task->baseIds.Append(baseIds, count);
    if (flags & FILECLI_REQUEST_POST_EVENT)
        task->flags |= TASK_FLAG_POST_EVENT;
    if (flags & FILECLI_REQUEST_NO_DEPENDENCIES)
        task->flags |= TASK_FLAG_NO_DEPENDENCIES;
    if (flags & FILECLI_REQUEST_ALL_FILES)
        task->flags |= TASK_FLAG_ALL_FILES;
    // A task with nothing to expand still waits for the table, like any.
    if ((task->flags & TASK_FLAG_ALL_FILES) && !task->baseIds.Count())
        task->baseIds.Add(0);
    uint32_t id = task->sequence;
    IssueAndScan();
    return id;
}

void FileCliRelease(uint32_t taskId) {
    RequestLock hold;
    if (FileCliTask* task = TaskFind(taskId))
        FreeTask(task);
    if (!s_tasks.Head()) {
        FileCliFileRec* marker = new FileCliFileRec;
        marker->refs = 1;
        s_requested.LinkTail(marker);
        FcSrvSendCancel();
    }
    FcArchiveRewind();
    IssueAndScan(~0u);
}

void FileCliReleaseContext() {
    RequestLock hold;
    PropContext* prop = PropContextGet();
    FileCliTask* task = s_tasks.Head();
    while (task) {
        FileCliTask* following = s_tasks.Next(task);
        if (task->propContext == prop)
            FreeTask(task);
        task = following;
    }
}

unsigned FileCliGetStatus(uint32_t taskId) {
    {
        RequestLock hold;
        if (taskId ? !TaskFind(taskId) : !s_tasks.Head())
            return FILECLI_STATE_DONE;
    }
    return FcSrvGetState();
}

unsigned FileCliGetProgress(FileCliProgress* progress) {
    ASSERT(progress);
    if (!progress)
        return FcSrvGetState();
    FcSrvProgress server;
    FcSrvGetFileProgress(&server);
    RequestLock hold;
    progress->fileBytes = server.fileBytes;
    progress->fileTotal = server.fileTotal;
    progress->runBytes = server.runBytes;
    progress->downloadIndex = s_downloadIndex;
    progress->skipped = s_skipped;
    progress->bloatIndex = s_bloatIndex;
    progress->totalFileCount = s_indexTotal;
    bool waiting = !s_programFileId;
    for (FileCliTask* task = s_tasks.Head(); task && !waiting; task = s_tasks.Next(task))
        waiting = task->baseIds.Count() && !s_depLoaded;
    progress->waiting = waiting;
    if (s_programFileId && !s_tasks.Head() && !s_files.Head()) {
        ASSERT(progress->downloadIndex == s_indexTotal);
        ASSERT(progress->bloatIndex == s_indexTotal);
        return FILECLI_STATE_DONE;
    }
    return FcSrvGetState();
}

bool FileCliPoll() {
    RequestLock hold;
    if (!s_archive)
        return false;
    unsigned result = FcArchiveWork(FCARCHIVE_THREAD_CLIENT, false);
    if (result & FCARCHIVE_WORK_BUSY)
        return false;
    Issue();
    if (result & FCARCHIVE_WORK_FINISHED)
        Scan(0);
    return (result & FCARCHIVE_WORK_FINISHED) != 0;
}

void FileCliUpdate(bool scan) {
    RequestLock hold;
    Issue();
    if (scan)
        Scan(0);
}

void FileCliSetMode(unsigned mode) {
    FcArchiveSetMode(mode & 3, (mode & 0x40000000u) != 0);
    FcSrvSetTransferMode((mode & 0x80000000u) ? FCSRV_MODE_INTERACTIVE : FCSRV_MODE_BULK);
}

unsigned FileCliGetPort() { return FcSrvGetPort(); }

unsigned FileCliGetProgramFileId(uint32_t* fileId) {
    {
        RequestLock hold;
        *fileId = s_programFileId;
        if (s_programFileId)
            return FILECLI_STATE_DONE;
    }
    return FcSrvGetState();
}

uint32_t FileCliRequestProgramFile() {
    RequestLock hold;
    ASSERT(s_programFileId);
    if (!s_programFileId)
        return 0;
    FileCliTask* task = InternalTask(s_programFileId, FILECLI_BASE_PROGRAM);
    uint32_t id = task->sequence;
    IssueAndScan();
    return id;
}

PropContext* FileCliGetPropContext() {
    FcLockHold hold(s_lock);
    return s_prop;
}

void FileCliSetServerInfo(unsigned programFileId, unsigned depFileId, unsigned valueA) {
    RequestLock hold;
    if (programFileId) {
        if (!s_programFileId) {
            s_programFileId = programFileId;
            s_depFileId = depFileId;
            s_valueA = valueA;
        }
        s_serverCurrent = s_serverSeen = true;
        StartDepLoad();
        IssueAndScan();
        return;
    }
    s_serverCurrent = false;
    for (FileCliTask* task = s_tasks.Head(); task; task = s_tasks.Next(task))
        task->next = 0;
    while (FileCliFileRec* rec = s_requested.Head())
        Unrequest(rec);
}

bool FileCliReceiveFile(unsigned fileId, unsigned crc, unsigned outputBytes, unsigned compressedBytes,
                        void* data) {
    if (!data || !outputBytes || !compressedBytes) {
        if (data)
            MemFree(data);
        return false;
    }
    // Decompressed and checked here, on the receiving thread and before the
    // lock, when the archive layer will expand it.
    void* packed = nullptr;
    const unsigned packedBytes = compressedBytes;
    if (FcArchiveCheck(fileId, crc, outputBytes, compressedBytes, &data, &packed))
        compressedBytes = 0;
    RequestLock hold;
    FileCliFileRec* rec = fileId ? s_files.Find(fileId) : nullptr;
    if (!rec) {
        if (data)
            MemFree(data);
        if (packed)
            MemFree(packed);
        return false;
    }
    FcArchiveSubmit(fileId, rec->deltaBase, crc, outputBytes, compressedBytes, data, packed, packedBytes);
    ++rec->refs;                      // kept while it leaves the requested list
    if (!(rec->flags & FILE_FLAG_ON_HAND)) {
        rec->flags |= FILE_FLAG_ON_HAND;
        ++s_downloadIndex;
    }
    if (rec->reqLink.IsLinked())
        Unrequest(rec);
    ReleaseFile(rec);
    IssueAndScan();
    return true;
}

void FileCliCancelReply(unsigned fileId) {
    RequestLock hold;
    FileCliFileRec* found = nullptr;
    for (FileCliFileRec* rec = s_requested.Head(); rec && rec->FileId(); rec = s_requested.Next(rec))
        if (rec->FileId() == fileId) {
            found = rec;
            break;
        }
    FileCliFileRec* rec = found ? s_requested.Next(found) : s_requested.Head();
    while (rec) {
        FileCliFileRec* following = s_requested.Next(rec);
        bool marker = !rec->FileId();
        Unrequest(rec);
        if (marker)
            break;
        rec = following;
    }
    for (FileCliTask* task = s_tasks.Head(); task; task = s_tasks.Next(task))
        task->next = 0;
    Issue();
}

void FileCliReportCorrupt(unsigned fileId, unsigned baseId) {
    if (!PropContextGet())
        return;
    RequestLock hold;
    if (FileCliFileRec* rec = s_files.Find(fileId)) {
        if (rec->flags & FILE_FLAG_REPORTED)
            FcSrvDropCurrent();
        else
            rec->flags |= FILE_FLAG_REPORTED;
    }
    InternalTask(fileId, baseId);
    IssueAndScan();
}

unsigned FileCliDependencyFileDone(unsigned baseId, const void* data, unsigned bytes) {
    if (baseId != FILECLI_BASE_DEPS) {
        // Only the current table is loaded; an older one is kept as it is.
        LogMsg(LOG_SEVERITY_NOTE, "FileCli: dependency table %#x written, not loaded", baseId);
        return FCDEP_OK;
    }
    RequestLock hold;
    unsigned code = FcDepLoad(bytes, (const uint32_t*)data);
    if (code == FCDEP_OK) {
        s_depParsed = true;
        FcArchiveCleanup();
        s_depLoaded = true;
    }
    return code;
}

void FileCliCheckCorrupt(unsigned fileId, unsigned baseId, unsigned code) {
    RequestLock hold;
    CheckCorruptLocked(fileId, baseId, code);
}
