// Download manager.
//
// Requests.  Callers ask for base ids with DOWNLOAD_FLAG bits, which map to
// the file client's priority (high 2, low 0, else 1) and its flags (files
// alone, every file).  While the client is in a game state (1-4) requests
// are not submitted one by one: their ids gather in one pending batch,
// submitted as one task by the next public operation, or at once when a
// request with other flags arrives.  Cancelable requests keep a record
// (ids, flags, task id) in the cancelable or the extra list, so that they
// can be released, suspended (the task released, the record kept with task
// id -1) and submitted again.
//
// Waiters.  A callback waits for the files asked for to be on hand (the
// received-waiters) or for the file client to be done (the done-waiters).
// The waiters run from the progress calls, which the update window and the
// loading screen make every frame; each is removed before it runs, so a
// callback may add waiters or make requests.
//
// Modes.  The game state also sets how hard the file client works: states 0
// and 3 (start-up, the loading screen) at full speed, 1 and 2 paced, 4 paced
// with the interactive transfer mode.
//
// Everything but start-up, shut-down and the expansion (dnbloat) runs in
// the interactive client context and takes no lock.
#include "qv/download/dnapi.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ospatch.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "net/filecli/fcapi.h"
#include "qv/const/constmanifest.h"
#include "qv/const/consttextemb.h"
#include "qv/download/dnarchive.h"
#include "qv/download/dnerror.h"
#include "qv/download/dnsplash.h"
#include "qv/download/dntrack.h"

namespace {

enum : uint32_t {
    TASK_SUSPENDED = 0xFFFFFFFFu,
    CANCELABLE_FLAGS = DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_CANCELABLE_EXTRA,

    MODE_FULL = 1,
    MODE_PACED = 0x40000002u,
    MODE_PACED_INTERACTIVE = 0xC0000002u,

