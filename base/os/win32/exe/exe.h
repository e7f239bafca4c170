// The executable layer: the program's door to the operating system's threads,
// files and sockets.  Program entry, worker start-up, idle procedures, the
// main wait, the shutdown signal and the I/O performance counters.
#pragma once
#include <stdint.h>

// The program's main routine, run after every static initializer.  Returns
// the process exit code (0).
int program_main();

// The client's start-up and shut-down sequences, which program_main runs on
// the main thread around its main wait.  The program that links the
// platform layer provides them (qv/main/maincli).
// Creates the one event context of the run (or ends the program early).
void ProgramStartup();
// Runs after the main wait has ended.
void ProgramShutdown();

// Starts the worker back end (both "W9xWorker" threads) when it is not yet
// running.  The first call registers the layer's exit procedure, which at
// process exit drains the worker queue and stops every thread of the layer.
void ExeApiInitialize();

// Ends the main wait (also when called before it: the signal stays set).
void ExeShutdownSignal();
// Main thread only, once: wakes a worker, then blocks until ExeShutdownSignal.
void ExeMainWait();
// Suspends the calling thread for the given milliseconds.
void ExeSleep(unsigned ms);

// Idle procedure: (now in ms, worker number 1 or 2) -> ms until it wants to
// run again (0 = at once, EXE_IDLE_NO_LIMIT = not before new work arrives).
// Idle procedures run one at a time, always on a worker thread, with no
// property context current on entry; they may block.
enum : unsigned { EXE_IDLE_NO_LIMIT = 0xFFFFFFFF };
typedef unsigned (*ExeIdleProc)(unsigned nowMs, unsigned worker);
// Both may be called from any thread, also from inside an idle procedure; a
// change takes effect from the next idle pass.
void ExeTimerRegisterProc(ExeIdleProc proc);
void ExeTimerUnregisterProc(ExeIdleProc proc);
// One idle pass: calls every registered idle procedure once and returns the
// smallest wait they asked for (EXE_IDLE_NO_LIMIT when there are none).
unsigned ExeRunIdleProcs(unsigned nowMs, unsigned worker);

// I/O performance counters (changed only with interlocked operations).
enum : unsigned {
    NUM_IOPERF_COUNTERS = 17,
    IOPERF_THREADS_RUNNING = 1,
    IOPERF_THREADS_STARTED = 2,
    IOPERF_LOOKUPS_RUNNING = 14,
    IOPERF_LOOKUPS_STARTED = 15,
};
unsigned ExeGetIoPerfCounter(unsigned id);
void ExeIoPerfIncrement(unsigned id);
void ExeIoPerfDecrement(unsigned id);

// Formats a narrow message (256 characters) and reports it as a failed
// assertion without source position: for failures the layer cannot survive.
void FatalPrintf(const char* format, ...);

// Fails the assertion "AssertCanWait" when the calling thread must not block
// (a worker thread outside its idle procedures: file completion procedures).
void AssertCanWait();
// Marks the calling thread as one that must not block (1) or may block (0).
void ExeSetFailWaitCall(unsigned value);

// Fails the assertion "!s_idleProcs.Count()" when an idle procedure is still
// registered (checked when the timer service stops at exit).
void ExeAssertNoIdleProcs();
