// Named threads and the watchdog.
#pragma once
#include <stdint.h>
#include "base/rtl/list.h"

struct ExeThreadRec;
// Thread procedure: receives its record (parameter in rec->param) and
// returns the thread's exit code.
typedef unsigned (*ExeThreadProc)(ExeThreadRec* rec);

// One record per running named thread, listed from creation until its
// procedure returns.
struct ExeThreadRec {
    TLink<ExeThreadRec> link;
    ExeThreadProc proc;
    void* handle;               // the list's own handle of the thread
    void* param;
    wchar_t name[16];           // at most 15 characters, terminated
};
typedef TList<ExeThreadRec> ExeThreadList;

// Starts a named thread (name cut to 15 characters); the caller owns the
// returned handle (closes it or joins it with ThreadJoin).
void* ThreadCreate(ExeThreadProc proc, void* param, const wchar_t* name);
// Waits for the thread without limit and closes the handle.
void ThreadJoin(void* handle);

// Watchdog flags: flags = (flags | setBits) & ~clearBits.  Set bits start the
// watchdog the first time.  Bit 0: write a "Check Deadlock" report while the
// keys D, L, Alt, Shift and Ctrl are held.
enum : unsigned { WATCHDOG_FLAG_KEY_CHORD = 0x1 };
void WatchdogSetFlags(unsigned setBits, unsigned clearBits);
// At process exit: stops the watchdog, then waits (10 ms steps, at most
// 10000 ms) for the named threads to end; reports the ones that remain
// ("Deadlock on shutdown").
void DeadlockWatchStop(unsigned timeoutMs);