    TEXT_PATCH_INSTALL_ERROR = 9,     // "Unable To Install"
    TEXT_ALREADY_RUNNING = 11,
};

const char PRODUCT_NAME[] = "Halcyra";

struct DnRequest {
    TArray<uint32_t> baseIds{64};
    uint32_t flags = 0;
    TLink<DnRequest> link;
    uint32_t taskId = TASK_SUSPENDED;
};

bool s_disabled;
bool s_busy;
bool s_suspended;
unsigned s_gameState;
TList<DnRequest> s_cancelable(LINK_OFFSET(DnRequest, link));
TList<DnRequest> s_extra(LINK_OFFSET(DnRequest, link));
TArray<uint32_t> s_batch{64};
uint32_t s_batchFlags;
TArray<DownloadCallback> s_doneWaiters;
TArray<DownloadCallback> s_receivedWaiters;

void FreeList(TList<DnRequest>* list) {
    while (DnRequest* req = list->Head()) {
        list->Unlink(req);
        delete req;
    }
}

void FreeLists() {
    FreeList(&s_cancelable);
    FreeList(&s_extra);
}

// A task the file client still holds.  It answers 3 for a finished (or
// unknown) task and its connection state for the others, which is 4 while
// no server can be reached: such a task is still held and must be
// released, or it would come back to life with the connection.
// Id 0 is no task (a refused submission); the file client would read it as
// "any task".
bool TaskUnfinished(uint32_t taskId) {
    return taskId && taskId != TASK_SUSPENDED && FileCliGetStatus(taskId) != FILECLI_STATE_DONE;
}

// Releases the unfinished tasks of a list and frees its records.
void CancelList(TList<DnRequest>* list) {
    for (DnRequest* req = list->Head(); req; req = list->Next(req))
        if (TaskUnfinished(req->taskId))
            FileCliRelease(req->taskId);
    FreeList(list);
}

void Record(unsigned count, const uint32_t* baseIds, uint32_t flags, uint32_t taskId) {
    TList<DnRequest>* list = (flags & DOWNLOAD_FLAG_CANCELABLE_EXTRA) ? &s_extra
                             : (flags & DOWNLOAD_FLAG_CANCELABLE)    ? &s_cancelable
                                                                     : nullptr;
    if (!list)
        return;
    DnRequest* req = new DnRequest;
    req->baseIds.Set(baseIds, count);
    req->flags = flags;
    req->taskId = taskId;
    list->LinkTail(req);
}

// Kept sorted by address, without duplicates.
void AddWaiter(TArray<DownloadCallback>* waiters, DownloadCallback callback) {
    unsigned at = 0;
    while (at < waiters->Count() && (uintptr_t)(*waiters)[at] < (uintptr_t)callback)
        ++at;
    if (at < waiters->Count() && (*waiters)[at] == callback)
        return;
    waiters->Add(callback);
    for (unsigned i = waiters->Count() - 1; i > at; --i)
        (*waiters)[i] = (*waiters)[i - 1];
    (*waiters)[at] = callback;
}

void RemoveWaiter(TArray<DownloadCallback>* waiters, DownloadCallback callback) {
    for (unsigned i = 0; i < waiters->Count(); ++i) {
        if ((*waiters)[i] == callback) {
            waiters->RemoveAt(i);
            return;
        }
    }
}

// Each is removed before it runs.  A callback that makes a new request ends
// the round: the others wait for that one too.
void RunWaiters(TArray<DownloadCallback>* waiters) {
    while (!s_busy && waiters->Count())
        waiters->Pop()();
}

// The counts agree also while the requests still wait for the dependency
// table (nothing is counted yet): that is not "on hand".
void CheckWaiters(unsigned state, const FileCliProgress& progress) {
    if (progress.downloadIndex != progress.totalFileCount || progress.waiting)
        return;
    s_busy = false;
    RunWaiters(&s_receivedWaiters);
    if (state != FILECLI_STATE_DONE || s_busy)
        return;
    if (!s_suspended)
        FreeLists();
    RunWaiters(&s_doneWaiters);
}

// Releases the extra list's unfinished tasks, then asks for manifest 1.
void Boost(uint32_t flags1, bool withManifest2) {
    DownloadFlushBatch();
    CancelList(&s_extra);
    unsigned count = 0;
    const uint32_t* ids = ConstManifestGet(CONST_MANIFEST_PREFETCH, &count);
    DownloadRequestFiles(count, ids, flags1);
    if (withManifest2) {
        ids = ConstManifestGet(CONST_MANIFEST_PREFETCH_LOW, &count);
        DownloadRequestFiles(count, ids, DOWNLOAD_FLAG_CANCELABLE_EXTRA | DOWNLOAD_FLAG_LOW_PRIORITY);
    }
}

}  // namespace

// ---- start and stop ----------------------------------------------------------------

void DownloadEnable(bool enable) {
    if (!s_disabled)
        DownloadFlushBatch();
    s_disabled = !enable;
    if (!enable)
        FreeLists();
}

bool DownloadIsEnabled() { return !s_disabled; }

bool DownloadOpenArchive() {
    if (!PropIsDefault())
        AssertFail("PropIsDefault()", __FILE__, __LINE__);
    // A patch image copies itself over the program and starts it: this
    // process ends.
    if (!OsPatchApply()) {
        DnArchiveOpen(false);
        return false;
    }
    // A patch image still running could not write itself over the program
    // or start it: the installed copy does not run.  The player is told,
    // and this copy goes on as it is.
    wchar_t self[PATH_CHARS];
    PathGetProgramFile(self, PATH_CHARS);
    if (StrCmpI(PathFindExtension(self), L".exe") != 0) {
        LogMsg(LOG_SEVERITY_WARNING, "Download: the patch image '%S' could not replace the program and start it",
               self);
        DnErrorShow(ConstTextEmbGet(TEXT_PATCH_INSTALL_ERROR));
    }
    bool timedOut = false;
    if (OsSingleInstanceCheck(PRODUCT_NAME, &timedOut)) {
        if (timedOut) {
            LogMsg(LOG_SEVERITY_WARNING, "Download: the other instance did not answer");
            DnErrorShow(ConstTextEmbGet(TEXT_ALREADY_RUNNING));
        }
        DnArchiveOpen(false);
        return false;
    }
    return DnArchiveOpen(true);
}

