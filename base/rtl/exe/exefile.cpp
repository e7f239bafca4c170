// Storage layer: the open-target table, archives and their open streams,
// stand-alone disk files, locked buffers, the copy throttle and text
// decoding.  Every read and write of a file's data is queued to the worker
// file operations; their completions come back through StorageNotify.
#include "base/rtl/exe/exefile.h"

#include <windows.h>
#include <string.h>
#include <algorithm>
#include <new>

#include "base/compress/cmpapi.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exeio.h"
#include "base/rtl/exe/archive.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

// Disk errors come from the worker file operations' mapping.
static_assert((unsigned)STORAGE_ERROR_NOT_FOUND == (unsigned)EXE_FILE_ERROR_NOT_FOUND &&
                  (unsigned)STORAGE_ERROR_GENERAL == (unsigned)EXE_FILE_ERROR_GENERAL &&
                  (unsigned)STORAGE_ERROR_ACCESS == (unsigned)EXE_FILE_ERROR_ACCESS &&
                  (unsigned)STORAGE_ERROR_SHARING == (unsigned)EXE_FILE_ERROR_SHARING,
              "storage and file error codes agree");
static_assert((unsigned)ARCHIVE_IO_FLUSH == (unsigned)IO_OP_FLUSH &&
                  (unsigned)ARCHIVE_IO_MARKER == (unsigned)IO_OP_MARKER &&
                  (unsigned)ARCHIVE_IO_WRITE == (unsigned)IO_OP_WRITE,
              "archive and worker operation codes agree");

class CIoTarget;

namespace {

// ---- Buffers ----------------------------------------------------------------
// One heap block: this header, the bytes, then two zero bytes so that text
// data is terminated.  References: the file whose current buffer it is, every
// operation in flight, and the lock holders together (the first lock takes a
// reference, the last unlock drops it).

enum : unsigned {
    OP_READY = 0,
    OP_READING = 1,
    OP_WRITING = 2,
};

const uint32_t BUFFER_MAGIC = 0x46554258;    // "XBUF"

struct CIoBuffer {
    uint32_t magic;
    volatile long m_refCount;
    uint32_t m_totalBytes;      // size of the bytes
    uint32_t m_crc;             // CRC expected of the read in flight (0: no check)
    W9xFile* m_conn;            // platform file of the operation in flight
    CIoTarget* owner;           // the target of the operation in flight (a reference)
    unsigned m_ioId;
    unsigned m_lockCount;       // under the exefile lock
    uint16_t extraBytes;        // trailer at the end of the bytes
    uint8_t failed;             // the read failed or the stream is corrupt
    uint8_t m_op;               // OP_*
    uint32_t reserved;
};
static_assert(sizeof(CIoBuffer) % 8 == 0, "buffer data stays aligned");

// Operation parameter: tell the operation's target its code.
const unsigned PARAM_NOTIFY_TARGET = 0x1;

// Trailer record of a compressed stream: {u16 length 8, u16 type, u32 size}.
const unsigned TRAILER_TYPE_SIZE = 0x8001;
const unsigned TRAILER_SIZE_BYTES = 8;
const unsigned TRAILER_RESERVED_BIT = 0x8000;

CIoBuffer* BufferAlloc(unsigned bytes) {
    CIoBuffer* buffer = (CIoBuffer*)ALLOC(sizeof(CIoBuffer) + (size_t)bytes + 2, 0);
    if (!buffer)
        return nullptr;
    memset(buffer, 0, sizeof(CIoBuffer));
    buffer->magic = BUFFER_MAGIC;
    buffer->m_refCount = 1;
    buffer->m_totalBytes = bytes;
    unsigned char* data = (unsigned char*)(buffer + 1);
    data[bytes] = 0;
    data[bytes + 1] = 0;
    return buffer;
}

inline unsigned char* BufferData(CIoBuffer* buffer) {
    return (unsigned char*)(buffer + 1);
}

inline CIoBuffer* BufferFromData(const void* data) {
    return (CIoBuffer*)data - 1;
}

void BufferAddRef(CIoBuffer* buffer) {
    InterlockedIncrement(&buffer->m_refCount);
}

void BufferRelease(CIoBuffer* buffer) {
    if (!InterlockedDecrement(&buffer->m_refCount)) {
        buffer->magic = 0;
        FREE(buffer);
    }
}

// Lock counts change under the exefile lock.
void BufferLock(CIoBuffer* buffer) {
    if (!buffer->m_lockCount++)
        BufferAddRef(buffer);
}

void BufferUnlock(CIoBuffer* buffer) {
    ASSERT(buffer->m_lockCount);
    if (!buffer->m_lockCount)
        return;
    if (!--buffer->m_lockCount)
        BufferRelease(buffer);
}

// Empties a buffer whose data cannot be used (its bytes stay allocated).
void BufferSetFailed(CIoBuffer* buffer) {
    buffer->m_totalBytes = 0;
    buffer->extraBytes = 0;
    buffer->failed = 1;
    if (buffer->m_op != OP_WRITING) {     // never under a write in flight
        BufferData(buffer)[0] = 0;
        BufferData(buffer)[1] = 0;
    }
}

}  // namespace

// ---- I/O targets ------------------------------------------------------------

enum TargetKind : unsigned {
    TARGET_STANDALONE = 0,
    TARGET_ARCHIVE = 1,
};

class CIoTarget : public THashTableNode<CIoTarget, CHashKeyStrI> {
public:
    explicit CIoTarget(TargetKind kind) : m_kind(kind) {}
    virtual ~CIoTarget() {}

    static void* operator new(size_t bytes) { return ALLOC(bytes, 0); }
    static void operator delete(void* block) { FREE(block); }

    // References change under the exefile lock; the last release destroys
    // the target (its queued operations hold references until they report).
    void AddRef() { ++m_refs; }
    void Release() {
        ASSERT(m_refs);
        if (m_refs && !--m_refs)
            delete this;
    }
    // A queued operation whose completion this target is told: while any is
    // outstanding the target holds a reference on itself.
    void IoBegin() {
        if (!m_ioCount++)
            AddRef();
    }
    void IoEnd() {
        ASSERT(m_ioCount);
        if (m_ioCount && !--m_ioCount)
            Release();
    }
    // Told the code of every operation queued with PARAM_NOTIFY_TARGET.
    virtual void OnIoComplete(unsigned code, unsigned result) = 0;

    TargetKind m_kind;
    unsigned m_refs = 1;
    W9xFile* m_conn = nullptr;
    unsigned m_openError = 0;       // why the disk file is read-only (0: read-write)
    unsigned m_ioCount = 0;
    uint64_t m_openSize = 0;        // size when opened
    uint64_t m_changeStamp = 0;
};

namespace {

struct StorageState {
    CRITICAL_SECTION lock;
    THashTable<CIoTarget, CHashKeyStrI> targets;
    uint64_t inFlight = 0;          // bytes of reads and writes started and not completed
    uint64_t throttle = 0;          // 0: off
    StorageState() { InitializeCriticalSection(&lock); }
};

// Never destroyed: handles may still close files while the process exits.
alignas(StorageState) unsigned char s_stateStorage[sizeof(StorageState)];

StorageState& State() {
    static StorageState* s_state = new (s_stateStorage) StorageState;
    return *s_state;
}

class CStorageLock {
public:
    CStorageLock() { EnterCriticalSection(&State().lock); }
    ~CStorageLock() { LeaveCriticalSection(&State().lock); }
    void Leave() { LeaveCriticalSection(&State().lock); }
    void Enter() { EnterCriticalSection(&State().lock); }
};

uint64_t FileTimeNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return ((uint64_t)now.dwHighDateTime << 32) | now.dwLowDateTime;
}

void Touch(CIoTarget* target) {
    uint64_t now = FileTimeNow();
    target->m_changeStamp = now > target->m_changeStamp ? now : target->m_changeStamp + 1;
}

