// Worker back end: the two "W9xWorker" threads, the idle token, the queue of
// file operations, the main wait and the shutdown signal.
#include "base/os/win32/exe/w9x/w9xqueue.h"

#include <windows.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/exe/exetime.h"
#include "base/os/win32/exe/w9x/w9xint.h"
#include "base/rtl/list.h"

namespace {

// A thread waiting for one queued operation; lives on that thread's stack.
struct W9xWaiter {
    HANDLE event;
    TLink<W9xWaiter> link;
};

struct W9xQueueEntry {
    TLink<W9xQueueEntry> link;
    W9xQueueTarget* target;         // one reference held until the run
    IoOp* op;
    unsigned id;
    TList<W9xWaiter> waiters{LINK_OFFSET(W9xWaiter, link)};
};

struct WorkerLock {
    CRITICAL_SECTION cs;
    WorkerLock() { InitializeCriticalSection(&cs); }
    ~WorkerLock() { DeleteCriticalSection(&cs); }
};

enum : unsigned { WORKERS = 2 };

WorkerLock s_workerLock;
TList<W9xQueueEntry> s_pendingOps(LINK_OFFSET(W9xQueueEntry, link));
TList<W9xQueueEntry> s_runningOps(LINK_OFFSET(W9xQueueEntry, link));
volatile LONG s_pendingCount;   // entries on s_pendingOps, readable without the lock
unsigned s_nextOpId;
bool s_destroying;

HANDLE s_destroyEvent;      // manual reset: the back end is being destroyed
HANDLE s_signalEvent;       // auto reset: work was queued, or the main wait began
HANDLE s_shutdownEvent;     // manual reset: ends the main wait
HANDLE s_workers[WORKERS];
volatile LONG s_idleToken = -1;
// Attempts to take the idle token.  One made while a pass runs may come from
// a worker woken for idle work that then found the token taken and went back
// to its wait: the holder runs another pass before it waits.
volatile LONG s_idleTries;

void Lock() { EnterCriticalSection(&s_workerLock.cs); }
void Unlock() { LeaveCriticalSection(&s_workerLock.cs); }

// Runs the first pending operation; entered with the worker lock held,
// returns with it released.
void RunEntry(W9xQueueEntry* entry) {
    s_runningOps.LinkTail(entry);
    InterlockedDecrement(&s_pendingCount);
    W9xQueueTarget* target = entry->target;
    target->QueueRunOp(entry->op, &s_workerLock.cs, entry->id);   // leaves the worker lock
    target->QueueFreeOp(entry->op);

    Lock();
    s_runningOps.Unlink(entry);
    // Let go of the target first: a waiter that returns must find the file
    // as the operation left it (closed, when it was the last reference), or
    // its next open of the same path can meet a sharing violation.
    target->QueueRelease();
    while (W9xWaiter* waiter = entry->waiters.Head()) {
        entry->waiters.Unlink(waiter);
        SetEvent(waiter->event);
    }
    Unlock();
    entry->~W9xQueueEntry();
    FREE(entry);
}

unsigned W9xWorkerThread(ExeThreadRec* rec) {
    unsigned index = (unsigned)(uintptr_t)rec->param;
    unsigned worker = index + 1;
    ExeClock clock;
    ExeClockInit(&clock);
    ExeSetFailWaitCall(1);      // no blocking outside idle procedures

    bool holding = false;
    for (;;) {
        unsigned wait = EXE_IDLE_NO_LIMIT;
        bool serveQueue = true;
        if (!holding) {
            InterlockedIncrement(&s_idleTries);
            if (InterlockedIncrement(&s_idleToken) != 0)
                InterlockedDecrement(&s_idleToken);
            else
                holding = true;
        }
        if (holding) {
            LONG tries = s_idleTries;
            wait = ExeRunIdleProcs(ExeClockGet(&clock), worker);
            if (wait) {
                InterlockedDecrement(&s_idleToken);
                holding = false;
                // The pass may have looked before the work of that wake-up
                // arrived.
                if (s_idleTries != tries)
                    wait = 0;
            } else {
                // Run the next idle pass at once and leave the queue to the
                // other worker; when the wake-up of queued work came to this
                // worker, hand it on.
                serveQueue = false;
                if (s_pendingCount)
                    SetEvent(s_signalEvent);
            }
        }

        if (serveQueue) {
            Lock();
            if (W9xQueueEntry* entry = s_pendingOps.Head()) {
                RunEntry(entry);
                wait = 0;
            } else {
                Unlock();
            }
        }

        DWORD result;
        if (!wait) {
            result = WaitForSingleObject(s_destroyEvent, 0);
        } else {
            HANDLE events[2] = {s_destroyEvent, s_signalEvent};
            result = WaitForMultipleObjects(2, events, FALSE, wait);
        }
        if (result == WAIT_OBJECT_0)
            break;
    }
    if (holding)
        InterlockedDecrement(&s_idleToken);     // never leave the token taken
    return 0;
}

HANDLE CreateManualEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }

// The main wait and the shutdown signal work also before the first
// initialize: their events are made on first use.
void EnsureShutdownEvents() {
    Lock();
    if (!s_signalEvent)
        s_signalEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!s_shutdownEvent)
        s_shutdownEvent = CreateManualEvent();
    Unlock();
    ASSERT(s_signalEvent);
    ASSERT(s_shutdownEvent);
}

// ---- table slots ---------------------------------------------------------------
void W9xShutdownSignal() {
    EnsureShutdownEvents();
    SetEvent(s_shutdownEvent);
}

void W9xMainWait() {
    EnsureShutdownEvents();
    SetEvent(s_signalEvent);
    WaitForSingleObject(s_shutdownEvent, INFINITE);
}

void W9xInitialize() {
    Lock();
    s_destroying = false;
    if (!s_destroyEvent)
        s_destroyEvent = CreateManualEvent();
    else
        ResetEvent(s_destroyEvent);
    if (!s_signalEvent)
        s_signalEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The shutdown event is never reset here: a signal given before this
    // call must still end the main wait.
    if (!s_shutdownEvent)
        s_shutdownEvent = CreateManualEvent();
    Unlock();
    ASSERT(s_destroyEvent);
    ASSERT(s_signalEvent);
    ASSERT(s_shutdownEvent);
    if (!s_destroyEvent || !s_signalEvent || !s_shutdownEvent)
        return;

    for (unsigned index = 0; index < WORKERS; ++index) {
        if (!s_workers[index])
            s_workers[index] = ThreadCreate(W9xWorkerThread, (void*)(uintptr_t)index, L"W9xWorker");
    }
}

void W9xDestroy(unsigned /*timeoutMs*/) {
    // Every queued operation runs to completion first.
    Lock();
    while (!s_pendingOps.IsEmpty() || !s_runningOps.IsEmpty()) {
        Unlock();
        Sleep(10);
        Lock();
    }
    s_destroying = true;
    Unlock();
    if (s_destroyEvent)
        SetEvent(s_destroyEvent);

    for (unsigned index = WORKERS; index-- > 0;) {
        if (s_workers[index]) {
            WaitForSingleObject(s_workers[index], INFINITE);
            CloseHandle(s_workers[index]);
            s_workers[index] = nullptr;
        }
    }

    W9xSockStop();

    HANDLE* events[] = {&s_destroyEvent, &s_shutdownEvent, &s_signalEvent};
    for (HANDLE* event : events) {
        if (*event) {
            CloseHandle(*event);
            *event = nullptr;
        }
    }
}

void W9xSleep(unsigned ms) { Sleep(ms); }
void W9xNotImplemented() { ASSERT_MSG(false, "Not implemented"); }
void* W9xAlloc(size_t bytes) { return MemAlloc(bytes, 0, __FILE__, __LINE__); }
void W9xFree(void* block) { MemFree(block); }
unsigned W9xReturnOne() { return 1; }
unsigned W9xReturnZero() { return 0; }
void W9xNothing() {}

bool W9xIoWait(W9xFile* file, unsigned opId, unsigned timeoutMs) {
    return W9xQueueWait(opId, timeoutMs, file ? W9xFileQueueTarget(file) : nullptr);
}

}  // namespace

// ---- queue ------------------------------------------------------------------------
unsigned W9xQueueOp(W9xQueueTarget* target, IoOp* op) {
    void* block = ALLOC(sizeof(W9xQueueEntry), 0);
    if (!block)
        return 0;
    W9xQueueEntry* entry = new (block) W9xQueueEntry;
    entry->target = target;
    entry->op = op;

    Lock();
    ASSERT(!s_destroying);
    if (s_destroying) {
        Unlock();
        target->QueueFreeOp(op);
        entry->~W9xQueueEntry();
        FREE(entry);
        return 0;
    }
    target->QueueAddRef();
    s_nextOpId = W9xQueueNextId(s_nextOpId);
    unsigned id = entry->id = s_nextOpId;
    s_pendingOps.LinkTail(entry);
    InterlockedIncrement(&s_pendingCount);
    HANDLE signal = s_signalEvent;
    Unlock();
    if (signal)
        SetEvent(signal);
    return id;
}