bool DownloadStart(bool installing, bool image, bool updateOrRepair, uint32_t patchArgument, unsigned fqdn) {
    if (PropIsDefault())
        AssertFail("!PropIsDefault()", __FILE__, __LINE__);
    if (!PropIsInteractive())
        AssertFail("PropIsInteractive()", __FILE__, __LINE__);
    if (s_disabled)
        return true;
    FileCliStart(DnArchiveGetHandle(), fqdn);
    DownloadFlushBatch();
    s_gameState = 0;
    FileCliSetMode(MODE_FULL);
    return DnSplashUpdate(installing, image, updateOrRepair, patchArgument);
}

void DownloadShutdown() {
    if (!PropIsDefault())
        AssertFail("PropIsDefault()", __FILE__, __LINE__);
    DownloadCloseSplash();
    FileCliStop();
    DnArchiveRelease();
    FreeLists();
    // Nothing is submitted any more.
    s_batch.Clear();
    s_busy = false;
}

// ---- requests and waiters ----------------------------------------------------------

uint32_t DownloadRequestFiles(unsigned count, const uint32_t baseIds[], uint32_t flags) {
    if (!count || s_disabled)
        return 0;
    if (s_batch.Count() && (!s_gameState || s_batchFlags != flags))
        DownloadFlushBatch();
    if (s_gameState) {
        s_batch.Append(baseIds, count);
        s_batchFlags = flags;
        return 0;
    }
    uint32_t taskId = DownloadRequestNow(count, baseIds, flags);
    Record(count, baseIds, flags, taskId);
    if (flags & DOWNLOAD_FLAG_TRACK_READY)
        ITrackClearWaiting();
    return taskId;
}

uint32_t DownloadRequestNow(unsigned count, const uint32_t baseIds[], uint32_t flags) {
    if (!(count && DownloadIsEnabled())) {
        AssertFail("count && DownloadIsEnabled()", __FILE__, __LINE__);
        return 0;
    }
    if ((flags & DOWNLOAD_FLAG_LOW_PRIORITY) && !(flags & CANCELABLE_FLAGS)) {
        AssertFail("!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || "
                   "(flags & (DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_CANCELABLE_EXTRA))",
                   __FILE__, __LINE__);
        return 0;
    }
    if ((flags & DOWNLOAD_FLAG_LOW_PRIORITY) && ITrackIsLoadingScreenActive()) {
        AssertFail("!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || !ITrackIsLoadingScreenActive()", __FILE__, __LINE__);
        return 0;
    }
    if (s_suspended && (flags & CANCELABLE_FLAGS))
        return TASK_SUSPENDED;
    unsigned request = (flags & DOWNLOAD_FLAG_HIGH_PRIORITY)  ? 2
                       : (flags & DOWNLOAD_FLAG_LOW_PRIORITY) ? 0
                                                              : 1;
    if (flags & DOWNLOAD_FLAG_NO_DEPENDENCIES)
        request |= FILECLI_REQUEST_NO_DEPENDENCIES;
    if (flags & DOWNLOAD_FLAG_ALL_FILES)
        request |= FILECLI_REQUEST_ALL_FILES;
    uint32_t taskId = FileCliRequest(baseIds, count, request);
    s_busy = true;
    return taskId;
}

void DownloadFlushBatch() {
    if (!s_batch.Count())
        return;
    TArray<uint32_t> batch{64};
    batch.Swap(s_batch);
    uint32_t flags = s_batchFlags;
    if (s_disabled) {
        LogMsg(LOG_SEVERITY_WARNING, "Download: %u batched ids dropped, downloading is disabled", batch.Count());
        return;
    }
    uint32_t taskId = DownloadRequestNow(batch.Count(), batch.Ptr(), flags);
    Record(batch.Count(), batch.Ptr(), flags, taskId);
    if (flags & DOWNLOAD_FLAG_TRACK_READY)
        ITrackClearWaiting();
}