// Holds the caller back while the copy throttle is exceeded.
void WaitThrottle(CStorageLock& lock) {
    StorageState& state = State();
    for (unsigned tries = 0; state.throttle && state.inFlight >= state.throttle; ++tries) {
        lock.Leave();
        ExeSleep(tries ? 1 : 0);
        lock.Enter();
    }
}

int StorageNotify(W9xFile* file, unsigned kind, void* record, uintptr_t* userWord);

// Starts the read or write of the buffer's first bytes at offset; the buffer
// and its owner stay referenced until the operation completes.
void BufferStartIo(CIoBuffer* buffer, CIoTarget* owner, uint64_t offset, unsigned bytes, unsigned param,
                   bool write) {
    BufferAddRef(buffer);
    owner->AddRef();
    buffer->owner = owner;
    buffer->m_conn = owner->m_conn;
    buffer->failed = 0;
    State().inFlight += bytes;
    buffer->m_ioId = write ? ExeFileWrite(owner->m_conn, offset, BufferData(buffer), bytes, EXE_IO_NOTIFY, param)
                           : ExeFileRead(owner->m_conn, offset, BufferData(buffer), bytes, EXE_IO_NOTIFY, param);
    ASSERT_MSG(buffer->m_ioId, "m_ioId");
    if (!buffer->m_ioId) {
        // The workers are gone: nothing will complete.
        State().inFlight -= bytes;
        if (!write)
            BufferSetFailed(buffer);
        buffer->owner = nullptr;
        owner->Release();
        BufferRelease(buffer);
        return;
    }
    buffer->m_op = write ? OP_WRITING : OP_READING;
}

// Starts the read of all the buffer's bytes.
void BufferStartRead(CIoBuffer* buffer, CIoTarget* owner, uint64_t offset, unsigned bytes,
                     unsigned param) {
    ASSERT(buffer->m_op == OP_READY);
    ASSERT(buffer->m_totalBytes == bytes);
    if (buffer->m_op != OP_READY || !bytes)
        return;
    BufferStartIo(buffer, owner, offset, bytes, param, false);
}

// Starts the write of the buffer's first bytes at offset.
void BufferStartWrite(CIoBuffer* buffer, CIoTarget* owner, uint64_t offset, unsigned bytes,
                      unsigned param) {
    ASSERT(buffer->m_op == OP_READY);
    ASSERT(bytes <= buffer->m_totalBytes);
    ASSERT(!buffer->m_crc);
    if (buffer->m_op != OP_READY || bytes > buffer->m_totalBytes || !bytes)
        return;
    BufferStartIo(buffer, owner, offset, bytes, param, true);
}

// Locks the buffer in *slot once no read of it is in flight.  A write that
// replaced the buffer while this waited is followed to the new one.
CIoBuffer* LockLoadedBuffer(CIoBuffer* const* slot, CStorageLock& lock) {
    for (;;) {
        CIoBuffer* buffer = *slot;
        BufferLock(buffer);
        while (buffer->m_op == OP_READING) {
            W9xFile* conn = buffer->m_conn;
            unsigned id = buffer->m_ioId;
            lock.Leave();
            if (ExeIoWait(conn, id, 0xFFFFFFFFu))
                ExeSleep(0);        // done: its completion may still wait for the lock
            lock.Enter();
        }
        if (*slot == buffer)
            return buffer;
        BufferUnlock(buffer);
    }
}

}  // namespace

// ---- Stand-alone files ------------------------------------------------------

namespace {

// A queued write (buffer set) or truncation (buffer null, offset = size).
struct PendingOp {
    TLink<PendingOp> link;
    uint64_t offset;
    unsigned bytes;
    bool flushBeforeIssue;
    CIoBuffer* buffer;      // a reference
};

}  // namespace

class CStandaloneFile : public CIoTarget {
public:
    CStandaloneFile() : CIoTarget(TARGET_STANDALONE) { m_pending.SetLinkOffset(LINK_OFFSET(PendingOp, link)); }
    ~CStandaloneFile() override {
        if (m_buffer)
            BufferRelease(m_buffer);
        if (m_conn) {
            // A plain rewrite shorter than the file left the old tail until now.
            ExeFileClose(m_conn, m_logicalSize < m_highestEnd ? m_logicalSize : IO_FILE_DONT_TRUNCATE);
        }
    }

    void StartLoad();
    void Write(const void* data, unsigned bytes, bool ordered);
    void Queue(uint64_t offset, unsigned bytes, bool flushBeforeIssue, CIoBuffer* buffer);
    void Issue(uint64_t offset, unsigned bytes, CIoBuffer* buffer);
    void IssueFlush(uint64_t truncateSize);
    void OnIoComplete(unsigned code, unsigned result) override;

    CIoBuffer* m_buffer = nullptr;  // the whole content, or null before a read or write
    unsigned m_users = 0;           // StandaloneFileOpen opens not yet released
    unsigned m_lastIoId = 0;        // the operation queued last
    unsigned m_flushCount = 0;
    unsigned m_writeCount = 0;
    TList<PendingOp> m_pending;     // while not empty it holds a reference on the file
    uint64_t m_highestEnd = 0;
    uint64_t m_logicalSize = 0;
};

// Reads the whole file into a new buffer (its size when opened, which must
// fit in 32 bits; the caller checked).
void CStandaloneFile::StartLoad() {
    unsigned bytes = (unsigned)m_logicalSize;
    CIoBuffer* buffer = BufferAlloc(bytes);
    if (!buffer)
        return;
    m_buffer = buffer;
    if (bytes) {
        BufferStartRead(buffer, this, 0, bytes, 0);
        if (buffer->m_op == OP_READING)
            m_lastIoId = buffer->m_ioId;
    }
}

void CStandaloneFile::IssueFlush(uint64_t truncateSize) {
    ++m_flushCount;
    IoBegin();
    unsigned id = ExeFileFlush(m_conn, 1, truncateSize, PARAM_NOTIFY_TARGET);
    if (id) {
        m_lastIoId = id;
    } else {
        --m_flushCount;
        IoEnd();
    }
}

void CStandaloneFile::Issue(uint64_t offset, unsigned bytes, CIoBuffer* buffer) {
    if (!buffer) {
        m_highestEnd = offset;
        IssueFlush(offset);
        return;
    }
    ASSERT(!m_writeCount);
    ++m_writeCount;
    if (m_highestEnd < offset + bytes)
        m_highestEnd = offset + bytes;
    IoBegin();
    BufferStartWrite(buffer, this, offset, bytes, PARAM_NOTIFY_TARGET);
    if (buffer->m_op == OP_WRITING) {
        m_lastIoId = buffer->m_ioId;
    } else {
        --m_writeCount;
        IoEnd();
    }
}

void CStandaloneFile::Queue(uint64_t offset, unsigned bytes, bool flushBeforeIssue, CIoBuffer* buffer) {
    bool truncate = !buffer;
    ASSERT_MSG(!truncate || (!bytes && !flushBeforeIssue), "!truncate || (!bytes && !flushBeforeIssue)");
    bool idle = !m_flushCount && !m_writeCount && m_pending.IsEmpty();
    if (idle && (truncate || !flushBeforeIssue)) {
        Issue(offset, bytes, buffer);
        return;
    }
    PendingOp* op = (PendingOp*)ALLOC(sizeof(PendingOp), MEM_FLAG_ZERO);
    if (!op)
        return;
    new (&op->link) TLink<PendingOp>;
    op->offset = offset;
    op->bytes = bytes;
    op->flushBeforeIssue = flushBeforeIssue;
    op->buffer = buffer;
    if (buffer)
        BufferAddRef(buffer);
    if (m_pending.IsEmpty())
        AddRef();
    m_pending.LinkTail(op);
    if (flushBeforeIssue && idle)
        IssueFlush(IO_FILE_DONT_TRUNCATE);
}

