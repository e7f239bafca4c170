// File slots of the worker back end: the disk-file object and what a worker
// (or the caller, for the immediate forms) does with each kind of operation.
#include "base/os/win32/exe/w9x/w9xint.h"

#include <windows.h>
#include <string.h>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exeio.h"
#include "base/os/win32/exe/w9x/w9xqueue.h"
#include "base/os/win32/osansi.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"

// The notify procedure receives the record from `param` on: callers read it
// through ExeIoOpFromRecord.
static_assert(offsetof(IoOp, id) == offsetof(IoOp, param) + 4, "record layout");

// A disk file.  One reference belongs to the owner from the open until
// ExeFileClose; every queued operation holds one more until it has run.
class W9xFile : public CRefObject, public W9xQueueTarget {
public:
    W9xFile(HANDLE handle, HANDLE turnEvent, ExeFileNotifyProc notify, uintptr_t userWord)
        : m_handle(handle), m_notify(notify), m_userWord(userWord), m_turnEvent(turnEvent) {
        InitializeCriticalSection(&m_lock);
    }
    ~W9xFile() override {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        CloseHandle(m_turnEvent);
        DeleteCriticalSection(&m_lock);
    }

    void QueueAddRef() override { AddRef(); }
    void QueueRelease() override { Release(); }
    void QueueRunOp(IoOp* op, CRITICAL_SECTION* workerLock, unsigned id) override;
    void QueueFreeOp(IoOp* op) override { FREE(op); }

    unsigned Read(uint64_t offset, void* buffer, unsigned bytes);
    unsigned Write(uint64_t offset, const void* buffer, unsigned bytes);
    unsigned Truncate(uint64_t size);
    unsigned Flush(uint64_t truncateSize);

    CRITICAL_SECTION m_lock;    // serializes the operations of this file
    HANDLE m_handle;
    ExeFileNotifyProc m_notify;
    uintptr_t m_userWord;

    // Completions of one file run in queue order although two workers share
    // its operations: each queued run takes a turn number under m_lock and
    // waits, after leaving m_lock, until every earlier run has completed.
    unsigned m_runTurn = 0;             // next turn to hand out (under m_lock)
    volatile LONG m_doneTurn = 0;       // runs completed
    HANDLE m_turnEvent;                 // auto reset: a run completed
};