void DownloadCallWhenDone(DownloadCallback callback, bool whenDone) {
    DownloadFlushBatch();
    if (!s_busy) {
        callback();
        return;
    }
    AddWaiter(whenDone ? &s_doneWaiters : &s_receivedWaiters, callback);
}

void DownloadCancelCallback(DownloadCallback callback) {
    DownloadFlushBatch();
    RemoveWaiter(&s_doneWaiters, callback);
    RemoveWaiter(&s_receivedWaiters, callback);
}

void DownloadCancelAll() {
    DownloadFlushBatch();
    CancelList(&s_cancelable);
    CancelList(&s_extra);
}

void DownloadSetBatchMode(bool suspend) {
    DownloadFlushBatch();
    s_suspended = suspend;
    TList<DnRequest>* lists[] = {&s_cancelable, &s_extra};
    for (TList<DnRequest>* list : lists) {
        DnRequest* req = list->Head();
        while (req) {
            DnRequest* following = list->Next(req);
            if (suspend && req->taskId != TASK_SUSPENDED) {
                if (TaskUnfinished(req->taskId)) {
                    FileCliRelease(req->taskId);
                    req->taskId = TASK_SUSPENDED;
                } else {
                    list->Unlink(req);
                    delete req;
                }
            } else if (!suspend && req->taskId == TASK_SUSPENDED) {
                // Only records without a task: resuming twice must not ask
                // twice.
                req->taskId = DownloadRequestNow(req->baseIds.Count(), req->baseIds.Ptr(), req->flags);
            }
            req = following;
        }
    }
}

void DownloadBoostAll() { Boost(DOWNLOAD_FLAG_CANCELABLE_EXTRA, true); }

void DownloadBoostPriority() { Boost(0, false); }

bool DownloadIsBusy() { return s_busy; }

// ---- per frame and modes -------------------------------------------------------------

bool DownloadPump() {
    if (!PropIsInteractive())
        AssertFail("PropIsInteractive()", __FILE__, __LINE__);
    DownloadFlushBatch();
    return FileCliPoll();
}

bool DownloadPoll() { return FileCliPoll(); }

void DownloadSetGameState(unsigned state) {
    DownloadFlushBatch();
    unsigned mode;
    switch (state) {
        case 0:
        case 3:
            mode = MODE_FULL;
            break;
        case 1:
        case 2:
            mode = MODE_PACED;
            break;
        case 4:
            mode = MODE_PACED_INTERACTIVE;
            break;
        default:
            AssertFail("No valid case for switch variable 'mode'", __FILE__, __LINE__);
            return;
    }
    s_gameState = state;
    FileCliSetMode(mode);
}

unsigned DownloadGetGameState() { return s_gameState; }

// ---- progress ----------------------------------------------------------------------

uint32_t* DownloadGetProgress(uint32_t* bytes) {
    DownloadFlushBatch();
    FileCliPoll();
    FileCliProgress progress;
    unsigned state = FileCliGetProgress(&progress);
    *bytes = state == FILECLI_STATE_CONNECTED || state == FILECLI_STATE_DONE ? ITrackGetBytes(progress) : 0;
    CheckWaiters(state, progress);
    return bytes;
}

void DownloadGetProgressEx(uint32_t* signature, uint32_t* percent, uint32_t* phase, uint32_t* bytes, uint32_t* rate,
                           int32_t* remaining) {
    DownloadFlushBatch();
    FileCliPoll();
    FileCliProgress progress;
    unsigned state = FileCliGetProgress(&progress);
    DownloadTrackReport(state, progress, signature, percent, nullptr, phase, bytes, rate, remaining);
    CheckWaiters(state, progress);
}