static W9xQueueEntry* FindEntry(unsigned opId) {
    for (W9xQueueEntry* e = s_pendingOps.Head(); e; e = s_pendingOps.Next(e))
        if (e->id == opId)
            return e;
    for (W9xQueueEntry* e = s_runningOps.Head(); e; e = s_runningOps.Next(e))
        if (e->id == opId)
            return e;
    return nullptr;
}

// Waits for one queued or running entry under the lock (released while
// waiting); true when it finished.
static bool WaitEntry(W9xQueueEntry* entry, DWORD deadline, unsigned timeoutMs) {
    W9xWaiter waiter;
    waiter.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT(waiter.event);
    if (!waiter.event)
        return false;
    entry->waiters.LinkTail(&waiter);
    Unlock();

    DWORD wait = INFINITE;
    if (timeoutMs != INFINITE) {
        LONG left = (LONG)(deadline - GetTickCount());
        wait = left > 0 ? (DWORD)left : 0;
    }
    bool done = WaitForSingleObject(waiter.event, wait) == WAIT_OBJECT_0;
    Lock();
    if (!done) {
        // The worker may have finished it between the time-out and now.
        done = !waiter.link.IsLinked();
        waiter.link.Unlink();
    }
    CloseHandle(waiter.event);
    return done;
}

// The oldest entry of the target still running with an id before opId.
static W9xQueueEntry* FindEarlierRunning(W9xQueueTarget* target, unsigned opId) {
    for (W9xQueueEntry* e = s_runningOps.Head(); e; e = s_runningOps.Next(e))
        if (e->target == target && (int)(e->id - opId) < 0)
            return e;
    return nullptr;
}

bool W9xQueueWait(unsigned opId, unsigned timeoutMs, W9xQueueTarget* target) {
    DWORD deadline = GetTickCount() + timeoutMs;
    Lock();
    W9xQueueEntry* entry = FindEntry(opId);
    if (!timeoutMs) {
        Unlock();
        return !entry;
    }
    bool done = !entry || WaitEntry(entry, deadline, timeoutMs);
    // Operations of one file complete in order, but the worker that ran an
    // earlier one may still be letting go of the file.
    while (done && target) {
        W9xQueueEntry* earlier = FindEarlierRunning(target, opId);
        if (!earlier)
            break;
        done = WaitEntry(earlier, deadline, timeoutMs);
    }
    Unlock();
    return done;
}

void W9xQueueRelease(W9xQueueTarget* target) {
    Lock();
    target->QueueRelease();
    Unlock();
}

void ExeApiW9xFill(ExeApi* api) {
    ASSERT_MSG(!api->initialize, "!s_api.initialize");
    api->shutdownSignal = W9xShutdownSignal;
    api->mainWait = W9xMainWait;
    api->initialize = W9xInitialize;
    api->destroy = W9xDestroy;
    api->sleep = W9xSleep;
    api->slot5 = W9xNotImplemented;
    api->alloc = W9xAlloc;
    api->free = W9xFree;
    api->fileOpen = W9xFileOpen;
    api->fileOpenEx = W9xFileOpenEx;
    api->fileClose = W9xFileClose;
    api->fileRead = W9xFileRead;
    api->fileWrite = W9xFileWrite;
    api->fileFlush = W9xFileFlush;
    api->slot14 = W9xReturnOne;
    api->ioWait = W9xIoWait;
    api->fileMarker = W9xFileMarker;
    api->fileSetTime = W9xFileSetTime;
    api->socketConnect = W9xSocketConnect;
    api->socketCancelConnect = W9xSocketCancelConnect;
    api->socketSend = W9xSocketSend;
    api->socketSendNote = W9xSocketSendNote;
    api->socketShutdown = W9xSocketShutdown;
    api->socketDestroy = W9xSocketDestroy;
    api->socketSetNotifyProc = W9xSocketSetNotifyProc;
    api->slot25 = W9xNothing;
    api->socketSetNagle = W9xSocketSetNagle;
    api->slot27 = W9xReturnZero;
    api->slot28 = W9xNothing;
    api->slot29 = W9xNothing;
}