namespace {


// The last system error, never NO_ERROR (for calls that failed without one).
DWORD LastError(DWORD fallback) {
    DWORD error = GetLastError();
    return error ? error : fallback;
}

// Moves the file pointer; the system error, or NO_ERROR.
DWORD Seek(HANDLE handle, uint64_t offset) {
    LONG high = (LONG)(offset >> 32);
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(handle, (LONG)(DWORD)offset, &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER)
        return GetLastError();     // NO_ERROR: the position really is 0xFFFFFFFF
    return NO_ERROR;
}

// A full disk ends the program: the archive cannot be kept consistent.
void DiskFull() {
    MessageBoxW(nullptr, L"Disk full!", L"Error", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    RtlSetShuttingDown();
    ExitProcess(1);
}

// Open error of a path: a directory is "not a disk file", as devices are.
unsigned OpenError(const wchar_t* path) {
    DWORD error = GetLastError();
    unsigned code = ExeFileMapError(error);
    if (code == EXE_FILE_ERROR_ACCESS) {
        DWORD attributes = OsGetFileAttributes(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            code = EXE_FILE_ERROR_NOT_FOUND;
    }
    return code;
}

HANDLE OpenHandle(const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                  DWORD attributes, unsigned* error) {
    HANDLE handle = OsCreateFile(path, access, share, nullptr, disposition, attributes, nullptr);
    *error = handle == INVALID_HANDLE_VALUE ? OpenError(path) : EXE_FILE_ERROR_NONE;
    return handle;
}

// Checks the opened handle, reads the wanted values and makes the object;
// *error is changed only on failure.
W9xFile* FinishOpen(HANDLE handle, ExeFileNotifyProc notify, unsigned* error, uintptr_t userWord,
                    uint64_t* size, uint64_t* lastWriteTime) {
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        *error = EXE_FILE_ERROR_NOT_FOUND;
        return nullptr;
    }
    if (size) {
        DWORD high = 0;
        SetLastError(NO_ERROR);
        DWORD low = GetFileSize(handle, &high);
        DWORD sizeError = low == INVALID_FILE_SIZE ? GetLastError() : NO_ERROR;
        if (sizeError) {
            CloseHandle(handle);
            *error = ExeFileMapError(sizeError);
            return nullptr;
        }
        *size = ((uint64_t)high << 32) | low;
    }
    if (lastWriteTime) {
        FILETIME time;
        if (GetFileTime(handle, nullptr, nullptr, &time))
            *lastWriteTime = ((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime;
        else
            *lastWriteTime = 0;
    }

    void* block = ALLOC(sizeof(W9xFile), 0);
    if (!block) {
        CloseHandle(handle);
        *error = EXE_FILE_ERROR_GENERAL;
        return nullptr;
    }
    HANDLE turnEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT(turnEvent);
    if (!turnEvent) {
        FREE(block);
        CloseHandle(handle);
        *error = EXE_FILE_ERROR_GENERAL;
        return nullptr;
    }
    W9xFile* file = new (block) W9xFile(handle, turnEvent, notify, userWord);
    file->AddRef();
    return file;
}

IoOp* NewOp(unsigned kind, unsigned notify, unsigned param) {
    IoOp* op = (IoOp*)ALLOC(sizeof(IoOp), MEM_FLAG_ZERO);
    if (op) {
        op->kind = kind;
        op->notify = notify;
        op->param = param;
    }
    return op;
}

}  // namespace

// ---- the work of one operation (the caller holds m_lock) ----------------------------
// Every byte the read did not deliver is zero: past the end of the file that
// is the result, after a failure it keeps the caller from using stale data.
unsigned W9xFile::Read(uint64_t offset, void* buffer, unsigned bytes) {
    DWORD done = 0;
    DWORD error = Seek(m_handle, offset);
    if (!error && !ReadFile(m_handle, buffer, bytes, &done, nullptr))
        error = LastError(ERROR_READ_FAULT);
    if (done < bytes)
        memset((char*)buffer + done, 0, bytes - done);
    if (!error)
        return EXE_FILE_ERROR_NONE;
    LogMsg(LOG_SEVERITY_WARNING, "File: read of %u bytes at %I64u failed [%#x]", bytes, offset,
           (unsigned)error);
    return ExeFileMapError(error);
}

// A write that failed or came out short is an error: the caller must know
// that its data is not in the file.
unsigned W9xFile::Write(uint64_t offset, const void* buffer, unsigned bytes) {
    DWORD done = 0;
    DWORD error = Seek(m_handle, offset);
    if (!error && !WriteFile(m_handle, buffer, bytes, &done, nullptr)) {
        error = LastError(ERROR_WRITE_FAULT);
        if (error == ERROR_DISK_FULL)
            DiskFull();
    }
    if (!error && done != bytes) {
        LogMsg(LOG_SEVERITY_WARNING, "File: wrote %u of %u bytes at %I64u", (unsigned)done, bytes,
               offset);
        return EXE_FILE_ERROR_GENERAL;
    }
    if (!error)
        return EXE_FILE_ERROR_NONE;
    LogMsg(LOG_SEVERITY_WARNING, "File: write of %u bytes at %I64u failed [%#x]", bytes, offset,
           (unsigned)error);
    return ExeFileMapError(error);
}

// Sets the end of the file; never at another place than the one asked for.
unsigned W9xFile::Truncate(uint64_t size) {
    DWORD error = Seek(m_handle, size);
    if (!error && !SetEndOfFile(m_handle))
        error = LastError(ERROR_WRITE_FAULT);
    if (!error)
        return EXE_FILE_ERROR_NONE;
    LogMsg(LOG_SEVERITY_WARNING, "File: setting the size to %I64u failed [%#x]", size,
           (unsigned)error);
    return ExeFileMapError(error);
}

unsigned W9xFile::Flush(uint64_t truncateSize) {
    unsigned result = EXE_FILE_ERROR_NONE;
    if (truncateSize != IO_FILE_DONT_TRUNCATE)
        result = Truncate(truncateSize);
    if (!FlushFileBuffers(m_handle)) {
        unsigned flushResult = ExeFileMapError(LastError(ERROR_WRITE_FAULT));
        if (!result)
            result = flushResult;
    }
    return result;
}

void W9xFile::QueueRunOp(IoOp* op, CRITICAL_SECTION* workerLock, unsigned id) {
    EnterCriticalSection(&m_lock);
    LeaveCriticalSection(workerLock);
    unsigned turn = m_runTurn++;
    // Tests may stop, fail or tear the operation (ExeIoSetFaultHook).
    unsigned fault = EXE_IO_FAULT_RUN;
    if (op->kind != IO_OP_READ) {
        unsigned bytes = op->kind == IO_OP_WRITE ? op->rw.bytes : 0;
        fault = ExeIoFaultQuery(this, op->kind, op->kind == IO_OP_WRITE ? op->rw.offset : 0, &bytes);
        if (fault == EXE_IO_FAULT_TEAR && op->kind == IO_OP_WRITE && bytes < op->rw.bytes)
            Write(op->rw.offset, op->rw.buffer, bytes);
        if (fault == EXE_IO_FAULT_FAIL) {
            if (op->kind == IO_OP_WRITE)
                op->rw.result = EXE_FILE_ERROR_GENERAL;
            else if (op->kind == IO_OP_FLUSH)
                op->flush.result = EXE_FILE_ERROR_GENERAL;
        }
    }
    if (fault == EXE_IO_FAULT_RUN) {
        switch (op->kind) {
        case IO_OP_FLUSH:
            op->flush.result = Flush(op->flush.truncateSize);
            break;
        case IO_OP_READ:
            op->rw.result = Read(op->rw.offset, op->rw.buffer, op->rw.bytes);
            break;
        case IO_OP_MARKER:
            break;
        case IO_OP_WRITE:
            op->rw.result = Write(op->rw.offset, op->rw.buffer, op->rw.bytes);
            break;
        default:
            ASSERT_MSG(false, "No valid case for switch variable 'op->kind'");
            break;
        }
    }
    LeaveCriticalSection(&m_lock);

    // The other worker may still be completing the previous operation of this
    // file: a marker's completion must not overtake the write before it.  The
    // time-out only re-checks, in case a wake-up went to another waiter.
    while ((unsigned)InterlockedCompareExchange(&m_doneTurn, 0, 0) != turn)
        WaitForSingleObject(m_turnEvent, 10);
    bool silent = fault == EXE_IO_FAULT_STOP || fault == EXE_IO_FAULT_TEAR;
    if (op->notify && m_notify && !silent) {
        op->id = id;
        m_notify(this, op->kind, &op->param, &m_userWord);
    }
    InterlockedIncrement(&m_doneTurn);
    SetEvent(m_turnEvent);
}

// ---- table slots ----------------------------------------------------------------------
W9xFile* W9xFileOpen(const wchar_t* fullPath, ExeFileNotifyProc notify, unsigned* error,
                     unsigned flags, uintptr_t userWord, uint64_t* size, uint64_t* lastWriteTime) {
    const unsigned FLAGS = EXE_FILE_OPEN_WRITABLE | EXE_FILE_OPEN_READ_ONLY;
    ASSERT_MSG((flags & FLAGS) != FLAGS, "(flags & FLAGS) != FLAGS");
    ASSERT(fullPath);
    ASSERT(error);
    if (!error)
        return nullptr;
    if ((flags & FLAGS) == FLAGS || !fullPath) {
        *error = EXE_FILE_ERROR_GENERAL;
        return nullptr;
    }

    HANDLE handle = INVALID_HANDLE_VALUE;
    if (flags & EXE_FILE_OPEN_READ_ONLY) {
        *error = EXE_FILE_ERROR_SHARING;
    } else {
        bool create = (flags & EXE_FILE_OPEN_WRITABLE) && !(flags & EXE_FILE_OPEN_NO_CREATE);
        handle = OpenHandle(fullPath, GENERIC_READ | GENERIC_WRITE, 0,
                            create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, error);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        if (flags & EXE_FILE_OPEN_WRITABLE)
            return nullptr;
        unsigned readError;
        handle = OpenHandle(fullPath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, &readError);
        if (handle == INVALID_HANDLE_VALUE) {
            *error = readError;
            return nullptr;
        }
    }
    return FinishOpen(handle, notify, error, userWord, size, lastWriteTime);
}

W9xFile* W9xFileOpenEx(const wchar_t* fullPath, ExeFileNotifyProc notify, unsigned* error,
                       unsigned access, unsigned share, unsigned disposition, unsigned attributes,
                       uintptr_t userWord, uint64_t* size, uint64_t* lastWriteTime) {
    ASSERT(fullPath);
    ASSERT(error);
    if (!error)
        return nullptr;
    if (!fullPath) {
        *error = EXE_FILE_ERROR_GENERAL;
        return nullptr;
    }
    HANDLE handle = OpenHandle(fullPath, access, share, disposition, attributes, error);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    return FinishOpen(handle, notify, error, userWord, size, lastWriteTime);
}

W9xQueueTarget* W9xFileQueueTarget(W9xFile* file) {
    return file;
}

void W9xFileClose(W9xFile* file, uint64_t size) {
    ASSERT(file);
    if (!file)
        return;
    if (size != IO_FILE_DONT_TRUNCATE) {
        EnterCriticalSection(&file->m_lock);
        file->Truncate(size);
        LeaveCriticalSection(&file->m_lock);
    }
    W9xQueueRelease(file);
}

unsigned W9xFileRead(W9xFile* file, uint64_t offset, void* buffer, unsigned bytes, unsigned flags,
                     unsigned param) {
    if (flags & EXE_IO_IMMEDIATE) {
        // Under the file's lock, so that a queued operation running on a
        // worker cannot move the file pointer between the seek and the read.
        EnterCriticalSection(&file->m_lock);
        unsigned result = file->Read(offset, buffer, bytes);
        LeaveCriticalSection(&file->m_lock);
        return result;
    }
    IoOp* op = NewOp(IO_OP_READ, flags & EXE_IO_NOTIFY, param);
    if (!op)
        return 0;
    op->rw.offset = offset;
    op->rw.buffer = buffer;
    op->rw.bytes = bytes;
    return W9xQueueOp(file, op);
}

unsigned W9xFileWrite(W9xFile* file, uint64_t offset, const void* buffer, unsigned bytes,
                      unsigned flags, unsigned param) {
    if (flags & EXE_IO_IMMEDIATE) {
        EnterCriticalSection(&file->m_lock);
        unsigned partial = bytes;
        unsigned fault = ExeIoFaultQuery(file, IO_OP_WRITE, offset, &partial);
        unsigned result;
        if (fault == EXE_IO_FAULT_RUN)
            result = file->Write(offset, buffer, bytes);
        else {
            if (fault == EXE_IO_FAULT_TEAR && partial < bytes)
                file->Write(offset, buffer, partial);
            result = EXE_FILE_ERROR_GENERAL;
        }
        LeaveCriticalSection(&file->m_lock);
        return result;
    }
    IoOp* op = NewOp(IO_OP_WRITE, flags & EXE_IO_NOTIFY, param);
    if (!op)
        return 0;
    op->rw.offset = offset;
    op->rw.buffer = const_cast<void*>(buffer);
    op->rw.bytes = bytes;
    return W9xQueueOp(file, op);
}

unsigned W9xFileFlush(W9xFile* file, unsigned notify, uint64_t truncateSize, unsigned param) {
    ASSERT(file);
    if (!file)
        return 0;
    IoOp* op = NewOp(IO_OP_FLUSH, notify, param);
    if (!op)
        return 0;
    op->flush.truncateSize = truncateSize;
    return W9xQueueOp(file, op);
}

unsigned W9xFileMarker(W9xFile* file, unsigned notify, unsigned param) {
    ASSERT(file);
    if (!file)
        return 0;
    IoOp* op = NewOp(IO_OP_MARKER, notify, param);
    if (!op)
        return 0;
    return W9xQueueOp(file, op);
}

bool W9xFileSetTime(W9xFile* file, uint64_t lastWriteTime) {
    ASSERT(file);
    if (!file)
        return false;
    FILETIME time;
    time.dwLowDateTime = (DWORD)lastWriteTime;
    time.dwHighDateTime = (DWORD)(lastWriteTime >> 32);
    EnterCriticalSection(&file->m_lock);
    BOOL ok = SetFileTime(file->m_handle, nullptr, nullptr, &time);
    DWORD error = ok ? NO_ERROR : GetLastError();
    LeaveCriticalSection(&file->m_lock);
    if (!ok)
        LogMsg(LOG_SEVERITY_WARNING, "File: SetFileTime failed [%#x]", (unsigned)error);
    return ok != FALSE;
}

// Error code of a system error number.
unsigned ExeFileMapError(unsigned long error) {
    switch (error) {
    case NO_ERROR:
        return EXE_FILE_ERROR_NONE;
    case ERROR_FILE_NOT_FOUND:
        return EXE_FILE_ERROR_NOT_FOUND;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_HOST_UNREACHABLE:
    case ERROR_CANT_ACCESS_DOMAIN_INFO:
        return EXE_FILE_ERROR_GENERAL;
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EXE_FILE_ERROR_ACCESS;
    case ERROR_SHARING_VIOLATION:
        return EXE_FILE_ERROR_SHARING;
    default:
        LogMsg(LOG_SEVERITY_NOTE, "Unexpected Win32 error [%#x]", (unsigned)error);
        return EXE_FILE_ERROR_GENERAL;
    }
}
