// Disk-file wrappers of the executable layer: argument checks, then the file
// slots of the operation table.
#include "base/os/win32/exe/exeio.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/str.h"

// Checks the arguments of disk-file calls, then forwards them through the table that ExeGetApi
// returns. Opening also starts the worker back end, so the calls that take a file rely on an
// earlier open having done that. Flush and marker calls hand their arguments on as they are. A
// separate process-wide hook, kept under its own lock, lets tests choose the outcome of an
// operation.
W9xFile* ExeFileOpen(const wchar_t* fullPath, ExeFileNotifyProc notifyProc, unsigned* error,
                     unsigned flags, uintptr_t userWord, uint64_t* size, uint64_t* lastWriteTime) {
    ASSERT(fullPath);
    ASSERT(notifyProc);
    ASSERT(error);
    if (!error)
        return nullptr;
    *error = EXE_FILE_ERROR_GENERAL;
    // The general error is already stored, so this and the later early returns need not set it.
    if (!fullPath || !notifyProc)
        return nullptr;

    // Only full paths: the open must not depend on the current directory.
    wchar_t temp[PATH_CHARS];
    bool full = PathFromString(temp, fullPath, PATH_CHARS);
    ASSERT_MSG(full, "PathFromString(temp, fullPath, arrsize(temp))");
    if (!full)
        return nullptr;
    ASSERT_MSG(!StrCmpI(fullPath, temp), "!StrCmpI(fullPath, temp)");
    // A path that differs from its converted form by more than case is refused before any worker
    // starts.
    if (StrCmpI(fullPath, temp))
        return nullptr;

    ExeApiInitialize();
    return ExeGetApi().fileOpen(fullPath, notifyProc, error, flags, userWord, size, lastWriteTime);
}

void ExeFileClose(W9xFile* file, uint64_t size) {
    ASSERT(file);
    if (!file)
        return;
    ExeGetApi().fileClose(file, size);
}

// The failure value of a read or write whose arguments are wrong.
static unsigned IoFailure(unsigned flags) {
    // The meaning of the result depends on the flags: a bad call gives an error code with
    // EXE_IO_IMMEDIATE and 0 without it.
    return (flags & EXE_IO_IMMEDIATE) ? (unsigned)EXE_FILE_ERROR_GENERAL : 0u;
}

unsigned ExeFileRead(W9xFile* file, uint64_t offset, void* buffer, unsigned bytes, unsigned flags,
                     unsigned param) {
    ASSERT(file);
    ASSERT(buffer);
    ASSERT(bytes);
    if (!file || !buffer || !bytes)
        return IoFailure(flags);
    return ExeGetApi().fileRead(file, offset, buffer, bytes, flags, param);
}

unsigned ExeFileWrite(W9xFile* file, uint64_t offset, const void* buffer, unsigned bytes,
                      unsigned flags, unsigned param) {
    ASSERT(file);
    ASSERT(buffer);
    ASSERT(bytes);
    if (!file || !buffer || !bytes)
        return IoFailure(flags);
    return ExeGetApi().fileWrite(file, offset, buffer, bytes, flags, param);
}

unsigned ExeFileFlush(W9xFile* file, unsigned notify, uint64_t truncateSize, unsigned param) {
    return ExeGetApi().fileFlush(file, notify, truncateSize, param);
}

unsigned ExeIoQueueMarker(W9xFile* file, unsigned notify, unsigned param) {
    return ExeGetApi().fileMarker(file, notify, param);
}

// A timeout of 0 skips the check, so threads that must not block can still call this.
bool ExeIoWait(W9xFile* file, unsigned opId, unsigned timeoutMs) {
    // A notify procedure runs on a worker that must not block.
    if (timeoutMs)
        AssertCanWait();
    return ExeGetApi().ioWait(file, opId, timeoutMs);
}

bool ExeFileDelete(const wchar_t* path) {
    return PathDeleteFile(path);
}

// ---- fault injection (tests) --------------------------------------------------------
static SRWLOCK s_faultLock = SRWLOCK_INIT;
// Volatile because ExeIoFaultQuery first reads it without the lock.
static ExeIoFaultProc volatile s_faultProc;
static void* s_faultParam;

void ExeIoSetFaultHook(ExeIoFaultProc proc, void* param) {
    AcquireSRWLockExclusive(&s_faultLock);
    // Both fields change under the exclusive lock, so a query never pairs one hook with another's
    // parameter.
    s_faultProc = proc;
    s_faultParam = param;
    ReleaseSRWLockExclusive(&s_faultLock);
}

unsigned ExeIoFaultQuery(W9xFile* file, unsigned kind, uint64_t offset, unsigned* bytes) {
    if (!s_faultProc)   // the common case: no lock
        return EXE_IO_FAULT_RUN;
    AcquireSRWLockShared(&s_faultLock);
    // Tested again because the hook may have been removed before the lock was taken. The shared
    // lock is held during the call, so ExeIoSetFaultHook returns only after running hooks finish;
    // a hook that called it would deadlock.
    unsigned action = s_faultProc ? s_faultProc(s_faultParam, file, kind, offset, bytes)
                                  : (unsigned)EXE_IO_FAULT_RUN;
    ReleaseSRWLockShared(&s_faultLock);
    return action;
}