void CStandaloneFile::OnIoComplete(unsigned code, unsigned result) {
    if (code == IO_OP_FLUSH) {
        ASSERT(m_flushCount);
        if (m_flushCount)
            --m_flushCount;
    } else if (code == IO_OP_WRITE) {
        ASSERT(m_writeCount);
        if (m_writeCount)
            --m_writeCount;
    }
    if (result)
        LogMsgW(LOG_SEVERITY_WARNING, L"File: write of '%s' failed (%u)", GetString(), result);
    if (PendingOp* head = m_pending.Head()) {
        if (code == IO_OP_WRITE && head->flushBeforeIssue) {
            head->flushBeforeIssue = false;
            IssueFlush(IO_FILE_DONT_TRUNCATE);
        } else if (!m_flushCount && !m_writeCount) {
            m_pending.Unlink(head);
            Issue(head->offset, head->bytes, head->buffer);
            if (head->buffer)
                BufferRelease(head->buffer);
            FREE(head);
            if (m_pending.IsEmpty())
                Release();      // the operation just issued (or this one) keeps the file alive
        }
    }
    IoEnd();
}

void CStandaloneFile::Write(const void* data, unsigned bytes, bool ordered) {
    CIoBuffer* buffer = BufferAlloc(bytes);
    if (!buffer)
        return;
    if (bytes)
        memcpy(BufferData(buffer), data, bytes);
    if (m_buffer)
        BufferRelease(m_buffer);
    m_buffer = buffer;

    uint64_t oldSize = m_logicalSize;
    if (ordered && bytes != oldSize) {
        if (oldSize >= bytes) {
            // Shrinking: the new content, then the cut.
            if (bytes)
                Queue(0, bytes, false, buffer);
            Queue(bytes, 0, false, nullptr);
        } else {
            // Growing: the new tail reaches the disk before the head is
            // overwritten.
            unsigned head = (unsigned)oldSize;
            CIoBuffer* tempBuffer = BufferAlloc(bytes - head);
            ASSERT(tempBuffer);
            if (tempBuffer) {
                memcpy(BufferData(tempBuffer), (const char*)data + head, bytes - head);
                Queue(oldSize, bytes - head, false, tempBuffer);
                BufferRelease(tempBuffer);
            }
            if (head)
                Queue(0, head, true, buffer);
        }
    } else if (bytes) {
        Queue(0, bytes, false, buffer);
    }
    m_logicalSize = bytes;
    Touch(this);
}

namespace {

// Opens the disk file behind a new target; false with the error.
bool OpenTargetFile(CIoTarget* target, const wchar_t* fullPath, unsigned flags, unsigned* error) {
    unsigned exeFlags = 0;
    if (flags & FILE_OPEN_WRITE)
        exeFlags |= EXE_FILE_OPEN_WRITABLE;
    if (flags & FILE_OPEN_READ_SHARED)
        exeFlags |= EXE_FILE_OPEN_READ_ONLY;
    unsigned openError = 0;
    uint64_t size = 0, writeTime = 0;
    W9xFile* conn = ExeFileOpen(fullPath, StorageNotify, &openError, exeFlags, (uintptr_t)target, &size,
                                &writeTime);
    if (!conn) {
        *error = openError;
        return false;
    }
    target->m_conn = conn;
    target->m_openError = openError;
    target->m_openSize = size;
    target->m_changeStamp = writeTime;
    target->SetString(fullPath);
    *error = openError;
    return true;
}

}  // namespace

CStandaloneFile* StandaloneFileOpen(const wchar_t* fullPath, unsigned flags, unsigned* error) {
    ASSERT(fullPath);
    unsigned localError = 0;
    if (!error)
        error = &localError;
    if (fullPath)
        ASSERT_MSG(*fullPath, "*path");
    if (!fullPath || !*fullPath) {
        *error = STORAGE_ERROR_GENERAL;
        return nullptr;
    }

    CStorageLock lock;
    WaitThrottle(lock);
    StorageState& state = State();
    CStandaloneFile* file;
    if (CIoTarget* target = state.targets.Find(fullPath)) {
        if (target->m_kind != TARGET_STANDALONE) {
            *error = STORAGE_ERROR_SHARING;
            return nullptr;
        }
        if ((flags & FILE_OPEN_WRITE) && target->m_openError) {
            *error = target->m_openError;
            return nullptr;
        }
        file = static_cast<CStandaloneFile*>(target);
        file->AddRef();
    } else {
        file = new CStandaloneFile;
        if (!OpenTargetFile(file, fullPath, flags, error)) {
            file->Release();
            return nullptr;
        }
        file->m_logicalSize = file->m_highestEnd = file->m_openSize;
        state.targets.Add(file);
    }
    ++file->m_users;

    if ((flags & FILE_OPEN_READ) && !file->m_buffer) {
        if (file->m_logicalSize > 0xFFFFFFFFull) {
            // Whole-file reads need a 32-bit size: refuse, never assert on it.
            LogMsgW(LOG_SEVERITY_WARNING, L"File: '%s' is too large to load", fullPath);
            --file->m_users;
            file->Release();
            *error = STORAGE_ERROR_GENERAL;
            return nullptr;
        }
        file->StartLoad();
    }
    return file;
}

bool StandaloneFileIsLoaded(CStandaloneFile* file) {
    ASSERT(file);
    if (!file)
        return false;
    CStorageLock lock;
    return !file->m_buffer || file->m_buffer->m_op != OP_READING;
}

const void* ArchiveFileGetBuffer(CStandaloneFile* file, unsigned* bytes) {
    ASSERT(file);
    ASSERT(bytes);
    if (bytes)
        *bytes = 0;
    if (!file || !bytes)
        return nullptr;
    CStorageLock lock;
    if (!file->m_buffer) {
        // Opened without FILE_OPEN_READ and never written: load it now.
        if (file->m_logicalSize > 0xFFFFFFFFull) {
            LogMsgW(LOG_SEVERITY_WARNING, L"File: '%s' is too large to load", file->GetString());
            return nullptr;
        }
        file->StartLoad();
        if (!file->m_buffer)
            return nullptr;
    }
    CIoBuffer* buffer = LockLoadedBuffer(&file->m_buffer, lock);
    *bytes = buffer->m_totalBytes;
    return BufferData(buffer);
}

void ArchiveFileWriteData(CStandaloneFile* file, const void* buffer, unsigned bytes, bool ordered) {
    ASSERT(file);
    ASSERT(buffer || !bytes);
    if (!file || (!buffer && bytes))
        return;
    CStorageLock lock;
    WaitThrottle(lock);
    ASSERT_MSG(!file->m_openError, "writable");
    if (file->m_openError)
        return;
    file->Write(buffer, bytes, ordered);
}

uint64_t StandaloneFileGetSize(CStandaloneFile* file) {
    ASSERT(file);
    if (!file)
        return 0;
    CStorageLock lock;
    return file->m_openSize;
}

void ArchiveFileRelease(CStandaloneFile* file) {
    ASSERT(file);
    if (!file)
        return;
    CStorageLock lock;
    ASSERT(file->m_users);
    if (file->m_users && !--file->m_users) {
        // The last user is gone: its writes reach the disk and the disk file
        // is closed before this returns, as callers that read the file by
        // other means next expect.
        while (file->m_ioCount || !file->m_pending.IsEmpty() ||
               (file->m_buffer && file->m_buffer->m_op != OP_READY)) {
            W9xFile* conn = file->m_conn;
            unsigned id = file->m_lastIoId;
            lock.Leave();
            if (ExeIoWait(conn, id, 0xFFFFFFFFu))
                ExeSleep(0);
            lock.Enter();
            if (file->m_users)
                break;      // opened again meanwhile
        }
        // The worker lets go of the platform file together with releasing
        // the waiters of its last operation: after this wait the close below
        // is the last and shuts the disk file at once.
        if (!file->m_users && file->m_lastIoId) {
            W9xFile* conn = file->m_conn;
            unsigned id = file->m_lastIoId;
            lock.Leave();
            ExeIoWait(conn, id, 0xFFFFFFFFu);
            lock.Enter();
        }
    }
    file->Release();
}

