// Disk files of the executable layer.  A file is opened once; reads, writes,
// flushes and markers are either done at once on the caller's thread or
// queued to the two worker threads, which run the operations of one file in
// queue order (those of different files in parallel) and call the file's
// notify procedure on the worker when each is done.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/w9x/w9xqueue.h"   // IoOp, IO_OP_*, IO_FILE_DONT_TRUNCATE

enum : unsigned {
    // ExeFileOpen flags.
    EXE_FILE_OPEN_WRITABLE = 0x1,       // must be writable: no read-only fallback
    EXE_FILE_OPEN_NO_CREATE = 0x4,      // never create a missing file
    EXE_FILE_OPEN_READ_ONLY = 0x8,      // open for reading only (not with WRITABLE)

    // ExeFileRead and ExeFileWrite flags.
    EXE_IO_NOTIFY = 0x1,                // call the notify procedure when done
    EXE_IO_IMMEDIATE = 0x2,             // do it now on the caller's thread

    // Error codes of the file operations.
    EXE_FILE_ERROR_NONE = 0,
    EXE_FILE_ERROR_NOT_FOUND = 2,       // also: the path is not a disk file
    EXE_FILE_ERROR_GENERAL = 3,         // path not found, network, short write, any unmapped error
    EXE_FILE_ERROR_ACCESS = 4,          // access denied, or the file exists
    EXE_FILE_ERROR_SHARING = 5,         // sharing violation (or opened read-only on request)
};

// Opens a disk file by its full path.  Returns null and the error code on
// failure.  On success *error is 0 after a read-write open; after a read-only
// open it tells why the file is not writable (EXE_FILE_ERROR_SHARING when
// EXE_FILE_OPEN_READ_ONLY asked for it, else the error of the read-write
// attempt).  size and lastWriteTime (a file time) may be null.
W9xFile* ExeFileOpen(const wchar_t* fullPath, ExeFileNotifyProc notifyProc, unsigned* error,
                     unsigned flags, uintptr_t userWord, uint64_t* size, uint64_t* lastWriteTime);
// Unless size is IO_FILE_DONT_TRUNCATE, sets the end of the file there at
// once; then drops the caller's reference.  Operations still queued keep the
// file open and run afterwards.
void ExeFileClose(W9xFile* file, uint64_t size);

// Queued (the default): returns the operation id; the buffer must stay valid
// until the operation has run (its notify, or ExeIoWait returning true).  The
// record's rw.result holds the error code.
// EXE_IO_IMMEDIATE: done before the call returns, after any queued operation
// of the file that is running at that moment; returns 0 when the whole count
// was transferred, else the error code.
// A read past the end of the file fills the missing bytes with zeros; that is
// not an error.
unsigned ExeFileRead(W9xFile* file, uint64_t offset, void* buffer, unsigned bytes, unsigned flags,
                     unsigned param);
unsigned ExeFileWrite(W9xFile* file, uint64_t offset, const void* buffer, unsigned bytes,
                      unsigned flags, unsigned param);
// Queued flush, with truncation at truncateSize unless it is
// IO_FILE_DONT_TRUNCATE; the record's flush.result holds the error code.
unsigned ExeFileFlush(W9xFile* file, unsigned notify, uint64_t truncateSize, unsigned param);
// Queued no-op: its notify comes after every earlier operation of the file.
unsigned ExeIoQueueMarker(W9xFile* file, unsigned notify, unsigned param);
// True when the operation is no longer queued or running; time-out 0 only
// tests.  Waiting (a non-zero time-out) is not allowed in a notify procedure.
bool ExeIoWait(W9xFile* file, unsigned opId, unsigned timeoutMs);
// Deletes a disk file at once.
bool ExeFileDelete(const wchar_t* path);

// The operation record behind the `record` argument of a notify procedure
// (which points at its `param` field).
inline const IoOp* ExeIoOpFromRecord(const void* record) {
    return (const IoOp*)((const char*)record - offsetof(IoOp, param));
}

// File error code (EXE_FILE_ERROR_*) of a system error number; an unexpected
// one is logged and gives EXE_FILE_ERROR_GENERAL.
unsigned ExeFileMapError(unsigned long error);

// Fault injection for tests.  While a hook is set, every write, flush and
// marker of a file (queued or immediate) asks it first what to do:
//   EXE_IO_FAULT_RUN   run it as usual;
//   EXE_IO_FAULT_STOP  do not run it and report nothing, as if the process
//                      had stopped before it (waiters are still released);
//   EXE_IO_FAULT_FAIL  do not run it; it fails (EXE_FILE_ERROR_GENERAL) and
//                      is reported as usual;
//   EXE_IO_FAULT_TEAR  write only the first *bytes bytes (the hook lowers
//                      the count) and report nothing.
// The hook runs on the worker (or the caller for an immediate operation)
// with the file's own lock held; kind is IO_OP_*.  Reads are never asked.
enum : unsigned {
    EXE_IO_FAULT_RUN = 0,
    EXE_IO_FAULT_STOP = 1,
    EXE_IO_FAULT_FAIL = 2,
    EXE_IO_FAULT_TEAR = 3,
};
typedef unsigned (*ExeIoFaultProc)(void* param, W9xFile* file, unsigned kind, uint64_t offset,
                                   unsigned* bytes);
// Null removes the hook.
void ExeIoSetFaultHook(ExeIoFaultProc proc, void* param);
// What the hook says of an operation (EXE_IO_FAULT_RUN without a hook).
unsigned ExeIoFaultQuery(W9xFile* file, unsigned kind, uint64_t offset, unsigned* bytes);
