// Named threads and the watchdog.
#include "base/os/win32/exe/exethread.h"

#include <windows.h>
#include <process.h>
#include <wchar.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exetime.h"
#include "base/rtl/log.h"

namespace {

struct ThreadsLock {
    CRITICAL_SECTION cs;
    ThreadsLock() { InitializeCriticalSection(&cs); }
    ~ThreadsLock() { DeleteCriticalSection(&cs); }
};

ThreadsLock s_threadsLock;
// Guarded by s_threadsLock. Records are chained through their own link field, so listing a thread
// allocates nothing.
ExeThreadList s_threads(LINK_OFFSET(ExeThreadRec, link));

void LockThreads() { EnterCriticalSection(&s_threadsLock.cs); }
void UnlockThreads() { LeaveCriticalSection(&s_threadsLock.cs); }

// Runs on the new thread and owns the record from here on: it is freed before the thread ends, so
// neither the creator nor the procedure may keep a pointer to it.
unsigned __stdcall ThreadStartProc(void* param) {
    ExeThreadRec* rec = (ExeThreadRec*)param;
    ExeIoPerfIncrement(IOPERF_THREADS_STARTED);
    ExeIoPerfIncrement(IOPERF_THREADS_RUNNING);
    unsigned result = rec->proc(rec);
    // Unlinking under the lock comes before the handle is closed and the record freed; a deadlock
    // report walks the list under the same lock and so cannot meet a dead record.
    LockThreads();
    s_threads.Unlink(rec);
    UnlockThreads();
    if (rec->handle)
        CloseHandle((HANDLE)rec->handle);
    rec->~ExeThreadRec();
    FREE(rec);
    // Counted down last: once DeadlockWatchStop sees zero, the threads that were counted have
    // already left the list.
    ExeIoPerfDecrement(IOPERF_THREADS_RUNNING);
    return result;
}

// Deadlock report of every named thread; called with the threads lock held.
void WriteDeadlockReport() {
    // The held lock keeps the list unchanged between the count and the copy. With no threads
    // listed, the report is still requested, with a null array and count 0.
    unsigned count = s_threads.Count();
    ExeThreadRec** threads = count ? (ExeThreadRec**)ALLOC(count * sizeof(ExeThreadRec*), 0) : nullptr;
    if (count && !threads)
        return;
    unsigned n = 0;
    for (ExeThreadRec* rec = s_threads.Head(); rec && n < count; rec = s_threads.Next(rec))
        threads[n++] = rec;
    CrashDeadlockReport(threads, n);
    FREE(threads);
}

// ---- watchdog ------------------------------------------------------------------
volatile LONG s_watchdogFlags;
volatile LONG s_watchdogStarted;
volatile LONG s_watchdogQuit;
HANDLE s_watchdogThread;
HANDLE s_watchdogEvent;

// The top bit means the key is down now; the low bit, a press since an earlier call, is ignored.
bool KeyHeld(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// Started directly rather than through ThreadCreate, so it is neither listed nor counted among the
// threads that shutdown waits for. The keys are polled about every 5 seconds, so the chord must be
// held until a poll sees it.
unsigned __stdcall WatchdogThread(void*) {
    for (;;) {
        WaitForSingleObject(s_watchdogEvent, 5000);
        if (s_watchdogQuit)
            return 0;
        LockThreads();
        if ((s_watchdogFlags & WATCHDOG_FLAG_KEY_CHORD) && KeyHeld('D') && KeyHeld('L') &&
            KeyHeld(VK_MENU) && KeyHeld(VK_SHIFT) && KeyHeld(VK_CONTROL))
            WriteDeadlockReport();
        UnlockThreads();
    }
}

void WatchdogStart() {
    // Cleared so that the watchdog can start again after a DeadlockWatchStop.
    s_watchdogQuit = 0;
    // Auto-reset and initially unset. It must exist before the thread does, because the thread
    // waits on it at once.
    s_watchdogEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!s_watchdogEvent) {
        FatalPrintf("CreateEvent %#x", (unsigned)GetLastError());
        return;
    }
    unsigned id;
    s_watchdogThread = (HANDLE)_beginthreadex(nullptr, 0, WatchdogThread, nullptr, 0, &id);
    if (!s_watchdogThread) {
        FatalPrintf("_beginthreadex %#x", (unsigned)GetLastError());
        return;
    }
    SetThreadPriority(s_watchdogThread, THREAD_PRIORITY_HIGHEST);
}

}  // namespace