bool StandaloneFileDelete(const wchar_t* fullPath, unsigned* error) {
    ASSERT(fullPath);
    unsigned localError = 0;
    if (!error)
        error = &localError;
    if (!fullPath) {
        *error = STORAGE_ERROR_GENERAL;
        return false;
    }
    CStorageLock lock;
    if (State().targets.Find(fullPath)) {
        *error = STORAGE_ERROR_SHARING;
        return false;
    }
    if (!ExeFileDelete(fullPath)) {
        *error = STORAGE_ERROR_ACCESS;
        return false;
    }
    return true;
}

uint64_t StandaloneFileGetChangeStamp(CStandaloneFile* file) {
    ASSERT(file);
    if (!file)
        return 0;
    CStorageLock lock;
    return file->m_changeStamp;
}

// ---- Archives ---------------------------------------------------------------

class CArchiveFile : public THashTableNode<CArchiveFile, THashKeyVal<unsigned>> {
public:
    CArchiveFile(CArchive* owner, unsigned fileId, unsigned stream)
        : m_owner(owner), m_fileId(fileId), m_stream(stream) {}
    static void* operator new(size_t bytes) { return ALLOC(bytes, 0); }
    static void operator delete(void* block) { FREE(block); }

    unsigned GetUniqueStreamId() const { return GetValue(); }

    unsigned m_refs = 0;            // opens and temporary holds
    unsigned m_set = 0;             // the stream's MFT index is known (in the table)
    CArchive* m_owner;              // each open holds a reference on it
    unsigned m_fileId;
    unsigned m_stream;
    CIoBuffer* buffer = nullptr;    // a reference
};

class CArchive : public CIoTarget {
public:
    CArchive() : CIoTarget(TARGET_ARCHIVE) {}
    ~CArchive() override;
    void OnIoComplete(unsigned code, unsigned result) override {
        if (m_archiveMgr && (code == IO_OP_FLUSH || code == IO_OP_MARKER))
            ArchiveMgrIoComplete(m_archiveMgr, code, result);
        IoEnd();
    }

    CArchiveFile* m_activeFile = nullptr;
    ArchiveMgr* m_archiveMgr = nullptr;
    bool m_writable = false;        // opened with FILE_OPEN_WRITE
    bool m_modified = false;        // written, deleted or linked since opened
    unsigned m_handles = 0;         // ArchiveOpenOrCreate opens not yet released
    THashTable<CArchiveFile, THashKeyVal<unsigned>> m_hashTable;
};

CArchive::~CArchive() {
    if (CArchiveFile* file = m_hashTable.Head()) {
        // Somebody lost an open: name the files in the crash report.
        char text[1024];
        unsigned used = 0;
        text[0] = 0;
        for (; file && used + 32 < sizeof(text); file = m_hashTable.Next(file))
            used += (unsigned)StrPrintfA(text + used, sizeof(text) - used, "File 0x%x:0x%x", file->m_fileId,
                                        file->m_stream);
        CrashTextSection("Open files", text);
        ASSERT_MSG(!m_hashTable.Head(), "!m_hashTable.Head()");
        while ((file = m_hashTable.Head()) != nullptr) {
            m_hashTable.Unlink(file);
            if (file->buffer)
                BufferRelease(file->buffer);
            delete file;
        }
    }
    uint64_t end = m_archiveMgr ? ArchiveMgrClose(m_archiveMgr) : 0;
    if (m_conn)
        ExeFileClose(m_conn, (m_archiveMgr && m_modified) ? end : IO_FILE_DONT_TRUNCATE);
}

