// The executable layer: the operation table, its wrappers, idle procedures,
// the I/O performance counters and the process-exit shutdown.
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exenet.h"

#include <winsock2.h>
#include <windows.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/exe/exetimer.h"
#include "base/rtl/array.h"
#include "base/rtl/prop.h"

namespace {

struct ExeCritSect {
    CRITICAL_SECTION cs;
    ExeCritSect() { InitializeCriticalSection(&cs); }
    ~ExeCritSect() { DeleteCriticalSection(&cs); }
    void Enter() { EnterCriticalSection(&cs); }
    void Leave() { LeaveCriticalSection(&cs); }
};

DWORD s_tlsFailWaitCall = (DWORD)-1;
ExeApi s_api;
ExeCritSect s_layerLock;
ExeCritSect s_idleLock;
TArray<ExeIdleProc> s_idleProcs;
volatile LONG s_ioPerfCounters[NUM_IOPERF_COUNTERS];
volatile LONG s_exitProcRegistered;

// Most idle procedures a pass copies (the program registers one).
enum : unsigned { MAX_IDLE_PROCS = 64 };

// Static initialization of the layer: the thread-local slot, the socket
// library and the operation table.
struct ExeLayerInit {
    ExeLayerInit() {
        ASSERT_MSG(s_tlsFailWaitCall == (DWORD)-1, "s_tlsFailWaitCall == (DWORD) -1");
        s_tlsFailWaitCall = TlsAlloc();
        ASSERT_MSG(s_tlsFailWaitCall != (DWORD)-1, "s_tlsFailWaitCall != (DWORD) -1");

        WSADATA data;
        int error = WSAStartup(MAKEWORD(1, 1), &data);
        if (error)
            FatalPrintf("WSAStartup %#x", (unsigned)WSAGetLastError());
        else if (data.wVersion != MAKEWORD(1, 1))
            FatalPrintf("WSA version %#x", (unsigned)data.wVersion);

        ExeApiW9xFill(&s_api);
    }
} s_layerInit;

// The layer's exit procedure: drains the worker queue, stops the workers and
// the socket thread, then the timer, lookup and watchdog threads.
void ExeExitProc() {
    s_api.destroy(INFINITE);
    ExeTimerShutdown(INFINITE);
    ExeLookupShutdown(INFINITE);
    DeadlockWatchStop(INFINITE);
    WSACleanup();
    if (s_tlsFailWaitCall != (DWORD)-1) {
        TlsFree(s_tlsFailWaitCall);
        s_tlsFailWaitCall = (DWORD)-1;
    }
}

}  // namespace

void ExeApiInitialize() {
    if (!InterlockedExchange(&s_exitProcRegistered, 1))
        atexit(ExeExitProc);
    s_layerLock.Enter();
    s_api.initialize();
    s_layerLock.Leave();
}

void ExeShutdownSignal() { s_api.shutdownSignal(); }
void ExeMainWait() { s_api.mainWait(); }
void ExeSleep(unsigned ms) { s_api.sleep(ms); }

void ExeTimerRegisterProc(ExeIdleProc proc) {
    ASSERT(proc);
    if (!proc)
        return;
    ExeApiInitialize();
    s_idleLock.Enter();
    s_idleProcs.Add(proc);
    s_idleLock.Leave();
}

void ExeTimerUnregisterProc(ExeIdleProc proc) {
    s_idleLock.Enter();
    unsigned count = s_idleProcs.Count();
    for (unsigned i = 0; i < count; ++i) {
        if (s_idleProcs[i] == proc) {
            s_idleProcs[i] = s_idleProcs[count - 1];
            s_idleProcs.Truncate(count - 1);
            break;
        }
    }
    s_idleLock.Leave();
}

void ExeAssertNoIdleProcs() {
    s_idleLock.Enter();
    unsigned count = s_idleProcs.Count();
    s_idleLock.Leave();
    ASSERT_MSG(!count, "!s_idleProcs.Count()");
}

unsigned ExeRunIdleProcs(unsigned nowMs, unsigned worker) {
    PropContextSet(nullptr);

    ExeIdleProc procs[MAX_IDLE_PROCS];
    s_idleLock.Enter();
    unsigned count = s_idleProcs.Count();
    ASSERT(count <= MAX_IDLE_PROCS);
    if (count > MAX_IDLE_PROCS)
        count = MAX_IDLE_PROCS;
    for (unsigned i = 0; i < count; ++i)
        procs[i] = s_idleProcs[i];
    s_idleLock.Leave();

    // Idle procedures may block; restore the thread's state afterwards.
    void* failWait = TlsGetValue(s_tlsFailWaitCall);
    TlsSetValue(s_tlsFailWaitCall, (void*)0);
    unsigned wait = EXE_IDLE_NO_LIMIT;
    for (unsigned i = 0; i < count; ++i) {
        unsigned result = procs[i](nowMs, worker);
        if (result < wait)
            wait = result;
    }
    TlsSetValue(s_tlsFailWaitCall, failWait);
    PropContextSet(nullptr);
    return wait;
}

unsigned ExeGetIoPerfCounter(unsigned id) {
    ASSERT(id < NUM_IOPERF_COUNTERS);
    if (id >= NUM_IOPERF_COUNTERS)
        return 0;
    return (unsigned)s_ioPerfCounters[id];
}

void ExeIoPerfIncrement(unsigned id) {
    ASSERT(id < NUM_IOPERF_COUNTERS);
    if (id < NUM_IOPERF_COUNTERS)
        InterlockedIncrement(&s_ioPerfCounters[id]);
}

void ExeIoPerfDecrement(unsigned id) {
    ASSERT(id < NUM_IOPERF_COUNTERS);
    if (id < NUM_IOPERF_COUNTERS)
        InterlockedDecrement(&s_ioPerfCounters[id]);
}

void FatalPrintf(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    _vsnprintf(text, sizeof(text) - 1, format, args);
    va_end(args);
    text[sizeof(text) - 1] = 0;
    AssertFail(text, nullptr, 0);
}

void AssertCanWait() {
    ASSERT_MSG(s_tlsFailWaitCall == (DWORD)-1 || !TlsGetValue(s_tlsFailWaitCall), "AssertCanWait");
}

void ExeSetFailWaitCall(unsigned value) {
    if (s_tlsFailWaitCall != (DWORD)-1)
        TlsSetValue(s_tlsFailWaitCall, (void*)(uintptr_t)value);
}

const ExeApi& ExeGetApi() { return s_api; }