void* ThreadCreate(ExeThreadProc proc, void* param, const wchar_t* name) {
    void* block = ALLOC(sizeof(ExeThreadRec), MEM_FLAG_ZERO);
    if (!block)
        return nullptr;
    ExeThreadRec* rec = new (block) ExeThreadRec;
    rec->proc = proc;
    rec->param = param;
    if (name) {
        // wcsncpy writes no terminator when the name fills the count: a 20-character name leaves
        // 15 characters, and the next line ends it at index 15.
        wcsncpy(rec->name, name, 15);
        rec->name[15] = 0;
    }

    unsigned id;
    // Created suspended so that the handle is stored and the record listed before the thread can
    // run; otherwise a short procedure could unlink and free the record first.
    HANDLE handle = (HANDLE)_beginthreadex(nullptr, 0, ThreadStartProc, rec, CREATE_SUSPENDED, &id);
    if (!handle) {
        LogMsg(LOG_SEVERITY_WARNING, "%s (%u)", __FILE__, (unsigned)GetLastError());
        ASSERT_MSG(false, "_beginthreadex");
        rec->~ExeThreadRec();
        FREE(rec);
        return nullptr;
    }
    // The list keeps a handle of its own: the creator may close its handle
    // while the thread still runs and is still reported.
    HANDLE own = nullptr;
    // If this fails, own stays null and the thread still runs; ThreadStartProc then skips the
    // close.
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &own, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    rec->handle = own;
    LockThreads();
    s_threads.LinkTail(rec);
    UnlockThreads();
    // The record may be freed at any moment after this call, so only the local handle is used.
    ResumeThread(handle);
    return handle;
}

// Accepts the null of a failed ThreadCreate. A thread must not join itself, since the wait would
// never end.
void ThreadJoin(void* handle) {
    if (!handle)
        return;
    WaitForSingleObject((HANDLE)handle, INFINITE);
    CloseHandle((HANDLE)handle);
}

void WatchdogSetFlags(unsigned setBits, unsigned clearBits) {
    LONG old, flags;
    do {
        old = s_watchdogFlags;
        // Clearing is applied last, so a bit given in both masks ends up clear. The loop retries
        // when another thread changed the flags in between.
        flags = (LONG)(((unsigned)old | setBits) & ~clearBits);
    } while (InterlockedCompareExchange(&s_watchdogFlags, flags, old) != old);
    // The exchange lets just one of several racing callers see 0 and start the thread.
    if (setBits && !InterlockedExchange(&s_watchdogStarted, 1))
        WatchdogStart();
}

void DeadlockWatchStop(unsigned timeoutMs) {
    if (s_watchdogThread) {
        s_watchdogQuit = 1;
        // Ends the 5-second wait early; the quit flag is set before it so that the woken thread
        // sees it.
        SetEvent(s_watchdogEvent);
        WaitForSingleObject(s_watchdogThread, timeoutMs);
        CloseHandle(s_watchdogThread);
        s_watchdogThread = nullptr;
    }
    if (s_watchdogEvent) {
        CloseHandle(s_watchdogEvent);
        s_watchdogEvent = nullptr;
    }
    s_watchdogStarted = 0;

    // Give the remaining named threads up to 10 s to end (measured on the
    // platform clock).
    unsigned start = ExeTimeGetMs();
    // The unsigned difference stays right across a wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    while (ExeGetIoPerfCounter(IOPERF_THREADS_RUNNING) && ExeTimeGetMs() - start < 10000)
        ExeSleep(10);

    LockThreads();
    if (!s_threads.IsEmpty()) {
        LogMsg(LOG_SEVERITY_WARNING, "Deadlock on shutdown");
        WriteDeadlockReport();
    }
    UnlockThreads();
}