namespace {

CArchive* ArchiveOf(void* user) {
    return static_cast<CArchive*>(static_cast<CIoTarget*>(user));
}

// I/O operations of the archive manager (user: the archive).
bool IoRead(void* user, uint64_t offset, void* buffer, unsigned bytes) {
    if (!bytes)
        return true;
    return !ExeFileRead(ArchiveOf(user)->m_conn, offset, buffer, bytes, EXE_IO_IMMEDIATE, 0);
}

void IoReadBuffer(void* user, uint64_t offset, void* data, unsigned bytes) {
    CArchive* archive = ArchiveOf(user);
    bool active = archive->m_activeFile && BufferData(archive->m_activeFile->buffer) == data;
    ASSERT_MSG(active, "archive->m_activeFile && (archive->m_activeFile->buffer == fileBuffer)");
    if (!active)
        return;
    BufferStartRead(archive->m_activeFile->buffer, archive, offset, bytes, 0);
}

void IoWrite(void* user, uint64_t offset, const void* data, unsigned bytes) {
    if (!bytes)
        return;
    CArchive* archive = ArchiveOf(user);
    if (archive->m_activeFile && BufferData(archive->m_activeFile->buffer) == data) {
        BufferStartWrite(archive->m_activeFile->buffer, archive, offset, bytes, 0);
        return;
    }
    CIoBuffer* buffer = BufferAlloc(bytes);
    if (!buffer)
        return;
    memcpy(BufferData(buffer), data, bytes);
    BufferStartWrite(buffer, archive, offset, bytes, 0);
    BufferRelease(buffer);      // the write holds its own reference
}

bool IoWriteSync(void* user, uint64_t offset, const void* data, unsigned bytes) {
    if (!bytes)
        return true;
    return !ExeFileWrite(ArchiveOf(user)->m_conn, offset, data, bytes, EXE_IO_IMMEDIATE, 0);
}

void IoFlush(void* user) {
    CArchive* archive = ArchiveOf(user);
    archive->IoBegin();
    if (!ExeFileFlush(archive->m_conn, 1, IO_FILE_DONT_TRUNCATE, PARAM_NOTIFY_TARGET))
        archive->IoEnd();
}

void IoMarker(void* user) {
    CArchive* archive = ArchiveOf(user);
    archive->IoBegin();
    if (!ExeIoQueueMarker(archive->m_conn, 1, PARAM_NOTIFY_TARGET))
        archive->IoEnd();
}

bool CheckArchive(CArchive* archive) {
    ASSERT(archive);
    return archive && archive->m_archiveMgr;
}

// Changes need a disk file opened for writing.
bool CheckWritable(CArchive* archive) {
    bool writable = !archive->m_openError;
    ASSERT_MSG(writable, "archive writable");
    return writable;
}

CArchiveFile* FindOpenFile(CArchive* archive, unsigned fileId, unsigned stream) {
    unsigned mftIndex = ArchiveMgrFindStream(archive->m_archiveMgr, fileId, stream);
    return mftIndex ? archive->m_hashTable.Find(mftIndex) : nullptr;
}

// Drops one reference of an archive file; the last takes it out.
void ReleaseFile(CArchiveFile* file) {
    ASSERT(file->m_refs);
    if (file->m_refs && --file->m_refs)
        return;
    if (file->m_set)
        file->m_owner->m_hashTable.Unlink(file);
    if (file->buffer)
        BufferRelease(file->buffer);
    delete file;
}

// Opens the stream for reading (an open's references taken): shared when it
// is open already, else its read is started.  Null when it does not exist.
CArchiveFile* OpenStreamForRead(CArchive* archive, unsigned fileId, unsigned stream) {
    unsigned mftIndex, bytes, extraBytes;
    if (!ArchiveMgrGetStreamInfo(archive->m_archiveMgr, fileId, stream, &mftIndex, &bytes, &extraBytes))
        return nullptr;
    CArchiveFile* file = archive->m_hashTable.Find(mftIndex);
    if (!file) {
        CIoBuffer* buffer = BufferAlloc(bytes);
        if (!buffer)
            return nullptr;
        buffer->extraBytes = (uint16_t)extraBytes;
        file = new CArchiveFile(archive, fileId, stream);
        file->m_set = 1;
        file->SetValue(mftIndex);
        file->buffer = buffer;
        archive->m_hashTable.Add(file);
        if (bytes) {
            ASSERT(!archive->m_activeFile);
            archive->m_activeFile = file;
            uint32_t crc = ArchiveMgrReadStream(archive->m_archiveMgr, mftIndex, BufferData(buffer));
            archive->m_activeFile = nullptr;
            if (buffer->m_op == OP_READING)
                buffer->m_crc = crc;
        }
    }
    ++file->m_refs;
    archive->AddRef();
    return file;
}

void CloseStream(CArchive* archive, CArchiveFile* file) {
    ReleaseFile(file);
    archive->Release();
}

// Reports a stream that reads back empty.
void ReportCorrupt(CArchive* archive, CIoBuffer* buffer, unsigned fileId, unsigned stream) {
    LogMsg(LOG_SEVERITY_WARNING, "File 0x%x stream 0x%x is corrupt", fileId, stream);
    BufferSetFailed(buffer);
    if (archive->m_writable && !archive->m_openError)
        ArchiveMgrMarkCorrupt(archive->m_archiveMgr);
}

// Checks the trailer of a locked stream buffer.  Returns false when it is
// corrupt; *expanded receives whether a size record was found.
bool ParseTrailer(const CIoBuffer* buffer, bool* expanded, uint32_t* expandedBytes) {
    *expanded = false;
    unsigned total = buffer->m_totalBytes;
    unsigned extra = buffer->extraBytes;
    if (extra > total)
        return false;
    const unsigned char* data = BufferData(const_cast<CIoBuffer*>(buffer));
    unsigned pos = total - extra;
    while (pos < total) {
        if (total - pos < 4)
            return false;
        unsigned length = data[pos] | (data[pos + 1] << 8);
        unsigned type = data[pos + 2] | (data[pos + 3] << 8);
        if (length < 4 || length > total - pos)
            return false;
        if (type == TRAILER_TYPE_SIZE) {
            if (length != TRAILER_SIZE_BYTES)
                return false;
            *expandedBytes = (uint32_t)data[pos + 4] | ((uint32_t)data[pos + 5] << 8) |
                             ((uint32_t)data[pos + 6] << 16) | ((uint32_t)data[pos + 7] << 24);
            *expanded = true;
        } else if (type & TRAILER_RESERVED_BIT) {
            return false;
        }
        pos += length;
    }
    return true;
}

// Stores a copy of bytes (the last extraBytes a trailer) as the stream of
// dstId in the archive, through a temporary archive file.
void StoreRaw(CArchive* archive, unsigned dstId, unsigned stream, const void* data, unsigned bytes,
              unsigned extraBytes) {
    CArchiveFile* open = FindOpenFile(archive, dstId, stream);
    ASSERT_MSG(!open, "!file");
    CIoBuffer* buffer = BufferAlloc(bytes);
    if (!buffer)
        return;
    memcpy(BufferData(buffer), data, bytes);
    buffer->extraBytes = (uint16_t)extraBytes;
    CArchiveFile* temp = new CArchiveFile(archive, dstId, stream);
    temp->buffer = buffer;
    archive->m_modified = true;
    Touch(archive);
    ASSERT(!archive->m_activeFile);
    archive->m_activeFile = temp;
    ArchiveMgrWriteStream(archive->m_archiveMgr, dstId, stream, BufferData(buffer), bytes, extraBytes);
    archive->m_activeFile = nullptr;
    BufferRelease(buffer);      // the write holds its own reference
    delete temp;
}

// Copies the stored bytes of a stream of src into dst as (dstId, stream).
// False when the stream is missing, empty or corrupt.
bool CopyStreamRaw(CArchive* src, unsigned fileId, unsigned stream, CArchive* dst, unsigned dstId,
                   CStorageLock& lock) {
    CArchiveFile* file = OpenStreamForRead(src, fileId, stream);
    if (!file)
        return false;
    CIoBuffer* buffer = LockLoadedBuffer(&file->buffer, lock);
    bool copy = !buffer->failed && buffer->m_totalBytes && buffer->extraBytes <= buffer->m_totalBytes;
    if (copy)
        StoreRaw(dst, dstId, stream, BufferData(buffer), buffer->m_totalBytes, buffer->extraBytes);
    else if (buffer->failed)
        LogMsg(LOG_SEVERITY_WARNING, "File 0x%x stream 0x%x is corrupt", fileId, stream);
    BufferUnlock(buffer);
    CloseStream(src, file);
    return copy;
}

bool DeleteId(CArchive* archive, unsigned fileId) {
    archive->m_modified = true;
    Touch(archive);
    return ArchiveMgrDeleteFile(archive->m_archiveMgr, fileId);
}

bool LinkId(CArchive* archive, unsigned linkId, unsigned existingId) {
    archive->m_modified = true;
    Touch(archive);
    return ArchiveMgrLinkFile(archive->m_archiveMgr, linkId, existingId);
}

// The copy of the file (lowest, highest) is complete under its temporary
// id: it replaces whatever dst named by the lowest id.  Streams that dst
// held under the lowest id and the copy lacks are carried over first, and
// the temporary id is never deleted before the names point at it.
void FinishCopiedFile(CArchive* dst, unsigned lowest, unsigned highest, CStorageLock& lock) {
    ArchiveMgr* mgr = dst->m_archiveMgr;
    unsigned temp = highest | ARCHIVE_FILE_ID_TEMP;
    unsigned lo, hi;
    if (!ArchiveMgrGetLinkedIdRange(mgr, temp, &lo, &hi))
        return;     // nothing of it was copied: dst stays as it is
    if (lowest != temp && ArchiveMgrGetLinkedIdRange(mgr, lowest, &lo, &hi)) {
        for (unsigned stream = 0; stream < 256; ++stream) {
            if (ArchiveMgrFindStream(mgr, lowest, stream) && !ArchiveMgrFindStream(mgr, temp, stream))
                CopyStreamRaw(dst, lowest, stream, dst, temp, lock);
        }
    }
    for (;;) {
        if (lowest == temp || !ArchiveMgrGetLinkedIdRange(mgr, lowest, &lo, &hi))
            break;
        if (hi != temp)
            DeleteId(dst, hi);
        if ((hi | ARCHIVE_FILE_ID_TEMP) != temp && (hi | ARCHIVE_FILE_ID_TEMP) != hi)
            DeleteId(dst, hi | ARCHIVE_FILE_ID_TEMP);
        if (lo == hi || hi == temp)
            break;
    }
    if (highest != temp)
        LinkId(dst, highest, temp);
    if (lowest != temp)
        LinkId(dst, lowest, temp);
    if (highest != temp && lowest != temp)
        DeleteId(dst, temp);
}

bool ByIdAndStream(const ArchiveFileRecord& a, const ArchiveFileRecord& b) {
    if (a.lowestId != b.lowestId)
        return a.lowestId < b.lowestId;
    return a.stream < b.stream;
}

bool ByOffset(const ArchiveFileRecord& a, const ArchiveFileRecord& b) {
    if (a.offset != b.offset)
        return a.offset < b.offset;
    return ByIdAndStream(a, b);
}

int StorageNotify(W9xFile*, unsigned kind, void* record, uintptr_t* userWord) {
    const IoOp* op = ExeIoOpFromRecord(record);
    // The CRC of a stream read is taken before the lock: nobody else touches
    // the bytes of a buffer while its read is in flight.
    uint32_t readCrc = 0;
    if (kind == IO_OP_READ && !op->rw.result) {
        CIoBuffer* read = BufferFromData(op->rw.buffer);
        if (read->owner && read->owner->m_kind == TARGET_ARCHIVE)
            readCrc = Crc32(0, op->rw.buffer, op->rw.bytes);
    }
    CStorageLock lock;
    CIoTarget* target = (CIoTarget*)*userWord;
    CIoBuffer* buffer = nullptr;
    unsigned result = 0;
    if (kind == IO_OP_READ || kind == IO_OP_WRITE) {
        buffer = BufferFromData(op->rw.buffer);
        result = op->rw.result;
    } else if (kind == IO_OP_FLUSH) {
        result = op->flush.result;
    }
    if (op->param & PARAM_NOTIFY_TARGET)
        target->OnIoComplete(kind, result);
    if (!buffer)
        return 1;

    ASSERT_MSG(buffer->magic == BUFFER_MAGIC, "buffer->magic == BUFFER_MAGIC");
    ASSERT_MSG((kind != IO_OP_READ) || (buffer->m_op == OP_READING),
               "(code != NOTIFY_FILE_READ) || (m_op == OP_READING)");
    ASSERT_MSG((kind != IO_OP_WRITE) || (buffer->m_op == OP_WRITING),
               "(code != NOTIFY_FILE_WRITE) || (m_op == OP_WRITING)");
    buffer->m_ioId = 0;
    buffer->m_op = OP_READY;
    StorageState& state = State();
    state.inFlight = state.inFlight >= op->rw.bytes ? state.inFlight - op->rw.bytes : 0;
    if (kind == IO_OP_READ) {
        if (result) {
            BufferSetFailed(buffer);
        } else if (buffer->m_crc && readCrc != buffer->m_crc) {
            BufferSetFailed(buffer);
        }
    }
    buffer->m_crc = 0;
    CIoTarget* owner = buffer->owner;
    buffer->owner = nullptr;
    if (kind == IO_OP_WRITE && result && owner && owner->m_kind == TARGET_ARCHIVE) {
        CArchive* archive = static_cast<CArchive*>(owner);
        if (archive->m_archiveMgr)
            ArchiveMgrIoComplete(archive->m_archiveMgr, IO_OP_WRITE, result);
    }
    if (owner)
        owner->Release();
    BufferRelease(buffer);
    return 1;
}

}  // namespace

CArchive* ArchiveOpenOrCreate(const wchar_t* fullPath, unsigned flags, unsigned* error,
                              ArchiveProgressProc progress) {
    ASSERT(fullPath);
    unsigned localError = 0;
    if (!error)
        error = &localError;
    if (fullPath)
        ASSERT_MSG(*fullPath, "*path");
    if (!fullPath || !*fullPath) {
        *error = STORAGE_ERROR_GENERAL;
        return nullptr;
    }
    CStorageLock lock;
    StorageState& state = State();
    if (CIoTarget* target = state.targets.Find(fullPath)) {
        if (target->m_kind != TARGET_ARCHIVE) {
            *error = STORAGE_ERROR_SHARING;
            return nullptr;
        }
        if ((flags & FILE_OPEN_WRITE) && target->m_openError) {
            *error = target->m_openError;
            return nullptr;
        }
        CArchive* archive = static_cast<CArchive*>(target);
        if (flags & FILE_OPEN_WRITE)
            archive->m_writable = true;
        archive->AddRef();
        ++archive->m_handles;
        return archive;
    }

    CArchive* archive = new CArchive;
    if (!OpenTargetFile(archive, fullPath, flags, error)) {
        archive->Release();
        return nullptr;
    }
    archive->m_writable = (flags & FILE_OPEN_WRITE) != 0;
    bool readWrite = !archive->m_openError;
    ArchiveMgrIo io;
    io.read = IoRead;
    io.readBuffer = IoReadBuffer;
    io.write = readWrite ? IoWrite : nullptr;
    io.writeSync = readWrite ? IoWriteSync : nullptr;
    io.flush = readWrite ? IoFlush : nullptr;
    io.marker = readWrite ? IoMarker : nullptr;
    archive->m_archiveMgr = ArchiveMgrOpen(archive->m_openSize, archive->m_writable && readWrite, &io,
                                           progress, static_cast<CIoTarget*>(archive));
    if (!archive->m_archiveMgr) {
        archive->Release();
        *error = STORAGE_ERROR_NO_ARCHIVE;
        return nullptr;
    }
    archive->m_handles = 1;
    state.targets.Add(archive);
    return archive;
}

void ArchiveRelease(CArchive* archive) {
    ASSERT(archive);
    if (!archive)
        return;
    CStorageLock lock;
    ASSERT(archive->m_handles);
    if (archive->m_handles && !--archive->m_handles && archive->m_archiveMgr && !archive->m_openError) {
        // The last user is gone: changes held back by a switched-off
        // auto-flush reach the disk before the archive closes.
        ArchiveMgrSetAutoFlush(archive->m_archiveMgr, true);
    }
    archive->Release();
}

bool ArchiveOpenFile(CArchive* archive, unsigned fileId, unsigned stream, unsigned flags,
                     unsigned* opened) {
    ASSERT(fileId);
    ASSERT(opened);
    if (opened)
        ASSERT(!*opened);
    if (!CheckArchive(archive) || !fileId || !opened || *opened)
        return false;
    stream &= 0xFF;
    CStorageLock lock;
    if (!(flags & (FILE_OPEN_READ | FILE_OPEN_WRITE)))
        return ArchiveMgrFindStream(archive->m_archiveMgr, fileId, stream) != 0;
    if (!(flags & FILE_OPEN_READ))
        return true;
    WaitThrottle(lock);
    if (!OpenStreamForRead(archive, fileId, stream))
        return (flags & FILE_OPEN_WRITE) != 0;
    *opened = 1;
    return true;
}

void ArchiveCloseFile(CArchive* archive, unsigned fileId, unsigned stream, unsigned* opened) {
    ASSERT(opened);
    if (!CheckArchive(archive) || !opened || !*opened)
        return;
    stream &= 0xFF;
    CStorageLock lock;
    CArchiveFile* file = FindOpenFile(archive, fileId, stream);
    if (!file) {
        ASSERT(file);
        // The stream went away while open: find the open by its names.
        for (CArchiveFile* each = archive->m_hashTable.Head(); each; each = archive->m_hashTable.Next(each)) {
            if (each->m_fileId == fileId && each->m_stream == stream) {
                file = each;
                break;
            }
        }
    }
    *opened = 0;
    if (!file)
        return;
    CloseStream(archive, file);
}

bool ArchiveHasFile(CArchive* archive, unsigned fileId, unsigned stream) {
    ASSERT(fileId);
    if (!CheckArchive(archive) || !fileId)
        return false;
    CStorageLock lock;
    return ArchiveMgrFindStream(archive->m_archiveMgr, fileId, stream & 0xFF) != 0;
}

bool ArchiveDeleteFile(CArchive* archive, unsigned fileId) {
    ASSERT(fileId);
    if (!CheckArchive(archive) || !fileId)
        return false;
    CStorageLock lock;
    if (!CheckWritable(archive))
        return false;
    return DeleteId(archive, fileId);
}

bool ArchiveLinkFile(CArchive* archive, unsigned linkId, unsigned existingId) {
    ASSERT(linkId);
    ASSERT(existingId);
    if (!CheckArchive(archive) || !linkId || !existingId)
        return false;
    CStorageLock lock;
    if (!CheckWritable(archive))
        return false;
    return LinkId(archive, linkId, existingId);
}

bool ArchiveGetLinkedIdRange(CArchive* archive, unsigned fileId, unsigned* lowest, unsigned* highest) {
    ASSERT(fileId);
    ASSERT(lowest);
    ASSERT(highest);
    if (lowest)
        *lowest = 0;
    if (highest)
        *highest = 0;
    if (!CheckArchive(archive) || !fileId || !lowest || !highest)
        return false;
    CStorageLock lock;
    return ArchiveMgrGetLinkedIdRange(archive->m_archiveMgr, fileId, lowest, highest);
}

void ArchiveSetAutoFlush(CArchive* archive, bool on) {
    if (!CheckArchive(archive))
        return;
    CStorageLock lock;
    if (!archive->m_openError)
        ArchiveMgrSetAutoFlush(archive->m_archiveMgr, on);
}

void ArchiveListFiles(CArchive* archive, TArray<ArchiveFileRecord>* files) {
    ASSERT(files);
    if (!CheckArchive(archive) || !files)
        return;
    CStorageLock lock;
    ArchiveMgrListFiles(archive->m_archiveMgr, files);
}

bool ArchiveFileIsLoaded(CArchive* archive, unsigned fileId, unsigned stream) {
    ASSERT(fileId);
    if (!CheckArchive(archive) || !fileId)
        return false;
    stream &= 0xFF;
    CStorageLock lock;
    CArchiveFile* file = FindOpenFile(archive, fileId, stream);
    if (!file) {
        LogMsg(LOG_SEVERITY_WARNING, "File 0x%x stream 0x%x deleted while open for reading", fileId, stream);
        ASSERT(file);
        return true;    // nothing will ever load
    }
    return file->buffer->m_op != OP_READING;
}

const void* ArchiveReadLock(CArchive* archive, unsigned fileId, unsigned stream, unsigned* bytes) {
    ASSERT(fileId);
    ASSERT(bytes);
    if (bytes)
        *bytes = 0;
    if (!CheckArchive(archive) || !fileId || !bytes)
        return nullptr;
    stream &= 0xFF;
    CStorageLock lock;
    CArchiveFile* file = FindOpenFile(archive, fileId, stream);
    ASSERT(file);
    if (!file)
        return nullptr;
    ASSERT(file->buffer);
    if (!file->buffer)
        return nullptr;
    CIoBuffer* buffer = LockLoadedBuffer(&file->buffer, lock);
    if (buffer->failed) {
        ReportCorrupt(archive, buffer, fileId, stream);
        return BufferData(buffer);
    }
    if (!buffer->extraBytes) {
        *bytes = buffer->m_totalBytes;
        return BufferData(buffer);
    }
    bool expanded;
    uint32_t expandedBytes = 0;
    if (!ParseTrailer(buffer, &expanded, &expandedBytes) ||
        (expanded && expandedBytes > (uint32_t)MAX_ALLOC - sizeof(CIoBuffer) - 2)) {
        ReportCorrupt(archive, buffer, fileId, stream);
        return BufferData(buffer);
    }
    unsigned dataBytes = buffer->m_totalBytes - buffer->extraBytes;
    if (!expanded) {
        *bytes = dataBytes;
        return BufferData(buffer);
    }
    CIoBuffer* plain = BufferAlloc(expandedBytes);
    if (!plain || !CmpDecompress(BufferData(plain), expandedBytes, BufferData(buffer), dataBytes, nullptr, 0)) {
        if (plain)
            BufferRelease(plain);
        ReportCorrupt(archive, buffer, fileId, stream);
        return BufferData(buffer);
    }
    // The expanded data becomes the file's buffer; readers of the stored
    // form keep theirs until they unlock it.
    file->buffer = plain;
    BufferRelease(buffer);      // the file's reference
    BufferUnlock(buffer);
    BufferLock(plain);
    *bytes = expandedBytes;
    return BufferData(plain);
}

namespace {

// The size trailer that ends a compressed stream's stored form.
void PutSizeTrailer(unsigned char* trailer, unsigned bytes) {
    trailer[0] = TRAILER_SIZE_BYTES;
    trailer[1] = 0;
    trailer[2] = TRAILER_TYPE_SIZE & 0xFF;
    trailer[3] = TRAILER_TYPE_SIZE >> 8;
    trailer[4] = (unsigned char)bytes;
    trailer[5] = (unsigned char)(bytes >> 8);
    trailer[6] = (unsigned char)(bytes >> 16);
    trailer[7] = (unsigned char)(bytes >> 24);
}

// Makes buffer, the stream's stored form of stored bytes (extraBytes of them
// the trailer), the stream's data and queues its write.
void CommitStoredForm(CArchive* archive, unsigned fileId, unsigned stream, CIoBuffer* buffer, unsigned stored,
                      unsigned extraBytes, unsigned* opened) {
    buffer->m_totalBytes = stored;
    buffer->extraBytes = (uint16_t)extraBytes;
    BufferData(buffer)[stored] = 0;
    BufferData(buffer)[stored + 1] = 0;

    CStorageLock lock;
    WaitThrottle(lock);
    if (!CheckWritable(archive)) {
        BufferRelease(buffer);
        return;
    }
    archive->m_modified = true;
    Touch(archive);
    CArchiveFile* file = FindOpenFile(archive, fileId, stream);
    bool isNew = !file;
    if (isNew)
        file = new CArchiveFile(archive, fileId, stream);
    if (!*opened || isNew) {
        *opened = 1;
        ++file->m_refs;
        archive->AddRef();
    }
    if (file->buffer)
        BufferRelease(file->buffer);
    file->buffer = buffer;

    ASSERT(!archive->m_activeFile);
    archive->m_activeFile = file;
    unsigned mftIndex = ArchiveMgrWriteStream(archive->m_archiveMgr, fileId, stream, BufferData(buffer), stored,
                                              extraBytes);
    archive->m_activeFile = nullptr;
    if (isNew) {
        file->m_set = 1;
        file->SetValue(mftIndex);
        archive->m_hashTable.Add(file);
    } else {
        ASSERT_MSG(file->GetUniqueStreamId() == mftIndex, "file->GetUniqueStreamId() == uniqueStreamId");
    }
}

}  // namespace

void ArchiveFileWriteAsync(CArchive* archive, unsigned fileId, unsigned stream, const void* data,
                           unsigned bytes, unsigned flags, unsigned* opened) {
    ASSERT(fileId);
    ASSERT(opened);
    ASSERT_MSG(data || !bytes, "ptr || !bytes");
    if (!CheckArchive(archive) || !fileId || !opened || (!data && bytes))
        return;
    stream &= 0xFF;

    // The stored form is made before the lock is taken: compression is the
    // slow part and touches nothing shared.
    CIoBuffer* buffer = BufferAlloc(bytes);
    if (!buffer)
        return;
    unsigned stored = bytes;
    unsigned extraBytes = 0;
    if (!(flags & ARCHIVE_WRITE_STORED) && bytes > TRAILER_SIZE_BYTES) {
        unsigned packed = bytes;
        CmpCompress(BufferData(buffer), &packed, data, bytes, nullptr, 0, 0);
        if (packed + TRAILER_SIZE_BYTES <= bytes) {
            PutSizeTrailer(BufferData(buffer) + packed, bytes);
            stored = packed + TRAILER_SIZE_BYTES;
            extraBytes = TRAILER_SIZE_BYTES;
            ASSERT_MSG(stored <= buffer->m_totalBytes, "totalBytes <= m_totalBytes");
            ASSERT_MSG(extraBytes <= stored, "extraBytes <= totalBytes");
        }
    }
    if (!extraBytes && bytes)
        memcpy(BufferData(buffer), data, bytes);
    CommitStoredForm(archive, fileId, stream, buffer, stored, extraBytes, opened);
}

bool ArchiveFileWritePacked(CArchive* archive, unsigned fileId, unsigned stream, const void* packed,
                            unsigned packedBytes, unsigned bytes, unsigned* opened) {
    ASSERT(fileId);
    ASSERT(opened);
    if (!CheckArchive(archive) || !fileId || !opened || !packed || !packedBytes)
        return false;
    // Only a form that the archive would keep compressed: one that saves
    // less than its trailer is stored plain, which the caller does.
    if (bytes <= TRAILER_SIZE_BYTES || packedBytes > bytes - TRAILER_SIZE_BYTES)
        return false;
    stream &= 0xFF;
    unsigned stored = packedBytes + TRAILER_SIZE_BYTES;
    CIoBuffer* buffer = BufferAlloc(stored);
    if (!buffer)
        return false;
    memcpy(BufferData(buffer), packed, packedBytes);
    PutSizeTrailer(BufferData(buffer) + packedBytes, bytes);
    CommitStoredForm(archive, fileId, stream, buffer, stored, TRAILER_SIZE_BYTES, opened);
    return true;
}

bool ArchiveFileWaitWritten(CArchive* archive, unsigned fileId, unsigned stream) {
    ASSERT(fileId);
    if (!CheckArchive(archive) || !fileId)
        return false;
    stream &= 0xFF;
    CStorageLock lock;
    CArchiveFile* file = FindOpenFile(archive, fileId, stream);
    if (!file || !file->buffer)
        return false;   // nothing was stored (a read-only archive refuses the write)
    CIoBuffer* buffer = file->buffer;
    BufferLock(buffer);
    unsigned stalled = 0;
    while (buffer->m_op == OP_WRITING) {
        W9xFile* conn = buffer->m_conn;
        unsigned id = buffer->m_ioId;
        lock.Leave();
        // Done: its completion may still wait for the lock.
        const bool done = ExeIoWait(conn, id, 0xFFFFFFFFu);
        ExeSleep(done && stalled ? 1 : 0);
        lock.Enter();
        // A write that ended without its completion (the workers stopped)
        // is not waited for past two seconds.
        if (done && buffer->m_op == OP_WRITING && buffer->m_ioId == id && ++stalled > 2000) {
            LogMsg(LOG_SEVERITY_WARNING, "File 0x%x stream 0x%x: its write never completed", fileId, stream);
            BufferUnlock(buffer);
            return false;
        }
    }
    BufferUnlock(buffer);
    const unsigned error = archive->m_archiveMgr ? ArchiveMgrGetIoError(archive->m_archiveMgr) : 0;
    if (error)
        LogMsg(LOG_SEVERITY_WARNING, "File 0x%x stream 0x%x: the archive's writes failed (error %u)", fileId,
               stream, error);
    return !error;
}

uint64_t ArchiveGetChangeStamp(CArchive* archive) {
    ASSERT(archive);
    if (!archive)
        return 0;
    CStorageLock lock;
    return archive->m_changeStamp;
}

ArchiveMgr* ArchiveGetMgr(CArchive* archive) {
    return archive ? archive->m_archiveMgr : nullptr;
}

void ArchiveCopyFiles(CArchive* src, CArchive* dst, TArray<ArchiveFileRecord>* srcFiles,
                      ArchiveCopyProgressProc progress, void* user, bool* canceled) {
    ASSERT(srcFiles);
    if (!CheckArchive(src) || !CheckArchive(dst) || !srcFiles)
        return;
    ASSERT_MSG(srcFiles->Count(), "srcFiles->Count()");
    if (!srcFiles->Count())
        return;
    CStorageLock lock;
    if (!CheckWritable(dst))
        return;

    // Which streams dst lacks, and the last of each file to copy.
    TArray<ArchiveFileRecord> dstFiles(256);
    ArchiveMgrListFiles(dst->m_archiveMgr, &dstFiles);
    ArchiveFileRecord* records = srcFiles->Ptr();
    unsigned count = srcFiles->Count();
    std::sort(records, records + count, ByIdAndStream);
    std::sort(dstFiles.Ptr(), dstFiles.Ptr() + dstFiles.Count(), ByIdAndStream);
    const ArchiveFileRecord* dstRecords = dstFiles.Ptr();
    unsigned dstCount = dstFiles.Count();
    uint64_t total = 0;
    unsigned j = 0;
    for (unsigned i = 0; i < count;) {
        unsigned end = i;
        while (end < count && records[end].lowestId == records[i].lowestId &&
               records[end].highestId == records[i].highestId)
            ++end;
        // A file that dst holds in a newer version (a higher id shares its
        // data) is left alone.
        bool newer = false;
        for (unsigned k = i; k < end; ++k) {
            records[k].copyFlags = ARCHIVE_COPY_STREAM;
            while (j < dstCount && ByIdAndStream(dstRecords[j], records[k]))
                ++j;
            if (j < dstCount && dstRecords[j].lowestId == records[k].lowestId &&
                dstRecords[j].stream == records[k].stream) {
                records[k].copyFlags = 0;
                if (records[k].highestId < dstRecords[j].highestId)
                    newer = true;
            }
        }
        ArchiveFileRecord* last = nullptr;
        for (unsigned k = i; k < end; ++k) {
            if (newer)
                records[k].copyFlags = 0;
            if (!(records[k].copyFlags & ARCHIVE_COPY_STREAM))
                continue;
            total += records[k].weight;
            if (!last || records[k].offset >= last->offset)
                last = &records[k];
        }
        if (last)
            last->copyFlags |= ARCHIVE_COPY_LAST;
        i = end;
    }

    std::sort(records, records + count, ByOffset);
    ArchiveMgrSetAutoFlush(dst->m_archiveMgr, false);
    State().throttle = ARCHIVE_COPY_THROTTLE;
    src->AddRef();
    dst->AddRef();

    uint64_t done = 0;
    uint64_t offset = 0;
    for (unsigned i = 0; i < count; ++i) {
        ArchiveFileRecord record = records[i];
        ASSERT_MSG(offset <= record.offset, "offset <= cur->offset");
        offset = record.offset;
        if (!(record.copyFlags & ARCHIVE_COPY_STREAM))
            continue;
        WaitThrottle(lock);
        CopyStreamRaw(src, record.lowestId, record.stream, dst, record.highestId | ARCHIVE_FILE_ID_TEMP, lock);
        if (record.copyFlags & ARCHIVE_COPY_LAST)
            FinishCopiedFile(dst, record.lowestId, record.highestId, lock);
        done += record.weight;
        if (progress) {
            lock.Leave();
            bool goOn = progress(user, done, total);
            lock.Enter();
            if (!goOn) {
                if (canceled)
                    *canceled = true;
                break;
            }
        }
    }

    State().throttle = 0;
    ArchiveMgrSetAutoFlush(dst->m_archiveMgr, true);
    src->Release();
    dst->Release();
}

// ---- Buffers and text -------------------------------------------------------

void FileUnlockBuffer(const void* data) {
    ASSERT_MSG(data, "ptr");
    if (!data)
        return;
    CIoBuffer* buffer = BufferFromData(data);
    ASSERT_MSG(buffer->magic == BUFFER_MAGIC, "buffer->magic == BUFFER_MAGIC");
    if (buffer->magic != BUFFER_MAGIC)
        return;
    CStorageLock lock;
    BufferUnlock(buffer);
}

const void* StrDecodeTextFile(const void* data, unsigned bytes, unsigned* bytesOut) {
    ASSERT(data);
    ASSERT(bytesOut);
    unsigned localBytes;
    if (!bytesOut)
        bytesOut = &localBytes;
    *bytesOut = 0;
    if (!data)
        return nullptr;
    const unsigned char* source = (const unsigned char*)data;
    if (bytes >= 2 && source[0] == 0xFF && source[1] == 0xFE) {
        *bytesOut = bytes;
        return data;
    }

    CIoBuffer* buffer;
    if (bytes >= 2 && source[0] == 0xFE && source[1] == 0xFF) {
        buffer = BufferAlloc(bytes);
        if (!buffer)
            return nullptr;
        unsigned char* dest = BufferData(buffer);
        unsigned i = 0;
        for (; i + 1 < bytes; i += 2) {
            dest[i] = source[i + 1];
            dest[i + 1] = source[i];
        }
        if (i < bytes)
            dest[i] = source[i];    // odd last byte: no unit to swap
    } else {
        if (bytes > (0xFFFFFFFFu - 2) / 2 - sizeof(CIoBuffer)) {
            LogMsg(LOG_SEVERITY_WARNING, "File: text of %u bytes is too large to convert", bytes);
            return nullptr;
        }
        buffer = BufferAlloc(2 * bytes + 2);
        if (!buffer)
            return nullptr;
        wchar_t* dest = (wchar_t*)BufferData(buffer);
        dest[0] = 0xFEFF;
        int chars = 0;
        if (bytes) {
            chars = MultiByteToWideChar(CP_ACP, 0, (const char*)data, (int)bytes, dest + 1, (int)bytes);
            if (chars < 0)
                chars = 0;
        }
        // A multi-byte code page yields fewer characters than bytes.
        buffer->m_totalBytes = 2 + 2 * (unsigned)chars;
        BufferData(buffer)[buffer->m_totalBytes] = 0;
        BufferData(buffer)[buffer->m_totalBytes + 1] = 0;
    }
    // The copy is returned locked once: its first reference is the lock's.
    buffer->m_lockCount = 1;
    FileUnlockBuffer(data);
    *bytesOut = buffer->m_totalBytes;
    return BufferData(buffer);
}
